#include "siblingimport.h"

#include "dbrecordsets.h"
#include "sqlstrings.h"
#include "tivra.h"

#include <QDir>

namespace notella {

QString defaultSiblingFile()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Kelvane\\Faktuna Rechnungen 2011 Standard\\data\\data.zvk");
#else
    return QDir::homePath() + QStringLiteral("/Kelvane/Faktuna Rechnungen 2011 Standard/data/data.zvk");
#endif
}

SiblingImportResult importSiblingFile(TTivra &own, TTivra &sibling, const QString &file, const QString &password,
                                      bool cityOnly, const ImportProgress &progress)
{
    SiblingImportResult result;
    // Never creates a missing file, never shows the provider's messages.
    if (!sibling.CreateDBConnection(db_MSAccess, file, QString(), QString(), QString(), false, false, password,
                                    false)) {
        sibling.FreeDBConnection();
        return result;
    }
    result.opened = true;

    TTivraSQLStrings query;
    query.SetTivra(&sibling);
    query.SetSQLTyp(st_SELECT);
    query.SetSQLString({QStringLiteral("SELECT DISTINCT *  FROM kunden")});
    TDBRecordsets customers;
    const bool read = query.LoadSQLEx({}, customers);

    RecipientWriter writer(own);
    ImportBatch batch(own);
    const int total = read ? customers.Rows() : 0;
    for (int i = 0; i < total; ++i) {
        // The text form of a NULL column is "NULL"; the recipient gets empty text.
        auto col = [&](const char16_t *name) {
            const QString v = customers.GetValue(i, QString::fromUtf16(name));
            return v == u"NULL" ? QString() : v;
        };
        RecipientRow row;
        row.firma = col(u"k3");
        row.name = col(u"k4");
        row.strasse = col(u"k5");
        row.zusatz = col(u"frei");
        row.ort = cityOnly ? col(u"k6") : col(u"plz") + u' ' + col(u"k6");
        row.fon = col(u"fon");
        row.fax = col(u"fax");
        if (!writer.existsWithCompanyAndName(row.firma, row.name) &&
            writer.insert(row, RecipientWriter::Columns::StrasseBeforeZusatz))
            ++result.count;
        batch.step();
        if (progress && !progress(i + 1, total)) {
            result.cancelled = true;
            break;
        }
    }
    batch.commit();
    customers.ClearRecordset();
    sibling.FreeDBConnection();
    return result;
}

} // namespace notella
