#pragma once
// The main window's commands that do not edit the letter: the preconditions of
// printing a letter and an envelope, the recipient address on the clipboard,
// the registration of the MySQL ODBC driver and the help file.

#include "associatedprogram.h"

#include <functional>
#include <QDate>
#include <QObject>
#include <QString>

class QWidget;

namespace notella
{

struct Letter;

inline const QString PastDateText =
    QStringLiteral("Achtung - das Datum des Schreibens liegt in der Vergangenheit!!");
inline const QString NoEnvelopeRecipientText = QStringLiteral(
    "Sie haben noch keinen Empfänger angegeben - der Umschlagdruck kann nicht gestartet werden!");
inline const QString DriverInstalledText = QStringLiteral("MySQL-Treiber wurde installiert!");
inline const QString DriverErrorText = QStringLiteral("Fehler beim Installieren des MySQL-Treibers!");
inline const QString HelpFileName = QStringLiteral("notella.chm");
// The user manual: HTML pages in this folder of the program folder.
inline const QString ManualFolderName = QStringLiteral("hilfe");
inline const QString ManualIndexPage = QStringLiteral("index.html");

// "Drucken", first step: warns when the letter is dated before today (printing
// goes on either way). True when the warning was shown.
bool warnIfPastDate(const QDate &letterDate);

// "Drucken", second step: the recipient block e0 to e4, empty fields
// included, joined by CR LF.
QString recipientAddressText(const Letter &letter);
void putRecipientOnClipboard(const Letter &letter);

// Shift+F1: firm, addition, name and street (e0, e2, e1, e3) joined by CR LF.
QString recipientShortAddressText(const Letter &letter);
void copyRecipientShortAddress(const Letter &letter);

// "Umschläge drucken": false, after the refusal message, while the
// recipient's postcode and town (e4) is empty.
bool envelopeRecipientPresent(const Letter &letter);

// Shift+Ctrl+F10: registers the driver library shipped in the program folder.
enum class DriverInstallOutcome { Installed, NotInstalled, Error };
QString mySqlDriverLibrary(const QString &programFolder);
// Shows "MySQL-Treiber wurde installiert!" on success and "Fehler beim
// Installieren des MySQL-Treibers!" when the registration raises an error;
// nothing when it just fails. driverDirectory empty: the system's driver folder.
DriverInstallOutcome installMySqlDriver(const QString &programFolder,
                                        const QString &driverDirectory = QString());

// F1 and "Onlinehilfe": notella.chm of the program folder while a program is
// registered for it, otherwise the manual's page (its index when the page is
// missing) in the desktop's browser; a message when there is no manual or
// nothing can open it.
bool openHelpFile(const QString &programFolder, const FileOpener &open = openWithAssociatedProgram,
                  const QString &page = ManualIndexPage);

// The manual's page for a window: the page of the nearest window, itself or a
// parent, that has one; the index for every other.
QString helpPageFor(const QWidget *window);

// F1 in the program's windows: opens the manual's page of the active window.
// Install it on the application. The main window's hot key for "Onlinehilfe"
// takes F1 there before any window sees the key.
class HelpKeyFilter : public QObject
{
public:
    HelpKeyFilter(QString programFolder, FileOpener open = openWithAssociatedProgram,
                  QObject *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_programFolder;
    FileOpener m_open;
};

} // namespace notella
