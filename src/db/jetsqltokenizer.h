#pragma once
// The tokenizer of the Jet dialect, shared by the translator only.

#include <QString>
#include <QStringView>

#include <vector>

namespace JetSql::detail
{

// ---------------------------------------------------------------------------
// Tokens

enum class Kind {
    Space,
    Comment,
    Word, // identifier or keyword
    Number,
    String,  // 'text'
    Quoted,  // "text": a literal in Jet, never an identifier
    Bracket, // [name] or `name`
    Date,    // #m/d/yyyy#
    Param,   // ?, ?1, :name, @name, $name
    Op,
    LParen,
    RParen,
    Comma,
    Dot,
    Semicolon,
    BadHash, // a '#' that opens no valid date
};

struct Token {
    qsizetype pos = 0;
    qsizetype len = 0;
    Kind kind = Kind::Op;
    bool terminated = true; // literals and brackets: closing character found
    bool removed = false;
    int edit = -1; // into the list of edits; most tokens have none
};

// What changes at one token: its own text, and text inserted around it.
struct Edit {
    bool replaced = false;
    QString out;
    QString before;
    QString after;
};

// The character classes follow SQLite's tokenizer, so that both sides agree on
// where a word ends: every character beyond ASCII may be part of a name.
inline bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Splits a statement into tokens. Literals that need another spelling in
// SQLite ("text", #dates#) get their edit already; the rest is the translator's.
std::vector<Token> tokenize(QStringView s, std::vector<Edit> &edits);

} // namespace JetSql::detail
