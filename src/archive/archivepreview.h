#pragma once
// The page preview of one stored letter: the lines in the order of a printed
// letter, the message read back from its stored form, and a view that shows
// one page of it zoomed to fit.

#include <QList>
#include <QString>
#include <QWidget>

class QTextDocument;
class TDBRecordsets;

namespace notella::archive
{

// One paragraph of the preview. The message is one entry whose text is the
// stored form of `nachricht`; it is read back as RTF when the document is built.
struct PreviewLine {
    enum Kind { Text, Message };
    Kind kind = Text;
    QString text;
    bool dateStyle = false; // right-aligned; every other line is justified
    bool operator==(const PreviewLine &) const = default;
};

// The preview's paragraphs for row `row` of a "SELECT * FROM dokumente" result.
QList<PreviewLine> previewLines(const TDBRecordsets &letter, int row = 0);

// Replaces the document's content with the lines.
void buildPreviewDocument(QTextDocument &doc, const QList<PreviewLine> &lines);

// Every character in the given family (empty: the platform's default font) at
// 8 points; bold, italic, underline and colours stay.
void applyPreviewFont(QTextDocument &doc, const QString &family);

// Shows one page of its document, with 20 mm margins, in a PageZoom that sizes it.
class ArchivePreviewView : public QWidget
{
    Q_OBJECT
public:
    explicit ArchivePreviewView(QWidget *parent = nullptr);

    QTextDocument *document() const { return m_doc; }
    // Lays the document out on A4 pages with 20 mm margins and shows the first page.
    void formatPages();
    int pageCount() const;
    // The page's size in millimetres, for the zoom.
    static QSizeF paperMm();
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTextDocument *m_doc;
    int m_page = 0;
};

} // namespace notella::archive
