/*
 * Lets the user start a program update and answers each step of the run with a dialog, a label or
 * the progress bar. `setWiring` hands page address, trust and starter to `m_update`; `startUpdate`
 * leads through the backup into `runUpdateCheck`, whose call to `m_update.run` calls back into the
 * `on...` methods in this same thread. Their return values decide whether the run goes on. While
 * it lasts, `isRunning` blocks a second start and closing by `reject`.
 */
#include "updatewindow.h"

#include "clock.h"
#include "dialogs.h"
#include "updateinfodialog.h"
#include "waitnote.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using notella::dialogs;
using notella::MsgButton;

namespace
{

QString caption()
{
    return QCoreApplication::applicationName();
}

// Shown in the values until the update page has been read.
const QString NotCheckedText = QStringLiteral("noch nicht geprüft");

// A value the page leaves out shows as a dash, not as an empty line.
QString shownValue(const QString &value)
{
    return value.trimmed().isEmpty() ? QStringLiteral("–") : value;
}

// Adds one row to the form and returns its value label, which the caller keeps to fill later. The
// layout's widget takes ownership of both labels, so nobody deletes them by hand. The accessible
// name is the row's text without its colon: "Produktname:" is read out as "Produktname".
QLabel *addValue(QFormLayout *form, const QString &text, const QString &objectName)
{
    auto *value = new QLabel(NotCheckedText);
    value->setObjectName(objectName);
    // Values come from a web page: never read them as markup.
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setAccessibleName(QString(text).remove(u':'));
    auto *label = new QLabel(text);
    label->setBuddy(value);
    form->addRow(label, value);
    return value;
}

} // namespace

// The title bar has no close button, so the window is left through "Beenden" or the Escape key,
// and both end in `reject`.
UpdateWindow::UpdateWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("UpdateWindow"));
    setWindowTitle(QStringLiteral("Programm-Update via Internet"));
    setAccessibleName(windowTitle());

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QFormLayout(group);
    m_product = addValue(form, QStringLiteral("Produktname:"), QStringLiteral("lblProduktname"));
    m_email = addValue(form, QStringLiteral("Support-E-Mail:"), QStringLiteral("lblSupportEmail"));
    m_available =
        addValue(form, QStringLiteral("Verfügbare Version:"), QStringLiteral("lblVerfuegbareVersion"));
    m_own = addValue(form, QStringLiteral("Ihre Version:"), QStringLiteral("lblIhreVersion"));

    m_hint = new QLabel(
        QStringLiteral("„Update starten“ speichert zuerst Ihr Schreiben und öffnet die Datensicherung, "
                       "damit Sie den Programmordner sichern können. Danach wird das Installationsprogramm "
                       "heruntergeladen und seine Signatur geprüft. Zum Schluss wird das Programm beendet "
                       "und das Installationsprogramm gestartet."),
        this);
    m_hint->setObjectName(QStringLiteral("lblHinweis"));
    m_hint->setWordWrap(true);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setAccessibleName(QStringLiteral("Fortschritt"));
    // A placeholder range until the first block arrives; `onDownload` then replaces the maximum
    // with the file's size in bytes.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setFormat(QStringLiteral("%p%"));

    m_notConfigured =
        new QLabel(QStringLiteral("Programm-Updates sind nicht eingerichtet: Diese Ausgabe kennt "
                                  "keine Update-Seite."),
                   this);
    m_notConfigured->setObjectName(QStringLiteral("lblNichtEingerichtet"));
    m_notConfigured->setWordWrap(true);

    m_start = new QPushButton(QStringLiteral("&Update starten"), this);
    m_start->setObjectName(QStringLiteral("btnUpdateStarten"));
    m_start->setAccessibleName(QStringLiteral("Update starten"));
    m_start->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Beenden"), this);
    m_close->setObjectName(QStringLiteral("btnBeenden"));
    m_close->setAccessibleName(QStringLiteral("Beenden"));
    connect(m_start, &QPushButton::clicked, this, &UpdateWindow::startUpdate);
    connect(m_close, &QPushButton::clicked, this, &UpdateWindow::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_hint);
    layout->addWidget(m_progress);
    layout->addWidget(m_notConfigured);
    layout->addLayout(buttons);
    // The wrapped hint needs the height it takes at this width.
    resize(420, std::max(layout->sizeHint().height(),
                         layout->hasHeightForWidth() ? layout->heightForWidth(420) : 0));

    // Default wiring goes through the same path as the real one, so the own version, the notice
    // and the start button are already consistent before the owner calls `setWiring`.
    setWiring({});
}

// Defined here, where `WaitNote` is a complete type; the header only declares it, and `unique_ptr`
// could not delete it there.
UpdateWindow::~UpdateWindow() = default;

void UpdateWindow::setWiring(notella::UpdateWiring wiring)
{
    // `wiring` is moved from here, so everything below reads `m_wiring`.
    m_wiring = std::move(wiring);
    m_update.setOwnVersion(notella::programVersion());
    m_own->setText(shownValue(m_update.ownVersion()));
    m_update.setPageAddress(m_wiring.pageAddress);
    const bool configured = !m_wiring.pageAddress.isEmpty();
    m_notConfigured->setVisible(!configured);
    m_start->setEnabled(configured);
    m_update.setTrustedCertificates(m_wiring.trust);
    // An empty starter must not reach `m_update`: `run` would then download and check the file but
    // skip starting it without a word.
    m_update.setStarter(m_wiring.starter ? m_wiring.starter
                                         : notella::WebUpdate::Starter(&notella::WebUpdate::startDetached));
}

UpdateInfoDialog *UpdateWindow::infoWindow()
{
    // Made on first use and then kept for later runs; as a child of this window it is deleted with
    // it.
    if (!m_info)
        m_info = new UpdateInfoDialog(this);
    return m_info;
}

WaitNote *UpdateWindow::messageWindow()
{
    // A wired note is only borrowed and must outlive its use here; only the fallback below belongs
    // to this window.
    if (m_wiring.messageWindow)
        return m_wiring.messageWindow;
    if (!m_ownMessage)
        m_ownMessage = std::make_unique<WaitNote>();
    return m_ownMessage.get();
}

void UpdateWindow::startUpdate()
{
    if (m_update.isRunning())
        return;
    dialogs().information(caption(),
                          QStringLiteral("Aus Sicherheitsgründen sollten Sie jetzt Ihre Daten sichern - "
                                         "bitte überspringen Sie diesen Punkt nur wenn Sie schon eine "
                                         "Sicherung erstellt haben!"));
    // False ends the attempt before anything is read from the network. Without a `showBackup`
    // function the check follows directly.
    if (m_wiring.showBackup && !m_wiring.showBackup())
        return;
    runUpdateCheck();
}

void UpdateWindow::runUpdateCheck()
{
    // Checked again because this method is public and can be called without `startUpdate`.
    if (m_update.isRunning() || m_wiring.pageAddress.isEmpty())
        return;
    // The network waits in a local event loop: no second start, no closing meanwhile.
    m_start->setEnabled(false);
    m_close->setEnabled(false);
    // Runs on every way out of `run`. Enabling the start button without a condition is right
    // because an empty page address has already returned above.
    const auto enable = qScopeGuard([this] {
        m_start->setEnabled(true);
        m_close->setEnabled(true);
    });
    m_update.run(*this);
}

void UpdateWindow::reject()
{
    // Disabling the button does not stop the Escape key, which reaches this method directly.
    if (m_update.isRunning())
        return;
    QDialog::reject();
}

void UpdateWindow::onBeforeGetInfo()
{
    // Written before the page is read: a failed check still silences the reminder for 30 days.
    if (m_wiring.writeReminderDate)
        m_wiring.writeReminderDate(notella::Clock::today().addDays(30));
    messageWindow()->ShowText(QStringLiteral("Updatestatus wird geprüft!"));
}

void UpdateWindow::onAfterGetInfo(const notella::UpdatePage &page)
{
    m_product->setText(shownValue(page.product));
    m_email->setText(shownValue(page.email));
    m_available->setText(shownValue(page.version));
    m_own->setText(shownValue(m_update.ownVersion()));
    // `run` calls this after a failed read too, with an empty page: the values then show dashes,
    // and the note, which stays on top, is gone before the next dialog opens.
    messageWindow()->CloseMessage();
}

void UpdateWindow::onNoUpdateFound()
{
    dialogs().error(caption(), QStringLiteral("Zur Zeit ist kein Update verfügbar!"));
}

bool UpdateWindow::onUpdateAvailable(const QString &ownVersion, const QString &newVersion)
{
    // Both values go into one `arg` call, so a "%2" inside the first version would not be taken
    // for a placeholder.
    const QString text =
        QStringLiteral("Sie nutzen die Version %1, die Version %2\r\nist die aktuell verfügbare.\r\n"
                       "Wollen Sie das Update starten?")
            .arg(ownVersion, newVersion);
    return dialogs().message({notella::MsgIcon::Warning, caption(), text, MsgButton::Yes | MsgButton::No}) ==
           MsgButton::Yes;
}

bool UpdateWindow::onShowInfo(const QString &html)
{
    // False ends the run quietly, without an error message.
    return infoWindow()->showPage(html);
}

void UpdateWindow::onGetClientFileName(const QString &path)
{
    dialogs().information(caption(),
                          QStringLiteral("Das Update wird temporär gespeichert unter %1").arg(path));
}

bool UpdateWindow::onClientFileExists(const QString &path)
{
    // Yes makes `run` delete the old file before the download, which only opens a new one; No ends
    // the run through `onDownloadError`.
    return dialogs().question(
               caption(),
               QStringLiteral("Datei %1 ist schon vorhanden. Wollen Sie diese überschreiben?").arg(path),
               MsgButton::Yes | MsgButton::No) == MsgButton::Yes;
}

void UpdateWindow::onDownload(qint64 total, qint64 received)
{
    // The component refuses downloads above 1 GiB, so both fit an int.
    m_progress->setMaximum(int(total));
    // With 2000000 bytes announced and 500000 received, the bar shows 25%.
    m_progress->setValue(int(received));
    raise();
}

void UpdateWindow::onDownloadError()
{
    dialogs().error(caption(),
                    QStringLiteral("Derzeit ist der Updateserver nicht erreichbar! Bitte versuchen Sie es "
                                   "zu einem späteren Zeitpunkt noch einmal!"));
}

bool UpdateWindow::onAfterDownload(const QString &)
{
    dialogs().information(caption(), QStringLiteral("Der Download des Updates ist abgeschlossen!"));
    // `accept` and not `reject`, which would refuse because the run is still active at this point.
    accept();
    // True makes `run` start the installer right after this returns, so the program has to be
    // closing by then.
    if (!m_wiring.closeProgram || m_wiring.closeProgram())
        return true;
    dialogs().information(
        caption(), QStringLiteral("Das Update wurde nicht gestartet, weil Quillo Notella nicht beendet "
                                  "wurde. Bitte starten Sie das Update erneut, wenn Ihr Schreiben "
                                  "gespeichert ist."));
    // The checked file stays in the temporary folder; the next attempt asks whether to overwrite
    // it.
    return false;
}
