#pragma once
// The extended editor's text control: a page-layout view of one document with
// white paper on a grey desk, a real zoom, pictures that can be selected,
// resized (in proportion), moved and deleted with the mouse, table columns
// and tables resized by dragging their edges, spreadsheet-like
// cursor moves between table cells, and no dragging of text inside the editor.

#include <QImage>
#include <QPointer>
#include <QTextEdit>

class QTextTable;

namespace notella
{

// A text edit that takes pasted RTF through the program's own reader, then
// HTML, then plain text: the main window's message editor.
class RtfPasteEdit : public QTextEdit
{
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

// Pasting works as in the message editor.
class EditorView : public RtfPasteEdit
{
    Q_OBJECT
public:
    explicit EditorView(QWidget *parent = nullptr);

    // A4 paper in pixels at 100 %, and the left and right margins (1882 twips).
    static qreal pageWidth();
    static qreal pageHeight();
    static qreal pageMargin();
    // The width text may take at 100 % (paper minus both margins).
    static qreal textWidth() { return pageWidth() - 2 * pageMargin(); }

    int zoom() const { return m_zoom; }
    // The paper's width on screen: the text width grows with the zoom.
    int paperWidth() const;
    void setZoom(int percent);
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitToHeight();
    void nextPage();
    void previousPage();
    // The page the top of the view shows, from 0.
    int currentPage() const;

    // Layout settings that a hand-over may have reset (called when shown).
    void applyPageLayout();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where the picture starting at position is shown, in viewport pixels.
    QRect pictureRect(int position) const;
    // The picture under the point, as its document position; -1 for none.
    int pictureAt(const QPoint &point) const;
    int selectedPicture() const;
    void updateMargins();
    void keepPages();

    // A table's column edges in viewport pixels: the left edge of each column
    // and the right edge of the table.
    struct TableEdges {
        QPointer<QTextTable> table;
        QList<int> x;
        int top = 0;
        int bottom = 0;
    };
    TableEdges tableEdgesAt(const QPoint &point) const;
    // The edge under the point (1 .. columns: right of column edge - 1); -1 for none.
    static int edgeAt(const TableEdges &edges, const QPoint &point);
    void finishColumnDrag(int x);

    enum class Drag { None, Move, Resize, Column };
    Drag m_drag = Drag::None;
    QPoint m_dragStart;
    QPoint m_dragNow;
    QRect m_dragRect;
    TableEdges m_edges;
    int m_edge = -1;
    int m_zoom = 100;
    // Lays the document out at the zoom's resolution: fonts and pictures grow
    // with it, while the document itself stays as it is.
    QImage m_layoutDevice;
};

} // namespace notella
