/*
 * Moves one binary value between a database row and a stream or file. Reading opens the SELECT as
 * the connection's live recordset and writes the value out in pieces. Writing first reads the
 * whole source, opens the recordset to check the column and the presence of a row, then finds that
 * row's id in the embedded database and updates the table directly. Provider errors after the
 * recordset is open become the connection's error record and a false result, while failures to
 * open a file, read the source or run the SELECT reach the caller as exceptions.
 */
#include "bintransfer.h"

#include "jetsql.h"
#include "sqlcipherprovider.h"
#include "tivra.h"
#include "tivraconnect.h"

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

namespace
{
// One past 100 percent, so the closing step has a position of its own after all data has moved.
constexpr int MaxPosition = 101;
// Bytes moved between two looks at the progress display.
constexpr qint64 PieceSize = 1024;
constexpr qint32 NoCurrentRecord = qint32(0x800A0BCD);
constexpr qint32 ItemNotFound = qint32(0x800A0CC1);

TTivraProgressFactory &progressFactory()
{
    // Built on first use, so a factory may be set even while other static objects are still being
    // initialised.
    static TTivraProgressFactory factory;
    return factory;
}

// Used when no factory is set or the factory returns null, so the transfers can call their window
// without a null test.
class SilentProgress : public TTivraProgress
{
public:
    void Oeffne(int, const QString &, const QString &) override {}
    void SetPosition(int, const QString &) override {}
    void Step(int, const QString &) override {}
    void Schliesse() override {}
};

// The progress window of one transfer: hidden and released however the transfer ends.
class ProgressScope
{
public:
    ProgressScope()
    {
        if (progressFactory())
            m_progress = progressFactory()();
        if (!m_progress)
            m_progress = std::make_unique<SilentProgress>();
    }
    // SetBin already closes the window on success, so an implementation of Schliesse must bear a
    // second call.
    ~ProgressScope() { m_progress->Schliesse(); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;
    TTivraProgress *operator->() const { return m_progress.get(); }
    TTivraProgress &window() const { return *m_progress; }

private:
    std::unique_ptr<TTivraProgress> m_progress;
};

bool isBinaryType(qint16 type)
{
    return type == AdoType::adBinary || type == AdoType::adVarBinary || type == AdoType::adLongVarBinary;
}

// Whole percents of done in total, rounded down and up, without floating-point
// error (3 of 10 is 30, not 30.000000000000004 rounded up to 31).
int percentDown(qint64 done, qint64 total)
{
    // total must not be zero; both callers ask only inside loops that an empty value does not
    // enter.
    return int(done * 100 / total);
}

int percentUp(qint64 done, qint64 total)
{
    // Adding total - 1 before dividing rounds up: 1 of 3 gives (100 + 2) / 3 = 34, where
    // percentDown gives 33.
    return int((done * 100 + total - 1) / total);
}

QString percentText(const QString &prefix, int percent)
{
    return prefix + QString::number(percent) + QStringLiteral("% Fertig");
}

// Used when the SELECT has no row and also when the row has vanished by the time of the update.
ProviderException noCurrentRecord()
{
    return ProviderException(
        NoCurrentRecord,
        QStringLiteral("Entweder BOF oder EOF ist True, oder der aktuelle Datensatz wurde "
                       "gelöscht. Der angeforderte Vorgang erfordert einen aktuellen Datensatz."),
        QStringLiteral("ADODB.Field"));
}

// Opens the SELECT as the connection's live recordset. Errors reach the caller.
ClientRecordset &openRecordset(TTivraConnect &connection, const QString &select)
{
    if (!connection.OleConnect)
        throw ProviderException(
            ProviderResult::ObjectClosed,
            QStringLiteral("Der Vorgang ist bei einem geschlossenen Objekt nicht zulässig."),
            QStringLiteral("ADODB.Recordset"));
    // The query runs before the connection's recordset is touched, so if it throws, the earlier
    // recordset stays in place.
    std::shared_ptr<ClientRecordset> rs = connection.OleConnect->query(select);
    if (!connection.TivraRecordset)
        connection.TivraRecordset = std::make_shared<TTivraRec>();
    // The connection keeps the recordset alive after this returns; the reference is good only
    // until another one takes its place.
    connection.TivraRecordset->OLERec = rs;
    return *rs;
}

// Only looks the column up by name; whether its type is binary is tested by the callers.
int binaryField(const ClientRecordset &rs, const QString &column)
{
    const int field = rs.fieldIndex(column);
    if (field < 0)
        throw ProviderException(
            ItemNotFound,
            QStringLiteral("Das Element \"%1\" wurde in der Auflistung nicht gefunden.").arg(column),
            QStringLiteral("ADODB.Fields"));
    return field;
}

// --- Writing a value back on the embedded database ---------------------------

const QString embeddedSource = QStringLiteral("SQLCipher");

// Owns one prepared statement and finalizes it on every way out, which matters because the
// functions below leave by exception on errors.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    // SQLite reports success with a null statement for text that is empty or only a comment, so
    // both are tested.
    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
};

// Inner quotes are doubled, so a"b becomes "a""b" and cannot end the name early.
QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// SQLite gives null as the origin of a column that is an expression; the empty string made of it
// is what writeEmbedded tests for.
QString utf8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Call it directly after the failing step, because SQLite's message describes the latest call on
// the handle.
[[noreturn]] void embeddedError(sqlite3 *db, const QString &what)
{
    throw ProviderException(ProviderResult::Fail, what + QStringLiteral(": ") + utf8(sqlite3_errmsg(db)),
                            embeddedSource);
}

// The row id of the SELECT's first row. The client cursor of the platform adds
// the key columns to an updatable SELECT unseen; here the row id is put in
// front of the select list for the same purpose.
qint64 firstRowId(sqlite3 *db, const QString &sql, const QString &database, const QString &table)
{
    // DISTINCT or ALL belongs to the matched head, since the row id must come after them: "SELECT
    // ALL Bild FROM Logo" becomes "SELECT ALL rowid AS notella_rowid, Bild FROM Logo" in the
    // plainest form.
    static const QRegularExpression head(QStringLiteral("^\\s*SELECT\\s+((DISTINCT|ALL)\\s+)?"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (m.hasMatch()) {
        // Tried from the most exact form to the plainest. With "FROM Logo AS l" the table name is
        // hidden by the alias, so the first two do not compile and the bare rowid is left.
        const QString candidates[] = {quoteName(database) + u'.' + quoteName(table) +
                                          QStringLiteral(".rowid"),
                                      quoteName(table) + QStringLiteral(".rowid"), QStringLiteral("rowid")};
        for (const QString &rowid : candidates) {
            Statement stmt(db, sql.left(m.capturedEnd()) + rowid + QStringLiteral(" AS notella_rowid, ") +
                                   sql.mid(m.capturedEnd()));
            // An alias in FROM or a join makes some forms unusable; the row id must be the table's.
            if (!stmt.ok() || utf8(sqlite3_column_table_name(stmt.get(), 0)) != table ||
                utf8(sqlite3_column_database_name(stmt.get(), 0)) != database)
                continue;
            // One step is enough, as only the first row is changed; an ORDER BY in the SELECT
            // still decides which row that is.
            const int rc = sqlite3_step(stmt.get());
            if (rc == SQLITE_ROW)
                return sqlite3_column_int64(stmt.get(), 0);
            if (rc == SQLITE_DONE)
                throw noCurrentRecord();
            embeddedError(db, QStringLiteral("Die Zeile kann nicht gelesen werden"));
        }
    }
    // Reached when the text does not begin with SELECT or when none of the three forms yields the
    // row id of the wanted table.
    throw ProviderException(
        ProviderResult::Fail,
        QStringLiteral("Die zu ändernde Zeile der Tabelle \"%1\" kann aus der SELECT-Anweisung "
                       "nicht bestimmt werden.")
            .arg(table),
        embeddedSource);
}

// Traces the result column back to its table column, finds the row, and updates that single cell.
// The field index counts the columns of the SELECT as given, so the origin is read before the row
// id is put in front.
void writeEmbedded(SqlCipherProvider &provider, const QString &select, int field, const QByteArray &data)
{
    sqlite3 *db = provider.handle();
    if (!db)
        throw ProviderException(ProviderResult::ObjectClosed,
                                QStringLiteral("Die Verbindung ist geschlossen."), embeddedSource);
    const QString sql = JetSql::toSqlite(select);
    QString database;
    QString table;
    QString column;
    {
        // Prepared only to ask where the column comes from and never stepped. The names are copied
        // into strings because SQLite's own copies end with the statement.
        Statement probe(db, sql);
        if (!probe.ok())
            embeddedError(db, QStringLiteral("Fehler in der SQL-Anweisung"));
        table = utf8(sqlite3_column_table_name(probe.get(), field));
        // The origin name is the real column behind an alias: for "SELECT Bild AS b" it is Bild,
        // which the UPDATE needs.
        column = utf8(sqlite3_column_origin_name(probe.get(), field));
        database = utf8(sqlite3_column_database_name(probe.get(), field));
    }
    if (table.isEmpty() || column.isEmpty())
        throw ProviderException(
            ProviderResult::Fail,
            QStringLiteral("Die Spalte %1 der SELECT-Anweisung stammt aus keiner Tabelle und "
                           "kann nicht geändert werden.")
                .arg(field + 1),
            embeddedSource);
    const qint64 rowid = firstRowId(db, sql, database, table);

    // Names cannot be bound as parameters, so they are quoted into the text, while the value and
    // the row id are bound.
    Statement update(db, QStringLiteral("UPDATE ") + quoteName(database) + u'.' + quoteName(table) +
                             QStringLiteral(" SET ") + quoteName(column) +
                             QStringLiteral(" = ?1 WHERE rowid = ?2"));
    if (!update.ok())
        embeddedError(db, QStringLiteral("Die Binär-Daten können nicht gespeichert werden"));
    // A zero-length value stays an empty value, not NULL.
    if (data.isEmpty())
        sqlite3_bind_zeroblob(update.get(), 1, 0);
    else
        sqlite3_bind_blob64(update.get(), 1, data.constData(), sqlite3_uint64(data.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(update.get(), 2, rowid);
    // An UPDATE returns no rows, so success is DONE and not ROW.
    if (sqlite3_step(update.get()) != SQLITE_DONE)
        embeddedError(db, QStringLiteral("Die Binär-Daten können nicht gespeichert werden"));
    // A row deleted since its id was read is no error to SQLite; it only shows as zero changed
    // rows.
    if (sqlite3_changes(db) == 0)
        throw noCurrentRecord();
}

void writeFirstRow(TTivraConnect &connection, const QString &select, int field, const QByteArray &data)
{
    // The cast gives null for every other kind of provider, which then ends in the exception
    // below.
    if (auto *embedded = dynamic_cast<SqlCipherProvider *>(connection.OleConnect.get())) {
        writeEmbedded(*embedded, select, field, data);
        return;
    }
    throw ProviderException(
        ProviderResult::Fail,
        QStringLiteral("Binär-Daten können über diese Verbindung nicht gespeichert werden."),
        QStringLiteral("ADODB.Recordset"));
}

QByteArray readStream(QIODevice &stream, TTivraProgress &progress)
{
    const QString prefix = QStringLiteral("Speichere Binär-Daten in die Datenbank. ");
    // A sequential device cannot seek or tell its full size, so it is read in one go without
    // percentages.
    if (stream.isSequential())
        return stream.readAll();
    if (!stream.seek(0))
        throw EFileError(
            QStringLiteral("Der Datenstrom kann nicht gelesen werden. %1").arg(stream.errorString()));
    const qint64 size = stream.size();
    QByteArray data;
    data.reserve(size);
    int shown = 0;
    for (qint64 pos = 0; pos < size;) {
        // Limits the updates by rounding the shown value up and waiting until the true one,
        // rounded down, has caught up. With 1000 pieces, the first (0.1 percent) shows 1, and the
        // next update comes at piece 10, a full 1 percent.
        if (percentDown(pos, size) >= shown) {
            shown = percentUp(pos, size);
            progress.SetPosition(shown, percentText(prefix, shown));
        }
        const qint64 n = std::min(PieceSize, size - pos);
        const QByteArray piece = stream.read(n);
        // A short read counts as a failure, so a source that shrinks while being read does not end
        // up as a cut-off value in the database.
        if (piece.size() != n)
            throw EFileError(
                QStringLiteral("Der Datenstrom kann nicht gelesen werden. %1").arg(stream.errorString()));
        data += piece;
        pos += n;
    }
    return data;
}
} // namespace

// Applies to transfers begun later; one already running keeps its window. An empty factory brings
// back the silent display.
void SetTivraProgressFactory(TTivraProgressFactory factory)
{
    progressFactory() = std::move(factory);
}

bool GetBin(TTivraConnect &connection, const QString &SelectString, const QString &BinColumn,
            QIODevice &stream)
{
    ProgressScope progress;
    progress->Oeffne(MaxPosition, QStringLiteral("Lade Binär-Daten"),
                     QStringLiteral("Lade Binär-Daten aus der Datenbank."));
    progress->SetPosition(0, QStringLiteral("Suche die Binär-Daten in der Datenbank."));
    // Stands outside the try block, so a closed connection or a failing SELECT reaches the caller
    // as an exception instead of a false result.
    ClientRecordset &rs = openRecordset(connection, SelectString);
    connection.ClearLastError();
    if (!rs.isOpen())
        return false;
    try {
        stream.seek(0);
        const int field = binaryField(rs, BinColumn);
        // Unlike in SetBin, a column of another type gives false with no error recorded.
        if (!isBinaryType(rs.fields()[field].type))
            return false;
        const QVariant &value = rs.value(field);
        // NULL is reported as a cast error, whereas a byte array of length zero goes on, writes
        // nothing and succeeds.
        if (value.isNull() || value.typeId() != QMetaType::QByteArray) {
            connection.ReportCastError(
                QStringLiteral("Der Wert der Spalte \"%1\" kann nicht in Binär-Daten umgewandelt werden.")
                    .arg(BinColumn),
                connection.ShowMSG());
            return false;
        }
        const QByteArray bytes = value.toByteArray();
        const qint64 total = bytes.size();
        const QString prefix = QStringLiteral("Lade Binär-Daten aus der Datenbank. ");
        int shown = 0;
        for (qint64 done = 0; done < total;) {
            const qint64 n = std::min(PieceSize, total - done);
            if (stream.write(bytes.constData() + done, n) != n)
                throw EFileError(QStringLiteral("Der Datenstrom kann nicht geschrieben werden. %1")
                                     .arg(stream.errorString()));
            done += n;
            // Asked after the piece is written, so the last piece of a value brings the display to
            // 100.
            if (percentDown(done, total) >= shown) {
                shown = percentUp(done, total);
                progress->SetPosition(shown, percentText(prefix, shown));
            }
        }
        progress->SetPosition(MaxPosition, QStringLiteral("Binär Daten werden bearbeitet."));
        return true;
    } catch (const ProviderException &e) {
        connection.ReportOleError(e.error(), connection.ShowMSG());
        return false;
    }
}

bool SetBin(TTivraConnect &connection, const QString &SelectString, const QString &BinColumn,
            QIODevice &stream)
{
    ProgressScope progress;
    progress->Oeffne(MaxPosition, QStringLiteral("Speichere Binär-Daten"),
                     QStringLiteral("Speichere Binär-Daten in die Datenbank."));
    // The source is read in full before the query, so one that cannot be read leaves the
    // connection's recordset and the table as they were.
    const QByteArray data = readStream(stream, progress.window());
    ClientRecordset &rs = openRecordset(connection, SelectString);
    progress->SetPosition(MaxPosition, QStringLiteral("Binär Daten werden bearbeitet."));
    connection.ClearLastError();
    if (!rs.isOpen())
        return false;
    try {
        const int field = binaryField(rs, BinColumn);
        if (!isBinaryType(rs.fields()[field].type)) {
            connection.ReportCastError(
                QStringLiteral("Binär-Daten können nicht in die Spalte \"%1\" geschrieben werden.")
                    .arg(BinColumn),
                connection.ShowMSG());
            return false;
        }
        // Thrown to the handler below, which records it like any provider error and gives false.
        if (rs.rowCount() == 0)
            throw noCurrentRecord();
        progress->Step(MaxPosition, QStringLiteral("Update - Tabelle"));
        // The recordset served only for the checks; the write goes to the table itself and does
        // not refresh the recordset.
        writeFirstRow(connection, SelectString, field, data);
        progress->Schliesse();
        return true;
    } catch (const ProviderException &e) {
        connection.ReportOleError(e.error(), connection.ShowMSG());
        return false;
    }
}

namespace
{
void openOrThrow(QFile &file, QIODevice::OpenMode mode)
{
    if (file.open(mode))
        return;
    // The write flag picks the wording, since a file opened for writing here is one to be created.
    const QString text = (mode & QIODevice::WriteOnly)
                             ? QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden. %2")
                             : QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden. %2");
    throw EFileError(text.arg(file.fileName(), file.errorString()));
}
} // namespace

bool GetBin(TTivraConnect &connection, const QString &SelectString, const QString &BinColumn,
            const QString &Filename)
{
    QFile file(Filename);
    // The file is created or emptied before the query runs, so it exists afterwards even if no
    // value is found.
    openOrThrow(file, QIODevice::WriteOnly | QIODevice::Truncate);
    return GetBin(connection, SelectString, BinColumn, file);
}

bool SetBin(TTivraConnect &connection, const QString &SelectString, const QString &BinColumn,
            const QString &Filename)
{
    QFile file(Filename);
    openOrThrow(file, QIODevice::ReadOnly);
    return SetBin(connection, SelectString, BinColumn, file);
}

bool DB_GetBin(TTivra &tivra, const QString &SelectString, const QString &BinColumn, QIODevice &stream)
{
    // The connection is dereferenced without asking IsDBConnect; only the two file variants below
    // ask first.
    return GetBin(*tivra.DBConnection(), SelectString, BinColumn, stream);
}

bool DB_SetBin(TTivra &tivra, const QString &SelectString, const QString &BinColumn, QIODevice &stream)
{
    return SetBin(*tivra.DBConnection(), SelectString, BinColumn, stream);
}

bool DB_GetBin_to_File(TTivra &tivra, const QString &Filename, const QString &SelectString,
                       const QString &BinColumn)
{
    QFile file(Filename);
    // Opened ahead of the connection test, so a path that cannot be created throws even when there
    // is no connection.
    openOrThrow(file, QIODevice::WriteOnly | QIODevice::Truncate);
    if (!tivra.IsDBConnect())
        return false;
    return DB_GetBin(tivra, SelectString, BinColumn, file);
}

bool DB_SetFile_to_Bin(TTivra &tivra, const QString &Filename, const QString &SelectString,
                       const QString &BinColumn)
{
    QFile file(Filename);
    // A missing source file is likewise an exception, while a missing connection is only a false
    // result.
    openOrThrow(file, QIODevice::ReadOnly);
    if (!tivra.IsDBConnect())
        return false;
    // Passing the open QFile picks the stream variant, which reads it from the start.
    return DB_SetBin(tivra, SelectString, BinColumn, file);
}
