#pragma once
// A whole query result held on the client side: the field descriptions, every
// row's values and a cursor. Both providers fill one; TTivraRec moves through it.

#include "blocklist.h"
#include "tivratypes.h"

#include <functional>
#include <memory>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QVariant>
#include <utility>
#include <vector>

struct ProviderField {
    QString name;
    qint16 type = AdoType::adVarWChar;
    qint32 definedSize = 0;
    bool nullable = true;
};

// Decodes many short UTF-8 texts into a few shared blocks of UTF-16 instead
// of one heap block per text: a large result then costs a handful of
// allocations, and freeing it no longer means freeing every value. Each
// QString made here refers to its part of a block, as a string may refer to
// part of its buffer in Qt: it ends in '\0', and it copies itself out before
// it changes while anyone else still holds the block. A text kept alone
// keeps its whole block (16 KiB) alive.
class Utf8TextBlocks
{
public:
    // The same text as QString::fromUtf8 gives.
    QString decode(const char *bytes, qsizetype length);

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QString::DataPointer m_block; // holds a reference of its own
    qsizetype m_used = 0;
};

// Rows as a server sent them: each cell's bytes back to back. Values become
// QVariants only when asked for, so reading a large result as text converts
// every cell once instead of twice.
struct RawRows {
    struct Cell {
        qsizetype offset = 0;
        qsizetype length = -1; // -1: NULL
    };
    QByteArray data;
    std::vector<Cell> cells; // row by row, fields in order
    // Fields a provider read as text while it fetched (its bytes were there
    // only for a moment), so the text is decoded once and then shared by
    // every reader. Their values are in texts, one slot for every cell in
    // the order of cells; a NULL cell's slot holds NullText, the text a NULL
    // shows as, and the slots of the other fields stay empty.
    std::vector<bool> utf8Text;
    std::shared_ptr<BlockList<QString>> texts;
    static inline const QString NullText = QStringLiteral("NULL");
    // Each cell's bytes start with a tag of its own type (a database whose
    // columns may hold values of any type); TextTag marks UTF-8 text.
    bool tagged = false;
    static constexpr char TextTag = 't';
    std::function<QVariant(int field, const char *bytes, qsizetype length)> convert;
};

class ClientRecordset
{
public:
    using Row = std::vector<QVariant>; // a null QVariant is a NULL value

    ClientRecordset() = default;
    ClientRecordset(QList<ProviderField> fields, std::vector<Row> rows);
    ClientRecordset(QList<ProviderField> fields, RawRows raw);

    bool isOpen() const { return m_open; }
    void close();

    const QList<ProviderField> &fields() const { return m_fields; }
    // Index of the first field of that name, letter case ignored; -1 when none.
    int fieldIndex(const QString &name) const;

    qsizetype rowCount() const;
    const std::vector<Row> &rows() const;
    // The value of any row, without moving the cursor.
    QVariant valueAt(qsizetype row, int field) const;
    // The value as text when it is stored as text (not NULL, no conversion needed).
    bool textAt(qsizetype row, int field, QString *text) const;
    // The same without a copy, for fields read as text while fetching; null
    // for NULL and for any other field. Valid until the recordset changes.
    const QString *decodedTextAt(qsizetype row, int field) const
    {
        if (!m_isRaw || !m_raw.texts || !m_raw.utf8Text[std::size_t(field)])
            return nullptr;
        const std::size_t i = std::size_t(row * m_fields.size() + field);
        return m_raw.cells[i].length < 0 ? nullptr : &std::as_const(*m_raw.texts)[qsizetype(i)];
    }
    // Every cell's text, row by row (NULL as RawRows::NullText), when all
    // fields were read as text while fetching; else null. Never changes.
    std::shared_ptr<const BlockList<QString>> decodedTextTable() const;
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
    void appendRow(Row row)
    {
        materialize();
        m_rows.push_back(std::move(row));
    }
    void reserveRows(std::size_t n) { m_rows.reserve(n); }

private:
    void requireOpen() const;
    // Turns raw rows into QVariant rows, once, when a caller needs them.
    void materialize() const;

    QList<ProviderField> m_fields;
    mutable std::vector<Row> m_rows;
    mutable RawRows m_raw;
    mutable bool m_isRaw = false;
    qsizetype m_pos = 0;
    bool m_open = true;
};
