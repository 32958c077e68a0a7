/*
 * Shows a rich text document as separate sheets at a chosen zoom and lets the mouse resize and
 * move pictures and drag table columns. A zoom change alters the resolution the layout measures
 * with, then the paper width, page height and side margins, so the document's formats stay
 * untouched. A mouse press decides the kind of drag and records its start, moves only store the
 * latest point, painting draws the preview from these, and the release changes the document once.
 * Arrow and tab keys are offered to the table commands first, and pasted data to the RTF import
 * first; what they decline goes to QTextEdit.
 */
#include "editorview.h"

#include "editorcommands.h"
#include "messagetext.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

namespace notella
{

namespace
{
constexpr qreal TwipsPerPixel = 15.0; // 1440 twips an inch, 96 pixels an inch
// Side of the painted resize handle in screen pixels; it does not grow with the zoom.
constexpr int HandleSize = 8;
constexpr int PageGap = 12;   // the desk seen between two sheets
constexpr int EdgeGrip = 3;   // pixels either side of a column edge that grip it
constexpr int MinColumn = 12; // the narrowest a column can be dragged, at 100 %
} // namespace

bool RtfPasteEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return canInsertRtf(source) || QTextEdit::canInsertFromMimeData(source);
}

void RtfPasteEdit::insertFromMimeData(const QMimeData *source)
{
    // textCursor() returns a copy, so the moved cursor has to be set back after the insertion.
    // When insertRtf declines, the base class pastes the data its own way.
    QTextCursor cursor = textCursor();
    if (insertRtf(cursor, source)) {
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

qreal EditorView::pageWidth()
{
    // 11906 / 15 is about 793.7 pixels at 100 %, which at 96 pixels an inch is 21 cm.
    return 11906 / TwipsPerPixel;
}

qreal EditorView::pageHeight()
{
    return 16838 / TwipsPerPixel;
}

qreal EditorView::pageMargin()
{
    return 1882 / TwipsPerPixel;
}

// The one-pixel image is there for its resolution: the layout measures fonts against it instead of
// the screen.
EditorView::EditorView(QWidget *parent) : RtfPasteEdit(parent), m_layoutDevice(1, 1, QImage::Format_ARGB32)
{
    setObjectName(QStringLiteral("editor"));
    setAccessibleName(QStringLiteral("Text"));
    // Dropping is off, so that text cannot be dragged about inside the editor.
    setAcceptDrops(false);
    setAutoFillBackground(true);
    QPalette desk = palette();
    // The widget's window colour is the desk beside the paper, and paintEvent reads it again for
    // the strips between sheets. The viewport gets fixed black on white, whatever the desktop's
    // colours are.
    desk.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(desk);
    QPalette paper = viewport()->palette();
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    viewport()->setPalette(paper);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    applyPageLayout();
}

void EditorView::applyPageLayout()
{
    const qreal z = m_zoom / 100.0;
    // Dots per metre for 96 dpi times the zoom: 3780 at 100 %, 7559 at 200 %. A font in points
    // then covers more pixels while its format keeps the same size.
    const int dotsPerMeter = qRound(96.0 * z / 0.0254);
    m_layoutDevice.setDotsPerMeterX(dotsPerMeter);
    m_layoutDevice.setDotsPerMeterY(dotsPerMeter);
    document()->documentLayout()->setPaintDevice(&m_layoutDevice);
    // The margins stay at their 100 % size: a document margin is part of the
    // root frame's format, and changing it would be an undo step of its own.
    if (document()->documentMargin() != pageMargin())
        document()->setDocumentMargin(pageMargin());
    setLineWrapColumnOrWidth(paperWidth());
    keepPages();
    // Setting the paint device does not lay the text out again by itself; marking everything dirty
    // makes the new resolution take effect even where the page size stayed the same.
    document()->markContentsDirty(0, document()->characterCount());
    updateMargins();
}

void EditorView::keepPages()
{
    // The text control lays the document out as one endless page; with the
    // page's height the layout moves lines that would cross a page end onto
    // the next page, below its margin, so the view can show separate sheets.
    const QSizeF page(paperWidth(), pageHeight() * m_zoom / 100.0);
    // A new page size lays out the whole document, so an equal one is left alone; that keeps the
    // call on every resize cheap.
    if (document()->pageSize() != page)
        document()->setPageSize(page);
}

int EditorView::paperWidth() const
{
    // The text part grows with the zoom, the two margins do not. A text width of 600 gives 600 +
    // 251 = 851 pixels at 100 % and 1200 + 251 = 1451 at 200 %.
    return qRound(textWidth() * m_zoom / 100.0 + 2 * pageMargin());
}

void EditorView::setZoom(int percent)
{
    percent = std::clamp(percent, 25, 500);
    // An unchanged zoom, also one reached by clamping, returns before the costly new layout.
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    applyPageLayout();
    ensureCursorVisible();
}

void EditorView::zoomIn()
{
    setZoom(editor::zoomIn(m_zoom));
}

void EditorView::zoomOut()
{
    setZoom(editor::zoomOut(m_zoom));
}

void EditorView::fitToWidth()
{
    // The scroll bar's size hint is taken off whether the bar is shown or not, so the result does
    // not depend on its state. The margins come off below because they keep their size at every
    // zoom.
    const int available = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() - 20;
    setZoom(editor::zoomToFit(textWidth(), available - 2 * pageMargin()));
}

void EditorView::fitToHeight()
{
    setZoom(editor::zoomToFit(pageHeight(), viewport()->height() - 10));
}

int EditorView::currentPage() const
{
    const qreal page = pageHeight() * m_zoom / 100.0;
    // Counts from 0. The added 1 makes up for offsets rounded down: page 2 starts at 2245.07 but
    // the bar stands at 2245, which alone would still give page 1.
    return int(std::floor((verticalScrollBar()->value() + 1) / page));
}

void EditorView::nextPage()
{
    const qreal page = pageHeight() * m_zoom / 100.0;
    // The scroll bar limits the value itself, so on the last page this goes to the end. The text
    // cursor is then put at the top of the view to follow it.
    verticalScrollBar()->setValue(qRound((currentPage() + 1) * page));
    setTextCursor(cursorForPosition(QPoint(0, 0)));
}

void EditorView::previousPage()
{
    const qreal page = pageHeight() * m_zoom / 100.0;
    const int value = verticalScrollBar()->value();
    int target = currentPage();
    // From within a page this first goes to that page's top, and from the top to the page before.
    // At 100 %, 1500 leads to 1123 and 1123 leads to 0; the tolerance of 2 absorbs rounding.
    if (std::abs(value - target * page) < 2)
        --target;
    verticalScrollBar()->setValue(qRound(std::max(0, target) * page));
    setTextCursor(cursorForPosition(QPoint(0, 0)));
}

void EditorView::updateMargins()
{
    const int paper = paperWidth();
    // Measured from the widget's width, as the viewport's width already depends on the margins set
    // here. With 1000 pixels inside and paper of 851, each side gets 74; paper wider than the view
    // gets 0.
    const int inner = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    const int side = std::max(0, (inner - paper) / 2);
    setViewportMargins(side, 0, side, 0);
}

void EditorView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    keepPages();
    updateMargins();
}

void EditorView::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys on the number pad carry the keypad modifier and should count as plain ones. Shift
    // with an arrow stays outside the branch below, so it still extends the selection.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    std::optional<editor::CellMove> move;
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Tab:
            move = editor::CellMove::Next;
            break;
        case Qt::Key_Up:
            move = editor::CellMove::Up;
            break;
        case Qt::Key_Down:
            move = editor::CellMove::Down;
            break;
        case Qt::Key_Left:
            move = editor::CellMove::Left;
            break;
        case Qt::Key_Right:
            move = editor::CellMove::Right;
            break;
        default:
            break;
        }
    } else if (event->key() == Qt::Key_Backtab) {
        move = editor::CellMove::Previous;
    }
    if (move) {
        QTextCursor cursor = textCursor();
        // False outside a table or when the move would leave it; the key then falls through to
        // normal text editing.
        if (editor::moveInTable(cursor, *move)) {
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

QRect EditorView::pictureRect(int position) const
{
    QTextCursor c(document());
    c.setPosition(position);
    // Needs position + 1 to be a valid cursor position, which pictureAt checks. Any character that
    // is no picture has an empty size and gives an empty rectangle.
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    const QSizeF size = editor::pictureSize(c);
    if (size.isEmpty())
        return {};
    // A second cursor without selection, since the first one now stands behind the picture and
    // would give its right edge.
    QTextCursor at(document());
    at.setPosition(position);
    const QRect line = cursorRect(at);
    const qreal z = m_zoom / 100.0;
    const int w = qRound(size.width() * z);
    const int h = qRound(size.height() * z);
    // The picture sits on the base line, whose descent is small against the picture.
    return QRect(line.left(), std::max(line.top(), line.bottom() - h - 3), w, h);
}

int EditorView::pictureAt(const QPoint &point) const
{
    const int position = cursorForPosition(point).position();
    // The nearest cursor position to a point can be on either side of a picture. For one at
    // character 4, a click on its left half gives 4 and on its right half 5, so both neighbours
    // are tried.
    for (int p : {position - 1, position}) {
        if (p < 0 || p + 1 >= document()->characterCount())
            continue;
        if (pictureRect(p).contains(point))
            return p;
    }
    return -1;
}

int EditorView::selectedPicture() const
{
    const QTextCursor c = textCursor();
    if (c.selectionEnd() - c.selectionStart() != 1 || editor::pictureSize(c).isEmpty())
        return -1;
    return c.selectionStart();
}

void EditorView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const int picture = pictureAt(point);
        if (picture >= 0) {
            QTextCursor c = textCursor();
            editor::selectPictureAt(c, picture);
            setTextCursor(c);
            m_dragRect = pictureRect(picture);
            // The grip reaches 8 pixels in from the corner: with the right edge at 299 a press
            // from 291 on resizes, and elsewhere on the picture it moves.
            const QRect handle(m_dragRect.bottomRight() - QPoint(HandleSize, HandleSize),
                               QSize(2 * HandleSize, 2 * HandleSize));
            m_drag = handle.contains(point) ? Drag::Resize : Drag::Move;
            m_dragStart = m_dragNow = point;
            viewport()->update();
            event->accept();
            return;
        }
        TableEdges edges = tableEdgesAt(point);
        const int edge = edgeAt(edges, point);
        if (edge > 0) {
            // The edges as they were at the press are kept for the whole drag; both the preview
            // line and the final widths are computed from them.
            m_edges = std::move(edges);
            m_edge = edge;
            m_drag = Drag::Column;
            m_dragStart = m_dragNow = point;
            viewport()->update();
            event->accept();
            return;
        }
        // A press inside the selection would start dragging it; that is off,
        // so the press only places the cursor.
        const QTextCursor current = textCursor();
        const int at = cursorForPosition(point).position();
        if (current.hasSelection() && at >= current.selectionStart() && at <= current.selectionEnd())
            setTextCursor(cursorForPosition(point));
    }
    QTextEdit::mousePressEvent(event);
}

void EditorView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag != Drag::None) {
        // The document stays as it is during the drag; only the preview is repainted, so there is
        // no layout and no undo step for each mouse move.
        m_dragNow = event->position().toPoint();
        viewport()->update();
        event->accept();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        const QPoint point = event->position().toPoint();
        const bool onEdge = edgeAt(tableEdgesAt(point), point) > 0;
        viewport()->setCursor(onEdge ? Qt::SplitHCursor : Qt::IBeamCursor);
    }
    QTextEdit::mouseMoveEvent(event);
}

void EditorView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None) {
        QTextEdit::mouseReleaseEvent(event);
        return;
    }
    const Drag drag = m_drag;
    // Ended before the command runs, so that repaints caused by the change draw no preview on top
    // of it.
    m_drag = Drag::None;
    const QPoint point = event->position().toPoint();
    if (drag == Drag::Column) {
        finishColumnDrag(point.x());
        viewport()->update();
        event->accept();
        return;
    }
    QTextCursor c = textCursor();
    // A shorter movement counts as a click, which just leaves the picture selected.
    if ((point - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
        if (drag == Drag::Resize) {
            // Back from screen pixels to the 100 % size: a picture 200 wide at 200 %, dragged 50
            // to the right, becomes 250 * 100 / 200 = 125.
            const qreal width =
                std::max(8, m_dragRect.width() + point.x() - m_dragStart.x()) * 100.0 / m_zoom;
            editor::resizePicture(c, width);
        } else {
            editor::movePicture(c, cursorForPosition(point).position());
        }
        setTextCursor(c);
    }
    viewport()->update();
    event->accept();
}

EditorView::TableEdges EditorView::tableEdgesAt(const QPoint &point) const
{
    TableEdges edges;
    // Right on the table's outer edge the nearest text may lie outside it.
    QTextTable *table = nullptr;
    for (int dx : {0, -2 * EdgeGrip, 2 * EdgeGrip})
        if (!table)
            table = cursorForPosition(point + QPoint(dx, 0)).currentTable();
    if (!table)
        return edges;
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The layout works in document coordinates; taking off the scroll position makes them
    // comparable with mouse points.
    const QRectF frame = layout->frameBoundingRect(table).translated(-scroll);
    const QTextTableFormat format = table->format();
    const qreal z = m_zoom / 100.0;
    // A cell's text starts inside its padding and half the border, so the column edge lies this
    // much further left. Padding 4 and border 1 at 200 % give 9 pixels.
    const qreal inset = (format.cellPadding() + format.border() / 2) * z;
    edges.table = table;
    edges.x.append(qRound(frame.left()));
    for (int c = 1; c < table->columns(); ++c) {
        // A cell that starts in this column shows where the column starts.
        int left = -1;
        for (int r = 0; r < table->rows() && left < 0; ++r) {
            const QTextTableCell cell = table->cellAt(r, c);
            // For a merged cell cellAt returns the cell that covers the place, whose column may
            // lie further left; such a row says nothing about this edge and the next one is tried.
            if (cell.column() == c)
                left = qRound(layout->blockBoundingRect(cell.firstCursorPosition().block()).left() -
                              scroll.x() - inset);
        }
        if (left < 0)
            return {}; // every cell of the column is merged with its left neighbour
        edges.x.append(left);
    }
    // The list now has one entry more than the table has columns: column c runs from x[c] to x[c +
    // 1], which finishColumnDrag relies on.
    edges.x.append(qRound(frame.right()));
    edges.top = qRound(frame.top());
    edges.bottom = qRound(frame.bottom());
    return edges;
}

int EditorView::edgeAt(const TableEdges &edges, const QPoint &point)
{
    if (!edges.table || point.y() < edges.top || point.y() > edges.bottom)
        return -1;
    // Starts at 1 because the table's left outer edge cannot be dragged. Edge e is the right side
    // of column e - 1; at x 100 it is gripped from 97 to 103.
    for (int e = 1; e < edges.x.size(); ++e)
        if (std::abs(point.x() - edges.x[e]) <= EdgeGrip)
            return e;
    return -1;
}

void EditorView::finishColumnDrag(int x)
{
    QTextTable *table = m_edges.table;
    const int edge = m_edge;
    m_edge = -1;
    // The positions belong to the press; if the table is gone or has another number of columns by
    // now, the drag is dropped.
    if (!table || m_edges.x.size() != table->columns() + 1)
        return;
    const qreal z = m_zoom / 100.0;
    QList<qreal> widths;
    for (int c = 0; c < table->columns(); ++c)
        widths.append((m_edges.x[c + 1] - m_edges.x[c]) / z);
    qreal dx = (x - m_dragStart.x()) / z;
    if (std::abs(x - m_dragStart.x()) < QApplication::startDragDistance())
        return;
    const int left = edge - 1;
    const qreal before = std::accumulate(widths.begin(), widths.end(), 0.0);
    if (edge < table->columns()) {
        // An inner edge moves between its two columns; the table keeps its width.
        dx = std::clamp(dx, MinColumn - widths[left], widths[edge] - MinColumn);
        widths[left] += dx;
        widths[edge] -= dx;
    } else {
        // The right outer edge changes the last column alone, and the table with it: 100 and 200
        // dragged by 60 give 100 and 260, a scale of 360 / 300 = 1.2.
        dx = std::max(dx, MinColumn - widths[left]);
        widths[left] += dx;
    }
    for (qreal w : widths)
        if (w <= 0)
            return;
    const qreal after = std::accumulate(widths.begin(), widths.end(), 0.0);
    QTextCursor c(document());
    // An edit block covers the whole document, not just this cursor, so the format changes made by
    // the command become one undo step.
    c.beginEditBlock();
    editor::setColumnWidths(table, widths, after / before);
    c.endEditBlock();
}

void EditorView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click would otherwise select text as in a word; swallowing it keeps the picture
    // selected.
    if (pictureAt(event->position().toPoint()) >= 0) {
        event->accept();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void EditorView::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    QPainter p(viewport());
    // Between two sheets a strip of the desk, inside the pages' margins where
    // the layout puts no text.
    const qreal page = pageHeight() * m_zoom / 100.0;
    const int scroll = verticalScrollBar()->value();
    const QColor desk = palette().color(QPalette::Window);
    // Starts at the first page end below the view's top: scrolled to 1500 at 100 %, n is 2 and the
    // strip is centred at 2245 - 1500 = 745. Running a gap past the bottom also draws a strip
    // whose centre is just out of sight.
    for (int n = int(scroll / page) + 1; n * page - scroll < viewport()->height() + PageGap; ++n) {
        const int y = qRound(n * page) - scroll;
        p.fillRect(QRect(0, y - PageGap / 2, viewport()->width(), PageGap), desk);
    }
    if (m_drag == Drag::Column) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        const int x = m_edges.x.value(m_edge) + m_dragNow.x() - m_dragStart.x();
        p.drawLine(x, m_edges.top, x, m_edges.bottom);
        return;
    }
    const int picture = selectedPicture();
    if (picture < 0)
        return;
    QRect frame = pictureRect(picture);
    if (m_drag == Drag::Resize) {
        // The same lower limit of 8 as on release, so the preview matches the result. A frame of
        // 200 x 100 dragged by 50 shows 250 x 125; the inner max avoids a division by zero.
        const int width = std::max(8, frame.width() + m_dragNow.x() - m_dragStart.x());
        frame.setSize(QSize(width, qRound(qreal(width) * frame.height() / std::max(1, frame.width()))));
    } else if (m_drag == Drag::Move) {
        frame.translate(m_dragNow - m_dragStart);
    }
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // An outline drawn with a pen comes out one pixel larger than its rectangle, hence the -1 to
    // stay on the picture.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(
        QRect(frame.bottomRight() - QPoint(HandleSize / 2, HandleSize / 2), QSize(HandleSize, HandleSize)));
}

} // namespace notella
