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
    return GetValue(LineNr, ColumnIndex(ColStr));
}

QString TDBRecordsets::GetValue(int LineNr, int col) const
{
    if (LineNr < 0 || LineNr >= Rows())
        return {};
    const Row &row = m_records[std::size_t(LineNr)];
    if (col < 0 || col >= row.size())
        return {};
    return row[col];
}

TTypeInfo TDBRecordsets::GetValType(const QString &Column) const
{
    const int col = ColumnIndex(Column);
    if (col < 0 || col >= m_valTypes.size())
        return TTypeInfo{AdoType::adIUnknown, 0, false};
    return m_valTypes[col];
}

int TDBRecordsets::FindLineNr(const QString &Val, const QString &col) const
{
    // Without rows there is no answer; -1 keeps callers from reading a row.
    if (m_records.empty())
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
    m_records = other.m_records;
}

void TDBRecordsets::SetColumns(const QStringList &columns, const QList<TTypeInfo> &types)
{
    Columns = columns;
    m_valTypes = types;
    m_valTypes.resize(columns.size());
}
