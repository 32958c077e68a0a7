#include "maincommands.h"

#include "clock.h"
#include "dialogs.h"
#include "letter.h"
#include "odbcinstall.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <exception>

namespace notella {

namespace {
const QString CrLf = QStringLiteral("\r\n");
} // namespace

bool warnIfPastDate(const QDate &letterDate)
{
    if (!letterDate.isValid() || Clock::today() <= letterDate)
        return false;
    dialogs().showMessage(PastDateText);
    return true;
}

QString recipientAddressText(const Letter &letter)
{
    return QStringList{letter.e0, letter.e1, letter.e2, letter.e3, letter.e4}.join(CrLf);
}

void putRecipientOnClipboard(const Letter &letter)
{
    QGuiApplication::clipboard()->setText(recipientAddressText(letter));
}

QString recipientShortAddressText(const Letter &letter)
{
    return QStringList{letter.e0, letter.e2, letter.e1, letter.e3}.join(CrLf);
}

void copyRecipientShortAddress(const Letter &letter)
{
    QGuiApplication::clipboard()->setText(recipientShortAddressText(letter));
}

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

bool openWithAssociatedProgram(const QString &path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // xdg-open hands a file without an associated program to a web browser,
    // which cannot show a help file; ask the desktop's associations first.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                              QMimeDatabase().mimeTypeForFile(path).name()});
        if (query.waitForFinished(5000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
            query.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return QProcess::startDetached(xdgOpen, {path});
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool openHelpFile(const QString &programFolder, const FileOpener &open)
{
    const QString path = QDir::toNativeSeparators(programFolder + HelpFileName);
    if (!QFileInfo(path).isFile()) {
        dialogs().warning(QCoreApplication::applicationName(),
                          QStringLiteral("Die Hilfedatei \"%1\" wurde nicht gefunden.").arg(path));
        return false;
    }
    if (open(path))
        return true;
    dialogs().warning(QCoreApplication::applicationName(),
                      QStringLiteral("Die Hilfedatei \"%1\" kann nicht geöffnet werden: Auf diesem Rechner ist "
                                     "kein Programm zum Anzeigen von Hilfedateien (*.chm) eingerichtet.")
                          .arg(path));
    return false;
}

} // namespace notella
