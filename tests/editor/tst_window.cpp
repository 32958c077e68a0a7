// The extended editor window: its frame and tool bar, the commands that ask
// through the dialogs, the context menu's enabling rules, table keys, zoom,
// the small spell dialog, and the hand-over with the main window.

#include "clock.h"
#include "editorcommands.h"
#include "editorspelldialog.h"
#include "editorview.h"
#include "extendededitor.h"
#include "fakedialogs.h"
#include "hunspellchecker.h"
#include "mainwindow.h"
#include "messagetext.h"
#include "programfixture.h"
#include "session.h"
#include "storedform.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QtTest>

using namespace notella;

namespace
{

// Looks a command up by object name anywhere below the given parent, which can be the window or a
// context menu. The result is null when there is no such child, and the warning then puts the
// wanted name in the log.
QAction *action(QObject &parent, const char *name)
{
    auto *a = parent.findChild<QAction *>(QString::fromLatin1(name));
    if (!a)
        qWarning("no action %s", name);
    return a;
}

// Replaces the whole text and puts the editor's cursor at position 0. setPlainText() also resets
// the undo history, so undo steps seen after this call come from what the test did next.
void setText(ExtendedEditor &form, const QString &text)
{
    form.document()->setPlainText(text);
    QTextCursor c(form.document());
    form.editor()->setTextCursor(c);
}

// Selects from the first position up to, but not including, the character at the second. With
// "Hallo Welt", 0 to 5 selects "Hallo" and 6 to 10 selects "Welt". The cursor itself ends at the
// second position.
void selectRange(ExtendedEditor &form, int from, int to)
{
    QTextCursor c(form.document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    form.editor()->setTextCursor(c);
}

// Looks only at the direct children of the root frame, so a table nested in a cell is never
// returned. Null means there is no table at the top level.
QTextTable *firstTable(QTextDocument *doc)
{
    for (QTextFrame *f : doc->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    return nullptr;
}

// A picture is stored as a character whose format is an image format, so the search goes through
// the formatted fragments of each block instead of the plain text.
bool hasPicture(QTextDocument *doc)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return true;
    // Pictures inside table cells are in blocks of the table, which begin() walks too.
    return false;
}

// Writes a small green PNG into the given directory and returns its path. The file lives only as
// long as that directory, and a second call for the same directory writes to the same name again.
QString pictureFile(const QTemporaryDir &dir)
{
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = dir.filePath(QStringLiteral("bild.png"));
    image.save(path, "PNG");
    return path;
}

} // namespace

// The tests share one fixture, which supplies a temporary folder and scripted dialogs. A dialog
// answer has to be queued before the command that asks for it is triggered. The commands are
// reached by object name through action(), so these names are part of what the tests hold fixed.
class TestEditorWindow : public QObject
{
    Q_OBJECT

    testenv::ProgramFixture<> m_fx;

private slots:
    // Qt Test calls this before each test function and also before each data row, so every row
    // starts from a newly set up fixture.
    void init() { m_fx.setUp(); }
    // Runs after each test, also after a failed one. The clipboard is shared by the whole program,
    // so without clearing it a paste could pick up what an earlier test had copied.
    void cleanup()
    {
        m_fx.tearDown();
        QGuiApplication::clipboard()->clear();
    }

    void frameAndToolBar();
    void toolBarCommandsChangeTheDocument();
    void createTableAsksForItsSize();
    void insertPicture();
    void findAndReplaceThroughDialogs();
    void contextMenuEnabling();
    void contextMenuCommands();
    void tableKeys();
    void tableEdgesDragWithTheMouse();
    void separateSheets();
    void zoomScalesTheLayout();
    void spellDialogPlacement_data();
    void spellDialogPlacement();
    void spellDialogSteps();
    void spellDialogWithNothingLeft();
    void pasteTakesRtfThenHtml();
    void handOver_data();
    void handOver();
};

void TestEditorWindow::frameAndToolBar()
{
    ExtendedEditor form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Bearbeitungsfenster"));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    auto *close = form.findChild<QPushButton *>(QStringLiteral("btnSchliessen"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Schließen"));

    // Paper: 1882 twips left and right at 100 %, A4 wide.
    QCOMPARE(form.editor()->zoom(), 100);
    // A twip is 1/1440 inch, so dividing by 15 gives pixels at 96 per inch. The margin is about
    // 125.5 px, and the paper width of 11906 twips is 793.7 px, rounded to 794. The wrap width is
    // that of the whole paper, margins included.
    QCOMPARE(form.document()->documentMargin(), 1882 / 15.0);
    QCOMPARE(form.editor()->lineWrapColumnOrWidth(), qRound(11906 / 15.0));
    QCOMPARE(form.editor()->viewport()->palette().color(QPalette::Base), QColor(Qt::white));
    QVERIFY(!form.editor()->acceptDrops());

    auto *sizes = form.findChild<QComboBox *>(QStringLiteral("cmbFontSize"));
    QCOMPARE(sizes->itemText(0), QStringLiteral("8"));
    auto *fonts = form.findChild<QFontComboBox *>(QStringLiteral("cmbFont"));
    QCOMPARE(fonts->fontFilters(), QFontComboBox::ScalableFonts);

    // Passing the name on as the failure text shows at once which command is gone. The check
    // covers only that the action exists, not what it does.
    for (const char *name :
         {"actNormal",       "actBold",         "actItalic",       "actUnderline",    "actStrikeOut",
          "actSuperscript",  "actSubscript",    "actAlignLeft",    "actAlignRight",   "actJustify",
          "actAlignCenter",  "actNew",          "actFitWidth",     "actFitHeight",    "actZoomIn",
          "actZoomOut",      "actNextPage",     "actPreviousPage", "actUndo",         "actRedo",
          "actDelete",       "actCopy",         "actCut",          "actPaste",        "actSelectAll",
          "actFind",         "actReplace",      "actSpellCheck",   "actSpellStep",    "actTableCreate",
          "actSelectRow",    "actInsertRow",    "actDeleteRow",    "actInsertColumn", "actDeleteColumn",
          "actSelectColumn", "actSplitCell",    "actMergeCells",   "actBordersOff",   "actBordersOn",
          "actBordersInner", "actBordersOuter", "actBorderLeft",   "actBorderRight",  "actBorderTop",
          "actBorderBottom", "actBullets",      "actNumbering",    "actNextLevel",    "actPreviousLevel",
          "actInsertPicture"})
        QVERIFY2(action(form, name), name);
    QCOMPARE(action(form, "actInsertPicture")->toolTip(),
             QStringLiteral("Fügt in den Text eine Bilddatei ein"));
    // Without a spell checker its buttons are off.
    QVERIFY(!action(form, "actSpellCheck")->isEnabled());
}

void TestEditorWindow::toolBarCommandsChangeTheDocument()
{
    ExtendedEditor form;
    setText(form, QStringLiteral("eins zwei"));
    // The three commands that follow act on "eins" or on its paragraph. The selection has to
    // survive each of them, as it is not set again in between.
    selectRange(form, 0, 4);
    action(form, "actBold")->trigger();
    action(form, "actSuperscript")->trigger();
    action(form, "actAlignCenter")->trigger();
    QTextCursor probe(form.document());
    // charFormat() describes the character before the cursor, so position 2 reads the "i" of
    // "eins", well inside the formatted range.
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().fontWeight(), QFont::Bold);
    QCOMPARE(probe.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // The mask drops the vertical alignment bits, so that only the horizontal part is compared.
    QCOMPARE(form.document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::Alignment(Qt::AlignHCenter));

    action(form, "actNumbering")->trigger();
    QVERIFY(form.document()->begin().textList());

    // Emptying the document through this command has to be an ordinary edit: one undo brings the
    // whole text back. A plain clear() on the document would drop the undo history and fail here.
    action(form, "actNew")->trigger();
    QVERIFY(form.document()->isEmpty());
    action(form, "actUndo")->trigger();
    QCOMPARE(form.document()->toPlainText(), QStringLiteral("eins zwei"));

    action(form, "actSelectAll")->trigger();
    action(form, "actDelete")->trigger();
    QVERIFY(form.document()->isEmpty());
}

void TestEditorWindow::createTableAsksForItsSize()
{
    ExtendedEditor form;
    setText(form, QString());
    // An answer that is not a size gives a message and no table. This message stays in the dialog
    // log, so the later counts in this test start from one.
    m_fx.dialogs().enqueue(QStringLiteral("drei"));
    action(form, "actTableCreate")->trigger();
    QVERIFY(!firstTable(form.document()));
    QCOMPARE(m_fx.dialogs().messageTexts(),
             QStringList{
                 QStringLiteral("Bitte die Größe als Spalten x Zeilen angeben, z. B. 3 x 3 (je 1 bis 50).")});

    // The size is read as columns first, then rows: "4 x 2" gives 4 columns and 2 rows.
    // editor::insertTable() and cellAt() take rows first, which is easily mixed up.
    m_fx.dialogs().enqueue(QStringLiteral("4 x 2"));
    action(form, "actTableCreate")->trigger();
    QTextTable *t = firstTable(form.document());
    QVERIFY(t);
    QCOMPARE(t->columns(), 4);
    QCOMPARE(t->rows(), 2);
    // Record 0 is the first question asked, the one answered with "drei", since the log is not
    // cleared in this test.
    QCOMPARE(m_fx.dialogs().records().at(0).caption, QStringLiteral("Tabelle einfügen"));

    // The same button inside a cell nests a table there.
    form.editor()->setTextCursor(t->cellAt(1, 1).firstCursorPosition());
    m_fx.dialogs().enqueue(QStringLiteral("2 x 2"));
    action(form, "actTableCreate")->trigger();
    // The cursor has moved into the new inner table, whose parent frame is the outer one. The
    // pointer to the outer table stays usable because nesting changes only the content of one of
    // its cells.
    QVERIFY(form.editor()->textCursor().currentTable() != t);
    QCOMPARE(form.editor()->textCursor().currentTable()->parentFrame(), t);

    m_fx.dialogs().enqueueCancel();
    action(form, "actTableCreate")->trigger();
    // Cancelling is silent: the count is still the one message that "drei" caused.
    QCOMPARE(m_fx.dialogs().messages().size(), 1);

    // "Zelle teilen" on a cell that was never merged says so.
    form.editor()->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    action(form, "actSplitCell")->trigger();
    QCOMPARE(m_fx.dialogs().messages().size(), 2);
    QVERIFY(m_fx.dialogs().messages().last().message.text.contains(QStringLiteral("nicht verbunden")));
}

void TestEditorWindow::insertPicture()
{
    ExtendedEditor form;
    setText(form, QStringLiteral("ab"));
    // An empty file name stands for a cancelled file dialog. The text has to stay as it is,
    // without an error message.
    m_fx.dialogs().enqueue(QString()); // cancelled
    action(form, "actInsertPicture")->trigger();
    QCOMPARE(form.document()->toPlainText(), QStringLiteral("ab"));
    QCOMPARE(m_fx.dialogs().records().at(0).file.filter,
             QStringLiteral("Alle (*.jpg *.jpeg *.bmp);;Portable Network Graphics (*.png);;"
                            "JPEG-Grafikdatei (*.jpg);;JPEG-Grafikdatei (*.jpeg);;Bitmaps (*.bmp)"));

    m_fx.dialogs().enqueue(pictureFile(m_fx.dir()));
    action(form, "actInsertPicture")->trigger();
    QVERIFY(hasPicture(form.document()));
    // No message may have come up so far, neither for the cancelled dialog nor for the good
    // picture. The comparison at the end of the test relies on this, as it expects exactly one
    // message.
    QVERIFY(m_fx.dialogs().messages().isEmpty());

    // The name matches the bitmap filter but the content is not an image, so the refusal has to
    // come from reading the file and not from its extension.
    const QString notAPicture = m_fx.path(QStringLiteral("text.bmp"));
    QFile f(notAPicture);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("nichts");
    // Closing writes the buffered bytes out before the command opens the file by its name.
    f.close();
    m_fx.dialogs().enqueue(notAPicture);
    action(form, "actInsertPicture")->trigger();
    QCOMPARE(m_fx.dialogs().messageTexts(),
             QStringList{QStringLiteral("Die Datei „%1“ ist kein lesbares Bild.").arg(notAPicture)});
}

void TestEditorWindow::findAndReplaceThroughDialogs()
{
    ExtendedEditor form;
    setText(form, QStringLiteral("Rot und rot und Blau"));
    m_fx.dialogs().enqueue(QStringLiteral("und"));
    action(form, "actFind")->trigger();
    QCOMPARE(form.editor()->textCursor().selectedText(), QStringLiteral("und"));
    // The search runs from the cursor at position 0. "Rot " takes positions 0 to 3, so the first
    // "und" starts at 4.
    QCOMPARE(form.editor()->textCursor().selectionStart(), 4);

    m_fx.dialogs().enqueue(QStringLiteral("Grün"));
    action(form, "actFind")->trigger();
    QCOMPARE(m_fx.dialogs().messageTexts().last(), QStringLiteral("„Grün“ wurde nicht gefunden."));

    // Clears the log, so that the comparison below sees only the message of the replace command
    // and not the one about "Grün".
    m_fx.dialogs().clear();
    // Replace asks twice, first for the text to look for and then for the new one, so the answers
    // are queued in that order. "rot" also matches "Rot", so case is ignored. The "Rot" at
    // position 0 is replaced although the cursor stands after it, so the command covers the whole
    // text. Both together give the 2 in the message.
    m_fx.dialogs().enqueue(QStringLiteral("rot"));
    m_fx.dialogs().enqueue(QStringLiteral("Gelb"));
    action(form, "actReplace")->trigger();
    QCOMPARE(form.document()->toPlainText(), QStringLiteral("Gelb und Gelb und Blau"));
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{QStringLiteral("2 Stellen wurden ersetzt.")});

    // Cancelling the replacement changes nothing.
    m_fx.dialogs().enqueue(QStringLiteral("Blau"));
    m_fx.dialogs().enqueueCancel();
    action(form, "actReplace")->trigger();
    QCOMPARE(form.document()->toPlainText(), QStringLiteral("Gelb und Gelb und Blau"));
}

void TestEditorWindow::contextMenuEnabling()
{
    ExtendedEditor form;
    setText(form, QStringLiteral("Hallo Welt"));
    // Writes each entry as its text plus "+" when enabled or "0" when disabled, and "-" for a
    // separator. One list comparison then covers order, wording and state together.
    const auto items = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? u'+' : u'0'));
        return out;
    };
    // The caller owns the menu that createContextMenu() returns, hence the smart pointer. Without
    // a selection only pasting is enabled.
    std::unique_ptr<QMenu> none(form.createContextMenu());
    QCOMPARE(
        items(none.get()),
        QStringLiteral("Fettschrift0|Kursiv0|Unterstrichen0|Durchgestrichen0|-|Formatierung entfernen0|-|"
                       "Auswahl kopieren0|Zwischenablage einfügen+")
            .split(u'|'));
    selectRange(form, 0, 5);
    // A second menu is made after the selection has changed, and now the formatting entries and
    // copying are enabled as well.
    std::unique_ptr<QMenu> some(form.createContextMenu());
    QCOMPARE(
        items(some.get()),
        QStringLiteral("Fettschrift+|Kursiv+|Unterstrichen+|Durchgestrichen+|-|Formatierung entfernen+|-|"
                       "Auswahl kopieren+|Zwischenablage einfügen+")
            .split(u'|'));
}

void TestEditorWindow::contextMenuCommands()
{
    ExtendedEditor form;
    setText(form, QStringLiteral("Hallo Welt"));
    selectRange(form, 6, 10);
    // Each command runs from a newly made menu, as it would after a right click, so its enabled
    // state fits the current selection. A disabled action ignores trigger(), so a wrong state
    // would also show up as a missing effect. The menu is destroyed when the lambda returns.
    const auto run = [&form](const char *name) {
        std::unique_ptr<QMenu> menu(form.createContextMenu());
        action(*menu, name)->trigger();
    };
    run("actFettschrift");
    QTextCursor probe(form.document());
    // Position 8 reads the format of the character before it, the "e" of "Welt".
    probe.setPosition(8);
    QCOMPARE(probe.charFormat().fontWeight(), QFont::Bold);
    // Text typed afterwards is not bold (the main window's rule).
    QVERIFY(form.editor()->currentCharFormat().fontWeight() != QFont::Bold);

    selectRange(form, 6, 10);
    run("actFormatierungEntfernen");
    probe.setPosition(8);
    QVERIFY(probe.charFormat().fontWeight() != QFont::Bold);

    selectRange(form, 0, 5);
    run("actAuswahlKopieren");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Hallo"));

    // An empty clipboard leaves the selection as it is.
    QGuiApplication::clipboard()->clear();
    selectRange(form, 6, 10);
    // With nothing to paste the selected "Welt" must not be deleted. The next paste does not
    // select again: it gives "Hallo Leute" only if the selection is still there.
    run("actZwischenablageEinfuegen");
    QCOMPARE(form.document()->toPlainText(), QStringLiteral("Hallo Welt"));
    QGuiApplication::clipboard()->setText(QStringLiteral("Leute"));
    run("actZwischenablageEinfuegen");
    QCOMPARE(form.document()->toPlainText(), QStringLiteral("Hallo Leute"));
}

void TestEditorWindow::tableKeys()
{
    ExtendedEditor form;
    setText(form, QString());
    QTextCursor c(form.document());
    QTextTable *t = editor::insertTable(c, 2, 2);
    // The path through the 2 x 2 table, as row and column, is: (0,0), Tab to (0,1), Down to (1,1),
    // Shift+Tab to (1,0), Tab to (1,1), and a last Tab that adds the third row.
    form.editor()->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    QTest::keyClicks(form.editor(), QStringLiteral("a"));
    QTest::keyClick(form.editor(), Qt::Key_Tab);
    QCOMPARE(t->cellAt(form.editor()->textCursor()).column(), 1);
    QTest::keyClick(form.editor(), Qt::Key_Down);
    QCOMPARE(t->cellAt(form.editor()->textCursor()).row(), 1);
    // Qt reports Shift+Tab as its own key, Key_Backtab, so the test sends that together with the
    // modifier.
    QTest::keyClick(form.editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(t->cellAt(form.editor()->textCursor()).column(), 0);
    QCOMPARE(t->cellAt(form.editor()->textCursor()).row(), 1);
    QTest::keyClick(form.editor(), Qt::Key_Tab);
    QTest::keyClick(form.editor(), Qt::Key_Tab); // at the last cell: a new row
    QCOMPARE(t->rows(), 3);
    // No tab character went into the text.
    QVERIFY(!form.document()->toPlainText().contains(u'\t'));
}

// Dragging a column edge moves width between its two columns; dragging the
// table's right edge makes the table narrower; both are one undo step.
void TestEditorWindow::tableEdgesDragWithTheMouse()
{
    ExtendedEditor form;
    form.resize(1100, 800);
    setText(form, QString());
    QTextCursor c(form.document());
    QTextTable *t = editor::insertTable(c, 2, 3);
    form.show();
    // The edges are measured in pixels, so the window has to be on screen with its final size and
    // layout before positions are taken.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    EditorView *view = form.editor();
    view->setZoom(150); // edges are found at any zoom
    QWidget *port = view->viewport();
    const auto *layout = form.document()->documentLayout();
    // The layout gives document coordinates while the mouse events use those of the viewport.
    // Subtracting the scroll position turns one into the other, which matters here because the
    // enlarged paper can be scrolled.
    const QPointF scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    const QRectF frame = layout->frameBoundingRect(t).translated(-scroll);
    // A quarter of the height of a table with two equal rows is the middle of the first row, away
    // from the horizontal borders.
    const int y = qRound(frame.top() + frame.height() / 4);
    // Gives the left end of the text in a first-row cell, in viewport coordinates. It lies inside
    // the cell, to the right of the column edge by the cell padding, so it is not the edge itself.
    const auto columnLeft = [&](int column) {
        return layout->blockBoundingRect(t->cellAt(0, column).firstCursorPosition().block()).left() -
               scroll.x();
    };
    const qreal third = frame.width() / 3;
    QVERIFY2(std::abs(columnLeft(1) - (frame.left() + third)) < 8, "columns start equal");
    const auto share = [&](int column) {
        return t->format().columnWidthConstraints().value(column).rawValue();
    };

    // The edge between the first two columns, 90 px to the right.
    const int edge = qRound(columnLeft(1) - t->format().cellPadding() * 1.5);
    QTest::mouseMove(port, QPoint(edge, y));
    QCOMPARE(port->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(edge, y));
    // One move on the way before the release at 90 px. The result has to follow the release point,
    // and the steps between must not add up or become separate undo steps.
    QTest::mouseMove(port, QPoint(edge + 45, y));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(edge + 90, y));
    QCOMPARE(t->format().columnWidthConstraints().size(), 3);
    QCOMPARE(t->format().columnWidthConstraints().at(0).type(), QTextLength::PercentageLength);
    // Shares are percentages of the table width. If the table were 900 px wide, each column would
    // start at 300 px, and the drag would give 390 / 900 = 43.3 and 210 / 900 = 23.3 while the
    // third column keeps 33.3. The tolerance of 1.5 points allows for rounding and the spacing at
    // the borders.
    QVERIFY2(std::abs(share(0) - 100.0 * (third + 90) / frame.width()) < 1.5,
             qPrintable(QString::number(share(0))));
    QVERIFY2(std::abs(share(1) - 100.0 * (third - 90) / frame.width()) < 1.5,
             qPrintable(QString::number(share(1))));
    QCOMPARE(t->format().width().rawValue(), 100.0); // the table stays as wide as the page
    // The same mouse movement over text would normally select it, so the view has to keep the drag
    // from the text control.
    QVERIFY(!view->textCursor().hasSelection());

    // The table's right edge, 100 px to the left: the table shrinks by that.
    view->setZoom(100); // the whole paper in the view
    QVERIFY(view->horizontalScrollBar()->value() == 0);
    // The frame is measured again because the zoom has changed the layout. Only the vertical
    // scroll position is subtracted, as the horizontal one was just checked to be 0.
    const QRectF wide = layout->frameBoundingRect(t).translated(0, -view->verticalScrollBar()->value());
    const int right = qRound(wide.right());
    const int row = qRound(wide.top() + wide.height() / 4);
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(right, row));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(right - 100, row));
    QCOMPARE(t->format().width().type(), QTextLength::PercentageLength);
    // The new width is a percentage of the old full width: a table 500 px wide, made 100 px
    // narrower, would come out at 80.
    QVERIFY2(std::abs(t->format().width().rawValue() - 100.0 * (wide.width() - 100) / wide.width()) < 1.5,
             qPrintable(QString::number(t->format().width().rawValue())));

    // Each drag is one step back.
    form.document()->undo();
    QCOMPARE(t->format().width().rawValue(), 100.0);
    form.document()->undo();
    QVERIFY(t->format().columnWidthConstraints().isEmpty());
}

// Text longer than a page is shown on separate sheets: no line crosses a page
// end, and the desk shows between two sheets, at any zoom and after a resize.
void TestEditorWindow::separateSheets()
{
    ExtendedEditor form;
    form.resize(1000, 800);
    QStringList lines;
    // Enough short paragraphs to fill more than two pages at both zoom levels. The number in each
    // line shows in the failure text which one crossed a page end.
    for (int i = 0; i < 150; ++i)
        lines.append(QStringLiteral("Zeile %1 eines langen Schreibens").arg(i));
    setText(form, lines.join(u'\n'));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    EditorView *view = form.editor();
    for (int zoom : {100, 150}) {
        view->setZoom(zoom);
        // The width differs for each zoom, 1100 and then 1150, so the window really is resized in
        // both rounds.
        form.resize(1000 + zoom, 800); // the text control lays out anew on a resize
        QCoreApplication::processEvents();
        const qreal page = EditorView::pageHeight() * zoom / 100.0;
        QCOMPARE(form.document()->pageSize().height(), page);
        const auto *layout = form.document()->documentLayout();
        QVERIFY(layout->documentSize().height() > 2 * page);
        for (QTextBlock b = form.document()->begin(); b.isValid(); b = b.next()) {
            const QRectF r = layout->blockBoundingRect(b);
            // Compares the page number of the block's top with that of its bottom. The 1 px taken
            // off lets a line end exactly on the page end: with pages of 1000 px, a block from 980
            // to 1000 gives 0 and 999 / 1000 = 0, where 1000 / 1000 would already count as the
            // next page.
            QVERIFY2(int(r.top() / page) == int((r.bottom() - 1) / page),
                     qPrintable(QStringLiteral("%1 at %2 %3").arg(b.text()).arg(r.top()).arg(r.bottom())));
        }
        // Scroll the first page end into the middle: the desk shows across the paper there.
        view->verticalScrollBar()->setValue(qRound(page) - view->viewport()->height() / 2);
        // Reads the scroll bar back instead of assuming the middle of the view, since the bar
        // limits the value to its range.
        const int y = qRound(page) - view->verticalScrollBar()->value();
        const QImage shot = view->viewport()->grab().toImage();
        const QColor desk = view->palette().color(QPalette::Window);
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, y)).rgb(), desk.rgb());
        // 40 px above the page end the white paper has to show again, so the desk colour is a gap
        // between the sheets and not the background of the whole view.
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, y - 40)).rgb(), QColor(Qt::white).rgb());
    }
}

void TestEditorWindow::zoomScalesTheLayout()
{
    ExtendedEditor form;
    form.resize(1000, 800);
    setText(form, QStringLiteral("Zeile\nZeile\nZeile"));
    const qreal height = form.document()->documentLayout()->documentSize().height();
    action(form, "actZoomIn")->trigger();
    QCOMPARE(form.editor()->zoom(), 125);
    action(form, "actZoomIn")->trigger();
    QCOMPARE(form.editor()->zoom(), 150);
    // The text grows by half at 150 %. The lower factor of 1.3 leaves room for parts of the height
    // that do not grow in step.
    QVERIFY(form.document()->documentLayout()->documentSize().height() > height * 1.3);
    // Only the text area is scaled and the margins keep their size: (11906 - 3764) / 15 = 542.8,
    // times 1.5 = 814.2, plus 250.9 for both margins, rounded to 1065.
    QCOMPARE(form.editor()->lineWrapColumnOrWidth(),
             qRound((11906 - 2 * 1882) / 15.0 * 1.5 + 2 * 1882 / 15.0));
    action(form, "actZoomOut")->trigger();
    QCOMPARE(form.editor()->zoom(), 125);
    // The paper stays the same document: zooming is no edit.
    QVERIFY(!form.document()->isUndoAvailable());

    // Fitting needs the real size of the viewport, so the window is shown before these two
    // commands.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    action(form, "actFitWidth")->trigger();
    const int fitWidth = form.editor()->zoom();
    QVERIFY(fitWidth > 25 && form.editor()->lineWrapColumnOrWidth() <= form.editor()->width());
    action(form, "actFitHeight")->trigger();
    // 16838 twips is the height of A4, about 1122.5 px at 100 %. At the chosen zoom the whole
    // sheet has to fit into the viewport, so at 50 %, for example, about 561 px would be needed.
    QVERIFY(16838 / 15.0 * form.editor()->zoom() / 100 <= form.editor()->viewport()->height());
}

void TestEditorWindow::spellDialogPlacement_data()
{
    QTest::addColumn<QPoint>("word");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1000, 800);
    QTest::newRow("upper half") << QPoint(100, 200) << QPoint(100, 200);
    // 400 is exactly half of the 800 px screen height and still counts as the upper half, where
    // the point is used as it is.
    QTest::newRow("middle") << QPoint(100, 400) << QPoint(100, 400);
    // One pixel lower the dialog goes above the word: its height of 150 and a gap of 30 are taken
    // off, which gives 401 - 180 = 221. The horizontal position does not change.
    QTest::newRow("lower half") << QPoint(100, 401) << QPoint(100, 401 - 150 - 30);
}

void TestEditorWindow::spellDialogPlacement()
{
    QFETCH(QPoint, word);
    QTEST(EditorSpellDialog::placement(word, QRect(0, 0, 1000, 800), 150), "expected");
}

void TestEditorWindow::spellDialogSteps()
{
    // Declared before the form, which is given a pointer to it. Locals are destroyed in reverse
    // order, so the checker outlives the form.
    HunspellChecker checker(m_fx.folder());
    if (!checker.isAvailable())
        QSKIP("no German dictionary installed");
    ExtendedEditor form;
    form.setSpellChecker(&checker);
    QVERIFY(action(form, "actSpellCheck")->isEnabled());
    // Holds two misspelled words, "Hauss" and "Gartn", so that one can be replaced and the other
    // one skipped.
    setText(form, QStringLiteral("Das Hauss ist groß und das Gartn ist klein."));
    // The call returns while the dialog is still open, so the test can go on to read its fields
    // and click its buttons directly.
    form.runSimpleSpellCheck();
    EditorSpellDialog *dialog = form.spellDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("SpellCheck Example"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->wordField()->text(), QStringLiteral("Hauss"));
    QCOMPARE(dialog->replacementField()->text(), QStringLiteral("Hauss"));
    QVERIFY(dialog->wordField()->isReadOnly());
    QCOMPARE(form.editor()->textCursor().selectedText(), QStringLiteral("Hauss"));
    QVERIFY(dialog->suggestionList()->count() > 0);

    dialog->replacementField()->setText(QStringLiteral("Haus"));
    // Replacing writes the edited text over the selected word and moves on at once to the next
    // unknown word, without another click.
    dialog->findChild<QPushButton *>(QStringLiteral("btnReplace"))->click();
    QVERIFY(form.document()->toPlainText().startsWith(QStringLiteral("Das Haus ist")));
    QCOMPARE(dialog->wordField()->text(), QStringLiteral("Gartn"));

    // Cancel, then the search starts at the cursor again: the same word.
    dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QVERIFY(!dialog->isVisible());
    // Cancelling removes the selection but leaves the cursor near the word, which is why the next
    // run finds "Gartn" again.
    QVERIFY(!form.editor()->textCursor().hasSelection());
    form.runSimpleSpellCheck();
    QCOMPARE(dialog->wordField()->text(), QStringLiteral("Gartn"));

    // Continue past the last word closes the dialog and changes nothing.
    dialog->findChild<QPushButton *>(QStringLiteral("btnContinue"))->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(form.document()->toPlainText(), QStringLiteral("Das Haus ist groß und das Gartn ist klein."));
}

void TestEditorWindow::spellDialogWithNothingLeft()
{
    HunspellChecker checker(m_fx.folder());
    if (!checker.isAvailable())
        QSKIP("no German dictionary installed");
    ExtendedEditor form;
    form.setSpellChecker(&checker);
    setText(form, QStringLiteral("Das Haus ist groß."));
    form.runSimpleSpellCheck();
    EditorSpellDialog *dialog = form.spellDialog();
    // Showing with nothing to do keeps it open, with empty fields.
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->wordField()->text().isEmpty());
    QVERIFY(dialog->replacementField()->text().isEmpty());
    // With no word left to go to, continuing closes the dialog, the same end as after the last
    // unknown word of a longer text.
    dialog->continueCheck();
    QVERIFY(!dialog->isVisible());
}

// A paste from a word processor (RTF that LibreOffice wrote) into the
// extended editor and the main window's message editor keeps its tables and
// lists; without readable RTF the HTML form is taken.
void TestEditorWindow::pasteTakesRtfThenHtml()
{
    // NOTELLA_TEST_DATA has to be a string literal set by the build, because it is joined to the
    // path at compile time.
    QFile tables(QStringLiteral(NOTELLA_TEST_DATA "/rtf/lo_tables.rtf"));
    QFile lists(QStringLiteral(NOTELLA_TEST_DATA "/rtf/lo_lists.rtf"));
    QVERIFY(tables.open(QIODevice::ReadOnly) && lists.open(QIODevice::ReadOnly));
    const QByteArray tablesRtf = tables.readAll();
    const QByteArray listsRtf = lists.readAll();
    EditorView extended;
    RtfPasteEdit message;
    // Both editors go through the same steps as plain QTextEdit pointers. paste() reaches the
    // handling of each class through virtual functions of QTextEdit.
    for (QTextEdit *edit : {static_cast<QTextEdit *>(&extended), static_cast<QTextEdit *>(&message)}) {
        edit->setPlainText(QStringLiteral("Anfang "));
        edit->moveCursor(QTextCursor::End);
        // The clipboard takes ownership of the data object, so each paste needs a new one and
        // nothing here deletes it.
        auto *mime = new QMimeData;
        // The three forms say different things, so the text that arrives shows which of them was
        // taken.
        mime->setData(QStringLiteral("text/rtf"), tablesRtf);
        mime->setHtml(QStringLiteral("<p>nur HTML</p>"));
        mime->setText(QStringLiteral("nur Text"));
        QGuiApplication::clipboard()->setMimeData(mime);
        QVERIFY(edit->canPaste());
        edit->paste();
        QTextDocument *doc = edit->document();
        QVERIFY(!doc->toPlainText().contains(QStringLiteral("nur HTML")));
        QTextTable *outer = nullptr;
        for (QTextFrame *f : doc->rootFrame()->childFrames())
            outer = outer ? outer : qobject_cast<QTextTable *>(f);
        QVERIFY(outer);
        QCOMPARE(outer->columns(), 3);
        // Merged cells and the nested table are what a plain text or simple HTML paste would lose,
        // so they are checked one by one: a span of two columns, the text of the last column and
        // one inner frame.
        QCOMPARE(outer->cellAt(0, 0).columnSpan(), 2);
        QCOMPARE(outer->cellAt(2, 2).firstCursorPosition().block().text(), QStringLiteral("C3"));
        QCOMPARE(outer->childFrames().size(), 1); // the nested table

        edit->moveCursor(QTextCursor::End);
        mime = new QMimeData;
        mime->setData(QStringLiteral("text/rtf"), listsRtf);
        QGuiApplication::clipboard()->setMimeData(mime);
        edit->paste();
        int listItems = 0;
        // Counts the paragraphs that belong to a list over the whole document, as the pasted lists
        // follow the tables inserted before.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            listItems += b.textList() ? 1 : 0;
        QVERIFY(listItems >= 3);

        // Broken RTF: the HTML form comes in instead.
        edit->clear();
        mime = new QMimeData;
        mime->setData(QStringLiteral("text/rtf"), QByteArray("kein RTF"));
        mime->setHtml(QStringLiteral("<p><b>nur HTML</b></p>"));
        QGuiApplication::clipboard()->setMimeData(mime);
        edit->paste();
        QCOMPARE(doc->toPlainText(), QStringLiteral("nur HTML"));
    }
}

void TestEditorWindow::handOver_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << QStringLiteral("esc");
    QTest::newRow("Schliessen") << QStringLiteral("button");
    QTest::newRow("close box") << QStringLiteral("close");
}

void TestEditorWindow::handOver()
{
    QFETCH(QString, how);
    // The fixed time applies to the whole program and is replaced again at the end of the test.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    QTemporaryDir dir;
    Session session(dir.path() + u'/', QStringList{});
    MainWindow main(session);
    ExtendedEditor form;
    // The two windows are linked in both directions: the form knows the main window, and the main
    // window gets the form together with the document it hands the message over to.
    form.setMainWindow(&main);
    form.setSpellChecker(main.spellChecker());
    main.setExtendedEditor(&form, form.document());

    QTextCursor start(main.messageEditor()->document());
    start.insertText(QStringLiteral("Sehr geehrte Frau Schmidt,\nanbei das Angebot."));
    // The stored form holds the formatting as well as the text, so comparing it also finds changes
    // that toPlainText() would hide.
    const QString before = StoredForm::fromDocument(*main.messageEditor()->document());

    const auto closeEditor = [&form, how] {
        if (how == u"esc")
            QTest::keyClick(form.editor(), Qt::Key_Escape);
        else if (how == u"button")
            form.findChild<QPushButton *>(QStringLiteral("btnSchliessen"))->click();
        else
            form.close();
    };

    // Closed right after opening: the message comes back unchanged.
    bool shown = false;
    // runExtendedEditor() returns only when the editor is closed. The check and the closing are
    // therefore queued beforehand and run inside its event loop; without them the test would wait
    // there for good.
    QTimer::singleShot(0, &form, [&] {
        // Only noted here and checked after the call, because a failing QVERIFY would leave just
        // this lambda and skip the closing.
        shown = form.isVisible() && form.windowState().testFlag(Qt::WindowMaximized);
        closeEditor();
    });
    main.runExtendedEditor();
    QVERIFY(shown);
    QCOMPARE(StoredForm::fromDocument(*main.messageEditor()->document()), before);

    // A table, a numbered list and a picture made in the editor come back and
    // survive the stored form (saving and loading the letter).
    const QString picture = pictureFile(m_fx.dir());
    QTimer::singleShot(0, &form, [&] {
        QTextCursor c(form.document());
        c.movePosition(QTextCursor::End);
        c.insertBlock();
        c.insertText(QStringLiteral("Punkt eins"));
        // Turns the list on for the current paragraph. The blocks inserted next continue it, until
        // the second toggle takes the empty third item out of the list, so that the picture and
        // the table follow outside of it.
        editor::toggleNumbering(c);
        c.insertBlock();
        c.insertText(QStringLiteral("Punkt zwei"));
        c.insertBlock();
        editor::toggleNumbering(c);
        editor::insertPicture(c, picture, 500);
        QTextTable *t = editor::insertTable(c, 2, 3);
        t->cellAt(1, 2).firstCursorPosition().insertText(QStringLiteral("Zelle"));
        // "Alle Rahmen aus", then "Unterer Rahmen" on the last cell.
        QTextCursor inCell = t->cellAt(1, 2).firstCursorPosition();
        editor::setBorders(inCell, editor::Borders::None);
        editor::setBorders(inCell, editor::Borders::Bottom);
        closeEditor();
    });
    main.runExtendedEditor();

    // The same checks run twice. The first round takes the document of the main window, and the
    // null pointer stands for a second one that is built from the stored form by way of RTF.
    for (QTextDocument *doc : {main.messageEditor()->document(), static_cast<QTextDocument *>(nullptr)}) {
        // Owns the reloaded document until the end of the round, so it stays valid for all the
        // checks below.
        std::unique_ptr<QTextDocument> loaded;
        if (!doc) {
            loaded = std::make_unique<QTextDocument>();
            QVERIFY(readMessageStream(
                StoredForm::toRtf(StoredForm::fromDocument(*main.messageEditor()->document())),
                loaded.get()));
            doc = loaded.get();
        }
        QVERIFY(doc->toPlainText().startsWith(QStringLiteral("Sehr geehrte Frau Schmidt,")));
        // Blocks count from 0. The two lines of the message are 0 and 1, so the first list item is
        // block 2.
        QTextBlock item = doc->findBlockByNumber(2);
        QCOMPARE(item.text(), QStringLiteral("Punkt eins"));
        QVERIFY(item.textList());
        QCOMPARE(item.textList()->format().style(), QTextListFormat::ListDecimal);
        // Both items have to belong to the same list object, otherwise the second would start
        // again at 1.
        QCOMPARE(item.next().textList(), item.textList());
        QVERIFY(hasPicture(doc));
        QTextTable *t = firstTable(doc);
        QVERIFY(t);
        QCOMPARE(t->rows(), 2);
        QCOMPARE(t->columns(), 3);
        QTextCursor cell = t->cellAt(1, 2).firstCursorPosition();
        // Selects from the start of the cell to the end of its paragraph, so the comparison covers
        // the whole line and not just its beginning.
        cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QCOMPARE(cell.selectedText(), QStringLiteral("Zelle"));
        // Full width and the single line stay.
        QCOMPARE(t->format().width(), QTextLength(QTextLength::PercentageLength, 100));
        QCOMPARE(t->format().border(), 0.0);
        // Only the chosen cell has a line at its bottom. Its left neighbour, checked next, has
        // none, so the border did not spread along the row.
        QCOMPARE(t->cellAt(1, 2).format().toTableCellFormat().bottomBorder(), 1.0);
        QVERIFY(t->cellAt(1, 1).format().toTableCellFormat().bottomBorder() == 0.0);
    }
    // The clock setting is static and would outlast this test, so it is replaced here.
    Clock::setFixed({});
}

// Supplies main() with an application object, which the widgets and the clipboard need. The moc
// output is included after it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestEditorWindow)
#include "tst_window.moc"
