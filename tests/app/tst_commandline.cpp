// The program without windows: the real executable, copied into a program
// folder of its own with a real data file, run as a script would run it.

#include "filelock.h"
#include "letter.h"
#include "letterstore.h"
#include "session.h"
#include "storedform.h"
#include "tivra.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace notella;

namespace
{

// Starts the built program as a child process in a scratch program folder and judges it by exit
// code, output streams and the files it leaves behind. initTestCase prepares that folder once with
// a copy of the executable, a new data file and three letters, and notes the id of one of them;
// the tests share this state. Their command lines go through run(), which returns a Run. An exit
// code of -1 in it means that the program did not finish in time, did not start or crashed, so it
// cannot be mistaken for a failure the program reports itself.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Date and body are the same in each letter, so the tests can look for fixed texts: the date comes
// back as "02.03.2026" in the list, the body as a sentence in the PDF. Only the fields by which
// the list rows differ are parameters.
Letter storedLetter(const QString &e0, const QString &e1, const QString &betreff, const QString &folder)
{
    Letter l = newLetter(QDate(2026, 3, 2));
    l.a0 = QStringLiteral("Schreinerei Becker GmbH");
    l.a1 = QStringLiteral("Thomas Becker");
    l.a3 = QStringLiteral("Hauptstraße 12");
    l.a4 = QStringLiteral("12345 Musterstadt");
    l.e0 = e0;
    l.e1 = e1;
    l.e4 = QStringLiteral("54321 Beispielstadt");
    l.betreff = betreff;
    // In RTF, \'fc is the byte FC of the ANSI code page, an "ü". exportPdf() looks for "für" in
    // the finished PDF and so covers the decoding too.
    l.nachricht = StoredForm::fromRtf("{\\rtf1\\ansi Vielen Dank f\\'fcr Ihre Anfrage.\\par}");
    l.schuber = folder;
    return l;
}

} // namespace

// Qt Test runs initTestCase before the other slots and skips them when it fails, so the tests may
// rely on m_program and m_firstId being set.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void list_data();
    void list();
    void exportPdf();
    void exportPdfFailures_data();
    void exportPdfFailures();
    void backup();

private:
    Run run(const QStringList &args) const;

    QTemporaryDir m_dir;
    QString m_program; // with a trailing separator
    // Id of the letter "Angebot Küche", read back from the data file at the end of initTestCase.
    QString m_firstId;
};

// Waits for the program to end and collects both streams. Takes the arguments as a list, so blanks
// and umlauts in them need no quoting.
Run TestCommandLine::run(const QStringList &args) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Changes only the child's copy of the environment; the test process keeps its own.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // works without a display by itself
    // In a build with AddressSanitizer a leak report at exit would change the exit code and add
    // text to stderr, both of which the tests compare.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(m_program + QStringLiteral("notella"), args);
    Run r;
    // Also false when the program could not be started. After a timeout the destructor of QProcess
    // kills the child.
    if (!p.waitForFinished(180000))
        return r;
    // exitCode() has a meaning only after a normal exit, so a crash is turned into -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = m_dir.filePath(QStringLiteral("programm/"));
    QVERIFY(QDir().mkpath(m_program));
    QVERIFY(QFile::copy(QStringLiteral(NOTELLA_EXECUTABLE), m_program + QStringLiteral("notella")));
    // Without the owner's execute right run() could not start the copy.
    QFile::setPermissions(m_program + QStringLiteral("notella"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess newdb;
    newdb.start(QStringLiteral(NOTELLA_NEWDB), {m_program + QStringLiteral("data.zvd")});
    QVERIFY(newdb.waitForFinished(120000));
    // waitForFinished() is true for a tool that ended with an error as well, so the exit code is
    // checked separately.
    QCOMPARE(newdb.exitCode(), 0);

    Session session(m_program, {});
    TTivra tivra;
    QVERIFY(session.selectDataModeAndConnect(tivra));
    // The three letters differ on purpose: one has both name fields, one a tab in its subject, one
    // an empty e0. The expected lists show them in the reverse of this order.
    for (const Letter &l : {storedLetter(QStringLiteral("Müller & Söhne GmbH"), QStringLiteral("Anna Müller"),
                                         QStringLiteral("Angebot Küche"), QStringLiteral("Allgemein")),
                            storedLetter(QStringLiteral("Bäckerei Abel"), QStringLiteral("Jan Abel"),
                                         QStringLiteral("Rechnung\tMärz"), QStringLiteral("Kunden")),
                            storedLetter(QString(), QStringLiteral("Zora Zander"),
                                         QStringLiteral("Angebot Bad"), QStringLiteral("Kunden"))})
        QVERIFY(tivra.DB_INSERT(insertSql(l, db_MSAccess)));
    // Filed in their folders as the archive would move them.
    QVERIFY(
        tivra.DB_Update(QStringLiteral("UPDATE dokumente SET schuber=\"Kunden\" WHERE e1<>\"Anna Müller\"")));
    // The id is looked up rather than assumed, so the tests do not depend on how the data file
    // numbers its records.
    QVERIFY(tivra.DB_SELECT(QStringLiteral("SELECT id FROM dokumente WHERE e1=\"Anna Müller\"")));
    m_firstId = tivra.Recordset.GetValue(0, QStringLiteral("id"));
    QVERIFY(!m_firstId.isEmpty());
}

// Each row gives a command line and the subjects it must print, in that order.
void TestCommandLine::list_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("subjects");
    QTest::newRow("all") << QStringList{QStringLiteral("--list")}
                         << QStringList{QStringLiteral("Angebot Bad"), QStringLiteral("Rechnung März"),
                                        QStringLiteral("Angebot Küche")};
    QTest::newRow("folder") << QStringList{QStringLiteral("--list"), QStringLiteral("--folder"),
                                           QStringLiteral("Kunden")}
                            << QStringList{QStringLiteral("Angebot Bad"), QStringLiteral("Rechnung März")};
    // The lower-case search text has to find "Angebot", so case must not matter.
    QTest::newRow("search") << QStringList{QStringLiteral("--list"), QStringLiteral("--search"),
                                           QStringLiteral("angebot")}
                            << QStringList{QStringLiteral("Angebot Bad"), QStringLiteral("Angebot Küche")};
    // The options come in a different order here, and both filters must hold: "Angebot Küche"
    // matches the search but is filed under "Allgemein", which leaves one letter.
    QTest::newRow("search in folder")
        << QStringList{QStringLiteral("--search"), QStringLiteral("Angebot"), QStringLiteral("--list"),
                       QStringLiteral("--folder"), QStringLiteral("Kunden")}
        << QStringList{QStringLiteral("Angebot Bad")};
    // No stored letter contains this text. An empty result still counts as success, since list()
    // expects exit code 0 for this row too.
    QTest::newRow("nothing found") << QStringList{QStringLiteral("--list"), QStringLiteral("--search"),
                                                  QStringLiteral("100%")}
                                   << QStringList{};
}

void TestCommandLine::list()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, subjects);
    const Run r = run(args);
    QCOMPARE(r.exitCode, 0);
    QStringList found;
    // Skipping empty parts drops the piece after the last line end; without output the loop does
    // not run and found stays empty.
    for (const QString &line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 4); // a tab inside a subject does not make a fifth column
        QCOMPARE(fields[1], QStringLiteral("02.03.2026"));
        // The subject stored as "Rechnung<tab>März" has to arrive here with a blank in place of
        // the tab.
        found << fields[3];
        if (fields[3] == QStringLiteral("Angebot Küche")) {
            QCOMPARE(fields[0], m_firstId);
            // e0 and e1 joined by one blank.
            QCOMPARE(fields[2], QStringLiteral("Müller & Söhne GmbH Anna Müller"));
        }
        if (fields[3] == QStringLiteral("Angebot Bad"))
            QCOMPARE(fields[2], QStringLiteral("Zora Zander")); // no firm: no leading blank
    }
    // Compares the order as well as the contents.
    QCOMPARE(found, subjects);
}

// Exports one letter and inspects the PDF with the command-line tools pdfinfo, pdftotext and
// pdffonts, which must be installed: without them waitForFinished() fails the test.
void TestCommandLine::exportPdf()
{
    const QString target = m_dir.filePath(QStringLiteral("export/brief.pdf"));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("export"))));
    const Run r = run({QStringLiteral("--export-pdf"), m_firstId, QStringLiteral("--design"),
                       QStringLiteral("4"), QStringLiteral("--font"), QStringLiteral("Arial"),
                       QStringLiteral("--size"), QStringLiteral("12"), target});
    // On failure this shows what the program wrote to stderr, which a bare comparison of the exit
    // code would not.
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {target});
    QVERIFY(info.waitForFinished(60000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // The title is the letter's subject and the keywords are its folder. The pattern allows any
    // run of blanks because pdfinfo pads its labels into a column.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Title:\\s+Angebot Küche"))), qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Keywords:\\s+Allgemein"))));
    QProcess words;
    // The "-" makes pdftotext write to standard output instead of a file beside the PDF, which
    // would upset the folder check at the end.
    words.start(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
    QVERIFY(words.waitForFinished(60000));
    const QString body = QString::fromUtf8(words.readAllStandardOutput());
    QVERIFY(body.contains(QStringLiteral("Vielen Dank für Ihre Anfrage.")));
    QVERIFY(body.contains(QStringLiteral("Telefon:")) ||
            body.contains(QStringLiteral("Hauptstraße 12"))); // the footer
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {target});
    QVERIFY(fonts.waitForFinished(60000));
    // Arial was asked for, but the font expected in the file is Liberation Sans, its substitute
    // with the same character widths.
    QVERIFY(QString::fromUtf8(fonts.readAllStandardOutput()).contains(QStringLiteral("LiberationSans")));
    // The PDF must be the only file in the folder, so a temporary file left by the export would
    // fail here.
    QCOMPARE(QDir(m_dir.filePath(QStringLiteral("export"))).entryList(QDir::Files),
             QStringList{QStringLiteral("brief.pdf")});
}

// Exit code 1 stands for a request that is understood but cannot be carried out, 2 for a command
// line that is wrong in itself.
void TestCommandLine::exportPdfFailures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // "OUT", "ID" and "MISSING" are placeholders which exportPdfFailures() replaces by real
    // values.
    const QString out = QStringLiteral("OUT");
    QTest::newRow("unknown letter") << QStringList{QStringLiteral("--export-pdf"), QStringLiteral("99999"),
                                                   QStringLiteral("--design"), QStringLiteral("0"), out}
                                    << 1 << QStringLiteral("nicht mehr in der Datenbank");
    // 7 is the first number above the permitted range of 0 to 6.
    QTest::newRow("unknown design") << QStringList{QStringLiteral("--export-pdf"), QStringLiteral("ID"),
                                                   QStringLiteral("--design"), QStringLiteral("7"), out}
                                    << 2 << QStringLiteral("Das Design muss eine Zahl von 0 bis 6 sein.");
    QTest::newRow("no file") << QStringList{QStringLiteral("--export-pdf"), QStringLiteral("ID"),
                                            QStringLiteral("--design"), QStringLiteral("0")}
                             << 2 << QStringLiteral("genau einen Dateinamen");
    QTest::newRow("folder missing") << QStringList{QStringLiteral("--export-pdf"), QStringLiteral("ID"),
                                                   QStringLiteral("--design"), QStringLiteral("0"),
                                                   QStringLiteral("MISSING")}
                                    << 1 << QStringLiteral("kann nicht geschrieben werden");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--list"), QStringLiteral("--sort")} << 2
                                    << QStringLiteral("Unbekannte Option: --sort");
}

void TestCommandLine::exportPdfFailures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString out = m_dir.filePath(QStringLiteral("fehler.pdf"));
    // Only an argument equal to a placeholder as a whole is replaced; the reference changes the
    // list in place.
    for (QString &a : args) {
        if (a == QStringLiteral("OUT"))
            a = out;
        else if (a == QStringLiteral("ID"))
            a = m_firstId;
        else if (a == QStringLiteral("MISSING"))
            a = m_dir.filePath(QStringLiteral("gibtsnicht/brief.pdf"));
    }
    const Run r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The rows share this path, so a file left behind by one row would make the following ones
    // fail as well.
    QVERIFY(!QFile::exists(out));
}

void TestCommandLine::backup()
{
    const QString archive = m_dir.filePath(QStringLiteral("nacht.zip"));
    {
        // While the program runs (it holds the data file's lock) nothing is copied.
        FileLock running;
        // The test process holds the lock in place of a running program. A shared lock is enough
        // to make the backup refuse.
        QVERIFY(running.tryLock(FileLock::lockFileFor(m_program + QStringLiteral("data.zvd")),
                                FileLock::Mode::Shared));
        const Run r = run({QStringLiteral("--backup"), archive});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("noch geöffnet")), qPrintable(r.err));
        QVERIFY(!QFile::exists(archive));
    }
    // The same command has to succeed now that the block has ended and the lock object with it.
    const Run r = run({QStringLiteral("--backup"), archive});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QProcess unzip;
    // "-t" tests the archive's contents without unpacking them, "-P" passes the password.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-P"), QStringLiteral("371826"), QStringLiteral("-t"), archive});
    QVERIFY(unzip.waitForFinished(120000));
    const QString tested = QString::fromUtf8(unzip.readAllStandardOutput());
    QVERIFY2(unzip.exitCode() == 0 && tested.contains(QStringLiteral("data.zvd")), qPrintable(tested));
    // The program itself must not be in the archive. The blank after the name limits the check to
    // an entry called exactly "notella".
    QVERIFY(!tested.contains(QStringLiteral("testing: notella ")));

    // An existing archive is never overwritten.
    const QByteArray before = [&] {
        // The file is closed again when the lambda returns, before the program runs once more. If
        // it could not be read, the empty array would differ from the archive and fail the last
        // comparison.
        QFile f(archive);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Run again = run({QStringLiteral("--backup"), archive});
    QCOMPARE(again.exitCode, 1);
    QFile f(archive);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
