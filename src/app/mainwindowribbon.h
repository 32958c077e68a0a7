#pragma once
// The ribbon of the main window: four pages of command buttons. Buttons whose
// command is not built yet are created disabled; their owner enables and
// connects them.

class QLabel;
class QTabWidget;
class QToolButton;
class QWidget;

namespace notella
{

struct MainRibbon {
    QTabWidget *tabs = nullptr;
    QLabel *caption = nullptr; // "Notella"

    // "Menü"
    QToolButton *neu = nullptr;
    QToolButton *laden = nullptr;
    QToolButton *speichern = nullptr; // also Ctrl+S (the main window's shortcut clicks it)
    QToolButton *drucken = nullptr;
    QToolButton *umschlaege = nullptr;
    QToolButton *rechtschreibung = nullptr;
    QToolButton *beenden = nullptr;
    // "Verwaltungen"
    QToolButton *absenderadressen = nullptr;
    QToolButton *empfaengeradressen = nullptr;
    QToolButton *dokumente = nullptr;
    // "Programmeinstellungen"
    QToolButton *druckerEinstellen = nullptr;
    QToolButton *kontakteImportieren = nullptr;
    QToolButton *logoAendern = nullptr;
    QToolButton *updates = nullptr;
    QToolButton *sicherungen = nullptr;
    QToolButton *kennwoerter = nullptr;
    // "Hilfe "
    QToolButton *onlinehilfe = nullptr; // also F1
    QToolButton *wartung = nullptr;
};

// Builds the ribbon as a child of parent; every button is disabled.
MainRibbon buildMainRibbon(QWidget *parent);

} // namespace notella
