/*
 * Walks a document's frames depth first and writes one text line for each paragraph, table and
 * table cell. dump() creates a Dumper whose run() starts at the root frame; frame() passes what it
 * meets to block() or table(), and table() goes back into frame() for the contents of a cell, one
 * depth further in. Formats are reduced to their effect on the way, so that different ways of
 * storing the same look give the same text. Lines and list numbers collect in the Dumper, so one
 * object serves one run.
 */
#pragma once
// A text description of a QTextDocument's structure and effective formatting,
// so that tests compare whole documents in one step and show the difference.

#include "textimages.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace docdump
{

// An unset brush gives an empty string, which callers take as "no colour". name() has the form
// #rrggbb, so transparency is not part of the comparison.
inline QString colorName(const QBrush &brush)
{
    return brush.style() == Qt::NoBrush ? QString() : brush.color().name();
}

// Family and size come first, and the other parts appear only when they apply, always in the same
// order: bold 11 point text gives "Liberation Sans,11.0,b".
inline QString chars(const QTextDocument &doc, const QTextCharFormat &f)
{
    // Attributes the format leaves open come from the document's default font, so text that names
    // the default family and text that names none compare equal.
    const QFont font = f.font().resolve(doc.defaultFont());
    QStringList parts;
    parts << font.family();
    // A font set in pixels reports no positive point size. The factor is 72/96, so 16 pixels
    // become 12.0 points.
    const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    parts << QString::number(pt, 'f', 1);
    if (font.weight() >= QFont::DemiBold)
        parts << QStringLiteral("b");
    if (font.italic())
        parts << QStringLiteral("i");
    // The underline style decides when it is set, even if it says "none"; it also covers wavy and
    // dotted lines. Without it the resolved font's flag counts.
    const bool underline = f.hasProperty(QTextFormat::TextUnderlineStyle)
                               ? f.underlineStyle() != QTextCharFormat::NoUnderline
                               : font.underline();
    if (underline)
        parts << QStringLiteral("u");
    if (font.strikeOut())
        parts << QStringLiteral("s");
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << QStringLiteral("sup");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << QStringLiteral("sub");
    if (f.hasProperty(QTextFormat::ForegroundBrush) && !colorName(f.foreground()).isEmpty())
        parts << QStringLiteral("fg") + colorName(f.foreground());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && !colorName(f.background()).isEmpty())
        parts << QStringLiteral("bg") + colorName(f.background());
    if (f.isAnchor() && !f.anchorHref().isEmpty())
        parts << QStringLiteral("href=") + f.anchorHref();
    return parts.join(u',');
}

// Describes a picture by a fingerprint of its encoded bytes and its displayed size, so that
// re-encoding shows up as a difference even if the picture looks the same.
inline QString image(const QTextDocument &doc, const QTextImageFormat &f)
{
    const TextImages::Encoded e = TextImages::encoded(doc, f.name());
    if (e.bytes.isEmpty())
        return QStringLiteral("IMG(missing)");
    double w = f.width();
    double h = f.height();
    // A missing side follows from the picture's proportions: 64x48 pixels with only the width 32
    // set gives 32 * 48 / 64 = 24. The case of no side at all must come first, since the other two
    // calculate from the side that is set.
    if (w <= 0 && h <= 0) {
        w = e.pixels.width();
        h = e.pixels.height();
    } else if (w <= 0) {
        w = h * e.pixels.width() / e.pixels.height();
    } else if (h <= 0) {
        h = w * e.pixels.height() / e.pixels.width();
    }
    const QByteArray sum = QCryptographicHash::hash(e.bytes, QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("IMG(%1 %2x%3)").arg(QString::fromLatin1(sum)).arg(qRound(w)).arg(qRound(h));
}

// Holds the document by reference, so it must outlive the Dumper.
class Dumper
{
public:
    explicit Dumper(const QTextDocument &doc) : m_doc(doc) {}

    QString run()
    {
        frame(m_doc.rootFrame()->begin(), 0);
        return m_lines.join(u'\n');
    }

private:
    void frame(QTextFrame::iterator it, int depth)
    {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *f = it.currentFrame()) {
                // A table gets lines of its own; another kind of frame leaves no trace and its
                // contents appear at the same depth.
                if (auto *t = qobject_cast<QTextTable *>(f))
                    table(t, depth);
                else
                    frame(f->begin(), depth);
            } else {
                block(it.currentBlock(), depth);
            }
        }
    }

    void block(const QTextBlock &b, int depth)
    {
        const QTextBlockFormat f = b.blockFormat();
        QString line = QString(depth * 2, u' ') + QStringLiteral("P");
        // The mask removes vertical flags. Left alignment, set or by default, prints nothing.
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a == Qt::AlignRight)
            line += QStringLiteral(" right");
        else if (a == Qt::AlignHCenter)
            line += QStringLiteral(" center");
        else if (a == Qt::AlignJustify)
            line += QStringLiteral(" justify");
        auto num = [](double v) { return QString::number(v, 'f', 1); };
        // Lists are numbered in the order they are first met, which keeps pointers out of the
        // text. A paragraph that returns to the first list after a nested one shows list1 again,
        // so a list split in two is noticed.
        if (QTextList *list = b.textList()) {
            if (!m_lists.contains(list))
                m_lists.insert(list, int(m_lists.size()) + 1);
            const QTextListFormat lf = list->format();
            line += QStringLiteral(" list%1(style%2 indent%3 '%4')")
                        .arg(m_lists.value(list))
                        .arg(int(lf.style()))
                        .arg(lf.indent())
                        .arg(list->itemText(b));
        } else {
            // Margin and indent levels add up to one distance: two levels at an indent width of 40
            // print left=80.0, the same as a plain margin of 80. List items skip this and show
            // their list's indent instead.
            const double left = f.leftMargin() + f.indent() * m_doc.indentWidth();
            if (left != 0)
                line += QStringLiteral(" left=") + num(left);
            if (f.textIndent() != 0)
                line += QStringLiteral(" first=") + num(f.textIndent());
        }
        if (f.rightMargin() != 0)
            line += QStringLiteral(" right=") + num(f.rightMargin());
        if (f.topMargin() != 0)
            line += QStringLiteral(" top=") + num(f.topMargin());
        if (f.bottomMargin() != 0)
            line += QStringLiteral(" bottom=") + num(f.bottomMargin());
        if (f.lineHeightType() != QTextBlockFormat::SingleHeight)
            line += QStringLiteral(" lh%1=%2").arg(f.lineHeightType()).arg(num(f.lineHeight()));
        line += QStringLiteral(" |");
        QString lastChars;
        QString text;
        // Writes the collected run with the format it was collected under; with no text collected
        // it adds nothing.
        auto flush = [&] {
            if (!text.isEmpty())
                line += QStringLiteral(" \"%1\"{%2}").arg(text, lastChars);
            text.clear();
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormat().isImageFormat()) {
                // Pending text goes out first to keep the order. Neighbouring pictures with equal
                // formats share a fragment, one character each, hence the loop over its length.
                flush();
                for (int i = 0; i < frag.length(); ++i)
                    line += u' ' + image(m_doc, frag.charFormat().toImageFormat());
                continue;
            }
            const QString c = chars(m_doc, frag.charFormat());
            // Runs are joined while their descriptions match, so a different split into fragments
            // makes no difference. The flush must come before `lastChars` changes, or the old text
            // would get the new format.
            if (c != lastChars)
                flush();
            lastChars = c;
            text += frag.text();
        }
        flush();
        // A block's length includes its separator, so 1 means no text. The block's own character
        // format is then shown, because it sets the height of the empty line.
        if (b.length() <= 1)
            line += QStringLiteral(" empty{%1}").arg(chars(m_doc, b.charFormat()));
        m_lines << line;
    }

    void table(QTextTable *t, int depth)
    {
        const QTextTableFormat f = t->format();
        // No constraints and all-variable ones lay out the same.
        QStringList widths;
        bool fixed = false;
        for (const QTextLength &l : f.columnWidthConstraints()) {
            // Type number and value: fixed 100 gives 1:100.0, 25 percent gives 2:25.0. One column
            // that is not variable is enough to print the whole list.
            widths << QStringLiteral("%1:%2").arg(int(l.type())).arg(QString::number(l.rawValue(), 'f', 1));
            fixed = fixed || l.type() != QTextLength::VariableLength;
        }
        if (!fixed)
            widths.clear();
        // An unset width and a variable one lay out the same.
        QString width;
        if (f.width().type() != QTextLength::VariableLength)
            width = QStringLiteral(" width=%1:%2")
                        .arg(int(f.width().type()))
                        .arg(f.width().rawValue(), 0, 'f', 1);
        m_lines << QString(depth * 2, u' ') +
                       QStringLiteral("T %1x%2 border=%3 style=%4 pad=%5 align=%6 widths=[%7]%8")
                           .arg(t->rows())
                           .arg(t->columns())
                           .arg(QString::number(f.border(), 'f', 1))
                           .arg(f.border() > 0 ? int(f.borderStyle()) : 0)
                           .arg(QString::number(f.cellPadding(), 'f', 1))
                           .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
                           .arg(widths.join(u' '), width);
        for (int r = 0; r < t->rows(); ++r) {
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                // cellAt() returns a merged cell for each position it covers. Only its top left
                // one passes: with rows 2-3 and columns 0-1 merged, position 2,1 yields cell 2,0
                // and is skipped.
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                QString line = QString(depth * 2 + 1, u' ') + QStringLiteral("C %1,%2 span %3x%4")
                                                                  .arg(r)
                                                                  .arg(c)
                                                                  .arg(cell.rowSpan())
                                                                  .arg(cell.columnSpan());
                if (cf.hasProperty(QTextFormat::BackgroundBrush))
                    line += QStringLiteral(" bg") + colorName(cf.background());
                if (cf.verticalAlignment() != QTextCharFormat::AlignNormal &&
                    cf.verticalAlignment() != QTextCharFormat::AlignTop)
                    line += QStringLiteral(" valign%1").arg(int(cf.verticalAlignment()));
                line += cellBorders(f, cf);
                m_lines << line;
                frame(cell.begin(), depth + 1);
            }
        }
    }

    // The sides a cell draws, as layout sees them (a side not set on the cell
    // takes the table's line); shown only where they differ from the table.
    static QString cellBorders(const QTextTableFormat &t, const QTextTableCellFormat &cf)
    {
        static constexpr struct {
            char name;
            QTextFormat::Property width, style, brush;
        } sides[] = {
            {'t', QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
             QTextFormat::TableCellTopBorderBrush},
            {'l', QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
             QTextFormat::TableCellLeftBorderBrush},
            {'b', QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
             QTextFormat::TableCellBottomBorderBrush},
            {'r', QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
             QTextFormat::TableCellRightBorderBrush},
        };
        // Zero width and style "none" both draw nothing and become "0". A solid black line of
        // width 1 is 1.0/3#000000.
        auto line = [](double width, int style, const QBrush &brush) {
            if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
                return QStringLiteral("0");
            return QStringLiteral("%1/%2%3").arg(width, 0, 'f', 1).arg(style).arg(colorName(brush));
        };
        const QBrush tableBrush = t.hasProperty(QTextFormat::FrameBorderBrush) ? t.borderBrush() : QBrush();
        const QString table = line(t.border(), int(t.borderStyle()), tableBrush);
        QStringList out;
        bool differs = false;
        for (const auto &side : sides) {
            // Width, style and brush fall back to the table separately, so a cell that sets only a
            // width keeps the table's style and colour.
            const double w = cf.hasProperty(side.width) ? cf.doubleProperty(side.width) : t.border();
            const int style = cf.hasProperty(side.style) ? cf.intProperty(side.style) : int(t.borderStyle());
            const QBrush brush = cf.hasProperty(side.brush) ? cf.brushProperty(side.brush) : tableBrush;
            const QString s = line(w, style, brush);
            differs = differs || s != table;
            out << QString(QChar::fromLatin1(side.name)) + u'=' + s;
        }
        // One deviating side prints all four. A cell with only a bottom line in a table without
        // lines gives t=0 l=0 b=1.0/3#000000 r=0.
        return differs ? u' ' + out.join(u' ') : QString();
    }

    const QTextDocument &m_doc;
    QStringList m_lines;
    QHash<QTextList *, int> m_lists;
};

inline QString dump(const QTextDocument &doc)
{
    return Dumper(doc).run();
}

} // namespace docdump
