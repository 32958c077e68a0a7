/*
 * Builds the list window that the address books derive from, together with the text helpers their
 * edit dialogs store entries with. The constructor lays out the widgets; the deriving class then
 * adds its buttons and menu items and supplies takeOver and deleteEntry. The environment has to be
 * set before the window is first shown, because showing it fills the list through that connection.
 * Edits and deletions both end in refill, so the rows come from the database again and are not
 * patched in place.
 */
#include "addressbook.h"

#include "columnfit.h"
#include "germanorder.h"
#include "qtdeletekey.h"
#include "qticons.h"
#include "qtstatuspanel.h"
#include "sqlquote.h"
#include "sqlstrings.h"
#include "tivra.h"
#include "tivralistview.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace notella
{

namespace
{

// The eight columns both books list, with their captions and widths.
const QStringList ListColumns = {QStringLiteral("id"),     QStringLiteral("firma"),   QStringLiteral("name"),
                                 QStringLiteral("zusatz"), QStringLiteral("strasse"), QStringLiteral("ort"),
                                 QStringLiteral("fon"),    QStringLiteral("fax")};
const QStringList ListCaptions = {QStringLiteral("Eintrag"), QStringLiteral("Firmenname"),
                                  QStringLiteral("Name"),    QStringLiteral("Zusatz"),
                                  QStringLiteral("Straße"),  QStringLiteral("Ort"),
                                  QStringLiteral("Telefon"), QStringLiteral("Telefax")};
// The three lists belong together by position: the third column is "name", captioned "Name", 150
// wide. A column added to one needs an entry at the same place in the others and in the select of
// each book.
const QList<int> ListWidths = {80, 150, 150, 100, 150, 150, 120, 120};

// Turns Enter into Tab for the widgets it is installed on. One instance serves all fields of a
// dialog, since it keeps no state.
class EnterAsTab : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // The Tab press goes to the same widget and so passes through this filter again; it is no
        // Enter, so it gets through and the widget moves the focus on.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &tab);
        // Swallows the Enter. Otherwise it would travel up to the QDialog, which presses its
        // default button.
        return true;
    }
};

} // namespace

void installEnterAsTab(QWidget *dialog)
{
    // The dialog owns the filter as its parent, so both live equally long.
    auto *filter = new EnterAsTab(dialog);
    // The search covers nested children but runs just once: fields created after this call keep
    // their usual Enter.
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        edit->installEventFilter(filter);
    for (QComboBox *combo : dialog->findChildren<QComboBox *>())
        combo->installEventFilter(filter);
}

QString replaceQuotes(const QString &text)
{
    // replace works in place, so it needs a copy. 5" Rohr becomes 5'' Rohr; a second pass finds no
    // double quote and changes nothing, which lets a failed save be repeated on the same text.
    QString out = text;
    return out.replace(u'"', QStringLiteral("''"));
}

std::optional<qint64> hiddenKey(const QString &text)
{
    // Tested before trimming: blanks alone are not an empty key but an unreadable one. So "" gives
    // nullopt, " 12 " gives 12, and both "  " and "abc" give -1.
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 key = text.trimmed().toLongLong(&ok);
    return ok ? key : -1;
}

QString insertStatement(const QString &table, const ColumnValues &values, TTivraTyp kind)
{
    QStringList columns;
    QStringList literals;
    // One loop fills both lists, which keeps each literal at the position of its column. Only the
    // values are quoted; table and column names go in as they are, so callers must pass fixed
    // names.
    for (const auto &[column, value] : values) {
        columns << column;
        literals << SqlQuote::literal(value, kind);
    }
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           literals.join(QStringLiteral(", ")) + u')';
}

QString updateStatement(const QString &table, const ColumnValues &values, qint64 key, TTivraTyp kind)
{
    // For key 7 the text ends in WHERE id=7, which limits the update to that one entry. The key
    // goes in as a number, without quotes.
    QStringList assignments;
    for (const auto &[column, value] : values)
        assignments << column + u'=' + SqlQuote::literal(value, kind);
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
           assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id=") + QString::number(key);
}

QString saveFailedText(const TTivra *tivra)
{
    QString text =
        QStringLiteral("Der Eintrag konnte nicht gespeichert werden. Ihre Eingaben bleiben erhalten.");
    // The database's own message follows after a blank line when there is one. Without a
    // connection the general sentence stands alone.
    if (tivra && tivra->DBConnection() && !tivra->DBConnection()->LastError.msg.isEmpty())
        text += QStringLiteral("\n\n") + tivra->DBConnection()->LastError.msg;
    return text;
}

AddressBookWindow::AddressBookWindow(const QString &objectName, const QString &caption,
                                     const QString &headerText, const QString &listSelect,
                                     const QStringList &sortColumns, QWidget *parent)
    : QDialog(parent), m_select(listSelect), m_sortColumns(sortColumns)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setAccessibleName(caption);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowState(Qt::WindowMaximized);
    resize(1100, 700);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QLabel(headerText, this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setAccessibleName(headerText);
    QFont headerFont = m_header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.4);
    m_header->setFont(headerFont);
    m_header->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_header);

    m_bar = new QTabWidget(this);
    m_bar->setObjectName(QStringLiteral("buttonBar"));
    m_bar->setAccessibleName(QStringLiteral("Schaltflächen"));
    m_page = new QWidget(m_bar);
    m_page->setObjectName(QStringLiteral("pageStandard"));
    m_page->setAccessibleName(QStringLiteral("Standard"));
    auto *pageLayout = new QHBoxLayout(m_page);
    pageLayout->setContentsMargins(6, 4, 6, 4);
    pageLayout->setSpacing(4);
    pageLayout->addStretch();
    m_bar->addTab(m_page, QStringLiteral("Standard"));
    // The fixed height keeps the bar from growing; the list, added with stretch 1, takes the
    // remaining room.
    m_bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_bar);

    m_list = new TTivraListView(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setAccessibleName(QStringLiteral("Adressliste"));
    m_list->SetGridLines(true);
    m_list->setMouseTracking(true);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // deleteEntry is pure virtual here. The call sits in a lambda that runs on a key press, when
    // the deriving class is fully built.
    notella::onDeleteKey(m_list, [this] { deleteEntry(); });
    m_fit = new ColumnFit(m_list);
    layout->addWidget(m_list, 1);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("contextMenu"));
    // The signal comes only under the custom context menu policy set above. Its position is
    // relative to the viewport, while popup wants screen coordinates.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_list->viewport()->mapToGlobal(pos)); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (hasSelectedRow())
            takeOver();
    });

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setAccessibleName(QStringLiteral("Statuszeile"));
    bar->setSizeGripEnabled(false);
    using Panel = ClockStatusPanels::Panel;
    // The lambda looks into m_env each time it is asked, because the environment arrives only
    // after construction. Until then, or without a source, it answers nullopt.
    m_statusPanels = new ClockStatusPanels(
        bar, {Panel::Num, Panel::Caps, Panel::Scroll, Panel::Date}, ClockStatusPanels::Look::Centred,
        [this] { return m_env.lockKeys ? m_env.lockKeys() : std::nullopt; });
    layout->addWidget(bar);
    m_statusPanels->update();
}

QLabel *AddressBookWindow::dateLabel() const
{
    return m_statusPanels->panel(ClockStatusPanels::Panel::Date);
}

// The list keeps its own reference to the connection, so a new environment has to be passed on to
// it as well.
void AddressBookWindow::setEnvironment(AddressBookEnvironment environment)
{
    m_env = std::move(environment);
    m_list->SetTivra(m_env.tivra);
}

namespace
{
// The bar's icons by button, shared by the sender and the recipient book.
QIcon barIcon(const QString &objectName)
{
    // Keyed by the object name that addButton receives: a button that is renamed or added needs
    // its entry here to get an icon.
    static const QHash<QString, QString> names = {
        {QStringLiteral("btnNeu"), QStringLiteral("list-add")},
        {QStringLiteral("btnUnterschrift"), QStringLiteral("document-sign")},
        {QStringLiteral("btnBearbeiten"), QStringLiteral("document-edit")},
        {QStringLiteral("btnLoeschen"), QStringLiteral("edit-delete")},
        {QStringLiteral("btnImportieren"), QStringLiteral("document-import")},
        {QStringLiteral("btnUebernehmen"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("btnSchliessen"), QStringLiteral("window-close")},
    };
    return notella::themeIcon(names.value(objectName));
}
} // namespace

QToolButton *AddressBookWindow::addButton(const QString &objectName, const QString &caption,
                                          const QString &hint)
{
    return notella::addRibbonButton(m_page, objectName, caption, hint, barIcon(objectName));
}

QAction *AddressBookWindow::addMenuItem(const QString &objectName, const QString &text)
{
    QAction *action = m_menu->addAction(text);
    action->setObjectName(objectName);
    return action;
}

void AddressBookWindow::addMenuSeparator()
{
    m_menu->addSeparator();
}

void AddressBookWindow::refill()
{
    // The ordering is written for the kind of database and appended to m_select, which therefore
    // must not bring one of its own. Without a connection the Access form is used.
    const QString order =
        GermanOrder::orderBy(m_sortColumns, m_env.tivra ? m_env.tivra->DBType() : db_MSAccess);
    m_list->LoadSQL(m_select + order, ListWidths, ListColumns, ListCaptions, QStringLiteral("id"));
    // Fitted after every load, since LoadSQL is handed the fixed widths each time.
    m_fit->fit();
}

int AddressBookWindow::selectedKey() const
{
    return m_list->GetSelItem();
}

bool AddressBookWindow::hasSelectedRow() const
{
    return !m_list->selectedItems().isEmpty();
}

void AddressBookWindow::runEditKeepingRow(const std::function<void()> &openDialog)
{
    const QTreeWidgetItem *focused = m_list->currentItem();
    // The text is copied before the dialog runs, because the refill replaces the row items and the
    // pointer would no longer be valid.
    const std::optional<QString> caption = focused ? std::optional<QString>(focused->text(0)) : std::nullopt;
    openDialog();
    refill();
    if (!caption)
        return;
    // Looks for the first row with the same text in column 0. If "12" was focused and is still
    // listed, it is selected, scrolled to and focused; if it is gone, no row is chosen here.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->text(0) == *caption) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
            m_list->setFocus();
            return;
        }
    }
}

void AddressBookWindow::deleteSelected(const QString &deleteTemplate)
{
    // Without a selected row the key would be -1, so nothing is run.
    if (!hasSelectedRow())
        return;
    TTivraSQLStrings statement;
    statement.SetTivra(m_env.tivra);
    statement.SetSQLTyp(st_COMMAND);
    statement.SetSQLString({deleteTemplate});
    // The key is handed over as the argument for the template. The refill follows whatever the
    // statement returns, so the list shows what the database holds.
    statement.LoadSQL({selectedKey()});
    refill();
}

void AddressBookWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, so a book that is opened again lists the current entries. The panels
    // started here are stopped again in hideEvent.
    refill();
    m_statusPanels->start();
}

void AddressBookWindow::hideEvent(QHideEvent *event)
{
    m_statusPanels->stop();
    QDialog::hideEvent(event);
}

} // namespace notella
