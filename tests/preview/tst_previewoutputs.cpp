// The letter's ways out of the preview: file names, RTF and PDF export read
// back, printing through a real CUPS queue and the fax driver's hand-over.

#include "previewfixture.h"
#include "previewoutputs.h"

#include "clock.h"
#include "cupspdf.h"
#include "mail.h"
#include "programprinter.h"
#include "qtprinters.h"

#include <QApplication>
#include <QDirIterator>
#include <QListWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace notella;
using previewtest::Preview;
using previewtest::PrintingDialogs;

namespace
{
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &file)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfPageSize(const QString &file)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
            .match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? QString::number(qRound(m.captured(1).toDouble())) + u'x' +
                              QString::number(qRound(m.captured(2).toDouble()))
                        : QString();
}

QSet<QString> pdfFiles(const QString &folder)
{
    QSet<QString> out;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    for (const QString &n : names)
        out.insert(QDir(folder).filePath(n));
    return out;
}

// The file cups-pdf writes for a job: a new PDF in the output folder whose
// name starts as given (other tests print into the same folder), once it is
// complete.
QString awaitNewPdf(const QString &folder, const QSet<QString> &before, const QString &start = QString())
{
    return testenv::awaitPrintedPdf(folder, start + QStringLiteral("*.pdf"), 120000,
                                    QStringList(before.begin(), before.end()));
}
} // namespace

class TestPreviewOutputs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::setFixed(QDateTime()); }

    void fileNames_data()
    {
        QTest::addColumn<QString>("e0");
        QTest::addColumn<QString>("e1");
        QTest::addColumn<QDate>("datum");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("pdf");
        QTest::newRow("Dr. Max Muster")
            << "Muster GmbH"
            << "Dr. Max Muster" << QDate(2020, 12, 14) << "Schreiben_MusterGmbH_DrMaxMuster_14_12_2020"
            << "Schreiben_Muster_GmbH_Dr_Max_Muster_14122020.pdf";
        QTest::newRow("slash in the firm")
            << "Müller/Meier OHG"
            << "" << QDate(2021, 1, 2) << "Schreiben_Müller_MeierOHG__02_01_2021"
            << "Schreiben_Müller_Meier_OHG__02012021.pdf";
        QTest::newRow("no date") << "A"
                                 << "B" << QDate() << "Schreiben_A_B_"
                                 << "Schreiben_A_B_.pdf";
    }
    void fileNames()
    {
        QFETCH(QString, e0);
        QFETCH(QString, e1);
        QFETCH(QDate, datum);
        QFETCH(QString, word);
        QFETCH(QString, pdf);
        QCOMPARE(wordExportBaseName(e0, e1, datum), word);
        QCOMPARE(pdfExportFileName(e0, e1, datum), pdf);
    }

    void printJobTitleAndFaxPrinterMatch()
    {
        QCOMPARE(printedPages(1, true, 2, 3), (PageSpan{}));
        QCOMPARE(printedPages(3, false, 2, 3), (PageSpan{}));
        QCOMPARE(printedPages(3, true, 2, 9), (PageSpan{2, 3}));
        QCOMPARE(findFaxPrinter({{QStringLiteral("Notella_PDF"), QStringLiteral("PDF")}}), QString());
        QCOMPARE(findFaxPrinter(
                     {{QStringLiteral("a"), QString()}, {QStringLiteral("FRITZfax_Drucker_2"), QString()}}),
                 QStringLiteral("FRITZfax_Drucker_2"));
        QCOMPARE(findFaxPrinter({{QStringLiteral("fax1"), QStringLiteral("FRITZfax Drucker")}}),
                 QStringLiteral("fax1"));
        QCOMPARE(findFaxPrinter({{QStringLiteral("fritzfax_drucker"), QString()}}), QString());
    }

    void wordExport()
    {
        FakeDialogs fake;
        Preview p;
        p.in.e1 = QStringLiteral("Dr. Max Muster");
        p.in.e0 = QStringLiteral("Muster GmbH");
        p.form.show();
        const QString target = p.path(QStringLiteral("desktop/brief.rtf"));
        fake.enqueue(target);
        p.form.wordButton()->click();

        QCOMPARE(fake.records().size(), 1);
        const FileDialogRequest shown = fake.records().front().file;
        QCOMPARE(shown.fileName, QStringLiteral("Schreiben_MusterGmbH_DrMaxMuster_14_12_2020"));
        QCOMPARE(shown.filter, QStringLiteral("Word RTF-Datei (*.rtf)"));
        QCOMPARE(shown.defaultSuffix, QStringLiteral("rtf"));
        QCOMPARE(shown.directory, p.path(QStringLiteral("desktop")));
        QVERIFY(shown.confirmOverwrite);
        QCOMPARE(p.opened, QStringList{target});
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        QVERIFY(rtf.startsWith("{\\rtf"));
        QVERIFY(rtf.contains("Ihre Anfrage"));
        QVERIFY(rtf.contains("Absatz 2."));
        QVERIFY(p.form.isVisible());

        // Cancelled: nothing written, nothing opened.
        fake.clear();
        p.opened.clear();
        p.form.wordButton()->click();
        QVERIFY(p.opened.isEmpty());
        QVERIFY(fake.messages().isEmpty());
    }

    void pdfExport()
    {
        FakeDialogs fake;
        Preview p;
        p.in.e1 = QStringLiteral("Dr. Max Muster");
        p.in.e0 = QStringLiteral("Muster GmbH");
        p.form.show();
        const QString target = p.path(QStringLiteral("desktop/brief.pdf"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file the user agreed to replace");
        old.close();
        fake.enqueue(target);
        p.form.pdfButton()->click();

        QCOMPARE(fake.records().size(), 1);
        const FileDialogRequest shown = fake.records().front().file;
        QCOMPARE(shown.fileName, QStringLiteral("Schreiben_Muster_GmbH_Dr_Max_Muster_14122020.pdf"));
        QCOMPARE(shown.filter, QStringLiteral("PDF Dokument (*.pdf)"));
        QCOMPARE(shown.directory, p.path(QStringLiteral("desktop")));
        QVERIFY(shown.confirmOverwrite);
        QVERIFY(fake.messages().isEmpty());
        QCOMPARE(pdfPages(target), 1);
        QCOMPARE(pdfPageSize(target), QStringLiteral("595x842"));
        const QString text = run(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Erika")) || text.contains(QStringLiteral("Dr. Max Muster")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Absatz 2.")));
        QVERIFY(p.opened.isEmpty()); // the saved PDF is not opened
        QVERIFY(!QFile::exists(p.path(QStringLiteral("program/rtf.tmp"))));
        QVERIFY(!QFile::exists(p.path(QStringLiteral("program/0.pdf"))));

        // Cancelled: no PDF kept anywhere.
        fake.clear();
        p.form.pdfButton()->click();
        QCOMPARE(fake.records().size(), 1);
        QVERIFY(!QFile::exists(p.path(QStringLiteral("program/0.pdf"))));
        QVERIFY(!QFile::exists(p.path(QStringLiteral("program/rtf.tmp"))));
    }

    // "Als PDF (wie gedruckt)" for every design: PDF/A with the letter's
    // metadata, every font embedded, and the same text as the printed page.
    void printedPdf_data()
    {
        QTest::addColumn<int>("design");
        for (int d = 0; d < kLetterDesignCount; ++d)
            QTest::addRow("design %d", d) << d;
    }

    void printedPdf()
    {
        QFETCH(int, design);
        FakeDialogs fake;
        Preview p;
        p.in.a0 = QStringLiteral("Muster GmbH");
        p.in.schuber = QStringLiteral("Kunden 2026");
        QImage logo(300, 115, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QVERIFY(logo.save(p.path(QStringLiteral("program/logo.jpg")), "JPG"));
        p.form.show();
        fake.enqueue(QStringLiteral("2")); // design 6 asks for the page count
        p.form.designList()->setCurrentRow(design);
        fake.clear();

        const QString target = p.path(QStringLiteral("desktop/wie-gedruckt.pdf"));
        fake.enqueue(target);
        p.form.printedPdfButton()->click();
        QVERIFY2(fake.messages().isEmpty(), qPrintable(fake.messageTexts().join(u'\n')));
        QCOMPARE(fake.records().front().file.fileName,
                 QStringLiteral("Schreiben_Beispiel_AG_Erika_Beispiel_14122020.pdf"));
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));

        int exit = -1;
        run(QStringLiteral("qpdf"), {QStringLiteral("--check"), target}, &exit);
        QCOMPARE(exit, 0);
        const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates"), target});
        const std::pair<const char *, QString> entries[] = {
            {"Title", QStringLiteral("Ihre Anfrage")},
            {"Subject", QStringLiteral("Schreiben an Beispiel AG Erika Beispiel")},
            {"Keywords", QStringLiteral("Kunden 2026")},
            {"Author", QStringLiteral("Max Muster, Muster GmbH")},
            {"Creator", QStringLiteral("Notella")},
            {"CreationDate", QStringLiteral("2020-12-14T00:00:00")}};
        for (const auto &[key, value] : entries) {
            const QRegularExpression line(QStringLiteral("^%1:\\s+%2\\S*\\s*$")
                                              .arg(QLatin1String(key), QRegularExpression::escape(value)),
                                          QRegularExpression::MultilineOption);
            QVERIFY2(info.contains(line), qPrintable(QLatin1String(key) + u'\n' + info));
        }
        const QString metadata = run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), target});
        QVERIFY2(metadata.contains(QStringLiteral("<pdfaid:part>1</pdfaid:part>")), qPrintable(metadata));
        QVERIFY(metadata.contains(QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>")));
        QVERIFY(metadata.contains(QStringLiteral("Schreiben an Beispiel AG Erika Beispiel")));
        QVERIFY(metadata.contains(QStringLiteral("2020-12-14T00:00:00")));
        const QString raw =
            run(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), target, QStringLiteral("-")});
        QVERIFY2(raw.contains(QStringLiteral("/OutputIntents")), "no output intent");
        QVERIFY(raw.contains(QStringLiteral("/ID [")));
        // pdffonts: a header, a rule, then one line per font whose "emb" column says yes.
        const QStringList fonts =
            run(QStringLiteral("pdffonts"), {target}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        for (const QString &font : fonts)
            QVERIFY2(font.contains(QRegularExpression(
                         QStringLiteral("\\syes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))),
                     qPrintable(font));

        // The text is the printed page's, without the fold mark.
        p.form.printButton(); // the print path, into the fixture's PDF printer
        PrintingDialogs printing;
        printing.enqueue(true);
        p.form.printButton()->click();
        const auto words = [](QString text) {
            text.remove(QRegularExpression(QStringLiteral("(^|\\n)-(\\n|$)")));
            return text.simplified();
        };
        const QString printed =
            run(QStringLiteral("pdftotext"), {p.path(QStringLiteral("printed.pdf")), QStringLiteral("-")});
        const QString exported = run(QStringLiteral("pdftotext"), {target, QStringLiteral("-")});
        QVERIFY(exported.contains(QStringLiteral("Absatz 2.")));
        QCOMPARE(words(exported), words(printed));
        QVERIFY(!exported.contains(QRegularExpression(QStringLiteral("(^|\\n)-\\n"))));
    }

    // "Per E-Mail senden": the same PDF from a temporary folder, handed to the
    // mail program with the subject; a missing mail program is said in German.
    void emailHandOver()
    {
        struct RecordingMail : MailClient {
            QString subject, attachment;
            bool available = true;
            bool compose(const QString &s, const QString &a, QString *error) override
            {
                subject = s;
                attachment = a;
                if (!available)
                    *error = QStringLiteral("Auf diesem Rechner ist kein E-Mail-Programm eingerichtet.");
                return available;
            }
        } mail;
        setMailClient(&mail);
        FakeDialogs fake;
        Preview p;
        p.form.show();
        p.form.emailButton()->click();
        QVERIFY2(fake.messages().isEmpty(), qPrintable(fake.messageTexts().join(u'\n')));
        QCOMPARE(mail.subject, QStringLiteral("Ihre Anfrage"));
        QCOMPARE(QFileInfo(mail.attachment).fileName(),
                 QStringLiteral("Schreiben_Beispiel_AG_Erika_Beispiel_14122020.pdf"));
        QVERIFY(run(QStringLiteral("pdftotext"), {mail.attachment, QStringLiteral("-")})
                    .contains(QStringLiteral("Absatz 2.")));

        mail.available = false;
        p.form.emailButton()->click();
        QCOMPARE(fake.messageTexts(),
                 QStringList{QStringLiteral("Auf diesem Rechner ist kein E-Mail-Programm eingerichtet.")});
        setMailClient(nullptr);
        QFile::remove(mail.attachment);
    }

    // A place that cannot be written (here: a "folder" that is a file, which
    // even root cannot write into): a German message and no file left behind.
    void printedPdfThatCannotBeWritten()
    {
        FakeDialogs fake;
        Preview p;
        p.form.show();
        QFile blocker(p.path(QStringLiteral("desktop/ablage")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        fake.enqueue(blocker.fileName() + QStringLiteral("/brief.pdf"));
        p.form.printedPdfButton()->click();
        QCOMPARE(fake.messages().size(), 1);
        QVERIFY2(fake.messageTexts().front().startsWith(QStringLiteral("Die PDF-Datei „")),
                 qPrintable(fake.messageTexts().front()));
        QCOMPARE(QDir(p.path(QStringLiteral("desktop"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("ablage")});
    }

    // A failed render still shows the dialog, but never offers a "0.pdf"
    // left over from an earlier export; the error follows the dialog.
    void pdfExportFailureNeverSavesAStaleFile()
    {
        FakeDialogs fake;
        Preview p;
        p.form.show();
        QFile stale(p.path(QStringLiteral("program/0.pdf")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("%PDF-1.4 an earlier letter");
        stale.close();
        // "rtf.tmp" cannot be written when a folder holds its name.
        QVERIFY(QDir(p.path(QStringLiteral("program"))).mkdir(QStringLiteral("rtf.tmp")));
        const QString target = p.path(QStringLiteral("desktop/brief.pdf"));
        fake.enqueue(target);
        p.form.pdfButton()->click();

        QCOMPARE(fake.records().size(), 2);
        QCOMPARE(fake.records().at(0).kind, FakeDialogs::Kind::SaveFile);
        QCOMPARE(fake.records().at(1).kind, FakeDialogs::Kind::Message);
        QCOMPARE(fake.records().at(1).message.icon, MsgIcon::Error);
        QVERIFY(!QFile::exists(target));
        QVERIFY(!QFile::exists(p.path(QStringLiteral("program/0.pdf"))));
    }

    void faxHandOverWithoutFaxPrinter()
    {
        Clock::setFixed(QDateTime(QDate(2020, 12, 14), QTime(10, 0)));
        FakeDialogs fake;
        Preview p;
        p.form.show();
        p.form.designList()->setCurrentRow(6);
        QVERIFY(p.form.faxButton()->isEnabled());
        fake.clear();
        p.form.faxButton()->click();

        QSettings ini(p.path(QStringLiteral("fritzfax.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Print/Schreiben_BeispielAG_ErikaBeispiel_14122020")).toString(),
                 QStringLiteral("0999 12345"));
        QVERIFY(fake.records().isEmpty());
        QVERIFY(!QFile::exists(p.path(QStringLiteral("printed.pdf"))));
        QVERIFY(p.form.isVisible());
    }

    // A three-page letter, pages 2 to 3, through the test CUPS queue.
    void printThroughCups()
    {
        const QString queue = qEnvironmentVariable("NOTELLA_TEST_PRINTER");
        if (queue.isEmpty())
            QSKIP("NOTELLA_TEST_PRINTER is not set: the test command starts CUPS with a cups-pdf queue");
        const QString out = QDir(qEnvironmentVariable("NOTELLA_TEST_PDF_OUT")
                                     .replace(QStringLiteral("$HOME"), QDir::homePath()))
                                .absolutePath();
        QDir().mkpath(out);
        Clock::setFixed(QDateTime(QDate(2020, 12, 14), QTime(10, 0)));
        PrintingDialogs fake;
        fake.rangeFrom = 2;
        fake.rangeTo = 3;
        Preview p;
        p.printer.setOutputFileName(QString()); // a file name would bypass the queue
        p.printer.setOutputFormat(QPrinter::NativeFormat);
        p.printer.setPrinterName(queue);
        p.printer.setPageSize(QPageSize(QPageSize::A4));
        p.in = previewtest::letter(130);
        p.in.e0 = QStringLiteral("Cups Test AG");
        p.form.show();
        QCOMPARE(p.form.pageCount(), 3);

        const QSet<QString> before = pdfFiles(out);
        fake.enqueue(true);
        p.form.printButton()->click();
        QVERIFY(!p.form.isVisible());
        QVERIFY(fake.messages().isEmpty());

        const QString printed = awaitNewPdf(out, before, QStringLiteral("Schreiben_CupsTestAG"));
        QVERIFY2(!printed.isEmpty(), "cups-pdf wrote no file");
        QVERIFY2(QFileInfo(printed).fileName().contains(
                     QStringLiteral("Schreiben_CupsTestAG_ErikaBeispiel_14122020")),
                 qPrintable(printed));
        QCOMPARE(pdfPages(printed), 2);
        QCOMPARE(pdfPageSize(printed), QStringLiteral("595x842"));
        QFile::remove(printed);
    }

    // The fax driver's queue: the registry value and a job with the same title;
    // afterwards the program prints on the default printer again.
    void faxHandOverThroughCups()
    {
        const QString queue = qEnvironmentVariable("NOTELLA_TEST_PRINTER");
        if (queue.isEmpty())
            QSKIP("NOTELLA_TEST_PRINTER is not set: the test command starts CUPS with a cups-pdf queue");
        const QString out = QDir(qEnvironmentVariable("NOTELLA_TEST_PDF_OUT")
                                     .replace(QStringLiteral("$HOME"), QDir::homePath()))
                                .absolutePath();
        QDir().mkpath(out);
        const QString faxQueue =
            QStringLiteral("FRITZfax_Drucker_Notella%1").arg(QCoreApplication::applicationPid());
        int rc = -1;
        run(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), faxQueue, QStringLiteral("-E"), QStringLiteral("-v"),
             QStringLiteral("cups-pdf:/"), QStringLiteral("-D"), QStringLiteral("FRITZfax Drucker"),
             QStringLiteral("-P"), QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")},
            &rc);
        if (rc != 0)
            QSKIP("this CUPS does not let the test add a queue");
        const auto removeQueue = qScopeGuard([&] {
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), faxQueue});
        });

        // The fax queue is found, and the default printer named, by asking CUPS.
        QtPrinters cups;
        setPlatformPrinters(&cups);
        const auto platformPrinters = qScopeGuard([] { setPlatformPrinters(nullptr); });

        Clock::setFixed(QDateTime(QDate(2020, 12, 14), QTime(10, 0)));
        FakeDialogs fake;
        Preview p;
        p.printer.setOutputFileName(QString()); // a file name would bypass the queue
        p.printer.setOutputFormat(QPrinter::NativeFormat);
        p.printer.setPrinterName(queue);
        p.printer.setCopyCount(1);
        PreviewWindow::Environment env;
        env.letter = [&p] { return p.in; };
        env.printer = &p.printer;
        env.programFolder = p.path(QStringLiteral("program/"));
        env.faxSettingsFile = p.path(QStringLiteral("fritzfax.ini"));
        p.form.setEnvironment(env); // the platform's printer list
        p.form.show();
        p.form.designList()->setCurrentRow(6);
        fake.clear();

        const QSet<QString> before = pdfFiles(out);
        p.form.faxButton()->click();
        QVERIFY2(fake.messages().isEmpty(), qPrintable(fake.messageTexts().join(u'\n')));
        QVERIFY(p.form.isVisible());
        const QString title = QStringLiteral("Schreiben_BeispielAG_ErikaBeispiel_14122020");
        QSettings ini(p.path(QStringLiteral("fritzfax.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Print/") + title).toString(), QStringLiteral("0999 12345"));
        const QString printed = awaitNewPdf(out, before, title);
        QVERIFY2(!printed.isEmpty(), "the fax queue got no job");
        const QString faxJobs =
            run(QStringLiteral("lpstat"),
                {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), faxQueue});
        QVERIFY2(faxJobs.contains(faxQueue + u'-'), qPrintable(faxJobs));
        QVERIFY2(QFileInfo(printed).fileName().contains(title), qPrintable(printed));
        QCOMPARE(p.printer.printerName(), QPrinterInfo::defaultPrinterName());
        QFile::remove(printed);
    }
};

QTEST_MAIN(TestPreviewOutputs)
#include "tst_previewoutputs.moc"
