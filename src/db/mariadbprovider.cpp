#include "mariadbprovider.h"

#include "connectionstring.h"

#include <charconv>
#include <limits>
#include <mutex>
#include <mysql.h>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <errmsg.h>
#include <mysqld_error.h>

namespace
{

const QString kSource = QStringLiteral("MariaDB Connector/C");

// Connector/C wants its library set up once before any handle exists, and
// mysql_init() does it unguarded.
void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

[[noreturn]] void throwError(unsigned code, const QString &text)
{
    throw ProviderException(ProviderResult::Fail, QStringLiteral("[MariaDB][%1] %2").arg(code).arg(text),
                            kSource);
}

// Errors after which the session is gone for good; the handle is useless then.
bool isConnectionLost(unsigned code)
{
    switch (code) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN:
        return true;
    default:
        return false;
    }
}

// A value of the connection string as ODBC reads it: blanks around it do not
// count, and braces that wrap the whole value are quoting.
QString unwrap(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.front() == u'{' && value.back() == u'}')
        value = value.mid(1, value.size() - 2);
    return value;
}

// Keeps blanks, which may belong to a password.
QString unwrapSecret(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.size() >= 2 && trimmed.front() == u'{' && trimmed.back() == u'}')
        return trimmed.mid(1, trimmed.size() - 2);
    return value;
}

QString firstOf(const ConnectionString &cs, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        if (cs.contains(k))
            return cs.value(k);
    }
    return {};
}

unsigned parsePort(const QString &text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        throw ProviderException(
            ProviderResult::Fail,
            QStringLiteral("[MariaDB] Ungültiger Port in der Verbindungszeichenfolge: \"%1\"").arg(text),
            kSource);
    return port;
}

// How a column's text from the server becomes a QVariant.
enum class Conv : quint8 { Null, Signed, Unsigned, Double, Text, Bytes, Date, DateTime, Time, Bool };

bool isBlobType(enum_field_types t)
{
    return t == MYSQL_TYPE_TINY_BLOB || t == MYSQL_TYPE_MEDIUM_BLOB || t == MYSQL_TYPE_LONG_BLOB ||
           t == MYSQL_TYPE_BLOB || t == MYSQL_TYPE_GEOMETRY;
}

constexpr unsigned kBinaryCharset = 63;

struct Column {
    ProviderField field;
    Conv conv = Conv::Text;
};

Column describe(const MYSQL_FIELD &f)
{
    Column c;
    c.field.name = QString::fromUtf8(f.name, qsizetype(f.name_length));
    c.field.nullable = !(f.flags & NOT_NULL_FLAG);
    const bool isUnsigned = f.flags & UNSIGNED_FLAG;
    const bool binary = f.charsetnr == kBinaryCharset;
    qint16 &type = c.field.type;

    switch (f.type) {
    case MYSQL_TYPE_TINY:
        type = isUnsigned ? AdoType::adUnsignedTinyInt : AdoType::adTinyInt;
        c.conv = isUnsigned ? Conv::Unsigned : Conv::Signed;
        break;
    case MYSQL_TYPE_SHORT:
        type = isUnsigned ? AdoType::adUnsignedSmallInt : AdoType::adSmallInt;
        c.conv = isUnsigned ? Conv::Unsigned : Conv::Signed;
        break;
    case MYSQL_TYPE_INT24:
        type = AdoType::adInteger; // an unsigned MEDIUMINT still fits a signed 32-bit value
        c.conv = isUnsigned ? Conv::Unsigned : Conv::Signed;
        break;
    case MYSQL_TYPE_LONG:
        type = isUnsigned ? AdoType::adUnsignedInt : AdoType::adInteger;
        c.conv = isUnsigned ? Conv::Unsigned : Conv::Signed;
        break;
    case MYSQL_TYPE_LONGLONG:
        type = isUnsigned ? AdoType::adUnsignedBigInt : AdoType::adBigInt;
        c.conv = isUnsigned ? Conv::Unsigned : Conv::Signed;
        break;
    case MYSQL_TYPE_YEAR:
        type = AdoType::adSmallInt;
        c.conv = Conv::Signed;
        break;
    case MYSQL_TYPE_FLOAT:
        type = AdoType::adSingle;
        c.conv = Conv::Double;
        break;
    case MYSQL_TYPE_DOUBLE:
        type = AdoType::adDouble;
        c.conv = Conv::Double;
        break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        type = AdoType::adNumeric;
        c.conv = Conv::Text; // exactly as the server wrote it; a double would round
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        type = AdoType::adDBDate;
        c.conv = Conv::Date;
        break;
    case MYSQL_TYPE_TIME:
        type = AdoType::adDBTime;
        c.conv = Conv::Time;
        break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        type = AdoType::adDBTimeStamp;
        c.conv = Conv::DateTime;
        break;
    case MYSQL_TYPE_BIT:
        type = f.length == 1 ? AdoType::adBoolean : AdoType::adVarBinary;
        c.conv = f.length == 1 ? Conv::Bool : Conv::Bytes;
        break;
    case MYSQL_TYPE_NULL:
        type = AdoType::adVarWChar;
        c.conv = Conv::Null;
        break;
    case MYSQL_TYPE_JSON: // MySQL tags JSON binary, yet it is UTF-8 text
        type = AdoType::adLongVarWChar;
        c.conv = Conv::Text;
        break;
    default:
        if (isBlobType(f.type)) {
            type = binary ? AdoType::adLongVarBinary : AdoType::adLongVarWChar;
        } else {
            type = binary ? AdoType::adVarBinary : AdoType::adVarWChar;
        }
        c.conv = binary ? Conv::Bytes : Conv::Text;
        break;
    }

    unsigned long size = f.length;
    if (!isBlobType(f.type) && f.type != MYSQL_TYPE_JSON && !binary) {
        // The server counts bytes of the result's character set; callers want characters.
        const MARIADB_CHARSET_INFO *cs = mariadb_get_charset_by_nr(f.charsetnr);
        const unsigned maxLen = cs && cs->char_maxlen > 0 ? cs->char_maxlen : 4;
        size /= maxLen;
    }
    c.field.definedSize = qint32(std::min<unsigned long>(size, unsigned(std::numeric_limits<qint32>::max())));
    return c;
}

// A run of n decimal digits; -1 when something else is there.
int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "YYYY-MM-DD"; the zero date and its kin give an invalid QDate.
QDate parseDate(const char *p, unsigned long len)
{
    if (len < 10 || p[4] != '-' || p[7] != '-')
        return {};
    const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y <= 0 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d);
}

// "HH:MM:SS[.ffffff]"; a TIME outside one day (negative, 24 hours and more)
// gives an invalid QTime.
QTime parseTime(const char *p, unsigned long len)
{
    if (len < 8 || p[2] != ':' || p[5] != ':')
        return {};
    const int h = digits(p, 2), m = digits(p + 3, 2), s = digits(p + 6, 2);
    if (h < 0 || m < 0 || s < 0)
        return {};
    int ms = 0;
    if (len > 9 && p[8] == '.') {
        int scale = 100;
        for (unsigned long i = 9; i < len && i < 12; ++i, scale /= 10) {
            if (p[i] < '0' || p[i] > '9')
                break;
            ms += (p[i] - '0') * scale;
        }
    }
    return QTime(h, m, s, ms);
}

QVariant convert(Conv conv, const char *p, unsigned long len)
{
    switch (conv) {
    case Conv::Null:
        return {};
    case Conv::Signed: {
        qlonglong v = 0;
        if (std::from_chars(p, p + len, v).ec == std::errc())
            return QVariant(v);
        break;
    }
    case Conv::Unsigned: {
        qulonglong v = 0;
        if (std::from_chars(p, p + len, v).ec == std::errc())
            return QVariant(v);
        break;
    }
    case Conv::Double: {
        double v = 0;
        if (std::from_chars(p, p + len, v).ec == std::errc())
            return QVariant(v);
        break;
    }
    case Conv::Text:
        break;
    case Conv::Bytes:
        return QVariant(QByteArray(p, qsizetype(len)));
    case Conv::Date:
        return QVariant(parseDate(p, len));
    case Conv::DateTime: {
        const QDate date = parseDate(p, len);
        if (!date.isValid())
            return QVariant(QDateTime());
        const QTime time = len > 11 ? parseTime(p + 11, len - 11) : QTime(0, 0);
        return QVariant(QDateTime(date, time.isValid() ? time : QTime(0, 0)));
    }
    case Conv::Time:
        return QVariant(parseTime(p, len));
    case Conv::Bool:
        return QVariant(len > 0 && p[0] != 0);
    }
    return QVariant(QString::fromUtf8(p, qsizetype(len)));
}

} // namespace

MariaDbTarget MariaDbTarget::parse(const QString &connectionString, const QString &user,
                                   const QString &password)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    MariaDbTarget t;

    QString server = unwrap(cs.value(QStringLiteral("SERVER")));
    QString portText;
    if (server.startsWith(u'[')) {
        // "[::1]:3306": the brackets keep an IPv6 address's colons apart from the port.
        const qsizetype close = server.indexOf(u']');
        if (close > 0) {
            const QString rest = server.mid(close + 1);
            if (rest.startsWith(u':') || rest.startsWith(u','))
                portText = rest.mid(1);
            server = server.mid(1, close - 1);
        }
    } else {
        qsizetype sep = server.lastIndexOf(u',');
        // A single colon is a port; more are an IPv6 address without one.
        if (sep < 0 && server.count(u':') == 1)
            sep = server.indexOf(u':');
        if (sep >= 0) {
            portText = server.mid(sep + 1);
            server = server.left(sep);
        }
    }
    t.host = server.trimmed();
    if (portText.isEmpty())
        portText = unwrap(cs.value(QStringLiteral("PORT")));
    if (!portText.trimmed().isEmpty())
        t.port = parsePort(portText);

    t.database = unwrap(cs.value(QStringLiteral("DATABASE")));
    t.user = !user.isEmpty() ? user : unwrap(firstOf(cs, {"User ID", "UID"}));
    t.password = !password.isEmpty() ? password : unwrapSecret(firstOf(cs, {"Password", "PWD"}));
    return t;
}

MariaDbProvider::~MariaDbProvider()
{
    close();
}

void MariaDbProvider::open(const QString &connectionString, const QString &user, const QString &password)
{
    close();
    const MariaDbTarget t = MariaDbTarget::parse(connectionString, user, password);

    initLibrary();
    MYSQL *m = mysql_init(nullptr);
    if (!m)
        throwError(CR_OUT_OF_MEMORY, QStringLiteral("mysql_init failed"));

    const unsigned connectTimeout = 10;
    const unsigned ioTimeout = 60;
    const my_bool noReconnect = 0;
    const unsigned noLocalInfile = 0;
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &ioTimeout);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &ioTimeout);
    // A silent reconnect would lose session settings and hide a dropped connection.
    mysql_options(m, MYSQL_OPT_RECONNECT, &noReconnect);
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &noLocalInfile);
    if (t.port != 0) {
        // "localhost" would otherwise mean the local socket and ignore the port.
        const unsigned tcp = MYSQL_PROTOCOL_TCP;
        mysql_options(m, MYSQL_OPT_PROTOCOL, &tcp);
    }

    const QByteArray host = t.host.toUtf8();
    const QByteArray userName = t.user.toUtf8();
    const QByteArray pass = t.password.toUtf8();
    const QByteArray db = t.database.toUtf8();
    // No CLIENT_MULTI_STATEMENTS: one statement per call, whatever the text holds.
    // CLIENT_FOUND_ROWS: an UPDATE counts the rows it matched, as on the embedded
    // database, so both data modes report the same count.
    if (!mysql_real_connect(m, host.isEmpty() ? nullptr : host.constData(), userName.constData(),
                            pass.constData(), db.isEmpty() ? nullptr : db.constData(), t.port, nullptr,
                            CLIENT_FOUND_ROWS)) {
        const unsigned code = mysql_errno(m);
        const QString text = QString::fromUtf8(mysql_error(m));
        mysql_close(m);
        throwError(code, text);
    }

    // The program writes text literals in double quotes with backslash escapes,
    // and over-long text must fail rather than be cut: pin the mode, whatever
    // the server's default.
    static const char setMode[] = "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'";
    if (mysql_real_query(m, setMode, sizeof(setMode) - 1) != 0) {
        const unsigned code = mysql_errno(m);
        const QString text = QString::fromUtf8(mysql_error(m));
        mysql_close(m);
        throwError(code, text);
    }
    m_mysql = m;
}

void MariaDbProvider::close()
{
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
}

MYSQL *MariaDbProvider::connection() const
{
    if (!m_mysql)
        throw ProviderException(
            ProviderResult::ObjectClosed,
            QStringLiteral("Der Vorgang ist bei einem geschlossenen Objekt nicht zulässig."), kSource);
    return m_mysql;
}

void MariaDbProvider::fail()
{
    raise(mysql_errno(m_mysql), QString::fromUtf8(mysql_error(m_mysql)));
}

void MariaDbProvider::raise(unsigned code, const QString &text)
{
    if (isConnectionLost(code))
        close();
    throwError(code, text);
}

void MariaDbProvider::run(const QByteArray &sql)
{
    MYSQL *m = connection();
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        fail();
}

// A CALL leaves more results behind (at least its status); the next statement
// cannot run before they are read.
void MariaDbProvider::skipFurtherResults()
{
    while (mysql_more_results(m_mysql)) {
        const int rc = mysql_next_result(m_mysql);
        if (rc > 0)
            fail();
        if (rc < 0)
            break;
        if (mysql_field_count(m_mysql) > 0) {
            MYSQL_RES *res = mysql_use_result(m_mysql);
            if (!res)
                fail();
            mysql_free_result(res); // reads the rest of the rows
        }
    }
}

qint64 MariaDbProvider::execute(const QString &sql)
{
    run(sql.toUtf8());
    qint64 affected = 0;
    if (mysql_field_count(m_mysql) > 0) {
        MYSQL_RES *res = mysql_use_result(m_mysql);
        if (!res)
            fail();
        mysql_free_result(res);
        if (const unsigned code = mysql_errno(m_mysql))
            raise(code, QString::fromUtf8(mysql_error(m_mysql)));
    } else {
        const my_ulonglong n = mysql_affected_rows(m_mysql);
        affected = n == my_ulonglong(-1) ? 0 : qint64(n);
    }
    skipFurtherResults();
    return affected;
}

std::shared_ptr<ClientRecordset> MariaDbProvider::query(const QString &sql)
{
    run(sql.toUtf8());
    if (mysql_field_count(m_mysql) == 0) {
        skipFurtherResults();
        auto rs = std::make_shared<ClientRecordset>();
        rs->close();
        return rs;
    }

    // Freeing reads the rows still due, so an early way out keeps the connection in step.
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> res(mysql_use_result(m_mysql),
                                                                 &mysql_free_result);
    if (!res)
        fail();

    const unsigned n = mysql_num_fields(res.get());
    const MYSQL_FIELD *defs = mysql_fetch_fields(res.get());
    QList<ProviderField> fields;
    fields.reserve(n);
    std::vector<Conv> convs;
    convs.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        Column c = describe(defs[i]);
        fields.append(std::move(c.field));
        convs.push_back(c.conv);
    }

    RawRows raw;
    raw.utf8Text.reserve(n);
    for (Conv c : convs)
        raw.utf8Text.push_back(c == Conv::Text);
    raw.convert = [convs](int field, const char *bytes, qsizetype length) {
        return convert(convs[std::size_t(field)], bytes, static_cast<unsigned long>(length));
    };
    // Connector/C reuses a row's buffer for the next one, so text is decoded
    // here, once; only the other fields' bytes are kept for later conversion.
    raw.texts = std::make_shared<BlockList<QString>>();
    BlockList<QString> &texts = *raw.texts;
    Utf8TextBlocks decoder;
    while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
        const unsigned long *lengths = mysql_fetch_lengths(res.get());
        for (unsigned i = 0; i < n; ++i) {
            if (!row[i]) {
                raw.cells.push_back({});
                texts.push_back(RawRows::NullText);
                continue;
            }
            const qsizetype length = qsizetype(lengths[i]);
            if (raw.utf8Text[i]) {
                raw.cells.push_back({0, length});
                texts.push_back(decoder.decode(row[i], length));
            } else {
                raw.cells.push_back({raw.data.size(), length});
                raw.data.append(row[i], length);
                texts.emplace_back();
            }
        }
    }
    // A NULL row is the end or a failure part way through (a lost connection).
    if (const unsigned code = mysql_errno(m_mysql)) {
        const QString text = QString::fromUtf8(mysql_error(m_mysql));
        res.reset(); // before raise() may close the handle it points to
        raise(code, text);
    }
    res.reset();
    skipFurtherResults();
    return std::make_shared<ClientRecordset>(std::move(fields), std::move(raw));
}

QList<SchemaEntry> MariaDbProvider::schema(bool wantViews)
{
    // Without a current database DATABASE() is NULL and nothing matches.
    const auto rs = query(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES "
                                         "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"));
    QList<SchemaEntry> list;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString kind = rs->value(1).toString();
        QString type;
        if (kind == u"BASE TABLE")
            type = QStringLiteral("TABLE");
        else if (kind == u"SYSTEM VIEW")
            type = QStringLiteral("SYSTEM TABLE");
        else if (kind == u"VIEW")
            type = QStringLiteral("VIEW");
        else
            continue; // sequences, temporary tables
        if ((type == u"VIEW") == wantViews)
            list.append({rs->value(0).toString(), type});
    }
    return list;
}

QList<SchemaEntry> MariaDbProvider::tables()
{
    return schema(false);
}

QList<SchemaEntry> MariaDbProvider::views()
{
    return schema(true);
}

QString MariaDbProvider::version() const
{
    return kSource + u' ' + QString::fromLatin1(mysql_get_client_info());
}

std::unique_ptr<ProviderConnection> createMariaDbProvider()
{
    return std::make_unique<MariaDbProvider>();
}
