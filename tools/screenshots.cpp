// notella-screenshots PROGRAMMORDNER ZIELORDNER
// Starts the program's windows on the data file of PROGRAMMORDNER, fills it
// with sample addresses and letters and saves a PNG picture of each window the
// user manual shows into ZIELORDNER. Run by tools/screenshots.sh on a fresh
// program folder; every message box is answered as an unattended user would.

#include "application.h"
#include "archivewindow.h"
#include "backupwindow.h"
#include "envelopewindow.h"
#include "extendededitor.h"
#include "fakedialogs.h"
#include "importwindow.h"
#include "letter.h"
#include "mainwindow.h"
#include "passwordswindow.h"
#include "previewwindow.h"
#include "printerchoice.h"
#include "program.h"
#include "qtprinters.h"
#include "recipientbook.h"
#include "senderbook.h"
#include "session.h"
#include "tivra.h"
#include "updatewindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrinter>
#include <QTextEdit>

#include <cstdio>
#include <tuple>

using namespace notella;

namespace
{

// Directory for the pictures, set by main from the second argument before the first call of save,
// which joins it with the file name. A relative path is resolved against the current directory.
QString g_target;
// Set by save, by run and by main when an address dialog is missing, and never cleared. A failure
// therefore does not stop the remaining pictures, but it still turns the exit code into 1.
bool g_failed = false;

// Runs the event loop for a fixed half second instead of waiting for a signal that the window is
// ready. Work that takes longer than that would be missing from the picture. The 50 ms limit keeps
// a steady flow of events from holding one call far beyond the deadline.
void settle()
{
    // Layouts, list fills and page builds run from posted events.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// An empty size keeps the window at the size its layout asks for.
void save(QWidget *window, const QString &name, QSize size = {})
{
    // The window is shown and sized before settle, so that the layout and paint work this causes
    // is done when grab takes the picture. It stays visible afterwards; hiding it is left to the
    // caller.
    window->show();
    if (size.isEmpty())
        window->adjustSize();
    else
        window->resize(size);
    settle();
    const QString path = QDir(g_target).filePath(name);
    if (!window->grab().save(path, "PNG")) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", qPrintable(path));
        g_failed = true;
    }
}

// Reports a failed statement with its SQL text and the database's message. The callers here ignore
// the result and carry on with the next statement, relying on g_failed.
bool run(TTivra &db, const QString &sql)
{
    if (db.DB_Command(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(db.DBConnection()->LastError.msg));
    g_failed = true;
    return false;
}

// Must run after startUp, because it writes through the main window's database connection. The
// rows vary on purpose between complete and sparse: the second sender has no company, and one
// recipient has a post office box in place of a street.
void addAddresses(TTivra &db)
{
    run(db, QStringLiteral(
                "INSERT INTO absender (firma, name, zusatz, strasse, ort, fon, fax, freitext, bank, "
                "sonstiges) VALUES (\"Muster Gartenbau GmbH\", \"Max Muster\", \"Geschäftsführung\", "
                "\"Lindenallee 12\", \"34117 Kassel\", \"0561 123456\", \"0561 123457\", "
                "\"info@muster-gartenbau.example\", \"Kasseler Bank\", \"Amtsgericht Kassel HRB 1234\")"));
    run(db,
        QStringLiteral("INSERT INTO absender (firma, name, zusatz, strasse, ort, fon, fax, freitext, bank, "
                       "sonstiges) VALUES (\"\", \"Max Muster\", \"\", \"Am Bach 3\", \"34119 Kassel\", "
                       "\"0561 98765\", \"\", \"\", \"\", \"\")"));
    // The six strings follow the column order firma, anrede, name, zusatz, strasse, ort of the
    // INSERT below; fon and fax are fixed in the statement itself.
    const char *recipients[][6] = {
        {"Ärztehaus Nord", "Frau", "Anna Schmidt", "Praxisverwaltung", "Nordring 8", "34127 Kassel"},
        {"Bauhof Becker KG", "Herr", "Peter Becker", "", "Industriestraße 40", "34123 Kassel"},
        {"", "Frau", "Maria Özkan", "", "Goethestraße 5", "37073 Göttingen"},
        {"Stadtwerke Kassel", "", "Kundenservice", "Postfach 10 20 30", "", "34012 Kassel"},
    };
    // The arg overload with several strings fills %1 to %6 in one pass, so a percent sign inside a
    // value is not taken for a placeholder. The values land between double quotes without
    // escaping, so sample text must not contain a double quote.
    for (const auto &r : recipients)
        run(db,
            QStringLiteral("INSERT INTO empfaenger (firma, anrede, name, zusatz, strasse, ort, fon, fax) "
                           "VALUES (\"%1\", \"%2\", \"%3\", \"%4\", \"%5\", \"%6\", \"\", \"0561 55555\")")
                .arg(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]),
                     QString::fromUtf8(r[3]), QString::fromUtf8(r[4]), QString::fromUtf8(r[5])));
    run(db, QStringLiteral("INSERT INTO schubkasten (gruppe) VALUES (\"Angebote\")"));
}

// The sender and recipient values repeat the first sender and the first recipient inserted by
// addAddresses, so the letter and the address books agree across the pictures. Change them
// together. The date is today's, so pictures differ from day to day.
Letter sampleLetter()
{
    Letter l;
    l.datum = QDate::currentDate();
    l.betreff = QStringLiteral("Angebot für die Pflege Ihrer Außenanlagen");
    l.ort = QStringLiteral("Kassel");
    l.anrede = QStringLiteral("Sehr geehrte Frau Schmidt,");
    l.gruss = QStringLiteral("Mit freundlichen Grüßen,");
    l.unter = QStringLiteral("Max Muster");
    l.anlagen = QStringLiteral("Leistungsverzeichnis\r\nPreisliste 2027");
    l.a0 = QStringLiteral("Muster Gartenbau GmbH");
    l.a1 = QStringLiteral("Max Muster");
    l.a2 = QStringLiteral("Geschäftsführung");
    l.a3 = QStringLiteral("Lindenallee 12");
    l.a4 = QStringLiteral("34117 Kassel");
    l.a5 = QStringLiteral("0561 123456");
    l.a6 = QStringLiteral("0561 123457");
    l.e0 = QStringLiteral("Ärztehaus Nord");
    l.e1 = QStringLiteral("Anna Schmidt");
    l.e2 = QStringLiteral("Praxisverwaltung");
    l.e3 = QStringLiteral("Nordring 8");
    l.e4 = QStringLiteral("34127 Kassel");
    l.e6 = QStringLiteral("0561 55555");
    l.anredeempf = QStringLiteral("Frau");
    return l;
}

const QString SampleMessage = QStringLiteral(
    "<p>vielen Dank für Ihre Anfrage vom vergangenen Montag. Gern übernehmen wir die Pflege der Grünflächen "
    "rund um Ihr Ärztehaus.</p>"
    "<p>Unser Angebot umfasst:</p>"
    "<ul><li>den <b>Rasenschnitt</b> von April bis Oktober, alle zwei Wochen,</li>"
    "<li>den Rückschnitt der Hecken im Frühjahr und im Herbst,</li>"
    "<li>das Laubräumen im November.</li></ul>"
    "<p>Die Einzelheiten finden Sie im beiliegenden Leistungsverzeichnis. Für Rückfragen stehe ich Ihnen "
    "gern zur Verfügung.</p>");

// The top-level dialog (shown or not) that lives at `window`. The address edit dialogs
// are taken this way, as the QDialog they derive from first, so that this tool
// does not depend on their classes.
QDialog *dialogAt(const void *window)
{
    // The pointer is only compared, never dereferenced. A null `window` matches nothing, because
    // `dialog` is known to be non-null by then, and the caller reports the dialog as missing.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (dialog && static_cast<const void *>(dialog) == window)
            return dialog;
    }
    return nullptr;
}

// Fills the fields an address dialog names after the columns they edit.
void fillAddress(QWidget *dialog, const QList<std::pair<const char *, const char *>> &values)
{
    // The column name is looked up as the object name of a QLineEdit at any depth below the
    // dialog. A column without such a field is skipped silently and does not set g_failed.
    for (const auto &[column, value] : values) {
        if (auto *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(column)))
            edit->setText(QString::fromUtf8(value));
    }
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "Aufruf: notella-screenshots PROGRAMMORDNER ZIELORDNER\n");
        return 2;
    }
    QString folder = QDir(args[0]).absolutePath() + u'/';
    g_target = args[1];
    QDir().mkpath(g_target);

    // Stands ready before the session and main window exist, so that message boxes raised during
    // startUp are already answered; their texts explain a failed start below.
    FakeDialogs dialogs;
    QtPrinters printers;
    setPlatformPrinters(&printers);

    Session session(folder, {});
    MainWindow main(session);
    if (!main.startUp()) {
        std::fprintf(stderr, "Das Programm startet nicht: %s\n",
                     qPrintable(dialogs.messageTexts().join(u' ')));
        return 1;
    }
    ProgramWindows windows(&main);
    main.setProgramWindows(&windows);
    addAddresses(*main.Tivra1());

    // Two stored letters for the archive, then the one the main window shows.
    Letter older = sampleLetter();
    // Twelve days back gives the archive two different dates. For both letters the fields and the
    // message text are set separately, and both have to be in place before SaveLetter.
    older.datum = QDate::currentDate().addDays(-12);
    older.betreff = QStringLiteral("Rechnung Nr. 2026-118");
    main.setLetter(older);
    main.messageEditor()->setHtml(QStringLiteral("<p>anbei erhalten Sie unsere Rechnung.</p>"));
    main.SaveLetter(QString());
    main.setLetter(sampleLetter());
    main.messageEditor()->setHtml(SampleMessage);
    main.SaveLetter(QString());

    save(&main, QStringLiteral("hauptfenster.png"), {1019, 734});
    main.hide();

    save(windows.senderBook.get(), QStringLiteral("absender.png"), {1000, 420});
    windows.senderBook->hide();

    save(windows.recipientBook.get(), QStringLiteral("empfaenger.png"), {1000, 420});
    windows.recipientBook->hide();

    using Fields = QList<std::pair<const char *, const char *>>;
    // The dialogs are held as plain addresses because any object pointer converts to const void *
    // even when its class is only forward declared; dialogAt then finds the QDialog. The fields
    // are typed in here, so these pictures do not depend on a row being selected in an address
    // book.
    const std::tuple<const void *, const char *, Fields> editors[] = {
        {windows.senderEdit.get(),
         "absender-bearbeiten.png",
         {{"firma", "Muster Gartenbau GmbH"},
          {"name", "Max Muster"},
          {"zusatz", "Geschäftsführung"},
          {"strasse", "Lindenallee 12"},
          {"ort", "34117 Kassel"},
          {"fon", "0561 123456"},
          {"fax", "0561 123457"},
          {"freitext", "info@muster-gartenbau.example"}}},
        {windows.recipientEdit.get(),
         "empfaenger-bearbeiten.png",
         {{"firma", "Ärztehaus Nord"},
          {"name", "Anna Schmidt"},
          {"zusatz", "Praxisverwaltung"},
          {"strasse", "Nordring 8"},
          {"ort", "34127 Kassel"},
          {"fax", "0561 55555"}}},
    };
    for (const auto &[address, file, fields] : editors) {
        if (QDialog *dialog = dialogAt(address)) {
            fillAddress(dialog, fields);
            save(dialog, QString::fromLatin1(file));
            dialog->hide();
        } else {
            std::fprintf(stderr, "Das Fenster für %s fehlt.\n", file);
            g_failed = true;
        }
    }

    save(windows.archive.get(), QStringLiteral("archiv.png"), {1100, 640});
    // The first save shows the archive and lets its list fill from posted events, so that row 0
    // exists to be selected. The second overwrites the same file with the selection visible;
    // without a ListView1 the first picture stands.
    if (auto *list = windows.archive->findChild<QAbstractItemView *>(QStringLiteral("ListView1"))) {
        list->setCurrentIndex(list->model()->index(0, 0));
        save(windows.archive.get(), QStringLiteral("archiv.png"), {1100, 640});
    }
    windows.archive->hide();

    save(windows.preview.get(), QStringLiteral("druckvorschau.png"), {1100, 760});
    windows.preview->hide();

    save(windows.envelopes.get(), QStringLiteral("umschlaege.png"), {1000, 640});
    windows.envelopes->hide();

    save(windows.contactImport.get(), QStringLiteral("import.png"));
    windows.contactImport->hide();

    save(windows.backup.get(), QStringLiteral("sicherung.png"));
    windows.backup->hide();

    save(windows.update.get(), QStringLiteral("update.png"));
    windows.update->hide();

    PasswordsWindow passwords;
    save(&passwords, QStringLiteral("kennwoerter.png"));
    passwords.hide();

    // Queues named here, so that the picture does not show this machine's printers.
    QPrinter printer;
    // save uses show and not exec, so the dialog does not block waiting for a choice. The three
    // queues cover the states idle, printing and stopped, and the last one has no description.
    PrinterChoiceDialog choice(
        printer, {{QStringLiteral("Buero-Laser"), QStringLiteral("Laserdrucker im Büro"),
                   PrinterQueue::State::Idle, true},
                  {QStringLiteral("Empfang"), QStringLiteral("Tintenstrahldrucker am Empfang"),
                   PrinterQueue::State::Printing, false},
                  {QStringLiteral("Etiketten"), QString(), PrinterQueue::State::Stopped, false}});
    save(&choice, QStringLiteral("drucker.png"), {640, 300});
    choice.hide();

    // The editor gets the same text as the letter in the main window, set directly on its
    // document.
    windows.editor->document()->setHtml(SampleMessage);
    save(windows.editor.get(), QStringLiteral("editor.png"), {1100, 600});
    windows.editor->hide();

    // `windows` and `printers` are locals of main. `windows` is destroyed before the main window,
    // which was declared earlier, so the pointer is withdrawn first; otherwise the main window
    // would hold a dangling one during its own destruction.
    main.setProgramWindows(nullptr);
    setPlatformPrinters(nullptr);
    return g_failed ? 1 : 0;
}
