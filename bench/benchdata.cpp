#include "benchdata.h"

#include "schema.h"
#include "sqlquote.h"
#include "tivra.h"

#include <QFile>
#include <cstdio>

namespace benchdata {

bool makeLetterDatabase(const QString &path, const QString &password, int letters, int messageBytes)
{
    QFile::remove(path);
    TTivra t;
    if (!t.CreateDBConnection(db_MSAccess, path, {}, {}, {}, false, true, password, false)) {
        std::fprintf(stderr, "%s\n", qPrintable(t.DBConnection()->LastError.msg));
        return false;
    }
    for (const QString &sql : notella::currentSchemaStatements())
        t.DB_Command(sql);
    const QStringList folders = {QStringLiteral("Allgemein"), QStringLiteral("Privates"),
                                 QStringLiteral("Bewerbungen"), QStringLiteral("Geschäftliches"),
                                 QStringLiteral("Versicherung")};
    // An RTF message as the program stores it, padded to the wanted size.
    QString body = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    const QString sentence = QStringLiteral("Sehr geehrte Damen und Herren, wir bedanken uns f\\'fcr Ihre Anfrage. ");
    while (body.size() < messageBytes)
        body += sentence;
    body += u'}';
    t.DB_Command(QStringLiteral("BEGIN"));
    for (int i = 0; i < letters; ++i) {
        const QString values =
            QStringList{SqlQuote::literal(QStringLiteral("%1.%2.2025").arg(1 + i % 28, 2, 10, QChar(u'0')).arg(1 + i % 12, 2, 10, QChar(u'0')), db_MSAccess),
                        SqlQuote::literal(QStringLiteral("Anfrage"), db_MSAccess),
                        SqlQuote::literal(QStringLiteral("Ihre Anfrage Nr. %1").arg(i), db_MSAccess),
                        SqlQuote::literal(body, db_MSAccess),
                        SqlQuote::literal(QStringLiteral("Firma %1 GmbH").arg(i % 997), db_MSAccess),
                        SqlQuote::literal(QStringLiteral("Erika Mustermann %1").arg(i), db_MSAccess),
                        SqlQuote::literal(folders[i % folders.size()], db_MSAccess)}
                .join(u", ");
        if (!t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (datum, warum, betreff, nachricht, e0, e1, schuber) "
                                        "VALUES(%1)")
                             .arg(values))) {
            std::fprintf(stderr, "%s\n", qPrintable(t.DBConnection()->LastError.msg));
            return false;
        }
        if (i % 5000 == 4999) {
            t.DB_Command(QStringLiteral("COMMIT"));
            t.DB_Command(QStringLiteral("BEGIN"));
        }
    }
    t.DB_Command(QStringLiteral("COMMIT"));
    t.FreeDBConnection();
    return true;
}

} // namespace benchdata
