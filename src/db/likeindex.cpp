/*
 * Boils a row's searched texts down to a fixed-size bit picture, so that most rows can be ruled
 * out without reading their texts. addPieces() does the folding and bit setting both for the SQL
 * function that fills the table and for termPicture(), so the two sides set the same bits for the
 * same characters. The second SQL function then tests whether a stored picture covers the wanted
 * one. attach() has to run on a connection before build(), because the fill statement and the
 * triggers call suchbild().
 */
#include "likeindex.h"

#include "jetsqllike.h"
#include "sidetable.h"

#include <QChar>

#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace LikeIndex
{

namespace
{

// The archive's searched columns, in the order suchbild() takes them.
#define SEARCHED(row) row ".warum, " row ".betreff, " row ".nachricht, " row ".e1, " row ".e0, " row ".datum"

inline unsigned pieceBit(char32_t a, char32_t b, char32_t c)
{
    const quint32 h = quint32(a) * 0x9E3779B1u ^ quint32(b) * 0x85EBCA77u ^ quint32(c) * 0xC2B2AE3Du;
    // The mask keeps 12 bits, 0 to 4095 for 512 bytes, and works only while PictureBytes is a
    // power of two. Two pieces may share a bit, which can let a letter through needlessly but
    // never hides one.
    return (h ^ (h >> 15)) & (PictureBytes * 8 - 1);
}

// Sets the bits of the text's pieces; returns how many characters it has.
size_t addPieces(const unsigned char *text, size_t bytes, std::vector<char32_t> &buffer,
                 unsigned char *picture)
{
    if (buffer.size() < bytes)
        buffer.resize(bytes);
    const size_t n = JetSql::detail::foldText(text, bytes, buffer.data());
    for (size_t i = 0; i + 3 <= n; ++i) {
        const unsigned bit = pieceBit(buffer[i], buffer[i + 1], buffer[i + 2]);
        // Bit 13, for example, lands in byte 1 as mask 32.
        picture[bit >> 3] = static_cast<unsigned char>(picture[bit >> 3] | (1u << (bit & 7)));
    }
    return n;
}

void pictureFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    unsigned char picture[PictureBytes] = {};
    thread_local std::vector<char32_t> buffer;
    // Each column is cut up by itself, so no piece spans the end of one text and the start of the
    // next. A row with only NULLs gets an all-zero picture, not NULL.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        // The text LIKE reads, also of a number.
        const unsigned char *text = sqlite3_value_text(argv[i]);
        if (text)
            addPieces(text, size_t(sqlite3_value_bytes(argv[i])), buffer, picture);
    }
    sqlite3_result_blob(context, picture, PictureBytes, SQLITE_TRANSIENT);
}

void hitFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto *have = static_cast<const unsigned char *>(sqlite3_value_blob(argv[0]));
    const auto *want = static_cast<const unsigned char *>(sqlite3_value_blob(argv[1]));
    const int haveBytes = sqlite3_value_bytes(argv[0]);
    const int wantBytes = sqlite3_value_bytes(argv[1]);
    // A picture that is not one of ours tells nothing: the letter is read.
    if (!have || !want || haveBytes != PictureBytes || wantBytes != PictureBytes) {
        sqlite3_result_int(context, 1);
        return;
    }
    for (int i = 0; i < PictureBytes; i += 8) {
        quint64 h, w;
        // Copied out because a blob need not be aligned for 64-bit reads.
        std::memcpy(&h, have + i, 8);
        std::memcpy(&w, want + i, 8);
        // One wanted bit missing settles it: with h = 1011, w = 0011 passes and w = 0100 does not.
        if ((h & w) != w) {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    sqlite3_result_int(context, 1);
}

// The pictures' layout and the Unicode version whose case folding made them.
QByteArray pictureKind()
{
    // Change the leading number along with pieceBit() or SEARCHED: older pictures could lack bits
    // a term now asks for, and their letters would be missed.
    return "1:" + QByteArray::number(int(QChar::currentUnicodeVersion()));
}

SideTable::Definition pictureTable()
{
    // The update trigger deletes by old.id first, since the id itself may change and would leave a
    // stale row.
    return {
        "dokumente_suchbild",
        pictureKind(),
        {
            "CREATE TABLE dokumente_suchbild (id INTEGER PRIMARY KEY, bild BLOB)",
            "INSERT INTO dokumente_suchbild (id, bild) SELECT d.id, suchbild(" SEARCHED(
                "d") ") FROM dokumente d",
        },
        {
            "CREATE TEMP TRIGGER IF NOT EXISTS dokumente_suchbild_neu AFTER INSERT ON main.dokumente BEGIN "
            "INSERT OR REPLACE INTO dokumente_suchbild (id, bild) VALUES (new.id, suchbild(" SEARCHED(
                "new") ")); END",
            "CREATE TEMP TRIGGER IF NOT EXISTS dokumente_suchbild_nachher AFTER UPDATE OF id, warum, "
            "betreff, "
            "nachricht, e1, e0, datum ON main.dokumente BEGIN DELETE FROM dokumente_suchbild WHERE id = "
            "old.id; "
            "INSERT OR REPLACE INTO dokumente_suchbild (id, bild) VALUES (new.id, suchbild(" SEARCHED(
                "new") ")); END",
            "CREATE TEMP TRIGGER IF NOT EXISTS dokumente_suchbild_weg AFTER DELETE ON main.dokumente BEGIN "
            "DELETE FROM dokumente_suchbild WHERE id = old.id; END",
        }};
}

} // namespace

void attach(sqlite3 *db)
{
    if (!db)
        return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(db, "suchbild", -1, flags, nullptr, pictureFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "suchtreffer", 2, flags, nullptr, hitFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        return;
    // Comes last, as the triggers call suchbild().
    SideTable::attach(db, pictureTable());
}

bool current(sqlite3 *db)
{
    return SideTable::current(db, pictureTable());
}

bool build(sqlite3 *db)
{
    return SideTable::build(db, pictureTable());
}

QByteArray termPicture(const QString &term)
{
    const QByteArray utf8 = term.toUtf8();
    std::vector<char32_t> buffer;
    QByteArray picture(PictureBytes, '\0');
    const size_t characters =
        addPieces(reinterpret_cast<const unsigned char *>(utf8.constData()), size_t(utf8.size()), buffer,
                  reinterpret_cast<unsigned char *>(picture.data()));
    // Counted after folding; "ab" yields no piece, so there is nothing to filter by.
    return characters < 3 ? QByteArray() : picture;
}

} // namespace LikeIndex
