#include "letterrenderer.h"

#include "addressfield.h"
#include "rtfreader.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace notella
{

namespace
{
// Layout resolution: fine enough that glyph advances are practically exact,
// so line breaks do not depend on the device painted on.
constexpr double kLayoutDpi = 1200;
// What "pixel" means for pictures, rules and cell padding.
constexpr double kPixelDpi = 96;
// A rule is a line of 1 pixel and takes no more room than that. Qt scales
// fixed line heights (like paddings) from pixels to the paint device itself.
constexpr double kRuleBandPx = 1;
// White kept between a table cell's text and the next column, in pixels, so
// that text never runs into its neighbour.
constexpr double kColumnGapPx = 8;
// Marks the table that stands for a rule.
constexpr int kRuleProperty = QTextFormat::UserProperty + 0x52;
// Marks a block that is set smaller rather than wrapped.
constexpr int kOneLineProperty = QTextFormat::UserProperty + 0x53;

double mmToDev(double mm)
{
    return mm / 25.4 * kLayoutDpi;
}

double devToMm(double dev)
{
    return dev / kLayoutDpi * 25.4;
}

QTextCharFormat charFormat(const LetterDocument &doc, int style)
{
    const TextStyle &s =
        doc.textStyles.at(style >= 0 && size_t(style) < doc.textStyles.size() ? size_t(style) : 0);
    QTextCharFormat f;
    f.setFontFamilies({s.fontName});
    f.setFontPointSize(s.size > 0 ? s.size : 11);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strikeOut);
    f.setForeground(s.color.isValid() ? s.color : QColor(Qt::black));
    return f;
}

// Inside table cells, justified text is set flush left: a narrow column
// would otherwise spread a wrapped line into wide gaps.
QTextBlockFormat blockFormat(const LetterDocument &doc, int style, bool inCell = false)
{
    const ParaStyle &s =
        doc.paraStyles.at(style >= 0 && size_t(style) < doc.paraStyles.size() ? size_t(style) : 0);
    QTextBlockFormat f;
    switch (inCell && s.alignment == ParaAlignment::Justify ? ParaAlignment::Left : s.alignment) {
    case ParaAlignment::Left:
        f.setAlignment(Qt::AlignLeft);
        break;
    case ParaAlignment::Right:
        f.setAlignment(Qt::AlignRight);
        break;
    case ParaAlignment::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case ParaAlignment::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    }
    // A line that must not wrap inside a cell is set smaller instead, so it
    // cannot run into the next column.
    if (s.noWrap && inCell)
        f.setProperty(kOneLineProperty, true);
    else
        f.setNonBreakableLines(s.noWrap);
    return f;
}

class Converter
{
public:
    // Pictures are made smaller, keeping their aspect, when they are wider
    // than maxWidthPx or taller than maxHeightPx (0: no limit).
    Converter(const LetterDocument &doc, QTextDocument &out, double maxWidthPx = 0, double maxHeightPx = 0)
        : m_doc(doc), m_out(out), m_cursor(&out), m_maxWidthPx(maxWidthPx), m_maxHeightPx(maxHeightPx)
    {
    }

    // Returns the document position where each block starts.
    std::vector<int> convert(const std::vector<Block> &blocks)
    {
        std::vector<int> starts;
        for (const Block &block : blocks) {
            if (const auto *p = std::get_if<Paragraph>(&block)) {
                nextBlock(p->isEmpty());
                starts.push_back(m_cursor.block().position());
                writeParagraph(m_cursor, *p);
            } else if (std::holds_alternative<Rule>(block)) {
                starts.push_back(insertRule());
            } else {
                starts.push_back(insertTable(std::get<Table>(block)));
            }
        }
        return starts;
    }

private:
    // The next paragraph goes into the block the cursor is in when nothing
    // has been written there yet: the document's first block or the block
    // Qt keeps after every table. Qt collapses that block after a table
    // while it is empty, so an empty paragraph there would lose its line: it
    // gets a block of its own, and the one after the table stays as small
    // as the one before a table.
    void nextBlock(bool emptyParagraph)
    {
        if (m_fresh && m_afterFrame && emptyParagraph) {
            makeSpacer();
            m_fresh = false;
        }
        m_afterFrame = false;
        if (m_fresh) {
            m_fresh = false;
            return;
        }
        m_cursor.insertBlock();
    }

    // A block that only separates a table from what is around it. Qt lays
    // no line for it, but a word processor reading the RTF export does:
    // keep that line as small as it can be.
    void makeSpacer()
    {
        QTextCharFormat tiny = charFormat(m_doc, TextStyles::Normal);
        tiny.setFontPointSize(1);
        m_cursor.setBlockFormat(QTextBlockFormat());
        m_cursor.setBlockCharFormat(tiny);
    }

    // A design cell sets justified text flush left; a message cell keeps it.
    void writeParagraph(QTextCursor &cursor, const Paragraph &p, double maxWidthPx = -1,
                        bool designCell = true)
    {
        const bool inCell = maxWidthPx >= 0;
        QTextBlockFormat format = blockFormat(m_doc, p.paraStyle, inCell && designCell);
        if (p.oneLine)
            format.setProperty(kOneLineProperty, true);
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(charFormat(m_doc, p.markStyle));
        for (const Run &run : p.runs) {
            if (run.isPicture()) {
                const QString name = QStringLiteral("notella-picture-%1").arg(++m_pictures);
                m_out.addResource(QTextDocument::ImageResource, QUrl(name), run.picture);
                QTextImageFormat image;
                image.merge(charFormat(m_doc, run.textStyle));
                image.setName(name);
                const QSizeF size =
                    fitted(run.pictureSize.isValid() ? run.pictureSize : QSizeF(run.picture.size()),
                           inCell ? maxWidthPx : m_maxWidthPx);
                image.setWidth(size.width());
                image.setHeight(size.height());
                image.setVerticalAlignment(run.pictureAlign == PictureAlign::Middle
                                               ? QTextCharFormat::AlignMiddle
                                               : QTextCharFormat::AlignNormal);
                cursor.insertImage(image);
            } else {
                cursor.insertText(run.text, charFormat(m_doc, run.textStyle));
            }
        }
    }

    // Qt lays no line for an empty block directly before a table, so every
    // table gets such a block of its own and the paragraph before it keeps
    // its line.
    void beforeFrame()
    {
        if (m_fresh)
            m_fresh = false;
        else
            m_cursor.insertBlock();
        m_afterFrame = false;
        makeSpacer();
    }

    void afterFrame(QTextTable *table)
    {
        m_cursor = table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_fresh = true;
        m_afterFrame = true;
    }

    static QTextTableFormat plainTableFormat()
    {
        QTextTableFormat f;
        f.setBorder(0);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        f.setCellSpacing(0);
        f.setCellPadding(0);
        f.setMargin(0);
        f.setPadding(0);
        f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        return f;
    }

    int insertRule()
    {
        beforeFrame();
        QTextTableFormat f = plainTableFormat();
        f.setProperty(kRuleProperty, true);
        QTextTable *table = m_cursor.insertTable(1, 1, f);
        QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
        QTextBlockFormat band;
        band.setLineHeight(kRuleBandPx, QTextBlockFormat::FixedHeight);
        cell.setBlockFormat(band);
        QTextCharFormat tiny;
        tiny.setFontPointSize(1);
        cell.setBlockCharFormat(tiny);
        afterFrame(table);
        return table->firstPosition();
    }

    int insertTable(const Table &t)
    {
        beforeFrame();
        QTextTable *table = buildTable(m_cursor, t, m_maxWidthPx);
        afterFrame(table);
        return table->firstPosition();
    }

    static QBrush lineBrush(const TableLine &line)
    {
        return QBrush(line.color.isValid() ? line.color : QColor(Qt::black));
    }

    // A message table as the editor showed it: its widths, lines, merges,
    // and nested tables, no extra white between columns.
    static void messageTableFormat(QTextTableFormat &f, const Table &t)
    {
        if (t.border.width > 0) {
            f.setBorder(t.border.width);
            f.setBorderStyle(QTextFrameFormat::BorderStyle(t.border.style));
            f.setBorderBrush(lineBrush(t.border));
        }
        f.setBorderCollapse(true);
        if (t.fixedWidthPx > 0)
            f.setWidth(QTextLength(QTextLength::FixedLength, t.fixedWidthPx));
        else if (t.widthPercent <= 0)
            f.setWidth(QTextLength());
        switch (t.alignment) {
        case ParaAlignment::Center:
            f.setAlignment(Qt::AlignHCenter);
            break;
        case ParaAlignment::Right:
            f.setAlignment(Qt::AlignRight);
            break;
        default:
            break;
        }
    }

    QTextTable *buildTable(QTextCursor &at, const Table &t, double availableWidthPx)
    {
        QTextTableFormat f = plainTableFormat();
        f.setWidth(QTextLength(QTextLength::PercentageLength, t.widthPercent));
        f.setCellPadding(t.cellPadding);
        if (t.message)
            messageTableFormat(f, t);
        QList<QTextLength> widths;
        for (int c = 0; c < t.columns; ++c) {
            const double fixed = size_t(c) < t.columnFixedPx.size() ? t.columnFixedPx[size_t(c)] : 0;
            const double percent = size_t(c) < t.columnPercent.size() ? t.columnPercent[size_t(c)] : 0;
            widths << (fixed > 0     ? QTextLength(QTextLength::FixedLength, fixed)
                       : percent > 0 ? QTextLength(QTextLength::PercentageLength, percent)
                                     : QTextLength());
        }
        f.setColumnWidthConstraints(widths);
        QTextTable *table = at.insertTable(t.rows, t.columns, f);
        double tableWidthPx = availableWidthPx > 0 ? availableWidthPx * t.widthPercent / 100 : 0;
        if (t.message && t.fixedWidthPx > 0)
            tableWidthPx = t.fixedWidthPx;
        for (int r = 0; r < t.rows; ++r) {
            for (int c = 0; c < t.columns; ++c) {
                QTextTableCell tableCell = table->cellAt(r, c);
                if (tableCell.row() != r || tableCell.column() != c)
                    continue; // covered by a merged cell
                const TableCell &source = t.cell(r, c);
                const bool last = c == t.columns - 1;
                if (!t.message && !last) {
                    QTextTableCellFormat cellFormat = tableCell.format().toTableCellFormat();
                    cellFormat.setRightPadding(t.cellPadding + kColumnGapPx);
                    tableCell.setFormat(cellFormat);
                }
                // What a picture in this cell may take: its column, when the column has a set width.
                const double fixed = size_t(c) < t.columnFixedPx.size() ? t.columnFixedPx[size_t(c)] : 0;
                const double percent = size_t(c) < t.columnPercent.size() ? t.columnPercent[size_t(c)] : 0;
                double cellWidthPx = tableWidthPx;
                if (fixed > 0)
                    cellWidthPx = fixed - 2 * t.cellPadding;
                else if (percent > 0 && tableWidthPx > 0)
                    cellWidthPx = tableWidthPx * percent / 100 - 2 * t.cellPadding;
                cellWidthPx = std::max(0.0, cellWidthPx);
                QTextCursor cell = tableCell.firstCursorPosition();
                bool fresh = true;
                for (size_t i = 0; i <= source.paragraphs.size(); ++i) {
                    for (size_t k = 0; k < source.tables.size() && k < source.tableBefore.size(); ++k) {
                        if (source.tableBefore[k] != i)
                            continue;
                        // The table follows the block written last; the
                        // next paragraph goes into the block Qt keeps after it.
                        QTextTable *inner = buildTable(cell, source.tables[k], cellWidthPx);
                        cell = inner->lastCursorPosition();
                        cell.movePosition(QTextCursor::NextBlock);
                        fresh = true;
                    }
                    if (i == source.paragraphs.size())
                        break;
                    if (!fresh)
                        cell.insertBlock();
                    fresh = false;
                    writeParagraph(cell, source.paragraphs[i], cellWidthPx, !t.message);
                }
                if (source.paragraphs.empty())
                    cell.setBlockCharFormat(charFormat(m_doc, 0));
            }
        }
        // Merges and cell formats last: the mark format of a cell's first
        // paragraph, set above, shares its place with the cell's own format.
        if (t.message) {
            for (int r = 0; r < t.rows; ++r) {
                for (int c = 0; c < t.columns; ++c) {
                    const TableCell &source = t.cell(r, c);
                    QTextTableCell tableCell = table->cellAt(r, c);
                    if (tableCell.row() != r || tableCell.column() != c)
                        continue;
                    setMessageCellFormat(tableCell, source);
                    if (source.rowSpan > 1 || source.columnSpan > 1)
                        table->mergeCells(r, c, std::min(source.rowSpan, t.rows - r),
                                          std::min(source.columnSpan, t.columns - c));
                }
            }
        }
        return table;
    }

    static void setMessageCellFormat(QTextTableCell &cell, const TableCell &source)
    {
        static constexpr QTextFormat::Property widthOf[] = {
            QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
            QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder};
        static constexpr QTextFormat::Property styleOf[] = {
            QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
            QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
        static constexpr QTextFormat::Property brushOf[] = {
            QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
            QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        for (int side = 0; side < 4; ++side) {
            if (!source.sides[side])
                continue;
            const TableLine &line = *source.sides[side];
            f.setProperty(widthOf[side], line.width);
            f.setProperty(styleOf[side],
                          line.width > 0 ? line.style : int(QTextFrameFormat::BorderStyle_None));
            f.setProperty(brushOf[side], lineBrush(line));
        }
        if (source.background.isValid())
            f.setBackground(source.background);
        if (source.alignMiddle)
            f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        else if (source.alignBottom)
            f.setVerticalAlignment(QTextCharFormat::AlignBottom);
        cell.setFormat(f);
    }

    QSizeF fitted(QSizeF size, double maxWidthPx) const
    {
        if (size.isEmpty())
            return size;
        double scale = 1;
        if (maxWidthPx > 0 && size.width() > maxWidthPx)
            scale = maxWidthPx / size.width();
        if (m_maxHeightPx > 0 && size.height() * scale > m_maxHeightPx)
            scale = m_maxHeightPx / size.height();
        return size * scale;
    }

    const LetterDocument &m_doc;
    QTextDocument &m_out;
    QTextCursor m_cursor;
    double m_maxWidthPx = 0;
    double m_maxHeightPx = 0;
    bool m_fresh = true;
    bool m_afterFrame = false;
    int m_pictures = 0;
};

// Sets each one-line block that wraps in smaller type, a quarter point at a
// time, until it fits or reaches kOneLineMinPoints; then it wraps.
void shrinkOneLineBlocks(QTextDocument &doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Blocks inside tables are visited too: begin()..next() walks every block.
        if (!block.blockFormat().property(kOneLineProperty).toBool())
            continue;
        for (int step = 0; step < 40; ++step) {
            doc.documentLayout()->documentSize(); // lays out what is pending
            const QTextLayout *lines = block.layout();
            if (!lines || lines->lineCount() <= 1)
                break;
            bool shrunk = false;
            QTextCursor cursor(block);
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                QTextCharFormat format = fragment.charFormat();
                const double size = format.fontPointSize();
                if (size - 0.25 < kOneLineMinPoints)
                    continue;
                format.setFontPointSize(size - 0.25);
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                cursor.setCharFormat(format);
                shrunk = true;
            }
            if (!shrunk)
                break;
        }
    }
}

void setupLayoutDocument(QTextDocument &doc, QImage &device)
{
    doc.setUseDesignMetrics(true);
    doc.setDocumentMargin(0);
    doc.documentLayout()->setPaintDevice(&device);
}

} // namespace

std::unique_ptr<QTextDocument> toTextDocument(const LetterDocument &doc, const std::vector<Block> &blocks,
                                              double textWidthPx)
{
    auto out = std::make_unique<QTextDocument>();
    out->setDocumentMargin(0);
    out->setTextWidth(textWidthPx);
    Converter(doc, *out, textWidthPx).convert(blocks);
    shrinkOneLineBlocks(*out);
    return out;
}

struct LetterRenderer::Private {
    QImage device{1, 1, QImage::Format_RGB32};
    QTextDocument body;
    QTextDocument footer;
    bool hasFooter = false;
    std::vector<int> starts;
    double bodyHeight = 0; // per page, layout units
    double textWidth = 0;
    QFont foldFont;
    double footerBottomMm = 10;
    bool empty = true;

    Private()
    {
        const int dpm = int(std::lround(kLayoutDpi / 0.0254));
        device.setDotsPerMeterX(dpm);
        device.setDotsPerMeterY(dpm);
        setupLayoutDocument(body, device);
        setupLayoutDocument(footer, device);
    }
};

LetterRenderer::LetterRenderer() : d(std::make_unique<Private>()) {}

LetterRenderer::~LetterRenderer() = default;

void LetterRenderer::clear()
{
    d->body.clear();
    d->footer.clear();
    d->hasFooter = false;
    d->starts.clear();
    d->empty = true;
}

namespace
{
QFont foldFontOf(const QTextCharFormat &format)
{
    QFont f = format.font();
    f.setBold(true);
    f.setUnderline(false);
    // The font is used on a painter scaled to layout units.
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : 11;
    f.setPixelSize(std::max(1, int(std::lround(points / 72.0 * kLayoutDpi))));
    return f;
}
} // namespace

void LetterRenderer::setDocument(const LetterDocument &doc, QSizeF paperMm)
{
    clear();
    m_paperMm = paperMm;
    m_marginsMm = doc.page.marginsMm;
    d->textWidth = mmToDev(paperMm.width() - m_marginsMm.left() - m_marginsMm.right());

    d->footerBottomMm = doc.page.footerBottomMm;
    d->hasFooter = !doc.footer.empty();
    double footerTopMm = paperMm.height() - m_marginsMm.bottom();
    const double textWidthPx = d->textWidth / kLayoutDpi * kPixelDpi;
    if (d->hasFooter) {
        Converter(doc, d->footer, textWidthPx).convert(doc.footer);
        d->footer.setTextWidth(d->textWidth);
        shrinkOneLineBlocks(d->footer);
        const double footerMm = devToMm(d->footer.documentLayout()->documentSize().height());
        footerTopMm = paperMm.height() - doc.page.footerBottomMm - footerMm;
    }
    // The body ends at the bottom margin, or above the footer if that is higher.
    const double bodyBottomMm = std::min(paperMm.height() - m_marginsMm.bottom(), footerTopMm);
    d->bodyHeight = std::max(mmToDev(bodyBottomMm - m_marginsMm.top()), mmToDev(10));

    d->starts =
        Converter(doc, d->body, textWidthPx, d->bodyHeight / kLayoutDpi * kPixelDpi).convert(doc.body);
    d->body.setPageSize(QSizeF(d->textWidth, d->bodyHeight));
    shrinkOneLineBlocks(d->body);
    d->foldFont = foldFontOf(charFormat(doc, TextStyles::Bold));
    d->empty = false;
}

void LetterRenderer::setRtf(const QByteArray &rtf, QSizeF paperMm, const QMarginsF &marginsMm)
{
    clear();
    m_paperMm = paperMm;
    m_marginsMm = marginsMm;
    d->textWidth = mmToDev(paperMm.width() - marginsMm.left() - marginsMm.right());
    d->bodyHeight = std::max(mmToDev(paperMm.height() - marginsMm.top() - marginsMm.bottom()), mmToDev(10));
    RtfReader::read(rtf, &d->body);
    setupLayoutDocument(d->body, d->device);
    d->body.setPageSize(QSizeF(d->textWidth, d->bodyHeight));
    d->foldFont = foldFontOf(d->body.begin().charFormat());
    d->empty = false;
}

int LetterRenderer::pageCount() const
{
    if (d->empty)
        return 0;
    return std::max(1, d->body.pageCount());
}

const QTextDocument *LetterRenderer::bodyDocument() const
{
    return &d->body;
}

std::vector<LetterRenderer::BlockPosition> LetterRenderer::blockPositions() const
{
    std::vector<BlockPosition> out;
    QAbstractTextDocumentLayout *layout = d->body.documentLayout();
    for (const int start : d->starts) {
        BlockPosition p;
        QRectF rect;
        QTextCursor cursor(&d->body);
        cursor.setPosition(start);
        if (QTextTable *table = cursor.currentTable(); table && table->firstPosition() == start) {
            rect = layout->frameBoundingRect(table);
        } else {
            // A line moved to the next page moves inside its block, so the
            // block's own rectangle would still show the old place.
            const QTextBlock block = d->body.findBlock(start);
            rect = layout->blockBoundingRect(block);
            if (const QTextLayout *lines = block.layout(); lines && lines->lineCount() > 0) {
                const QTextLine first = lines->lineAt(0);
                const QTextLine last = lines->lineAt(lines->lineCount() - 1);
                rect = QRectF(rect.left(), rect.top() + first.y(), rect.width(),
                              last.y() + last.height() - first.y());
                p.lines = lines->lineCount();
                for (int i = 0; i < lines->lineCount(); ++i)
                    p.textWidthMm = std::max(p.textWidthMm, devToMm(lines->lineAt(i).naturalTextWidth()));
            }
        }
        // A line at the very top of a page must not count to the page before.
        p.page = int(std::floor((rect.top() + 1) / d->bodyHeight));
        p.topMm = m_marginsMm.top() + devToMm(rect.top() - p.page * d->bodyHeight);
        p.heightMm = devToMm(rect.height());
        out.push_back(p);
    }
    return out;
}

namespace
{
void drawRules(QPainter &painter, QTextDocument &doc, const QRectF &clip)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const double lineWidth = kLayoutDpi / kPixelDpi;
    painter.save();
    painter.setPen(QPen(Qt::black, lineWidth, Qt::SolidLine, Qt::FlatCap));
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        if (!frame->format().property(kRuleProperty).toBool())
            continue;
        const QRectF r = layout->frameBoundingRect(frame);
        if (!r.intersects(clip))
            continue;
        const double y = r.center().y();
        painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    painter.restore();
}

// The window envelope's address field and the fold and hole marks, in
// layout units of the paper.
void drawAddressField(QPainter &painter)
{
    const QColor tint(0x1e, 0x78, 0xd2);
    painter.save();
    const QRectF field(mmToDev(kAddressFieldMm.left()), mmToDev(kAddressFieldMm.top()),
                       mmToDev(kAddressFieldMm.width()), mmToDev(kAddressFieldMm.height()));
    QColor fill = tint;
    fill.setAlpha(28);
    painter.fillRect(field, fill);
    painter.setPen(QPen(tint, mmToDev(0.3), Qt::DashLine));
    painter.drawRect(field);
    painter.setPen(QPen(tint, mmToDev(0.4)));
    for (const double y : kFoldMarksMm)
        painter.drawLine(QPointF(0, mmToDev(y)), QPointF(mmToDev(8), mmToDev(y)));
    painter.drawLine(QPointF(0, mmToDev(kHoleMarkMm)), QPointF(mmToDev(12), mmToDev(kHoleMarkMm)));
    painter.restore();
}

void drawDocument(QPainter &painter, QTextDocument &doc, const QRectF &clip)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    doc.documentLayout()->draw(&painter, context);
    drawRules(painter, doc, clip);
    painter.restore();
}
} // namespace

void LetterRenderer::paintPage(QPainter &painter, int page, const QRectF &target,
                               const PagePaintOptions &options) const
{
    const QSizeF paper(mmToDev(m_paperMm.width()), mmToDev(m_paperMm.height()));
    if (paper.isEmpty() || target.isEmpty())
        return;
    const double scale = std::min(target.width() / paper.width(), target.height() / paper.height());
    painter.save();
    painter.translate(target.left() + (target.width() - paper.width() * scale) / 2,
                      target.top() + (target.height() - paper.height() * scale) / 2);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (options.paper)
        painter.fillRect(QRectF(QPointF(0, 0), paper), Qt::white);

    if (options.foldMark && !d->empty && options.foldMarkDpi > 0) {
        const double dpi = options.foldMarkDpi;
        const QPointF at(mmToDev(options.printableOriginMm.x()) + 10 / dpi * kLayoutDpi,
                         mmToDev(options.printableOriginMm.y()) + (4 * dpi - 75) / dpi * kLayoutDpi);
        painter.save();
        painter.setFont(d->foldFont);
        painter.setPen(Qt::black);
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.drawText(QRectF(at, QSizeF(paper.width(), paper.height())), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("-"));
        painter.restore();
    }

    if (!d->empty && page >= 0 && page < pageCount()) {
        painter.save();
        painter.translate(mmToDev(m_marginsMm.left()), mmToDev(m_marginsMm.top()) - page * d->bodyHeight);
        drawDocument(painter, d->body, QRectF(0, page * d->bodyHeight, d->textWidth, d->bodyHeight));
        painter.restore();

        if (d->hasFooter) {
            const double height = d->footer.documentLayout()->documentSize().height();
            painter.save();
            painter.translate(mmToDev(m_marginsMm.left()),
                              paper.height() - mmToDev(d->footerBottomMm) - height);
            drawDocument(painter, d->footer, QRectF(0, 0, d->textWidth, height));
            painter.restore();
        }
    }
    if (options.addressField)
        drawAddressField(painter);
    painter.restore();
}

bool LetterRenderer::print(QPrinter &printer, int fromPage, int toPage, QString *error, bool foldMark) const
{
    const int pages = pageCount();
    if (pages == 0)
        return true;
    int first = fromPage <= 0 ? 1 : std::min(fromPage, pages);
    int last = toPage <= 0 ? pages : std::min(toPage, pages);
    if (last < first)
        std::swap(first, last);

    const QMarginsF hardware = printer.pageLayout().minimumMargins();
    const double toMm = printer.pageLayout().units() == QPageLayout::Millimeter ? 1.0
                        : printer.pageLayout().units() == QPageLayout::Inch     ? 25.4
                                                                                : 25.4 / 72.0;
    const bool fullPage = printer.fullPage();
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        printer.setFullPage(fullPage);
        if (error)
            *error =
                QStringLiteral("Der Drucker \"%1\" kann nicht gestartet werden.").arg(printer.printerName());
        return false;
    }
    PagePaintOptions options;
    options.foldMark = foldMark;
    options.foldMarkDpi = printer.resolution();
    options.printableOriginMm = QPointF(hardware.left() * toMm, hardware.top() * toMm);
    const QRectF target = printer.paperRect(QPrinter::DevicePixel);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        paintPage(painter, page - 1, QRectF(QPointF(0, 0), target.size()), options);
    }
    const bool ok = painter.end();
    printer.setFullPage(fullPage);
    if (!ok && error)
        *error = QStringLiteral("Der Druckauftrag konnte nicht abgeschlossen werden.");
    return ok;
}

} // namespace notella
