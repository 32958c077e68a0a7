/*
 * Turns Jet SQL into SQLite statements, runs them against an SQLCipher file and hands the results
 * back in ADO terms. Control runs from execute, query or tables through run, which deals with a
 * file replaced under the connection, to runOnce, which translates, prepares, steps and packs the
 * cells. SQLite errors met on the way go to fail, which turns them into a ProviderException with a
 * German message. openFile leaves behind the path, key and page size that a later reopening and
 * the read-only second connection depend on. The copying methods build on each other: export, then
 * check, then removal of a copy that does not pass.
 */
#include "sqlcipherprovider.h"

#include "connectionstring.h"
#include "germanorder.h"
#include "jetsql.h"
#include "likeindex.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstring>
#include <sqlite3.h>

namespace
{
const QString source = QStringLiteral("SQLCipher");
constexpr qint32 AuthFailed = qint32(0x80040E4D);         // wrong database password
constexpr qint32 IntegrityViolation = qint32(0x80040E2F); // constraint violated

// SQLite returns a null pointer for a missing name or declaration; that becomes a null QString
// here instead of being read.
QString utf8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Reads dates as the data file stores them: ISO text from the translated #m/d/yyyy# literals.
QVariant dateValue(const QString &text)
{
    // A bare date becomes midnight of that day, so "2024-03-05" gives 2024-03-05 00:00. A
    // ten-character text that is no real date, such as "2024-02-30", falls through to the other
    // formats.
    if (text.size() == 10) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    // Text that no format fits is returned unchanged as a string, so a cell with odd contents
    // still shows its value instead of turning empty.
    return dt.isValid() ? QVariant(dt) : QVariant(text);
}

// Finalizes a prepared statement when the scope ends, also when an exception leaves it. A null
// statement is allowed, as sqlite3_finalize ignores it. Keep it a local that is not copied: a copy
// would finalize the same statement twice.
class StatementGuard
{
public:
    explicit StatementGuard(sqlite3_stmt *s) : stmt(s) {}
    ~StatementGuard() { sqlite3_finalize(stmt); }
    sqlite3_stmt *stmt;
};
} // namespace

// Takes the first word of the declaration as the type name and, if a bracket follows, the first
// number in it as the length. "varchar(50)" gives adVarWChar with size 50, plain "VARCHAR" gives
// 255. "DECIMAL(19,4)" is found under DECIMAL but keeps the table's size, because a declared
// length counts only for adVarWChar and adVarBinary. A name that is not in the table is treated as
// text of 255.
void sqliteDeclTypeToAdo(const QString &declType, qint16 *type, qint32 *size)
{
    // The number must follow the first word directly, so a two-word type with a length does not
    // match and is looked up by its first word alone.
    static const QRegularExpression withLength(QStringLiteral("^\\s*(\\w+)\\s*\\(\\s*(\\d+)"));
    const QString upper = declType.trimmed().toUpper();
    QString base = upper;
    int length = -1;
    if (const auto m = withLength.match(upper); m.hasMatch()) {
        base = m.captured(1);
        length = m.captured(2).toInt();
    } else {
        base = upper.section(u' ', 0, 0);
    }
    using namespace AdoType;
    struct Map {
        const char16_t *name;
        qint16 type;
        qint32 size;
    };
    static const Map maps[] = {
        {u"INTEGER", adInteger, 4},
        {u"INT", adInteger, 4},
        {u"SMALLINT", adSmallInt, 2},
        {u"TINYINT", adUnsignedTinyInt, 1},
        {u"BIGINT", adBigInt, 8},
        {u"VARCHAR", adVarWChar, 255},
        {u"LONGTEXT", adLongVarWChar, 536870910},
        {u"TEXT", adVarWChar, 255},
        {u"DATETIME", adDate, 8},
        {u"DOUBLE", adDouble, 8},
        {u"SINGLE", adSingle, 4},
        {u"REAL", adSingle, 4},
        {u"CURRENCY", adCurrency, 8},
        {u"BIT", adBoolean, 2},
        {u"DECIMAL", adNumeric, 19},
        {u"NUMERIC", adNumeric, 19},
        {u"LONGBLOB", adLongVarBinary, 1073741823},
        {u"VARBLOB", adVarBinary, 510},
        {u"BLOB", adLongVarBinary, 1073741823},
        {u"GUID", adGUID, 16},
    };
    for (const Map &m : maps) {
        if (base == QStringView(m.name)) {
            *type = m.type;
            *size = (length >= 0 && (m.type == adVarWChar || m.type == adVarBinary)) ? length : m.size;
            return;
        }
    }
    *type = adVarWChar;
    *size = 255;
}

SqlCipherProvider::SqlCipherProvider() = default;

SqlCipherProvider::~SqlCipherProvider()
{
    close();
}

// Does not return. The message belongs to the latest call on the connection, so call this before
// any other SQLite call on m_db. Without a connection the text comes from rc alone. Besides
// throwing, it records in m_failedOnMovedFile whether the file was replaced, which run reads to
// decide on a second attempt.
void SqlCipherProvider::fail(int rc, const QString &context) const
{
    // Extended codes carry the primary code in their low byte: SQLITE_READONLY_DBMOVED is 1032,
    // and 1032 & 0xff is 8, SQLITE_READONLY. The switch therefore handles both forms with the same
    // cases.
    const int primary = rc & 0xff;
    // SQLite calls a file that was replaced under the connection read-only;
    // that would send the user looking for a write protection that is not there.
    m_failedOnMovedFile = m_db && sqlite3_extended_errcode(m_db) == SQLITE_READONLY_DBMOVED;
    QString detail = m_db ? utf8(sqlite3_errmsg(m_db)) : utf8(sqlite3_errstr(rc));
    qint32 code = ProviderResult::Fail;
    QString text;
    switch (primary) {
    case SQLITE_NOTADB:
        code = AuthFailed;
        text = QStringLiteral("Kein gültiges Kennwort, oder die Datei ist keine Datenbank dieses Programms.");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        text = QStringLiteral(
            "Die Datenbank ist von einem anderen Arbeitsplatz gesperrt. Bitte versuchen Sie es "
            "gleich noch einmal.");
        break;
    case SQLITE_CONSTRAINT:
        code = IntegrityViolation;
        text = QStringLiteral("Die Änderung verletzt eine Regel der Tabelle (%1).").arg(detail);
        break;
    case SQLITE_CORRUPT:
        text = QStringLiteral("Die Datenbankdatei ist beschädigt (%1).").arg(detail);
        break;
    case SQLITE_CANTOPEN:
        text = QStringLiteral("Die Datenbankdatei kann nicht geöffnet werden (%1).").arg(detail);
        break;
    case SQLITE_FULL:
        text = QStringLiteral("Der Datenträger ist voll; die Änderung wurde nicht gespeichert.");
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        if (m_failedOnMovedFile)
            text = QStringLiteral("Die Datenbankdatei wurde inzwischen von einem anderen Programm ersetzt "
                                  "(Komprimieren oder Einspielen einer Sicherung); die Änderung wurde nicht "
                                  "gespeichert. Bitte wiederholen Sie den Vorgang.");
        else
            text = QStringLiteral(
                "Die Datenbankdatei ist schreibgeschützt; die Änderung wurde nicht gespeichert.");
        break;
    case SQLITE_ERROR:
        code = ProviderResult::ErrorsInCommand;
        text = QStringLiteral("Fehler in der SQL-Anweisung: %1").arg(detail);
        break;
    default:
        text = detail;
        break;
    }
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    throw ProviderException(code, text, source);
}

int SqlCipherProvider::applyKey(sqlite3 *db, const QByteArray &key, int pageSize)
{
    const int rc = sqlite3_key(db, key.constData(), int(key.size()));
    if (rc != SQLITE_OK)
        return rc;
    const QByteArray pragma = "PRAGMA cipher_page_size = " + QByteArray::number(pageSize);
    return sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
}

// Closes the present connection first, so a failure leaves the provider closed and not on the
// former file. Pointers obtained from handle() or reader() before the call are no longer valid
// afterwards. An empty key gives the single page size 0, which stands for an unkeyed file:
// applyKey is skipped, and reader() later skips it too.
void SqlCipherProvider::openFile(const QString &path, const QString &key)
{
    close();
    m_path = path;
    m_key = key;
    if (!QFileInfo(path).isFile())
        throw ProviderException(ProviderResult::Fail,
                                QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(path), source);
    const QByteArray file = QFile::encodeName(path);
    // A keyed file of the current page size, else one written with the legacy
    // size; a wrong key fails both and reports the first failure.
    const QList<int> pageSizes =
        key.isEmpty() ? QList<int>{0} : QList<int>{CipherPageSize, LegacyCipherPageSize};
    int firstFailure = SQLITE_OK;
    for (const int pageSize : pageSizes) {
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(file.constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        // Stored before rc is looked at: SQLite usually hands out a connection even when opening
        // fails. In m_db, fail can take the message from it and the catch block can close it.
        m_db = db;
        try {
            if (rc != SQLITE_OK)
                fail(rc);
            if (pageSize != 0 && (rc = applyKey(m_db, key.toUtf8(), pageSize)) != SQLITE_OK)
                fail(rc);
            sqlite3_busy_timeout(m_db, BusyTimeoutMs);
            // A wrong key only shows at the first read: read once before calling it open.
            rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            // Only a failure with the current page size leads to another round, and that round
            // starts with a new connection because the key and page size of this one have already
            // been used. With a wrong password, 65536 gives SQLITE_NOTADB, which is kept, then
            // 1024 fails as well and the kept code is reported.
            if ((rc & 0xff) == SQLITE_NOTADB && pageSize == CipherPageSize) {
                firstFailure = rc;
                sqlite3_close_v2(m_db);
                m_db = nullptr;
                continue;
            }
            if (rc != SQLITE_OK)
                fail(firstFailure != SQLITE_OK ? firstFailure : rc);
            // SQLite keeps functions and collations per connection and not in the file, so they
            // have to be registered anew after each opening. reader() makes the same four calls; a
            // change here belongs there too, or the two connections would answer the same SQL
            // differently.
            JetSql::registerFunctions(m_db);
            GermanOrder::registerCollation(m_db);
            GermanOrder::ListOrder::attach(m_db);
            LikeIndex::attach(m_db);
            m_pageSize = pageSize;
            return;
        } catch (...) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw;
        }
    }
}

// The user and password arguments are ignored; the path and the database password both come from
// the connection string.
void SqlCipherProvider::open(const QString &connectionString, const QString &, const QString &)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    openFile(cs.value(QStringLiteral("Data Source")),
             cs.value(QStringLiteral("Jet OLEDB:Database Password")));
}

// A second call finds both pointers null and does nothing. The path and key stay stored, but run
// does not use them to reopen a connection that was closed this way; it reports the closed
// connection instead.
void SqlCipherProvider::close()
{
    closeReader();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// When SQLite cannot answer the question, the file counts as not moved and the statement simply
// runs on the open connection.
bool SqlCipherProvider::fileHasMoved() const
{
    int moved = 0;
    return m_db && sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

std::shared_ptr<ClientRecordset> SqlCipherProvider::run(const QString &jetSql, bool wantRows, qint64 *changes)
{
    // A file replaced under this connection (by a program that did not wait for
    // the data lock) is open under no name any more: what is written there is
    // lost, what is read is old. Outside a transaction nothing is lost by
    // opening the file at the path afresh and running the statement there.
    const bool outsideTransaction = m_db && sqlite3_get_autocommit(m_db) != 0;
    if (outsideTransaction && fileHasMoved())
        openFile(QString(m_path), QString(m_key));
    // Some errors in runOnce, such as the one for an empty statement, are thrown without going
    // through fail. Without this reset they would find the flag of an earlier failure and cause a
    // pointless second run.
    m_failedOnMovedFile = false;
    try {
        return runOnce(jetSql, wantRows, changes);
    } catch (const ProviderException &) {
        // The file can also be replaced between the check above and the write. SQLite then refuses
        // the write with SQLITE_READONLY_DBMOVED, so the statement has changed nothing and can be
        // run again on the new file. It gets one more attempt; a failure of that one reaches the
        // caller.
        if (!outsideTransaction || !m_failedOnMovedFile)
            throw;
    }
    openFile(QString(m_path), QString(m_key));
    return runOnce(jetSql, wantRows, changes);
}

std::shared_ptr<ClientRecordset> SqlCipherProvider::runOnce(const QString &jetSql, bool wantRows,
                                                            qint64 *changes)
{
    if (!m_db)
        throw ProviderException(ProviderResult::ObjectClosed,
                                QStringLiteral("Die Verbindung ist geschlossen."), source);
    const QByteArray sql = JetSql::toSqlite(jetSql).toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, &tail);
    // Set up before rc is checked, so the statement is released on each way out. When fail throws,
    // it has already read the message by the time the statement is finalized.
    StatementGuard stmt(statement);
    if (rc != SQLITE_OK)
        fail(rc);
    // SQLite reports success but gives no statement for text that holds only blanks or comments.
    if (!statement)
        throw ProviderException(ProviderResult::ErrorsInCommand,
                                QStringLiteral("Die SQL-Anweisung ist leer."), source);
    // One statement per call; anything after it would otherwise be dropped unseen.
    for (const char *p = tail; p && *p; ++p)
        if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            throw ProviderException(ProviderResult::ErrorsInCommand,
                                    QStringLiteral("Zeichen nach dem Ende der SQL-Anweisung gefunden."),
                                    source);

    const int columns = sqlite3_column_count(statement);
    auto rs = std::make_shared<ClientRecordset>();
    QList<ProviderField> fields;
    if (wantRows && columns > 0) {
        fields.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            ProviderField f;
            f.name = utf8(sqlite3_column_name(statement, i));
            const char *decl = sqlite3_column_decltype(statement, i);
            // Only a column taken straight from a table has a declared type. For an expression
            // such as count(*) the pointer is null, and the type waits for the first value that is
            // not NULL.
            if (decl) {
                sqliteDeclTypeToAdo(utf8(decl), &f.type, &f.definedSize);
            } else {
                f.type = qint16(-1); // decided by the first value below
            }
            const char *table = sqlite3_column_table_name(statement, i);
            const char *origin = sqlite3_column_origin_name(statement, i);
            const char *dbName = sqlite3_column_database_name(statement, i);
            // Table and origin name are null for expressions too, and such fields keep the default
            // nullable. For a real column, NOT NULL or membership in the primary key makes the
            // field not nullable.
            if (table && origin) {
                int notNull = 0, primaryKey = 0;
                if (sqlite3_table_column_metadata(m_db, dbName, table, origin, nullptr, nullptr, &notNull,
                                                  &primaryKey, nullptr) == SQLITE_OK)
                    f.nullable = !(notNull || primaryKey);
            }
            fields.append(f);
        }
    }

    // The count of changes is the difference of two running totals. sqlite3_changes would not do:
    // after a statement that modifies no rows it still gives the number of the previous INSERT,
    // UPDATE or DELETE.
    const qint64 before = sqlite3_total_changes(m_db);
    // The cells' bytes go back to back into one buffer, each behind a tag of
    // its storage class (SQLite types values, not columns); they become
    // QVariants only when asked for, and text is converted once.
    RawRows raw;
    raw.tagged = true;
    // A cell is its offset and its length including the tag. The offset is taken before the bytes
    // are added and so points at the tag. For a row with NULL, the integer 7 and the text "ab" in
    // an empty buffer the cells are {0, -1}, {0, 9} and {9, 3}: NULL takes no bytes, the integer
    // one tag and eight bytes, the text one tag and two.
    const auto append = [&raw](char tag, const void *bytes, qsizetype length) {
        raw.cells.push_back({raw.data.size(), length + 1});
        raw.data.append(tag);
        raw.data.append(static_cast<const char *>(bytes), length);
    };
    // The statement is stepped to its end even when nobody wants rows, because the work is done in
    // the steps. Errors also come out here, so rc is checked once after the loop.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!wantRows || columns == 0)
            continue;
        for (int i = 0; i < columns; ++i) {
            ProviderField &f = fields[i];
            const int kind = sqlite3_column_type(statement, i);
            // The first value that is not NULL settles the type of an undeclared column. Later
            // values do not change the field, but each cell keeps the tag of its own storage
            // class, so a text below an integer is still returned as text.
            if (f.type == -1 && kind != SQLITE_NULL) {
                switch (kind) {
                case SQLITE_INTEGER:
                    f.type = AdoType::adInteger;
                    f.definedSize = 4;
                    break;
                case SQLITE_FLOAT:
                    f.type = AdoType::adDouble;
                    f.definedSize = 8;
                    break;
                case SQLITE_BLOB:
                    f.type = AdoType::adLongVarBinary;
                    f.definedSize = 1073741823;
                    break;
                default:
                    f.type = AdoType::adVarWChar;
                    f.definedSize = 255;
                    break;
                }
            }
            switch (kind) {
            case SQLITE_NULL:
                raw.cells.push_back({raw.data.size(), -1});
                break;
            case SQLITE_INTEGER: {
                const qint64 n = sqlite3_column_int64(statement, i);
                // The column's type decides between number and truth value: a 1 in a BIT column
                // becomes true, a 1 in an INTEGER column stays 1. In the same way text is tagged
                // as a date only in a DATETIME column.
                append(f.type == AdoType::adBoolean ? 'b' : 'i', &n, sizeof n);
                break;
            }
            case SQLITE_FLOAT: {
                const double d = sqlite3_column_double(statement, i);
                append('f', &d, sizeof d);
                break;
            }
            case SQLITE_BLOB:
                append('x', sqlite3_column_blob(statement, i), sqlite3_column_bytes(statement, i));
                break;
            default:
                append(f.type == AdoType::adDate ? 'd' : RawRows::TextTag, sqlite3_column_text(statement, i),
                       sqlite3_column_bytes(statement, i));
                break;
            }
        }
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    if (changes)
        *changes = sqlite3_total_changes(m_db) - before;
    // A command gives a closed recordset, and so does a query whose statement has no result
    // columns.
    if (!wantRows || columns == 0) {
        rs->close();
        return rs;
    }
    // Columns without a declared type that held nothing but NULL, or had no rows, end up as text.
    for (ProviderField &f : fields)
        if (f.type == -1) {
            f.type = AdoType::adVarWChar;
            f.definedSize = 255;
        }
    // Undoes the packing for one cell. The length includes the tag, hence length - 1 for the
    // contents. Numbers are copied out with memcpy, since behind a one-byte tag they need not be
    // aligned for direct access. The tags here must match those written in the loop above.
    raw.convert = [](int, const char *bytes, qsizetype length) -> QVariant {
        const char tag = bytes[0];
        const char *value = bytes + 1;
        switch (tag) {
        case 'i':
        case 'b': {
            qint64 n = 0;
            std::memcpy(&n, value, sizeof n);
            return tag == 'b' ? QVariant(n != 0) : QVariant(qlonglong(n));
        }
        case 'f': {
            double d = 0;
            std::memcpy(&d, value, sizeof d);
            return d;
        }
        case 'x':
            return QByteArray(value, length - 1);
        case 'd':
            return dateValue(QString::fromUtf8(value, length - 1));
        default:
            return QString::fromUtf8(value, length - 1);
        }
    };
    return std::make_shared<ClientRecordset>(fields, std::move(raw));
}

qint64 SqlCipherProvider::execute(const QString &sql)
{
    qint64 changes = 0;
    run(sql, false, &changes);
    return changes;
}

std::shared_ptr<ClientRecordset> SqlCipherProvider::query(const QString &sql)
{
    return run(sql, true, nullptr);
}

QList<SchemaEntry> SqlCipherProvider::tables()
{
    QList<SchemaEntry> result;
    // The catalogue itself counts among the system tables.
    result.append({QStringLiteral("sqlite_master"), QStringLiteral("SYSTEM TABLE")});
    // sqlite_master does not list itself, which is why it was added by hand. The other entries
    // follow sorted by name.
    auto rs = run(
        QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name"),
        true, nullptr);
    for (const auto &row : rs->rows()) {
        const QString name = row[0].toString();
        const QString type = row[1].toString();
        if (type == u"view")
            result.append({name, QStringLiteral("VIEW")});
        else if (name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
            result.append({name, QStringLiteral("SYSTEM TABLE")});
        else
            result.append({name, QStringLiteral("TABLE")});
    }
    return result;
}

QList<SchemaEntry> SqlCipherProvider::views()
{
    QList<SchemaEntry> result;
    for (const SchemaEntry &e : tables())
        if (e.type == u"VIEW")
            result.append(e);
    return result;
}

QString SqlCipherProvider::version() const
{
    return QStringLiteral("SQLCipher (SQLite %1)").arg(QString::fromLatin1(sqlite3_libversion()));
}

void SqlCipherProvider::createDatabase(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        throw ProviderException(ProviderResult::Fail,
                                QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.").arg(path), source);
    // Built beside the target and renamed, so a failure never leaves a half-made file.
    const QString temp = path + QStringLiteral(".neu");
    // A file left by an interrupted attempt would otherwise be opened and reused, perhaps with
    // another key.
    QFile::remove(temp);
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(temp);
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Each call ends the function by throwing. The message is read before the connection is
    // closed, and the file is removed only after closing, since Windows does not delete an open
    // file.
    auto bail = [&](const QString &what) {
        const QString detail = db ? utf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        QFile::remove(temp);
        throw ProviderException(ProviderResult::Fail,
                                QStringLiteral("Die Datenbank \"%1\" konnte nicht angelegt werden: %2 %3")
                                    .arg(path, what, detail),
                                source);
    };
    if (rc != SQLITE_OK)
        bail(QString());
    // The key has to be set before the first write, or the header would be written unencrypted.
    if (!password.isEmpty() && applyKey(db, password.toUtf8(), CipherPageSize) != SQLITE_OK)
        bail(QString());
    // Writing the header makes the file a keyed database at once.
    if (sqlite3_exec(db, "PRAGMA application_id = 1314147393", nullptr, nullptr, nullptr) != SQLITE_OK)
        bail(QString());
    // Closed before renaming, because Windows does not rename an open file. The null pointer keeps
    // bail from touching the closed connection if the renaming fails.
    sqlite3_close_v2(db);
    db = nullptr;
    // QFile::rename does not overwrite, so a file that appeared at the path in the meantime is
    // kept and the call fails.
    if (!QFile::rename(temp, path))
        bail(QStringLiteral("Umbenennen fehlgeschlagen."));
}

namespace
{
// A text literal for the embedded database's own administration statements.
QByteArray sqliteLiteral(const QString &value)
{
    // Doubling the quotes keeps a path or password in one piece: a'b becomes 'a''b'. ATTACH
    // receives both as part of its SQL text.
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return "'" + v.toUtf8() + "'";
}
} // namespace

void SqlCipherProvider::exportTo(const QString &targetPath, const QString &targetPassword)
{
    if (!m_db)
        throw ProviderException(ProviderResult::ObjectClosed,
                                QStringLiteral("Die Verbindung ist geschlossen."), source);
    if (QFileInfo::exists(targetPath))
        throw ProviderException(ProviderResult::Fail,
                                QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.").arg(targetPath),
                                source);
    const QByteArray attach = "ATTACH DATABASE " + sqliteLiteral(targetPath) + " AS notella_export KEY " +
                              sqliteLiteral(targetPassword);
    int rc = sqlite3_exec(m_db, attach.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The attempt to attach may already have created the file. It was not there at the check
        // above, so removing it restores the former state.
        QFile::remove(targetPath);
        fail(rc, QStringLiteral("Export"));
    }
    // A copy is always written with the current page size (compaction moves
    // legacy files over to it).
    if (!targetPassword.isEmpty()) {
        // Has to come after ATTACH, which creates the name notella_export, and before the export
        // writes the first page; the page size of a written file is fixed.
        const QByteArray pageSize =
            "PRAGMA notella_export.cipher_page_size = " + QByteArray::number(CipherPageSize);
        rc = sqlite3_exec(m_db, pageSize.constData(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(m_db, "SELECT sqlcipher_export('notella_export')", nullptr, nullptr, nullptr);
    // Read before DETACH, which would replace the message with its own result.
    const QString detail = utf8(sqlite3_errmsg(m_db));
    // Runs after success and failure alike. Otherwise the name would stay taken and the next
    // export on this connection would fail, and Windows would not let the still open file be
    // removed.
    sqlite3_exec(m_db, "DETACH DATABASE notella_export", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        QFile::remove(targetPath);
        throw ProviderException(ProviderResult::Fail,
                                QStringLiteral("Die Datenbank konnte nicht kopiert werden: %1").arg(detail),
                                source);
    }
}

namespace
{
// The tables of a database and their row counts, read without the Jet translation.
QList<QPair<QString, qint64>> rowCounts(sqlite3 *db)
{
    QList<QPair<QString, qint64>> result;
    QStringList names;
    sqlite3_stmt *list = nullptr;
    // The engine's statistics tables are no data and not copied; the numbering of keys is.
    if (sqlite3_prepare_v2(
            db,
            "SELECT name FROM sqlite_master WHERE type = 'table' AND (name NOT LIKE 'sqlite!_%' "
            "ESCAPE '!' OR name = 'sqlite_sequence') ORDER BY name",
            -1, &list, nullptr) != SQLITE_OK)
        return result;
    StatementGuard guard(list);
    while (sqlite3_step(list) == SQLITE_ROW)
        names.append(utf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0))));
    for (const QString &name : std::as_const(names)) {
        QString quoted = name;
        quoted.replace(u'"', QStringLiteral("\"\""));
        const QByteArray sql = "SELECT count(*) FROM \"" + quoted.toUtf8() + '"';
        sqlite3_stmt *count = nullptr;
        // Stays -1 when a table cannot be counted, which sets it apart from an empty table with 0.
        qint64 n = -1;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &count, nullptr) == SQLITE_OK) {
            StatementGuard countGuard(count);
            if (sqlite3_step(count) == SQLITE_ROW)
                n = sqlite3_column_int64(count, 0);
        }
        result.append({name, n});
    }
    return result;
}
} // namespace

void SqlCipherProvider::exportCheckedTo(const QString &targetPath, const QString &targetPassword)
{
    // Stands outside the try block on purpose. exportTo refuses a target that exists already, and
    // the handler below would then delete a file that is not ours. For its own failures exportTo
    // removes the target itself.
    exportTo(targetPath, targetPassword);
    try {
        checkCopy(targetPath, targetPassword);
    } catch (const ProviderException &) {
        QFile::remove(targetPath);
        throw;
    }
}

void SqlCipherProvider::checkCopy(const QString &targetPath, const QString &targetPassword)
{
    QString problem;
    try {
        // Lives only inside the try block, so its connection is closed before an exception leaves
        // this method and exportCheckedTo can delete the file.
        SqlCipherProvider copy;
        copy.openFile(targetPath, targetPassword);
        auto rs = copy.run(QStringLiteral("PRAGMA quick_check"), true, nullptr);
        rs->moveFirst();
        // quick_check returns a single row "ok" for a sound file and otherwise rows describing the
        // damage, so the first row is enough.
        if (rs->eof() || rs->value(0).toString() != u"ok")
            problem =
                QStringLiteral("Prüfung der Kopie: %1").arg(rs->eof() ? QString() : rs->value(0).toString());
        else if (rowCounts(copy.m_db) != rowCounts(m_db))
            problem = QStringLiteral("die Kopie enthält nicht dieselben Datensätze");
    } catch (const ProviderException &e) {
        problem = e.error().description;
    }
    if (problem.isEmpty())
        return;
    throw ProviderException(
        ProviderResult::Fail,
        QStringLiteral("Die Datenbank konnte nicht fehlerfrei kopiert werden (%1); die Datei "
                       "bleibt unverändert.")
            .arg(problem),
        source);
}

QString SqlCipherProvider::reserveCopyName(const QString &dataFile)
{
    // For "data.zvd" the template is "~SMdata.zvd.XXXXXX" in the same folder, and QTemporaryFile
    // replaces the six X. Really creating the file also shows early whether the folder can be
    // written to. Afterwards the name is free but not held, so use it soon.
    const QFileInfo info(dataFile);
    QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/~SM") + info.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!reserve.open())
        throw ProviderException(
            ProviderResult::Fail,
            QStringLiteral("Neben der Datei \"%1\" kann keine temporäre Datei angelegt werden: %2")
                .arg(dataFile, reserve.errorString()),
            source);
    return reserve.fileName(); // removed again when reserve goes; the export wants a new file
}

int SqlCipherProvider::removeStaleCopies(const QString &dataFile)
{
    const QFileInfo info(dataFile);
    QDir folder(info.absolutePath());
    // Names of this program ("~SMdata.zvd.XXXXXX") and of earlier versions
    // ("~SMXXXXXX"), each with the journals SQLite may have left beside it.
    const QString ours = QStringLiteral("~SM") + info.fileName() + QStringLiteral(".??????");
    const QString earlier = QStringLiteral("~SM??????");
    QStringList patterns;
    for (const QString &base : {ours, earlier})
        for (const QString &suffix :
             {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            patterns.append(base + suffix);
    int removed = 0;
    // The two base names with four endings each make eight patterns. A file that cannot be removed
    // is passed over and not counted.
    for (const QString &name : folder.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System))
        if (folder.remove(name))
            ++removed;
    return removed;
}

void SqlCipherProvider::rekey(const QString &newPassword)
{
    if (!m_db)
        throw ProviderException(ProviderResult::ObjectClosed,
                                QStringLiteral("Die Verbindung ist geschlossen."), source);
    closeReader(); // keyed with the old password
    const QByteArray k = newPassword.toUtf8();
    const int rc = sqlite3_rekey(m_db, k.constData(), int(k.size()));
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("Kennwort ändern"));
}

// Reports failure by nullptr and not by an exception, so callers need another way to read. Nothing
// is remembered about a failure; the next call tries again.
sqlite3 *SqlCipherProvider::reader()
{
    if (!m_db)
        return nullptr;
    // A reader whose file was replaced would go on showing the old contents, so it is closed and
    // opened anew below.
    int moved = 0;
    if (m_reader && sqlite3_file_control(m_reader, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
        moved != 0)
        closeReader();
    if (m_reader)
        return m_reader;
    const char *file = sqlite3_db_filename(m_db, "main");
    if (!file || !*file)
        return nullptr; // an in-memory or temporary database has no second view
    sqlite3 *db = nullptr;
    // Used by one thread at a time, so it needs no mutex of its own.
    int rc = sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // openFile has already found out which page size fits, so there is no second attempt here.
    if (rc == SQLITE_OK && m_pageSize != 0)
        rc = applyKey(db, m_key.toUtf8(), m_pageSize);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        // As in openFile, a wrong key shows only at the first read. The connection is stored in
        // m_reader only after this test and the registrations.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    JetSql::registerFunctions(db);
    GermanOrder::registerCollation(db);
    GermanOrder::ListOrder::attach(db);
    LikeIndex::attach(db);
    m_reader = db;
    return m_reader;
}

// The reader was opened without a mutex, so no other thread may be using it at this moment. That
// also concerns calls which get here indirectly, such as a statement that makes run open the file
// again.
void SqlCipherProvider::closeReader()
{
    if (m_reader) {
        sqlite3_close_v2(m_reader);
        m_reader = nullptr;
    }
}
