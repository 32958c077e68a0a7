#include "jetsqllike.h"
#include "jetsql.h"

#include <QChar>

#include <sqlite3.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace
{

constexpr char32_t kAnyRun = 0xFFFFFFFF; // %
constexpr char32_t kAnyOne = 0xFFFFFFFE; // _

inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Decodes UTF-8 into code points, folded when asked. A byte that belongs to no
// valid sequence becomes U+DC80..U+DCFF, so it still equals only itself.
template <bool Fold> size_t decodeUtf8(const unsigned char *s, size_t n, char32_t *out)
{
    size_t o = 0;
    size_t i = 0;
    while (i < n) {
        // Letters are mostly ASCII: a tight loop without branches on the case.
        while (i < n && s[i] < 0x80) {
            const unsigned char c = s[i++];
            out[o++] = Fold ? char32_t(c + (unsigned(c - 'A') < 26u ? 32 : 0)) : char32_t(c);
        }
        if (i >= n)
            break;
        const unsigned char c = s[i];
        size_t len = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        }
        bool valid = len > 0 && i + len <= n;
        for (size_t k = 1; valid && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (valid && len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (valid && len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            valid = false;
        if (!valid) {
            out[o++] = 0xDC00 | c;
            ++i;
            continue;
        }
        out[o++] = Fold ? fold(cp) : cp;
        i += len;
    }
    return o;
}

struct LikePattern {
    bool hasEscape = false;
    char32_t escape = 0;
    bool never = false; // ends in a lone escape character
    std::vector<char32_t> items;
    // "%word%" with a word of ASCII characters only (the usual search): its
    // folded bytes, for a search that needs no decoding of ASCII text.
    std::string asciiWord;
};

std::unique_ptr<LikePattern> compilePattern(const unsigned char *s, size_t n, bool hasEscape, char32_t escape)
{
    auto p = std::make_unique<LikePattern>();
    p->hasEscape = hasEscape;
    p->escape = escape;
    std::vector<char32_t> raw(n);
    raw.resize(decodeUtf8<false>(s, n, raw.data()));
    p->items.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char32_t c = raw[i];
        if (hasEscape && c == escape) {
            if (++i == raw.size()) {
                p->never = true;
                break;
            }
            p->items.push_back(fold(raw[i]));
        } else if (c == '%') {
            if (p->items.empty() || p->items.back() != kAnyRun)
                p->items.push_back(kAnyRun);
        } else if (c == '_') {
            p->items.push_back(kAnyOne);
        } else {
            p->items.push_back(fold(c));
        }
    }
    const auto &items = p->items;
    if (!p->never && items.size() >= 3 && items.front() == kAnyRun && items.back() == kAnyRun &&
        std::all_of(items.begin() + 1, items.end() - 1, [](char32_t c) { return c < 0x80; })) {
        for (auto it = items.begin() + 1; it != items.end() - 1; ++it)
            p->asciiWord += char(*it);
    }
    return p;
}

// Text decoded into folded code points.
struct DecodedText {
    const char32_t *t;
    size_t n;
    bool at(size_t i, char32_t *c) const
    {
        *c = t[i];
        return true;
    }
    size_t next(size_t from, char32_t want) const { return size_t(std::find(t + from, t + n, want) - t); }
};

// Text read straight from its UTF-8 bytes while they are plain ASCII (stored
// messages are 7-bit RTF), folded byte by byte; at() fails at the first byte
// that is not ASCII, since characters of several bytes and their folding need
// the decoded form.
struct AsciiText {
    const unsigned char *s;
    size_t n;
    bool at(size_t i, char32_t *c) const
    {
        const unsigned char b = s[i];
        *c = char32_t(b + (unsigned(b - 'A') < 26u ? 32 : 0));
        return !(b & 0x80);
    }
    // The first position from `from` whose byte folds to `want` or is not
    // ASCII; eight bytes at a time, since a search skips through whole messages.
    size_t next(size_t from, char32_t want) const
    {
        // A character that is not ASCII can only start at a byte that is not.
        const bool ascii = want < 0x80;
        // A folded byte equals a lower-case letter when the byte with bit 5 set does.
        const bool letter = want >= 'a' && want <= 'z';
        constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        const std::uint64_t caseBits = letter ? 0x2020202020202020u : 0;
        const std::uint64_t wanted = ascii ? ones * want : 0;
        size_t i = from;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            const std::uint64_t v = (w | caseBits) ^ wanted;
            if ((w & highs) || (ascii && ((v - ones) & ~v & highs)))
                break;
        }
        for (; i < n; ++i) {
            const unsigned char x = s[i];
            if ((x & 0x80) || (ascii && (letter ? char32_t(x | 0x20) : char32_t(x)) == want))
                break;
        }
        return i;
    }
};

enum class Match { No, Yes, Undecided };

inline unsigned char foldByte(unsigned char b)
{
    return b + (unsigned(b - 'A') < 26u ? 32 : 0);
}

// Whether the folded ASCII word occurs in the text, byte by byte. A text
// without it that holds bytes above ASCII is undecided: a character there may
// fold to one of the word's letters.
Match containsAscii(const std::string &word, const unsigned char *s, size_t n)
{
    const size_t k = word.size();
    const auto *w = reinterpret_cast<const unsigned char *>(word.data());
    const auto rest = [&](size_t at) {
        for (size_t j = 1; j + 1 < k; ++j)
            if (foldByte(s[at + j]) != w[j])
                return false;
        return true;
    };
    bool high = false;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen places at a time whose first and last byte fit the word's, each
    // folded by setting bit 5 where the word has a letter there.
    if (n >= k + 15) {
        const auto caseBit = [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? 0x20 : 0); };
        const __m128i firstCase = _mm_set1_epi8(caseBit(w[0]));
        const __m128i lastCase = _mm_set1_epi8(caseBit(w[k - 1]));
        const __m128i first = _mm_set1_epi8(char(w[0]));
        const __m128i last = _mm_set1_epi8(char(w[k - 1]));
        __m128i highBits = _mm_setzero_si128();
        for (; i + k + 15 <= n; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + k - 1));
            highBits = _mm_or_si128(highBits, a);
            unsigned mask =
                unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstCase), first),
                                                         _mm_cmpeq_epi8(_mm_or_si128(b, lastCase), last))));
            while (mask) {
                if (rest(i + size_t(__builtin_ctz(mask))))
                    return Match::Yes;
                mask &= mask - 1;
            }
        }
        high = _mm_movemask_epi8(highBits) != 0;
    }
#endif
    for (; i + k <= n; ++i) {
        high = high || s[i] >= 0x80;
        if (foldByte(s[i]) == w[0] && foldByte(s[i + k - 1]) == w[k - 1] && rest(i))
            return Match::Yes;
    }
    for (; i < n; ++i)
        high = high || s[i] >= 0x80;
    return high ? Match::Undecided : Match::No;
}

// Greedy matching with one point to return to: after each %, the rest of the
// pattern is tried at successive text positions. Linear for the usual %word%.
// Undecided when the text could not be read at some position.
template <typename Text> Match matches(const LikePattern &pattern, const Text &text)
{
    if (pattern.never)
        return Match::No;
    const char32_t *p = pattern.items.data();
    const size_t pn = pattern.items.size();
    const size_t tn = text.n;
    size_t pi = 0, ti = 0;
    size_t starP = size_t(-1), starT = 0;
    while (ti < tn) {
        char32_t c;
        if (!text.at(ti, &c))
            return Match::Undecided;
        if (pi < pn && (p[pi] == kAnyOne || p[pi] == c)) {
            ++pi;
            ++ti;
        } else if (pi < pn && p[pi] == kAnyRun) {
            if (pi + 1 == pn) // a trailing % takes whatever follows
                return Match::Yes;
            starP = pi++;
            starT = ti;
        } else if (starP != size_t(-1)) {
            pi = starP + 1;
            ++starT;
            if (p[pi] != kAnyOne) // skip straight to the next candidate
                starT = text.next(starT, p[pi]);
            ti = starT;
        } else {
            return Match::No;
        }
    }
    while (pi < pn && p[pi] == kAnyRun)
        ++pi;
    return pi == pn ? Match::Yes : Match::No;
}

void deletePattern(void *p)
{
    delete static_cast<LikePattern *>(p);
}

} // namespace

namespace JetSql::detail
{

size_t foldText(const unsigned char *s, size_t n, char32_t *out)
{
    return decodeUtf8<true>(s, n, out);
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const unsigned char *patternText = sqlite3_value_text(argv[0]);
    const size_t patternBytes = size_t(sqlite3_value_bytes(argv[0]));
    const unsigned char *text = sqlite3_value_text(argv[1]);
    const size_t textBytes = size_t(sqlite3_value_bytes(argv[1]));
    if (!patternText || !text)
        return; // NULL
    bool hasEscape = false;
    char32_t escape = 0;
    if (argc == 3) {
        const unsigned char *e = sqlite3_value_text(argv[2]);
        if (!e)
            return;
        const size_t eBytes = size_t(sqlite3_value_bytes(argv[2]));
        char32_t decoded[4];
        if (eBytes == 0 || eBytes > 4 || decodeUtf8<false>(e, eBytes, decoded) != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        hasEscape = true;
        escape = decoded[0];
    }

    // The pattern is compiled once per statement as long as it stays the same.
    std::unique_ptr<LikePattern> fresh;
    const auto *pattern = static_cast<const LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern || pattern->hasEscape != hasEscape || pattern->escape != escape) {
        fresh = compilePattern(patternText, patternBytes, hasEscape, escape);
        pattern = fresh.get();
    }

    Match hit = pattern->asciiWord.empty() ? matches(*pattern, AsciiText{text, textBytes})
                                           : containsAscii(pattern->asciiWord, text, textBytes);
    if (hit == Match::Undecided) {
        // One buffer per thread for the folded text; searches run over many rows.
        thread_local std::unique_ptr<char32_t[]> buffer;
        thread_local size_t capacity = 0;
        std::unique_ptr<char32_t[]> large;
        char32_t *folded;
        if (textBytes > (size_t(1) << 20)) {
            large.reset(new char32_t[textBytes]);
            folded = large.get();
        } else {
            if (capacity < textBytes || !buffer) {
                capacity = std::max(textBytes, size_t(4096));
                buffer.reset(new char32_t[capacity]);
            }
            folded = buffer.get();
        }
        hit = matches(*pattern, DecodedText{folded, decodeUtf8<true>(text, textBytes, folded)});
    }
    sqlite3_result_int(ctx, hit == Match::Yes ? 1 : 0);

    if (fresh) // after use: SQLite may free it at once
        sqlite3_set_auxdata(ctx, 0, fresh.release(), deletePattern);
}

} // namespace JetSql::detail

namespace JetSql
{

void registerFunctions(sqlite3 *db)
{
    if (!db)
        return;
    int flags = SQLITE_UTF8;
#ifdef SQLITE_DETERMINISTIC
    flags |= SQLITE_DETERMINISTIC;
#endif
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, detail::likeFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, detail::likeFunction, nullptr, nullptr,
                               nullptr);
}

} // namespace JetSql
