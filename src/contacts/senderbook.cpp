/*
 * Lists the rows of `absender` in an address book window and starts the work on the selected one.
 * The constructor gives the base class the query and connects tool buttons and menu entries to the
 * same methods, so editing or deleting runs alike from either place. New, edit and take-over share
 * one dialog, m_edit, which has to be set through setEditDialog; without it the first two do
 * nothing. Signatures go into image files named after the sender's key, not into the table.
 */
#include "senderbook.h"

#include "addresseditdialog.h"
#include "dialogs.h"
#include "signature.h"
#include "startupstatus.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QToolButton>

namespace
{
const QString Select = QStringLiteral("SELECT id, firma,name,zusatz,strasse,ort,fon,fax FROM absender");
// deleteEntry hands this on with the %d still in it; the place belongs to the key of the selected
// sender.
const QString Delete = QStringLiteral("DELETE FROM absender WHERE ID=%d");
} // namespace

const QString SenderBook::NoSenderText = QStringLiteral("Sie haben keinen Absender ausgewählt!");
const QString SenderBook::SignatureHintText = QStringLiteral(
    "Idealerweise sollte die Unterschrift folgende Merkmale haben:\n\nBreite : maximal 500 Pixel\n"
    "Höhe : maximal 80 Pixel\n\nFormat jpeg (andere werden nicht akzeptiert!)");
// The double semicolon separates two choices in the file dialog. The filter only narrows the list;
// whether a file is accepted is decided by readSignatureJpeg.
const QString SenderBook::SignatureFilter =
    QStringLiteral("JPEG-Grafikdatei (*.jpg);;JPEG-Grafikdatei (*.jpeg)");
const QString SenderBook::SignatureTooLargeText =
    QStringLiteral("Die gewählte Unterschrift ist zu groß - sie wird jetzt angepasst!");
const QString SenderBook::SignatureDoneText = QStringLiteral("Die Unterschrift wurde integriert!");

SenderBook::SenderBook(QWidget *parent)
    : notella::AddressBookWindow(QStringLiteral("SenderBook"), QStringLiteral("Kontaktverwaltung - Absender"),
                                 QStringLiteral("Absenderverwaltung"), Select, {QStringLiteral("name")},
                                 parent)
{
    notella::setStartupStatus(QStringLiteral("Lade Absenderadressen ..."));

    m_btnNew = addButton(QStringLiteral("btnNeu"), QStringLiteral("Neuer Eintrag"),
                         QStringLiteral("Öffnet den Dialog zum Anlegen eines neuen Eintrages."));
    m_btnSignature =
        addButton(QStringLiteral("btnUnterschrift"), QStringLiteral("Unterschrift hinterlegen"),
                  QStringLiteral("Öffnet den Dialog zum Hinterlegen einer Unterschrift für die Faxvorlage."));
    m_btnEdit = addButton(QStringLiteral("btnBearbeiten"), QStringLiteral("Eintrag bearbeiten"),
                          QStringLiteral("Öffnet den Dialog zum Ändern eines bestehenden Eintrags."));
    m_btnDelete =
        addButton(QStringLiteral("btnLoeschen"), QStringLiteral("Eintrag löschen"),
                  QStringLiteral("Löscht den in der Liste ausgewählten Eintrag aus der Datenbank."));
    m_btnTakeOver =
        addButton(QStringLiteral("btnUebernehmen"), QStringLiteral("Übernehmen"),
                  QStringLiteral("Übernimmt den ausgewählten Eintrag in das aktuelle Schreiben."));
    m_btnClose = addButton(QStringLiteral("btnSchliessen"), QStringLiteral("Schließen"),
                           QStringLiteral("Schließt diese Verwaltung und kehrt zum Hauptfenster zurück."));
    connect(m_btnNew, &QToolButton::clicked, this, &SenderBook::newEntry);
    connect(m_btnSignature, &QToolButton::clicked, this, &SenderBook::storeSignature);
    connect(m_btnEdit, &QToolButton::clicked, this, &SenderBook::editEntry);
    connect(m_btnDelete, &QToolButton::clicked, this, &SenderBook::deleteEntry);
    connect(m_btnTakeOver, &QToolButton::clicked, this, &SenderBook::takeOver);
    // Closing ends the dialog with Rejected, while takeOver ends it with Accepted, so the result
    // of exec() tells whether a sender was chosen.
    connect(m_btnClose, &QToolButton::clicked, this, &QDialog::reject);

    connect(addMenuItem(QStringLiteral("menuBearbeiten"), QStringLiteral("diesen Eintrag bearbeiten")),
            &QAction::triggered, this, &SenderBook::editEntry);
    addMenuSeparator();
    connect(addMenuItem(QStringLiteral("menuLoeschen"), QStringLiteral("diesen Eintrag löschen")),
            &QAction::triggered, this, &SenderBook::deleteEntry);
}

void SenderBook::newEntry()
{
    if (!m_edit)
        return;
    // editEntry and takeOver load a sender into this same dialog, so what they left there must go
    // before a new one is typed.
    m_edit->clearFields();
    m_edit->exec();
    refill();
}

void SenderBook::editEntry()
{
    if (!m_edit)
        return;
    // Load and exec run inside the callback, so the key is read while the base class controls the
    // list around the edit.
    runEditKeepingRow([this] {
        m_edit->load(selectedKey());
        m_edit->exec();
    });
}

void SenderBook::deleteEntry()
{
    deleteSelected(Delete);
}

void SenderBook::takeOver()
{
    // The letter gets its sender through the fields of m_edit, so they must be filled before
    // accept() ends the dialog. Without an edit dialog the window still closes as accepted.
    if (m_edit)
        m_edit->load(selectedKey());
    accept();
}

void SenderBook::storeSignature()
{
    notella::Dialogs &d = notella::dialogs();
    if (!hasSelectedRow()) {
        d.showMessage(NoSenderText);
        return;
    }
    // Read before the message and file boxes open, so the image belongs to the row that was
    // selected at the start.
    const int key = selectedKey();
    d.showMessage(SignatureHintText);
    notella::FileDialogRequest request;
    request.title = QStringLiteral("Unterschrift hinterlegen");
    request.filter = SignatureFilter;
    const QString file = d.openFileName(request);
    // An empty name means the file dialog was cancelled; it ends without a message.
    if (file.isEmpty())
        return;
    const QImage image = notella::readSignatureJpeg(file);
    if (image.isNull()) {
        d.error(QCoreApplication::applicationName(),
                QStringLiteral("Die Datei \"%1\" kann nicht als JPEG-Grafik gelesen werden.")
                    .arg(QDir::toNativeSeparators(file)));
        return;
    }
    // This only announces the change; storeSignature repeats the test and does the scaling. A
    // picture of 500 x 80 passes as it is, while one of 1000 x 100 is stored as 500 x 50.
    if (notella::signatureTooLarge(image.size()))
        d.showMessage(SignatureTooLargeText);
    QString error;
    // signatureFile joins the folder and the rest without a separator, so programFolder has to end
    // with one. Key 7 gives "unterschriften/unterschrift7.jpg" below it, and a later signature for
    // the same sender replaces that file.
    if (!notella::storeSignature(file, image, notella::signatureFile(environment().programFolder, key),
                                 &error)) {
        d.error(QCoreApplication::applicationName(),
                QStringLiteral("Die Unterschrift konnte nicht gespeichert werden: ") + error);
        return;
    }
    d.showMessage(SignatureDoneText);
}
