/*
 * Shows a letter as it will be printed and sends it to the printer, the fax driver, PDF, Word or
 * e-mail. A change of design or font ends in rebuild(), which builds m_doc from the letter's data;
 * paginate() then lays it out in m_renderer for the current printer's paper, and showPage() tells
 * the view which page to paint. The outputs work from m_doc as the last rebuild left it and ask
 * letter() again for names and titles. Printer, folders and letter source come from the
 * environment where it supplies them. The first letter is built by showEvent, not by the
 * constructor.
 */
#include "previewwindow.h"

#include "addressfield.h"
#include "clock.h"
#include "dialogs.h"
#include "faxhandover.h"
#include "letterdocumentbuilder.h"
#include "letterfonts.h"
#include "letterpdf.h"
#include "letterrtf.h"
#include "mail.h"
#include "pageview.h"
#include "pdfwriter.h"
#include "printers.h"
#include "printjob.h"
#include "programprinter.h"
#include "startupstatus.h"

#include <algorithm>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

using namespace notella;

namespace
{

} // namespace

// Builds the controls in a column on the left and the zoomable page on the right. Signals are
// connected at the very end, so the initial selections made on the way do not start a rebuild
// before the renderer's view exists.
PreviewWindow::PreviewWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Druckvorschau"));
    setAccessibleName(windowTitle());
    notella::setStartupStatus(QStringLiteral("Lade Druckvorlagen ..."));
    // Comes before the font box is filled and before the first layout, both of which look fonts up
    // by name.
    registerLetterFonts(); // the designs' Tahoma, once per program

    auto *side = new QVBoxLayout;

    auto *designBox = new QGroupBox(QStringLiteral("Design auswählen"), this);
    m_designs = new QListWidget(designBox);
    m_designs->setObjectName(QStringLiteral("designList"));
    m_designs->setAccessibleName(designBox->title());
    m_designs->setToolTip(QStringLiteral("Wählen Sie hier den gewünschten Vorlagen-Stil aus."));
    // The row number serves as the design number: design() returns it and rebuild() passes it on,
    // so the captions must stay in the order of the designs.
    m_designs->addItems(letterDesignCaptions());
    m_designs->setCurrentRow(0);
    // Every design in sight: the list is short and never scrolls.
    m_designs->setMinimumHeight(m_designs->sizeHintForRow(0) * m_designs->count() +
                                2 * m_designs->frameWidth() + 2);
    (new QVBoxLayout(designBox))->addWidget(m_designs);
    side->addWidget(designBox);

    auto *fontBox = new QGroupBox(QStringLiteral("Schriftart"), this);
    auto *fontLayout = new QVBoxLayout(fontBox);
    m_fonts = new QButtonGroup(this);
    const QStringList fonts = fixedFonts();
    for (int i = 0; i < fonts.size(); ++i) {
        // Only the caption of the first button differs; the font name itself is taken from
        // fixedFonts() in setFixedFont.
        auto *r = new QRadioButton(i == 0 ? QStringLiteral("Tahoma (Standard)") : fonts[i], fontBox);
        r->setObjectName(QStringLiteral("font%1").arg(i));
        r->setAccessibleName(r->text());
        r->setToolTip(QStringLiteral("Wählen Sie hier die gewünschte Schriftart aus."));
        // The id equals the index in fixedFonts(), which is what idClicked later hands to
        // setFixedFont.
        m_fonts->addButton(r, i);
        fontLayout->addWidget(r);
    }
    m_fonts->button(0)->setChecked(true);
    auto *ownFont = new QLabel(QStringLiteral("Eigene Schriftart auswählen"), fontBox);
    ownFont->setObjectName(QStringLiteral("ownFontLabel"));
    fontLayout->addWidget(ownFont);
    m_fontName = new QFontComboBox(fontBox);
    m_fontName->setObjectName(QStringLiteral("fontName"));
    m_fontName->setAccessibleName(QStringLiteral("Schriftname"));
    m_fontName->setFontFilters(QFontComboBox::ScalableFonts | QFontComboBox::ProportionalFonts);
    ownFont->setBuddy(m_fontName);
    // "Arial" may only exist as a substitute here; the box shows the name
    // all the same, and the layout asks the font system for it by that name.
    const int arial = m_fontName->findText(QStringLiteral("Arial"));
    if (arial >= 0)
        m_fontName->setCurrentIndex(arial);
    m_fontName->setEditText(QStringLiteral("Arial"));
    m_fontSize = new QComboBox(fontBox);
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    m_fontSize->setAccessibleName(QStringLiteral("Schriftgröße"));
    // The number is stored as item data as well, so the handlers read the size from there and need
    // not parse the text.
    for (int size : fontSizes())
        m_fontSize->addItem(QString::number(size), size);
    m_fontSize->setCurrentIndex(m_fontSize->findData(10));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_fontName, 1);
    nameRow->addWidget(m_fontSize);
    fontLayout->addLayout(nameRow);
    side->addWidget(fontBox);

    auto *pageBox = new QGroupBox(QStringLiteral("Seitenauswahl"), this);
    auto *pageLayout = new QVBoxLayout(pageBox);
    m_first = optionButton(QStringLiteral("btnErsteSeite"), QStringLiteral("Erste Seite anzeigen"),
                           QStringLiteral("Zeigt die erste Seite des Dokumentes an."), pageBox);
    m_next = optionButton(QStringLiteral("btnSeiteVor"), QStringLiteral("Eine Seite vor"),
                          QStringLiteral("Zeigt die folgende Seite des Dokumentes."), pageBox);
    m_previous = optionButton(QStringLiteral("btnSeiteZurueck"), QStringLiteral("Eine Seite zurück"),
                              QStringLiteral("Zeigt die vorhergehende Seite des Dokumentes."), pageBox);
    for (QPushButton *b : {m_first, m_next, m_previous})
        pageLayout->addWidget(b);
    side->addWidget(pageBox);

    auto *optionBox = new QGroupBox(QStringLiteral("Optionen"), this);
    auto *optionLayout = new QVBoxLayout(optionBox);
    m_setup = optionButton(QStringLiteral("btnDruckerEinrichten"), QStringLiteral("Drucker einrichten"),
                           QStringLiteral("Öffnet den Dialog zum Einrichten des Druckers."), optionBox);
    m_print = optionButton(QStringLiteral("btnDruckenFaxen"), QStringLiteral("Drucken - Faxen"),
                           QStringLiteral("Druckt das Dokument mit den gewünschten Parametern."), optionBox);
    m_fax = optionButton(QStringLiteral("btnFritzFax"), QStringLiteral("Fritz! Fax-Übergabe"),
                         QStringLiteral("Übergibt das Fax an Fritz!Fax."), optionBox);
    m_pdf = optionButton(QStringLiteral("btnPdf"), QStringLiteral("Als PDF speichern"), QString(), optionBox);
    m_word = optionButton(
        QStringLiteral("btnWord"), QStringLiteral("Als Worddok. speichern"),
        QStringLiteral("Speichert das Dokument als Word-Rtf-Dokument ab und öffnet dieses in Word."),
        optionBox);
    m_close = optionButton(QStringLiteral("btnSchliessen"), QStringLiteral("Fenster schließen"),
                           QStringLiteral("Schließt die Druckvorschau."), optionBox);
    m_printedPdf = optionButton(QStringLiteral("btnPdfWieGedruckt"), QStringLiteral("Als PDF (wie gedruckt)"),
                                QStringLiteral("Speichert die Seiten genau wie gedruckt als PDF/A-Datei, mit "
                                               "Briefkopf, Logo, Fußzeile und Unterschrift."),
                                optionBox);
    m_email =
        optionButton(QStringLiteral("btnEmail"), QStringLiteral("Per E-Mail senden"),
                     QStringLiteral("Öffnet eine neue E-Mail in Ihrem E-Mail-Programm, mit dem Schreiben "
                                    "als PDF im Anhang."),
                     optionBox);
    // Read at the moment of export by saveAsPrintedPdf and sendByEmail. The plain PDF export does
    // not look at it.
    m_pdfFoldMark = new QCheckBox(QStringLiteral("Falzmarke im PDF"), optionBox);
    m_pdfFoldMark->setObjectName(QStringLiteral("pdfFoldMarkBox"));
    m_pdfFoldMark->setAccessibleName(m_pdfFoldMark->text());
    m_pdfFoldMark->setToolTip(
        QStringLiteral("Druckt die Falzmarke auch in die PDF-Datei und den E-Mail-Anhang."));
    // Off until the first rebuild() has asked whether the design may be faxed.
    m_fax->setEnabled(false);
    for (QPushButton *b : {m_setup, m_print, m_fax, m_pdf, m_word, m_printedPdf, m_email})
        optionLayout->addWidget(b);
    optionLayout->addWidget(m_pdfFoldMark);
    optionLayout->addWidget(m_close);
    side->addWidget(optionBox);

    auto *infoBox = new QGroupBox(QStringLiteral("Info"), this);
    m_info = new QLabel(QStringLiteral("Hier können Sie die Dokumente vor dem Druck nochmals überprüfen und "
                                       "das Design individuell anpassen."),
                        infoBox);
    m_info->setObjectName(QStringLiteral("infoText"));
    m_info->setWordWrap(true);
    auto *infoLayout = new QVBoxLayout(infoBox);
    infoLayout->addWidget(m_info);
    m_addressField = new QCheckBox(QStringLiteral("Fensterbereich anzeigen"), infoBox);
    m_addressField->setObjectName(QStringLiteral("addressFieldBox"));
    m_addressField->setAccessibleName(m_addressField->text());
    m_addressField->setToolTip(
        QStringLiteral("Zeigt das Sichtfenster eines Fensterumschlags und die Falzmarken "
                       "auf der Seite an (wird nicht gedruckt)."));
    infoLayout->addWidget(m_addressField);
    m_note = new QLabel(infoBox);
    m_note->setObjectName(QStringLiteral("layoutNote"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #a33a00;"));
    // Bounds the width so that a long warning wraps instead of widening the column at the page's
    // expense.
    m_note->setMaximumWidth(m_info->sizeHint().width() + 40);
    m_note->hide();
    infoLayout->addWidget(m_note);
    side->addWidget(infoBox);
    side->addStretch();

    m_view = new PageView(
        m_renderer,
        [this] {
            // Evaluated at each call, so the view follows the printer's current settings and the
            // check box. It starts from the options of the printed page and adds the address
            // window for the screen alone.
            PagePaintOptions options = printedPageOptions(printer());
            options.addressField = m_addressField->isChecked();
            return options;
        },
        this);
    m_zoom = new PageZoom(m_view, this);
    auto *pageColumn = new QVBoxLayout;
    pageColumn->addWidget(m_zoom->zoomBar(this));
    pageColumn->addWidget(m_zoom, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addLayout(pageColumn, 1);

    // Fires for keyboard and mouse alike, and also for setCurrentRow from code, which is why
    // showEvent blocks it.
    connect(m_designs, &QListWidget::currentRowChanged, this, [this] { rebuild(); });
    // A repaint is enough, since the overlay does not move any text. qOverload picks the update()
    // without arguments, as the signal's bool has no use there.
    connect(m_addressField, &QCheckBox::toggled, m_view, qOverload<>(&QWidget::update));
    // idClicked reports user clicks, not setChecked(), so showEvent can reset the buttons without
    // a rebuild. The same holds for activated on the two combo boxes below.
    connect(m_fonts, &QButtonGroup::idClicked, this, &PreviewWindow::setFixedFont);
    connect(m_fontName, qOverload<int>(&QComboBox::activated), this, [this] { setNameBoxFont(); });
    connect(m_fontSize, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { setSize(m_fontSize->itemData(index).toInt()); });
    // These pass plain page numbers, even ones past either end; showPage brings them into range.
    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    // The page view keeps its pagination: the next print paginates anew.
    connect(m_setup, &QPushButton::clicked, this, [this] { dialogs().printerSetupDialog(&printer()); });
    connect(m_print, &QPushButton::clicked, this, &PreviewWindow::printLetter);
    connect(m_fax, &QPushButton::clicked, this, &PreviewWindow::faxHandOver);
    connect(m_pdf, &QPushButton::clicked, this, &PreviewWindow::saveAsPdf);
    connect(m_word, &QPushButton::clicked, this, &PreviewWindow::saveAsWord);
    connect(m_printedPdf, &QPushButton::clicked, this, &PreviewWindow::saveAsPrintedPdf);
    connect(m_email, &QPushButton::clicked, this, &PreviewWindow::sendByEmail);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

PreviewWindow::~PreviewWindow() = default;

// The environment is read when it is needed, so it should be set before the window is shown:
// showing builds the first letter from it.
void PreviewWindow::setEnvironment(Environment env)
{
    m_env = std::move(env);
}

// The first entry is the default, and also the fallback for an unknown index in setFixedFont.
QStringList PreviewWindow::fixedFonts()
{
    return {QStringLiteral("Tahoma"), QStringLiteral("Arial"), QStringLiteral("Calibri")};
}

QList<int> PreviewWindow::fontSizes()
{
    return {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}

// Null for an index without a button.
QRadioButton *PreviewWindow::fontButton(int index) const
{
    return qobject_cast<QRadioButton *>(m_fonts->button(index));
}

int PreviewWindow::design() const
{
    // A list without a current row reports -1, which counts as design 0.
    return std::max(0, m_designs->currentRow());
}

// Returns a reference to a lasting object: the name, copies or range set by one output are still
// there for the next. faxHandOver therefore has to put settings back.
QPrinter &PreviewWindow::printer() const
{
    return m_env.printer ? *m_env.printer : programPrinter();
}

QString PreviewWindow::programFolder() const
{
    if (!m_env.programFolder.isEmpty())
        return m_env.programFolder;
    // This fallback ends in a separator. saveAsPdf joins its file names with QDir::filePath, which
    // accepts a folder with or without one.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/');
}

QString PreviewWindow::desktopFolder() const
{
    if (!m_env.desktopFolder.isEmpty())
        return m_env.desktopFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// Fetches the data anew on each call, and an empty letter when no source is set. Callers keep the
// result in a local so that one action works on one state.
LetterLayoutInput PreviewWindow::letter() const
{
    return m_env.letter ? m_env.letter() : LetterLayoutInput();
}

void PreviewWindow::setFixedFont(int index)
{
    // value() guards the index: 1 gives Arial, while -1 or 3 falls back to Tahoma.
    m_font.name = fixedFonts().value(index, fixedFonts().front());
    m_font.size = m_fontSize->currentData().toInt();
    rebuild();
}

void PreviewWindow::setNameBoxFont()
{
    // The text is read rather than the current entry, because the name shown may have no entry in
    // the list, as with the preset "Arial".
    m_font.name = m_fontName->currentText();
    m_font.size = m_fontSize->currentData().toInt();
    rebuild();
}

// Example: with Calibri chosen by its button and Arial in the name box, picking 12 lays the letter
// out in Arial 12.
void PreviewWindow::setSize(int size)
{
    // A size always goes with the name box's font, also when one of the
    // three fixed fonts was in use.
    m_font.name = m_fontName->currentText();
    m_font.size = size;
    rebuild();
}

void PreviewWindow::rebuild()
{
    const int d = design();
    LetterBuildContext context;
    context.programFolder = programFolder();
    context.database = m_env.database;
    // Must be read before paginate() runs, while the renderer still holds the previous pagination.
    context.previousPageCount = m_renderer.pageCount();
    buildLetterDocument(m_doc, d, letter(), m_font, context);
    paginate();
    const LetterDesignInfo info = letterDesignInfo(d);
    // The design decides about these two outputs; the other output buttons are left as they are.
    m_pdf->setEnabled(info.pdfAllowed);
    m_fax->setEnabled(info.faxAllowed);
}

// Lays m_doc out for the current printer's paper and brings everything that depends on the page
// count up to date. Needed after each change of m_doc, and after faxHandOver has used the renderer
// for another printer.
void PreviewWindow::paginate()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_renderer.setDocument(m_doc, printerPaperMm(printer()));
    QApplication::restoreOverrideCursor();
    // Taken from the renderer after the layout, so that the page on screen has the shape of the
    // paper just laid out.
    m_zoom->setPaperMm(m_renderer.paperSizeMm());
    // A single page has nothing to turn to. From two pages on both buttons stay enabled, also at
    // the first and last page, where showPage simply stays put.
    const bool paging = m_renderer.pageCount() >= 2;
    m_next->setEnabled(paging);
    m_previous->setEnabled(paging);
    // Has to follow setDocument, since the address check uses the block positions of the new
    // layout.
    updateLayoutNote();
    // Back to the start, because the page shown before may not exist in the new layout.
    showPage(0);
}

// Collects up to two warnings, one about the address field and one about a substituted font, one
// per line. With none the label is hidden and takes no room.
void PreviewWindow::updateLayoutNote()
{
    QStringList notes;
    const QString address = addressFieldWarning(m_doc, m_renderer.blockPositions());
    if (!address.isEmpty())
        notes << address;
    const QString font = fontSubstituteNote(m_font.name);
    if (!font.isEmpty())
        notes << font;
    m_note->setText(notes.join(u'\n'));
    m_note->setAccessibleName(m_note->text());
    m_note->setVisible(!notes.isEmpty());
}

void PreviewWindow::showPage(int page)
{
    // Pages count from 0. With three pages a request for 3 gives 2, and -1 gives 0. The inner max
    // keeps the upper bound at 0 for an empty renderer, as clamp needs its bounds in order.
    m_page = std::clamp(page, 0, std::max(0, m_renderer.pageCount() - 1));
    m_view->setPage(m_page);
}

void PreviewWindow::printLetter()
{
    const LetterLayoutInput in = letter();
    // The job title carries today's date, whereas the proposed file names use the letter's own
    // date.
    const QString title = printJobTitle(in.e0, in.e1, Clock::today());
    QPrinter &p = printer();

    QString error;
    const PrintOutcome outcome = printWithDialog(p, m_renderer, m_doc, title, &error);
    // The fax number is what the user types into the fax program next.
    if (design() == int(LetterDesign::BusinessLogo))
        QGuiApplication::clipboard()->setText(in.e6);

    // Printing closes the window with accept(). A failure keeps it open with a message, and any
    // other outcome leaves it open without one.
    if (outcome == PrintOutcome::Printed) {
        accept();
    } else if (outcome == PrintOutcome::Failed) {
        // Passes the page through the range check again, in case the page count is no longer the
        // one it was chosen for.
        showPage(m_page);
        dialogs().error(windowTitle(), error);
    }
}

void PreviewWindow::saveAsWord()
{
    const LetterLayoutInput in = letter();
    FileDialogRequest request;
    request.title = QStringLiteral("Als Worddok. speichern");
    request.filter = QStringLiteral("Word RTF-Datei (*.rtf)");
    request.defaultSuffix = QStringLiteral("rtf");
    request.directory = desktopFolder();
    request.fileName = wordExportBaseName(in.e0, in.e1, in.datum);
    request.confirmOverwrite = true;
    const QString path = dialogs().saveFileName(request);
    // An empty path means the dialog was cancelled; nothing has been written by then.
    if (path.isEmpty())
        return;
    QString error;
    if (!saveLetterBodyRtf(m_doc, path, &error)) {
        dialogs().error(windowTitle(), error);
        return;
    }
    const bool opened =
        m_env.openFile ? m_env.openFile(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // The file is saved at this point, so a missing program for it is reported as information and
    // not as an error.
    if (!opened) {
        dialogs().information(
            windowTitle(), QStringLiteral("Das Dokument wurde gespeichert, es konnte aber kein Programm zum "
                                          "Öffnen von \"%1\" gestartet werden.")
                               .arg(QDir::toNativeSeparators(path)));
    }
}

// Takes a detour: the letter body goes to an RTF file in the program folder, TRichViewPDF turns
// that into "0.pdf", and this is copied to the chosen name. saveAsPrintedPdf and sendByEmail
// instead hand m_doc to writeLetterPdf directly.
void PreviewWindow::saveAsPdf()
{
    const LetterLayoutInput in = letter();
    const QString folder = programFolder();
    const QString rtfTemp = QDir(folder).filePath(QStringLiteral("rtf.tmp"));
    const QString pdfTemp = QDir(folder).filePath(QStringLiteral("0.pdf"));

    // A PDF left over from an earlier export must never be offered as this letter.
    QFile::remove(pdfTemp);
    QString renderError;
    bool rendered = saveLetterBodyRtf(m_doc, rtfTemp, &renderError);
    if (rendered) {
        TRichViewPDF pdf;
        // The result is a temporary file that gets copied, so it must not be opened from here.
        pdf.AutoLaunch = false;
        pdf.CreateOutlines = false;
        rendered = pdf.LoadRTFFromFile(rtfTemp) && pdf.SaveToPDFFile(pdfTemp);
        // Covers both steps of the line above, since loading and saving report through the same
        // errorString().
        if (!rendered)
            renderError = pdf.errorString();
    }
    // SaveToPDFFile returns true for an empty letter without writing a file. This check turns that
    // case into a failure, for which renderError is empty and the general message below is used.
    rendered = rendered && QFile::exists(pdfTemp);

    FileDialogRequest request;
    request.title = QStringLiteral("Als PDF speichern");
    request.filter = QStringLiteral("PDF Dokument (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    request.directory = desktopFolder();
    request.fileName = pdfExportFileName(in.e0, in.e1, in.datum);
    request.confirmOverwrite = true;
    const QString path = dialogs().saveFileName(request);

    QString copyError;
    if (!path.isEmpty() && rendered) {
        // The user agreed to replace an existing file in the dialog.
        if (QFile::exists(path))
            QFile::remove(path);
        // QFile::copy refuses to overwrite, so an existing target has to be gone before this call.
        if (!QFile::copy(pdfTemp, path)) {
            copyError = QStringLiteral("Die PDF-Datei konnte nicht unter \"%1\" gespeichert werden.")
                            .arg(QDir::toNativeSeparators(path));
        }
    }
    if (QFile::remove(rtfTemp))
        QFile::remove(pdfTemp);

    if (!rendered) {
        dialogs().error(windowTitle(), renderError.isEmpty()
                                           ? QStringLiteral("Die PDF-Datei konnte nicht erstellt werden.")
                                           : renderError);
    } else if (!copyError.isEmpty()) {
        dialogs().error(windowTitle(), copyError);
    }
}

void PreviewWindow::saveAsPrintedPdf()
{
    const LetterLayoutInput in = letter();
    FileDialogRequest request;
    request.title = QStringLiteral("Als PDF (wie gedruckt)");
    request.filter = QStringLiteral("PDF/A-Dokument (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    request.directory = desktopFolder();
    request.fileName = pdfExportFileName(in.e0, in.e1, in.datum);
    request.confirmOverwrite = true;
    const QString path = dialogs().saveFileName(request);
    if (path.isEmpty())
        return;
    QString error;
    // Set after the file dialog has closed and taken back before a message can appear, so neither
    // shows the hourglass.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written =
        writeLetterPdf(m_doc, letterPdfInfo(in, in.schuber), path, m_pdfFoldMark->isChecked(), &error);
    QApplication::restoreOverrideCursor();
    if (!written)
        dialogs().error(windowTitle(), error);
}

void PreviewWindow::sendByEmail()
{
    const LetterLayoutInput in = letter();
    // The mail program reads the attachment after this returns, so it stays
    // in a folder of its own; what earlier hand-overs left there goes first.
    QDir folder(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    const QString name = QStringLiteral("notella-email");
    // mkpath also succeeds when the folder exists. After cd, folder means the subfolder, so the
    // clean-up below cannot touch the rest of the temporary directory.
    folder.mkpath(name);
    folder.cd(name);
    for (const QFileInfo &old : folder.entryInfoList(QDir::Files)) {
        // Younger files stay, as a mail still being written may need them. A file last changed 25
        // hours ago is 90000 seconds old, over the limit of 86400, and goes.
        if (old.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600)
            QFile::remove(old.absoluteFilePath());
    }
    // The same names and date give the same path, so sending a letter twice in a row does not add
    // a second file.
    const QString path = folder.filePath(pdfExportFileName(in.e0, in.e1, in.datum));
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written =
        writeLetterPdf(m_doc, letterPdfInfo(in, in.schuber), path, m_pdfFoldMark->isChecked(), &error);
    QApplication::restoreOverrideCursor();
    // The mail program is asked only once the file is written; either step leaves its text in the
    // same error string.
    if (!written || !mailClient().compose(in.betreff, path, &error))
        dialogs().error(windowTitle(), error);
}

// Writes the hand-over first, then prints to the fax driver through the same printer object the
// preview uses. Settings and layout are put back at the end, whether or not printing worked.
void PreviewWindow::faxHandOver()
{
    const LetterLayoutInput in = letter();
    const QString title = printJobTitle(in.e0, in.e1, Clock::today());
    writeFaxHandOver(title, in.e6, m_env.faxSettingsFile);

    const QString faxPrinter = findFaxPrinter(m_env.printers ? m_env.printers() : installedPrinters());
    // The hand-over is written already; the printer and the preview have not been touched yet.
    if (faxPrinter.isEmpty())
        return;

    QPrinter &p = printer();
    // What the shared print dialog last set; switching printers may reset it.
    const int copies = p.copyCount();
    const QPrinter::PrintRange range = p.printRange();
    const int from = p.fromPage();
    const int to = p.toPage();
    const int shownPages = m_renderer.pageCount();

    p.setPrinterName(faxPrinter);
    p.setCopyCount(copies);
    p.setDocName(title);
    // The fax driver may use another paper size, so the letter is laid out again. The page count
    // must therefore be asked for anew in the next step.
    m_renderer.setDocument(m_doc, printerPaperMm(p));
    const PageSpan span =
        printedPages(m_renderer.pageCount(), range == QPrinter::PageRange, from, shownPages);
    QString error;
    const bool printed = m_renderer.print(p, span.from, span.to, &error);

    p.setPrinterName(notella::printers().defaultPrinterName());
    // The second switch of printers may reset these values just as the first may, so they are set
    // after the name.
    p.setCopyCount(copies);
    p.setPrintRange(range);
    // Without a chosen range from is 0, and setFromTo expects a valid range starting at 1 or
    // later.
    if (from >= 1 && to >= from)
        p.setFromTo(from, to);
    // The renderer still holds the fax layout. Without this the preview would go on showing it;
    // the view also returns to the first page.
    paginate();
    if (!printed)
        dialogs().error(windowTitle(), error);
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    showFullyMaximized(this);

    // Every showing starts from design 0 in Tahoma 10.
    {
        // Otherwise a changed row would start a rebuild with the previous font, followed by a
        // second one at the end of this function.
        const QSignalBlocker blockDesigns(m_designs);
        m_designs->setCurrentRow(0);
    }
    m_fonts->button(0)->setChecked(true);
    m_fontSize->setCurrentIndex(m_fontSize->findData(10));
    // Set directly, because the resets above emit none of the signals that lead to setFixedFont or
    // setSize. The name box keeps its text, which the next change of size will use.
    m_font = LayoutFont{QStringLiteral("Tahoma"), 10};
    m_shownOnce = true;
    // Called explicitly: the list's signal is blocked, and the letter's data may have changed
    // since the last showing.
    rebuild();
}
