#pragma once
// The letter preview ("Druckvorschau"): seven designs, a font choice, one
// whole page at a time, and the letter's ways out of the program: printing,
// the fax driver's hand-over, RTF for the word processor and PDF.

#include "letterdocument.h"
#include "letterrenderer.h"
#include "pageview.h"
#include "pagezoom.h"
#include "previewoutputs.h"

#include <functional>
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QListWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class TTivra;

class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget *parent = nullptr);
    ~PreviewWindow() override;

    struct Environment {
        // The current letter, read at every rebuild.
        std::function<notella::LetterLayoutInput()> letter;
        // The main connection (design 6 looks up the sender there).
        TTivra *database = nullptr;
        // Null: the program's printer.
        QPrinter *printer = nullptr;
        // With a trailing separator; empty: the executable's folder.
        QString programFolder;
        // Where the save dialogs start; empty: the desktop.
        QString desktopFolder;
        // Opens a saved RTF file; null: the desktop's associated program.
        std::function<bool(const QString &path)> openFile;
        // The fax hand-over's INI file (not on Windows); empty: the user's one.
        QString faxSettingsFile;
        // The installed printers; null: the platform's list.
        std::function<QList<notella::PrinterEntry>()> printers;
    };
    void setEnvironment(Environment env);

    // The three fixed font choices in their order, and the size box's sizes.
    static QStringList fixedFonts();
    static QList<int> fontSizes();

    QListWidget *designList() const { return m_designs; }
    notella::PageView *pageView() const { return m_view; }
    notella::PageZoom *zoom() const { return m_zoom; }
    QRadioButton *fontButton(int index) const;
    QFontComboBox *fontNameBox() const { return m_fontName; }
    QComboBox *fontSizeBox() const { return m_fontSize; }
    QPushButton *firstPageButton() const { return m_first; }
    QPushButton *nextPageButton() const { return m_next; }
    QPushButton *previousPageButton() const { return m_previous; }
    QPushButton *setupButton() const { return m_setup; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *faxButton() const { return m_fax; }
    QPushButton *pdfButton() const { return m_pdf; }
    QPushButton *wordButton() const { return m_word; }
    // "Als PDF (wie gedruckt)", "Per E-Mail senden" and whether their PDF carries the fold mark.
    QPushButton *printedPdfButton() const { return m_printedPdf; }
    QPushButton *emailButton() const { return m_email; }
    QCheckBox *pdfFoldMarkBox() const { return m_pdfFoldMark; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *infoText() const { return m_info; }
    // "Fensterbereich anzeigen": the window envelope's field over the page.
    QCheckBox *addressFieldBox() const { return m_addressField; }
    // What does not fit the envelope window, and the face a missing font prints in.
    QLabel *layoutNote() const { return m_note; }

    int design() const;
    notella::LayoutFont layoutFont() const { return m_font; }
    // The letter font for other windows' previews: empty until the preview was first shown.
    QString letterFontName() const { return m_shownOnce ? m_font.name : QString(); }
    const notella::LetterDocument &document() const { return m_doc; }
    const notella::LetterRenderer &renderer() const { return m_renderer; }
    int pageCount() const { return m_renderer.pageCount(); }
    int currentPage() const { return m_page; } // 0-based

    // Builds the selected design with the current font and shows its first page.
    void rebuild();
    void showPage(int page);

    void printLetter();
    void saveAsWord();
    void saveAsPdf();
    void faxHandOver();
    // The pages as printed, as PDF/A: saved where the user says, or handed
    // to the desktop's mail program from a temporary folder.
    void saveAsPrintedPdf();
    void sendByEmail();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPrinter &printer() const;
    QString programFolder() const;
    QString desktopFolder() const;
    notella::LetterLayoutInput letter() const;
    void paginate();
    void setFixedFont(int index);
    void setNameBoxFont();
    void setSize(int size);
    void updateLayoutNote();

    Environment m_env;
    notella::LetterDocument m_doc;
    notella::LetterRenderer m_renderer;
    notella::LayoutFont m_font;
    bool m_shownOnce = false;
    int m_page = 0;

    QListWidget *m_designs = nullptr;
    QButtonGroup *m_fonts = nullptr;
    QFontComboBox *m_fontName = nullptr;
    QComboBox *m_fontSize = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_setup = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_fax = nullptr;
    QPushButton *m_pdf = nullptr;
    QPushButton *m_word = nullptr;
    QPushButton *m_printedPdf = nullptr;
    QPushButton *m_email = nullptr;
    QCheckBox *m_pdfFoldMark = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_info = nullptr;
    QCheckBox *m_addressField = nullptr;
    QLabel *m_note = nullptr;
    notella::PageView *m_view = nullptr;
    notella::PageZoom *m_zoom = nullptr;
};
