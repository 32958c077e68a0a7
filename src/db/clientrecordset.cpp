/*
 * Keeps a query result either as raw cells or as QVariant rows, with m_isRaw telling which form
 * holds the data. valueAt() and textAt() read both forms as they are, while rows() and value()
 * first have materialize() convert everything and drop the raw form. That happens behind const
 * methods, so a pointer from decodedTextAt() can end with a mere read. The cursor is a plain row
 * number from -1 to rowCount(), independent of the form. Utf8TextBlocks packs short texts into
 * shared memory.
 */
#include "clientrecordset.h"

#include "provider.h"

#include <QCoreApplication>

QString Utf8TextBlocks::decode(const char *bytes, qsizetype length)
{
    // 8 KiB UTF-16 units less Qt's block header: one 16 KiB allocation.
    constexpr qsizetype kBlockUnits = 8192 - 16;
    // Texts that would waste much of a block get their own; an empty one is
    // Qt's shared empty text. A leading byte order mark (which Qt drops) and
    // the rare invalid sequences (below) go to Qt's own function, so they
    // read as they always have.
    if (length == 0 || length > kBlockUnits / 8 ||
        (length >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF'))
        return QString::fromUtf8(bytes, length);
    // UTF-8 never needs more UTF-16 units than bytes; one more for the '\0'.
    const qsizetype need = length + 1;
    // A text must fit whole, so the rest of a block is given up when it is too small: with 10
    // units left, a text of 10 bytes needs 11 and starts a new block. Replacing m_block drops just
    // its own reference; texts already made keep the old block alive.
    if (!m_block.d || m_block.d->allocatedCapacity() - m_used < need) {
        m_block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(kBlockUnits));
        Q_CHECK_PTR(m_block.data());
        m_used = 0;
    }
    char16_t *start = m_block.data() + m_used;
    QChar *end = m_decoder.appendToBuffer(reinterpret_cast<QChar *>(start), QByteArrayView(bytes, length));
    // m_used has not moved yet, so the next text overwrites the failed attempt. Without the reset
    // the error would stay set and send later texts this way too.
    if (m_decoder.hasError()) {
        m_decoder.resetState();
        return QString::fromUtf8(bytes, length);
    }
    const qsizetype size = reinterpret_cast<char16_t *>(end) - start;
    start[size] = u'\0';
    // Advances by what was written, not by need: "für" has 4 bytes but takes 3 units and the '\0'.
    m_used += size + 1;
    // The string built below takes over a reference without counting it. Without this line,
    // destroying that string would free the block under the others.
    m_block.d->ref();
    return QString(QString::DataPointer(m_block.d, start, size));
}

ClientRecordset::ClientRecordset(QList<ProviderField> fields, std::vector<Row> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

ClientRecordset::ClientRecordset(QList<ProviderField> fields, RawRows raw)
    : m_fields(std::move(fields)), m_raw(std::move(raw)), m_isRaw(true)
{
}

qsizetype ClientRecordset::rowCount() const
{
    // 12 cells in 4 fields are 3 rows; no fields means no rows and avoids dividing by zero.
    if (m_isRaw)
        return m_fields.isEmpty() ? 0 : qsizetype(m_raw.cells.size()) / m_fields.size();
    return qsizetype(m_rows.size());
}

const std::vector<ClientRecordset::Row> &ClientRecordset::rows() const
{
    materialize();
    return m_rows;
}

// Neither index is checked; row must be below rowCount() and field below the number of fields.
QVariant ClientRecordset::valueAt(qsizetype row, int field) const
{
    if (!m_isRaw)
        return m_rows[std::size_t(row)][std::size_t(field)];
    const RawRows::Cell &c = m_raw.cells[std::size_t(row * m_fields.size() + field)];
    // Must come before the text lookup, whose slot for a NULL holds the word NULL and would pass
    // for a real value.
    if (c.length < 0)
        return {};
    if (m_raw.texts && m_raw.utf8Text[std::size_t(field)])
        return QVariant(std::as_const(*m_raw.texts)[row * m_fields.size() + field]);
    // In tagged rows the tag is still the first byte handed to convert.
    return m_raw.convert(field, m_raw.data.constData() + c.offset, c.length);
}

// When it gives false, *text is left as it was.
bool ClientRecordset::textAt(qsizetype row, int field, QString *text) const
{
    if (!m_isRaw) {
        const QVariant &v = m_rows[std::size_t(row)][std::size_t(field)];
        if (v.typeId() != QMetaType::QString)
            return false;
        *text = *static_cast<const QString *>(v.constData());
        return true;
    }
    const RawRows::Cell &c = m_raw.cells[std::size_t(row * m_fields.size() + field)];
    if (c.length < 0)
        return false;
    const char *bytes = m_raw.data.constData() + c.offset;
    if (m_raw.tagged) {
        // An empty text is one byte long here, the tag alone.
        if (c.length < 1 || bytes[0] != RawRows::TextTag)
            return false;
        *text = QString::fromUtf8(bytes + 1, c.length - 1);
        return true;
    }
    if (!m_raw.utf8Text[std::size_t(field)])
        return false;
    *text = std::as_const(*m_raw.texts)[row * m_fields.size() + field];
    return true;
}

std::shared_ptr<const BlockList<QString>> ClientRecordset::decodedTextTable() const
{
    // The size check matters because an empty utf8Text would pass the loop below. The caller
    // shares ownership, so the table outlives materialize() and close().
    if (!m_isRaw || !m_raw.texts || m_raw.utf8Text.size() != std::size_t(m_fields.size()))
        return nullptr;
    for (bool text : m_raw.utf8Text)
        if (!text)
            return nullptr;
    return m_raw.texts;
}

void ClientRecordset::materialize() const
{
    if (!m_isRaw)
        return;
    const qsizetype n = rowCount();
    const int width = int(m_fields.size());
    // Starts over cleanly if an earlier run was cut short by an exception from convert; the raw
    // form is given up after the last row.
    m_rows.clear();
    m_rows.reserve(std::size_t(n));
    for (qsizetype r = 0; r < n; ++r) {
        Row &row = m_rows.emplace_back();
        row.reserve(std::size_t(width));
        for (int f = 0; f < width; ++f)
            row.push_back(valueAt(r, f));
    }
    m_raw = RawRows();
    m_isRaw = false;
}

void ClientRecordset::close()
{
    m_open = false;
    m_raw = RawRows();
    m_isRaw = false;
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
        throw ProviderException(
            ProviderResult::ObjectClosed,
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
    // Without the test an empty result would put the cursor on -1 instead of 0.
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
    // Checked first, since a closed recordset has no rows and would otherwise report BOF or EOF.
    requireOpen();
    if (bof() || eof())
        throw ProviderException(
            ProviderResult::Fail,
            QStringLiteral("Entweder BOF oder EOF ist True, oder der aktuelle Datensatz wurde "
                           "gelöscht."),
            QStringLiteral("ADODB.Field"));
    if (field < 0 || field >= m_fields.size())
        throw ProviderException(
            qint32(0x800A0CC1),
            QStringLiteral("Das Element wurde in der Auflistung, die dem angeforderten Namen "
                           "oder dem angeforderten Ordinalwert entspricht, nicht gefunden."),
            QStringLiteral("ADODB.Fields"));
    // The reference returned needs a stored QVariant, so the first call converts the whole result.
    materialize();
    return m_rows[std::size_t(m_pos)][std::size_t(field)];
}
