#include "searchslices.h"

#include "archivesql.h"
#include "tivra.h"

#include <QStringList>

#include <algorithm>
#include <bit>

namespace notella::archive
{

namespace
{

constexpr int SliceBytes = SliceLetters / 8;
constexpr int SignatureBits = SignatureBytes * 8;
// Slices per statement: about half a megabyte of SQL.
constexpr int SlicesPerStatement = 256;

// Calls f with the number of each bit set in bytes (bit 0: the low bit of the first byte).
template <typename F> void forEachSetBit(const QByteArray &bytes, F f)
{
    for (qsizetype byte = 0; byte < bytes.size(); ++byte)
        for (unsigned v = quint8(bytes[byte]); v; v &= v - 1)
            f(int(byte * 8) + std::countr_zero(v));
}

bool sliceBlock(TTivra &db, qint64 block)
{
    const qint64 low = block * SliceLetters;
    if (!db.DB_Command(QStringLiteral("START TRANSACTION")))
        return false;
    // Locked until slices and marks are written: a save of one of these
    // letters waits and then marks it again.
    if (!db.DB_SELECT(
            QStringLiteral("SELECT id, HEX(signatur) AS signatur FROM dokumente_suche WHERE id >= %1 "
                           "AND id < %2 AND signatur IS NOT NULL FOR UPDATE")
                .arg(low)
                .arg(low + SliceLetters)))
        return false;
    const TDBRecordsets rows = db.Recordset;
    const int idColumn = rows.ColumnIndex(QStringLiteral("id"));
    const int signatureColumn = rows.ColumnIndex(QStringLiteral("signatur"));
    std::vector<QByteArray> slices(SignatureBits, QByteArray(SliceBytes, '\0'));
    QStringList sliced;
    for (int r = 0; r < rows.Rows(); ++r) {
        const qint64 id = rows.GetValue(r, idColumn).toLongLong();
        const QByteArray signature = QByteArray::fromHex(rows.GetValue(r, signatureColumn).toLatin1());
        if (signature.size() != SignatureBytes || id < low || id >= low + SliceLetters)
            continue;
        const int at = int(id - low);
        const char letterBit = char(1 << (at & 7));
        forEachSetBit(signature, [&](int bit) { slices[size_t(bit)][at >> 3] |= letterBit; });
        sliced << QString::number(id);
    }
    for (int first = 0; first < SignatureBits; first += SlicesPerStatement) {
        QStringList values;
        for (int bit = first; bit < std::min(first + SlicesPerStatement, SignatureBits); ++bit)
            values << QStringLiteral("(%1, %2, X'%3')")
                          .arg(bit)
                          .arg(block)
                          .arg(QString::fromLatin1(slices[size_t(bit)].toHex()));
        if (!db.DB_Command(
                QStringLiteral("REPLACE INTO dokumente_suche_scheiben (bit, block, bits) VALUES ") +
                values.join(u',')))
            return false;
    }
    if (!sliced.isEmpty() &&
        !db.DB_Command(QStringLiteral("UPDATE dokumente_suche SET geschnitten = pruefsumme WHERE id IN (") +
                       sliced.join(u',') + u')'))
        return false;
    return db.DB_Command(QStringLiteral("COMMIT"));
}

} // namespace

int sliceSearchSignatures(TTivra &db, const std::atomic<bool> &stop)
{
    // Negative ids fit no block: those letters stay marked and are searched through their signatures.
    if (!db.DB_SELECT(QStringLiteral("SELECT DISTINCT id DIV %1 AS block FROM dokumente_suche WHERE "
                                     "ungeschnitten = 1 AND signatur IS NOT NULL AND id >= 0 ORDER BY block")
                          .arg(SliceLetters)))
        return -1;
    std::vector<qint64> blocks;
    for (int r = 0; r < db.Recordset.Rows(); ++r)
        blocks.push_back(db.Recordset.GetValue(r, 0).toLongLong());
    int written = 0;
    for (const qint64 block : blocks) {
        if (stop)
            break;
        if (!sliceBlock(db, block)) {
            db.DB_Command(QStringLiteral("ROLLBACK"));
            return -1;
        }
        ++written;
    }
    return written;
}

std::optional<std::vector<qint64>> sliceCandidates(TTivra &db, const QByteArray &loweredTerm, qsizetype limit)
{
    const QByteArray wanted = searchSignature(loweredTerm);
    QStringList bits;
    forEachSetBit(wanted, [&bits](int bit) { bits << QString::number(bit); });
    if (bits.isEmpty())
        return std::nullopt;
    // Both reads see one moment: a block sliced between them would otherwise
    // lose a letter that was marked before and is in its slices only after.
    bool ok = db.DB_Command(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
    // Before the first slicing nearly every letter is marked: then reading
    // the marked ones would cost what reading every signature costs.
    ok = ok && db.DB_SELECT(QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT 1 FROM dokumente_suche WHERE "
                                           "ungeschnitten = 1 LIMIT %1) markiert")
                                .arg(limit + 1));
    ok = ok && db.Recordset.GetValue(0, QStringLiteral("n")).toLongLong() <= limit;
    ok = ok && db.DB_SELECT(QStringLiteral("SELECT block, HEX(bits) AS bits FROM dokumente_suche_scheiben "
                                           "WHERE bit IN (%1) ORDER BY block")
                                .arg(bits.join(u',')));
    const TDBRecordsets slices = ok ? std::move(db.Recordset) : TDBRecordsets();
    ok = ok && db.DB_SELECT(QStringLiteral("SELECT id FROM dokumente_suche WHERE ungeschnitten = 1 AND "
                                           "(signatur IS NULL OR (%1)) LIMIT %2")
                                .arg(signatureBitsCondition(wanted))
                                .arg(limit + 1));
    if (!ok) {
        db.DB_Command(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    }
    const TDBRecordsets marked = std::move(db.Recordset);
    if (!db.DB_Command(QStringLiteral("COMMIT")) || marked.Rows() > limit)
        return std::nullopt;

    // A block has a candidate where each of the term's bits is set; a block
    // without all of them was never sliced and its letters are marked.
    const int blockColumn = slices.ColumnIndex(QStringLiteral("block"));
    const int bitsColumn = slices.ColumnIndex(QStringLiteral("bits"));
    std::vector<qint64> ids;
    for (int r = 0; r < slices.Rows();) {
        const qint64 block = slices.GetValue(r, blockColumn).toLongLong();
        QByteArray common = QByteArray::fromHex(slices.GetValue(r, bitsColumn).toLatin1());
        int count = 1;
        for (++r; r < slices.Rows() && slices.GetValue(r, blockColumn).toLongLong() == block; ++r, ++count) {
            const QByteArray more = QByteArray::fromHex(slices.GetValue(r, bitsColumn).toLatin1());
            for (qsizetype i = 0; i < std::min(common.size(), more.size()); ++i)
                common[i] = char(common[i] & more[i]);
        }
        if (count != bits.size() || common.size() != SliceBytes)
            continue;
        forEachSetBit(common, [&](int at) { ids.push_back(block * SliceLetters + at); });
        if (qsizetype(ids.size()) > limit)
            return std::nullopt;
    }
    for (int r = 0; r < marked.Rows(); ++r)
        ids.push_back(marked.GetValue(r, 0).toLongLong());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (qsizetype(ids.size()) > limit)
        return std::nullopt;
    return ids;
}

} // namespace notella::archive
