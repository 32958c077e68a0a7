/*
 * Brings contacts from the contacts folder and from CSV files into the table `empfaenger`. Each
 * importer supplies a function that maps an index to an ImportEntry, and runImport() drives it:
 * fetch the entry, ask for a duplicate, insert, let the batch decide about a commit, report
 * progress. The writer that builds the SQL and the batch that opens and closes transactions share
 * one connection, so the inserts land in whatever transaction the batch holds open. Row counts are
 * therefore read from the batch only after its last commit or rollback.
 */
#include "contactimport.h"

#include "contactsfolder.h"
#include "csvimport.h"
#include "germanorder.h"
#include "sqlquote.h"
#include "tivra.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>

namespace notella
{

// The text `Gasthof "Krone"` becomes `Gasthof ''Krone''`. The duplicate queries use the same
// replacement as insert(); otherwise a stored name with quotes would not match itself on the next
// import.
QString RecipientWriter::replaceQuotes(const QString &value)
{
    QString v = value;
    v.replace(u'"', QStringLiteral("''"));
    return v;
}

QString RecipientWriter::value(const QString &v) const
{
    return SqlQuote::literal(replaceQuotes(v), m_db.DBType());
}

namespace
{

// Reads LastError at the moment of the call, so the message has to be composed right after the
// failed statement, before another command goes to the connection.
QString withReason(TTivra &db, const QString &text)
{
    const QString reason = db.DBConnection() ? db.DBConnection()->LastError.msg : QString();
    return reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason;
}

} // namespace

std::optional<bool> RecipientWriter::exists(const QString &where)
{
    // A failed SELECT leaves the previous result in place: it says nothing about this contact.
    if (!m_db.DB_SELECT(QStringLiteral("SELECT * FROM empfaenger WHERE ") + where)) {
        m_failure =
            withReason(m_db, QStringLiteral("Die vorhandenen Empfänger konnten nicht gelesen werden!"));
        return std::nullopt;
    }
    // The count belongs to the SELECT just run; no other statement may come between the two calls.
    return m_db.GetLastRowsAffected() > 0;
}

// Both conditions must hold, so the same name at another street counts as a new recipient. The
// values are compared in their stored form, with the quotes already replaced.
std::optional<bool> RecipientWriter::existsWithNameAndStreet(const QString &name, const QString &strasse)
{
    const TTivraTyp kind = m_db.DBType();
    return exists(GermanOrder::sameText(QStringLiteral("name"), replaceQuotes(name), kind) +
                  QStringLiteral(" AND ") +
                  GermanOrder::sameText(QStringLiteral("strasse"), replaceQuotes(strasse), kind));
}

std::optional<bool> RecipientWriter::existsWithCompanyAndName(const QString &firma, const QString &name)
{
    const TTivraTyp kind = m_db.DBType();
    return exists(GermanOrder::sameText(QStringLiteral("firma"), replaceQuotes(firma), kind) +
                  QStringLiteral(" AND ") +
                  GermanOrder::sameText(QStringLiteral("name"), replaceQuotes(name), kind));
}

bool RecipientWriter::insert(const RecipientRow &r, Columns order)
{
    const bool zusatzFirst = order == Columns::ZusatzBeforeStrasse;
    // Column names and values are switched by the same flag, so each value lands in its own column
    // in either order. Changing one of the two expressions alone would swap street and addition.
    const QString middleCols =
        zusatzFirst ? QStringLiteral("zusatz, strasse") : QStringLiteral("strasse, zusatz");
    const QString middle = zusatzFirst ? value(r.zusatz) + QStringLiteral(", ") + value(r.strasse)
                                       : value(r.strasse) + QStringLiteral(", ") + value(r.zusatz);
    // All eight texts go into a single arg() call, which fills the placeholders in one pass.
    // Chained calls would treat a "%5" inside a company name as a placeholder.
    const QString sql = QStringLiteral("INSERT INTO empfaenger (firma, anrede, name, %1, ort, fon, fax) "
                                       "VALUES (%2, %3, %4, %5, %6, %7, %8)")
                            .arg(middleCols, value(r.firma), value(r.anrede), value(r.name), middle,
                                 value(r.ort), value(r.fon), value(r.fax));
    if (m_db.DB_INSERT(sql))
        return true;
    m_failure =
        withReason(m_db, QStringLiteral("Der Empfänger \"%1\" konnte nicht gespeichert werden!").arg(r.name));
    return false;
}

ImportBatch::ImportBatch(TTivra &db) : m_db(db)
{
    begin();
}

// Does nothing when commit() or rollback() has already closed the transaction. A caller that wants
// to know about a failed commit has to call commit() itself while the batch still exists.
ImportBatch::~ImportBatch()
{
    commit();
}

void ImportBatch::begin()
{
    // When BEGIN fails, the import carries on without a transaction: added() then counts straight
    // into m_stored, and step() returns early and tries no further BEGIN.
    m_open = m_db.DB_Command(QStringLiteral("BEGIN"));
    m_steps = 0;
    m_started = QDateTime::currentMSecsSinceEpoch();
}

// kind is used as an index into two-element arrays, so it must be 0 or 1.
void ImportBatch::added(int kind)
{
    ++(m_open ? m_pending : m_stored)[kind];
}

bool ImportBatch::commit()
{
    if (!m_open)
        return true;
    // Cleared before the COMMIT is sent, so that a second call, or the destructor after a failure,
    // finds nothing open and returns true.
    m_open = false;
    if (m_db.DB_Command(QStringLiteral("COMMIT"))) {
        // Pending rows become stored rows only here. With 250 stored and 40 pending, success gives
        // 290, while a failed COMMIT leaves 250.
        for (std::size_t k = 0; k < m_stored.size(); ++k)
            m_stored[k] += m_pending[k];
        m_pending = {};
        return true;
    }
    m_error =
        withReason(m_db, QStringLiteral("Die importierten Empfänger konnten nicht gespeichert werden!"));
    // Left open, the transaction would swallow every later save of this connection.
    m_db.DB_Command(QStringLiteral("ROLLBACK"));
    m_pending = {};
    return false;
}

// Drops only the rows of the open transaction; those of earlier commits stay in the table and in
// m_stored.
void ImportBatch::rollback()
{
    if (m_open)
        m_db.DB_Command(QStringLiteral("ROLLBACK"));
    m_open = false;
    m_pending = {};
}

bool ImportBatch::step()
{
    if (!m_open)
        return true;
    // Skipped entries and duplicates count as steps too, because runImport() calls this for them
    // as well. The 250th step commits, or an earlier one once 500 ms have passed since BEGIN.
    if (++m_steps < 250 && QDateTime::currentMSecsSinceEpoch() - m_started < 500)
        return true;
    if (!commit())
        return false;
    begin();
    return true;
}

// entryAt gets 0-based indexes, while progress gets the number of entries finished. Leaving the
// loop by break leads to the final commit, which after a rollback has nothing left to do.
ImportRun runImport(TTivra &db, int total, DuplicateRule duplicates, RecipientWriter::Columns order,
                    const std::function<ImportEntry(int index)> &entryAt, const ImportProgress &progress)
{
    ImportRun run;
    RecipientWriter writer(db);
    ImportBatch batch(db);
    const auto storedCounts = [&] { run.stored = {batch.stored(0), batch.stored(1)}; };
    for (int i = 0; i < total; ++i) {
        const ImportEntry entry = entryAt(i);
        if (entry.kind == ImportEntry::Kind::Unreadable) {
            // The commit has to precede storedCounts(), which sees only rows that are already
            // committed.
            batch.commit();
            run.unreadable = true;
            storedCounts();
            return run;
        }
        if (entry.kind == ImportEntry::Kind::Row) {
            const RecipientRow &row = entry.row;
            // The query runs on the connection that did the inserts, so it also finds rows of the
            // transaction still open. A contact listed twice in one file is stored once.
            const std::optional<bool> known = duplicates == DuplicateRule::NameAndStreet
                                                  ? writer.existsWithNameAndStreet(row.name, row.strasse)
                                                  : writer.existsWithCompanyAndName(row.firma, row.name);
            // A failed query and a failed insert end the same way; the insert is tried only when
            // the query clearly answered no. The rollback takes back the rows of the current
            // transaction, and failure() still holds the text composed before it.
            if (!known || (!*known && !writer.insert(row, order))) {
                batch.rollback();
                run.error = writer.failure();
                break;
            }
            if (!*known)
                batch.added(entry.counter);
        }
        if (!batch.step()) {
            run.error = batch.error();
            break;
        }
        // A cancel comes after the entry is complete, so the row just added is kept by the commit
        // below.
        if (progress && !progress(i + 1, total)) {
            run.cancelled = true;
            break;
        }
    }
    if (!batch.commit() && run.error.isEmpty())
        run.error = batch.error();
    storedCounts();
    return run;
}

ContactsImportResult importContacts(ContactsFolder &folder, TTivra &db, const ImportProgress &progress)
{
    ContactsImportResult result;
    // Logon() fills the list that Count() and Item() report on, so it has to come first.
    if (!folder.Logon())
        return result;
    const auto entryAt = [&folder](int index) {
        ImportEntry entry;
        const std::optional<ContactItem> item = folder.Item(index + 1);
        if (!item) {
            entry.kind = ImportEntry::Kind::Unreadable;
            return entry;
        }
        auto p = [&item](const char16_t *name) { return item->property(QString::fromUtf16(name)); };

        // A contact with both cities yields one row, from its business side. The chosen prefix
        // then selects street, postal code, city, phone and fax together, for example "Home" +
        // "FaxNumber".
        const bool business = !p(u"BusinessAddressCity").isEmpty();
        if (!business && p(u"HomeAddressCity").isEmpty())
            return entry;
        const QString side = business ? QStringLiteral("Business") : QStringLiteral("Home");
        auto sided = [&](const char16_t *rest) { return item->property(side + QString::fromUtf16(rest)); };
        entry.kind = ImportEntry::Kind::Row;
        entry.counter = business ? 1 : 0;
        RecipientRow &row = entry.row;
        // A private row gets no company, even if the card names one.
        row.firma = business ? p(u"CompanyName") : QString();
        row.anrede = p(u"Title");
        row.name = p(u"FirstName") + u' ' + p(u"LastName");
        row.strasse = sided(u"AddressStreet");
        row.ort = sided(u"AddressPostalCode") + u' ' + sided(u"AddressCity");
        row.fon = sided(u"TelephoneNumber");
        row.fax = sided(u"FaxNumber");
        return entry;
    };
    const ImportRun run = runImport(db, folder.Count(), DuplicateRule::NameAndStreet,
                                    RecipientWriter::Columns::ZusatzBeforeStrasse, entryAt, progress);
    // connected stays false where an item could not be read: the import failed there
    result.connected = !run.unreadable;
    result.cancelled = run.cancelled;
    result.error = run.error;
    result.privateCount = run.stored[0];
    result.businessCount = run.stored[1];
    return result;
}

CsvImportResult importCsvFile(const QString &path, TTivra &db, const ImportProgress &progress)
{
    CsvImportResult result;
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Tested after readAll(), so it catches a read error in the middle of the file as well as a
    // failed open.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        result.status = CsvImportResult::Status::Unreadable;
        result.error = file.errorString();
        return result;
    }
    file.close();
    if (looksBinary(bytes)) {
        result.status = CsvImportResult::Status::NotText;
        return result;
    }

    const QStringList lines = csvLines(decodeUtf8OrCp1252(bytes));
    bytes.clear();
    const auto entryAt = [&](int index) {
        ImportEntry entry;
        const QString &line = lines[index];
        // Collected while the import runs, so after a cancel or a failed statement the list covers
        // only the lines reached.
        if (csvLineHasExtraFields(line))
            result.longLines.append(index + 1);
        // A blank line (or one of separators only) is no recipient.
        const bool blank =
            std::all_of(line.begin(), line.end(), [](QChar c) { return c == u';' || c.isSpace(); });
        if (!blank) {
            const CsvFields f = splitCsvLine(line);
            entry.kind = ImportEntry::Kind::Row;
            // RecipientRow declares zusatz before strasse, but the file has the street in f[3] and
            // the addition in f[4]; hence the swapped indexes.
            entry.row = {f[0], f[1], f[2], f[4], f[3], f[5], f[6], f[7]};
        }
        return entry;
    };
    const ImportRun run = runImport(db, int(lines.size()), DuplicateRule::NameAndStreet,
                                    RecipientWriter::Columns::StrasseBeforeZusatz, entryAt, progress);
    result.cancelled = run.cancelled;
    result.databaseError = run.error;
    result.count = run.stored[0];
    return result;
}

} // namespace notella
