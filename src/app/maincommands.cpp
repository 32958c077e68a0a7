/*
 * Carries out commands around the letter: checks before printing, address texts for the clipboard,
 * registration of the MySQL driver and the help. Messages go through dialogs(), and the return
 * values tell the caller how a command ended. For help, HelpKeyFilter catches F1, helpPageFor
 * turns the active window into a manual page, and openHelpFile shows it with the opener it was
 * given. Paths are made by plain appending, so programFolder must end with a separator.
 */
#include "maincommands.h"

#include "clock.h"
#include "dialogs.h"
#include "letter.h"
#include "odbcinstall.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <exception>

namespace notella
{

namespace
{
const QString CrLf = QStringLiteral("\r\n");
} // namespace

// A letter dated today gives no warning, and neither does an invalid date.
bool warnIfPastDate(const QDate &letterDate)
{
    if (!letterDate.isValid() || Clock::today() <= letterDate)
        return false;
    dialogs().showMessage(PastDateText);
    return true;
}

// Always five lines with four breaks, so each field keeps its line number even when others are
// empty.
QString recipientAddressText(const Letter &letter)
{
    return QStringList{letter.e0, letter.e1, letter.e2, letter.e3, letter.e4}.join(CrLf);
}

void putRecipientOnClipboard(const Letter &letter)
{
    QGuiApplication::clipboard()->setText(recipientAddressText(letter));
}

// The addition comes before the name here, unlike in the full address, and the town is left out.
QString recipientShortAddressText(const Letter &letter)
{
    return QStringList{letter.e0, letter.e2, letter.e1, letter.e3}.join(CrLf);
}

void copyRecipientShortAddress(const Letter &letter)
{
    QGuiApplication::clipboard()->setText(recipientShortAddressText(letter));
}

// Only e4 is tested; a firm or name without a town is still refused.
bool envelopeRecipientPresent(const Letter &letter)
{
    if (!letter.e4.isEmpty())
        return true;
    dialogs().showMessage(NoEnvelopeRecipientText);
    return false;
}

QString mySqlDriverLibrary(const QString &programFolder)
{
#ifdef Q_OS_WIN
    return programFolder + QStringLiteral("myodbc3.dll");
#else
    return programFolder + QStringLiteral("libmyodbc3.so");
#endif
}

// An exception and a plain false are kept apart: the first shows a message, the second is silent,
// so the caller has to look at the outcome to notice it.
DriverInstallOutcome installMySqlDriver(const QString &programFolder, const QString &driverDirectory)
{
    const QString library = mySqlDriverLibrary(programFolder);
    bool installed = false;
    try {
        installed = driverDirectory.isEmpty() ? InstallMySQLDriver(library)
                                              : InstallMySQLDriver(library, driverDirectory);
    } catch (const std::exception &) {
        dialogs().showMessage(DriverErrorText);
        return DriverInstallOutcome::Error;
    }
    if (!installed)
        return DriverInstallOutcome::NotInstalled;
    dialogs().showMessage(DriverInstalledText);
    return DriverInstallOutcome::Installed;
}

bool openHelpFile(const QString &programFolder, const FileOpener &open, const QString &page)
{
    // A help file left by an older installation still wins while something can show it.
    const QString helpFile = QDir::toNativeSeparators(programFolder + HelpFileName);
    // If the opener refuses the old help file, control falls through to the HTML manual instead of
    // giving up.
    if (QFileInfo(helpFile).isFile() && open(helpFile))
        return true;

    const QString manual = programFolder + ManualFolderName + u'/';
    // The index is the default; a requested page replaces it only if it exists. A name such as
    // "sub/page.html" differs from its own file name part and is ignored.
    QString path = manual + ManualIndexPage;
    // Only a plain file name inside the manual's folder counts as a page.
    if (!page.isEmpty() && page == QFileInfo(page).fileName() && QFileInfo(manual + page).isFile())
        path = manual + page;
    path = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        dialogs().warning(QCoreApplication::applicationName(),
                          QStringLiteral("Das Benutzerhandbuch \"%1\" wurde nicht gefunden.").arg(path));
        return false;
    }
    if (open(path))
        return true;
    dialogs().warning(
        QCoreApplication::applicationName(),
        QStringLiteral("Das Benutzerhandbuch \"%1\" kann nicht geöffnet werden: Auf diesem Rechner ist "
                       "kein Webbrowser zum Anzeigen von HTML-Seiten eingerichtet.")
            .arg(path));
    return false;
}

namespace
{

// Window classes and the manual's page that describes them.
struct HelpPage {
    const char *windowClass;
    const char *page;
};
// Several classes may share a page. A class without an entry gets its parent's page or the index,
// so a new window needs a row here only for a page of its own.
constexpr HelpPage HelpPages[] = {
    {"MainWindow", "hauptfenster.html"},        {"SenderBook", "absender.html"},
    {"SenderEditDialog", "absender.html"},      {"RecipientBook", "empfaenger.html"},
    {"RecipientEditDialog", "empfaenger.html"}, {"ImportWindow", "import.html"},
    {"ArchiveWindow", "archiv.html"},           {"PreviewWindow", "druckvorschau.html"},
    {"EnvelopeWindow", "umschlaege.html"},      {"ExtendedEditor", "editor.html"},
    {"BackupWindow", "sicherung.html"},         {"UpdateWindow", "update.html"},
};

// "notella::ImportWindow" is compared as "ImportWindow". The first row that matches either the
// class or the object name wins, so object names equal to a class name in the table affect the
// result.
QString pageOfClass(const QObject *object)
{
    // The class name without its namespace; the address edit dialog serves
    // both books and is told apart by its object name.
    const QByteArray name = QByteArray(object->metaObject()->className()).split(':').last();
    const QByteArray objectName = object->objectName().toLatin1();
    for (const HelpPage &p : HelpPages)
        if (name == p.windowClass || objectName == p.windowClass)
            return QString::fromLatin1(p.page);
    return {};
}

} // namespace

// A null window skips the loop and gives the index.
QString helpPageFor(const QWidget *window)
{
    // A message box or file dialog has the page of the window it belongs to.
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        const QString page = pageOfClass(w);
        if (!page.isEmpty())
            return page;
    }
    return ManualIndexPage;
}

HelpKeyFilter::HelpKeyFilter(QString programFolder, FileOpener open, QObject *parent)
    : QObject(parent), m_programFolder(std::move(programFolder)), m_open(std::move(open))
{
}

bool HelpKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Only a bare F1 counts, leaving combinations such as Shift+F1 to other handlers. Auto-repeat
    // is excluded so that holding the key does not open the manual again and again.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
        return QObject::eventFilter(watched, event);
    // An open modal window takes precedence over the active one. watched is not used for the
    // choice, since it may be any object in the application.
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    openHelpFile(m_programFolder, m_open, helpPageFor(window));
    // Returning true consumes the key press; otherwise it would travel on, and the filter could
    // see the same press again at a parent widget.
    return true;
}

} // namespace notella
