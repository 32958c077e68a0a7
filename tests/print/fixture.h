#pragma once
// The letter most tests start from, and a way to read a built body line by line.

#include "letterdocument.h"

#include <QStringList>

namespace printtest
{

inline notella::LetterLayoutInput fixtureLetter()
{
    notella::LetterLayoutInput in;
    in.a0 = QStringLiteral("Muster GmbH");
    in.a1 = QStringLiteral("Max Muster");
    in.a3 = QStringLiteral("Hauptstraße 1");
    in.a4 = QStringLiteral("12345 Musterstadt");
    in.a5 = QStringLiteral("0123 456");
    in.a6 = QStringLiteral("0123 457");
    in.freitext = QStringLiteral("info@muster.example");
    in.e0 = QStringLiteral("Beispiel AG");
    in.e1 = QStringLiteral("Erika Beispiel");
    in.e3 = QStringLiteral("Nebenweg 2");
    in.e4 = QStringLiteral("54321 Beispielort");
    in.e6 = QStringLiteral("0999 1");
    in.betreff = QStringLiteral("Ihre Anfrage");
    in.ort = QStringLiteral("Musterstadt");
    in.datum = QDate(2020, 12, 14);
    in.anrede = QStringLiteral("Sehr geehrte Frau Beispiel,");
    in.nachricht = QByteArrayLiteral("{\\rtf1\\ansi Erste Zeile der Nachricht.\\par Zweite Zeile.\\par}");
    in.gruss = QStringLiteral("Mit freundlichen Grüßen");
    in.unter = QStringLiteral("Max Muster");
    return in;
}

// A message of `lines` numbered paragraphs, "Absatz 1." to "Absatz n.".
inline QByteArray longMessage(int lines)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 1; i <= lines; ++i)
        rtf += "Absatz " + QByteArray::number(i) + ".\\par ";
    rtf += "}";
    return rtf;
}

// One entry per body block: a paragraph's text, "[Regel]" or "[Tabelle]".
inline QStringList lines(const std::vector<notella::Block> &blocks)
{
    QStringList out;
    for (const notella::Block &block : blocks) {
        if (const auto *p = std::get_if<notella::Paragraph>(&block))
            out << p->text();
        else if (std::holds_alternative<notella::Rule>(block))
            out << QStringLiteral("[Regel]");
        else
            out << QStringLiteral("[Tabelle]");
    }
    return out;
}

// Index of the body block holding the sender return line (text style 2), or -1.
inline int returnLineIndex(const notella::LetterDocument &doc)
{
    for (size_t i = 0; i < doc.body.size(); ++i) {
        const auto *p = std::get_if<notella::Paragraph>(&doc.body[i]);
        if (p && !p->runs.empty() && p->runs.front().textStyle == notella::TextStyles::ReturnLine)
            return int(i);
    }
    return -1;
}

} // namespace printtest
