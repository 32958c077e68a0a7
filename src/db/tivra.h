/*
 * Joins three layers behind one QObject: the settings, the TTivraConnect that talks to the
 * provider, and the text copy of the last result. A caller sets the options, opens with
 * CreateDBConnection, then runs a DB_ method and reads Recordset or GetLastRowsAffected. Provider
 * errors come back as false from the DB_ methods, with the details kept by the connection object.
 */
#pragma once
// The database component every window reaches its data through: connection
// settings, statements as plain SQL text, and the whole result of the last
// SELECT as text in Recordset.

#include "dbrecordsets.h"
#include "tivraconnect.h"
#include "tivratypes.h"

#include <memory>
#include <QObject>
#include <QStringList>

class TTivra : public QObject
{
    Q_OBJECT
public:
    explicit TTivra(QObject *owner = nullptr);
    ~TTivra() override;

    // Settings. Every setter keeps DBConnectionOpt equal to the settings.
    TTivraTyp DBType() const { return m_type; }
    void SetDBType(TTivraTyp v);
    QString DBDataSource() const { return m_dataSource; }
    void SetDBDataSource(const QString &v);
    QString DBInitialDB() const { return m_initialDB; }
    void SetDBInitialDB(const QString &v);
    QString DBUsername() const { return m_userName; }
    void SetDBUsername(const QString &v);
    QString DBPassword() const { return m_password; }
    void SetDBPassword(const QString &v);
    bool DBWindowsSecurity() const { return m_windowsSecurity; }
    void SetDBWindowsSecurity(bool v);
    bool DBCanCreateAccessDB() const { return m_canCreateAccessDB; }
    void SetDBCanCreateAccessDB(bool v);
    bool DBCanShowMSG() const { return m_canShowMsg; }
    void SetDBCanShowMSG(bool v);
    QString DBAccessDBPW() const { return m_accessDBPW; }
    void SetDBAccessDBPW(const QString &v);
    // A view of the live record: later setter calls change what the reference shows.
    const TTivraConnectionOpt &DBConnectionOpt() const { return m_opt; }
    void SetDBConnectionOpt(const TTivraConnectionOpt &opt);

    // The component stays the owner; the pointer must not be deleted or outlive it.
    TTivraConnect *DBConnection() const { return m_db.get(); }
    tsqltyp LastSQLType = st_SELECT;
    // Filled by a successful DB_SELECT; the other statements leave it alone.
    TDBRecordsets Recordset;

    bool CreateDBConnection(TTivraTyp ATivraTyp, const QString &DataSource, const QString &InitDB,
                            const QString &UN, const QString &PW, bool ShowMsg, bool CreateAccessDB,
                            const QString &AccessDBPW, bool WindowsSecurity);
    bool CreateDBConnection();
    // Takes over the options as settings, then connects; the component's own record may be passed.
    bool CreateDBConnection(const TTivraConnectionOpt &ConnectionOpt);
    void FreeDBConnection();
    bool IsDBConnect() const;

    bool DB_SELECT(const QString &SELECT_String);
    bool DB_INSERT(const QString &sql);
    bool DB_Update(const QString &sql);
    bool DB_Delete(const QString &sql);
    bool DB_Command(const QString &Command);
    // Rows in Recordset after a SELECT, otherwise the count kept by the connection object.
    int GetLastRowsAffected() const;

    bool ISTable(const QString &Tabelle);
    bool ISView(const QString &View);
    bool GetAllTables(QStringList &list);
    bool GetAllSystemTables(QStringList &list);
    bool GetAllViews(QStringList &list);

    QString ADODB_Version() const;
    // Takes over the other's connection object but not its settings; DBType has to fit that
    // connection, as it selects the SQL dialect and the way views are listed.
    void AssignTivra(const TTivra &other);
    QString GetDataTypeAsString(int code) const { return TTivraRec::GetDataTypeAsString(code, m_type); }
    bool SaveRecordsetAsXML(const QString &fileName);

private:
    void SyncConnectionOpt();
    bool runNonQuery(tsqltyp kind, const QString &sql);

    // Created with the component and not replaced later; reconnecting changes what is inside it.
    std::shared_ptr<TTivraConnect> m_db;
    TTivraConnectionOpt m_opt;
    // Declared default is db_MSAccess, but a fresh component holds 0 until set.
    TTivraTyp m_type = db_MSSQL;
    QString m_dataSource;
    QString m_initialDB;
    QString m_userName;
    QString m_password;
    bool m_windowsSecurity = false;
    bool m_canCreateAccessDB = false;
    bool m_canShowMsg = false;
    QString m_accessDBPW;
};
