// The main window's controls: ribbon, status bar, the three group boxes and
// the rules that place them whenever the window changes size.

#include "editorview.h"
#include "mainwindow.h"
#include "qtstatuspanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>

namespace
{

// Pixel grid of the form: rows are 22 high and start every 26, which leaves 4 between them. Labels
// end at 10 + 115 = 125, 5 short of the edits at 130.
constexpr int RowHeight = 22;
constexpr int RowStep = 26;
constexpr int LabelX = 10;
constexpr int LabelWidth = 115;
constexpr int EditX = 130;
// 22 above the first row, seven rows, 28 for the strip with the choose button and 10 below it: 22
// + 182 + 28 + 10 = 242.
constexpr int AddressBoxHeight = 22 + 7 * RowStep + 28 + 10;

// The widgets made by these helpers belong to the parent passed in, so callers keep plain pointers
// and don't delete them.
QLabel *newLabel(QWidget *parent, const QString &objectName, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAccessibleName(text);
    label->setBuddy(buddy);
    return label;
}

QLineEdit *newEdit(QWidget *parent, const QString &objectName, const QString &accessibleName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessibleName);
    return edit;
}

// A field the window holds without showing it.
QToolButton *newButton(QWidget *parent, const QString &objectName, const QString &text,
                       const QString &accessibleName, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setAccessibleName(accessibleName);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    // Tab reaches the button but a mouse click does not focus it, so clicking a style button
    // leaves the focus in the message text whose selection it changes.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QComboBox *newCombo(QWidget *parent, const QString &objectName, const QString &accessibleName)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setAccessibleName(accessibleName);
    combo->setEditable(true);
    // The items are fixed lists; a typed text is the value, not a new item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Must follow setEditable(true), because a combo box that is not editable has no completer.
    // Matching by case means a typed "mit" is not completed from an item that starts with "Mit".
    combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    return combo;
}

} // namespace

void MainWindow::buildRibbonAndStatusBar()
{
    m_ribbon = notella::buildMainRibbon(this);
    // The ribbon takes the place of the menu bar, and the main window becomes its owner.
    setMenuWidget(m_ribbon.tabs);

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setAccessibleName(QStringLiteral("Statuszeile"));
    using Panel = notella::ClockStatusPanels::Panel;
    // The lock key query is passed as a function, so the key states can be read later instead of
    // being fixed at this moment.
    m_statusPanels = new notella::ClockStatusPanels(
        bar, {Panel::Text, Panel::Num, Panel::Caps, Panel::Scroll, Panel::Time, Panel::Date},
        notella::ClockStatusPanels::Look::Spaced, notella::lockKeyStates, QStringLiteral("Hinweis"));
    m_sbText = m_statusPanels->panel(Panel::Text);
    m_statusPanels->start();
}

// Builds one address box in m_area, which must exist already, and fills the caller's edits array,
// which needs room for seven pointers, and chooseButton. The prefix decides the side and the
// object names: u'a' gives side 0 with edits a0 to a6 and labels lbla0 to lbla6, while another
// prefix is taken as side 1.
QGroupBox *MainWindow::buildAddressBox(const QString &objectName, const QString &title, QChar prefix,
                                       QLineEdit **edits, QToolButton **chooseButton)
{
    static const char *const labels[7] = {
        "Firma :", "Name :", "Postfach / Zusatz :", "Straße :", "PLZ + Ort :", "Telefon :", "Telefax :"};
    const int side = prefix == u'a' ? 0 : 1;
    auto *box = new QGroupBox(title, m_area);
    box->setObjectName(objectName);
    box->setAccessibleName(title);
    for (int i = 0; i < 7; ++i) {
        // Decoded as UTF-8 because the table contains "Straße"; reading it as Latin-1 would garble
        // the ß.
        const QString label = QString::fromUtf8(labels[i]);
        edits[i] = newEdit(box, prefix + QString::number(i), label);
        m_addressLabels[side][i] =
            newLabel(box, QStringLiteral("lbl") + prefix + QString::number(i), label, edits[i]);
        // The labels do not depend on the window's width, so they are placed once here, row 3 for
        // instance at 22 + 3 * 26 = 100. layoutLetterArea has to use the same row formula for the
        // edits, or labels and fields would drift apart.
        m_addressLabels[side][i]->setGeometry(LabelX, 22 + i * RowStep, LabelWidth, RowHeight);
    }
    const bool sender = side == 0;
    *chooseButton = newButton(
        box, sender ? QStringLiteral("btnAbsenderAuswaehlen") : QStringLiteral("btnEmpfaengerAuswaehlen"),
        sender ? QStringLiteral("Absender auswählen") : QStringLiteral("Empfänger auswählen"),
        sender ? QStringLiteral("Absender auswählen") : QStringLiteral("Empfänger auswählen"),
        sender ? QStringLiteral("Öffnet den Dialog zum Auswählen des Absenders.")
               : QStringLiteral("Öffnet den Dialog zum Auswählen des Empfängers."));
    (*chooseButton)->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return box;
}

// Creates the widgets in the order they depend on each other: the area before its boxes, and each
// field before the label that takes it as buddy. Apart from the address labels nothing gets a
// position here; that is left to layoutLetterArea, which eventFilter calls on a resize of the
// area.
void MainWindow::buildLetterArea()
{
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("letterArea"));
    m_area->setAccessibleName(QStringLiteral("Schreiben"));
    setCentralWidget(m_area);
    // The resize handler touches widgets that are created further down, so the area must not
    // receive a resize event before this method has finished.
    m_area->installEventFilter(this);

    m_gbAbsender =
        buildAddressBox(QStringLiteral("gbAbsender"), QStringLiteral("Absender"), u'a', m_a, &m_btnAbsender);
    m_gbEmpfaenger = buildAddressBox(QStringLiteral("gbEmpfaenger"), QStringLiteral("Empfänger"), u'e', m_e,
                                     &m_btnEmpfaenger);

    m_gbSchreiben = new QGroupBox(m_area);
    m_gbSchreiben->setObjectName(QStringLiteral("gbSchreiben"));
    m_gbSchreiben->setAccessibleName(QStringLiteral("Schreiben"));
    QWidget *box = m_gbSchreiben;

    m_betreff = newEdit(box, QStringLiteral("betreff"), QStringLiteral("Betreff :"));
    m_lblBetreff = newLabel(box, QStringLiteral("lblBetreff"), QStringLiteral("Betreff :"), m_betreff);
    m_ort = newEdit(box, QStringLiteral("ort"), QStringLiteral("Ort :"));
    m_lblOrt = newLabel(box, QStringLiteral("lblOrt"), QStringLiteral("Ort :"), m_ort);
    m_anrede = newCombo(box, QStringLiteral("anrede"), QStringLiteral("Anrede :"));
    m_lblAnrede = newLabel(box, QStringLiteral("lblAnrede"), QStringLiteral("Anrede :"), m_anrede);
    m_datum = new QDateEdit(box);
    m_datum->setObjectName(QStringLiteral("datum"));
    m_datum->setAccessibleName(QStringLiteral("Datum :"));
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_datum->setCalendarPopup(true);
    m_lblDatum = newLabel(box, QStringLiteral("lblDatum"), QStringLiteral("Datum :"), m_datum);

    struct StyleButton {
        const char *objectName;
        const char *text;
        const char *name;
        const char *hint;
    };
    static const StyleButton styles[4] = {
        {"btnFett", "F", "Fettschrift", "Auswahl in Fettschrift"},
        {"btnKursiv", "K", "Kursiv", "Auswahl Kursiv"},
        {"btnUnterstrichen", "U", "Unterstrichen", "Auswahl unterstrichen"},
        {"btnDurchgestrichen", "S", "Durchgestrichen", "Auswahl durchgestrichen"},
    };
    for (int i = 0; i < 4; ++i) {
        m_btnStyle[i] =
            newButton(box, QString::fromLatin1(styles[i].objectName), QString::fromUtf8(styles[i].text),
                      QString::fromUtf8(styles[i].name), QString::fromUtf8(styles[i].hint));
        QFont font = m_btnStyle[i]->font();
        // Button i stands for the bit 1 << i, so the third row gets the value 4. The rows of the
        // table must therefore follow the bit order of CharStyle; otherwise a button's caption and
        // the style it applies would no longer match.
        notella::CharStyle style = notella::CharStyle(1 << i);
        font.setBold(style == notella::CharStyle::Bold);
        font.setItalic(style == notella::CharStyle::Italic);
        font.setUnderline(style == notella::CharStyle::Underline);
        font.setStrikeOut(style == notella::CharStyle::StrikeOut);
        m_btnStyle[i]->setFont(font);
        // The style is captured by value because the loop variable is gone by the time the button
        // is clicked.
        connect(m_btnStyle[i], &QToolButton::clicked, this, [this, style] { applyStyleCommand(style); });
    }
    m_btnRemoveFormatting =
        newButton(box, QStringLiteral("btnFormatierungEntfernen"), QStringLiteral("Tx"),
                  QStringLiteral("Formatierung entfernen"), QStringLiteral("Formatierung entfernen"));
    connect(m_btnRemoveFormatting, &QToolButton::clicked, this, &MainWindow::removeFormatting);
    m_btnSpell = newButton(box, QStringLiteral("btnRechtschreibpruefung"), QStringLiteral("ABC"),
                           QStringLiteral("Rechtschreibprüfung durchführen"),
                           QStringLiteral("Rechtschreibprüfung durchführen"));
    m_btnSpell->setEnabled(false);
    m_btnExtended =
        newButton(box, QStringLiteral("btnErweiterterEditor"), QStringLiteral("erweiterter Editor"),
                  QStringLiteral("erweiterter Editor"), QStringLiteral("Text im erweiterten Editor öffnen"));
    m_btnExtended->setEnabled(false); // until the extended editor is attached
    connect(m_btnExtended, &QToolButton::clicked, this, &MainWindow::runExtendedEditor);

    m_nachricht = new notella::RtfPasteEdit(box);
    m_nachricht->setObjectName(QStringLiteral("nachricht"));
    m_nachricht->setAccessibleName(QStringLiteral("Mitteilungstext :"));
    m_nachricht->setAcceptRichText(true);
    m_nachricht->setUndoRedoEnabled(true);
    // Tab types a tab character into the letter here. The enclosures field further down does the
    // opposite and passes the focus on.
    m_nachricht->setTabChangesFocus(false);
    // The edit emits customContextMenuRequested instead of opening Qt's standard menu, so a menu
    // appears only where a slot answers that signal.
    m_nachricht->setContextMenuPolicy(Qt::CustomContextMenu);
    // A fixed scroll bar keeps the visible width, and with it the page width, steady while typing.
    m_nachricht->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_nachricht->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_nachricht->document()->setDocumentMargin(0);
    m_lblNachricht =
        newLabel(box, QStringLiteral("lblNachricht"), QStringLiteral("Mitteilungstext :"), m_nachricht);

    m_gruss = newCombo(box, QStringLiteral("gruss"), QStringLiteral("Grußformel :"));
    m_gruss->addItems(notella::closingPhrases());
    m_lblGruss = newLabel(box, QStringLiteral("lblGruss"), QStringLiteral("Grußformel :"), m_gruss);
    m_cbAnlagen = new QCheckBox(QStringLiteral("Anlagen :"), box);
    m_cbAnlagen->setObjectName(QStringLiteral("cbAnlagen"));
    m_cbAnlagen->setAccessibleName(m_cbAnlagen->text());
    m_anlagen = new QPlainTextEdit(box);
    m_anlagen->setObjectName(QStringLiteral("anlagen"));
    m_anlagen->setAccessibleName(QStringLiteral("Anlagen"));
    m_anlagen->setTabChangesFocus(true);
    // toggled fires only when the state changes, so the field has to be hidden by hand once to
    // match the box, which starts unticked. After that the signal keeps both in step, also when
    // code sets the tick.
    m_anlagen->hide();
    connect(m_cbAnlagen, &QCheckBox::toggled, m_anlagen, &QWidget::setVisible);
    m_unter = newEdit(box, QStringLiteral("unter"), QStringLiteral("Unterschrift :"));
    m_lblUnter = newLabel(box, QStringLiteral("lblUnter"), QStringLiteral("Unterschrift :"), m_unter);

    // Tab order follows the form from top left to bottom right.
    QWidget *order[] = {m_a[0],        m_a[1],          m_a[2],    m_a[3], m_a[4],   m_a[5],  m_a[6],
                        m_btnAbsender, m_e[0],          m_e[1],    m_e[2], m_e[3],   m_e[4],  m_e[5],
                        m_e[6],        m_btnEmpfaenger, m_betreff, m_ort,  m_anrede, m_datum, m_nachricht,
                        m_gruss,       m_cbAnlagen,     m_anlagen, m_unter};
    // Starts at 1 because each call links an entry to the one before it: a0 to a1, then a1 to a2.
    // The calls must run in this order, since each pair builds on the chain made so far.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Places the boxes and their contents from the area's present size and can be run again at any
// time. The address boxes and their edits must come first: the letter box takes its field width
// from m_a[0] and the start of its right column from the recipient box.
void MainWindow::layoutLetterArea()
{
    const int w = m_area->width();
    const int h = m_area->height();

    // The two address boxes share the width; their edits are as wide as the
    // box leaves beside the labels.
    m_gbAbsender->setGeometry(10, 5, w / 2 - 25, AddressBoxHeight);
    // For w = 1000 the sender box runs from 10 to 485 and the recipient box from 505 to 990, which
    // leaves 20 between them and 10 at the right edge. The sender edits become 475 - 130 - 10 =
    // 335 wide, the recipient edits 345.
    m_gbEmpfaenger->setGeometry(w / 2 + 5, 5, w / 2 - 15, AddressBoxHeight);
    for (int side = 0; side < 2; ++side) {
        QGroupBox *box = side == 0 ? m_gbAbsender : m_gbEmpfaenger;
        QLineEdit **edits = side == 0 ? m_a : m_e;
        for (int i = 0; i < 7; ++i)
            edits[i]->setGeometry(EditX, 22 + i * RowStep, box->width() - EditX - 10, RowHeight);
    }
    // Below the seven rows, at 22 + 182 + 2 = 206, so the button ends at 232 and leaves the last
    // 10 of the box's 242 free.
    m_btnAbsender->setGeometry(EditX, 22 + 7 * RowStep + 2, 180, 26);
    m_btnEmpfaenger->setGeometry(EditX, 22 + 7 * RowStep + 2, 180, 26);

    const int boxTop = 5 + AddressBoxHeight + 5;
    // boxTop is 5 + 242 + 5 = 252, so an area 700 high gives 700 - 252 - 5 = 443. Below an area
    // height of 487 the minimum of 230 applies and the box extends past the lower edge instead of
    // squeezing its rows together.
    m_gbSchreiben->setGeometry(10, boxTop, w - 20, std::max(h - boxTop - 5, 230));
    const int bw = m_gbSchreiben->width();
    const int bh = m_gbSchreiben->height();

    // Left column as wide as the sender firm edit; the right column starts
    // 10 pixels right of the recipient box's left edge, its fields 175 pixels
    // right of the subject edit's end.
    const int fieldWidth = m_a[0]->width();
    // Children are placed relative to the letter box, so its x is taken off the area position. For
    // w = 1000 this is 505 + 10 - 10 = 505, the right fields start at 130 + 335 + 175 = 640 and
    // end at 975, inside a box 980 wide.
    const int rightLabelX = m_gbEmpfaenger->x() + 10 - m_gbSchreiben->x();
    const int rightFieldX = EditX + fieldWidth + 175;

    const int top = 12; // the letter box has no title to leave room for
    m_lblBetreff->setGeometry(LabelX, top, LabelWidth, RowHeight);
    m_betreff->setGeometry(EditX, top, fieldWidth, RowHeight);
    m_lblOrt->setGeometry(rightLabelX, top, rightFieldX - rightLabelX - 5, RowHeight);
    m_ort->setGeometry(rightFieldX, top, fieldWidth, RowHeight);
    m_lblAnrede->setGeometry(LabelX, top + RowStep, LabelWidth, RowHeight);
    m_anrede->setGeometry(EditX, top + RowStep, fieldWidth, RowHeight);
    m_lblDatum->setGeometry(rightLabelX, top + RowStep, rightFieldX - rightLabelX - 5, RowHeight);
    m_datum->setGeometry(rightFieldX, top + RowStep, 120, RowHeight);

    // Two rows and a gap of 4 below the top: 12 + 52 + 4 = 68.
    const int buttonsY = top + 2 * RowStep + 4;
    int x = EditX;
    for (QToolButton *b :
         {m_btnStyle[0], m_btnStyle[1], m_btnStyle[2], m_btnStyle[3], m_btnRemoveFormatting, m_btnSpell}) {
        // The five formatting buttons start at 130, 160, 190, 220 and 250, the wider spelling
        // button at 280. x then stands at 324, and the extended editor button follows at 334.
        b->setGeometry(x, buttonsY, b == m_btnSpell ? 40 : 26, 26);
        x += b->width() + 4;
    }
    m_btnExtended->setGeometry(x + 10, buttonsY, 140, 26);

    const int messageTop = buttonsY + 26 + 4;
    // Counted up from the bottom edge: a margin of 10, the signature row, a gap of 6 and the
    // closing phrase row make bh - 60.
    const int bottomTop = bh - 10 - RowHeight - 6 - RowHeight; // closing phrase row
    m_lblNachricht->setGeometry(LabelX, messageTop, LabelWidth, RowHeight);
    // The message takes whatever height is left: for bh = 443 it is 383 - 8 - 98 = 277. At the
    // minimum of 230 it is still 170 - 8 - 98 = 64, so the height stays positive.
    m_nachricht->setGeometry(EditX, messageTop, bw - EditX - 10, bottomTop - 8 - messageTop);

    m_lblGruss->setGeometry(LabelX, bottomTop, LabelWidth, RowHeight);
    m_gruss->setGeometry(EditX, bottomTop, fieldWidth, RowHeight);
    m_cbAnlagen->setGeometry(rightLabelX, bottomTop, rightFieldX - rightLabelX - 5, RowHeight);
    // The enclosures span both bottom rows and the gap between them, 22 + 6 + 22 = 50.
    m_anlagen->setGeometry(rightFieldX, bottomTop, fieldWidth, bh - 10 - bottomTop);
    m_lblUnter->setGeometry(LabelX, bottomTop + RowHeight + 6, LabelWidth, RowHeight);
    m_unter->setGeometry(EditX, bottomTop + RowHeight + 6, fieldWidth, RowHeight);

    // Comes last because the wrap width is derived from the message's new width.
    applyMessagePageWidth();
}

void MainWindow::applyMessagePageWidth()
{
    // The page is as wide as the control; the rule is in twips, the wrap
    // width in pixels of the screen. Where the rule comes out wider than the
    // visible area (narrow windows) the text still wraps inside it.
    const int twips = notella::messagePageWidthTwips(m_nachricht->width());
    // An inch has 1440 twips, so 9000 twips at 96 dpi give 9000 * 96 / 1440 = 600 pixels.
    // Multiplying first keeps the loss from integer division below one pixel.
    const int pixels = twips * m_nachricht->logicalDpiX() / 1440;
    // Computed from the frame rather than read from the viewport, which a
    // hidden window does not resize yet.
    const int visible =
        m_nachricht->contentsRect().width() - m_nachricht->verticalScrollBar()->sizeHint().width();
    // Changing the margin is an undoable edit: it is set once, on the empty document.
    if (m_nachricht->document()->documentMargin() != 0)
        m_nachricht->document()->setDocumentMargin(0);
    // In this mode the number set on the next line means pixels; in the column mode it would count
    // characters.
    m_nachricht->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // The narrower width wins: 600 pixels of page in 580 visible ones wrap at 580. The lower bound
    // of 1 covers a control so narrow that visible is zero or negative.
    m_nachricht->setLineWrapColumnOrWidth(std::max(1, std::min(pixels, visible)));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        layoutLetterArea();
    // The event is passed on, not consumed, so the area still gets its own resize handling. The
    // layout above can already rely on the new size, because Qt stores it before it sends the
    // event.
    return QMainWindow::eventFilter(watched, event);
}
