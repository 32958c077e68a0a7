#pragma once
// Lays a LetterDocument out into pages and paints any page onto a QPainter:
// the preview widget, a QPrinter or a PDF writer.
//
// The layout is done once, at a fixed 1200 dots per inch, independent of the
// device, so the preview, the printer and the PDF break lines and pages in
// the same places; painting scales to the target. Pictures, rules and cell
// padding are sized in pixels at 96 per inch. The footer sits with its
// bottom edge footerBottomMm above the page edge; the body's bottom margin
// grows when the footer needs more room than it leaves.

#include "letterdocument.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;

namespace notella
{

// A4 portrait, in millimetres.
inline constexpr QSizeF kA4Mm{210, 297};

struct PagePaintOptions {
    // The fold mark: a "-" in text style 1 at 10 dots from the left and
    // (4 × dpi − 75) dots from the top of the printable area, at dpi
    // foldMarkDpi. Printed and previewed pages only; never in PDF or RTF.
    bool foldMark = false;
    int foldMarkDpi = 600;
    // Top-left corner of the printer's printable area on the paper, in mm.
    QPointF printableOriginMm{0, 0};
    // Paint the white paper first (for the preview).
    bool paper = false;
    // A light overlay of a window envelope's address field and the fold
    // and hole marks (preview only, never printed).
    bool addressField = false;
};

class LetterRenderer
{
public:
    LetterRenderer();
    ~LetterRenderer();
    LetterRenderer(const LetterRenderer &) = delete;
    LetterRenderer &operator=(const LetterRenderer &) = delete;

    // Lays out doc (body, footer, its page set-up) on paper of the given size.
    void setDocument(const LetterDocument &doc, QSizeF paperMm = kA4Mm);
    // Lays out RTF text (for the PDF adapter, which reads the document
    // through its RTF form) with the given margins and no footer. The fold
    // mark, if asked for, uses the font of the text at the top.
    void setRtf(const QByteArray &rtf, QSizeF paperMm, const QMarginsF &marginsMm);
    void clear();

    // At least 1 once something is set; 0 when empty.
    int pageCount() const;
    QSizeF paperSizeMm() const { return m_paperMm; }
    QMarginsF marginsMm() const { return m_marginsMm; }

    // Paints page `page` (0-based) scaled into `target` (device coordinates
    // of the painter; the paper's aspect is kept and the page centred).
    void paintPage(QPainter &painter, int page, const QRectF &target,
                   const PagePaintOptions &options = {}) const;

    // Prints pages fromPage..toPage (1-based, inclusive; 0 and 0 for all)
    // at the printer's paper and resolution, with the fold mark unless it is
    // turned off (envelopes have none); job title, copies and collation are
    // the caller's settings on the printer. False with a German message in
    // *error when the printer cannot be started.
    bool print(QPrinter &printer, int fromPage = 0, int toPage = 0, QString *error = nullptr,
               bool foldMark = true) const;

    // The laid-out body, for tests and the RTF export's width.
    const QTextDocument *bodyDocument() const;

    // The millimetre positions of each body block's top on its page:
    // (page index, top in mm from the paper's top edge). For tests.
    struct BlockPosition {
        int page = 0;
        double topMm = 0;
        double heightMm = 0;
        // For paragraphs: the width its longest line needs (mm) and its
        // number of lines (1 for rules and tables).
        double textWidthMm = 0;
        int lines = 1;
    };
    std::vector<BlockPosition> blockPositions() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    QSizeF m_paperMm = kA4Mm;
    QMarginsF m_marginsMm{20, 20, 20, 20};
};

// The Qt text document a LetterDocument corresponds to, with sizes in
// pixels at 96 per inch and the text width of the page set-up on A4. This
// is what the RTF export writes; the renderer uses the same conversion.
std::unique_ptr<QTextDocument> toTextDocument(const LetterDocument &doc, const std::vector<Block> &blocks,
                                              double textWidthPx);

} // namespace notella
