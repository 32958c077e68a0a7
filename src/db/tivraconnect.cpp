/*
 * Builds connection strings, holds the provider connection and turns provider exceptions into
 * return values. CreateDBConnection makes a provider object and opens it; later calls use that
 * object through OleConnect, and a SELECT leaves its live result in TivraRecordset. Statements and
 * schema queries clear LastError first, then either succeed or hand the exception to
 * ReportOleError, which fills LastError and may show a message. Whether they show one is chosen at
 * connect time and kept in m_showMsg.
 */
#include "tivraconnect.h"

#include "dialogs.h"
#include "silentabort.h"

namespace
{
bool notBlank(const QString &s)
{
    return !s.trimmed().isEmpty();
}

// The folder part of a path: without its last element and without a trailing separator.
QString folderOf(const QString &path)
{
    // Both separators count: "C:\data\list.csv" gives "C:\data", and a bare file name gives an
    // empty folder.
    qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : path.left(cut);
}
} // namespace

TTivraConnect::TTivraConnect() : TivraRecordset(std::make_shared<TTivraRec>()) {}

TTivraConnect::~TTivraConnect() = default;

QString TTivraConnect::BuildConnectionString(TTivraTyp ATivraTyp, const QString &DataSource,
                                             const QString &InitDB, const QString &UN, const QString &PW,
                                             const QString &AccessDBPW, bool WindowsSecurity,
                                             QString *userOut, QString *passwordOut)
{
    // The switch fills the pieces and the code after it joins them in a fixed order: provider,
    // source, database, user, password. MySQL with source "localhost", database "notes", user
    // "app" and a blank password gives "DRIVER={MySQL ODBC 5.1
    // Driver};SERVER=localhost;DATABASE=notes;User ID=app".
    QString provider;
    QString source;
    QString database;
    bool hasDatabase = false;
    bool usesCredentials = false;

    switch (ATivraTyp) {
    case db_MSSQL:
        provider = QStringLiteral("Provider=sqloledb");
        provider += WindowsSecurity ? QStringLiteral(";Integrated Security=SSPI;Persist Security Info=True")
                                    : QStringLiteral(";Persist Security Info=True");
        source = QStringLiteral(";Data Source=") + DataSource;
        database = QStringLiteral(";Initial Catalog='") + InitDB + u'\'';
        hasDatabase = true;
        // With Windows authentication the given user and password are ignored, in the string as
        // well as in the two output values.
        usesCredentials = !WindowsSecurity;
        break;
    case db_MYSQL:
        provider = QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver}");
        source = QStringLiteral(";SERVER=") + DataSource;
        database = QStringLiteral(";DATABASE=") + InitDB;
        hasDatabase = true;
        usesCredentials = true;
        break;
    case db_MSAccess:
        provider = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0");
        source = QStringLiteral(";Data Source=") + DataSource;
        usesCredentials = true;
        break;
    case db_dBase_OLEDB:
        provider = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0");
        source =
            QStringLiteral(";Data Source=") + DataSource + QStringLiteral(";Extended Properties=dBASE IV");
        usesCredentials = true;
        break;
    case db_dBase_ODBC:
        provider = QStringLiteral("Driver={Microsoft dBASE Driver (*.dbf)};DriverID=277");
        source = QStringLiteral(";Dbq=") + DataSource;
        usesCredentials = true;
        break;
    case db_MSExcel97:
        provider = QStringLiteral("Driver={Microsoft Excel Driver (*.xls)};DriverID=790;READONLY=FALSE");
        source = QStringLiteral(";CREATE_DB=") + DataSource + QStringLiteral(";DBQ=") + DataSource;
        break;
    case db_Oracle:
        provider = QStringLiteral("Provider=MSDAORA.1");
        source = QStringLiteral(";Data Source=") + DataSource;
        database = QStringLiteral(";Initial Catalog='") + InitDB + u'\'';
        hasDatabase = true;
        usesCredentials = true;
        break;
    case db_OLEConnectionString:
        // DataSource is already the full connection string, so nothing is added to it.
        provider = DataSource;
        break;
    case db_Text:
        provider = QStringLiteral("Driver={Microsoft Text Driver (*.txt; *.csv)}");
        // The text driver treats a folder as the database and its files as tables, so the file
        // name is left out.
        source = QStringLiteral(";Dbq=") + folderOf(DataSource) +
                 QStringLiteral(";Extensions=asc,csv,tab,txt;format=(',')");
        break;
    case db_Paradox_OLEDB:
        provider = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=Paradox 7.X");
        source = QStringLiteral(";Data Source=") + DataSource;
        break;
    case db_Paradox_ODBC:
        provider = QStringLiteral("Driver={Microsoft Paradox Driver (*.db)}");
        source = QStringLiteral(";DBQ=") + DataSource + QStringLiteral(";DriverID=26");
        break;
    case db_DSN:
    default:
        // No connection string for these: the connect is abandoned without a message.
        throw notella::SilentAbort();
    }

    QString result = provider + source;
    if (hasDatabase)
        result += database;
    if (usesCredentials) {
        if (notBlank(UN))
            result += QStringLiteral(";User ID=") + UN;
        if (notBlank(PW))
            result += QStringLiteral(";Password=") + PW;
    }
    // The password of the database file itself, separate from the user's password above.
    if (ATivraTyp == db_MSAccess && notBlank(AccessDBPW))
        result += QStringLiteral(";Jet OLEDB:Database Password=") + AccessDBPW;

    // The provider's open takes the credentials separately as well. A kind without them gets empty
    // strings here even when the caller passed some.
    if (userOut)
        *userOut = usesCredentials ? UN : QString();
    if (passwordOut)
        *passwordOut = usesCredentials ? PW : QString();
    return result;
}

bool TTivraConnect::CreateDBConnection(TTivraTyp ATivraTyp, const QString &DataSource, const QString &InitDB,
                                       const QString &UN, const QString &PW, bool ShowMsg,
                                       const QString &AccessDBPW, bool WindowsSecurity)
{
    ClearLastError();
    QString user;
    QString password;
    // SilentAbort for a kind without a string leaves here, before the current connection is
    // touched.
    LastConnectionString = BuildConnectionString(ATivraTyp, DataSource, InitDB, UN, PW, AccessDBPW,
                                                 WindowsSecurity, &user, &password);
    // Opening: a fresh connection object and recordset wrapper each time.
    ClearLastError();
    // Later statements have no message argument and follow this choice.
    m_showMsg = ShowMsg;
    try {
        OleConnect = createProvider(LastConnectionString.trimmed());
        // A new wrapper, so no result of the earlier connection stays reachable through this
        // object.
        TivraRecordset = std::make_shared<TTivraRec>();
        OleConnect->open(LastConnectionString.trimmed(), user, password);
        return true;
    } catch (const ProviderException &e) {
        ReportOleError(e.error(), ShowMsg);
        // Also drops a connection that was open before this attempt: after a failure there is
        // none.
        OleConnect.reset();
        return false;
    }
}

bool TTivraConnect::ISConnected() const
{
    return OleConnect && OleConnect->isOpen();
}

void TTivraConnect::DropDBConnection()
{
    if (!ISConnected())
        return;
    ClearLastError();
    try {
        OleConnect->close();
    } catch (const ProviderException &e) {
        ReportOleError(e.error(), m_showMsg);
    }
    // Released even when close failed, so this object counts as disconnected either way.
    OleConnect.reset();
}

bool TTivraConnect::DB_Command(const QString &sql)
{
    ClearLastError();
    // Reset before the connection test, so a failed or refused statement reports 0 rows, not the
    // previous count.
    LastRowsAffected = 0;
    if (!ISConnected())
        return false;
    try {
        LastRowsAffected = qint32(OleConnect->execute(sql));
        return true;
    } catch (const ProviderException &e) {
        ReportOleError(e.error(), m_showMsg);
        return false;
    }
}

bool TTivraConnect::DB_SELECT(const QString &sql)
{
    ClearLastError();
    LastRowsAffected = 0;
    if (!ISConnected())
        return false;
    try {
        // The old result is released before the query runs; if that throws, OLERec stays empty.
        TivraRecordset->OLERec.reset();
        TivraRecordset->OLERec = OleConnect->query(sql);
        return TivraRecordset->ISRecord();
    } catch (const ProviderException &e) {
        ReportOleError(e.error(), m_showMsg);
        return false;
    }
}

bool TTivraConnect::GetAllTables(QStringList &list, const QString &tableType)
{
    ClearLastError();
    // Emptied before the connection test, so the caller gets no old names along with false.
    list.clear();
    if (!ISConnected())
        return false;
    try {
        // The entry's type is converted to upper case, so tableType has to be given in upper case.
        for (const SchemaEntry &e : OleConnect->tables())
            if (e.type.toUpper() == tableType)
                list.append(e.name);
        return true;
    } catch (const ProviderException &e) {
        ReportOleError(e.error(), m_showMsg);
        return false;
    }
}

bool TTivraConnect::GetAllViews(QStringList &list, TTivraTyp ATivraTyp)
{
    ClearLastError();
    list.clear();
    // Answered without asking the provider: false and an empty list, with no error recorded.
    if (ATivraTyp == db_MYSQL || ATivraTyp == db_Text)
        return false;
    if (!ISConnected())
        return false;
    try {
        // SQL Server lists its views among the tables; the others have a view list of their own.
        const QList<SchemaEntry> entries = ATivraTyp == db_MSSQL ? OleConnect->tables() : OleConnect->views();
        for (const SchemaEntry &e : entries)
            if (ATivraTyp != db_MSSQL || e.type.toUpper() == u"VIEW")
                list.append(e.name);
        return true;
    } catch (const ProviderException &e) {
        ReportOleError(e.error(), m_showMsg);
        return false;
    }
}

bool TTivraConnect::ISTable(const QString &Tabelle)
{
    // Both lists are fetched in any case. GetAllTables empties the list on entry, so each search
    // sees only its own type, and LastError tells about the second fetch only.
    bool result = false;
    QStringList list;
    if (GetAllTables(list, QStringLiteral("TABLE")) && list.contains(Tabelle, Qt::CaseInsensitive))
        result = true;
    if (GetAllTables(list, QStringLiteral("SYSTEM TABLE")) && list.contains(Tabelle, Qt::CaseInsensitive))
        result = true;
    return result;
}

bool TTivraConnect::ISView(const QString &View, TTivraTyp ATivraTyp)
{
    QStringList list;
    return GetAllViews(list, ATivraTyp) && list.contains(View, Qt::CaseInsensitive);
}

QString TTivraConnect::ADODB_Version() const
{
    return OleConnect ? OleConnect->version() : QString();
}

void TTivraConnect::AssignTivra(const TTivraConnect &other)
{
    // Both sides now hold the same object: a close on one shows as not connected on the other.
    // TivraRecordset and LastError are not taken over.
    OleConnect = other.OleConnect;
}

void TTivraConnect::ReportOleError(const ProviderError &error, bool show)
{
    // Stored before the message and whether or not one is shown, so the details are there after a
    // silent failure too.
    LastError = {error.description, error.source, error.code};
    if (show)
        notella::dialogs().message(
            {notella::MsgIcon::None, error.source,
             error.description + QStringLiteral("\r\n (ERROR CODE: ") + QString::number(error.code) + u')',
             notella::MsgButton::Ok});
}

void TTivraConnect::ReportCastError(const QString &message, bool show)
{
    LastError = {message, QStringLiteral("Cast Error (variant to type)"), ProviderResult::CastError};
    // show alone is not enough: the code must be positive as well.
    if (show && LastError.code > 0) {
        notella::MessageRequest box{notella::MsgIcon::None, LastError.src,
                                    message + QStringLiteral(" (ERROR CODE: ") +
                                        QString::number(LastError.code) + u')',
                                    notella::MsgButton::Ok};
        box.ownerless = true;
        notella::dialogs().message(box);
    }
}
