// Designs 0 to 2: sender block at the left, sender block in two columns,
// and room for pre-printed letterhead paper.

#include "letterdocumentbuilder.h"

namespace notella
{

namespace
{
const QString kNewLine(QLatin1Char('\n'));
}

// Writes the sender block as plain lines. Empty a0 to a2 are skipped, while a3 to a6 and freitext
// take a line even when empty, so the count is never below five.
void buildDesign0(LetterDocumentBuilder &body, LetterDocumentBuilder &, const LetterLayoutInput &in,
                  const LetterBuildContext &)
{
    body.setTextStyle(TextStyles::Normal);
    body.setParaStyle(ParaStyles::Justified);
    int lines = 0;
    // Counts calls, not line breaks: a freitext of several lines still adds one.
    const auto line = [&](const QString &text) {
        body.write(text + kNewLine);
        ++lines;
    };
    for (const QString *field : {&in.a0, &in.a1, &in.a2}) {
        if (!field->isEmpty())
            line(*field);
    }
    line(in.a3);
    line(in.a4);
    line(in.a5.isEmpty() ? QString() : QStringLiteral("Telefon ") + in.a5);
    line(in.a6.isEmpty() ? QString() : QStringLiteral("Telefax ") + in.a6);
    line(in.freitext);
    // A five-line block is padded to seven; six, seven or eight lines stay.
    if (lines < 6) {
        // Reached only with a0 to a2 all empty: the count is 5 and two empty lines follow.
        while (lines < 7)
            line(QString());
    }
    writeSenderReturnLine(body, in);
    writeRecipientBlock(body, in);
    writeLetterTail(body, in);
}

// Puts the sender's name and address fields in the left cell and telephone, fax and freitext in
// the right one. The table is filled completely before insertTable() passes it to the body; the
// letter's common parts follow below it.
void buildDesign1(LetterDocumentBuilder &body, LetterDocumentBuilder &, const LetterLayoutInput &in,
                  const LetterBuildContext &)
{
    body.setTextStyle(TextStyles::Normal);
    body.setParaStyle(ParaStyles::Justified);

    Table table(1, 2);
    table.columnPercent = {50, 0};
    TableCell &left = table.cell(0, 0);
    const auto addLeft = [&](const QString &text) {
        left.addLines(text, TextStyles::Normal, ParaStyles::Justified, ParaStyles::Justified);
    };
    for (const QString *field : {&in.a0, &in.a1, &in.a2}) {
        if (!field->isEmpty())
            addLeft(*field);
    }
    addLeft(in.a3);
    addLeft(in.a4);
    // Makes up for the fields skipped above, after the address rather than in between, so the left
    // cell always gets five entries. With only a1 empty these are a0, a2, a3, a4 and one empty
    // text.
    for (const QString *field : {&in.a0, &in.a1, &in.a2}) {
        if (field->isEmpty())
            addLeft(QString());
    }

    TableCell &right = table.cell(0, 1);
    const auto addRight = [&](const QString &text, int paraStyle) {
        right.addLines(text, TextStyles::Normal, paraStyle, paraStyle);
    };
    // Unlike the left cell, missing entries here are not made up for, so the right cell's content
    // varies with the input.
    if (!in.a5.isEmpty())
        addRight(QStringLiteral("Telefon ") + in.a5, ParaStyles::Right);
    if (!in.a6.isEmpty())
        addRight(QStringLiteral("Telefax ") + in.a6, ParaStyles::Right);
    // Added even when telephone, fax or freitext are missing; it separates the numbers from
    // freitext.
    addRight(QString(), ParaStyles::Justified);
    if (!in.freitext.isEmpty())
        addRight(in.freitext, ParaStyles::Right);

    body.insertTable(table);
    body.write(kNewLine + kNewLine + kNewLine);
    writeSenderReturnLine(body, in);
    writeRecipientBlock(body, in);
    writeLetterTail(body, in);
}

void buildDesign2(LetterDocumentBuilder &body, LetterDocumentBuilder &, const LetterLayoutInput &in,
                  const LetterBuildContext &)
{
    body.setTextStyle(TextStyles::Normal);
    body.setParaStyle(ParaStyles::Justified);
    // Eight line breaks stand in for the sender block, and none of the sender fields is written
    // here. The three calls below come in the same order as in the other two designs.
    body.write(kNewLine.repeated(8));
    writeSenderReturnLine(body, in);
    writeRecipientBlock(body, in);
    writeLetterTail(body, in);
}

} // namespace notella
