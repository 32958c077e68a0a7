/*
 * Connects, runs statements and keeps the last SELECT result as text. TTivra stores the settings
 * and mirrors them in m_opt, while the connection and the live recordset belong to the
 * TTivraConnect in m_db. A SELECT goes to m_db first; on success its live recordset is turned into
 * the rows of Recordset, shared as a whole where possible and cell by cell otherwise. LastSQLType
 * is set before a statement runs and decides which row count GetLastRowsAffected reports.
 */
#include "tivra.h"

#include "sqlcipherprovider.h"

#include <QFileInfo>

namespace
{
QString cut(const QString &s)
{
    return s.left(TTivraConnectionOpt::MaxStringLength);
}
} // namespace

TTivra::TTivra(QObject *owner) : QObject(owner), m_db(std::make_shared<TTivraConnect>())
{
    // The record must match the defaults of the settings from the start, since it can be read or
    // used to connect before the first setter call.
    SyncConnectionOpt();
}

TTivra::~TTivra() = default;

// Rebuilds the whole record from the settings. Only the copies in m_opt are cut to
// MaxStringLength; a setting keeps the full text its setter received.
void TTivra::SyncConnectionOpt()
{
    m_opt.DBType = m_type;
    m_opt.DataSource = cut(m_dataSource);
    m_opt.InitialDB = cut(m_initialDB);
    m_opt.UserName = cut(m_userName);
    m_opt.Passwort = cut(m_password);
    m_opt.CanShowMsg = m_canShowMsg;
    m_opt.CanCreateAccessDB = m_canCreateAccessDB;
    m_opt.AccessDBPW = cut(m_accessDBPW);
    m_opt.WindowsSecurity = m_windowsSecurity;
}

void TTivra::SetDBType(TTivraTyp v)
{
    m_type = v;
    SyncConnectionOpt();
}

void TTivra::SetDBDataSource(const QString &v)
{
    m_dataSource = v;
    SyncConnectionOpt();
}

void TTivra::SetDBInitialDB(const QString &v)
{
    m_initialDB = v;
    SyncConnectionOpt();
}

void TTivra::SetDBUsername(const QString &v)
{
    m_userName = v;
    SyncConnectionOpt();
}

void TTivra::SetDBPassword(const QString &v)
{
    m_password = v;
    SyncConnectionOpt();
}

void TTivra::SetDBWindowsSecurity(bool v)
{
    m_windowsSecurity = v;
    SyncConnectionOpt();
}

void TTivra::SetDBCanCreateAccessDB(bool v)
{
    m_canCreateAccessDB = v;
    SyncConnectionOpt();
}

void TTivra::SetDBCanShowMSG(bool v)
{
    m_canShowMsg = v;
    SyncConnectionOpt();
}

void TTivra::SetDBAccessDBPW(const QString &v)
{
    m_accessDBPW = v;
    SyncConnectionOpt();
}

void TTivra::SetDBConnectionOpt(const TTivraConnectionOpt &opt)
{
    m_opt = opt;
    // Each setter rebuilds m_opt from all settings, so in between the record mixes new and old
    // values; it is complete again only after the last call.
    SetDBType(opt.DBType);
    SetDBDataSource(opt.DataSource);
    SetDBInitialDB(opt.InitialDB);
    SetDBUsername(opt.UserName);
    SetDBPassword(opt.Passwort);
    SetDBCanShowMSG(opt.CanShowMsg);
    SetDBCanCreateAccessDB(opt.CanCreateAccessDB);
    SetDBAccessDBPW(opt.AccessDBPW);
    SetDBWindowsSecurity(opt.WindowsSecurity);
}

bool TTivra::CreateDBConnection(TTivraTyp ATivraTyp, const QString &DataSource, const QString &InitDB,
                                const QString &UN, const QString &PW, bool ShowMsg, bool CreateAccessDB,
                                const QString &AccessDBPW, bool WindowsSecurity)
{
    // The settings are stored before anything can fail, so they describe the attempted connection
    // even after false.
    SetDBType(ATivraTyp);
    SetDBDataSource(DataSource);
    SetDBInitialDB(InitDB);
    SetDBUsername(UN);
    SetDBPassword(PW);
    SetDBCanShowMSG(ShowMsg);
    SetDBCanCreateAccessDB(CreateAccessDB);
    SetDBAccessDBPW(AccessDBPW);
    SetDBWindowsSecurity(WindowsSecurity);

    // Only a missing Access file is created; an existing one goes straight to the connect. A
    // failed creation is reported like a connection error, and no connect is tried.
    if (ATivraTyp == db_MSAccess && CreateAccessDB && !QFileInfo::exists(DataSource)) {
        try {
            SqlCipherProvider::createDatabase(DataSource, AccessDBPW);
        } catch (const ProviderException &e) {
            m_db->ReportOleError(e.error(), ShowMsg);
            return false;
        }
    }
    // The arguments go on at full length, not as the cut copies in m_opt. For a kind without a
    // connection string SilentAbort leaves through here.
    return m_db->CreateDBConnection(ATivraTyp, DataSource, InitDB, UN, PW, ShowMsg, AccessDBPW,
                                    WindowsSecurity);
}

bool TTivra::CreateDBConnection()
{
    // m_opt holds the cut texts, and the call chain writes these back into the settings.
    return CreateDBConnection(m_opt);
}

bool TTivra::CreateDBConnection(const TTivraConnectionOpt &o)
{
    // Copied first: the record may be our own, which the setters change.
    const TTivraConnectionOpt opt = o;
    return CreateDBConnection(opt.DBType, opt.DataSource, opt.InitialDB, opt.UserName, opt.Passwort,
                              opt.CanShowMsg, opt.CanCreateAccessDB, opt.AccessDBPW, opt.WindowsSecurity);
}

void TTivra::FreeDBConnection()
{
    m_db->DropDBConnection();
}

bool TTivra::IsDBConnect() const
{
    return m_db->ISConnected();
}

bool TTivra::DB_SELECT(const QString &SELECT_String)
{
    LastSQLType = st_SELECT;
    // Recordset is still untouched here, so a failed SELECT keeps the previous rows.
    if (!m_db->DB_SELECT(SELECT_String))
        return false;

    TTivraRec &rec = *m_db->TivraRecordset;
    Recordset.ClearRecordset();
    const QStringList columns = rec.GetColumns();
    QList<TTypeInfo> types;
    types.reserve(columns.size());
    for (const QString &c : columns)
        types.append({rec.GetColType(c), rec.GetColTypeMaxSize(c), rec.GetColTypeCanNull(c)});
    Recordset.SetColumns(columns, types);

    // Values are read by column name, so of two result columns with one name
    // both receive the first one's value.
    ClientRecordset &rs = *rec.OLERec;
    const int n = int(columns.size());
    QList<int> fieldOf;
    QList<bool> plainText; // text read as it is, without a conversion
    bool asFetched = true; // every column is its own field's text, NULL as "NULL"
    for (int i = 0; i < n; ++i) {
        // Result columns "a" and "a" give fields 0 and 0, so the second is not its own field and
        // the rows are built cell by cell.
        fieldOf.append(rs.fieldIndex(columns[i]));
        const qint16 t = types[i].DataType;
        // These types have to pass through ValueToText; one such column rules out sharing the
        // whole table.
        plainText.append(t != AdoType::adNumeric && t != AdoType::adDecimal && t != AdoType::adCurrency &&
                         t != AdoType::adVarNumeric);
        asFetched = asFetched && fieldOf[i] == i && plainText[i];
    }
    if (auto table = asFetched ? rs.decodedTextTable() : nullptr) {
        // The provider's text is the result as it is: share it, row by row as it came.
        Recordset.ShareRows(std::move(table));
    } else {
        Recordset.ReserveRows(std::size_t(rs.rowCount()));
        // The whole client-side result is walked in one pass, which is what moving
        // from the first row to the end amounts to.
        const qsizetype rowCount = rs.rowCount();
        for (qsizetype r = 0; r < rowCount; ++r) {
            // Each pass has to append exactly one value, whichever branch supplies it; a skipped
            // cell would shift the later ones into wrong columns.
            for (int i = 0; i < n; ++i) {
                const int field = fieldOf[i];
                if (plainText[i]) {
                    // Text the provider decoded is shared, not copied.
                    if (const QString *decoded = rs.decodedTextAt(r, field)) {
                        Recordset.AppendValue(*decoded);
                        continue;
                    }
                    QString text;
                    if (rs.textAt(r, field, &text)) {
                        Recordset.AppendValue(std::move(text));
                        continue;
                    }
                }
                bool ok = true;
                // A value that fails to convert still fills its cell, and the SELECT still returns
                // true; LastError then names the column of the latest failure.
                Recordset.AppendValue(TTivraRec::ValueToText(rs.valueAt(r, field), types[i].DataType, &ok));
                if (!ok)
                    rec.LastError = {
                        QStringLiteral("Der Wert der Spalte \"%1\" kann nicht in Text umgewandelt werden.")
                            .arg(columns[i]),
                        QStringLiteral("Cast Error (variant to type)"), ProviderResult::CastError};
            }
        }
    }
    // The live recordset stays positioned after its last row, as after reading row by row.
    if (rs.rowCount() > 0) {
        rs.moveLast();
        rs.moveNext();
    }
    return true;
}

bool TTivra::runNonQuery(tsqltyp kind, const QString &sql)
{
    LastSQLType = kind;
    // Unlike DB_Command, these leave the error record alone when not connected.
    if (!m_db->ISConnected())
        return false;
    return m_db->DB_Command(sql);
}

// INSERT, UPDATE and DELETE share one path and one statement kind; the text is not checked against
// the method's name.
bool TTivra::DB_INSERT(const QString &sql)
{
    return runNonQuery(st_INSERT_UPDATE, sql);
}

bool TTivra::DB_Update(const QString &sql)
{
    return runNonQuery(st_INSERT_UPDATE, sql);
}

bool TTivra::DB_Delete(const QString &sql)
{
    return runNonQuery(st_INSERT_UPDATE, sql);
}

bool TTivra::DB_Command(const QString &Command)
{
    LastSQLType = st_COMMAND;
    return m_db->DB_Command(Command);
}

int TTivra::GetLastRowsAffected() const
{
    return LastSQLType == st_SELECT ? Recordset.Rows() : m_db->LastRowsAffected;
}

bool TTivra::ISTable(const QString &Tabelle)
{
    return m_db->ISTable(Tabelle);
}

bool TTivra::ISView(const QString &View)
{
    return m_db->ISView(View, m_type);
}

bool TTivra::GetAllTables(QStringList &list)
{
    return m_db->GetAllTables(list, QStringLiteral("TABLE"));
}

bool TTivra::GetAllSystemTables(QStringList &list)
{
    return m_db->GetAllTables(list, QStringLiteral("SYSTEM TABLE"));
}

bool TTivra::GetAllViews(QStringList &list)
{
    return m_db->GetAllViews(list, m_type);
}

QString TTivra::ADODB_Version() const
{
    return m_db->ADODB_Version();
}

void TTivra::AssignTivra(const TTivra &other)
{
    // Only the connection object is shared; settings and Recordset stay as they are. Closing it
    // through either component disconnects both.
    m_db->AssignTivra(*other.m_db);
}

bool TTivra::SaveRecordsetAsXML(const QString &fileName)
{
    if (!IsDBConnect() || Recordset.Rows() == 0)
        return false;
    // The rows in Recordset only decide whether there is something to save; the file is written
    // from the live recordset.
    return m_db->TivraRecordset->Save(fileName, rst_XML);
}
