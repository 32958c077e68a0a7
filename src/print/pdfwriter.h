#pragma once
// The PDF writer: TRolePDF, a page-by-page writer (begin, pages, end) on
// QPdfWriter, and TRichViewPDF, which lays a letter out on A4 with its own
// margins and writes it through TRolePDF. QPdfWriter embeds the fonts and
// writes real text; the document information's author and the outlines,
// which QPdfWriter cannot write, are added with qpdf after the last page.

#include "letterdocument.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPdfWriter;

namespace notella
{

class TRolePDF
{
public:
    enum class PdfPageSize { Custom, A4, Letter, Legal };

    TRolePDF();
    ~TRolePDF();
    TRolePDF(const TRolePDF &) = delete;
    TRolePDF &operator=(const TRolePDF &) = delete;

    QString FileName;
    QString Author;
    QString Title;
    QString Subject;
    QString Keywords;
    QString Creator;
    bool AutoLaunch = false;
    // Opens the finished file when AutoLaunch is set; the desktop's opener
    // unless replaced (tests).
    std::function<void(const QString &)> launcher;

    // A4 595 × 842, Letter 612 × 792, Legal 612 × 1008 points; Custom keeps
    // the size given to setCustomPageSize. A4 when created.
    void setPageSize(PdfPageSize size);
    PdfPageSize pageSize() const { return m_pageSize; }
    void setCustomPageSize(int widthPt, int heightPt);
    int pageWidthPt() const { return m_widthPt; }
    int pageHeightPt() const { return m_heightPt; }

    // The page in the canvas's device units (1200 per inch while a document
    // is open; points × screen dpi / 72 otherwise).
    int PageWidth() const;
    int PageHeight() const;
    int resolution() const; // canvas units per inch

    // Starts the file; false with errorString() when it cannot be created.
    bool BeginDoc();
    // The painter of the current page; null outside BeginDoc..EndDoc.
    QPainter *Canvas();
    void NewPage();
    // Finishes the file: closes the page stream, then adds the author and
    // outlines; false with errorString() on failure (the file is removed).
    bool EndDoc();
    // An outline entry; parent -1 for a top-level one. page is 1-based, y in
    // canvas units from the page top. Returns the new entry's number.
    int AddOutline(const QString &title, int parent, int page, int y);
    int PageCount() const;
    QString errorString() const { return m_error; }

private:
    struct Outline {
        QString title;
        int parent = -1;
        int page = 1;
        int y = 0;
    };
    bool finish();

    PdfPageSize m_pageSize = PdfPageSize::A4;
    int m_widthPt = 595;
    int m_heightPt = 842;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
    std::vector<Outline> m_outlines;
    QString m_error;
};

class TRichViewPDF
{
public:
    // The document to write. setRtf replaces it by RTF text (the preview
    // hands the letter over through its RTF form).
    const LetterDocument *RichView = nullptr;
    void LoadRTF(const QByteArray &rtf)
    {
        m_rtf = rtf;
        m_hasRtf = true;
    }
    bool LoadRTFFromFile(const QString &path);

    int PageWidth = 595;    // points
    int PageHeight = 842;   // points
    double LeftMargin = 17; // millimetres
    double TopMargin = 15;
    double RightMargin = 17;
    double BottomMargin = 15;
    bool CreateOutlines = false;
    bool AutoLaunch = false;
    std::function<void(const QString &)> launcher; // see TRolePDF::launcher

    // Writes the document to fileName with the extension ".pdf" (appended
    // when missing). An empty document writes nothing and returns true.
    // False with errorString() on failure; the hourglass shows meanwhile.
    bool SaveToPDFFile(const QString &fileName);
    QString errorString() const { return m_error; }
    // The file written by the last SaveToPDFFile.
    QString writtenFile() const { return m_written; }

private:
    QByteArray m_rtf;
    bool m_hasRtf = false;
    QString m_error;
    QString m_written;
};

} // namespace notella
