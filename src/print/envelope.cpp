/*
 * Lays out a letter's sender and recipient fields as an envelope document and switches a printer
 * to the matching paper. One format number drives both halves: envelopeFormat() gives
 * buildEnvelope() the count of paragraphs above the recipient, and setEnvelopePaper() the page
 * size and orientation. The halves share no other state, so a document can be built even when the
 * printer refuses the paper. restoreLetterPaper() puts the printer back on letter paper
 * afterwards.
 */
#include "envelope.h"

#include "printers.h"

#include <QPrinter>

namespace notella
{

namespace
{

// Empty text gives a paragraph without runs; its style then survives only in markStyle, as for the
// blank lines in buildEnvelope().
Paragraph paragraph(const QString &text, int textStyle)
{
    Paragraph p;
    p.paraStyle = ParaStyles::Justified;
    p.markStyle = textStyle;
    if (!text.isEmpty())
        p.runs.push_back(Run{textStyle, text, {}, {}, PictureAlign::Baseline});
    return p;
}

// Empty fields are skipped, not kept as blank lines, so the lines below move up. The prefix hangs
// on the name: with e1 empty it is dropped too.
QStringList recipientLines(const LetterLayoutInput &in)
{
    QStringList lines;
    if (!in.e0.isEmpty())
        lines << in.e0;
    if (!in.e1.isEmpty())
        lines << recipientNamePrefix(in) + in.e1;
    for (const QString *field : {&in.e2, &in.e3, &in.e4}) {
        if (!field->isEmpty())
            lines << *field;
    }
    return lines;
}

// Touches only a valid, named printer with native output; PDF output or no printer gives false
// with the settings unchanged. Both setters run before their results are joined, so a refused size
// doesn't keep the orientation from being set.
bool applyPaper(QPrinter &printer, QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
{
    if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat ||
        printer.printerName().isEmpty())
        return false;
    const bool sized = printer.setPageSize(QPageSize(size));
    const bool turned = printer.setPageOrientation(orientation);
    return sized && turned;
}

} // namespace

const EnvelopeFormat &envelopeFormat(int format)
{
    static const EnvelopeFormat formats[kEnvelopeFormatCount] = {
        {QStringLiteral("Briefumschlag normal [DIN lang]"),
         QPageSize::EnvelopeDL,
         QPageLayout::Landscape,
         {220, 110},
         9},
        {QStringLiteral("Briefumschlag klein [DIN C6]"),
         QPageSize::EnvelopeC6,
         QPageLayout::Landscape,
         {162, 114},
         10},
        {QStringLiteral("Briefumschlag mittel [DIN C5]"),
         QPageSize::EnvelopeC5,
         QPageLayout::Landscape,
         {229, 162},
         18},
        {QStringLiteral("Briefumschlag groß [DIN C4]"),
         QPageSize::EnvelopeC4,
         QPageLayout::Portrait,
         {229, 324},
         8},
    };
    return formats[(format >= 0 && format < kEnvelopeFormatCount) ? format : 0];
}

std::vector<TextStyle> envelopeTextStyles()
{
    const QString courier = QStringLiteral("Courier New");
    std::vector<TextStyle> s = {
        {QStringLiteral("Normal text"), courier, 11, false, false, false, false, {}},
        {QStringLiteral("dick"), courier, 12, true, false, false, false, {}},
        {QStringLiteral("absenderadresse"), courier, 6, true, false, false, false, {}},
        {QStringLiteral("exclus"), courier, 14, true, false, false, false, {}},
        {QStringLiteral("exclus2"), courier, 8, true, false, false, false, {}},
        {QStringLiteral("faxoben"), courier, 20, true, false, false, false, {}},
        {QStringLiteral("Font Style"), QStringLiteral("Arial"), 8, false, false, false, false, {}},
    };
    return s;
}

QString recipientNamePrefix(const LetterLayoutInput &in)
{
    return in.anredeempf.isEmpty() ? QString() : in.anredeempf + u' ';
}

void buildEnvelope(LetterDocument &doc, int format, const LetterLayoutInput &in, const QString &fontName)
{
    const EnvelopeFormat &f = envelopeFormat(format);
    // clear() loads the standard styles and page setup, so the envelope's own styles and margins
    // have to be set after it.
    doc.clear();
    doc.textStyles = envelopeTextStyles();
    doc.page.marginsMm = QMarginsF(20, 20, 20, 10);

    const QStringList recipient = recipientLines(in);
    if (f.pageSize == QPageSize::EnvelopeC4) {
        for (int i = 0; i < f.linesBefore; ++i)
            doc.body.emplace_back(paragraph(QString(), TextStyles::Normal));
        for (const QString &line : recipient)
            doc.body.emplace_back(paragraph(line, TextStyles::Bold));
    } else {
        for (const QString *field : {&in.a0, &in.a1, &in.a2, &in.a3, &in.a4}) {
            if (!field->isEmpty())
                doc.body.emplace_back(paragraph(*field, TextStyles::Normal));
        }
        // Pads the sender to a fixed count so the recipient doesn't move with the number of sender
        // lines. With DIN lang (9) and three sender lines, six blank paragraphs follow and the
        // table is the tenth block.
        while (int(doc.body.size()) < f.linesBefore)
            doc.body.emplace_back(paragraph(QString(), TextStyles::Normal));
        Table table(1, 2);
        table.columnPercent = {55, 45};
        for (const QString &line : recipient)
            table.cell(0, 1).paragraphs.push_back(paragraph(line, TextStyles::Bold));
        doc.body.emplace_back(std::move(table));
    }
    for (TextStyle &style : doc.textStyles)
        style.fontName = fontName;
}

bool setEnvelopePaper(QPrinter &printer, int format)
{
    // Settings made through "Drucker einrichten" are dropped first.
    const std::optional<QSizeF> paper =
        printer.printerName().isEmpty() ? std::nullopt : printers().defaultPaperSize(printer.printerName());
    // The outcome of this reset isn't checked; the return value comes from applyPaper(), which has
    // to run second because it replaces the size set here.
    if (paper) {
        printer.setPageSize(QPageSize(*paper, QPageSize::Millimeter));
        printer.setPageOrientation(QPageLayout::Portrait);
    }
    const EnvelopeFormat &f = envelopeFormat(format);
    return applyPaper(printer, f.pageSize, f.orientation);
}

bool restoreLetterPaper(QPrinter &printer)
{
    return applyPaper(printer, QPageSize::A4, QPageLayout::Portrait);
}

} // namespace notella
