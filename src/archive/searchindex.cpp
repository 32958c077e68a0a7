#include "searchindex.h"

#include "archivesql.h"
#include "tivra.h"

#include <algorithm>
#include <cctype>

namespace notella::archive
{

int fillSearchSignatures(TTivra &db, const std::atomic<bool> &stop, int batch)
{
    int written = 0;
    qint64 last = 0;
    while (!stop) {
        // Checksum and text come from one statement, so they describe the same version of the letter.
        const QString select =
            QStringLiteral(
                "SELECT l.id AS id, l.pruefsumme AS pruefsumme, LOWER(CONVERT(%1 USING utf8mb4)) AS text "
                "FROM dokumente_suche l JOIN dokumente d ON d.id = l.id WHERE l.signatur IS NULL AND "
                "l.id > %2 ORDER BY l.id LIMIT %3")
                .arg(serverSearchText(QStringLiteral("d.")))
                .arg(last)
                .arg(batch);
        if (!db.DB_SELECT(select))
            return -1;
        const TDBRecordsets rows = db.Recordset;
        if (rows.Rows() == 0)
            break;
        const int idColumn = rows.ColumnIndex(QStringLiteral("id"));
        const int sumColumn = rows.ColumnIndex(QStringLiteral("pruefsumme"));
        const int textColumn = rows.ColumnIndex(QStringLiteral("text"));
        // One transaction per batch: one flush of the server's log instead of one per letter.
        if (!db.DB_Command(QStringLiteral("START TRANSACTION")))
            return -1;
        for (int r = 0; r < rows.Rows(); ++r) {
            last = rows.GetValue(r, idColumn).toLongLong();
            const QString sum = rows.GetValue(r, sumColumn);
            // Written back into a statement: only what SHA2 can have made.
            if (sum.size() != 64 ||
                !std::all_of(sum.cbegin(), sum.cend(), [](QChar c) { return isxdigit(c.unicode()); }))
                continue;
            const QByteArray signature = searchSignature(rows.GetValue(r, textColumn).toUtf8());
            // Only while the letter is still the one read: a save meanwhile changed the checksum.
            if (!db.DB_Command(QStringLiteral("UPDATE dokumente_suche SET signatur = X'%1' WHERE id = %2 AND "
                                              "signatur IS NULL AND pruefsumme = '%3'")
                                   .arg(QString::fromLatin1(signature.toHex()))
                                   .arg(last)
                                   .arg(sum))) {
                db.DB_Command(QStringLiteral("ROLLBACK"));
                return -1;
            }
            ++written;
        }
        if (!db.DB_Command(QStringLiteral("COMMIT")))
            return -1;
    }
    return written;
}

} // namespace notella::archive
