/*
 * Builds the ribbon, a tab widget with four pages of icon buttons, and returns pointers to its
 * parts in one struct. Each page is a row that ends in a stretch, and new buttons go in before
 * that stretch, so they stand at the left in the order of the calls. A button starts disabled; the
 * code that gives it an action enables it, as MainWindow's wiring methods do. The height is fixed
 * at the very end, once the pages are filled.
 */
#include "mainwindowribbon.h"

#include "qticons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace notella
{

namespace
{

// Creates a page and appends it to the tabs, so the order of the calls is the order of the tabs.
// The page must get its buttons through addButton, which depends on the layout set up here.
QWidget *addPage(QTabWidget *tabs, const QString &objectName, const QString &title)
{
    auto *page = new QWidget(tabs);
    page->setObjectName(objectName);
    page->setAccessibleName(title);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    // Takes up the spare width, so the buttons stay packed at the left instead of spreading across
    // the page.
    layout->addStretch();
    tabs->addTab(page, title);
    return page;
}

QToolButton *addButton(QWidget *page, const QString &objectName, const QString &caption, const QString &hint,
                       const QIcon &icon)
{
    auto *button = new QToolButton(page);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setAccessibleName(caption);
    // With an empty hint the tool tip, the status tip and the accessible description stay unset.
    // The maintenance button is the one built this way.
    if (!hint.isEmpty()) {
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setAccessibleDescription(hint);
    }
    button->setIcon(icon);
    button->setIconSize(kRibbonIconSize);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // Short captions such as "Neu" still get 84 pixels, which evens out the row, while a long
    // caption may make its button wider.
    button->setMinimumWidth(84);
    // Keeps a button without an action visibly unavailable. Connecting it is therefore not enough:
    // the wiring code must also call setEnabled(true), or clicks have no effect.
    button->setEnabled(false);
    // The cast is not checked at run time, so page must come from addPage, which installs a
    // QHBoxLayout. A page with no layout or another kind of layout would lead to undefined
    // behaviour here.
    auto *layout = static_cast<QHBoxLayout *>(page->layout());
    // count() includes the stretch: the first button finds 1 and goes to index 0, the second finds
    // 2 and goes to index 1, and the stretch stays last.
    layout->insertWidget(layout->count() - 1, button); // before the closing stretch
    return button;
}

} // namespace

// The widgets belong to their Qt parents, in the end to the given parent, so the returned struct
// owns nothing and its pointers are valid only as long as the tab widget lives.
MainRibbon buildMainRibbon(QWidget *parent)
{
    MainRibbon r;
    r.tabs = new QTabWidget(parent);
    r.tabs->setObjectName(QStringLiteral("ribbon"));
    r.tabs->setAccessibleName(QStringLiteral("Notella"));
    r.tabs->setDocumentMode(true);
    r.caption = new QLabel(QStringLiteral("Notella"), r.tabs);
    r.caption->setObjectName(QStringLiteral("ribbonCaption"));
    r.caption->setAccessibleName(r.caption->text());
    r.caption->setContentsMargins(8, 0, 12, 0);
    // font() returns a copy, so the bold version has no effect until setFont puts it back.
    // Starting from the label's own font keeps its family and size.
    QFont captionFont = r.caption->font();
    captionFont.setBold(true);
    r.caption->setFont(captionFont);
    // A corner widget shares the row of the tab bar, so the caption stands left of the first tab
    // and takes no extra row.
    r.tabs->setCornerWidget(r.caption, Qt::TopLeftCorner);

    QWidget *menu = addPage(r.tabs, QStringLiteral("pageMenue"), QStringLiteral("Menü"));
    r.neu = addButton(
        menu, QStringLiteral("btnNeu"), QStringLiteral("Neu"),
        QStringLiteral("Leert alle Eingaben, speichert eventuell geöffnete Dokumente ab und beginnt "
                       "ein neues Dokument."),
        themeIcon(QStringLiteral("document-new")));
    // MainWindow connects this button and dokumente on the next page to the same archive window,
    // so a change of wiring has to consider both.
    r.laden = addButton(menu, QStringLiteral("btnLaden"), QStringLiteral("Laden"),
                        QStringLiteral("Öffnet den Dialog zum Laden eines schon gespeicherten Dokumentes."),
                        themeIcon(QStringLiteral("document-open")));
    r.speichern = addButton(menu, QStringLiteral("btnSpeichern"), QStringLiteral("Speichern"),
                            QStringLiteral("Speichert das aktuell geöffnete Dokument ab."),
                            themeIcon(QStringLiteral("document-save")));
    r.drucken =
        addButton(menu, QStringLiteral("btnDrucken"), QStringLiteral("Drucken"),
                  QStringLiteral("Öffnet den Druckvorschaudialog in dem das Dokument in verschiedenen "
                                 "Designs gedruckt werden kann."),
                  themeIcon(QStringLiteral("document-print")));
    r.umschlaege = addButton(menu, QStringLiteral("btnUmschlaege"), QStringLiteral("Umschläge drucken"),
                             QStringLiteral("Öffnet den Druckvorschaudialog für verschiedene Umschläge."),
                             themeIcon(QStringLiteral("mail-message")));
    r.rechtschreibung =
        addButton(menu, QStringLiteral("btnRechtschreibung"), QStringLiteral("Rechtschreibprüfung"),
                  QStringLiteral("Überprüft den eingegebenen Haupttext auf Fehler in der Rechtschreibung."),
                  themeIcon(QStringLiteral("tools-check-spelling")));
    r.beenden =
        addButton(menu, QStringLiteral("btnBeenden"), QStringLiteral("Beenden"),
                  QStringLiteral("Speichert das eventuell geöffnete Dokument und beendet das Programm."),
                  themeIcon(QStringLiteral("application-exit")));

    QWidget *admin = addPage(r.tabs, QStringLiteral("pageVerwaltungen"), QStringLiteral("Verwaltungen"));
    r.absenderadressen =
        addButton(admin, QStringLiteral("btnAbsenderadressen"), QStringLiteral("Absenderadressen"),
                  QStringLiteral("Öffnet die Verwaltung für die Adressen der Absender."),
                  themeIcon(QStringLiteral("user-identity")));
    r.empfaengeradressen =
        addButton(admin, QStringLiteral("btnEmpfaengeradressen"), QStringLiteral("Empfängeradressen"),
                  QStringLiteral("Öffnet die Verwaltung für die Adressen der Empfänger."),
                  themeIcon(QStringLiteral("x-office-address-book")));
    r.dokumente = addButton(admin, QStringLiteral("btnDokumente"), QStringLiteral("Dokumente"),
                            QStringLiteral("Öffnet die Verwaltung für die bisher gespeicherten Dokumente."),
                            themeIcon(QStringLiteral("folder-documents")));

    QWidget *settings =
        addPage(r.tabs, QStringLiteral("pageProgrammeinstellungen"), QStringLiteral("Programmeinstellungen"));
    r.druckerEinstellen =
        addButton(settings, QStringLiteral("btnDruckerEinstellen"), QStringLiteral("Drucker einstellen"),
                  QStringLiteral("Öffnet den Dialog zum Auswählen sowie zum Konfigurieren des Druckers."),
                  themeIcon(QStringLiteral("printer")));
    r.kontakteImportieren =
        addButton(settings, QStringLiteral("btnKontakteImportieren"), QStringLiteral("Kontakte importieren"),
                  QStringLiteral(
                      "Öffnet den Dialog zum Importieren von Kontaktadressen aus verschiedenen Quellmedien."),
                  themeIcon(QStringLiteral("document-import")));
    r.logoAendern = addButton(
        settings, QStringLiteral("btnLogoAendern"), QStringLiteral("Logo ändern"),
        QStringLiteral("Öffnet den Dialog zum Einfügen bzw. zum Abändern des Logo für die Geschäftsvorlage."),
        themeIcon(QStringLiteral("insert-image")));
    r.updates = addButton(
        settings, QStringLiteral("btnUpdates"), QStringLiteral("auf Updates prüfen"),
        QStringLiteral(
            "Startet das integrierte Updateprogramm. (eine aktive Internetverbindung wird benötigt!)"),
        themeIcon(QStringLiteral("view-refresh")));
    r.sicherungen = addButton(settings, QStringLiteral("btnSicherungen"), QStringLiteral("Sicherungen"),
                              QStringLiteral("Öffnet den Dialog zum Sichern der Programmdaten."),
                              themeIcon(QStringLiteral("drive-harddisk")));
    r.kennwoerter =
        addButton(settings, QStringLiteral("btnKennwoerter"), QStringLiteral("Kennwörter"),
                  QStringLiteral("Legt eigene Kennwörter für die Datenbank und die Sicherungen fest."),
                  themeIcon(QStringLiteral("dialog-password")));

    QWidget *help = addPage(r.tabs, QStringLiteral("pageHilfe"), QStringLiteral("Hilfe "));
    r.onlinehilfe = addButton(help, QStringLiteral("btnOnlinehilfe"), QStringLiteral("Onlinehilfe"),
                              QStringLiteral("Öffnet die in das Programm integrierte Onlinehilfe."),
                              themeIcon(QStringLiteral("help-contents")));
    r.wartung = addButton(help, QStringLiteral("btnWartung"), QStringLiteral("Wartung"), QString(),
                          themeIcon(QStringLiteral("utilities-terminal")));

    // Has to follow the last addButton call, because the size hint depends on what the pages
    // contain. A taller button added after this line would not raise the height, and the fixed
    // value also keeps the ribbon from growing with the window.
    r.tabs->setFixedHeight(r.tabs->sizeHint().height());
    return r;
}

} // namespace notella
