#pragma once
// The in-memory result of a SELECT: column names, a type record per column
// and every row as text. Windows read it by row number and column name.

#include "blocklist.h"
#include "tivratypes.h"

#include <memory>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class TDBRecordsets
{
public:
    // Column names in result order; compared without regard to letter case.
    QStringList Columns;

    int Rows() const { return m_width == 0 || !m_cells ? 0 : int(m_cells->size() / m_width); }
    // An empty text for a row out of range or a column that is not there.
    QString GetValue(int LineNr, const QString &ColStr) const;
    // The same by column index (ColumnIndex), for loops over many rows.
    QString GetValue(int LineNr, int col) const;
    TTypeInfo GetValType(const QString &Column) const;
    int FindLineNr(const QString &Val, const QString &col) const;
    void ClearRecordset() { m_cells.reset(); }
    void Assign(const TDBRecordsets &other);

    // Used while filling from a live recordset: SetColumns, then every row's
    // values in column order, one after the other, or a whole table of them
    // that stays unchanged.
    void SetColumns(const QStringList &columns, const QList<TTypeInfo> &types);
    void ReserveRows(std::size_t n) { writableCells().reserve(qsizetype(n * m_width)); }
    void AppendValue(QString value) { writableCells().push_back(std::move(value)); }
    void ShareRows(std::shared_ptr<const BlockList<QString>> cells) { m_cells = std::move(cells); }

    int ColumnIndex(const QString &name) const;

private:
    BlockList<QString> &writableCells();

    // All rows, row after row, in one table. A table may be shared (with a
    // copy made by Assign, or with the live recordset it came from) and is
    // copied before it changes.
    std::shared_ptr<const BlockList<QString>> m_cells;
    std::size_t m_width = 0;
    QList<TTypeInfo> m_valTypes;
};
