#pragma once
// A report-style list that fills itself from a SELECT: one column per field,
// one line per row, the row's key kept after the visible cells of each line,
// and the key of the line the user selects reported to the window.

#include "sqlstrings.h"
#include "tivra.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <QVariantList>

// Colours of one line; an invalid colour (clNone) leaves the default.
struct TLVLineColor {
    QColor LineTxtColor;
    QColor LineBGColor;
    qint32 LineNr = 0;
};

class TTivraListView : public QTreeWidget
{
    Q_OBJECT
public:
    // The colour that means "no colour of its own".
    static QColor clNone() { return QColor(); }

    explicit TTivraListView(QWidget *parent = nullptr);
    ~TTivraListView() override;

    TTivra *Tivra() const { return m_tivra.data(); }
    void SetTivra(TTivra *tivra) { m_tivra = tivra; }
    TTivraSQLStrings *SQLString() const { return m_sqlString.data(); }
    void SetSQLString(TTivraSQLStrings *strings) { m_sqlString = strings; }

    // The SELECT of the SQLString template, filled with values; false without a template.
    bool LoadSQL(const QVariantList &values, const QList<int> &widths, const QStringList &columnNames,
                 const QStringList &captions, const QString &keyColumn);
    // Empty names or captions count as not given: then every result column is
    // shown, captioned with its name.
    bool LoadSQL(const QString &select, const QList<int> &widths, const QStringList &columnNames,
                 const QStringList &captions, const QString &keyColumn);
    // nullptr for a list that is not given.
    bool LoadSQL(const QString &select, const QList<int> &widths, const QString &keyColumn,
                 const QStringList *columnNames, const QStringList *captions);
    // The same from a result read elsewhere (another connection, another thread).
    void LoadRecordset(const TDBRecordsets &rs, const QList<int> &widths, const QStringList &columnNames,
                       const QStringList &captions, const QString &keyColumn);
    // Adds a further page of the last loaded result's rows below the lines
    // there: those from row `from` on.
    void AppendRecordset(const TDBRecordsets &rs, int from = 0);
    // The key of line `line` as loaded; empty without a key column.
    QString KeyAt(int line) const;
    bool LoadAllTables();
    bool LoadAllViews();

    // The key of the line selected or deselected last; -1 after each load.
    int GetSelItem() const { return m_selItem; }
    // Stored for the next load whose SELECT holds "#!orderby".
    void SetOrderBy(const QString &orderBy);
    QString OrderBy() const { return m_orderBy; }

    bool AddNewColor(const QColor &textColor, const QColor &backgroundColor, qint32 lineNr);
    bool DelColor(int index);
    TLVLineColor GetColorLine(int index) const;
    int GetColorCount() const { return int(m_lineColors.size()); }
    void ClearColor();

    bool IsDBOpen() const;
    qint32 GetLastDBErrorNr() const;
    QString GetLastDBErrorStr() const;

    // Grid lines between cells, as the address books show them.
    void SetGridLines(bool on);
    bool GridLines() const { return m_gridLines; }

signals:
    void OnSelectItemEx(QTreeWidgetItem *item, bool selected, int key);
    void OnListLoadComplete(int lineCount);
    void OnListAddColumn(int column);
    void OnListAddListItem(QTreeWidgetItem *item);
    // The handlers may change both; the order changes only when mayChange is true afterwards.
    void OnListOrderBy(QString *orderBy, bool *mayChange);
    void OnSetOrderBy(QString *orderBy, bool *mayChange);

private:
    friend class TivraListViewDelegate;

    void resetList();
    void addColumn(const QString &caption, int width);
    void ColumnClick(int column);
    void SelItem(const QItemSelection &selected, const QItemSelection &deselected);
    void reportSelection(QTreeWidgetItem *item, bool selected);
    QString keyText(const QTreeWidgetItem &item) const;
    bool loadNames(bool views);
    void setUpColumns(const TDBRecordsets &rs, const QList<int> &widths, const QString &keyColumn,
                      const QStringList *columnNames, const QStringList *captions);
    void addRows(const TDBRecordsets &rs, int from = 0);

    QPointer<TTivra> m_tivra;
    QPointer<TTivraSQLStrings> m_sqlString;
    QString m_keyColumn;
    int m_selItem = -1;
    QString m_orderBy;
    QStringList m_columnNames;
    QList<TLVLineColor> m_lineColors;
    bool m_gridLines = false;
};
