/*
 * Fills a tree widget, used as a flat table, from a recordset or from the table and view names of
 * a connection, and reports the key of the selected line by signal. The SELECT variants end in one
 * function that empties the list, runs the query, sets up the columns and then appends the rows;
 * m_columnNames and m_keyColumn, set on the way, decide how later rows, keys and header clicks are
 * read. The key text lies one column after the last visible one. Line colours belong to row
 * numbers, are dropped at each reset and reach the screen through the delegate.
 */
#include "tivralistview.h"

#include "dialogs.h"
#include "formatrules.h"
#include "sqlstrings.h"
#include "tivra.h"

#include <algorithm>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMetaMethod>
#include <QPainter>
#include <QStyledItemDelegate>

// Draws the line colours and the grid. The colours are looked up at paint
// time, so records added after a load show at the next repaint.
class TivraListViewDelegate : public QStyledItemDelegate
{
public:
    // The view is also the parent, which ties the delegate's life to it: setItemDelegate takes no
    // ownership, and m_view cannot dangle while the delegate paints.
    explicit TivraListViewDelegate(TTivraListView *view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!m_view->m_gridLines)
            return;
        // Drawn after the cell, or its background would cover the lines. A cell draws just its
        // right and bottom edge, so neighbours share one line instead of doubling it. Save and
        // restore keep the pen from leaking into the next cell.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // In list order, so that a later record for the same line wins.
        for (const TLVLineColor &c : m_view->m_lineColors) {
            // Matches by position, not by item: LineNr 0 is the first line, and a colour stays at
            // its number whatever line stands there.
            if (c.LineNr != index.row())
                continue;
            // The two colours are applied separately. A record with only a text colour keeps the
            // background that an earlier record gave the same line.
            if (c.LineBGColor.isValid())
                option->backgroundBrush = c.LineBGColor;
            if (c.LineTxtColor.isValid())
                option->palette.setColor(QPalette::Text, c.LineTxtColor);
        }
    }

private:
    TTivraListView *m_view;
};

TTivraListView::TTivraListView(QWidget *parent) : QTreeWidget(parent)
{
    // The window gives each list its own names; these stand until it does.
    setObjectName(QStringLiteral("TTivraListView"));
    setAccessibleName(QStringLiteral("Liste"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lines keep the order of the result. Line colours and KeyAt count on that, and ordering is
    // left to the SELECT.
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    // The header emits sectionClicked for clickable sections only, and ColumnClick hangs on that
    // signal.
    header()->setSectionsClickable(true);
    setItemDelegate(new TivraListViewDelegate(this));
    setColumnCount(0);

    connect(header(), &QHeaderView::sectionClicked, this, &TTivraListView::ColumnClick);
    // Bound to the selection model that exists now; a model set later would have to be connected
    // again, or SelItem would no longer run.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TTivraListView::SelItem);
}

TTivraListView::~TTivraListView() = default;

bool TTivraListView::IsDBOpen() const
{
    return m_tivra && m_tivra->IsDBConnect();
}

// 0 is also the answer while no TTivra is set, so it does not prove that a connection exists.
qint32 TTivraListView::GetLastDBErrorNr() const
{
    return m_tivra ? m_tivra->DBConnection()->LastError.code : 0;
}

QString TTivraListView::GetLastDBErrorStr() const
{
    if (!m_tivra)
        return {};
    const TTivraConError &e = m_tivra->DBConnection()->LastError;
    // The separator is added even when both parts are empty; a wholly empty text comes from a
    // missing TTivra.
    return e.msg + QStringLiteral(" - ") + e.src;
}

void TTivraListView::SetGridLines(bool on)
{
    m_gridLines = on;
    viewport()->update();
}

// Leaves m_columnNames as it is; setUpColumns or loadNames replaces it afterwards.
void TTivraListView::resetList()
{
    // Cleared first, so that nothing removed below reports a selection.
    m_keyColumn.clear();
    clear();
    setColumnCount(0);
    m_lineColors.clear();
}

void TTivraListView::addColumn(const QString &caption, int width)
{
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, caption);
    // A negative width, which setUpColumns passes when no width is given, leaves the header's
    // default.
    if (width >= 0)
        setColumnWidth(column, width);
    emit OnListAddColumn(column);
}

bool TTivraListView::LoadSQL(const QVariantList &values, const QList<int> &widths,
                             const QStringList &columnNames, const QStringList &captions,
                             const QString &keyColumn)
{
    if (!m_sqlString)
        return false;
    return LoadSQL(m_sqlString->GetSQLString(values), widths, columnNames, captions, keyColumn);
}

bool TTivraListView::LoadSQL(const QString &select, const QList<int> &widths, const QStringList &columnNames,
                             const QStringList &captions, const QString &keyColumn)
{
    // Turns empty lists into nullptr because the pointer version tells them apart: nullptr names
    // mean the columns of the result, while an empty list behind a pointer would give no columns.
    return LoadSQL(select, widths, keyColumn, columnNames.isEmpty() ? nullptr : &columnNames,
                   captions.isEmpty() ? nullptr : &captions);
}

bool TTivraListView::LoadSQL(const QString &select, const QList<int> &widths, const QString &keyColumn,
                             const QStringList *columnNames, const QStringList *captions)
{
    // Reset before the connection is tested, so a failed load leaves an empty list and -1 rather
    // than old lines. resetList silences SelItem first, so removing the selected line cannot
    // overwrite the -1.
    m_selItem = -1;
    resetList();
    if (!IsDBOpen())
        return false;
    QString sql = select;
    // The stored text replaces the marker as it stands, without any keyword added: with "ORDER BY
    // a" stored, "SELECT a FROM t #!orderby" becomes "SELECT a FROM t ORDER BY a". An empty order
    // simply removes the marker.
    sql.replace(QStringLiteral("#!orderby"), m_orderBy, Qt::CaseInsensitive);
    if (!m_tivra->DB_SELECT(sql))
        return false;
    // Must come before addRows, which reads the column names and the key column set here.
    setUpColumns(m_tivra->Recordset, widths, keyColumn, columnNames, captions);
    addRows(m_tivra->Recordset);
    return true;
}

void TTivraListView::LoadRecordset(const TDBRecordsets &rs, const QList<int> &widths,
                                   const QStringList &columnNames, const QStringList &captions,
                                   const QString &keyColumn)
{
    m_selItem = -1;
    resetList();
    setUpColumns(rs, widths, keyColumn, columnNames.isEmpty() ? nullptr : &columnNames,
                 captions.isEmpty() ? nullptr : &captions);
    addRows(rs);
}

void TTivraListView::AppendRecordset(const TDBRecordsets &rs, int from)
{
    // Uses the columns and key of the last load and leaves selection and colours alone. With 150
    // rows and from = 100 it adds 50 lines; OnListLoadComplete then reports the total in the list,
    // not the 50.
    addRows(rs, from);
}

QString TTivraListView::KeyAt(int line) const
{
    // topLevelItem gives nullptr for a line out of range, which ends in an empty key as well.
    const QTreeWidgetItem *item = topLevelItem(line);
    return item && !m_keyColumn.isEmpty() ? keyText(*item) : QString();
}

QString TTivraListView::keyText(const QTreeWidgetItem &item) const
{
    // Kept after the visible cells (addRows).
    return item.text(int(m_columnNames.size()));
}

void TTivraListView::setUpColumns(const TDBRecordsets &rs, const QList<int> &widths, const QString &keyColumn,
                                  const QStringList *columnNames, const QStringList *captions)
{
    m_columnNames = columnNames ? *columnNames : rs.Columns;
    for (int i = 0; i < m_columnNames.size(); ++i) {
        // Captions and widths go by position and may be shorter than the names: names A, B, C with
        // the single caption X give the headings X, B, C.
        const QString caption = captions && i < captions->size() ? captions->at(i) : m_columnNames[i];
        addColumn(caption, i < widths.size() ? widths[i] : -1);
    }
    m_keyColumn = keyColumn;
}

void TTivraListView::addRows(const TDBRecordsets &rs, int from)
{
    const int fields = int(m_columnNames.size());
    // Filled with painting off; without a listener for each new line the
    // lines go in as one block, which keeps large results quick.
    const bool eachLine = isSignalConnected(QMetaMethod::fromSignal(&TTivraListView::OnListAddListItem));
    setUpdatesEnabled(false);
    // Column names resolved once, not once per cell.
    QList<int> columns;
    for (const QString &name : std::as_const(m_columnNames))
        columns.append(rs.ColumnIndex(name));
    const int key = rs.ColumnIndex(m_keyColumn);
    QList<QTreeWidgetItem *> block;
    // Rows() - from is negative when from lies past the end, for instance 10 - 25; the reserve is
    // then 0 and the loop adds nothing.
    if (!eachLine)
        block.reserve(std::max(rs.Rows() - from, 0));
    for (int row = std::max(from, 0); row < rs.Rows(); ++row) {
        auto *item = new QTreeWidgetItem;
        for (int f = 0; f < fields; ++f)
            item->setText(f, rs.GetValue(row, columns[f]));
        if (!m_keyColumn.isEmpty())
            item->setText(fields, rs.GetValue(row, key)); // after the visible cells: kept, not shown
        if (eachLine) {
            // Added before the signal, so that a handler receives an item that already belongs to
            // the list.
            addTopLevelItem(item);
            emit OnListAddListItem(item);
        } else {
            block.append(item);
        }
    }
    if (!eachLine)
        addTopLevelItems(block);
    // Switched back on before the completion signal, so handlers work on a list that paints again.
    setUpdatesEnabled(true);
    emit OnListLoadComplete(topLevelItemCount());
}

bool TTivraListView::loadNames(bool views)
{
    m_selItem = -1;
    if (!m_tivra)
        return false;
    QStringList names;
    // The names are fetched before the list is touched: unlike a failed LoadSQL, a failure here
    // keeps the old lines, though GetSelItem is already -1.
    const bool fetched = views ? m_tivra->GetAllViews(names) : m_tivra->GetAllTables(names);
    if (!IsDBOpen() || !fetched)
        return false;
    resetList();
    // With no names ColumnClick ignores header clicks, and with the key column emptied by
    // resetList SelItem reports nothing: these lists have neither order nor key.
    m_columnNames.clear();
    addColumn(views ? QStringLiteral("Viewname") : QStringLiteral("Tabellenname"), width() - 4);
    for (const QString &name : names) {
        auto *item = new QTreeWidgetItem(QStringList{name});
        addTopLevelItem(item);
        emit OnListAddListItem(item);
    }
    emit OnListLoadComplete(topLevelItemCount());
    return true;
}

bool TTivraListView::LoadAllTables()
{
    return loadNames(false);
}

bool TTivraListView::LoadAllViews()
{
    return loadNames(true);
}

void TTivraListView::SetOrderBy(const QString &orderBy)
{
    QString text = orderBy;
    bool mayChange = true;
    // Handlers get pointers to locals, valid only during the emit, so they must be connected
    // directly and not queued. mayChange starts true: without a handler the text is stored.
    emit OnSetOrderBy(&text, &mayChange);
    if (mayChange)
        m_orderBy = text;
}

void TTivraListView::ColumnClick(int column)
{
    if (column < 0 || column >= m_columnNames.size())
        return;
    QString text = m_columnNames[column];
    // Starts false, the reverse of SetOrderBy: a header click does nothing until a handler agrees.
    // The handler can turn the bare column name into a full order text, which then passes through
    // OnSetOrderBy too. Nothing is reloaded here.
    bool mayChange = false;
    emit OnListOrderBy(&text, &mayChange);
    if (mayChange)
        SetOrderBy(text);
}

void TTivraListView::SelItem(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (m_keyColumn.isEmpty())
        return;
    // Deselected lines come first, so that after a change of line m_selItem ends on the new key. A
    // selected row brings an index for each column; the test for column 0 yields one report per
    // line.
    for (const QModelIndex &index : deselected.indexes())
        if (index.column() == 0)
            reportSelection(itemFromIndex(index), false);
    for (const QModelIndex &index : selected.indexes())
        if (index.column() == 0)
            reportSelection(itemFromIndex(index), true);
}

void TTivraListView::reportSelection(QTreeWidgetItem *item, bool selected)
{
    if (!item)
        return;
    const QString text = keyText(*item);
    int key = 0;
    try {
        key = FormatRules::toInt(text);
    } catch (const EConvertError &e) {
        // Raised inside the event loop, where nothing above would catch it:
        // shown as the program shows any failed conversion, the key stays.
        notella::dialogs().error(QCoreApplication::applicationName(), e.message());
        return;
    }
    // Stored before the signal, so a handler that calls GetSelItem already sees this key. It is
    // set for a deselected line too.
    m_selItem = key;
    emit OnSelectItemEx(item, selected, key);
}

// lineNr is not checked against the lines present. Colours are best added after a load, since the
// next one clears them.
bool TTivraListView::AddNewColor(const QColor &textColor, const QColor &backgroundColor, qint32 lineNr)
{
    m_lineColors.append({textColor, backgroundColor, lineNr});
    viewport()->update();
    return true;
}

bool TTivraListView::DelColor(int index)
{
    if (index < 0 || index >= m_lineColors.size())
        return false;
    // index is a place in the colour records, not a line number. Later records move down: after
    // removing 1, the former 2 is 1, so several are removed from the highest index down.
    m_lineColors.removeAt(index);
    viewport()->update();
    return true;
}

TLVLineColor TTivraListView::GetColorLine(int index) const
{
    // An index out of range gives invalid colours and LineNr 0, which looks like a record for the
    // first line; GetColorCount tells the two apart.
    return index >= 0 && index < m_lineColors.size() ? m_lineColors[index] : TLVLineColor{};
}

void TTivraListView::ClearColor()
{
    m_lineColors.clear();
    viewport()->update();
}
