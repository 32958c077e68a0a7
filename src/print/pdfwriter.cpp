/*
 * Draws pages with a QPainter on a QPdfWriter into a ".part" file beside the target, then lets
 * qpdf reopen that file, add the document information and outlines, and write the result at
 * FileName. BeginDoc, drawing on Canvas() with NewPage between pages, and EndDoc must follow in
 * that order; a non-null m_painter marks the document as open. Outlines are collected as plain
 * numbers while drawing and turned into PDF objects by finish(), once the pages exist.
 * TRichViewPDF sits on top: it takes RTF, has LetterRenderer paginate it and runs the whole
 * sequence for one file.
 */
#include "pdfwriter.h"

#include "letterrenderer.h"
#include "letterrtf.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QUrl>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>

namespace notella
{

namespace
{
// Canvas units: fine enough for the letter's layout resolution, so a page
// drawn by LetterRenderer is not scaled.
constexpr int kCanvasDpi = 1200;

int screenDpi()
{
    // Without a screen there is no dpi to ask for, so 96 stands in and the page size in pixels
    // stays usable.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return int(std::lround(screen->logicalDotsPerInchX()));
    return 96;
}

void openWithDesktop(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// qpdf's newUnicodeString expects UTF-8 and picks the PDF string encoding itself.
std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// Restores the cursor however the export ends.
struct WaitCursor {
    // Override cursors form a stack, so the destructor may pop one just when the constructor
    // pushed one.
    bool active = false;
    WaitCursor()
    {
        // Under a plain QCoreApplication, or with no application object, the cast gives null and
        // no cursor is touched.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            active = true;
        }
    }
    ~WaitCursor()
    {
        if (active)
            QGuiApplication::restoreOverrideCursor();
    }
};
} // namespace

TRolePDF::TRolePDF() : launcher(openWithDesktop) {}

// A document dropped without EndDoc is closed while the writer it paints on still exists. finish()
// does not run then, so nothing is put at FileName.
TRolePDF::~TRolePDF()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

// To be called before BeginDoc: the writer receives the size once, there, while finish() still
// reads m_heightPt later to place the outline targets.
void TRolePDF::setPageSize(PdfPageSize size)
{
    m_pageSize = size;
    switch (size) {
    case PdfPageSize::A4:
        m_widthPt = 595;
        m_heightPt = 842;
        break;
    case PdfPageSize::Letter:
        m_widthPt = 612;
        m_heightPt = 792;
        break;
    case PdfPageSize::Legal:
        m_widthPt = 612;
        m_heightPt = 1008;
        break;
    case PdfPageSize::Custom:
        break;
    }
}

void TRolePDF::setCustomPageSize(int widthPt, int heightPt)
{
    m_pageSize = PdfPageSize::Custom;
    // At least one point each way, so a zero or negative size cannot reach the writer.
    m_widthPt = std::max(widthPt, 1);
    m_heightPt = std::max(heightPt, 1);
}

int TRolePDF::resolution() const
{
    return m_painter ? kCanvasDpi : screenDpi();
}

int TRolePDF::PageWidth() const
{
    if (m_painter)
        return m_writer->width();
    // A4 at 96 dpi: 595 * 96 / 72 = 793.3, so 793 pixels wide; the height of 842 points gives
    // 1123.
    return int(std::lround(m_widthPt * double(screenDpi()) / 72));
}

int TRolePDF::PageHeight() const
{
    if (m_painter)
        return m_writer->height();
    return int(std::lround(m_heightPt * double(screenDpi()) / 72));
}

// QPdfWriter writes to a file beside the target first; EndDoc adds what it
// cannot write and only then puts the result at FileName.
static QString rawFileName(const QString &fileName)
{
    // Derived from FileName on each call, so FileName must stay unchanged from BeginDoc to EndDoc.
    return fileName + QStringLiteral(".part");
}

bool TRolePDF::BeginDoc()
{
    m_error.clear();
    // Entries belong to one document: AddOutline has to be called after BeginDoc, or its entries
    // are lost here.
    m_outlines.clear();
    m_pages = 0;
    if (m_painter)
        return false;
    m_writer = std::make_unique<QPdfWriter>(rawFileName(FileName));
    m_writer->setResolution(kCanvasDpi);
    // ExactMatch keeps the given points instead of snapping to a similar standard size.
    m_writer->setPageSize(
        QPageSize(QSizeF(m_widthPt, m_heightPt), QPageSize::Point, QString(), QPageSize::ExactMatch));
    // With no margins the painter's origin is the paper's corner, and width() and height() span
    // the full page.
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    m_writer->setTitle(Title);
    m_writer->setCreator(Creator);
    m_painter = std::make_unique<QPainter>();
    // begin() is what opens the file. On failure both objects are dropped, painter first, so that
    // the object counts as closed again.
    if (!m_painter->begin(m_writer.get())) {
        m_painter.reset();
        m_writer.reset();
        m_error = QStringLiteral("Die PDF-Datei \"%1\" kann nicht angelegt werden.").arg(FileName);
        return false;
    }
    // The writer starts with its first page open; NewPage is for the second page onwards.
    m_pages = 1;
    return true;
}

QPainter *TRolePDF::Canvas()
{
    return m_painter.get();
}

void TRolePDF::NewPage()
{
    if (!m_painter)
        return;
    m_writer->newPage();
    ++m_pages;
}

int TRolePDF::AddOutline(const QString &title, int parent, int page, int y)
{
    // A parent number not handed out yet becomes top level, so a parent precedes its children in
    // the list.
    if (parent >= int(m_outlines.size()))
        parent = -1;
    // The page is only bounded from below here. Its upper limit is applied in finish(), since
    // entries may be added before their pages are drawn.
    m_outlines.push_back({title, parent, std::max(page, 1), y});
    return int(m_outlines.size()) - 1;
}

int TRolePDF::PageCount() const
{
    return m_pages;
}

bool TRolePDF::EndDoc()
{
    if (!m_painter)
        return false;
    // end() writes the rest of the PDF, and dropping the writer closes the file. Both must happen
    // before finish() reads it back.
    const bool drawn = m_painter->end();
    m_painter.reset();
    m_writer.reset();
    const QString raw = rawFileName(FileName);
    bool ok = drawn && finish();
    if (!drawn && m_error.isEmpty())
        m_error = QStringLiteral("Die PDF-Datei \"%1\" kann nicht geschrieben werden.").arg(FileName);
    // Removed after finish() because qpdf loads objects from its input while it writes.
    QFile::remove(raw);
    if (!ok) {
        QFile::remove(FileName);
        return false;
    }
    if (AutoLaunch && launcher)
        launcher(FileName);
    return true;
}

// Adds to the raw file what QPdfWriter left out and writes FileName. qpdf reports errors by
// exception; they end up in m_error and a false result.
bool TRolePDF::finish()
{
    try {
        QPDF pdf;
        // qpdf keeps the file name pointers: they must live as long as pdf and writer.
        const QByteArray in = QFile::encodeName(rawFileName(FileName));
        const QByteArray out = QFile::encodeName(FileName);
        pdf.processFile(in.constData());
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        // A missing key comes back as a null object. The new dictionary is made indirect because
        // the trailer must refer to /Info by reference.
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        const std::pair<const char *, const QString *> entries[] = {{"/Author", &Author},
                                                                    {"/Title", &Title},
                                                                    {"/Subject", &Subject},
                                                                    {"/Keywords", &Keywords},
                                                                    {"/Creator", &Creator}};
        for (const auto &[key, value] : entries) {
            // An empty field leaves the entry as QPdfWriter wrote it.
            if (!value->isEmpty())
                info.replaceKey(key, QPDFObjectHandle::newUnicodeString(utf8(*value)));
        }

        if (!m_outlines.empty()) {
            const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
            QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
            std::vector<QPDFObjectHandle> items;
            for (const Outline &o : m_outlines) {
                QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
                item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(utf8(o.title)));
                if (!pages.empty()) {
                    // An entry beyond the end leads to the last page: page 7 of 3 gives min(6, 2)
                    // = 2.
                    const size_t index = std::min(size_t(o.page - 1), pages.size() - 1);
                    // PDF measures upwards from the bottom edge in points. On A4, y = 1200 is one
                    // inch down, so top = 842 - 72 = 770.
                    const double top = m_heightPt - o.y * 72.0 / kCanvasDpi;
                    QPDFObjectHandle dest = QPDFObjectHandle::newArray();
                    dest.appendItem(pages[index].getObjectHandle());
                    dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
                    // Null for the left edge, and below for the zoom, tells the viewer to keep its
                    // current value.
                    dest.appendItem(QPDFObjectHandle::newNull());
                    dest.appendItem(QPDFObjectHandle::newReal(top, 2));
                    dest.appendItem(QPDFObjectHandle::newNull());
                    item.replaceKey("/Dest", dest);
                }
                // Pushed even without a destination: link() relies on items[i] belonging to
                // m_outlines[i].
                items.push_back(item);
            }
            // Link every entry under its parent (the root for -1), in the
            // order they were added.
            const auto link = [&](QPDFObjectHandle parent, int parentIndex) {
                // Still uninitialised at the first child, which therefore becomes /First; later
                // ones are chained to their predecessor by /Next and /Prev.
                QPDFObjectHandle previous;
                int count = 0;
                for (size_t i = 0; i < m_outlines.size(); ++i) {
                    if (m_outlines[i].parent != parentIndex)
                        continue;
                    QPDFObjectHandle item = items[i];
                    item.replaceKey("/Parent", parent);
                    if (previous.isInitialized()) {
                        previous.replaceKey("/Next", item);
                        item.replaceKey("/Prev", previous);
                    } else {
                        parent.replaceKey("/First", item);
                    }
                    // Overwritten by each further child, so the last one added remains.
                    parent.replaceKey("/Last", item);
                    previous = item;
                    ++count;
                }
                return count;
            };
            // Children before parents is not needed: counts are of direct
            // children, and every entry is shown open.
            for (size_t i = 0; i < items.size(); ++i) {
                const int children = link(items[i], int(i));
                if (children > 0)
                    items[i].replaceKey("/Count", QPDFObjectHandle::newInteger(children));
            }
            const int top = link(root, -1);
            // Counts the entries of all levels as visible. A heading with three pages below it
            // gives 4 here and 3 on the heading.
            root.replaceKey("/Count", QPDFObjectHandle::newInteger(int(items.size())));
            Q_UNUSED(top);
            QPDFObjectHandle catalog = pdf.getRoot();
            catalog.replaceKey("/Outlines", root);
            catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
        }

        QPDFWriter writer(pdf, out.constData());
        writer.write();
        return true;
    } catch (const std::exception &e) {
        m_error = QStringLiteral("Die PDF-Datei \"%1\" kann nicht geschrieben werden: %2")
                      .arg(FileName, QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool TRichViewPDF::LoadRTFFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(path);
        return false;
    }
    LoadRTF(file.readAll());
    return true;
}

bool TRichViewPDF::SaveToPDFFile(const QString &fileName)
{
    m_error.clear();
    m_written.clear();
    QByteArray rtf;
    // Loaded RTF takes precedence over RichView. With neither, rtf stays empty and the function
    // ends below without a file.
    if (m_hasRtf)
        rtf = m_rtf;
    else if (RichView && !RichView->isEmpty())
        rtf = letterBodyToRtf(*RichView);
    if (rtf.trimmed().isEmpty())
        return true;

    const QMarginsF marginsMm(LeftMargin, TopMargin, RightMargin, BottomMargin);
    QString target = fileName;
    const QFileInfo info(fileName);
    // The extension is replaced: "brief.rtf" loses 4 characters and becomes "brief.pdf", and
    // "brief.pdf" comes out unchanged.
    if (!info.suffix().isEmpty())
        target.chop(info.suffix().size() + 1);
    target += QStringLiteral(".pdf");

    TRolePDF pdf;
    pdf.FileName = target;
    pdf.AutoLaunch = AutoLaunch;
    if (launcher)
        pdf.launcher = launcher;
    pdf.setCustomPageSize(PageWidth, PageHeight);
    pdf.Author = QStringLiteral("Quillo Notella");
    WaitCursor wait;

    if (!pdf.BeginDoc()) {
        m_error = pdf.errorString();
        return false;
    }
    LetterRenderer renderer;
    // Points to millimetres: 595 * 25.4 / 72 = 209.9 and 842 * 25.4 / 72 = 297.0.
    renderer.setRtf(rtf, QSizeF(PageWidth * 25.4 / 72, PageHeight * 25.4 / 72), marginsMm);
    const int pages = renderer.pageCount();
    if (CreateOutlines) {
        const int top =
            pdf.AddOutline(QStringLiteral("Seiten der ") + QFileInfo(target).fileName(), -1, 1, 0);
        for (int page = 1; page <= pages; ++page)
            pdf.AddOutline(QStringLiteral("Seite %1").arg(page), top, page, 0);
    }
    // Taken after BeginDoc, when the size is in canvas units; before it, the same calls answer in
    // screen pixels.
    const QRectF pageRect(0, 0, pdf.PageWidth(), pdf.PageHeight());
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            pdf.NewPage();
        renderer.paintPage(*pdf.Canvas(), page, pageRect);
    }
    if (!pdf.EndDoc()) {
        m_error = pdf.errorString();
        return false;
    }
    // Set on success alone, so writtenFile() is empty after a failure or an empty document.
    m_written = target;
    return true;
}

} // namespace notella
