/*
 * Turns the fields of a letter and its rich-text message into the block lists of a LetterDocument.
 * buildLetterDocument drives a build: it clears the document, puts one cursor on the body and one
 * on the footer, hands both to the design's builder and applies the font last. The two cursors
 * share the document's style tables, while each keeps its own current styles, open-paragraph flag
 * and pending carriage return. Plain text goes through write, which splits it into paragraphs; the
 * message is read into a QTextDocument and walked block by block. Runs and paragraphs refer to
 * styles by index, so a build may append styles but must not move them.
 */
#include "letterdocumentbuilder.h"

#include "rtfreader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <functional>

namespace notella
{

LetterDocumentBuilder::LetterDocumentBuilder(LetterDocument &doc, Target target)
    : m_doc(doc), m_target(target)
{
    std::vector<Block> &list = blocks();
    if (list.empty()) {
        list.emplace_back(Paragraph{});
        m_open = true;
    } else {
        // m_open must imply that the last block is a Paragraph, because openParagraph fetches it
        // with std::get, which throws on any other block. After a rule or a table it starts false.
        m_open = std::holds_alternative<Paragraph>(list.back());
    }
}

std::vector<Block> &LetterDocumentBuilder::blocks()
{
    return m_target == Target::Body ? m_doc.body : m_doc.footer;
}

// Returns a reference into the block vector, so it must not be kept across a call that adds a
// block. A new paragraph takes over the cursor's current styles.
Paragraph &LetterDocumentBuilder::openParagraph()
{
    if (!m_open) {
        Paragraph p;
        p.paraStyle = m_paraStyle;
        p.markStyle = m_textStyle;
        blocks().emplace_back(std::move(p));
        m_open = true;
    }
    return std::get<Paragraph>(blocks().back());
}

// The index counts within this cursor's target, body or footer. It stays right while further
// blocks are appended behind it.
int LetterDocumentBuilder::openParagraphIndex()
{
    openParagraph();
    return int(blocks().size()) - 1;
}

void LetterDocumentBuilder::setOneLine()
{
    openParagraph().oneLine = true;
}

void LetterDocumentBuilder::setTextStyle(int n)
{
    m_textStyle = n;
    // An empty paragraph has no text to take its height from, so its mark follows the new style.
    // Once it has runs, the mark follows the text added last.
    if (m_open) {
        Paragraph &p = openParagraph();
        if (p.isEmpty())
            p.markStyle = n;
    }
}

void LetterDocumentBuilder::setParaStyle(int n)
{
    m_paraStyle = n;
    // This restyles the open paragraph even if it already has text, so a caller ends a line with
    // its break before it sets the style of the next one.
    if (m_open)
        openParagraph().paraStyle = n;
}

void LetterDocumentBuilder::lineBreak()
{
    // With no paragraph open the break only opens one, so a block item
    // followed by a break leaves no empty line between them.
    if (!m_open) {
        openParagraph();
        return;
    }
    // Closing first makes openParagraph append a new paragraph. That one gets the cursor's own
    // styles, not those of the paragraph just ended, which the message may have aligned
    // differently.
    m_open = false;
    openParagraph();
}

void LetterDocumentBuilder::appendText(const QString &text)
{
    if (text.isEmpty())
        return;
    Paragraph &p = openParagraph();
    // Text in the same style joins the last run, so text written in several calls still forms one
    // run. A picture run must keep its text empty and is therefore not extended.
    if (!p.runs.empty() && !p.runs.back().isPicture() && p.runs.back().textStyle == m_textStyle) {
        p.runs.back().text += text;
    } else {
        Run run;
        run.textStyle = m_textStyle;
        run.text = text;
        p.runs.push_back(std::move(run));
    }
    p.markStyle = m_textStyle;
}

// Collects characters up to a line break, appends them in one go and then breaks. "a\r\nb" appends
// "a", breaks at the CR, skips the LF and appends "b", giving two paragraphs. m_afterCr is a
// member so that a CR ending one call and an LF starting the next still count as one break.
void LetterDocumentBuilder::write(const QString &text)
{
    QString pending;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') && m_afterCr) {
            m_afterCr = false; // the LF of a CR LF
            continue;
        }
        m_afterCr = false;
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            appendText(pending);
            pending.clear();
            lineBreak();
            m_afterCr = c == QLatin1Char('\r');
        } else {
            pending += c;
        }
    }
    appendText(pending);
}

void LetterDocumentBuilder::placeBlock(Block block)
{
    // A LF written after the block must count as a break of its own, not as the second half of a
    // CR written before it.
    m_afterCr = false;
    std::vector<Block> &list = blocks();
    // An empty open paragraph is overwritten in place, so no blank line stands above the rule or
    // table and the block takes over its index.
    if (m_open && std::get<Paragraph>(list.back()).isEmpty())
        list.back() = std::move(block);
    else
        list.push_back(std::move(block));
    m_open = false;
}

void LetterDocumentBuilder::insertRule()
{
    placeBlock(Rule{});
}

void LetterDocumentBuilder::insertTable(const Table &table)
{
    placeBlock(table);
}

bool LetterDocumentBuilder::insertPicture(const QImage &image, PictureAlign align)
{
    if (image.isNull())
        return false;
    m_afterCr = false;
    // The picture becomes a run of its own in the line and leaves markStyle as it was.
    Paragraph &p = openParagraph();
    Run run;
    run.textStyle = m_textStyle;
    run.picture = image;
    run.pictureSize = QSizeF(image.size());
    run.pictureAlign = align;
    p.runs.push_back(std::move(run));
    return true;
}

// Finds a style with the same look, ignoring the name, or appends one. Fonts and sizes are
// compared as they stand before applyLayoutFont, so two message styles differing just in font get
// separate entries here.
int LetterDocumentBuilder::textStyleFor(const TextStyle &style)
{
    std::vector<TextStyle> &styles = m_doc.textStyles;
    for (size_t i = 0; i < styles.size(); ++i) {
        const TextStyle &s = styles[i];
        if (s.fontName == style.fontName && qFuzzyCompare(s.size, style.size) && s.bold == style.bold &&
            s.italic == style.italic && s.underline == style.underline && s.strikeOut == style.strikeOut &&
            s.color == style.color)
            return int(i);
    }
    TextStyle added = style;
    // The number in the name is the index the style is about to get: with 15 styles in the table,
    // the new one is "Nachricht 15" at index 15.
    added.name = QStringLiteral("Nachricht %1").arg(styles.size());
    styles.push_back(added);
    return int(styles.size() - 1);
}

// The first wrapping style with this alignment wins. Styles with noWrap are passed over, since
// message text has to wrap.
int LetterDocumentBuilder::paraStyleFor(ParaAlignment alignment)
{
    std::vector<ParaStyle> &styles = m_doc.paraStyles;
    for (size_t i = 0; i < styles.size(); ++i) {
        if (styles[i].alignment == alignment && !styles[i].noWrap)
            return int(i);
    }
    styles.push_back({QStringLiteral("Nachricht %1").arg(styles.size()), alignment, false});
    return int(styles.size() - 1);
}

void LetterDocumentBuilder::insertRichText(const QByteArray &rtf)
{
    if (rtf.isEmpty())
        return;
    // The parsed document lives just for this call. That is enough, because text and images are
    // copied into the runs and no pointer to it is kept.
    QTextDocument message;
    RtfReader::read(rtf, &message);
    insertRichText(message);
}

namespace
{
ParaAlignment alignmentOf(const QTextBlock &block)
{
    const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        return ParaAlignment::Justify;
    if (a & Qt::AlignHCenter)
        return ParaAlignment::Center;
    if (a & (Qt::AlignRight | Qt::AlignTrailing))
        return ParaAlignment::Right;
    // A block without any horizontal alignment flag also ends up here, as left aligned.
    return ParaAlignment::Left;
}

TextStyle styleOf(const QTextCharFormat &format, const QFont &documentFont)
{
    TextStyle s;
    // resolve fills in what the format leaves unset from the document's default font, so a
    // fragment that sets just bold still gets a family and size.
    const QFont font = format.font().resolve(documentFont);
    s.fontName = font.family();
    // pointSizeF is -1 for a font sized in pixels; such text falls back to 11 points, the default
    // of TextStyle.
    s.size = font.pointSizeF() > 0 ? font.pointSizeF() : 11;
    s.bold = font.weight() >= QFont::DemiBold;
    s.italic = font.italic();
    s.underline = font.underline();
    s.strikeOut = font.strikeOut();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        const QColor c = format.foreground().color();
        // Explicit black stays an invalid colour, the table's way of saying default. Otherwise
        // black text would not match a style without a colour and would add a duplicate.
        if (c != QColor(Qt::black))
            s.color = c;
    }
    return s;
}

// The resource may be held as a QImage or a QPixmap, so both are tried. The result is null when
// neither works, and the caller then drops the picture.
QImage imageOf(const QTextDocument &doc, const QString &name)
{
    const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(name));
    if (v.canConvert<QImage>()) {
        QImage img = v.value<QImage>();
        if (!img.isNull())
            return img;
    }
    if (v.canConvert<QPixmap>())
        return v.value<QPixmap>().toImage();
    return QImage();
}
} // namespace

// Appends the block's list marker, text and pictures to p behind whatever it already holds, which
// lets the first message block continue an open paragraph. It works on p alone and not on the
// cursor, so it serves table cells too.
void LetterDocumentBuilder::fillParagraph(Paragraph &p, const QTextBlock &block, const QTextDocument &message)
{
    const QFont documentFont = message.defaultFont();
    // Same joining rule as appendText, but with the style passed in, so the cursor's m_textStyle
    // stays untouched for the text after the message.
    auto append = [&](const QString &text, int style) {
        if (text.isEmpty())
            return;
        if (!p.runs.empty() && !p.runs.back().isPicture() && p.runs.back().textStyle == style)
            p.runs.back().text += text;
        else
            p.runs.push_back(Run{style, text, {}, {}, PictureAlign::Baseline});
        p.markStyle = style;
    };
    if (QTextList *list = block.textList()) {
        // Qt gives bullets no item text of their own.
        QString item;
        switch (list->format().style()) {
        case QTextListFormat::ListDisc:
            item = QStringLiteral("\u2022");
            break;
        case QTextListFormat::ListCircle:
            item = QStringLiteral("\u25E6");
            break;
        case QTextListFormat::ListSquare:
            item = QStringLiteral("\u25AA");
            break;
        default:
            item = list->itemText(block);
            break;
        }
        if (item.isEmpty())
            item = QStringLiteral("\u2022");
        // The marker becomes ordinary text in front of the item, in the block's own character
        // format.
        append(item + QLatin1Char(' '), textStyleFor(styleOf(block.charFormat(), documentFont)));
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        const int style = textStyleFor(styleOf(format, documentFont));
        if (format.isImageFormat()) {
            const QTextImageFormat imageFormat = format.toImageFormat();
            const QImage image = imageOf(message, imageFormat.name());
            if (image.isNull())
                continue; // a picture that cannot be decoded is left out
            QSizeF size(image.size());
            const double w = imageFormat.width();
            const double h = imageFormat.height();
            // If one side is given, the other follows from the image's proportions: a 400 x 300
            // image with width 200 becomes 200 x 150. With neither, the pixel size stays.
            if (w > 0 && h > 0)
                size = QSizeF(w, h);
            else if (w > 0)
                size = QSizeF(w, w * image.height() / image.width());
            else if (h > 0)
                size = QSizeF(h * image.width() / image.height(), h);
            // Qt merges neighbouring characters of equal format into one fragment, so the same
            // picture placed twice in a row arrives as one fragment of length 2 and needs two
            // runs.
            for (int i = 0; i < fragment.length(); ++i) {
                Run run;
                run.textStyle = style;
                run.picture = image;
                run.pictureSize = size;
                run.pictureAlign = imageFormat.verticalAlignment() == QTextCharFormat::AlignMiddle
                                       ? PictureAlign::Middle
                                       : PictureAlign::Baseline;
                p.runs.push_back(std::move(run));
            }
            continue;
        }
        QString text = fragment.text();
        // Object replacement characters stand for embedded objects and have no printable text.
        // Breaks within a run have to be LineSeparator, so paragraph separators are changed to it.
        text.replace(QChar::ObjectReplacementCharacter, QString());
        text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
        append(text, style);
    }
}

namespace
{
// A zero width or the style None gives a line of width 0, which means no line. Black is left as an
// invalid colour, as in styleOf.
TableLine lineOf(double width, int style, const QBrush &brush)
{
    TableLine line;
    if (width > 0 && style != QTextFrameFormat::BorderStyle_None) {
        line.width = width;
        line.style = style;
        if (brush.style() != Qt::NoBrush && brush.color() != QColor(Qt::black))
            line.color = brush.color();
    }
    return line;
}
} // namespace

// Copies a message table, calling itself for tables inside cells. Sizes go into either the
// percentage or the pixel fields, depending on how the source states them, and a size left at 0
// counts as not set.
Table LetterDocumentBuilder::tableFrom(QTextTable *source, const QTextDocument &message)
{
    const QTextTableFormat format = source->format();
    Table t(source->rows(), source->columns());
    t.message = true;
    t.cellPadding = format.cellPadding();
    t.border = lineOf(format.border(), int(format.borderStyle()),
                      format.hasProperty(QTextFormat::FrameBorderBrush) ? format.borderBrush() : QBrush());
    const QTextLength width = format.width();
    // The default of 100 percent must not survive for a table with a fixed or variable width,
    // hence the 0.
    t.widthPercent = width.type() == QTextLength::PercentageLength ? width.rawValue() : 0;
    if (width.type() == QTextLength::FixedLength)
        t.fixedWidthPx = width.rawValue();
    t.columnFixedPx.assign(size_t(t.columns), 0.0);
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    for (int c = 0; c < t.columns && c < constraints.size(); ++c) {
        if (constraints[c].type() == QTextLength::PercentageLength)
            t.columnPercent[size_t(c)] = constraints[c].rawValue();
        else if (constraints[c].type() == QTextLength::FixedLength)
            t.columnFixedPx[size_t(c)] = constraints[c].rawValue();
    }
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    t.alignment = align & Qt::AlignHCenter ? ParaAlignment::Center
                  : align & Qt::AlignRight ? ParaAlignment::Right
                                           : ParaAlignment::Left;
    // The three arrays run top, left, bottom, right. They must keep the order of TableCell::sides,
    // because one index is used for all of them.
    static constexpr QTextFormat::Property widthOf[] = {
        QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder, QTextFormat::TableCellBottomBorder,
        QTextFormat::TableCellRightBorder};
    static constexpr QTextFormat::Property styleOf_[] = {
        QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
        QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
    static constexpr QTextFormat::Property brushOf[] = {
        QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
        QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};
    for (int r = 0; r < t.rows; ++r) {
        for (int c = 0; c < t.columns; ++c) {
            const QTextTableCell qc = source->cellAt(r, c);
            // For a position covered by a merged cell, cellAt returns the merged cell with its top
            // left position. With a cell spanning columns 0 and 1, cellAt(0, 1) reports column 0
            // and is skipped, so the content is copied once.
            if (qc.row() != r || qc.column() != c)
                continue;
            TableCell &cell = t.cell(r, c);
            cell.rowSpan = qc.rowSpan();
            cell.columnSpan = qc.columnSpan();
            const QTextTableCellFormat cf = qc.format().toTableCellFormat();
            for (int side = 0; side < 4; ++side) {
                // A side with none of the three properties stays unset and takes the table's line.
                // If at least one is set, the others come from the table: a cell that sets just a
                // red top brush in a table with a 1 pixel border gets a 1 pixel red top line.
                if (!cf.hasProperty(widthOf[side]) && !cf.hasProperty(styleOf_[side]) &&
                    !cf.hasProperty(brushOf[side]))
                    continue;
                cell.sides[side] = lineOf(
                    cf.hasProperty(widthOf[side]) ? cf.doubleProperty(widthOf[side]) : format.border(),
                    cf.hasProperty(styleOf_[side]) ? cf.intProperty(styleOf_[side])
                                                   : int(format.borderStyle()),
                    cf.hasProperty(brushOf[side]) ? cf.brushProperty(brushOf[side]) : format.borderBrush());
            }
            if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
                cell.background = cf.background().color();
            cell.alignMiddle = cf.verticalAlignment() == QTextCharFormat::AlignMiddle;
            cell.alignBottom = cf.verticalAlignment() == QTextCharFormat::AlignBottom;
            for (auto it = qc.begin(); !it.atEnd(); ++it) {
                if (auto *inner = qobject_cast<QTextTable *>(it.currentFrame())) {
                    // The paragraph count so far marks the place of the inner table: after two
                    // paragraphs it is 2, so the table stands before paragraph 2 or at the end of
                    // the cell.
                    cell.tableBefore.push_back(cell.paragraphs.size());
                    cell.tables.push_back(tableFrom(inner, message));
                } else if (it.currentBlock().isValid()) {
                    Paragraph p;
                    p.paraStyle = paraStyleFor(alignmentOf(it.currentBlock()));
                    // Set before filling so that an empty block keeps the height of its own
                    // format; fillParagraph replaces it as soon as it adds text.
                    p.markStyle =
                        textStyleFor(styleOf(it.currentBlock().charFormat(), message.defaultFont()));
                    fillParagraph(p, it.currentBlock(), message);
                    cell.paragraphs.push_back(std::move(p));
                }
            }
        }
    }
    return t;
}

// Walks the message's frames in order and leaves the cursor's current text and paragraph style
// alone, so what is written afterwards looks as it would without a message.
void LetterDocumentBuilder::insertRichText(const QTextDocument &message)
{
    const QTextBlock first = message.begin();
    // A block's length includes its separator, so a single block of length 1 is an empty message.
    // It leaves the open paragraph as it is.
    if (!first.isValid() || (message.blockCount() == 1 && first.length() <= 1))
        return;
    m_afterCr = false;
    const QFont documentFont = message.defaultFont();
    bool firstItem = true;
    // The message's own tables become tables of the letter; other frames
    // give their paragraphs.
    std::function<void(QTextFrame::iterator)> walk = [&](QTextFrame::iterator it) {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *frame = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(frame)) {
                    // If the message has an empty block right before the table, placeBlock
                    // replaces that paragraph with the table.
                    placeBlock(tableFrom(table, message));
                    firstItem = false;
                } else {
                    walk(frame->begin());
                }
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (!block.isValid())
                continue;
            // The break goes before each later block rather than after each one, so the last
            // paragraph stays open. After a table no paragraph is open and the break just opens
            // one.
            if (!firstItem)
                lineBreak();
            const int para = paraStyleFor(alignmentOf(block));
            Paragraph &p = openParagraph();
            // When the first block continues a paragraph that already has content, that paragraph
            // keeps its own alignment.
            if (!firstItem || p.isEmpty())
                p.paraStyle = para;
            // p stays valid here, because the style lookups can grow the style tables but not the
            // block list.
            p.markStyle = textStyleFor(styleOf(block.charFormat(), documentFont));
            fillParagraph(p, block, message);
            firstItem = false;
        }
    };
    walk(message.rootFrame()->begin());
}

QString letterDateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

void writeSenderReturnLine(LetterDocumentBuilder &b, const LetterLayoutInput &in)
{
    const QString sep = QStringLiteral(" \u00B7 ");
    QString head;
    if (!in.a0.isEmpty() && !in.a1.isEmpty())
        head = in.a0 + sep + in.a1;
    else if (!in.a0.isEmpty())
        head = in.a0;
    else if (!in.a1.isEmpty())
        head = in.a1;
    else
        return;
    b.setTextStyle(TextStyles::ReturnLine);
    // The index is taken before writing, since the line feed at the end of the text moves the
    // cursor to the next paragraph. AddressBlocks counts body blocks, so b has to be the body
    // cursor.
    b.document().address.first = b.openParagraphIndex();
    b.document().address.returnLine = b.document().address.first;
    // Here a3 and a4 are written without a check, so their separators appear even when they are
    // empty.
    b.write(head + sep + in.a3 + sep + in.a4 + QLatin1Char('\n'));
}

void writeRecipientBlock(LetterDocumentBuilder &b, const LetterLayoutInput &in)
{
    const QString nl(QLatin1Char('\n'));
    b.setTextStyle(TextStyles::Normal);
    b.write(nl);
    AddressBlocks &address = b.document().address;
    // With a return line present the range is valid from the start, even if no recipient field is
    // filled; each filled field then moves last further down.
    if (address.first >= 0)
        address.last = address.first;
    for (const QString *field : {&in.e0, &in.anredeempf, &in.e1, &in.e2, &in.e3, &in.e4}) {
        if (!field->isEmpty()) {
            address.last = b.openParagraphIndex();
            if (address.first < 0)
                address.first = address.last;
            b.write(*field + nl);
        }
    }
    // Each empty field of the five is made up for by a line break below the block, so the text
    // after it starts at the same line. With e2 empty, four lines and one blank add up to five.
    // anredeempf is not counted here, so it adds a sixth line when filled.
    for (const QString *field : {&in.e0, &in.e1, &in.e2, &in.e3, &in.e4}) {
        if (field->isEmpty())
            b.write(nl);
    }
    b.write(nl + nl + nl);
}

void writeLetterTail(LetterDocumentBuilder &b, const LetterLayoutInput &in)
{
    const QString nl(QLatin1Char('\n'));
    b.setParaStyle(ParaStyles::Date);
    b.write(in.ort + QStringLiteral(", den ") + letterDateText(in.datum) + nl);
    // The break after the date has already opened a paragraph in the Date style; this call turns
    // it back to justified before anything is written in it.
    b.setParaStyle(ParaStyles::Justified);
    b.write(nl + nl);
    b.setTextStyle(TextStyles::Bold);
    b.write(in.betreff + nl);
    b.setTextStyle(TextStyles::Normal);
    b.write(nl + nl);
    b.write(in.anrede + nl);
    b.write(nl);
    // An empty message leaves the paragraph open and empty. Otherwise the first of the next two
    // breaks ends the message's last paragraph and the second leaves a blank line.
    b.insertRichText(in.nachricht);
    b.write(nl + nl);
    b.write(in.gruss + nl);
    b.write(nl + nl + nl);
    b.write(in.unter + nl);
    if (in.enclosures) {
        b.write(nl + nl);
        b.write(QStringLiteral("Anlagen:") + nl);
        b.write(in.anlagen);
    }
}

// Sets name and size on the whole table first and then the fixed sizes, which the loop would
// otherwise overwrite. With a 10 point font, Normal and Bold get 10, ReturnLine 6 and FaxTitle 20.
void applyLayoutFont(LetterDocument &doc, const LayoutFont &font)
{
    for (TextStyle &style : doc.textStyles) {
        style.fontName = font.name;
        style.size = font.size;
    }
    const std::pair<int, double> fixed[] = {{TextStyles::ReturnLine, 6},
                                            {TextStyles::Exclus, 14},
                                            {TextStyles::Exclus2, 8},
                                            {TextStyles::FaxTitle, 20},
                                            {TextStyles::Footer, 8}};
    for (const auto &[index, size] : fixed) {
        if (index < int(doc.textStyles.size()))
            doc.textStyles[size_t(index)].size = size;
    }
}

void buildLetterDocument(LetterDocument &doc, int design, const LetterLayoutInput &in, const LayoutFont &font,
                         const LetterBuildContext &context)
{
    // Clearing also resets the style tables; without that, the styles added by each message would
    // pile up from one rebuild to the next.
    doc.clear();
    doc.page.marginsMm.setTop(letterDesignInfo(design).topMarginMm);
    {
        LetterDocumentBuilder body(doc, LetterDocumentBuilder::Target::Body);
        LetterDocumentBuilder footer(doc, LetterDocumentBuilder::Target::Footer);
        // With no builder for the number, the body keeps the single empty paragraph its cursor
        // created.
        if (const DesignBuilder build = designBuilder(design))
            build(body, footer, in, context);
    }
    // The footer builder starts with an empty paragraph; a design that
    // writes no footer must leave none.
    if (doc.footer.size() == 1) {
        // A lone block is removed just when it is an empty paragraph, so a footer made of one line
        // of text or one table stays.
        if (const auto *p = std::get_if<Paragraph>(&doc.footer.front()); p && p->isEmpty())
            doc.footer.clear();
    }
    // This must come after the design's builder, because the message's styles are appended while
    // it runs and have to get the chosen font too.
    applyLayoutFont(doc, font);
}

} // namespace notella
