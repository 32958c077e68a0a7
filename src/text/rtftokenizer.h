#pragma once
// Splits RTF into groups, control words, control symbols, \'xx bytes and text.
// Never fails: every byte sequence yields tokens until End.

#include <QByteArrayView>

class RtfTokenizer
{
public:
    enum class Type { End, GroupStart, GroupEnd, Word, Symbol, Hex, Text };

    struct Token {
        Type type = Type::End;
        QByteArrayView text; // the word's letters, or a run of text
        bool hasParam = false;
        int param = 0; // clamped to the range of a signed 32-bit number
        char symbol = 0;
        uchar byte = 0; // \'xx
    };

    explicit RtfTokenizer(QByteArrayView data) : m_data(data) {}

    Token next();
    // The raw bytes following \binN; fewer when the input ends first.
    QByteArrayView readBinary(qint64 count);
    bool atEnd() const { return m_pos >= m_data.size(); }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};
