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
    return m_db.GetLastRowsAffected() > 0;
}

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
    const QString middleCols =
        zusatzFirst ? QStringLiteral("zusatz, strasse") : QStringLiteral("strasse, zusatz");
    const QString middle = zusatzFirst ? value(r.zusatz) + QStringLiteral(", ") + value(r.strasse)
                                       : value(r.strasse) + QStringLiteral(", ") + value(r.zusatz);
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

ImportBatch::~ImportBatch()
{
    commit();
}

void ImportBatch::begin()
{
    m_open = m_db.DB_Command(QStringLiteral("BEGIN"));
    m_steps = 0;
    m_started = QDateTime::currentMSecsSinceEpoch();
}

void ImportBatch::added(int kind)
{
    ++(m_open ? m_pending : m_stored)[kind];
}

bool ImportBatch::commit()
{
    if (!m_open)
        return true;
    m_open = false;
    if (m_db.DB_Command(QStringLiteral("COMMIT"))) {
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
    if (++m_steps < 250 && QDateTime::currentMSecsSinceEpoch() - m_started < 500)
        return true;
    if (!commit())
        return false;
    begin();
    return true;
}

ContactsImportResult importContacts(ContactsFolder &folder, TTivra &db, const ImportProgress &progress)
{
    ContactsImportResult result;
    if (!folder.Logon())
        return result;
    RecipientWriter writer(db);
    ImportBatch batch(db);
    const int count = folder.Count();
    for (int i = 1; i <= count; ++i) {
        const std::optional<ContactItem> item = folder.Item(i);
        if (!item) {
            // connected stays false: the import failed here, what was added stays
            batch.commit();
            result.privateCount = batch.stored(0);
            result.businessCount = batch.stored(1);
            return result;
        }
        auto p = [&item](const char16_t *name) { return item->property(QString::fromUtf16(name)); };

        const bool business = !p(u"BusinessAddressCity").isEmpty();
        if (business || !p(u"HomeAddressCity").isEmpty()) {
            const QString side = business ? QStringLiteral("Business") : QStringLiteral("Home");
            auto sided = [&](const char16_t *rest) {
                return item->property(side + QString::fromUtf16(rest));
            };
            RecipientRow row;
            row.firma = business ? p(u"CompanyName") : QString();
            row.anrede = p(u"Title");
            row.name = p(u"FirstName") + u' ' + p(u"LastName");
            row.strasse = sided(u"AddressStreet");
            row.ort = sided(u"AddressPostalCode") + u' ' + sided(u"AddressCity");
            row.fon = sided(u"TelephoneNumber");
            row.fax = sided(u"FaxNumber");
            const std::optional<bool> known = writer.existsWithNameAndStreet(row.name, row.strasse);
            if (!known || (!*known && !writer.insert(row, RecipientWriter::Columns::ZusatzBeforeStrasse))) {
                batch.rollback();
                result.error = writer.failure();
                break;
            }
            if (!*known)
                batch.added(business ? 1 : 0);
        }
        if (!batch.step()) {
            result.error = batch.error();
            break;
        }
        if (progress && !progress(i, count)) {
            result.cancelled = true;
            break;
        }
    }
    if (!batch.commit() && result.error.isEmpty())
        result.error = batch.error();
    result.privateCount = batch.stored(0);
    result.businessCount = batch.stored(1);
    result.connected = true;
    return result;
}

CsvImportResult importCsvFile(const QString &path, TTivra &db, const ImportProgress &progress)
{
    CsvImportResult result;
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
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
    RecipientWriter writer(db);
    ImportBatch batch(db);
    const int total = int(lines.size());
    for (int i = 0; i < total; ++i) {
        const QString &line = lines[i];
        if (csvLineHasExtraFields(line))
            result.longLines.append(i + 1);
        // A blank line (or one of separators only) is no recipient.
        const bool blank =
            std::all_of(line.begin(), line.end(), [](QChar c) { return c == u';' || c.isSpace(); });
        if (!blank) {
            const CsvFields f = splitCsvLine(line);
            RecipientRow row{f[0], f[1], f[2], f[4], f[3], f[5], f[6], f[7]};
            const std::optional<bool> known = writer.existsWithNameAndStreet(row.name, row.strasse);
            if (!known || (!*known && !writer.insert(row, RecipientWriter::Columns::StrasseBeforeZusatz))) {
                batch.rollback();
                result.databaseError = writer.failure();
                break;
            }
            if (!*known)
                batch.added();
        }
        if (!batch.step()) {
            result.databaseError = batch.error();
            break;
        }
        if (progress && !progress(i + 1, total)) {
            result.cancelled = true;
            break;
        }
    }
    if (!batch.commit() && result.databaseError.isEmpty())
        result.databaseError = batch.error();
    result.count = batch.stored();
    return result;
}

} // namespace notella
