#pragma once
// What the sender and the recipient book share: the list window with its
// button bar, list, context menu and status bar, and small helpers of the two
// edit dialogs.

#include "lockkeys.h"
#include "storedlines.h"
#include "tivratypes.h"

#include <functional>
#include <optional>
#include <QDialog>
#include <QList>
#include <QString>
#include <utility>

class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class TTivra;
class TTivraListView;

namespace notella
{

class ClockStatusPanels;
class ColumnFit;

// What an address book needs of the rest of the program; the main window
// fills it in, because this library cannot know the main window or the session.
struct AddressBookEnvironment {
    TTivra *tivra = nullptr; // the main connection
    QString programFolder;   // with its trailing separator; the signatures lie below it
    // The states of the lock keys; empty, or nullopt, where the platform does not tell.
    LockKeysSource lockKeys;
};

// Enter in a line edit or a combo box moves on to the next field, as Tab does;
// multi-line boxes keep Enter for their line breaks.
void installEnterAsTab(QWidget *dialog);

// A typed double quote becomes two apostrophes in the stored data.
QString replaceQuotes(const QString &text);

// The hidden key of an edit dialog: nullopt when it is empty, -1 when it is no number.
std::optional<qint64> hiddenKey(const QString &text);

// The statements that store an address book entry, every value as a quoted
// literal for the connection's kind.
using ColumnValues = QList<std::pair<QString, QString>>;
QString insertStatement(const QString &table, const ColumnValues &values, TTivraTyp kind);
QString updateStatement(const QString &table, const ColumnValues &values, qint64 key, TTivraTyp kind);

// Shown when a save statement fails; the dialog stays open with what was typed.
QString saveFailedText(const TTivra *tivra);

// The list window of an address book. The two books add their buttons and
// their actions; the list, its refilling and re-selection live here.
class AddressBookWindow : public QDialog
{
    Q_OBJECT
public:
    void setEnvironment(AddressBookEnvironment environment);
    const AddressBookEnvironment &environment() const { return m_env; }

    TTivraListView *list() const { return m_list; }
    QMenu *contextMenu() const { return m_menu; }
    QLabel *header() const { return m_header; }
    QLabel *dateLabel() const;

    // Empties the list and fills it again from the database.
    void refill();
    // The key of the selected row, -1 when none is selected since the last fill.
    int selectedKey() const;
    bool hasSelectedRow() const;

protected:
    AddressBookWindow(const QString &objectName, const QString &caption, const QString &headerText,
                      const QString &listSelect, const QStringList &sortColumns, QWidget *parent);

    QToolButton *addButton(const QString &objectName, const QString &caption, const QString &hint);
    QAction *addMenuItem(const QString &objectName, const QString &text);
    void addMenuSeparator();

    // Runs an edit: remembers the displayed key of the focused row, runs the
    // dialog, refills and selects that row again when it is still listed.
    void runEditKeepingRow(const std::function<void()> &openDialog);
    // Deletes the selected row with the given statement template, then refills.
    void deleteSelected(const QString &deleteTemplate);

    virtual void takeOver() = 0;
    virtual void deleteEntry() = 0;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AddressBookEnvironment m_env;
    QString m_select;
    QStringList m_sortColumns; // listed in German order
    QLabel *m_header;
    QTabWidget *m_bar;
    QWidget *m_page;
    TTivraListView *m_list;
    ColumnFit *m_fit;
    QMenu *m_menu;
    ClockStatusPanels *m_statusPanels;
};

} // namespace notella
