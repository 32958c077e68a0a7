/*
 * Builds the window around one text view: three tool bars, a context menu, search and replace,
 * table and picture prompts, and spell checking. Most editing commands follow one path: take a
 * copy of the view's cursor, change the document through it with a function from the editor
 * namespace, then hand the cursor back so that caret and selection follow. In the other direction,
 * a change of the view's current character format refreshes the font and size boxes. The view has
 * to exist before the tool bars, which connect straight to it. Spell checking stays disabled until
 * a checker is handed in.
 */
#include "extendededitor.h"

#include "dialogs.h"
#include "editorcommands.h"
#include "editorspelldialog.h"
#include "editorview.h"
#include "messagetext.h"
#include "qticons.h"
#include "spelldialog.h"
#include "spellhighlighter.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <utility>

using namespace notella;

namespace
{
// Space between the groups of the tool bar.
QWidget *groupGap(QWidget *parent)
{
    // The parent owns the spacer; no pointer to it is kept.
    auto *gap = new QWidget(parent);
    gap->setFixedWidth(50);
    return gap;
}

// The freedesktop icon of a tool bar command; empty where the command shows its name.
const char *commandIcon(const char *action)
{
    // The key is the same string that addToolAction sets as the object name, so renaming an action
    // on one side alone loses its icon. Some commands, such as actNormal, actSelectRow and
    // actSpellStep, have no entry on purpose and appear as text.
    static const std::pair<const char *, const char *> icons[] = {
        {"actBold", "format-text-bold"},
        {"actItalic", "format-text-italic"},
        {"actUnderline", "format-text-underline"},
        {"actStrikeOut", "format-text-strikethrough"},
        {"actSuperscript", "format-text-superscript"},
        {"actSubscript", "format-text-subscript"},
        {"actAlignLeft", "format-justify-left"},
        {"actAlignRight", "format-justify-right"},
        {"actJustify", "format-justify-fill"},
        {"actAlignCenter", "format-justify-center"},
        {"actNew", "document-new"},
        {"actFitWidth", "zoom-fit-width"},
        {"actFitHeight", "zoom-fit-page"},
        {"actZoomIn", "zoom-in"},
        {"actZoomOut", "zoom-out"},
        {"actNextPage", "go-down"},
        {"actPreviousPage", "go-up"},
        {"actUndo", "edit-undo"},
        {"actRedo", "edit-redo"},
        {"actDelete", "edit-delete"},
        {"actCopy", "edit-copy"},
        {"actCut", "edit-cut"},
        {"actPaste", "edit-paste"},
        {"actSelectAll", "edit-select-all"},
        {"actFind", "edit-find"},
        {"actReplace", "edit-find-replace"},
        {"actSpellCheck", "tools-check-spelling"},
        {"actTableCreate", "insert-table"},
        {"actInsertRow", "edit-table-insert-row-below"},
        {"actDeleteRow", "edit-table-delete-row"},
        {"actInsertColumn", "edit-table-insert-column-right"},
        {"actDeleteColumn", "edit-table-delete-column"},
        {"actSplitCell", "edit-table-cell-split"},
        {"actMergeCells", "edit-table-cell-merge"},
        {"actBordersOff", "format-border-set-none"},
        {"actBordersOn", "format-border-set-all"},
        {"actBordersInner", "format-border-set-internal"},
        {"actBordersOuter", "format-border-set-external"},
        {"actBorderLeft", "format-border-set-left"},
        {"actBorderRight", "format-border-set-right"},
        {"actBorderTop", "format-border-set-top"},
        {"actBorderBottom", "format-border-set-bottom"},
        {"actBullets", "format-list-unordered"},
        {"actNumbering", "format-list-ordered"},
        {"actNextLevel", "format-indent-more"},
        {"actPreviousLevel", "format-indent-less"},
        {"actInsertPicture", "insert-image"},
    };
    // A linear search is enough: it runs once per action while the bars are built. The comparison
    // is exact, including case.
    for (const auto &[name, icon] : icons) {
        if (qstrcmp(name, action) == 0)
            return icon;
    }
    return "";
}

// The name is UTF-8, because some contain umlauts; whoever shows it must convert it with fromUtf8.
struct NamedColour {
    const char *name;
    QColor colour;
};

// The order here is the order in the menus of both colour buttons. The icons are not stored along
// with the colours: a QPixmap needs the running application, which does not exist yet when this
// table is initialised.
const NamedColour Colours[] = {
    {"Schwarz", QColor(0, 0, 0)},    {"Grau", QColor(128, 128, 128)},   {"Dunkelrot", QColor(128, 0, 0)},
    {"Rot", QColor(255, 0, 0)},      {"Orange", QColor(255, 165, 0)},   {"Gelb", QColor(255, 255, 0)},
    {"Grün", QColor(0, 128, 0)},     {"Hellgrün", QColor(0, 255, 0)},   {"Türkis", QColor(0, 255, 255)},
    {"Blau", QColor(0, 0, 255)},     {"Dunkelblau", QColor(0, 0, 128)}, {"Violett", QColor(128, 0, 128)},
    {"Weiß", QColor(255, 255, 255)},
};

// Draws the small colour sample for a menu entry. The grey frame keeps white recognisable on a
// light menu.
QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(colour);
    QPainter p(&pixmap);
    p.setPen(Qt::darkGray);
    // A one-pixel pen draws one pixel more than the given size, so 13 covers pixels 0 to 13 of the
    // 14-pixel square. With 14 the right and bottom lines would fall outside the pixmap.
    p.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}
} // namespace

// The window can be minimised and closed but is given no maximise button; showEvent maximises it.
// The order inside matters: first the view, then the bars that connect to it, then the first fill
// of the font controls.
ExtendedEditor::ExtendedEditor(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ExtendedEditor"));
    setWindowTitle(QStringLiteral("Bearbeitungsfenster"));
    setAccessibleName(windowTitle());

    m_editor = new EditorView(this);
    // With this policy the view reports the request in a signal and leaves the standard text menu
    // out.
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A fresh menu for each request, so that its entries match the selection of that moment.
        // exec returns once the menu is closed, and then it can be deleted. The position comes in
        // viewport coordinates, hence the mapping through the viewport and not through the view.
        QMenu *menu = createContextMenu();
        menu->exec(m_editor->viewport()->mapToGlobal(pos));
        delete menu;
    });
    // Keeps both boxes in step with the caret. The slot uses them without a check, so the current
    // format must not change before buildToolBars has created them.
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, &ExtendedEditor::updateFontControls);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bars are handed over by object name, not by pointer: the three names looked up below
    // must match those set in buildToolBars.
    buildToolBars();
    layout->addWidget(findChild<QToolBar *>(QStringLiteral("toolBarFormat")));
    layout->addWidget(findChild<QToolBar *>(QStringLiteral("toolBarEdit")));
    layout->addWidget(findChild<QToolBar *>(QStringLiteral("toolBarTable")));
    // The stretch factor gives all spare height to the text; bars and button keep their own.
    layout->addWidget(m_editor, 1);

    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("btnSchliessen"));
    close->setAccessibleName(close->text());
    // In a dialog a push button is an automatic default button. Without this, Enter pressed in the
    // size box could trigger it and close the window.
    close->setAutoDefault(false);
    close->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close);
    // No format change has been reported so far, so the boxes are filled once by hand.
    updateFontControls();
    resize(1024, 720);
}

ExtendedEditor::~ExtendedEditor() = default;

// Gives the view's live document, not a copy: a change made through this pointer shows at once.
QTextDocument *ExtendedEditor::document() const
{
    return m_editor->document();
}

// Turns spell checking on, once. The first checker that is not null stays for the life of the
// window; a later call, or one with null, changes nothing. This keeps the highlighting from being
// attached twice and a second dialog from being created. The actions enabled at the end are those
// that buildToolBars disabled.
void ExtendedEditor::setSpellChecker(SpellChecker *checker)
{
    if (m_checker || !checker)
        return;
    m_checker = checker;
    attachSpellChecking(m_editor, checker);
    m_spDialog = new EditorSpellDialog(m_editor, checker, this);
    for (QAction *action : std::as_const(m_spellActions))
        action->setEnabled(true);
}

void ExtendedEditor::showEvent(QShowEvent *event)
{
    // A hand-over replaces the content; the page layout is the view's, set again.
    m_editor->applyPageLayout();
    // Centres the normal geometry on the main window before maximising. That is the place the
    // window has when it is no longer maximised, and it puts the window on the main window's
    // screen.
    if (m_mainWindow) {
        QRect frame = geometry();
        frame.moveCenter(m_mainWindow->frameGeometry().center());
        setGeometry(frame);
    }
    // Adds the flag to the present state instead of replacing it.
    setWindowState(windowState() | Qt::WindowMaximized);
    QDialog::showEvent(event);
    // Typing can start at once, without a click into the text.
    m_editor->setFocus();
}

// The common part of all tool bar commands. The name is both object name and icon key; the hint
// serves as text, tool tip, status tip and accessible name. A caller that wants a shorter visible
// text sets it afterwards, and the longer hint remains in the tips.
QAction *ExtendedEditor::addToolAction(QToolBar *bar, const char *name, const QString &hint)
{
    QAction *action = bar->addAction(hint);
    action->setObjectName(QString::fromLatin1(name));
    action->setIcon(themeIcon(QString::fromLatin1(commandIcon(name))));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // The bar creates the button when the action is added, so it can be asked for from here on. An
    // icon alone says nothing to a screen reader, hence the name.
    if (QWidget *w = bar->widgetForAction(action))
        w->setAccessibleName(hint);
    return action;
}

// For commands that open dialogs or otherwise manage the cursor themselves: the slot is connected
// directly, and neither cursor nor focus is handled here.
QAction *ExtendedEditor::addCommand(QToolBar *bar, const char *name, const QString &hint,
                                    void (ExtendedEditor::*slot)())
{
    QAction *action = addToolAction(bar, name, hint);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// For commands that work on the cursor. textCursor() returns a copy: edits made through it reach
// the document, but its new position and selection reach the view only through setTextCursor.
QAction *ExtendedEditor::addCommand(QToolBar *bar, const char *name, const QString &hint,
                                    const std::function<void(QTextCursor &)> &command)
{
    QAction *action = addToolAction(bar, name, hint);
    // The command is captured by value. The parameter often refers to a temporary made for the
    // call, which is gone by the time the action is triggered.
    connect(action, &QAction::triggered, this, [this, command] {
        QTextCursor cursor = m_editor->textCursor();
        command(cursor);
        m_editor->setTextCursor(cursor);
        m_editor->setFocus();
    });
    return action;
}

// Builds a button whose menu offers the colours of the table. The flag picks the icon, the editor
// function to call and whether there is an entry for no background.
QToolButton *ExtendedEditor::colourButton(const char *name, const QString &text, const QString &hint,
                                          bool background)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    // A click opens the menu at once; the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setIcon(
        themeIcon(background ? QStringLiteral("format-fill-color") : QStringLiteral("format-text-color")));
    button->setIconSize(kToolIconSize);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button is made the parent because setMenu does not take ownership.
    auto *menu = new QMenu(button);
    menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    // Shared by all entries. Each connection below holds its own copy, since this local one ends
    // with the function.
    const auto apply = [this, background](const QColor &colour) {
        QTextCursor cursor = m_editor->textCursor();
        if (background)
            editor::setBackgroundColor(cursor, colour);
        else
            editor::setTextColor(cursor, colour);
        m_editor->setTextCursor(cursor);
        m_editor->setFocus();
    };
    // Passes an invalid QColor, which differs from white: white is a real colour and has its own
    // entry in the list.
    if (background)
        connect(menu->addAction(QStringLiteral("Kein Hintergrund")), &QAction::triggered, this,
                [apply] { apply(QColor()); });
    for (const NamedColour &c : Colours)
        connect(menu->addAction(swatch(c.colour), QString::fromUtf8(c.name)), &QAction::triggered, this,
                [apply, colour = c.colour] { apply(colour); });
    button->setMenu(menu);
    return button;
}

// Creates the bars and fills them; the constructor puts them into the layout. The order of the
// calls is the order on screen within a bar. The edit bar is filled in two stages, with its
// outline and picture commands added after the table bar is done.
void ExtendedEditor::buildToolBars()
{
    auto *format = new QToolBar(this);
    format->setObjectName(QStringLiteral("toolBarFormat"));
    auto *edit = new QToolBar(this);
    edit->setObjectName(QStringLiteral("toolBarEdit"));
    auto *table = new QToolBar(this);
    table->setObjectName(QStringLiteral("toolBarTable"));
    for (QToolBar *bar : {format, edit, table}) {
        // A command without an icon shows its name in the place of one.
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(kToolIconSize);
        // The button that shows the commands a narrow window has no room for.
        if (auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            more->setAccessibleName(QStringLiteral("Weitere Befehle"));
    }

    // Lists. Printing goes through fontconfig, so every scalable font of the
    // font database prints as shown; bitmap fonts would not.
    m_fontBox = new QFontComboBox(this);
    m_fontBox->setObjectName(QStringLiteral("cmbFont"));
    m_fontBox->setAccessibleName(QStringLiteral("Schriftart"));
    m_fontBox->setFontFilters(QFontComboBox::ScalableFonts);
    // textActivated reports a choice by the user, not a change made by the program, so
    // updateFontControls cannot set off a format change through it. The size box relies on the
    // same.
    connect(m_fontBox, &QFontComboBox::textActivated, this, [this](const QString &family) {
        QTextCursor cursor = m_editor->textCursor();
        editor::setFontFamily(cursor, family);
        m_editor->setTextCursor(cursor);
        m_editor->setFocus();
    });
    format->addWidget(m_fontBox);
    m_sizeBox = new QComboBox(this);
    m_sizeBox->setObjectName(QStringLiteral("cmbFontSize"));
    m_sizeBox->setAccessibleName(QStringLiteral("Schriftgröße"));
    m_sizeBox->setEditable(true);
    // A typed size is applied but not added to the list.
    m_sizeBox->setInsertPolicy(QComboBox::NoInsert);
    for (int size : editor::fontSizes())
        m_sizeBox->addItem(QString::number(size));
    connect(m_sizeBox, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        // Reads the decimal comma, as updateFontControls writes it: "10,5" gives 10.5. Text that
        // is no number, or a size such as 7 or 1639 outside 8 to 1638, changes nothing in the
        // document, and the box returns to the size at the caret.
        const qreal size = QLocale(QLocale::German).toDouble(text, &ok);
        if (!ok || size < 8 || size > 1638) {
            updateFontControls();
            return;
        }
        QTextCursor cursor = m_editor->textCursor();
        editor::setFontSize(cursor, size);
        m_editor->setTextCursor(cursor);
        m_editor->setFocus();
    });
    format->addWidget(m_sizeBox);
    format->addWidget(
        colourButton("btnFontColor", QStringLiteral("Schriftfarbe"), QStringLiteral("Schriftfarbe"), false));
    format->addWidget(colourButton("btnBackColor", QStringLiteral("Hintergrund"),
                                   QStringLiteral("Hintergrundfarbe"), true));
    format->addWidget(groupGap(format));

    // Character and paragraph.
    addCommand(format, "actNormal", QStringLiteral("Normal"), editor::setNormal);
    addCommand(format, "actBold", QStringLiteral("Fett"), editor::toggleBold);
    addCommand(format, "actItalic", QStringLiteral("Kursiv"), editor::toggleItalic);
    addCommand(format, "actUnderline", QStringLiteral("Unterstrichen"), editor::toggleUnderline);
    addCommand(format, "actStrikeOut", QStringLiteral("Durchgestrichen"), editor::toggleStrikeOut);
    addCommand(format, "actSuperscript", QStringLiteral("Hochgestellt"), editor::toggleSuperscript);
    addCommand(format, "actSubscript", QStringLiteral("Tiefgestellt"), editor::toggleSubscript);
    const std::pair<const char *, std::pair<Qt::Alignment, const char *>> alignments[] = {
        {"actAlignLeft", {Qt::AlignLeft, "Linksbündig"}},
        {"actAlignRight", {Qt::AlignRight, "Rechtsbündig"}},
        {"actJustify", {Qt::AlignJustify, "Blocksatz"}},
        {"actAlignCenter", {Qt::AlignHCenter, "Zentriert"}},
    };
    for (const auto &[name, a] : alignments) {
        // A plain copy for the lambda: a structured binding cannot be captured before C++20, and a
        // reference into the local array would dangle once this function ends.
        const Qt::Alignment alignment = a.first;
        addCommand(format, name, QString::fromUtf8(a.second),
                   [alignment](QTextCursor &c) { editor::setAlignment(c, alignment); });
    }

    // Actions on the whole document and the view.
    addCommand(edit, "actNew", QStringLiteral("Neu"), [](QTextCursor &c) {
        // As one undo step, so that "Neu" can be taken back.
        c.beginEditBlock();
        // Removing the text leaves one empty paragraph that keeps its old format. The two resets
        // below give it default alignment and character format, so new text does not start in the
        // style of the old.
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        c.setBlockFormat(QTextBlockFormat());
        c.setCharFormat(QTextCharFormat());
        c.endEditBlock();
    });
    // View commands leave text and cursor alone, so they connect directly to the view without the
    // cursor round trip of addCommand.
    const auto view = [this, edit](const char *name, const QString &hint, void (EditorView::*fn)()) {
        connect(addToolAction(edit, name, hint), &QAction::triggered, m_editor, fn);
    };
    view("actFitWidth", QStringLiteral("Seitenbreite"), &EditorView::fitToWidth);
    view("actFitHeight", QStringLiteral("Ganze Seite"), &EditorView::fitToHeight);
    view("actZoomIn", QStringLiteral("Vergrößern"), &EditorView::zoomIn);
    view("actZoomOut", QStringLiteral("Verkleinern"), &EditorView::zoomOut);
    view("actNextPage", QStringLiteral("Nächste Seite"), &EditorView::nextPage);
    view("actPreviousPage", QStringLiteral("Vorherige Seite"), &EditorView::previousPage);
    edit->addWidget(groupGap(edit));

    // Editing.
    const auto plain = [this, edit](const char *name, const QString &hint, void (QTextEdit::*fn)()) {
        QAction *action = addToolAction(edit, name, hint);
        connect(action, &QAction::triggered, m_editor, fn);
        return action;
    };
    plain("actUndo", QStringLiteral("Rückgängig"), &QTextEdit::undo);
    plain("actRedo", QStringLiteral("Wiederherstellen"), &QTextEdit::redo);
    addCommand(edit, "actDelete", QStringLiteral("Text löschen"), [](QTextCursor &c) {
        // Without a selection the character after the caret goes; at the end of the document
        // nothing happens.
        if (c.hasSelection())
            c.removeSelectedText();
        else
            c.deleteChar();
    });
    plain("actCopy", QStringLiteral("Kopieren"), &QTextEdit::copy);
    plain("actCut", QStringLiteral("Ausschneiden"), &QTextEdit::cut);
    plain("actPaste", QStringLiteral("Einfügen"), &QTextEdit::paste);
    plain("actSelectAll", QStringLiteral("Alles markieren"), &QTextEdit::selectAll);
    addCommand(edit, "actFind", QStringLiteral("Suchen"), &ExtendedEditor::find);
    addCommand(edit, "actReplace", QStringLiteral("Ersetzen"), &ExtendedEditor::replace);
    // Both spell commands are collected so that setSpellChecker can enable them together.
    m_spellActions << addCommand(edit, "actSpellCheck", QStringLiteral("Rechtschreibprüfung"),
                                 &ExtendedEditor::runSpellCheck);
    m_spellActions << addCommand(edit, "actSpellStep", QStringLiteral("Rechtschreibung Wort für Wort"),
                                 &ExtendedEditor::runSimpleSpellCheck);
    // Applies to the action appended last, so it must directly follow that line. The button has no
    // icon and shows this short text, while the tool tip keeps the long one.
    m_spellActions.last()->setText(QStringLiteral("Wort für Wort"));
    // A checker can arrive only after construction, so both start disabled.
    for (QAction *action : std::as_const(m_spellActions))
        action->setEnabled(false);

    // Tables and their borders.
    addCommand(table, "actTableCreate", QStringLiteral("Tabelle einfügen"), &ExtendedEditor::insertTable);
    // Adapts the editor functions that report success as a bool. The result is dropped, so a
    // command that does not apply at the caret gives no message.
    const auto tableCommand = [this](QToolBar *bar, const char *name, const QString &hint,
                                     bool (*fn)(QTextCursor &)) {
        addCommand(bar, name, hint, [fn](QTextCursor &c) { fn(c); });
    };
    tableCommand(table, "actSelectRow", QStringLiteral("Zeile markieren"), editor::selectRow);
    tableCommand(table, "actInsertRow", QStringLiteral("Zeile einfügen"), editor::insertRow);
    tableCommand(table, "actDeleteRow", QStringLiteral("Zeile löschen"), editor::deleteRow);
    tableCommand(table, "actInsertColumn", QStringLiteral("Spalte einfügen"), editor::insertColumn);
    tableCommand(table, "actDeleteColumn", QStringLiteral("Spalte löschen"), editor::deleteColumn);
    tableCommand(table, "actSelectColumn", QStringLiteral("Spalte markieren"), editor::selectColumn);
    addCommand(table, "actSplitCell", QStringLiteral("Zelle teilen"), [this](QTextCursor &c) {
        // Outside a table the first test ends it: no split is tried and no message appears. The
        // message is for a cell inside a table that splitCell turns down.
        if (c.currentTable() && !editor::splitCell(c))
            dialogs().message(
                {MsgIcon::Information, QStringLiteral("Zelle teilen"),
                 QStringLiteral("Diese Zelle ist nicht verbunden und kann nicht geteilt werden."),
                 MsgButton::Ok});
    });
    tableCommand(table, "actMergeCells", QStringLiteral("Zellen verbinden"), editor::mergeCells);
    table->addWidget(groupGap(table));
    const std::pair<const char *, std::pair<const char *, editor::Borders>> borders[] = {
        {"actBordersOff", {"Alle Rahmen aus", editor::Borders::None}},
        {"actBordersOn", {"Alle Rahmen ein", editor::Borders::All}},
        {"actBordersInner", {"Innere Rahmen", editor::Borders::Inner}},
        {"actBordersOuter", {"Äußere Rahmen", editor::Borders::Outer}},
        {"actBorderLeft", {"Linker Rahmen", editor::Borders::Left}},
        {"actBorderRight", {"Rechter Rahmen", editor::Borders::Right}},
        {"actBorderTop", {"Oberer Rahmen", editor::Borders::Top}},
        {"actBorderBottom", {"Unterer Rahmen", editor::Borders::Bottom}},
    };
    for (const auto &[name, border] : borders)
        addCommand(table, name, QString::fromUtf8(border.first),
                   [b = border.second](QTextCursor &c) { editor::setBorders(c, b); });

    // Outline, after the editing commands.
    edit->addWidget(groupGap(edit));
    addCommand(edit, "actBullets", QStringLiteral("Aufzählungszeichen"), editor::toggleBullets);
    addCommand(edit, "actNumbering", QStringLiteral("Nummerierung"), editor::toggleNumbering);
    tableCommand(edit, "actNextLevel", QStringLiteral("Nächste Ebene"), editor::nextLevel);
    tableCommand(edit, "actPreviousLevel", QStringLiteral("Vorherige Ebene"), editor::previousLevel);
    edit->addWidget(groupGap(edit));

    QAction *picture =
        addCommand(edit, "actInsertPicture", QStringLiteral("Fügt in den Text eine Bilddatei ein"),
                   &ExtendedEditor::insertPicture);
    // Must come after addCommand, which has set the long hint as the text. The button style below
    // overrides the bar's icon-only style for this one button.
    picture->setText(QStringLiteral("Bild einfügen"));
    if (auto *button = qobject_cast<QToolButton *>(edit->widgetForAction(picture)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

// Shows the font and size at the caret. Runs on every format change of the view and also to undo a
// rejected entry in the size box.
void ExtendedEditor::updateFontControls()
{
    const QTextCharFormat format = m_editor->currentCharFormat();
    const QFont font = format.font();
    // Both boxes stay silent until the end of the function, so showing a format is never taken for
    // choosing one.
    const QSignalBlocker fontBlock(m_fontBox);
    const QSignalBlocker sizeBlock(m_sizeBox);
    // A format may hold a list of families in order of preference; the first is shown. Without a
    // list the family of the resolved font stands in.
    const QStringList families = format.fontFamilies().toStringList();
    m_fontBox->setCurrentFont(QFont(families.isEmpty() ? font.family() : families.first()));
    // A format without its own point size reports 0; then the size of the resolved font is shown.
    const qreal size = format.fontPointSize() > 0 ? format.fontPointSize() : font.pointSizeF();
    // Sets the text instead of choosing an entry, since the size need not be in the list. 10.5
    // appears as "10,5", which the box's handler can read back.
    m_sizeBox->setEditText(QLocale(QLocale::German).toString(size));
}

// The caller gets a new menu and deletes it after use. Which entries are enabled is settled here,
// from the selection at the time of the call.
QMenu *ExtendedEditor::createContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("editorMenu"));
    const bool selected = m_editor->textCursor().hasSelection();
    const auto add = [menu](const QString &objectName, const QString &text, bool enabled) {
        QAction *action = menu->addAction(text);
        action->setObjectName(objectName);
        action->setEnabled(enabled);
        return action;
    };
    // The same style commands as the main window's message editor.
    const std::pair<CharStyle, const char *> styles[] = {
        {CharStyle::Bold, "Fettschrift"},
        {CharStyle::Italic, "Kursiv"},
        {CharStyle::Underline, "Unterstrichen"},
        {CharStyle::StrikeOut, "Durchgestrichen"},
    };
    for (const auto &[style, text] : styles) {
        // The label is also part of the object name: "Kursiv" gives actKursiv. These labels are
        // pure ASCII, so the Latin-1 conversion is exact.
        const QString name = QString::fromLatin1(text);
        connect(add(QStringLiteral("act") + name, name, selected), &QAction::triggered, this,
                [this, s = style] {
                    QTextCursor cursor = m_editor->textCursor();
                    const QTextCharFormat writing = applyStyleCommand(cursor, s);
                    // The cursor goes back first and the writing format second. Setting a cursor
                    // also sets the view's current character format, so in the reverse order the
                    // returned format would be lost.
                    m_editor->setTextCursor(cursor);
                    m_editor->setCurrentCharFormat(writing);
                });
    }
    menu->addSeparator();
    connect(
        add(QStringLiteral("actFormatierungEntfernen"), QStringLiteral("Formatierung entfernen"), selected),
        &QAction::triggered, this, [this] {
            QTextCursor cursor = m_editor->textCursor();
            // The view's cursor is replaced only when removeFormatting reports success.
            if (removeFormatting(cursor))
                m_editor->setTextCursor(cursor);
        });
    menu->addSeparator();
    connect(add(QStringLiteral("actAuswahlKopieren"), QStringLiteral("Auswahl kopieren"), selected),
            &QAction::triggered, this, [this] {
                // Copies bare text, without formatting, unlike the tool bar's copy command.
                // Pictures stand in the text as the object replacement character, which is removed
                // so that it does not turn up in other programs.
                QString text = m_editor->textCursor().selection().toPlainText();
                text.remove(QChar::ObjectReplacementCharacter);
                QGuiApplication::clipboard()->setText(text);
            });
    connect(
        add(QStringLiteral("actZwischenablageEinfuegen"), QStringLiteral("Zwischenablage einfügen"), true),
        &QAction::triggered, this, [this] {
            // An empty clipboard must not delete the selection.
            const QString text = QGuiApplication::clipboard()->text();
            // A clipboard that holds only a picture gives an empty text here too, and is ignored.
            // Otherwise the text replaces the selection and takes the format at the caret.
            if (!text.isEmpty())
                m_editor->insertPlainText(text);
        });
    return menu;
}

// Asks for the size, checks it and inserts the table at the caret. A cancelled prompt ends it
// silently, an unreadable size with a message; neither changes the document.
void ExtendedEditor::insertTable()
{
    const std::optional<QString> answer =
        dialogs().inputBox(QStringLiteral("Tabelle einfügen"), QStringLiteral("Spalten x Zeilen:"),
                           QStringLiteral("3 x 3"), false);
    if (!answer)
        return;
    int columns = 0, rows = 0;
    if (!editor::parseTableSize(*answer, &columns, &rows)) {
        dialogs().message({MsgIcon::Warning, QStringLiteral("Tabelle einfügen"),
                           QStringLiteral("Bitte die Größe als Spalten x Zeilen angeben, z. B. 3 x 3 "
                                          "(je 1 bis 50)."),
                           MsgButton::Ok});
        return;
    }
    QTextCursor cursor = m_editor->textCursor();
    // The prompt has columns first, this function rows first: "4 x 2" is read as 4 columns and 2
    // rows and passed on as 2, 4.
    editor::insertTable(cursor, rows, columns);
    m_editor->setTextCursor(cursor);
}

// Asks for a file and inserts it at the caret. An empty file name means that the dialog was
// cancelled.
void ExtendedEditor::insertPicture()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Bild einfügen");
    request.filter = QStringLiteral("Alle (*.jpg *.jpeg *.bmp);;Portable Network Graphics (*.png);;"
                                    "JPEG-Grafikdatei (*.jpg);;JPEG-Grafikdatei (*.jpeg);;Bitmaps (*.bmp)");
    const QString fileName = dialogs().openFileName(request);
    if (fileName.isEmpty())
        return;
    QTextCursor cursor = m_editor->textCursor();
    // Passes the text width at 100 %, not the width on screen, so the zoom of the moment has no
    // influence on what is put into the document.
    if (!editor::insertPicture(cursor, fileName, EditorView::textWidth())) {
        dialogs().message({MsgIcon::Warning, QStringLiteral("Bild einfügen"),
                           QStringLiteral("Die Datei „%1“ ist kein lesbares Bild.").arg(fileName),
                           MsgButton::Ok});
        return;
    }
    m_editor->setTextCursor(cursor);
}

// Asks for a text and moves the view to a match. A cancelled prompt and an empty text both end it
// without a search.
void ExtendedEditor::find()
{
    const std::optional<QString> text =
        dialogs().inputBox(QStringLiteral("Suchen"), QStringLiteral("Suchen nach:"), m_lastSearch, false);
    if (!text || text->isEmpty())
        return;
    // Stored before the search, so that the next prompt offers the text even when it was not
    // found. Replacing shares this value.
    m_lastSearch = *text;
    QTextCursor cursor = m_editor->textCursor();
    if (!editor::findNext(cursor, *text)) {
        dialogs().message({MsgIcon::Information, QStringLiteral("Suchen"),
                           QStringLiteral("„%1“ wurde nicht gefunden.").arg(*text), MsgButton::Ok});
        return;
    }
    // Reached only after a match; otherwise caret and selection stay as they were.
    m_editor->setTextCursor(cursor);
}

// Asks for both texts, then replaces in the whole document, independent of caret and selection,
// and reports the number of changes.
void ExtendedEditor::replace()
{
    const std::optional<QString> text =
        dialogs().inputBox(QStringLiteral("Ersetzen"), QStringLiteral("Suchen nach:"), m_lastSearch, false);
    if (!text || text->isEmpty())
        return;
    m_lastSearch = *text;
    const std::optional<QString> replacement = dialogs().inputBox(
        QStringLiteral("Ersetzen"), QStringLiteral("Ersetzen durch:"), m_lastReplacement, false);
    // Only a cancelled prompt stops here. An empty replacement is valid and deletes the matches.
    if (!replacement)
        return;
    m_lastReplacement = *replacement;
    // Works on the document instead of a cursor copy, so there is no cursor to hand back to the
    // view.
    const int count = editor::replaceAll(document(), *text, *replacement);
    dialogs().message({MsgIcon::Information, QStringLiteral("Ersetzen"),
                       count == 0   ? QStringLiteral("„%1“ wurde nicht gefunden.").arg(*text)
                       : count == 1 ? QStringLiteral("Eine Stelle wurde ersetzt.")
                                    : QStringLiteral("%1 Stellen wurden ersetzt.").arg(count),
                       MsgButton::Ok});
}

// Does nothing until a checker has been set, even if called other than through the disabled
// action.
void ExtendedEditor::runSpellCheck()
{
    if (m_checker)
        SpellDialog::run(m_editor, m_checker, this);
}

void ExtendedEditor::runSimpleSpellCheck()
{
    // The order counts: the checker is asked whether it is available only once it is known to
    // exist. The dialog is created together with it in setSpellChecker.
    if (!m_spDialog || !m_checker || !m_checker->ensureAvailable())
        return;
    // show returns at once, so the function does not wait for the dialog. raise brings it to the
    // front when it was already open behind another window.
    m_spDialog->show();
    m_spDialog->raise();
}
