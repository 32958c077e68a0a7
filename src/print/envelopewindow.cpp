/*
 * Shows a letter's envelope as a preview and sends it to the printer. Choosing a format or font
 * runs rebuild(), which sets the printer's paper, reads the letter, fills m_doc and hands it to
 * m_renderer for the page view; printEnvelope() prints that same m_doc. setEnvironment() has to
 * come before the window is shown, because showEvent() does the first build. Both ways out,
 * accept() and reject(), pass through done(), which gives the printer its letter paper back.
 */
#include "envelopewindow.h"

#include "clock.h"
#include "dialogs.h"
#include "envelope.h"
#include "letterfonts.h"
#include "pageview.h"
#include "printjob.h"
#include "programprinter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace notella;

EnvelopeWindow::EnvelopeWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EnvelopeWindow"));
    setWindowTitle(QStringLiteral("Druckvorschau"));
    registerLetterFonts(); // the envelopes' Tahoma, once per program
    setAccessibleName(windowTitle());

    auto *side = new QVBoxLayout;
    auto *designBox = new QGroupBox(QStringLiteral("Design auswählen"), this);
    designBox->setToolTip(QStringLiteral("Wählen Sie hier den gewünschten Vorlagen-Stil aus."));
    m_designs = new QListWidget(designBox);
    m_designs->setObjectName(QStringLiteral("designList"));
    m_designs->setAccessibleName(designBox->title());
    m_designs->setToolTip(designBox->toolTip());
    for (int i = 0; i < kEnvelopeFormatCount; ++i)
        m_designs->addItem(envelopeFormat(i).listEntry);
    (new QVBoxLayout(designBox))->addWidget(m_designs);
    side->addWidget(designBox);

    auto *fontBox = new QGroupBox(QStringLiteral("Schriftart"), this);
    fontBox->setToolTip(QStringLiteral("Wählen Sie hier die gewünschte Schriftart aus."));
    auto *fontLayout = new QVBoxLayout(fontBox);
    m_fonts = new QButtonGroup(this);
    const QStringList fonts = fontChoices();
    for (int i = 0; i < fonts.size(); ++i) {
        auto *r = new QRadioButton(i == 0 ? QStringLiteral("Tahoma (Standard)") : fonts[i], fontBox);
        r->setObjectName(QStringLiteral("font%1").arg(i));
        // The button id is the index in fontChoices(), which fontName() uses to look up the name;
        // the caption can't serve for that, as the first one reads "Tahoma (Standard)".
        m_fonts->addButton(r, i);
        fontLayout->addWidget(r);
    }
    // Checked before idToggled is connected below, so the constructor doesn't start a rebuild
    // while m_page and m_zoom are still null.
    m_fonts->button(0)->setChecked(true);
    side->addWidget(fontBox);

    auto *optionBox = new QGroupBox(QStringLiteral("Optionen"), this);
    auto *optionLayout = new QVBoxLayout(optionBox);
    m_setup = optionButton(QStringLiteral("btnDruckerEinrichten"), QStringLiteral("Drucker einrichten"),
                           QStringLiteral("Öffnet den Dialog zum Einrichten des Druckers."), optionBox);
    m_print = optionButton(QStringLiteral("btnDrucken"), QStringLiteral("Drucken"),
                           QStringLiteral("Druckt das Dokument mit den gewünschten Parametern."), optionBox);
    m_close = optionButton(QStringLiteral("btnSchliessen"), QStringLiteral("Fenster schließen"),
                           QStringLiteral("Schließt die Druckvorschau."), optionBox);
    for (QPushButton *b : {m_setup, m_print, m_close})
        optionLayout->addWidget(b);
    side->addWidget(optionBox);

    auto *infoBox = new QGroupBox(QStringLiteral("Info"), this);
    auto *info = new QLabel(
        QStringLiteral(
            "Hier können Sie die Umschläge vor dem Druck nochmals überprüfen und das Design "
            "individuell anpassen.\n\nBitte beachten Sie unbedingt, dass der Druckereinzug manuell "
            "erfolgt und mit dem gewünschten Umschlag übereinstimmt!"),
        infoBox);
    info->setObjectName(QStringLiteral("infoText"));
    info->setWordWrap(true);
    (new QVBoxLayout(infoBox))->addWidget(info);
    side->addWidget(infoBox);
    side->addStretch();

    m_page = new PageView(m_renderer, {}, this);
    m_zoom = new PageZoom(m_page, this);
    auto *pageColumn = new QVBoxLayout;
    pageColumn->addWidget(m_zoom->zoomBar(this));
    pageColumn->addWidget(m_zoom, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addLayout(pageColumn, 1);

    connect(m_designs, &QListWidget::currentRowChanged, this, [this] { rebuild(); });
    // A change of font toggles two buttons, the old one off and the new one on; only the second
    // may rebuild, or each change would do it twice.
    connect(m_fonts, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rebuild();
    });
    // printer() is called at the click, so a printer given by setEnvironment() after construction
    // is the one set up. The next rebuild sets the envelope's paper again over what was chosen
    // here.
    connect(m_setup, &QPushButton::clicked, this, [this] { dialogs().printerSetupDialog(&printer()); });
    connect(m_print, &QPushButton::clicked, this, &EnvelopeWindow::printEnvelope);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

EnvelopeWindow::~EnvelopeWindow() = default;

void EnvelopeWindow::setEnvironment(Environment env)
{
    m_env = std::move(env);
}

QStringList EnvelopeWindow::fontChoices()
{
    return {QStringLiteral("Tahoma"), QStringLiteral("Courier New"), QStringLiteral("Arial"),
            QStringLiteral("Times New Roman"), QStringLiteral("Calibri")};
}

// Null for an index without a button.
QRadioButton *EnvelopeWindow::fontButton(int index) const
{
    return qobject_cast<QRadioButton *>(m_fonts->button(index));
}

QPrinter &EnvelopeWindow::printer() const
{
    return m_env.printer ? *m_env.printer : programPrinter();
}

// checkedId() is -1 while no button is checked; that counts as the first font.
QString EnvelopeWindow::fontName() const
{
    const int id = m_fonts->checkedId();
    return fontChoices().value(id < 0 ? 0 : id);
}

void EnvelopeWindow::rebuild()
{
    // currentRow() is -1 with nothing selected, which becomes format 0.
    const int format = std::max(0, m_designs->currentRow());
    // A refusal is reported but doesn't end the rebuild: the preview takes its size from paperMm,
    // not from the printer, so it can still be drawn.
    if (!setEnvelopePaper(printer(), format)) {
        dialogs().information(
            windowTitle(),
            QStringLiteral(
                "Fehler beim Setzen der Druckereinstellungen - bitte nehmen Sie die Einstellungen unter "
                "\"Drucker einstellen\" selbst vor!"));
    }
    const LetterLayoutInput in = m_env.letter ? m_env.letter() : LetterLayoutInput();
    m_prefix = recipientNamePrefix(in);
    buildEnvelope(m_doc, format, in, fontName());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_renderer.setDocument(m_doc, envelopeFormat(format).paperMm);
    QApplication::restoreOverrideCursor();
    m_zoom->setPaperMm(envelopeFormat(format).paperMm);
    m_page->update();
}

void EnvelopeWindow::printEnvelope()
{
    // Read again for the job title only; the printed pages come from m_doc as the last rebuild
    // left it.
    const LetterLayoutInput in = m_env.letter ? m_env.letter() : LetterLayoutInput();
    QString error;
    const PrintOutcome outcome = printWithDialog(
        printer(), m_renderer, m_doc, printJobTitle(in.e0, in.e1, Clock::today()), &error, FoldMark::Omit);
    // The page view shows the envelope on its own paper again.
    m_renderer.setDocument(m_doc, envelopeFormat(std::max(0, m_designs->currentRow())).paperMm);
    // An outcome that is neither failed nor printed leaves the window open without a message.
    if (outcome == PrintOutcome::Failed)
        dialogs().error(windowTitle(), error);
    else if (outcome == PrintOutcome::Printed)
        accept();
}

void EnvelopeWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    showFullyMaximized(this);
    // Selecting the first format rebuilds; when it is already selected, rebuild here.
    const QSignalBlocker block(m_designs);
    // Each show goes back to the first format, while the chosen font stays. With the list's
    // signals blocked, the explicit rebuild() is the only one, whether or not the row changes.
    m_designs->setCurrentRow(0);
    rebuild();
}

void EnvelopeWindow::done(int result)
{
    // The letter preview prints on A4 portrait again; a printer that refuses must not keep the window open.
    restoreLetterPaper(printer());
    QDialog::done(result);
}
