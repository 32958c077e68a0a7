#pragma once
// A whole query result held on the client side: the field descriptions, every
// row's values and a cursor. Both providers fill one; TTivraRec moves through it.

#include "tivratypes.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

struct ProviderField {
    QString name;
    qint16 type = AdoType::adVarWChar;
    qint32 definedSize = 0;
    bool nullable = true;
};

class ClientRecordset
{
public:
    using Row = std::vector<QVariant>; // a null QVariant is a NULL value

    ClientRecordset() = default;
    ClientRecordset(QList<ProviderField> fields, std::vector<Row> rows);

    bool isOpen() const { return m_open; }
    void close();

    const QList<ProviderField> &fields() const { return m_fields; }
    // Index of the first field of that name, letter case ignored; -1 when none.
    int fieldIndex(const QString &name) const;

    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    const std::vector<Row> &rows() const { return m_rows; }
    qsizetype position() const { return m_pos; }
    bool eof() const { return m_pos >= rowCount() || rowCount() == 0; }
    bool bof() const { return m_pos < 0 || rowCount() == 0; }

    // Moves as the provider's cursor does; a move past either end leaves the
    // cursor on BOF or EOF. Moving on a closed recordset throws ProviderException.
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(qsizetype n);

    // The current row's value; throws ProviderException when there is no current row.
    const QVariant &value(int field) const;

    // Rows appended by a provider while it reads.
    void appendRow(Row row) { m_rows.push_back(std::move(row)); }
    void reserveRows(std::size_t n) { m_rows.reserve(n); }

private:
    void requireOpen() const;

    QList<ProviderField> m_fields;
    std::vector<Row> m_rows;
    qsizetype m_pos = 0;
    bool m_open = true;
};
