// Designs 3 to 5: letterheads printed by the program itself.

#include "moredesigns.h"

#include "dialogs.h"

#include <QImage>
#include <QImageReader>

namespace notella
{

namespace
{
const QString kNewLine(QLatin1Char('\n'));
const QString kDot = QStringLiteral(" \u00b7 ");

// Empty parts are not skipped and would leave two dots in a row, so the callers leave out a2
// themselves when it is empty.
QString joined(std::initializer_list<const QString *> parts)
{
    QStringList list;
    for (const QString *p : parts)
        list.append(*p);
    return list.join(kDot);
}

// The logo as the letterhead shows it: at its own size, or fitted into the
// logo's largest size (300 × 115 pixels) when a bigger picture was put into
// the program folder by hand. Decoding at the reduced size keeps a huge
// picture from filling the memory.
QImage letterheadLogo(const QString &path)
{
    // size() usually comes from the file's header, before any pixels are decoded. If it is
    // invalid, the picture is read at its own size.
    QImageReader reader(path);
    const QSize size = reader.size();
    const QSize largest(300, 115);
    // A picture of 3000 × 1000 pixels is read as 300 × 100. One of 20000 × 10 would shrink to a
    // height of 0, which the lower bound of 1 × 1 prevents.
    if (size.isValid() && (size.width() > largest.width() || size.height() > largest.height()))
        reader.setScaledSize(size.scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // The image is null when the file is missing or unreadable; buildDesign5() tests for that.
    return reader.read();
}

void logoError()
{
    MessageRequest r;
    r.icon = MsgIcon::Error;
    r.caption = QStringLiteral("Error");
    r.text = QStringLiteral("Fehler beim verarbeiten des Logos!");
    dialogs().message(r);
}

} // namespace

void buildDesign3(LetterDocumentBuilder &body, LetterDocumentBuilder &, const LetterLayoutInput &in,
                  const LetterBuildContext &)
{
    // Each optional part brings its own leading dot, so it can be appended to the address line
    // without leaving a stray separator when it is empty.
    QString contact;
    if (!in.a5.isEmpty())
        contact += QStringLiteral(" \u00b7 Telefon ") + in.a5;
    if (!in.a6.isEmpty())
        contact += QStringLiteral(" \u00b7 Telefax ") + in.a6;
    const QString free = in.freitext.isEmpty() ? QString() : kDot + in.freitext;

    body.setTextStyle(TextStyles::Exclus);
    body.setParaStyle(ParaStyles::Justified);
    QString line;
    // The heading is a0, or a1 when a0 is empty. In the second case a1 is left out of the line
    // below the rule, so it does not appear twice.
    if (!in.a0.isEmpty()) {
        body.write(in.a0 + kNewLine);
        line = in.a2.isEmpty() ? joined({&in.a1, &in.a3, &in.a4}) : joined({&in.a1, &in.a2, &in.a3, &in.a4});
    } else {
        body.write(in.a1 + kNewLine);
        line = in.a2.isEmpty() ? joined({&in.a3, &in.a4}) : joined({&in.a2, &in.a3, &in.a4});
    }
    body.insertRule();
    body.setTextStyle(TextStyles::Exclus2);
    body.setOneLine();
    body.write(line + contact + free + kNewLine);
    // Ends the letterhead's text style, so that the empty lines and the letter do not begin in it.
    body.setTextStyle(TextStyles::Normal);
    body.write(kNewLine.repeated(5));
    writeSenderReturnLine(body, in);
    writeRecipientBlock(body, in);
    writeLetterTail(body, in);
}

void buildDesign4(LetterDocumentBuilder &body, LetterDocumentBuilder &footer, const LetterLayoutInput &in,
                  const LetterBuildContext &)
{
    body.setParaStyle(ParaStyles::Right);
    body.setTextStyle(TextStyles::FaxTitle);
    // The same choice of heading as in design 3; the remaining sender fields go into the footer.
    body.write((in.a0.isEmpty() ? in.a1 : in.a0) + kNewLine);
    body.insertRule();
    // The right alignment and the title style are meant for the heading alone and are reset before
    // the letter starts.
    body.setParaStyle(ParaStyles::Justified);
    body.setTextStyle(TextStyles::Normal);
    // The first break opens the paragraph below the rule, the others are empty lines.
    body.write(kNewLine.repeated(6));
    writeSenderReturnLine(body, in);
    writeRecipientBlock(body, in);
    writeLetterTail(body, in);
    writeBusinessFooter(footer, in);
}

void buildDesign5(LetterDocumentBuilder &body, LetterDocumentBuilder &footer, const LetterLayoutInput &in,
                  const LetterBuildContext &context)
{
    body.setTextStyle(TextStyles::Normal);
    body.setParaStyle(ParaStyles::Justified);

    Table table(1, 2);
    // These widths stay in force when there is no usable logo.
    table.columnPercent = {16, 84};
    // The folder is joined to the file name without a separator, so programFolder has to end with
    // one.
    const QImage logo = letterheadLogo(context.programFolder + QStringLiteral("logo.jpg"));
    // A missing or rejected logo is reported, but the letter is still built with the address in
    // its right column.
    if (logo.isNull() || !table.cell(0, 0).addPicture(logo, PictureAlign::Middle)) {
        logoError();
    } else {
        // The logo column is as wide as the logo, at least 16 %, so that the
        // logo stands at the left margin and the address ends at the right one.
        const double textWidthMm = 210.0 - 40.0;
        // At 96 pixels per inch, a logo 300 pixels wide measures 79.4 mm, which is 46.7 % of the
        // 170 mm text width. One of 50 pixels would need only 7.8 % and gets the minimum of 16 %.
        // The upper limit keeps at least 16 % for the address.
        const double logoMm = logo.width() * 25.4 / 96.0;
        const double percent = std::clamp(logoMm * 100.0 / textWidthMm, 16.0, 84.0);
        table.columnPercent = {percent, 100.0 - percent};
    }
    TableCell &right = table.cell(0, 1);
    right.addLines(QString(), TextStyles::Normal, ParaStyles::Right, ParaStyles::Right);
    if (!in.a0.isEmpty())
        right.addLines(in.a0, TextStyles::Bold, ParaStyles::Right, ParaStyles::Right);
    // Empty fields are skipped, so they leave no gap in the address.
    for (const QString *field : {&in.a1, &in.a2, &in.a3, &in.a4}) {
        if (!field->isEmpty())
            right.addLines(*field, TextStyles::Normal, ParaStyles::Right, ParaStyles::Right);
    }
    body.insertTable(table);
    body.insertRule();
    body.write(kNewLine.repeated(4));
    writeSenderReturnLine(body, in);
    writeRecipientBlock(body, in);
    writeLetterTail(body, in);
    writeBusinessFooter(footer, in);
}

// Builds the footer shared by designs 4 and 5: a rule, then one table row with the sender, the
// telephone and fax numbers, the bank details and the free text. The four equal columns are fixed,
// so an empty cell does not shift its neighbours.
void writeBusinessFooter(LetterDocumentBuilder &footer, const LetterLayoutInput &in)
{
    footer.insertRule();
    Table table(1, 4);
    table.columnPercent = {25, 25, 25, 25};
    table.cellPadding = 2;

    TableCell &address = table.cell(0, 0);
    for (const QString *field : {&in.a0, &in.a1, &in.a2}) {
        if (!field->isEmpty())
            address.addLines(*field, TextStyles::Footer, ParaStyles::NoWrap, ParaStyles::NoWrap);
    }
    // Unlike the three fields before them, a3 and a4 are added without a test for empty text.
    address.addLines(in.a3, TextStyles::Footer, ParaStyles::NoWrap, ParaStyles::NoWrap);
    address.addLines(in.a4, TextStyles::Footer, ParaStyles::NoWrap, ParaStyles::NoWrap);

    TableCell &phone = table.cell(0, 1);
    // The label is written only together with its number, so no bare "Telefon: " appears. The two
    // are added separately because they use different paragraph styles.
    if (!in.a5.isEmpty()) {
        phone.addLines(QStringLiteral("Telefon: "), TextStyles::Footer, ParaStyles::NoWrap,
                       ParaStyles::NoWrap);
        phone.addLines(in.a5, TextStyles::Footer, ParaStyles::Justified, ParaStyles::Justified);
    }
    if (!in.a6.isEmpty()) {
        phone.addLines(QStringLiteral("Telefax: "), TextStyles::Footer, ParaStyles::NoWrap,
                       ParaStyles::NoWrap);
        phone.addLines(in.a6, TextStyles::Footer, ParaStyles::Justified, ParaStyles::Justified);
    }
    table.cell(0, 2).addBlock(in.bank, TextStyles::Footer, ParaStyles::BottomRight);
    table.cell(0, 3).addBlock(in.sonstiges, TextStyles::Footer, ParaStyles::BottomRight);
    // The table is inserted last, once its cells are filled.
    footer.insertTable(table);
}

} // namespace notella
