/*
 * Builds the letter databases that benchmarks read, either as a local data file or on a MariaDB
 * server, and a sample letter for layout. Both kinds of database take their rows from LetterRows,
 * so at the same message size letter i has the same content in either. programFolder and
 * serverLetterDatabase keep what they made and set a marker as the last step: a file named
 * complete, or the table bench_fertig_3. A run that broke off has no marker, and the next call
 * starts it over.
 */
#include "benchdata.h"

#include "fixture.h" // the tests' sample letter

#include "schema.h"
#include "sqlquote.h"
#include "tivra.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>

namespace benchdata
{

namespace
{

// Letter i goes to entry i % 5, so letter 7 lands in Bewerbungen. The letters with the rare word
// (50, 150, ...) are all multiples of 5 and therefore all lie in Allgemein.
const QStringList Folders = {QStringLiteral("Allgemein"), QStringLiteral("Privates"),
                             QStringLiteral("Bewerbungen"), QStringLiteral("Geschäftliches"),
                             QStringLiteral("Versicherung")};

// The stored letters of both kinds of database: an RTF message as the program
// stores it, padded to the wanted size, the rare word in every hundredth.
class LetterRows
{
public:
    explicit LetterRows(int messageBytes)
    {
        m_body = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
        const QString sentence =
            QStringLiteral("Sehr geehrte Damen und Herren, wir bedanken uns f\\'fcr Ihre Anfrage. ");
        // The text is pure ASCII, with the umlaut as an RTF escape, so characters count as bytes.
        // Whole sentences are added, so the size overshoots by less than one sentence.
        while (m_body.size() < messageBytes)
            m_body += sentence;
        // Must come before the closing brace is added to m_body, because the extra sentence has to
        // stay inside the RTF group.
        m_rare = m_body + QStringLiteral("Die ") + rareWord() + QStringLiteral(" gilt weiterhin.}");
        m_body += u'}';
    }

    // The order must match the list in values(), which carries no names of its own.
    static QString columns() { return QStringLiteral("datum, warum, betreff, nachricht, e0, e1, schuber"); }

    // The values of letter i as a parenthesised list of literals.
    QString values(int i, TTivraTyp kind) const
    {
        // Day and month follow from i alone: letter 30 gets 1 + 30 % 28 = 3 and 1 + 30 % 12 = 7,
        // hence 03.07.2025. The day never passes 28, so the date exists in every month. Company
        // names repeat after 997 letters.
        return u'(' +
               QStringList{SqlQuote::literal(QStringLiteral("%1.%2.2025")
                                                 .arg(1 + i % 28, 2, 10, QChar(u'0'))
                                                 .arg(1 + i % 12, 2, 10, QChar(u'0')),
                                             kind),
                           SqlQuote::literal(QStringLiteral("Anfrage"), kind),
                           SqlQuote::literal(QStringLiteral("Ihre Anfrage Nr. %1").arg(i), kind),
                           SqlQuote::literal(i % 100 == 50 ? m_rare : m_body, kind),
                           SqlQuote::literal(QStringLiteral("Firma %1 GmbH").arg(i % 997), kind),
                           SqlQuote::literal(QStringLiteral("Erika Mustermann %1").arg(i), kind),
                           SqlQuote::literal(Folders[i % Folders.size()], kind)}
                   .join(u", ") +
               u')';
    }

private:
    QString m_body;
    QString m_rare;
};

} // namespace

bool makeLetterDatabase(const QString &path, const QString &password, int letters, int messageBytes)
{
    // Without this, letters of an earlier run could remain in the file beside the new ones.
    QFile::remove(path);
    TTivra t;
    if (!t.CreateDBConnection(db_MSAccess, path, {}, {}, {}, false, true, password, false)) {
        std::fprintf(stderr, "%s\n", qPrintable(t.DBConnection()->LastError.msg));
        return false;
    }
    for (const QString &sql : notella::currentSchemaStatements())
        t.DB_Command(sql);
    const LetterRows rows(messageBytes);
    t.DB_Command(QStringLiteral("BEGIN"));
    for (int i = 0; i < letters; ++i) {
        if (!t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (") + LetterRows::columns() +
                         QStringLiteral(") VALUES") + rows.values(i, db_MSAccess))) {
            std::fprintf(stderr, "%s\n", qPrintable(t.DBConnection()->LastError.msg));
            return false;
        }
        // Commits after letters 4999, 9999 and so on, which spares a commit for each row. With
        // 12,000 letters the COMMIT after the loop stores the last 2,000.
        if (i % 5000 == 4999) {
            t.DB_Command(QStringLiteral("COMMIT"));
            t.DB_Command(QStringLiteral("BEGIN"));
        }
    }
    t.DB_Command(QStringLiteral("COMMIT"));
    t.FreeDBConnection();
    return true;
}

ServerCoordinates serverCoordinates()
{
    // An unset variable gives an empty string; serverLetterDatabase tests only the host.
    return {qEnvironmentVariable("NOTELLA_TEST_MYSQL_HOST"), qEnvironmentVariable("NOTELLA_TEST_MYSQL_PORT"),
            qEnvironmentVariable("NOTELLA_TEST_MYSQL_USER"),
            qEnvironmentVariable("NOTELLA_TEST_MYSQL_PASSWORD")};
}

bool serverLetterDatabase(const QString &database, int letters)
{
    const ServerCoordinates c = serverCoordinates();
    if (c.host.isEmpty()) {
        std::fprintf(stderr, "NOTELLA_TEST_MYSQL_* not set (scripts/test-services.sh)\n");
        return false;
    }
    TTivra t;
    if (!t.CreateDBConnection(db_MYSQL, c.server(), QString(), c.user, c.password, false, false, {}, false)) {
        std::fprintf(stderr, "%s\n", qPrintable(t.DBConnection()->LastError.msg));
        return false;
    }
    // The marker tells that the database was finished, not how many letters it holds, so each
    // count needs a database name of its own.
    if (t.DB_SELECT(
            QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.TABLES WHERE TABLE_SCHEMA='%1' "
                           "AND TABLE_NAME='bench_fertig_3'")
                .arg(database)) &&
        t.Recordset.GetValue(0, QStringLiteral("n")) == u"1")
        return true;
    std::fprintf(stderr, "Making server database %s with %d letters ...\n", qPrintable(database), letters);
    QFile schema(QStringLiteral(NOTELLA_SOURCE_DIR "/tools/mysql-schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("-h"), c.host, QStringLiteral("-P"), c.port,
                  QStringLiteral("-u"), c.user, QStringLiteral("-p") + c.password});
    client.waitForStarted();
    // Dropping first clears what a broken-off run left behind. The schema follows in the same
    // input, after USE has selected the new database.
    client.write("DROP DATABASE IF EXISTS " + database.toUtf8() + "; CREATE DATABASE " + database.toUtf8() +
                 " CHARACTER SET utf8mb4; USE " + database.toUtf8() + ";\n" + schema.readAll());
    // The client reads until its input ends; left open, the wait below, which has no time limit,
    // would not return.
    client.closeWriteChannel();
    if (!client.waitForFinished(-1) || client.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", client.readAllStandardError().constData());
        return false;
    }
    // This connection was opened without naming the database, and the inserts below name only the
    // table.
    t.DB_Command(QStringLiteral("USE ") + database);
    const LetterRows rows(4096);
    // At 4 kB a letter, one statement is about 400 kB; a larger batch must still fit the server's
    // packet limit. 250 letters make statements of 100, 100 and 50 rows.
    constexpr int batch = 100;
    for (int first = 0; first < letters; first += batch) {
        QString insert =
            QStringLiteral("INSERT INTO dokumente (") + LetterRows::columns() + QStringLiteral(") VALUES");
        for (int i = first; i < std::min(letters, first + batch); ++i)
            insert += (i > first ? QStringLiteral(",") : QString()) + rows.values(i, db_MYSQL);
        if (!t.DB_Command(insert)) {
            std::fprintf(stderr, "%s\n", qPrintable(t.DBConnection()->LastError.msg));
            return false;
        }
        if (first % 50000 == 0 && first > 0)
            std::fprintf(stderr, "  %d\n", first);
    }
    return t.DB_Command(QStringLiteral("CREATE TABLE bench_fertig_3 (id INT)"));
}

QString programFolder(const QString &name, int letters)
{
    // Needs an existing QCoreApplication for the path. The trailing slash lets file names simply
    // be appended.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name) + u'/';
    QDir().mkpath(folder);
    const QString done = folder + QStringLiteral("complete");
    if (!QFile::exists(done)) {
        std::fprintf(stderr, "Making %s with %d letters ...\n", qPrintable(folder), letters);
        if (!makeLetterDatabase(folder + QStringLiteral("data.zvd"), QStringLiteral("kiwo"), letters))
            return {};
        // Opening for writing is enough to create the empty marker; a failed build has returned
        // before this.
        QFile(done).open(QIODevice::WriteOnly);
    }
    // What the program adds at its start, made once in the kept file rather than in every copy.
    TTivra t;
    if (letters > 0 && t.CreateDBConnection(db_MSAccess, folder + QStringLiteral("data.zvd"), {}, {}, {},
                                            false, false, QStringLiteral("kiwo"), false)) {
        notella::addLocalArchiveTables(t);
        t.FreeDBConnection();
    }
    return folder;
}

std::vector<Size> sizes()
{
    std::vector<Size> out{{100000, "100k"}};
    if (qEnvironmentVariable("NOTELLA_BENCH_1M") == u"1")
        out.push_back({1000000, "1M"});
    return out;
}

QString Size::programFolder() const
{
    // The suffix is lowered for the folder only, so "1M" is kept in letters-1m.
    return benchdata::programFolder(QStringLiteral("letters-") + QString::fromStdString(suffix).toLower(),
                                    letters);
}

notella::LetterLayoutInput sampleLetter(int paragraphs)
{
    // Only subject and message are replaced; the other fields stay as the fixture fills them.
    // Paragraphs are numbered from 0, which keeps their texts distinct.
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
