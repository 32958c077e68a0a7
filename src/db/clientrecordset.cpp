#include "clientrecordset.h"

#include "provider.h"

#include <QCoreApplication>

ClientRecordset::ClientRecordset(QList<ProviderField> fields, std::vector<Row> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

void ClientRecordset::close()
{
    m_open = false;
    m_rows.clear();
    m_fields.clear();
    m_pos = 0;
}

int ClientRecordset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ClientRecordset::requireOpen() const
{
    if (!m_open)
        throw ProviderException(ProviderResult::ObjectClosed,
                                QStringLiteral("Der Vorgang ist bei einem geschlossenen Objekt nicht zulässig."),
                                QStringLiteral("ADODB.Recordset"));
}

void ClientRecordset::moveFirst()
{
    requireOpen();
    m_pos = 0;
}

void ClientRecordset::moveLast()
{
    requireOpen();
    m_pos = rowCount() == 0 ? 0 : rowCount() - 1;
}

void ClientRecordset::moveNext()
{
    move(1);
}

void ClientRecordset::movePrevious()
{
    move(-1);
}

void ClientRecordset::move(qsizetype n)
{
    requireOpen();
    qsizetype target = m_pos + n;
    // BOF sits at -1 and EOF at rowCount(); a move never goes further out.
    m_pos = std::clamp<qsizetype>(target, -1, rowCount());
}

const QVariant &ClientRecordset::value(int field) const
{
    requireOpen();
    if (bof() || eof())
        throw ProviderException(ProviderResult::Fail,
                                QStringLiteral("Entweder BOF oder EOF ist True, oder der aktuelle Datensatz wurde "
                                               "gelöscht."),
                                QStringLiteral("ADODB.Field"));
    if (field < 0 || field >= m_fields.size())
        throw ProviderException(qint32(0x800A0CC1),
                                QStringLiteral("Das Element wurde in der Auflistung, die dem angeforderten Namen "
                                               "oder dem angeforderten Ordinalwert entspricht, nicht gefunden."),
                                QStringLiteral("ADODB.Fields"));
    return m_rows[std::size_t(m_pos)][std::size_t(field)];
}
