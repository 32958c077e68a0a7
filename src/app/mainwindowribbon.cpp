#include "mainwindowribbon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

namespace notella
{

namespace
{

QWidget *addPage(QTabWidget *tabs, const QString &objectName, const QString &title)
{
    auto *page = new QWidget(tabs);
    page->setObjectName(objectName);
    page->setAccessibleName(title);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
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
    if (!hint.isEmpty()) {
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setAccessibleDescription(hint);
    }
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(84);
    button->setEnabled(false);
    auto *layout = static_cast<QHBoxLayout *>(page->layout());
    layout->insertWidget(layout->count() - 1, button); // before the closing stretch
    return button;
}

QIcon themed(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

} // namespace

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
    QFont captionFont = r.caption->font();
    captionFont.setBold(true);
    r.caption->setFont(captionFont);
    r.tabs->setCornerWidget(r.caption, Qt::TopLeftCorner);

    QWidget *menu = addPage(r.tabs, QStringLiteral("pageMenue"), QStringLiteral("Menü"));
    r.neu = addButton(
        menu, QStringLiteral("btnNeu"), QStringLiteral("Neu"),
        QStringLiteral("Leert alle Eingaben, speichert eventuell geöffnete Dokumente ab und beginnt "
                       "ein neues Dokument."),
        themed("document-new", QStyle::SP_FileIcon));
    r.laden = addButton(menu, QStringLiteral("btnLaden"), QStringLiteral("Laden"),
                        QStringLiteral("Öffnet den Dialog zum Laden eines schon gespeicherten Dokumentes."),
                        themed("document-open", QStyle::SP_DialogOpenButton));
    r.speichern = addButton(menu, QStringLiteral("btnSpeichern"), QStringLiteral("Speichern"),
                            QStringLiteral("Speichert das aktuell geöffnete Dokument ab."),
                            themed("document-save", QStyle::SP_DialogSaveButton));
    r.drucken =
        addButton(menu, QStringLiteral("btnDrucken"), QStringLiteral("Drucken"),
                  QStringLiteral("Öffnet den Druckvorschaudialog in dem das Dokument in verschiedenen "
                                 "Designs gedruckt werden kann."),
                  themed("document-print", QStyle::SP_FileDialogContentsView));
    r.umschlaege = addButton(menu, QStringLiteral("btnUmschlaege"), QStringLiteral("Umschläge drucken"),
                             QStringLiteral("Öffnet den Druckvorschaudialog für verschiedene Umschläge."),
                             themed("mail-message", QStyle::SP_FileDialogListView));
    r.rechtschreibung =
        addButton(menu, QStringLiteral("btnRechtschreibung"), QStringLiteral("Rechtschreibprüfung"),
                  QStringLiteral("Überprüft den eingegebenen Haupttext auf Fehler in der Rechtschreibung."),
                  themed("tools-check-spelling", QStyle::SP_DialogApplyButton));
    r.beenden =
        addButton(menu, QStringLiteral("btnBeenden"), QStringLiteral("Beenden"),
                  QStringLiteral("Speichert das eventuell geöffnete Dokument und beendet das Programm."),
                  themed("application-exit", QStyle::SP_DialogCloseButton));

    QWidget *admin = addPage(r.tabs, QStringLiteral("pageVerwaltungen"), QStringLiteral("Verwaltungen"));
    r.absenderadressen =
        addButton(admin, QStringLiteral("btnAbsenderadressen"), QStringLiteral("Absenderadressen"),
                  QStringLiteral("Öffnet die Verwaltung für die Adressen der Absender."),
                  themed("contact-new", QStyle::SP_DirHomeIcon));
    r.empfaengeradressen =
        addButton(admin, QStringLiteral("btnEmpfaengeradressen"), QStringLiteral("Empfängeradressen"),
                  QStringLiteral("Öffnet die Verwaltung für die Adressen der Empfänger."),
                  themed("x-office-address-book", QStyle::SP_DirLinkIcon));
    r.dokumente = addButton(admin, QStringLiteral("btnDokumente"), QStringLiteral("Dokumente"),
                            QStringLiteral("Öffnet die Verwaltung für die bisher gespeicherten Dokumente."),
                            themed("folder-documents", QStyle::SP_DirIcon));

    QWidget *settings =
        addPage(r.tabs, QStringLiteral("pageProgrammeinstellungen"), QStringLiteral("Programmeinstellungen"));
    r.druckerEinstellen =
        addButton(settings, QStringLiteral("btnDruckerEinstellen"), QStringLiteral("Drucker einstellen"),
                  QStringLiteral("Öffnet den Dialog zum Auswählen sowie zum Konfigurieren des Druckers."),
                  themed("printer", QStyle::SP_ComputerIcon));
    r.kontakteImportieren =
        addButton(settings, QStringLiteral("btnKontakteImportieren"), QStringLiteral("Kontakte importieren"),
                  QStringLiteral(
                      "Öffnet den Dialog zum Importieren von Kontaktadressen aus verschiedenen Quellmedien."),
                  themed("document-import", QStyle::SP_ArrowDown));
    r.logoAendern = addButton(
        settings, QStringLiteral("btnLogoAendern"), QStringLiteral("Logo ändern"),
        QStringLiteral("Öffnet den Dialog zum Einfügen bzw. zum Abändern des Logo für die Geschäftsvorlage."),
        themed("insert-image", QStyle::SP_DesktopIcon));
    r.updates = addButton(
        settings, QStringLiteral("btnUpdates"), QStringLiteral("auf Updates prüfen"),
        QStringLiteral(
            "Startet das integrierte Updateprogramm. (eine aktive Internetverbindung wird benötigt!)"),
        themed("system-software-update", QStyle::SP_BrowserReload));
    r.sicherungen = addButton(settings, QStringLiteral("btnSicherungen"), QStringLiteral("Sicherungen"),
                              QStringLiteral("Öffnet den Dialog zum Sichern der Programmdaten."),
                              themed("drive-harddisk", QStyle::SP_DriveHDIcon));
    r.kennwoerter =
        addButton(settings, QStringLiteral("btnKennwoerter"), QStringLiteral("Kennwörter"),
                  QStringLiteral("Legt eigene Kennwörter für die Datenbank und die Sicherungen fest."),
                  themed("dialog-password", QStyle::SP_DialogApplyButton));

    QWidget *help = addPage(r.tabs, QStringLiteral("pageHilfe"), QStringLiteral("Hilfe "));
    r.onlinehilfe = addButton(help, QStringLiteral("btnOnlinehilfe"), QStringLiteral("Onlinehilfe"),
                              QStringLiteral("Öffnet die in das Programm integrierte Onlinehilfe."),
                              themed("help-contents", QStyle::SP_DialogHelpButton));
    r.wartung = addButton(help, QStringLiteral("btnWartung"), QStringLiteral("Wartung"), QString(),
                          themed("utilities-terminal", QStyle::SP_MessageBoxWarning));

    r.tabs->setFixedHeight(r.tabs->sizeHint().height());
    return r;
}

} // namespace notella
