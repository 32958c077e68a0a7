/*
 * Lists the rows of `empfaenger` in an address book window and lets the user add, edit, delete,
 * import or take over recipients. Buttons and menu entries lead to the same methods, and those
 * that change the table directly end with refill so that the list follows. The edit dialog m_edit
 * and the import function come from outside; while either is unset, the actions that depend on it
 * do nothing, except that takeOver still closes the window.
 */
#include "tform3.h"

#include "startupstatus.h"
#include "tform_edit_emp.h"
#include "tivra.h"

#include <QAction>
#include <QToolButton>

namespace
{
const QString Select = QStringLiteral("SELECT id, firma,name,zusatz,strasse,ort,fon,fax FROM empfaenger");
// Passed on with the %d unfilled; it is the place for the key of the selected recipient.
const QString Delete = QStringLiteral("DELETE FROM empfaenger WHERE ID=%d");
} // namespace

TForm3::TForm3(QWidget *parent)
    : notella::AddressBookWindow(QStringLiteral("TForm3"), QStringLiteral("Kontaktverwaltung - Empfänger"),
                                 QStringLiteral("Empfängerverwaltung"), Select,
                                 {QStringLiteral("firma"), QStringLiteral("name")}, parent)
{
    notella::setStartupStatus(QStringLiteral("Lade Empfängeradressen ..."));

    m_btnNew = addButton(QStringLiteral("btnNeu"), QStringLiteral("Neuer Eintrag"),
                         QStringLiteral("Öffnet den Dialog zum Anlegen eines neuen Eintrages."));
    m_btnEdit = addButton(QStringLiteral("btnBearbeiten"), QStringLiteral("Eintrag bearbeiten"),
                          QStringLiteral("Öffnet den Dialog zum Ändern eines bestehendenen Eintrags."));
    m_btnDelete = addButton(QStringLiteral("btnLoeschen"), QStringLiteral("Eintrag löschen"),
                            QStringLiteral("Löscht den in der Liste ausgewählten Eintrag aus der Datenbank."));
    m_btnImport = addButton(
        QStringLiteral("btnImportieren"), QStringLiteral("Kontakte importieren"),
        QStringLiteral("Öffnet den Dialog zum Importieren von Kontaktadressen aus verschiedenen Quellmedien."));
    m_btnTakeOver = addButton(QStringLiteral("btnUebernehmen"), QStringLiteral("Übernehmen"),
                              QStringLiteral("Übernimmt den ausgewählten Eintrag in das aktuelle Schreiben."));
    m_btnClose = addButton(QStringLiteral("btnSchliessen"), QStringLiteral("Schliessen"),
                           QStringLiteral("Schließt diese Verwaltung und kehrt zum Hauptfenster zurück."));
    // Stays off until setImport supplies a function.
    m_btnImport->setEnabled(false);
    connect(m_btnNew, &QToolButton::clicked, this, &TForm3::newEntry);
    connect(m_btnEdit, &QToolButton::clicked, this, &TForm3::editEntry);
    connect(m_btnDelete, &QToolButton::clicked, this, &TForm3::deleteEntry);
    connect(m_btnImport, &QToolButton::clicked, this, &TForm3::runImport);
    connect(m_btnTakeOver, &QToolButton::clicked, this, &TForm3::takeOver);
    connect(m_btnClose, &QToolButton::clicked, this, &QDialog::reject);

    connect(addMenuItem(QStringLiteral("menuBearbeiten"), QStringLiteral("diesen Eintrag bearbeiten")),
            &QAction::triggered, this, &TForm3::editEntry);
    addMenuSeparator();
    connect(addMenuItem(QStringLiteral("menuLoeschen"), QStringLiteral("diesen Eintrag löschen")),
            &QAction::triggered, this, &TForm3::deleteEntry);
    connect(addMenuItem(QStringLiteral("menuAlleLoeschen"), QStringLiteral("Alle Einträge löschen")),
            &QAction::triggered, this, &TForm3::deleteAll);
}

void TForm3::setImport(std::function<void()> runImport)
{
    // Inside this method runImport is the parameter, which hides the method of the same name.
    m_import = std::move(runImport);
    // Tests the member, because the parameter has just been moved from. An empty function switches
    // the button off again.
    m_btnImport->setEnabled(bool(m_import));
}

QAbstractButton *TForm3::importButton() const
{
    return m_btnImport;
}

void TForm3::newEntry()
{
    if (!m_edit)
        return;
    // The dialog is shared with editEntry and takeOver, so an earlier recipient may still be in
    // its fields.
    m_edit->clearFields();
    m_edit->exec();
    refill();
}

void TForm3::editEntry()
{
    if (!m_edit)
        return;
    // The key is read inside the callback, directly before the dialog opens on that recipient.
    runEditKeepingRow([this] {
        m_edit->load(selectedKey());
        m_edit->exec();
    });
}

void TForm3::deleteEntry()
{
    deleteSelected(Delete);
}

void TForm3::deleteAll()
{
    // Without a database nothing is sent, but the list is still refilled. Only db_MYSQL gets the
    // plain statement; every other type gets the Access form.
    if (TTivra *tivra = environment().tivra) {
        // "DELETE *" is Access syntax only; a server takes the plain form.
        tivra->DB_Command(tivra->DBType() == db_MYSQL ? QStringLiteral("DELETE FROM empfaenger")
                                                      : QStringLiteral("DELETE * FROM empfaenger"));
    }
    refill();
}

void TForm3::runImport()
{
    // The button is disabled in this case, but the method can also be called directly.
    if (!m_import)
        return;
    m_import();
    refill();
}

void TForm3::takeOver()
{
    // Loaded before accept(), so the recipient is already in the fields of m_edit when the
    // caller's exec() returns.
    if (m_edit)
        m_edit->load(selectedKey());
    accept();
}
