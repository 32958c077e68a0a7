#pragma once
// The in-memory result of a SELECT: column names, a type record per column
// and every row as text. Windows read it by row number and column name.

#include "tivratypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class TDBRecordsets
{
public:
    using Row = QList<QString>;

    // Column names in result order; compared without regard to letter case.
    QStringList Columns;

    int Rows() const { return int(m_records.size()); }
    // An empty text for a row out of range or a column that is not there.
    QString GetValue(int LineNr, const QString &ColStr) const;
    // The same by column index (ColumnIndex), for loops over many rows.
    QString GetValue(int LineNr, int col) const;
    TTypeInfo GetValType(const QString &Column) const;
    int FindLineNr(const QString &Val, const QString &col) const;
    void ClearRecordset() { m_records.clear(); }
    void Assign(const TDBRecordsets &other);

    // Used while filling from a live recordset.
    void SetColumns(const QStringList &columns, const QList<TTypeInfo> &types);
    void AppendRow(Row row) { m_records.push_back(std::move(row)); }
    void ReserveRows(std::size_t n) { m_records.reserve(n); }

    int ColumnIndex(const QString &name) const;

private:
    std::vector<Row> m_records;
    QList<TTypeInfo> m_valTypes;
};
