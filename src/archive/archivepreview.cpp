/*
 * Turns one stored letter into a page on screen. previewLines arranges the row's fields as
 * paragraphs, buildPreviewDocument writes them into a text document, and applyPreviewFont evens
 * out family and size. ArchivePreviewView owns such a document and the number of the page shown.
 * formatPages has to follow a change of content or font, as it lays out the pages and returns to
 * the first; painting then only scales and shifts the finished layout.
 */
#include "archivepreview.h"

#include "dbrecordsets.h"
#include "letter.h"
#include "pagezoom.h"
#include "rtfreader.h"
#include "storedform.h"
#include "storedlines.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWheelEvent>

namespace notella::archive
{

namespace
{

constexpr qreal A4WidthMm = 210.0;
constexpr qreal A4HeightMm = 297.0;
constexpr qreal MarginMm = 20.0;

} // namespace

QList<PreviewLine> previewLines(const TDBRecordsets &letter, int row)
{
    const Letter l = textFieldsFromRow(letter, row);
    // The date as stored: the preview shows even a date that cannot be read.
    const QString datum = letter.GetValue(row, QStringLiteral("datum"));
    QList<PreviewLine> lines;
    const auto line = [&](const QString &text) { lines.append({PreviewLine::Text, text, false}); };
    const auto empty = [&](int n = 1) {
        for (int i = 0; i < n; ++i)
            line(QString());
    };
    const auto ifSet = [&](const QString &text) {
        if (!text.isEmpty())
            line(text);
    };

    // Sender block.
    ifSet(l.a0);
    ifSet(l.a1);
    ifSet(l.a2);
    line(l.a3);
    line(l.a4);
    // A missing telephone, telefax or free text still takes an empty paragraph, unlike a0 to a2,
    // which drop out when empty.
    l.a5.isEmpty() ? empty() : line(QStringLiteral("Telefon ") + l.a5);
    l.a6.isEmpty() ? empty() : line(QStringLiteral("Telefax ") + l.a6);
    l.freitext.isEmpty() ? empty() : line(l.freitext);
    empty();
    // Puts the recipient block at the same height whatever the sender block holds.
    if (lines.size() < 8)
        empty(8 - int(lines.size()) + 1);
    empty(2);

    // Recipient block.
    ifSet(l.e0);
    ifSet(l.anredeempf);
    // e1, e3 and e4 keep their paragraph even when empty, while e0, anredeempf and e2 vanish, so
    // this block is three to six paragraphs tall.
    line(l.e1);
    ifSet(l.e2);
    line(l.e3);
    line(l.e4);
    empty(3);

    // The one paragraph with dateStyle set. It uses the raw datum, so a date that cannot be parsed
    // still appears.
    lines.append({PreviewLine::Text, l.ort + QStringLiteral(", den ") + datum, true});
    empty(2);
    line(l.betreff);
    empty(2);
    line(l.anrede);
    empty();
    lines.append({PreviewLine::Message, l.nachricht, false});
    empty();
    line(l.gruss);
    empty(2);
    line(l.unter);
    // Heading and spacing appear only together with enclosures, so a letter without them ends at
    // the signature.
    if (!l.anlagen.isEmpty()) {
        empty(2);
        line(QStringLiteral("Anlagen:"));
        line(l.anlagen);
    }
    return lines;
}

void buildPreviewDocument(QTextDocument &doc, const QList<PreviewLine> &lines)
{
    doc.clear();
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    QTextBlockFormat dateStyle;
    dateStyle.setAlignment(Qt::AlignRight);

    QTextCursor cursor(&doc);
    // An empty document already has its first block, which no insertBlock has formatted, so it
    // gets its format here.
    cursor.setBlockFormat(justified);
    for (const PreviewLine &line : lines) {
        if (line.kind == PreviewLine::Message) {
            // The message is read into a document of its own and inserted as a fragment, which
            // brings its formatting along.
            QTextDocument message;
            RtfReader::read(StoredForm::toRtf(line.text), &message);
            cursor.insertFragment(QTextDocumentFragment(&message));
        } else {
            cursor.setBlockFormat(line.dateStyle ? dateStyle : justified);
            // The stored last line break would otherwise add an empty paragraph.
            cursor.insertText(boxLines(line.text), QTextCharFormat());
        }
        // Opens the next paragraph with plain formats, so neither the date's alignment nor the
        // message's formatting runs on. After the last line this leaves one empty paragraph at the
        // end.
        cursor.insertBlock(justified, QTextCharFormat());
    }
}

// Works in two steps: the default font covers text without a font of its own, and the merge
// overrides family and size where a run sets them. Merging touches only the properties set in
// `format`, which is why bold or colour survives.
void applyPreviewFont(QTextDocument &doc, const QString &family)
{
    const QString name = family.isEmpty() ? QGuiApplication::font().family() : family;
    QFont base = doc.defaultFont();
    base.setFamilies({name});
    base.setPointSize(8);
    doc.setDefaultFont(base);
    QTextCharFormat format;
    format.setFontFamilies(QStringList{name});
    format.setFontPointSize(8);
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
}

ArchivePreviewView::ArchivePreviewView(QWidget *parent) : QWidget(parent), m_doc(new QTextDocument(this))
{
    setObjectName(QStringLiteral("preview"));
    setAccessibleName(QStringLiteral("Vorschau"));
    // Lets the view take the focus by wheel, click or Tab; without focus the page keys would not
    // reach keyPressEvent.
    setFocusPolicy(Qt::WheelFocus);
}

QSizeF ArchivePreviewView::paperMm()
{
    return {A4WidthMm, A4HeightMm};
}

void ArchivePreviewView::formatPages()
{
    const qreal dpi = logicalDpiY();
    // Millimetres to pixels at the screen's resolution: at 96 dpi, 210 mm become 210 * 96 / 25.4,
    // about 794, and 297 mm about 1123. The vertical dpi serves both directions, which keeps the
    // page's proportions.
    const auto px = [dpi](qreal mm) { return mm * dpi / 25.4; };
    m_doc->setDocumentMargin(px(MarginMm));
    m_doc->setPageSize(QSizeF(px(A4WidthMm), px(A4HeightMm)));
    m_doc->documentLayout(); // lays the pages out now, under the caller's hourglass
    (void)m_doc->pageCount();
    // The old page number may lie past the end of the new layout.
    m_page = 0;
    update();
}

int ArchivePreviewView::pageCount() const
{
    return m_doc->pageCount();
}

void ArchivePreviewView::setCurrentPage(int page)
{
    // Keeps the number within the document: with three pages, 5 becomes 2 and -1 becomes 0. The
    // inner qMax keeps the upper bound from falling below 0.
    m_page = qBound(0, page, qMax(0, pageCount() - 1));
    update();
}

void ArchivePreviewView::paintEvent(QPaintEvent *)
{
    // The zoom's grey shows around the page.
    QPainter p(this);
    const QSizeF page = m_doc->pageSize();
    if (page.width() <= 0 || page.height() <= 0)
        return;
    // The zoom sizes this widget to the page plus its margin.
    const QRectF room =
        QRectF(rect()).adjusted(PageZoom::kMargin, PageZoom::kMargin, -PageZoom::kMargin, -PageZoom::kMargin);
    // The smaller ratio lets the whole page fit: a page of 800 x 1100 in a room of 400 x 800 gives
    // 0.5 and about 0.73, so it is drawn at 0.5 as 400 x 550, centred with 125 above and below.
    const qreal scale = qMin(room.width() / page.width(), room.height() / page.height());
    // A widget smaller than its two margins gives a room of zero or negative size.
    if (scale <= 0)
        return;
    const QSizeF shown = page * scale;
    const QPointF origin(room.center().x() - shown.width() / 2, room.center().y() - shown.height() / 2);
    // The shadow goes first; the white page then covers all of it but a strip at the right and
    // bottom.
    p.fillRect(QRectF(origin + QPointF(3, 3), shown), Qt::darkGray);
    p.fillRect(QRectF(origin, shown), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(origin);
    p.scale(scale, scale);
    // The layout stacks its pages downwards, so page 2 of height 1100 begins at 2200. Shifting up
    // by that amount brings it to the origin, and the rectangle given to drawContents clips the
    // neighbouring pages.
    const qreal top = m_page * page.height();
    p.translate(0, -top);
    m_doc->drawContents(&p, QRectF(0, top, page.width(), page.height()));
}

void ArchivePreviewView::wheelEvent(QWheelEvent *event)
{
    // A page zoomed taller than the view scrolls first.
    if (parentWidget() && parentWidget()->height() < height()) {
        // An ignored wheel event goes on to the parent widget, which can then scroll.
        event->ignore();
        return;
    }
    // A negative delta, the wheel turned towards the user, leads to the next page; setCurrentPage
    // stops at both ends.
    setCurrentPage(m_page + (event->angleDelta().y() < 0 ? 1 : -1));
    event->accept();
}

// Keys other than the two page keys go to QWidget, so they can still reach the parent.
void ArchivePreviewView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_PageDown)
        setCurrentPage(m_page + 1);
    else if (event->key() == Qt::Key_PageUp)
        setCurrentPage(m_page - 1);
    else
        QWidget::keyPressEvent(event);
}

} // namespace notella::archive
