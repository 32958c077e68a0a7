/*
 * Reads and fills a table of texts stored as one flat sequence, where m_width turns row and column
 * into an index. SetColumns() must come before the values, as it sets that width. Copies share the
 * table until writableCells() is asked for one to change.
 */
#include "dbrecordsets.h"

namespace
{
// Upper-cases a to z only, as the row search has always done.
QString asciiUpper(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}
} // namespace

int TDBRecordsets::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TDBRecordsets::GetValue(int LineNr, const QString &ColStr) const
{
    if (LineNr < 0 || LineNr >= Rows())
        return {};
    // An unknown name becomes -1, which the other overload answers with an empty text.
    return GetValue(LineNr, ColumnIndex(ColStr));
}

QString TDBRecordsets::GetValue(int LineNr, int col) const
{
    if (LineNr < 0 || LineNr >= Rows())
        return {};
    if (col < 0 || std::size_t(col) >= m_width)
        return {};
    // With 3 columns, row 2, column 1 is cell 7.
    return (*m_cells)[qsizetype(std::size_t(LineNr) * m_width + std::size_t(col))];
}

TTypeInfo TDBRecordsets::GetValType(const QString &Column) const
{
    const int col = ColumnIndex(Column);
    if (col < 0 || col >= m_valTypes.size())
        return TTypeInfo{AdoType::adIUnknown, 0, false};
    return m_valTypes[col];
}

// The last row is the answer when no earlier one matches: searching X in A, B, C gives 2. Callers
// cannot take that number as proof of a match.
int TDBRecordsets::FindLineNr(const QString &Val, const QString &col) const
{
    // Without rows there is no answer; -1 keeps callers from reading a row.
    if (Rows() == 0)
        return -1;
    const QString wanted = asciiUpper(Val);
    const int last = Rows() - 1;
    for (int i = 0; i < last; ++i)
        if (asciiUpper(GetValue(i, col)) == wanted)
            return i;
    return last;
}

void TDBRecordsets::Assign(const TDBRecordsets &other)
{
    Columns = other.Columns;
    m_valTypes = other.m_valTypes;
    m_cells = other.m_cells;
    m_width = other.m_width;
}

BlockList<QString> &TDBRecordsets::writableCells()
{
    if (!m_cells)
        m_cells = std::make_shared<BlockList<QString>>();
    else if (m_cells.use_count() > 1)
        m_cells = std::make_shared<BlockList<QString>>(*m_cells);
    // No one else holds the table now, and every table is made non-const.
    return const_cast<BlockList<QString> &>(*m_cells);
}

void TDBRecordsets::SetColumns(const QStringList &columns, const QList<TTypeInfo> &types)
{
    Columns = columns;
    m_width = std::size_t(columns.size());
    m_valTypes = types;
    // Gives each column a type record: missing ones get default values, surplus ones are dropped.
    // Cells already held stay and are read with the new width.
    m_valTypes.resize(columns.size());
}
