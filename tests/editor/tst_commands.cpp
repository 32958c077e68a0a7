// The extended editor's commands on real documents: characters, tables
// (merge, split, nested, borders, cell moves), lists and levels, pictures,
// find and replace, zoom steps; and what they make survives the stored form
// of the message.

#include "editorcommands.h"
#include "messagetext.h"
#include "storedform.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

using namespace notella;
using namespace notella::editor;

// Lets CellMove travel through the QVariant-based columns of moveInTable_data. The macro has to
// stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(notella::editor::CellMove)

namespace
{

// The document as it comes back after saving and loading the letter.
std::unique_ptr<QTextDocument> throughStoredForm(const QTextDocument &doc)
{
    // Goes the whole way: document to stored string, string to RTF, RTF into a fresh document. If
    // reading fails there is only a warning, and the caller's comparisons then run on whatever
    // arrived.
    auto back = std::make_unique<QTextDocument>();
    const QString stored = StoredForm::fromDocument(doc);
    if (!readMessageStream(StoredForm::toRtf(stored), back.get()))
        qWarning("stored form not readable");
    return back;
}

// The end is exclusive: select(doc, 6, 10) on "Hallo Welt" covers positions 6 to 9, "Welt". The
// anchor is at from and the cursor at to.
QTextCursor select(QTextDocument &doc, int from, int to)
{
    QTextCursor c(&doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    return c;
}

// A cursor reports the format of the character before it, so to read the character at a position
// the cursor goes one further.
QTextCharFormat formatAt(QTextDocument &doc, int position)
{
    QTextCursor c(&doc);
    c.setPosition(position + 1);
    return c.charFormat();
}

// Looks only at direct children of the root frame, so a table nested in a cell is not found here.
// The cast gives null for frames that are not tables.
QTextTable *firstTable(QTextDocument &doc)
{
    for (QTextFrame *f : doc.rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    return nullptr;
}

QTextTable *nestedTable(QTextTable *outer)
{
    for (QTextFrame *f : outer->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    return nullptr;
}

// A 3 x 3 table whose cells hold "r,c".
QTextTable *table3x3(QTextDocument &doc)
{
    QTextCursor c(&doc);
    // Qt keeps a paragraph before and after a table. The tests rely on that when they move a
    // cursor to the end of the document to get outside the table.
    QTextTable *t = insertTable(c, 3, 3);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            t->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("%1,%2").arg(r).arg(col));
    return t;
}

// The range runs from the first to the last cursor position in the cell, so an empty cell gives an
// empty string and neighbouring cells stay out.
QString cellText(QTextTable *t, int r, int c)
{
    const QTextTableCell cell = t->cellAt(r, c);
    return select(*t->document(), cell.firstCursorPosition().position(), cell.lastCursorPosition().position())
        .selectedText();
}

QString writePicture(const QTemporaryDir &dir, const QString &name, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath(name);
    // A failed save only warns, because QVERIFY contains a plain return and cannot be used in a
    // function that returns a value.
    if (!image.save(path, format))
        qWarning("could not write %s", qPrintable(path));
    return path;
}

} // namespace

class TestEditorCommands : public QObject
{
    Q_OBJECT

private slots:
    void characterCommands();
    void formattingSurvivesStoredForm();
    void tableCommandsOn3x3();
    void borders();
    void mergedAndNestedTablesSurviveStoredForm();
    void moveInTable_data();
    void moveInTable();
    void tabAtTheLastCellAppendsARow();
    void listsAndLevels();
    void numberedListSurvivesStoredForm();
    void pictures();
    void pictureSurvivesStoredForm();
    void styleCommandKeepsPicturesAndTables();
    void findAndReplace();
    void tableSize_data();
    void tableSize();
    void zoomSteps();
};

void TestEditorCommands::characterCommands()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("Hallo Welt"));
    // The cursor keeps its selection through the commands, which is why one cursor can be handed
    // to several of them in a row.
    QTextCursor sel = select(doc, 6, 10);

    toggleBold(sel);
    QCOMPARE(formatAt(doc, 6).fontWeight(), QFont::Bold);
    QCOMPARE(formatAt(doc, 5).fontWeight(), QFont::Normal); // outside the selection
    toggleBold(sel);
    QCOMPARE(formatAt(doc, 6).fontWeight(), QFont::Normal);

    // A toggle on a partly bold selection makes all of it bold.
    QTextCursor part = select(doc, 6, 8);
    // Only "We" is bold now. The next selection starts at position 4, so it mixes normal and bold
    // text.
    toggleBold(part);
    sel = select(doc, 4, 10);
    toggleBold(sel);
    for (int i = 4; i < 10; ++i)
        QCOMPARE(formatAt(doc, i).fontWeight(), QFont::Bold);

    toggleItalic(sel);
    toggleUnderline(sel);
    toggleStrikeOut(sel);
    toggleSuperscript(sel);
    QTextCharFormat f = formatAt(doc, 7);
    QVERIFY(f.fontItalic() && f.fontUnderline() && f.fontStrikeOut());
    QCOMPARE(f.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    toggleSubscript(sel); // replaces superscript
    QCOMPARE(formatAt(doc, 7).verticalAlignment(), QTextCharFormat::AlignSubScript);

    setFontFamily(sel, QStringLiteral("Liberation Serif"));
    setFontSize(sel, 14);
    setTextColor(sel, Qt::red);
    setBackgroundColor(sel, Qt::yellow);
    setNormal(sel);
    f = formatAt(doc, 7);
    QVERIFY(f.fontWeight() == QFont::Normal && !f.fontItalic() && !f.fontUnderline() && !f.fontStrikeOut());
    QCOMPARE(f.verticalAlignment(), QTextCharFormat::AlignNormal);
    // "Normal" keeps font, size and colours.
    QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
    QCOMPARE(f.fontPointSize(), 14.0);
    QCOMPARE(f.foreground().color(), QColor(Qt::red));
    QCOMPARE(f.background().color(), QColor(Qt::yellow));

    // An invalid colour means no background. The property itself must vanish, not just turn
    // transparent or white.
    setBackgroundColor(sel, QColor());
    QVERIFY(!formatAt(doc, 7).hasProperty(QTextFormat::BackgroundBrush));

    setAlignment(sel, Qt::AlignJustify);
    // The mask drops the vertical alignment bits, which would otherwise take part in the
    // comparison.
    QCOMPARE(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::Alignment(Qt::AlignJustify));
    QCOMPARE(fontSizes().first(), 8);
}

void TestEditorCommands::formattingSurvivesStoredForm()
{
    QTextDocument doc;
    // Positions: "ab" is 0 to 1, "cd" 3 to 4, "ef" 6 to 7, "gh" 9 to 10. Each pair gets its own
    // formats, and the checks after loading read the first letter of each.
    QTextCursor(&doc).insertText(QStringLiteral("ab cd ef gh"));
    QTextCursor c = select(doc, 0, 2);
    toggleBold(c);
    c = select(doc, 3, 5);
    toggleSuperscript(c);
    setTextColor(c, QColor(0, 0, 255));
    c = select(doc, 6, 8);
    toggleStrikeOut(c);
    setFontSize(c, 18);
    c = select(doc, 9, 11);
    toggleSubscript(c);
    setBackgroundColor(c, QColor(255, 255, 0));
    // Alignment belongs to the paragraph, so although only "gh" is selected the whole line is
    // centred.
    setAlignment(c, Qt::AlignHCenter);

    auto back = throughStoredForm(doc);
    QCOMPARE(back->toPlainText(), QStringLiteral("ab cd ef gh"));
    QCOMPARE(formatAt(*back, 0).fontWeight(), QFont::Bold);
    QCOMPARE(formatAt(*back, 3).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(formatAt(*back, 3).foreground().color(), QColor(0, 0, 255));
    QVERIFY(formatAt(*back, 6).fontStrikeOut());
    QCOMPARE(formatAt(*back, 6).fontPointSize(), 18.0);
    QCOMPARE(formatAt(*back, 9).verticalAlignment(), QTextCharFormat::AlignSubScript);
    QCOMPARE(formatAt(*back, 9).background().color(), QColor(255, 255, 0));
    QCOMPARE(back->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::Alignment(Qt::AlignHCenter));
}

void TestEditorCommands::tableCommandsOn3x3()
{
    QTextDocument doc;
    QTextTable *t = table3x3(doc);
    QTextCursor c = t->cellAt(1, 1).firstCursorPosition();

    // Outside a table every command refuses.
    QTextCursor outside(&doc);
    outside.movePosition(QTextCursor::End);
    QVERIFY(!insertRow(outside) && !deleteColumn(outside) && !selectRow(outside) && !mergeCells(outside));

    QVERIFY(selectRow(c));
    // The start values match no valid selection, so a call that fills in nothing shows up in the
    // comparison. The four results are first row, row count, first column and column count.
    int row = -1, rows = 0, col = -1, cols = 0;
    c.selectedTableCells(&row, &rows, &col, &cols);
    QCOMPARE(QList<int>({row, rows, col, cols}), QList<int>({1, 1, 0, 3}));

    // selectRow changed the cursor's selection, so the next command starts from a fresh cursor in
    // the middle cell.
    c = t->cellAt(1, 1).firstCursorPosition();
    QVERIFY(selectColumn(c));
    c.selectedTableCells(&row, &rows, &col, &cols);
    QCOMPARE(QList<int>({row, rows, col, cols}), QList<int>({0, 3, 1, 1}));

    c = t->cellAt(1, 1).firstCursorPosition();
    QVERIFY(insertRow(c));
    QCOMPARE(t->rows(), 4);
    QCOMPARE(cellText(t, 2, 0), QString()); // the new row is below the cursor's
    QCOMPARE(cellText(t, 3, 0), QStringLiteral("2,0"));
    // The cursor is still in row 1, above the inserted row. Deleting that row leaves row 0, the
    // empty one and the old row 2, in this order.
    QVERIFY(deleteRow(c));
    QCOMPARE(t->rows(), 3);
    QCOMPARE(cellText(t, 1, 0), QString()); // row 1 went, the empty one moved up
    QCOMPARE(cellText(t, 0, 0), QStringLiteral("0,0"));

    c = t->cellAt(0, 1).firstCursorPosition();
    // The new column goes to the right of the cursor's: column 2 is empty and the old "0,2" moves
    // to column 3. Deleting column 0 afterwards brings "0,1" to the front.
    QVERIFY(insertColumn(c));
    QCOMPARE(t->columns(), 4);
    QCOMPARE(cellText(t, 0, 2), QString());
    QCOMPARE(cellText(t, 0, 3), QStringLiteral("0,2"));
    c = t->cellAt(0, 0).firstCursorPosition();
    QVERIFY(deleteColumn(c));
    QCOMPARE(t->columns(), 3);
    QCOMPARE(cellText(t, 0, 0), QStringLiteral("0,1"));

    // Merge the first row, then split it again.
    c = t->cellAt(0, 0).firstCursorPosition();
    QVERIFY(!mergeCells(c)); // one cell is nothing to merge
    QVERIFY(selectRow(c));
    QVERIFY(mergeCells(c));
    QCOMPARE(t->cellAt(0, 0).columnSpan(), 3);
    c = t->cellAt(0, 0).firstCursorPosition();
    QVERIFY(splitCell(c));
    QCOMPARE(t->cellAt(0, 0).columnSpan(), 1);
    // For a merged cell cellAt(0, 2) would return the cell that starts in column 0. Getting column
    // 2 shows that a cell of its own is there again.
    QCOMPARE(t->cellAt(0, 2).column(), 2);
    QVERIFY(!splitCell(c)); // nothing merged any more

    // Deleting a selected block of two rows removes both.
    c = select(doc, t->cellAt(0, 0).firstCursorPosition().position(),
               t->cellAt(1, 2).lastCursorPosition().position());
    QVERIFY(deleteRow(c));
    QCOMPARE(t->rows(), 1);
}

void TestEditorCommands::borders()
{
    QTextDocument doc;
    QTextTable *t = table3x3(doc);
    // Cell formats are handed out as copies, so the lambda fetches the format again on each call
    // and sees the latest state.
    const auto cellFormat = [t](int r, int c) { return t->cellAt(r, c).format().toTableCellFormat(); };

    // Outer lines of the selected 2 x 2 block in the top left corner.
    QTextCursor c = select(doc, t->cellAt(0, 0).firstCursorPosition().position(),
                           t->cellAt(1, 1).lastCursorPosition().position());
    // Only edges on the rim of the block are set: top and left for (0,0), right and bottom for
    // (1,1). The edges towards the inside must not even have the property.
    QVERIFY(setBorders(c, Borders::Outer));
    QCOMPARE(cellFormat(0, 0).topBorder(), 1.0);
    QCOMPARE(cellFormat(0, 0).leftBorder(), 1.0);
    QVERIFY(!cellFormat(0, 0).hasProperty(QTextFormat::TableCellRightBorder));
    QCOMPARE(cellFormat(1, 1).rightBorder(), 1.0);
    QCOMPARE(cellFormat(1, 1).bottomBorder(), 1.0);
    QVERIFY(!cellFormat(1, 1).hasProperty(QTextFormat::TableCellTopBorder));
    QVERIFY(!cellFormat(2, 2).hasProperty(QTextFormat::TableCellTopBorder)); // outside the block

    QVERIFY(setBorders(c, Borders::Inner));
    QCOMPARE(cellFormat(0, 0).rightBorder(), 1.0);
    QCOMPARE(cellFormat(0, 0).bottomBorder(), 1.0);
    // The line between (0,0) and (1,0) is stored once, as the bottom edge of the upper cell. The
    // lower cell gets no top edge for it.
    QVERIFY(!cellFormat(1, 0).hasProperty(QTextFormat::TableCellTopBorder));

    c = t->cellAt(2, 2).firstCursorPosition();
    // Without a selection the command works on the cursor's cell. The sides add up: a later call
    // must not remove a side set earlier.
    for (Borders b : {Borders::Left, Borders::Right, Borders::Top, Borders::Bottom})
        QVERIFY(setBorders(c, b));
    QCOMPARE(QList<qreal>({cellFormat(2, 2).leftBorder(), cellFormat(2, 2).rightBorder(),
                           cellFormat(2, 2).topBorder(), cellFormat(2, 2).bottomBorder()}),
             QList<qreal>({1, 1, 1, 1}));

    QVERIFY(setBorders(c, Borders::None));
    QCOMPARE(t->format().border(), 0.0);
    // The cursor is only in (2,2), yet None clears the entire table. (0,0) had a left edge from
    // the first step, so the loop would notice a leftover.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            QVERIFY(!cellFormat(r, col).hasProperty(QTextFormat::TableCellLeftBorder));
    // \clbrdrt is the RTF control word for a cell's top border. It must be missing from the stored
    // letter, not just from the screen.
    QVERIFY(!StoredForm::toRtf(StoredForm::fromDocument(doc)).contains("\\clbrdrt"));

    QVERIFY(setBorders(c, Borders::All));
    QCOMPARE(t->format().border(), 1.0);
    QVERIFY(StoredForm::toRtf(StoredForm::fromDocument(doc)).contains("\\clbrdrt"));
    // Asks only for a positive width, not for exactly 1. The reloaded document is a temporary that
    // is destroyed after this statement, so no pointer into it may be kept.
    QCOMPARE(firstTable(*throughStoredForm(doc))->format().border() > 0, true);
}

void TestEditorCommands::mergedAndNestedTablesSurviveStoredForm()
{
    QTextDocument doc;
    QTextTable *t = table3x3(doc);
    // Merges the first two cells of the last row. The nested table goes into the middle cell, so
    // merging and nesting are tested in separate places of one table.
    QTextCursor c = select(doc, t->cellAt(2, 0).firstCursorPosition().position(),
                           t->cellAt(2, 1).lastCursorPosition().position());
    QVERIFY(mergeCells(c));
    c = t->cellAt(1, 1).lastCursorPosition();
    QTextTable *inner = insertTable(c, 2, 2);
    // insertTable leaves the cursor inside the new table, so typing can go on there.
    QCOMPARE(c.currentTable(), inner);
    inner->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("innen"));
    QCOMPARE(nestedTable(t), inner);

    auto back = throughStoredForm(doc);
    QTextTable *outer = firstTable(*back);
    // Has to come before the lines that use the pointer: QVERIFY leaves the function when the
    // table was not found.
    QVERIFY(outer);
    QCOMPARE(outer->rows(), 3);
    QCOMPARE(outer->columns(), 3);
    QCOMPARE(outer->cellAt(2, 0).columnSpan(), 2);
    QTextTable *nested = nestedTable(outer);
    QVERIFY(nested);
    QCOMPARE(nested->rows(), 2);
    QCOMPARE(nested->columns(), 2);
    QCOMPARE(cellText(nested, 1, 1), QStringLiteral("innen"));
    // Asking the outer table for the cell at the inner table's first position tells where the
    // inner one sits. It must still be row 1, column 1.
    QCOMPARE(outer->cellAt(nested->firstPosition()).row(), 1);
    QCOMPARE(outer->cellAt(nested->firstPosition()).column(), 1);
}

void TestEditorCommands::moveInTable_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("atCellEnd");
    QTest::addColumn<CellMove>("move");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toColumn");

    // Rows that expect no move name the start cell as target, so the test also checks that a
    // refused move leaves the cursor where it was.
    QTest::newRow("tab") << 1 << 1 << false << CellMove::Next << true << 1 << 2;
    QTest::newRow("tab wraps to next row") << 0 << 2 << false << CellMove::Next << true << 1 << 0;
    QTest::newRow("shift-tab") << 1 << 0 << false << CellMove::Previous << true << 0 << 2;
    QTest::newRow("shift-tab at first cell") << 0 << 0 << false << CellMove::Previous << false << 0 << 0;
    QTest::newRow("up") << 1 << 1 << false << CellMove::Up << true << 0 << 1;
    QTest::newRow("up in top row") << 0 << 1 << false << CellMove::Up << false << 0 << 1;
    QTest::newRow("down") << 1 << 1 << false << CellMove::Down << true << 2 << 1;
    QTest::newRow("down in bottom row") << 2 << 1 << false << CellMove::Down << false << 2 << 1;
    // Left and Right change the cell only at the edge of its text. The cells hold three characters
    // such as "1,1", so start and end are different positions, and away from the edge the move is
    // refused.
    QTest::newRow("left at cell start") << 1 << 1 << false << CellMove::Left << true << 1 << 0;
    QTest::newRow("left inside text") << 1 << 1 << true << CellMove::Left << false << 1 << 1;
    QTest::newRow("right at cell end") << 1 << 1 << true << CellMove::Right << true << 1 << 2;
    QTest::newRow("right inside text") << 1 << 1 << false << CellMove::Right << false << 1 << 1;
}

void TestEditorCommands::moveInTable()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, atCellEnd);
    QFETCH(CellMove, move);
    QFETCH(bool, moved);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);

    QTextDocument doc;
    QTextTable *t = table3x3(doc);
    const QTextTableCell cell = t->cellAt(row, column);
    QTextCursor c = atCellEnd ? cell.lastCursorPosition() : cell.firstCursorPosition();
    // The qualifier is needed: inside the class the plain name means the test slot, which hides
    // the function in the namespace.
    QCOMPARE(editor::moveInTable(c, move), moved);
    QCOMPARE(t->cellAt(c).row(), toRow);
    QCOMPARE(t->cellAt(c).column(), toColumn);
    // None of these rows may add a row to the table; that case has its own test below.
    QCOMPARE(t->rows(), 3);

    QTextCursor outside(&doc);
    outside.movePosition(QTextCursor::End);
    QVERIFY(!editor::moveInTable(outside, move));
}

void TestEditorCommands::tabAtTheLastCellAppendsARow()
{
    QTextDocument doc;
    QTextTable *t = table3x3(doc);
    QTextCursor c = t->cellAt(2, 2).firstCursorPosition();
    // Next from the last cell has nowhere to go, so it adds row 3 and puts the cursor in its first
    // cell. Previous at the first cell, by contrast, is refused.
    QVERIFY(editor::moveInTable(c, CellMove::Next));
    QCOMPARE(t->rows(), 4);
    QCOMPARE(t->cellAt(c).row(), 3);
    QCOMPARE(t->cellAt(c).column(), 0);
}

void TestEditorCommands::listsAndLevels()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("eins\nzwei\ndrei"));
    // characterCount() includes the final paragraph mark. The text has 14 positions and the count
    // is 15, so 14 is the last valid position.
    QTextCursor all = select(doc, 0, doc.characterCount() - 1);
    toggleNumbering(all);
    QTextList *list = doc.begin().textList();
    QVERIFY(list);
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->format().style(), QTextListFormat::ListDecimal);

    // Bullets on a numbered list change its kind; again takes them off.
    toggleBullets(all);
    QCOMPARE(doc.begin().textList()->format().style(), QTextListFormat::ListDisc);
    toggleBullets(all);
    // Walks through all paragraphs, since one left behind in the list would not show at the first.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        QVERIFY(!b.textList());

    toggleNumbering(all);
    // "zwei" and "drei" one level down: one sub-list, lettered.
    QTextCursor second = select(doc, doc.findBlockByNumber(1).position(), doc.characterCount() - 1);
    // Both paragraphs must land in the same list object. Two separate lists would each start
    // counting at "a".
    QVERIFY(nextLevel(second));
    QTextList *top = doc.findBlockByNumber(0).textList();
    QTextList *sub = doc.findBlockByNumber(1).textList();
    QVERIFY(sub && sub != top);
    QCOMPARE(doc.findBlockByNumber(2).textList(), sub);
    QCOMPARE(sub->format().indent(), 2);
    QCOMPARE(sub->format().style(), QTextListFormat::ListLowerAlpha);

    // "drei" back up joins the first list again, so its number continues.
    QTextCursor third(doc.findBlockByNumber(2));
    QVERIFY(previousLevel(third));
    QCOMPARE(doc.findBlockByNumber(2).textList(), top);
    // itemNumber counts from 0. "zwei" is still in the sub-list, so "drei" is the second item of
    // the top list and gets 1.
    QCOMPARE(top->itemNumber(doc.findBlockByNumber(2)), 1);
    // From the top level the paragraph leaves the list.
    QVERIFY(previousLevel(third));
    QVERIFY(!doc.findBlockByNumber(2).textList());
    // The paragraph is no longer in a list, so there is no level left to go up and the command
    // reports false.
    QVERIFY(!previousLevel(third));
}

void TestEditorCommands::numberedListSurvivesStoredForm()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("eins\nzwei\ndrei"));
    QTextCursor all = select(doc, 0, doc.characterCount() - 1);
    toggleNumbering(all);
    QTextCursor third(doc.findBlockByNumber(2));
    nextLevel(third);

    auto back = throughStoredForm(doc);
    QTextList *top = back->findBlockByNumber(0).textList();
    QVERIFY(top);
    QCOMPARE(top->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(back->findBlockByNumber(1).textList(), top);
    QTextList *sub = back->findBlockByNumber(2).textList();
    QVERIFY(sub && sub != top);
    // Compares the two indents with each other rather than with fixed numbers: what has to survive
    // is that "drei" is deeper than "eins".
    QVERIFY(sub->format().indent() > top->format().indent());
    QCOMPARE(back->findBlockByNumber(2).text(), QStringLiteral("drei"));
}

void TestEditorCommands::pictures()
{
    QTemporaryDir dir;
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("ab"));
    // Puts the cursor between "a" and "b", so the picture becomes the character at position 1 and
    // "b" moves to 2.
    c.setPosition(1);

    // A picture wider than the text is shown at text width, in proportion.
    QVERIFY(insertPicture(c, writePicture(dir, QStringLiteral("breit.bmp"), QSize(800, 400), "BMP"), 500));
    QTextCursor pic(&doc);
    QVERIFY(selectPictureAt(pic, 1));
    QCOMPARE(pictureSize(pic), QSizeF(500, 250));
    QVERIFY(!selectPictureAt(pic, 0)); // "a" is no picture

    QVERIFY(resizePicture(pic, 120));
    QCOMPARE(pictureSize(pic), QSizeF(120, 60));
    // At width 33 the height is 16.5. If each step worked from a rounded height of the step
    // before, the error would grow; at 310 the height must be exactly 155.
    for (qreal w : {33.0, 77.0, 310.0})
        resizePicture(pic, w);
    QCOMPARE(pictureSize(pic), QSizeF(310, 155)); // no drift from the shown size

    // Move it behind "b", then delete it.
    QVERIFY(movePicture(pic, 3));
    QCOMPARE(doc.toPlainText(), QStringLiteral("ab") + QChar::ObjectReplacementCharacter);
    QCOMPARE(pictureSize(pic), QSizeF(310, 155));
    pic.removeSelectedText();
    QCOMPARE(doc.toPlainText(), QStringLiteral("ab"));

    QFile text(dir.filePath(QStringLiteral("kein.jpg")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("kein Bild");
    text.close();
    // A file that is no image and a missing file both give false, and neither may leave a
    // placeholder character in the text.
    QVERIFY(!insertPicture(c, text.fileName(), 500));
    QVERIFY(!insertPicture(c, dir.filePath(QStringLiteral("fehlt.png")), 500));
    QCOMPARE(doc.toPlainText(), QStringLiteral("ab"));
}

void TestEditorCommands::pictureSurvivesStoredForm()
{
    QTemporaryDir dir;
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Bild: "));
    QVERIFY(insertPicture(c, writePicture(dir, QStringLiteral("b.jpg"), QSize(40, 20), "JPG"), 500));
    // The cursor stands behind the first picture, so this one follows directly. "Bild: " takes
    // positions 0 to 5, the pictures 6 and 7.
    QVERIFY(insertPicture(c, writePicture(dir, QStringLiteral("c.bmp"), QSize(30, 30), "BMP"), 500));
    QTextCursor pic(&doc);
    selectPictureAt(pic, 6);
    resizePicture(pic, 80);

    auto back = throughStoredForm(doc);
    QTextCursor first(back.get());
    QVERIFY(selectPictureAt(first, 6));
    // Rounded to whole pixels, since the size goes through the units of the stored form. The first
    // picture was 40 x 20 and must come back in its resized 80 x 40, not its original size.
    QCOMPARE(pictureSize(first).toSize(), QSize(80, 40));
    QTextCursor second(back.get());
    QVERIFY(selectPictureAt(second, 7));
    QCOMPARE(pictureSize(second).toSize(), QSize(30, 30));
}

// The F/K/U/S buttons over Ctrl+A: text takes the style, pictures and tables
// stay where they were; "exactly bold" looks at the text only.
void TestEditorCommands::styleCommandKeepsPicturesAndTables()
{
    QTemporaryDir dir;
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Bild "));
    QVERIFY(insertPicture(c, writePicture(dir, QStringLiteral("b.png"), QSize(20, 10), "PNG"), 500));
    c.insertText(QStringLiteral(" danach"));
    c.insertBlock();
    QTextTable *t = insertTable(c, 2, 2);
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Zelle"));
    // The merged lower row serves as a marker: if the command rebuilt the table from text, the
    // column span of 2 would be lost.
    t->mergeCells(1, 0, 1, 2);
    QCOMPARE(t->cellAt(1, 0).columnSpan(), 2);
    QCOMPARE(t->cellAt(1, 0).columnSpan(), 2);
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("Schluss"), [] {
        QTextCharFormat italic;
        italic.setFontItalic(true);
        return italic;
    }());
    // Taken before the command. The picture and the cell boundaries each count as one character in
    // it, so a lost one would change the string.
    const QString text = doc.toPlainText();

    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    applyStyleCommand(all, CharStyle::Bold);
    QCOMPARE(doc.toPlainText(), text);
    // Compares pointers: it has to be the same table object, not an equal one put in its place.
    QVERIFY(firstTable(doc) == t);
    QCOMPARE(t->cellAt(1, 0).columnSpan(), 2);
    QTextCursor pic(&doc);
    QVERIFY(selectPictureAt(pic, 5));
    // Samples the text before the picture (0), behind it (8), in a cell and after the table.
    // indexOf can serve as a document position because toPlainText gives one character per
    // position.
    for (const int at : {0, 8, t->cellAt(0, 0).firstPosition(), int(text.indexOf(QStringLiteral("Schluss")))})
        QCOMPARE(formatAt(doc, at).fontWeight(), QFont::Bold);
    // Mixed formatting became one: the italic end is plain bold now.
    QVERIFY(!formatAt(doc, int(text.indexOf(QStringLiteral("Schluss")))).fontItalic());

    all.select(QTextCursor::Document);
    applyStyleCommand(all, CharStyle::Bold); // exactly bold: off again, picture or not
    QCOMPARE(formatAt(doc, t->cellAt(0, 0).firstPosition()).fontWeight(), QFont::Normal);
    QVERIFY(selectPictureAt(pic, 5));
    QCOMPARE(doc.toPlainText(), text);
}

void TestEditorCommands::findAndReplace()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("Tag, Tag und tag"));
    // A new cursor is at position 0. Each find selects its hit, and the next search goes on behind
    // that selection.
    QTextCursor c(&doc);
    QVERIFY(findNext(c, QStringLiteral("Tag")));
    QCOMPARE(c.selectionStart(), 0);
    QVERIFY(findNext(c, QStringLiteral("Tag")));
    QCOMPARE(c.selectionStart(), 5);
    QVERIFY(findNext(c, QStringLiteral("Tag")));
    QCOMPARE(c.selectionStart(), 13); // letter case does not matter
    QVERIFY(findNext(c, QStringLiteral("Tag")));
    QCOMPARE(c.selectionStart(), 0); // from the start again
    QVERIFY(!findNext(c, QStringLiteral("Nacht")));
    // A failed search must not move the cursor: the selection of the last hit remains.
    QCOMPARE(c.selectionStart(), 0);

    // The replacement contains the search word itself, so the result 3 also shows that replaced
    // text is not searched again. The new text is put in as given, and "tag" becomes "Tage".
    QCOMPARE(replaceAll(&doc, QStringLiteral("Tag"), QStringLiteral("Tage")), 3);
    QCOMPARE(doc.toPlainText(), QStringLiteral("Tage, Tage und Tage"));
    // An empty search text would match everywhere, so it replaces nothing. It must not add an undo
    // step either, or the undo below would not reach the replacement.
    QCOMPARE(replaceAll(&doc, QString(), QStringLiteral("x")), 0);
    doc.undo(); // one step takes all three back
    QCOMPARE(doc.toPlainText(), QStringLiteral("Tag, Tag und tag"));
}

void TestEditorCommands::tableSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    // The first number is the columns, the second the rows. Using different numbers lets a swap
    // show up.
    QTest::newRow("x") << QStringLiteral("3 x 4") << true << 3 << 4;
    QTest::newRow("star") << QStringLiteral("2*5") << true << 2 << 5;
    // A blank alone is enough as separator, and blanks around the numbers are ignored.
    QTest::newRow("blank") << QStringLiteral(" 1 1 ") << true << 1 << 1;
    QTest::newRow("zero") << QStringLiteral("0 x 3") << false << 0 << 0;
    QTest::newRow("too big") << QStringLiteral("51 x 3") << false << 0 << 0;
    QTest::newRow("text") << QStringLiteral("drei mal drei") << false << 0 << 0;
    QTest::newRow("one number") << QStringLiteral("3") << false << 0 << 0;
}

void TestEditorCommands::tableSize()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    int columns = 0, rows = 0;
    QCOMPARE(parseTableSize(text, &columns, &rows), ok);
    // For refused texts only the return value counts. The zeros in those rows are fillers and are
    // not compared.
    if (ok) {
        QTEST(columns, "columns");
        QTEST(rows, "rows");
    }
}

void TestEditorCommands::zoomSteps()
{
    QCOMPARE(editor::zoomIn(100), 125);
    // 110 is between two steps and goes to the next step, 125, rather than up by a fixed amount to
    // 135.
    QCOMPARE(editor::zoomIn(110), 125);
    QCOMPARE(editor::zoomIn(500), 500);
    QCOMPARE(editor::zoomOut(100), 75);
    QCOMPARE(editor::zoomOut(25), 25);
    // The second value in percent of the first: 400 of 800 is 50. 100 of 800 would be 12.5 and is
    // raised to the lower limit 25, and 8000 of 800 would be 1000 and is cut to the upper limit
    // 500.
    QCOMPARE(editor::zoomToFit(800, 400), 50);
    QCOMPARE(editor::zoomToFit(800, 100), 25);
    QCOMPARE(editor::zoomToFit(800, 8000), 500);
}

QTEST_MAIN(TestEditorCommands)
#include "tst_commands.moc"
