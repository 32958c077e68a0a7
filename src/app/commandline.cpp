/*
 * Runs the program's commands without windows and turns the outcome into an exit code.
 * runCommandLine replaces the dialogs with a console version, has parse sort the arguments into a
 * Parsed, prepares the program folder where one is needed and passes both to one command function.
 * That function checks its arguments before it opens a Session or takes a lock, so a wrong call
 * costs nothing and touches no data. Results go through printOut, problems through usage or
 * failed, which also supply the code to return.
 */
#include "commandline.h"

#include "archivesql.h"
#include "backuparchive.h"
#include "dialogs.h"
#include "filelock.h"
#include "letter.h"
#include "letterdocument.h"
#include "letterdocumentbuilder.h"
#include "letterfonts.h"
#include "letterpdf.h"
#include "letterrenderer.h"
#include "letterstore.h"
#include "programfolder.h"
#include "session.h"
#include "tivra.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace notella
{

namespace
{

// Writes UTF-8 whatever the console's locale and adds the line break itself. printOut adds none,
// so its callers end their own text with one.
void printErr(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

void printOut(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

// Boxes become lines on stderr, answered as an unattended user would:
// the default button, cancelled dialogs.
class ConsoleDialogs : public UnattendedDialogs
{
public:
    // Only the output is added here: the answer still comes from the base class. A request without
    // text prints nothing, and an empty caption drops the colon as well.
    MsgButton message(const MessageRequest &request) override
    {
        if (!request.text.isEmpty())
            printErr(request.caption.isEmpty() ? request.text
                                               : request.caption + QStringLiteral(": ") + request.text);
        return UnattendedDialogs::message(request);
    }
};

// Options that take the following argument as their value. --export-pdf and --backup stand in both
// lists because they name a command and carry its value; a new command with a value has to be
// entered in both too.
const QStringList ValueOptions = {QStringLiteral("--export-pdf"), QStringLiteral("--design"),
                                  QStringLiteral("--font"),       QStringLiteral("--size"),
                                  QStringLiteral("--folder"),     QStringLiteral("--search"),
                                  QStringLiteral("--backup")};
const QStringList Commands = {QStringLiteral("--export-pdf"), QStringLiteral("--list"),
                              QStringLiteral("--backup"), QStringLiteral("--help")};

// Result of parse. When error is set, parsing stopped at that argument and the other fields hold
// only what came before it, so error has to be tested first.
struct Parsed {
    QStringList dataMode; // "-IP" or "-netzwerk", as at a normal start
    QString command;
    // Keyed by the option with its dashes, such as "--design". A repeated option overwrites its
    // earlier value, and contains() tells an option given with an empty value from one not given.
    QHash<QString, QString> values;
    QStringList files;
    QString error;
};

// Works from left to right in one pass and checks the form only; whether an option suits the
// command, and whether its value is in range, is left to the command functions. For "-IP
// --export-pdf 12 --design 3 a.pdf" it yields dataMode "-IP", command "--export-pdf", the values
// "12" and "3", and the file "a.pdf".
Parsed parse(QStringList args)
{
    Parsed p;
    // The data mode counts only in first place and is taken out here. Further back, "-IP" has a
    // single dash and would end up among the files.
    if (!args.isEmpty() &&
        (args.front() == QStringLiteral("-IP") || args.front() == QStringLiteral("-netzwerk")))
        p.dataMode << args.takeFirst();
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (Commands.contains(arg)) {
            // Naming the same command twice is accepted, and the later value then wins; only two
            // different commands are an error.
            if (!p.command.isEmpty() && p.command != arg) {
                p.error = QStringLiteral("Es kann nur ein Befehl auf einmal ausgeführt werden.");
                return p;
            }
            p.command = arg;
        }
        // Deliberately not an else branch: a command that carries a value must pass through here
        // as well to pick it up.
        if (ValueOptions.contains(arg)) {
            if (i + 1 >= args.size()) {
                p.error = QStringLiteral("Nach %1 fehlt ein Wert.").arg(arg);
                return p;
            }
            // The next argument is taken unseen, even if it begins with dashes, so "--search
            // --list" searches for the text "--list" and names no command. Advancing i keeps the
            // value from being parsed again as an argument.
            p.values.insert(arg, args[++i]);
        } else if (arg.startsWith(QStringLiteral("--"))) {
            // Reached by --list and --help, which were recorded above and have no value to fetch;
            // everything else with two dashes is unknown.
            if (!Commands.contains(arg)) {
                p.error = QStringLiteral("Unbekannte Option: %1").arg(arg);
                return p;
            }
        } else {
            p.files << arg;
        }
    }
    return p;
}

// Returns the exit code so that a caller can report and leave in one statement; failed does the
// same for work that went wrong after a correct call.
int usage(const QString &problem)
{
    printErr(problem);
    printErr(QStringLiteral("Aufruf: notella --help zeigt alle Befehle."));
    return ExitUsage;
}

int failed(const QString &problem)
{
    printErr(problem);
    return ExitFailed;
}

// On failure *out becomes 0, not its former value, so a default placed there beforehand survives
// only if this is not called.
bool toNumber(const QString &text, int *out)
{
    bool ok = false;
    *out = text.toInt(&ok);
    return ok;
}

// Checks all arguments, then connects, reads the letter, builds the document and writes it. The
// order decides the exit code: a bad number ends with ExitUsage even when the database is
// unreachable.
int exportPdf(const QString &programFolder, const Parsed &p)
{
    int id = 0;
    int design = 0;
    int size = 10;
    if (!toNumber(p.values.value(QStringLiteral("--export-pdf")), &id) || id < 0)
        return usage(QStringLiteral("Die Nummer des Schreibens muss eine ganze Zahl sein."));
    if (!p.values.contains(QStringLiteral("--design")))
        return usage(QStringLiteral("--export-pdf braucht --design N (0 bis 6)."));
    if (!toNumber(p.values.value(QStringLiteral("--design")), &design) || design < 0 ||
        design >= kLetterDesignCount)
        return usage(QStringLiteral("Das Design muss eine Zahl von 0 bis 6 sein."));
    // Without --size the first operand is false, toNumber is not called and the default of 10
    // stays.
    if (p.values.contains(QStringLiteral("--size")) &&
        (!toNumber(p.values.value(QStringLiteral("--size")), &size) || size < 1 || size > 400))
        return usage(QStringLiteral("Die Schriftgröße muss eine Zahl von 1 bis 400 sein."));
    if (p.files.size() != 1)
        return usage(QStringLiteral("--export-pdf braucht genau einen Dateinamen für die PDF-Datei."));

    Session session(programFolder, p.dataMode);
    TTivra tivra;
    if (!session.selectDataModeAndConnect(tivra) || !tivra.IsDBConnect())
        return failed(QStringLiteral("Die Datenbank kann nicht geöffnet werden."));
    Letter letter;
    QString problem;
    // An empty problem means the letter does not exist, a filled one that reading failed; the two
    // are reported differently.
    if (!readStoredLetter(tivra, id, letter, &problem))
        return failed(problem.isEmpty() ? QStringLiteral("Das Schreiben Nr. %1 wurde nicht gefunden.").arg(id)
                                        : problem);

    registerLetterFonts();
    const LetterLayoutInput in = layoutInputFromLetter(letter, !letter.anlagen.isEmpty());
    const LayoutFont font{p.values.value(QStringLiteral("--font"), QStringLiteral("Tahoma")), size};
    LetterBuildContext context;
    context.programFolder = programFolder;
    // The context keeps only a pointer, so tivra has to outlive both builds below.
    context.database = &tivra;
    // The fax cover proposes the page count of the letter as the preview
    // shows it first: design 0.
    LetterDocument doc;
    // Only the fax cover needs this first pass. The document is built as design 0, laid out to
    // count its pages, and then built again in the same doc; the count must be in the context
    // before that second build.
    if (design == int(LetterDesign::Fax)) {
        buildLetterDocument(doc, 0, in, font, context);
        LetterRenderer renderer;
        renderer.setDocument(doc);
        context.previousPageCount = renderer.pageCount();
    }
    buildLetterDocument(doc, design, in, font, context);
    QString error;
    if (!writeLetterPdf(doc, letterPdfInfo(in, letter.schuber), QFileInfo(p.files.front()).absoluteFilePath(),
                        false, &error))
        return failed(error);
    return ExitOk;
}

// The recordset delivers a missing value as the text "NULL", which must not show up in the list as
// if it were a name or subject.
QString cell(const TDBRecordsets &rows, int row, const QString &column)
{
    const QString value = rows.GetValue(row, column);
    return value == QStringLiteral("NULL") ? QString() : value;
}

// Prints one line per letter, with tabs between number, date, recipient and subject. The lines are
// gathered first and printed together after the loop.
int listLetters(const QString &programFolder, const Parsed &p)
{
    if (!p.files.isEmpty())
        return usage(QStringLiteral("--list erwartet keinen Dateinamen."));
    Session session(programFolder, p.dataMode);
    TTivra tivra;
    if (!session.selectDataModeAndConnect(tivra) || !tivra.IsDBConnect())
        return failed(QStringLiteral("Die Datenbank kann nicht geöffnet werden."));
    // The SQL dialect follows the mode the session settled on, so it can be asked for only after
    // connecting. Local and network mode share the Access form.
    const TTivraTyp kind = session.mode() == DataMode::Server ? db_MYSQL : db_MSAccess;
    const QString columns = QStringLiteral("id, datum, e0, e1, betreff, schuber");
    const bool searching = p.values.contains(QStringLiteral("--search"));
    // Kept optional so that a folder given as an empty name stays different from no --folder at
    // all.
    const std::optional<QString> folder =
        p.values.contains(QStringLiteral("--folder"))
            ? std::optional<QString>(p.values.value(QStringLiteral("--folder")))
            : std::nullopt;
    const QString sql = searching
                            ? archive::searchSelect(columns, p.values.value(QStringLiteral("--search")), kind)
                            : archive::folderSelect(columns, folder, kind);
    if (!tivra.DB_SELECT(sql))
        return failed(QStringLiteral("Die Schreiben können nicht gelesen werden."));
    const TDBRecordsets &rows = tivra.Recordset;
    QString out;
    for (int row = 0; row < rows.Rows(); ++row) {
        // searchSelect takes no folder, so with both options the folder is applied here, by exact
        // and case-sensitive comparison. Without --search the query has already chosen the folder.
        if (searching && folder && cell(rows, row, QStringLiteral("schuber")) != *folder)
            continue;
        // trimmed() removes the joining space when one part is empty: "Weber" and "" give "Weber".
        const QString recipient =
            (cell(rows, row, QStringLiteral("e0")) + u' ' + cell(rows, row, QStringLiteral("e1"))).trimmed();
        QStringList fields{cell(rows, row, QStringLiteral("id")), cell(rows, row, QStringLiteral("datum")),
                           recipient, cell(rows, row, QStringLiteral("betreff"))};
        // A tab or line break inside a value would break the columns.
        for (QString &f : fields)
            f.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]+")), QStringLiteral(" "));
        out += fields.join(u'\t') + u'\n';
    }
    printOut(out);
    return ExitOk;
}

// The session gets an empty argument list, so a data mode on the command line has no effect: the
// program folder is what gets saved.
int backup(const QString &programFolder, const Parsed &p)
{
    if (!p.files.isEmpty())
        return usage(QStringLiteral("--backup erwartet nur den Namen der Sicherungsdatei."));
    // A relative name is resolved against the current directory, and the success message then
    // shows the full path.
    const QString target = QFileInfo(p.values.value(QStringLiteral("--backup"))).absoluteFilePath();
    Session session(programFolder, {});
    // A data file that a running program writes to cannot be copied
    // consistently: the backup waits for nobody and says so.
    FileLock alone;
    // The name is appended directly, so programFolder must end with a separator. If no data file
    // exists there is nothing to lock and the backup goes ahead; otherwise the lock is held by
    // alone until this function returns.
    const QString dataFile = programFolder + QStringLiteral("data.zvd");
    if (QFileInfo::exists(dataFile) &&
        !alone.tryLock(FileLock::lockFileFor(dataFile), FileLock::Mode::Exclusive))
        return failed(
            QStringLiteral("Notella ist auf diesem Rechner noch geöffnet; bitte schließen Sie das Programm "
                           "vor der Sicherung."));
    BackupArchive archive(programFolder, session.config().backupPassword());
    archive.setShippedPassword(Config::shippedBackupPassword());
    archive.setExecutable(QCoreApplication::applicationFilePath());
    const BackupResult result = archive.create(target);
    if (!result.ok())
        return failed(result.message());
    printOut(QStringLiteral("Sicherung erstellt: %1 (%2 Dateien)\n")
                 .arg(QDir::toNativeSeparators(target))
                 .arg(result.files));
    return ExitOk;
}

} // namespace

// Looks at every position, since a data mode may come first, and does not validate anything. A
// call with only "-IP" or a file name therefore starts the windows.
bool isCommandLineCall(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (Commands.contains(a))
            return true;
    }
    return false;
}

// The design range, the default font and the exit codes are written out here as text; a change in
// exportPdf or CommandLineExit has to be repeated by hand.
QString commandLineHelp()
{
    return QStringLiteral(
        "Notella – Briefe schreiben, ablegen und versenden.\n"
        "\n"
        "Ohne Befehl startet das Programm mit seinen Fenstern. Befehle für Skripte (ohne Fenster):\n"
        "\n"
        "  notella [DATENMODUS] --export-pdf NR --design N [--font NAME --size PT] DATEI\n"
        "      Schreibt das gespeicherte Schreiben mit der Nummer NR im Design N (0 bis 6) als\n"
        "      PDF/A-Datei, genau wie gedruckt. Schrift: Tahoma 10, wenn nicht angegeben.\n"
        "  notella [DATENMODUS] --list [--folder ORDNER] [--search TEXT]\n"
        "      Listet die gespeicherten Schreiben: Nummer, Datum, Empfänger, Betreff, durch\n"
        "      Tabulatoren getrennt; nur die eines Ordners oder die, die TEXT enthalten.\n"
        "  notella --backup DATEI\n"
        "      Sichert den Programmordner in DATEI (ZIP mit Kennwort, wie das Fenster\n"
        "      \"Sicherungen\"). Eine vorhandene Datei wird nie überschrieben.\n"
        "  notella --help\n"
        "      Zeigt diesen Text.\n"
        "\n"
        "DATENMODUS ist wie beim Start -netzwerk (gemeinsame Datei im Netzwerkordner) oder -IP\n"
        "(Datenbankserver); ohne ihn gilt die Datei im Programmordner.\n"
        "\n"
        "Rückgabewerte: 0 erledigt, 1 fehlgeschlagen (Meldung auf stderr), 2 falscher Aufruf.\n");
}

// Keeps the result in rc instead of returning from the branches, so that the flush and the
// restoring of the dialogs at the end happen for every outcome.
int runCommandLine(const QString &executableFolder, const QStringList &arguments)
{
    ConsoleDialogs console;
    Dialogs *previous = &dialogs();
    // Set before the folder is prepared, so that messages from that step reach stderr too.
    setDialogs(&console);
    const Parsed p = parse(arguments);
    int rc = ExitOk;
    // The help needs no program folder, so it works even where none can be prepared.
    const bool needsFolder =
        p.error.isEmpty() && p.command != QStringLiteral("--help") && !p.command.isEmpty();
    // The namespace is needed because the variable hides the function of the same name.
    const QString programFolder = needsFolder ? notella::programFolder(executableFolder) : QString();
    if (!p.error.isEmpty())
        rc = usage(p.error);
    else if (needsFolder && programFolder.isEmpty())
        rc = ExitFailed;
    else if (p.command == QStringLiteral("--help"))
        printOut(commandLineHelp());
    else if (p.command == QStringLiteral("--export-pdf"))
        rc = exportPdf(programFolder, p);
    else if (p.command == QStringLiteral("--list"))
        rc = listLetters(programFolder, p);
    else if (p.command == QStringLiteral("--backup"))
        rc = backup(programFolder, p);
    else
        rc = usage(QStringLiteral("Kein Befehl angegeben."));
    std::fflush(stdout);
    // console lives on this stack frame, so the global dialogs must stop pointing to it before the
    // function returns.
    setDialogs(previous == &console ? nullptr : previous);
    return rc;
}

} // namespace notella
