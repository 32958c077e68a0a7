/*
 * Runs a stored SQL template through a database component. The LoadSQL variants meet in the one
 * that takes a kind: it checks the connection, has GetSQLString fill in the values and convert the
 * dialect, and passes the text to the matching TTivra call. Results are then read from the
 * component's Recordset, which the next successful SELECT on that component replaces.
 */
#include "sqlstrings.h"

#include "formatrules.h"
#include "tivra.h"

TTivraSQLStrings::TTivraSQLStrings(QObject *owner) : QObject(owner) {}

TTivraSQLStrings::~TTivraSQLStrings() = default;

void TTivraSQLStrings::SetTivra(TTivra *tivra)
{
    m_tivra = tivra;
    // The dialect setting is shared by all instances: the component set last decides it, and a
    // null one leaves the earlier choice in force.
    TTivraSQLConvert::InitTivra(tivra);
}

bool TTivraSQLStrings::IsDBOpen() const
{
    return m_tivra && m_tivra->IsDBConnect();
}

bool TTivraSQLStrings::IsRecordSet() const
{
    return IsDBOpen() && m_tivra->Recordset.Rows() > 0;
}

QString TTivraSQLStrings::GetSQLString(const QVariantList &values)
{
    QString pattern;
    for (const QString &line : m_lines)
        pattern += u' ' + line;
    m_last = FormatRules::format(pattern, values);
    return TTivraSQLConvert::SQLFormats(m_last);
}

bool TTivraSQLStrings::LoadSQL(const QVariantList &values)
{
    return LoadSQL(values, m_type);
}

bool TTivraSQLStrings::LoadSQL(const QVariantList &values, tsqltyp kind)
{
    // Checked before the template is filled, so without a connection m_last stays as it was and no
    // format error is raised.
    if (!IsDBOpen())
        return false;
    const QString sql = GetSQLString(values);
    switch (kind) {
    case st_SELECT:
        return m_tivra->DB_SELECT(sql);
    case st_INSERT_UPDATE:
        return m_tivra->DB_INSERT(sql);
    case st_COMMAND:
        return m_tivra->DB_Command(sql);
    }
    return false;
}

bool TTivraSQLStrings::LoadSQL(const QVariantList &values, const QString &displayColumn,
                               TTivraStringItems &list, const QString &keyColumn)
{
    const bool ok = LoadSQL(values, m_type);
    if (ok && m_type == st_SELECT) {
        // Cleared only after success; a failed statement leaves the caller's entries alone.
        list.clear();
        const TDBRecordsets &rs = m_tivra->Recordset;
        list.reserve(rs.Rows());
        for (int row = 0; row < rs.Rows(); ++row) {
            TTivraStringItem item{rs.GetValue(row, displayColumn)};
            if (!keyColumn.isEmpty()) {
                item.HasKey = true;
                item.Key = FormatRules::toInt(rs.GetValue(row, keyColumn));
            }
            list.append(item);
        }
    }
    return ok;
}

bool TTivraSQLStrings::LoadSQLEx(const QVariantList &values, TDBRecordsets &target)
{
    const bool ok = LoadSQL(values, m_type);
    if (m_type == st_SELECT && m_tivra)
        target.Assign(m_tivra->Recordset);
    return ok;
}
