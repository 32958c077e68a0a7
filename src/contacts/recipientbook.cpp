/*
 * Supplies the shared address book window with the SQL, buttons and menu entries for the
 * `empfaenger` table and ties them to the handlers below. The handlers work on the selected row's
 * key and leave the form itself to the dialog in m_edit, so without setEditDialog() creating and
 * editing do nothing. Creating, importing and deleting everything end in refill(), while editing
 * runs inside runEditKeepingRow(). takeOver() closes the window as accepted and leaves the chosen
 * recipient in the dialog's fields for the caller.
 */
#include "recipientbook.h"

#include "addresseditdialog.h"
#include "startupstatus.h"
#include "tivra.h"

#include <QAction>
#include <QToolButton>

namespace
{
// The list does not fetch `anrede`, so the handlers pass only the key to the edit dialog, not the
// texts of the row.
const QString Select = QStringLiteral("SELECT id, firma,name,zusatz,strasse,ort,fon,fax FROM empfaenger");
const QString Delete = QStringLiteral("DELETE FROM empfaenger WHERE ID=%d");
} // namespace

RecipientBook::RecipientBook(QWidget *parent)
    : notella::AddressBookWindow(QStringLiteral("RecipientBook"),
                                 QStringLiteral("Kontaktverwaltung - Empfänger"),
                                 QStringLiteral("Empfängerverwaltung"), Select,
                                 {QStringLiteral("firma"), QStringLiteral("name")}, parent)
{
    notella::setStartupStatus(QStringLiteral("Lade Empfängeradressen ..."));

    m_btnNew = addButton(QStringLiteral("btnNeu"), QStringLiteral("Neuer Eintrag"),
                         QStringLiteral("Öffnet den Dialog zum Anlegen eines neuen Eintrages."));
    m_btnEdit = addButton(QStringLiteral("btnBearbeiten"), QStringLiteral("Eintrag bearbeiten"),
                          QStringLiteral("Öffnet den Dialog zum Ändern eines bestehenden Eintrags."));
    m_btnDelete =
        addButton(QStringLiteral("btnLoeschen"), QStringLiteral("Eintrag löschen"),
                  QStringLiteral("Löscht den in der Liste ausgewählten Eintrag aus der Datenbank."));
    m_btnImport = addButton(
        QStringLiteral("btnImportieren"), QStringLiteral("Kontakte importieren"),
        QStringLiteral(
            "Öffnet den Dialog zum Importieren von Kontaktadressen aus verschiedenen Quellmedien."));
    m_btnTakeOver =
        addButton(QStringLiteral("btnUebernehmen"), QStringLiteral("Übernehmen"),
                  QStringLiteral("Übernimmt den ausgewählten Eintrag in das aktuelle Schreiben."));
    m_btnClose = addButton(QStringLiteral("btnSchliessen"), QStringLiteral("Schließen"),
                           QStringLiteral("Schließt diese Verwaltung und kehrt zum Hauptfenster zurück."));
    // No import function exists yet at this point; setImport() enables the button.
    m_btnImport->setEnabled(false);
    connect(m_btnNew, &QToolButton::clicked, this, &RecipientBook::newEntry);
    connect(m_btnEdit, &QToolButton::clicked, this, &RecipientBook::editEntry);
    connect(m_btnDelete, &QToolButton::clicked, this, &RecipientBook::deleteEntry);
    connect(m_btnImport, &QToolButton::clicked, this, &RecipientBook::runImport);
    connect(m_btnTakeOver, &QToolButton::clicked, this, &RecipientBook::takeOver);
    connect(m_btnClose, &QToolButton::clicked, this, &QDialog::reject);

    connect(addMenuItem(QStringLiteral("menuBearbeiten"), QStringLiteral("diesen Eintrag bearbeiten")),
            &QAction::triggered, this, &RecipientBook::editEntry);
    addMenuSeparator();
    connect(addMenuItem(QStringLiteral("menuLoeschen"), QStringLiteral("diesen Eintrag löschen")),
            &QAction::triggered, this, &RecipientBook::deleteEntry);
    connect(addMenuItem(QStringLiteral("menuAlleLoeschen"), QStringLiteral("Alle Einträge löschen")),
            &QAction::triggered, this, &RecipientBook::deleteAll);
}

void RecipientBook::setImport(std::function<void()> runImport)
{
    m_import = std::move(runImport);
    // The member is tested, not the parameter, which has been moved from by now. An empty function
    // disables the button again.
    m_btnImport->setEnabled(bool(m_import));
}

QAbstractButton *RecipientBook::importButton() const
{
    return m_btnImport;
}

void RecipientBook::newEntry()
{
    if (!m_edit)
        return;
    // The same dialog object also serves editing and take-over, so what an earlier load left in it
    // has to go first.
    m_edit->clearFields();
    m_edit->exec();
    refill();
}

void RecipientBook::editEntry()
{
    if (!m_edit)
        return;
    // exec() blocks until the dialog closes, so loading and editing are both over when the lambda
    // returns.
    runEditKeepingRow([this] {
        m_edit->load(selectedKey());
        m_edit->exec();
    });
}

void RecipientBook::deleteEntry()
{
    deleteSelected(Delete);
}

void RecipientBook::deleteAll()
{
    if (TTivra *tivra = environment().tivra) {
        // "DELETE *" is Access syntax only; a server takes the plain form.
        tivra->DB_Command(tivra->DBType() == db_MYSQL ? QStringLiteral("DELETE FROM empfaenger")
                                                      : QStringLiteral("DELETE * FROM empfaenger"));
    }
    refill();
}

void RecipientBook::runImport()
{
    if (!m_import)
        return;
    // The list is read again as soon as this returns, so the function must finish its import
    // before returning.
    m_import();
    refill();
}

void RecipientBook::takeOver()
{
    // Loading comes before accept(), so the record is filled when the caller sees the result.
    if (m_edit)
        m_edit->load(selectedKey());
    accept();
}
