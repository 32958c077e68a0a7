#include "benchdata.h"

#include "fixture.h" // the tests' sample letter

#include "schema.h"
#include "sqlquote.h"
#include "tivra.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace benchdata
{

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
    const QString sentence =
        QStringLiteral("Sehr geehrte Damen und Herren, wir bedanken uns f\\'fcr Ihre Anfrage. ");
    while (body.size() < messageBytes)
        body += sentence;
    const QString rare = body + QStringLiteral("Die ") + rareWord() + QStringLiteral(" gilt weiterhin.}");
    body += u'}';
    t.DB_Command(QStringLiteral("BEGIN"));
    for (int i = 0; i < letters; ++i) {
        const QString values =
            QStringList{SqlQuote::literal(QStringLiteral("%1.%2.2025")
                                              .arg(1 + i % 28, 2, 10, QChar(u'0'))
                                              .arg(1 + i % 12, 2, 10, QChar(u'0')),
                                          db_MSAccess),
                        SqlQuote::literal(QStringLiteral("Anfrage"), db_MSAccess),
                        SqlQuote::literal(QStringLiteral("Ihre Anfrage Nr. %1").arg(i), db_MSAccess),
                        SqlQuote::literal(i % 100 == 50 ? rare : body, db_MSAccess),
                        SqlQuote::literal(QStringLiteral("Firma %1 GmbH").arg(i % 997), db_MSAccess),
                        SqlQuote::literal(QStringLiteral("Erika Mustermann %1").arg(i), db_MSAccess),
                        SqlQuote::literal(folders[i % folders.size()], db_MSAccess)}
                .join(u", ");
        if (!t.DB_INSERT(
                QStringLiteral("INSERT INTO dokumente (datum, warum, betreff, nachricht, e0, e1, schuber) "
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

QString programFolder(const QString &name, int letters)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name) + u'/';
    QDir().mkpath(folder);
    const QString done = folder + QStringLiteral("complete");
    if (!QFile::exists(done)) {
        std::fprintf(stderr, "Making %s with %d letters ...\n", qPrintable(folder), letters);
        if (!makeLetterDatabase(folder + QStringLiteral("data.zvd"), QStringLiteral("kiwo"), letters))
            return {};
        QFile(done).open(QIODevice::WriteOnly);
    }
    return folder;
}

notella::LetterLayoutInput sampleLetter(int paragraphs)
{
    notella::LetterLayoutInput in = printtest::fixtureLetter();
    in.betreff = QStringLiteral("Ihre Bestellung");
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "Wir best\\'e4tigen den Eingang Ihrer Bestellung \\b Nr. " + QByteArray::number(i) +
               "\\b0  \\'fcber 1.250,00 Euro und danken f\\'fcr das entgegengebrachte Vertrauen. "
               "Die Lieferung erfolgt in der kommenden Woche, die Rechnung liegt der Sendung bei. "
               "Bei Fragen erreichen Sie uns werktags von 8 bis 17 Uhr unter der oben genannten "
               "Nummer.\\par ";
    in.nachricht = rtf + "}";
    return in;
}

} // namespace benchdata
