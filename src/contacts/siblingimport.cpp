/*
 * Copies the customers of another program's data file into the own recipient table. The file is
 * opened on a second connection, its whole customer table is read into memory, and runImport then
 * fetches the entries one by one through a callback and stores them in the own database. Failures
 * come back as German text in the result, and once an opening has been tried the second connection
 * is freed on every way out.
 */
#include "siblingimport.h"

#include "dbrecordsets.h"
#include "sqlstrings.h"
#include "tivra.h"

#include <QDir>
#include <QFileInfo>

namespace notella
{

// Only composes the usual path, without looking whether the file exists; importSiblingFile tests
// that.
QString defaultSiblingFile()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Kelvane\\Faktuna Rechnungen 2011 Standard\\data\\data.zvk");
#else
    return QDir::homePath() + QStringLiteral("/Kelvane/Faktuna Rechnungen 2011 Standard/data/data.zvk");
#endif
}

SiblingImportResult importSiblingFile(TTivra &own, TTivra &sibling, const QString &file,
                                      const QString &password, bool cityOnly, const ImportProgress &progress)
{
    SiblingImportResult result;
    const QString shown = QDir::toNativeSeparators(file);
    // The text comes from the connection object, so it has to be fetched before FreeDBConnection.
    // With no connection or no message it adds nothing.
    const auto reason = [](TTivra &db) {
        const QString text = db.DBConnection() ? db.DBConnection()->LastError.msg : QString();
        return text.isEmpty() ? QString() : QStringLiteral("\n\n") + text;
    };
    if (!QFileInfo(file).isFile()) {
        result.error = QStringLiteral("Die Datei \"%1\" gibt es nicht.").arg(shown);
        return result;
    }
    // Never creates a missing file, never shows the provider's messages.
    if (!sibling.CreateDBConnection(db_MSAccess, file, QString(), QString(), QString(), false, false,
                                    password, false)) {
        result.error =
            QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: das Kennwort passt nicht oder die "
                           "Datei ist beschädigt.")
                .arg(shown) +
            reason(sibling);
        sibling.FreeDBConnection();
        return result;
    }
    // Stays true when a later step fails, which tells an unreadable table from a file that could
    // not be opened.
    result.opened = true;

    TTivraSQLStrings query;
    query.SetTivra(&sibling);
    query.SetSQLTyp(st_SELECT);
    // DISTINCT drops only rows alike in every column; customers that merely share company and name
    // are left to the duplicate rule below.
    query.SetSQLString({QStringLiteral("SELECT DISTINCT *  FROM kunden")});
    TDBRecordsets customers;
    if (!query.LoadSQLEx({}, customers)) {
        result.error =
            QStringLiteral("Die Kundendaten in \"%1\" können nicht gelesen werden: die Datei enthält keine "
                           "Kundentabelle oder ist beschädigt.")
                .arg(shown) +
            reason(sibling);
        sibling.FreeDBConnection();
        return result;
    }

    // Refers to `customers` by reference, so the recordset must stay filled until runImport has
    // returned.
    const auto entryAt = [&](int index) {
        // The text form of a NULL column is "NULL"; the recipient gets empty text.
        auto col = [&](const char16_t *name) {
            const QString v = customers.GetValue(index, QString::fromUtf16(name));
            return v == u"NULL" ? QString() : v;
        };
        ImportEntry entry;
        entry.kind = ImportEntry::Kind::Row;
        RecipientRow &row = entry.row;
        row.firma = col(u"k3");
        row.name = col(u"k4");
        row.strasse = col(u"k5");
        row.zusatz = col(u"frei");
        // With plz 89073 and k6 Ulm this gives "89073 Ulm", or just "Ulm" with cityOnly. The blank
        // is added even when plz is NULL.
        row.ort = cityOnly ? col(u"k6") : col(u"plz") + u' ' + col(u"k6");
        row.fon = col(u"fon");
        row.fax = col(u"fax");
        return entry;
    };
    const ImportRun run = runImport(own, customers.Rows(), DuplicateRule::CompanyAndName,
                                    RecipientWriter::Columns::StrasseBeforeZusatz, entryAt, progress);
    result.cancelled = run.cancelled;
    result.error = run.error;
    // Taken over after a cancelled or failed run as well, so count can be above zero together with
    // cancelled or an error.
    result.count = run.stored[0];
    customers.ClearRecordset();
    sibling.FreeDBConnection();
    return result;
}

} // namespace notella
