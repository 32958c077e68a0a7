#pragma once
// The connection object a TTivra owns: the provider objects, the error record
// and the count of rows affected by the last statement.

#include "provider.h"
#include "tivrarec.h"
#include "tivratypes.h"

#include <memory>
#include <QStringList>

class TTivraConnect
{
public:
    TTivraConnect();
    ~TTivraConnect();

    std::shared_ptr<ProviderConnection> OleConnect;
    std::shared_ptr<TTivraRec> TivraRecordset;
    TTivraConError LastError;
    qint32 LastRowsAffected = 0;
    // Holds the credentials; kept in memory only, never written or logged.
    QString LastConnectionString;

    bool ShowMSG() const { return m_showMsg; }
    void SetShowMSG(bool show) { m_showMsg = show; }

    // The connection string for a kind. Throws notella::SilentAbort for db_DSN and
    // for kinds outside 0 to 11. userOut and passwordOut receive what the open
    // call passes on (empty for kinds that use neither).
    static QString BuildConnectionString(TTivraTyp ATivraTyp, const QString &DataSource,
                                         const QString &InitDB, const QString &UN, const QString &PW,
                                         const QString &AccessDBPW, bool WindowsSecurity,
                                         QString *userOut = nullptr, QString *passwordOut = nullptr);

    bool CreateDBConnection(TTivraTyp ATivraTyp, const QString &DataSource, const QString &InitDB,
                            const QString &UN, const QString &PW, bool ShowMsg, const QString &AccessDBPW,
                            bool WindowsSecurity);
    bool ISConnected() const;
    void DropDBConnection();

    bool DB_SELECT(const QString &sql);
    bool DB_INSERT(const QString &sql) { return DB_Command(sql); }
    bool DB_Update(const QString &sql) { return DB_Command(sql); }
    bool DB_Delete(const QString &sql) { return DB_Command(sql); }
    bool DB_Command(const QString &sql);

    bool GetAllTables(QStringList &list, const QString &tableType);
    bool GetAllViews(QStringList &list, TTivraTyp ATivraTyp);
    bool ISTable(const QString &Tabelle);
    bool ISView(const QString &View, TTivraTyp ATivraTyp);

    QString ADODB_Version() const;
    void AssignTivra(const TTivraConnect &other);

    void ClearLastError() { LastError = {}; }
    void ReportOleError(const ProviderError &error, bool show);
    void ReportCastError(const QString &message, bool show);

private:
    bool m_showMsg = false;
};
