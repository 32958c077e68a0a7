/*
 * Shows one group of controls for each import source and runs the chosen import in the window's
 * own thread. A handler checks that its databases are set, switches the window to busy, passes
 * progress() to the import function, switches back and reports the outcome. During a long import
 * reportProgress() processes pending events, so clicks and keys arrive while the handler is still
 * on the stack. m_busy keeps them from starting a second import or closing the window, and
 * m_cancel carries a request to stop back to the import loop as a false return value.
 */
#include "importwindow.h"

#include "contactsfolder.h"
#include "dialogs.h"
#include "siblingimport.h"
#include "tivra.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace notella;

const QString ImportWindow::OutlookCaption = QStringLiteral("Import aus Microsoft Outlook ™");
const QString ImportWindow::OutlookNote =
    QStringLiteral("Bitte beachten Sie, dass nur Kontakte mit einer gültigen Adresse importiert werden!");
const QString ImportWindow::OutlookHelp =
    QStringLiteral("Hilfe zum Adressimport aus Microsoft Outlook ™\n\nSie können mittels des Importes die "
                   "angelegten Adressen aus "
                   "dem Adressbuch von Microsoft Outlook ™ in die Datenbank von Quillo einlesen!\n\nBitte "
                   "beachten Sie, dass die "
                   "Adressen aus dem Windowsadressbuch (WAB) erst in Outlook eingelesen werden müssen, bevor "
                   "Sie importiert werden "
                   "können!");
const QString ImportWindow::CsvCaption = QStringLiteral("Import von Excel™-basierten Dateien");
const QString ImportWindow::CsvNote =
    QStringLiteral("Bitte beachten Sie, dass die Datei das richtige Format hat und die Adressfelder richtig "
                   "angeordnet sind – mehr dazu finden Sie in der Hilfe!");
// The column order named here is the order in which importCsvFile() reads the fields. The warning
// about long lines in importCsv() repeats it, so all three have to change together.
const QString ImportWindow::CsvHelp = QStringLiteral(
    "Hilfe zum Adressimport\n\nDie Datei muss im Format csv vorliegen - dieses Format können Sie mit allen "
    "gängigen "
    "Programmen erzeugen. Einfach unter dem Menüpunkt \"Speichern unter ...\" das Format csv auswählen und "
    "abspeichern.\n\nDie Adressen müssen wie folgt angeordnet sein (Anordnung der Spalten):\n\nFirma | "
    "Anrede | Name "
    "| Straße | Zusatzangaben | Ort | Telefon | Telefax\n\nSollten einzelne Felder nicht benötigt werden, so "
    "sind "
    "diese einfach leer zu lassen!");
const QString ImportWindow::FaktunaCaption = QStringLiteral("Import aus Faktuna Rechnungsprogramm 2011");
const QString ImportWindow::FaktunaNote =
    QStringLiteral("Importiert die in Faktuna Rechnungen vorhandenen Kundendatensätze.");
const QString ImportWindow::FaktunaHelp = QStringLiteral(
    "Hilfe zum Import aus Faktuna Rechnungen 2011\n\nImportiert werden die angelegten Kunden!\n\nAls "
    "Standard wird "
    "aus dem vorgegebenen Installationsordner importiert; sollte dieser nicht gefunden werden, so werden "
    "Sie um "
    "Angabe des Installationsordners gebeten!\n\nBei Fragen treten Sie bitte mit dem Support in Kontakt!");
// Shown for every failure to read the contacts, whether the location is missing or one item is
// broken; the actual cause goes to the log.
const QString ImportWindow::OutlookFailedText =
    QStringLiteral("Kann keine Verbindung zu Microsoft Outlook herstellen!");
const QString ImportWindow::NoStandardFolderText =
    QStringLiteral("Konnte den Ordner der Standardinstallation nicht finden!\n\nGeben Sie bitte im nächsten "
                   "Schritt den richtigen "
                   "Ordner an!!");
const QString ImportWindow::NoDatabaseText =
    QStringLiteral("Konnte die Datenbank nicht finden!\n\nSchauen Sie bitte erst nach dem genauen Ort der "
                   "Installation und starten "
                   "Sie nochmals den Import!!");
// The common start of two dialog titles; importFaktuna() and importFaktunaNetwork() each append
// their own instruction.
const QString ImportWindow::FolderDialogTitle = QStringLiteral("Auswahl Installationsordner");

namespace
{

QPushButton *makeButton(QWidget *parent, const char16_t *name, const QString &caption,
                        const QString &accessible, const QString &hint = QString())
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf16(name));
    b->setAccessibleName(accessible);
    // Buttons in a QDialog are auto-default unless told otherwise, so the Enter key could start an
    // import by accident.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// Where the network entry's folder dialog starts: the mounted network shares of the desktop.
QString networkStart()
{
    // The candidates are tried in order and the first existing folder wins. The session's gvfs
    // folder, if the variable is set, goes to the front, because network shares opened from the
    // desktop appear there.
    QStringList candidates{QStringLiteral("/mnt"), QStringLiteral("/media")};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        candidates.prepend(runtime + QStringLiteral("/gvfs"));
    for (const QString &d : std::as_const(candidates))
        if (QFileInfo(d).isDir())
            return d;
    // Reached when none of the candidates exists, so the dialog still gets a valid start folder.
    return QDir::rootPath();
}

QString inFolder(const QString &folder, const QString &relative)
{
    // cleanPath() removes doubled slashes, so a folder may come with or without one at its end:
    // "/srv/f/" and "data.zvk" give "/srv/f/data.zvk".
    return QDir::toNativeSeparators(QDir::cleanPath(folder + u'/' + relative));
}

} // namespace

ImportWindow::ImportWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportWindow"));
    setWindowTitle(QStringLiteral("Import"));
    setAccessibleName(windowTitle());

    // Two start buttons and all help buttons share their captions. The accessible name adds the
    // source, so that a screen reader can tell them apart.
    m_outlookStart = makeButton(this, u"btnOutlookImport", QStringLiteral("Import starten"),
                                QStringLiteral("Import starten (Outlook)"));
    m_csvStart =
        makeButton(this, u"btnCsvImport", QStringLiteral("Importieren"), QStringLiteral("Importieren"));
    m_faktunaStart = makeButton(this, u"btnFaktunaImport", QStringLiteral("Import starten"),
                                QStringLiteral("Import starten (Faktuna)"));
    auto *outlookHelp =
        makeButton(this, u"btnOutlookHilfe", QStringLiteral("?"), QStringLiteral("Hilfe (Outlook)"));
    auto *csvHelp = makeButton(this, u"btnCsvHilfe", QStringLiteral("?"), QStringLiteral("Hilfe (CSV)"),
                               QStringLiteral("Hilfe"));
    auto *faktunaHelp =
        makeButton(this, u"btnFaktunaHilfe", QStringLiteral("?"), QStringLiteral("Hilfe (Faktuna)"));
    m_close = makeButton(this, u"btnSchliessen", QStringLiteral("Schließen"), QStringLiteral("Schließen"));

    // The groups sit in a container of their own so that setBusy() can disable them with one call.
    // The progress row stays outside it; otherwise its cancel button would be disabled during an
    // import.
    m_groups = new QWidget(this);
    auto *groupsLayout = new QVBoxLayout(m_groups);
    groupsLayout->setContentsMargins(0, 0, 0, 0);
    groupsLayout->addWidget(
        makeGroup(u"GroupOutlook", OutlookCaption, OutlookNote, m_outlookStart, outlookHelp));
    groupsLayout->addWidget(makeGroup(u"GroupCsv", CsvCaption, CsvNote, m_csvStart, csvHelp));
    groupsLayout->addWidget(
        makeGroup(u"GroupFaktuna", FaktunaCaption, FaktunaNote, m_faktunaStart, faktunaHelp));

    m_progressRow = new QWidget(this);
    m_progressRow->setObjectName(QStringLiteral("ImportProgress"));
    auto *progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(m_progressRow);
    m_bar->setObjectName(QStringLiteral("ImportProgressBar"));
    m_bar->setAccessibleName(QStringLiteral("Fortschritt des Imports"));
    m_progressText = new QLabel(m_progressRow);
    m_progressText->setObjectName(QStringLiteral("ImportProgressText"));
    m_cancelButton = makeButton(m_progressRow, u"btnImportAbbrechen", QStringLiteral("Abbrechen"),
                                QStringLiteral("Import abbrechen"));
    progressLayout->addWidget(m_bar, 1);
    progressLayout->addWidget(m_progressText);
    progressLayout->addWidget(m_cancelButton);
    // Stays hidden until reportProgress() meets an import large enough to need it.
    m_progressRow->hide();

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_groups);
    layout->addWidget(m_progressRow);
    layout->addLayout(closeRow);

    connect(m_outlookStart, &QPushButton::clicked, this, &ImportWindow::importOutlook);
    connect(m_csvStart, &QPushButton::clicked, this, &ImportWindow::importCsv);
    connect(m_faktunaStart, &QPushButton::clicked, this, &ImportWindow::importFaktuna);
    connect(outlookHelp, &QPushButton::clicked, this, [this] { showHelp(OutlookHelp); });
    connect(csvHelp, &QPushButton::clicked, this, [this] { showHelp(CsvHelp); });
    connect(faktunaHelp, &QPushButton::clicked, this, [this] { showHelp(FaktunaHelp); });
    // Goes through the overridden reject(), the same way as Escape.
    connect(m_close, &QPushButton::clicked, this, &ImportWindow::reject);
    connect(m_cancelButton, &QPushButton::clicked, this, &ImportWindow::cancelImport);

    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    f12->setObjectName(QStringLiteral("F12"));
    connect(f12, &QShortcut::activated, this, [this] {
        // The shortcut belongs to the dialog and not to the disabled groups, so it still fires
        // during an import. Without this test F12 would start a second import inside the first.
        if (!m_busy)
            importFaktunaNetwork();
    });
}

// The buttons arrive as children of the dialog. Adding them to the group's layout makes them
// children of the group, which is why disabling m_groups reaches them too.
QGroupBox *ImportWindow::makeGroup(const char16_t *name, const QString &caption, const QString &note,
                                   QPushButton *start, QPushButton *help)
{
    auto *group = new QGroupBox(caption, this);
    group->setObjectName(QString::fromUtf16(name));
    group->setAccessibleName(caption);
    auto *label = new QLabel(QString(note).remove(u'\r'), group);
    label->setObjectName(QString::fromUtf16(name) + QStringLiteral("Hinweis"));
    label->setWordWrap(true);
    label->setAccessibleName(QString(note).remove(u'\r'));
    auto *row = new QHBoxLayout(group);
    row->addWidget(label, 1);
    row->addWidget(start);
    row->addWidget(help);
    return group;
}

void ImportWindow::showHelp(const QString &text)
{
    dialogs().information(windowTitle(), text);
}

void ImportWindow::showCount(int count)
{
    dialogs().showMessage(QStringLiteral("Es wurden %1 Datensätze importiert!").arg(count));
}

// The count is shown even with an error, because rows committed before the failure stay in the
// database.
void ImportWindow::showOutcome(int count, const QString &error)
{
    if (error.isEmpty()) {
        showCount(count);
        return;
    }
    dialogs().error(windowTitle(),
                    error + QStringLiteral("\n\nEs wurden %1 Datensätze importiert.").arg(count));
}

void ImportWindow::setBusy(bool busy)
{
    m_busy = busy;
    // Cleared at both ends of a run, so that a late cancel request does not stop the next import
    // at its first contact.
    m_cancel = false;
    m_groups->setEnabled(!busy);
    m_close->setEnabled(!busy);
    // Only the hiding is done here; whether the row appears at all is decided by reportProgress().
    if (!busy)
        m_progressRow->hide();
    // An invalid timer makes the first report of the next run paint at once instead of waiting out
    // the 100 ms.
    m_sincePaint.invalidate();
}

bool ImportWindow::reportProgress(int done, int total)
{
    // For small imports no events are processed, so they show no progress and run to their end
    // without a chance to cancel.
    if (total <= ProgressThreshold)
        return true;
    // Painting after every contact would cost more than the import itself.
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < 100 && done < total)
        return !m_cancel;
    m_sincePaint.start();
    if (m_progressRow->isHidden()) {
        m_bar->setRange(0, total);
        m_progressRow->show();
    }
    m_bar->setValue(done);
    m_progressText->setText(QStringLiteral("%1 von %2").arg(done).arg(total));
    // Draws the new values and delivers waiting clicks and keys. m_cancel is read afterwards, so a
    // cancel handled in this call stops the import right away.
    QApplication::processEvents();
    return !m_cancel;
}

ImportProgress ImportWindow::progress()
{
    // The callback holds a plain pointer to this window, so it must not be kept longer than the
    // window lives. The handlers use it only during the import call.
    return [this](int done, int total) { return reportProgress(done, total); };
}

void ImportWindow::reject()
{
    // Escape or the close box while an import runs stops it between two contacts.
    if (m_busy) {
        m_cancel = true;
        return;
    }
    QDialog::reject();
}

// Ignoring the event keeps the window open while an import further up the call stack still uses
// it. The request only stops the import; the window has to be closed again afterwards.
void ImportWindow::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        m_cancel = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ImportWindow::importOutlook()
{
    if (!m_env.own)
        return;
    // The callback is optional. Without it, or with a blank setting, locationFromSetting() falls
    // back to the default folder.
    const QString setting = m_env.contactsLocation ? m_env.contactsLocation() : QString();
    ContactsFolder folder(ContactsFolder::locationFromSetting(setting));
    setBusy(true);
    const ContactsImportResult r = importContacts(folder, *m_env.own, progress());
    // Comes before any message, so the window is no longer busy while the user reads and answers
    // it.
    setBusy(false);
    if (!r.connected) {
        if (!folder.errorText().isEmpty())
            qWarning("contacts import: %s", qUtf8Printable(folder.errorText()));
        dialogs().showMessage(OutlookFailedText);
        return;
    }
    // After a failed statement the window stays open, while a run without an error closes it at
    // the end.
    if (!r.error.isEmpty()) {
        dialogs().error(windowTitle(),
                        r.error + QStringLiteral("\n\nEs wurden %1 private und %2 geschäftliche "
                                                 "Kontakte importiert.")
                                      .arg(r.privateCount)
                                      .arg(r.businessCount));
        return;
    }
    // Also reached after a cancel, since r.cancelled is not examined; the numbers are then those
    // of the contacts stored up to that point.
    dialogs().showMessage(QString::number(r.privateCount) +
                          QStringLiteral(" private Kontakte erfolgreich importiert!"));
    dialogs().showMessage(QString::number(r.businessCount) +
                          QStringLiteral(" geschäftliche Kontakte erfolgreich importiert!"));
    QDialog::reject();
}

void ImportWindow::importCsv()
{
    if (!m_env.own)
        return;
    FileDialogRequest request;
    request.filter = QStringLiteral("CSV-Dateien (*.csv)");
    request.defaultSuffix = QStringLiteral("csv");
    const QString file = dialogs().openFileName(request);
    // Stays 0 when no file is chosen: the block below is skipped, the message reports 0 records
    // and the window closes.
    int count = 0;
    if (!file.isEmpty()) {
        setBusy(true);
        const CsvImportResult r = importCsvFile(file, *m_env.own, progress());
        setBusy(false);
        if (r.status == CsvImportResult::Status::Unreadable) {
            // File name and reason go into one arg() call, so a "%2" inside the file name is not
            // taken for the second placeholder.
            dialogs().error(windowTitle(), QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden:\n%2")
                                               .arg(QDir::toNativeSeparators(file), r.error));
            return;
        }
        if (r.status == CsvImportResult::Status::NotText) {
            dialogs().error(
                windowTitle(),
                QStringLiteral("Die Datei \"%1\" ist keine CSV-Datei. Es wurde nichts importiert.\n\n"
                               "Speichern Sie die Tabelle bitte im Format csv und importieren Sie "
                               "diese Datei.")
                    .arg(QDir::toNativeSeparators(file)));
            return;
        }
        count = r.count;
        // Tested before the long lines, because the import ended early and the list of such lines
        // may be incomplete.
        if (!r.databaseError.isEmpty()) {
            showOutcome(count, r.databaseError);
            return;
        }
        if (!r.longLines.isEmpty()) {
            QStringList numbers;
            // With 25 long lines the message names the first 20 and ends in "…", which keeps the
            // box readable for a badly formatted file.
            for (int n : r.longLines.mid(0, 20))
                numbers << QString::number(n);
            if (r.longLines.size() > 20)
                numbers << QStringLiteral("…");
            // Only a notice: the rows are already stored, so the count follows and the window
            // closes as usual.
            dialogs().warning(
                windowTitle(),
                QStringLiteral("Diese Zeilen haben mehr als acht Felder: %1\n\nÜbernommen wurden nur "
                               "die ersten acht Felder (Firma | Anrede | Name | Straße | "
                               "Zusatzangaben | Ort | Telefon | Telefax).")
                    .arg(numbers.join(QStringLiteral(", "))));
        }
    }
    showCount(count);
    QDialog::reject();
}

// False means only that data.zvk is not in the folder and nothing was tried. True means that an
// import ran; its errors have already been shown.
bool ImportWindow::importFaktunaFolder(const QString &dataFolder)
{
    const QString first = inFolder(dataFolder, QStringLiteral("data.zvk"));
    if (!QFileInfo(first).isFile())
        return false;
    importFaktunaFile(first);
    return true;
}

// Needs m_env.own and m_env.sibling to be set; importFaktuna() checks both before it gets here.
// Both files are read in one busy phase with the same password, and a single message reports their
// sum: 40 and 12 rows give 52.
void ImportWindow::importFaktunaFile(const QString &first)
{
    const QString password = m_env.siblingPassword ? m_env.siblingPassword() : QString();
    setBusy(true);
    const SiblingImportResult a =
        importSiblingFile(*m_env.own, *m_env.sibling, first, password, false, progress());
    int count = a.count;
    QString error = a.error;
    // A file named in the settings under another name is read alone.
    if (!a.cancelled && error.isEmpty() && QFileInfo(first).fileName() == u"data.zvk") {
        // The second file may be missing; it then adds nothing.
        const QString second = inFolder(QFileInfo(first).absolutePath(), QStringLiteral("data2.zvk"));
        if (QFileInfo(second).isFile()) {
            const SiblingImportResult b =
                importSiblingFile(*m_env.own, *m_env.sibling, second, password, false, progress());
            count += b.count;
            error = b.error;
        }
    }
    setBusy(false);
    showOutcome(count, error);
}

void ImportWindow::importFaktuna()
{
    if (!m_env.own || !m_env.sibling)
        return;
    // The configured path takes precedence over defaultSiblingFile(), and the folder dialog opens
    // only if the resulting path is not a file.
    const QString standard = m_env.siblingFile ? m_env.siblingFile() : defaultSiblingFile();
    if (QFileInfo(standard).isFile()) {
        importFaktunaFile(standard);
        return;
    }
    dialogs().error(windowTitle(), NoStandardFolderText);
    const QString folder = dialogs().existingDirectory(
        FolderDialogTitle + QStringLiteral(" – Geben Sie den Ordner von Faktuna Rechnungen an! (Nur den "
                                           "Ordner\" Faktuna Rechnungsprogramm\"!)"),
        QDir::rootPath());
    if (folder.isEmpty())
        return;
    // The user picks the program folder and "data" is added here, so "/opt/f" leads to
    // "/opt/f/data/data.zvk".
    if (!importFaktunaFolder(inFolder(folder, QStringLiteral("data"))))
        dialogs().error(windowTitle(), NoDatabaseText);
}

// Reached through F12. Unlike importFaktuna() it expects data.zvk directly in the chosen folder,
// reads no second file, takes its password from ownPassword and passes true where
// importFaktunaFile() passes false.
void ImportWindow::importFaktunaNetwork()
{
    if (!m_env.own || !m_env.sibling)
        return;
    const QString folder = dialogs().existingDirectory(
        FolderDialogTitle + QStringLiteral(" – Geben Sie den Ordner von Faktuna Rechnungen an!"),
        networkStart());
    if (folder.isEmpty())
        return;
    const QString file = inFolder(folder, QStringLiteral("data.zvk"));
    if (!QFileInfo(file).isFile())
        return;
    // Opened only after the last early return, so that each wait message shown is also closed
    // below. Both callbacks are optional.
    if (m_env.showWaitMessage)
        m_env.showWaitMessage(QStringLiteral("Bitte warten!"));
    setBusy(true);
    const QString password = m_env.ownPassword ? m_env.ownPassword() : QString();
    const SiblingImportResult r =
        importSiblingFile(*m_env.own, *m_env.sibling, file, password, true, progress());
    setBusy(false);
    // Closed before the outcome is shown, so the wait message does not remain beside the result.
    if (m_env.closeWaitMessage)
        m_env.closeWaitMessage();
    showOutcome(r.count, r.error);
}
