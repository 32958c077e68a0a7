// The letter preview window: its controls, what each design enables, the
// font choices, paging, and printing through the shared print dialog.

#include "previewfixture.h"

#include "clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <tuple>

using namespace notella;
using previewtest::Preview;
using previewtest::PrintingDialogs;

namespace
{
// Asks pdfinfo for the file's page count. Output without a "Pages:" line, as after a failed start
// or an unreadable file, gives -1, which equals no real page count, so a comparison with the
// expected number fails.
int pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The last argument "-" sends pdftotext's text to standard output, and -layout keeps the
// arrangement on the page. A failed run gives an empty string, so a caller that checks for a text
// being absent must first check for one that has to be there, as printConfirmed does.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Picks a size as a user would. Setting the index from code does not make a combo box send
// activated(), which Qt keeps for user choices, so the signal is emitted by hand after the index
// is in place.
void chooseSize(PreviewWindow &form, int size)
{
    QComboBox *box = form.fontSizeBox();
    const int index = box->findText(QString::number(size));
    // A size the box does not list fails the test here. The return leaves only this helper, so the
    // steps after the call still run.
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Types a name instead of picking an entry, so a font that is not installed can be entered too.
// The index sent along need not belong to the typed text; what counts is the edit text, which
// therefore has to be set before the signal.
void chooseName(PreviewWindow &form, const QString &name)
{
    QFontComboBox *box = form.fontNameBox();
    box->setEditText(name);
    emit box->activated(box->currentIndex());
}
} // namespace

// Each test creates its dialog fake before the Preview, so the window finds the fake whenever it
// asks something, and the fake outlives the window at the end of the scope. The tests then work
// the window's own controls and read the outcome from its state, its built document, the fake's
// records or the printed PDF.
class TestPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each data row. The clipboard belongs to the
    // whole process, so without it the fax number from one printCancelled row would still be there
    // when the next row expects an empty text.
    void init() { QGuiApplication::clipboard()->clear(); }
    // Runs after each row, a failed one included, so the day printConfirmed sets does not stay
    // fixed for the tests that follow.
    void cleanup() { Clock::setFixed(QDateTime()); }

    // Captions and hints are compared character by character; a reworded text in the window has to
    // be changed here as well.
    void controlsCaptionsAndHints()
    {
        FakeDialogs fake;
        Preview p;
        PreviewWindow &f = p.form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Druckvorschau"));
        QCOMPARE(f.designList()->count(), 7);
        QCOMPARE(f.designList()->item(0)->text(), QStringLiteral("Standarddesign - nur links"));
        QCOMPARE(f.designList()->item(5)->text(), QStringLiteral("Geschäftsdesign II mit Logo"));
        QCOMPARE(f.designList()->item(6)->text(), QStringLiteral("Telefax"));
        QCOMPARE(f.designList()->toolTip(),
                 QStringLiteral("Wählen Sie hier den gewünschten Vorlagen-Stil aus."));
        // All seven designs in sight, none cut off at the list's edge.
        f.resize(1100, 760);
        f.show();
        // The list has its final size only once the window is on screen, so the rectangles below
        // are read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // visualItemRect() gives viewport coordinates, so it has to be held against the viewport's
        // rectangle and not the list widget's own, which includes the frame.
        const QRect shown = f.designList()->viewport()->rect();
        for (int i = 0; i < f.designList()->count(); ++i)
            QVERIFY2(shown.contains(f.designList()->visualItemRect(f.designList()->item(i))),
                     qPrintable(f.designList()->item(i)->text()));
        f.hide();
        // "(Standard)" belongs to the caption only; the layout font behind the first button is
        // plain "Tahoma", as fontInterplay checks.
        const QStringList fonts{QStringLiteral("Tahoma (Standard)"), QStringLiteral("Arial"),
                                QStringLiteral("Calibri")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.fontButton(i)->text(), fonts[i]);
            QCOMPARE(f.fontButton(i)->toolTip(),
                     QStringLiteral("Wählen Sie hier die gewünschte Schriftart aus."));
        }
        QVERIFY(f.fontButton(0)->isChecked());
        // The name box shows Arial although Tahoma is ticked. The box's font takes effect only
        // when a name or a size is chosen.
        QCOMPARE(f.fontNameBox()->currentText(), QStringLiteral("Arial"));
        QCOMPARE(f.fontSizeBox()->currentText(), QStringLiteral("10"));
        QVERIFY(f.findChild<QLabel *>(QStringLiteral("ownFontLabel"))->text() ==
                QStringLiteral("Eigene Schriftart auswählen"));

        // Button, caption and hint. The empty hint of the PDF button is checked too: it must have
        // none.
        const QList<std::tuple<QPushButton *, QString, QString>> buttons{
            {f.firstPageButton(), QStringLiteral("Erste Seite anzeigen"),
             QStringLiteral("Zeigt die erste Seite des Dokumentes an.")},
            {f.nextPageButton(), QStringLiteral("Eine Seite vor"),
             QStringLiteral("Zeigt die folgende Seite des Dokumentes.")},
            {f.previousPageButton(), QStringLiteral("Eine Seite zurück"),
             QStringLiteral("Zeigt die vorhergehende Seite des Dokumentes.")},
            {f.setupButton(), QStringLiteral("Drucker einrichten"),
             QStringLiteral("Öffnet den Dialog zum Einrichten des Druckers.")},
            {f.printButton(), QStringLiteral("Drucken - Faxen"),
             QStringLiteral("Druckt das Dokument mit den gewünschten Parametern.")},
            {f.faxButton(), QStringLiteral("Fritz! Fax-Übergabe"),
             QStringLiteral("Übergibt das Fax an Fritz!Fax.")},
            {f.pdfButton(), QStringLiteral("Als PDF speichern"), QString()},
            {f.wordButton(), QStringLiteral("Als Worddok. speichern"),
             QStringLiteral("Speichert das Dokument als Word-Rtf-Dokument ab und öffnet dieses in Word.")},
            {f.closeButton(), QStringLiteral("Fenster schließen"),
             QStringLiteral("Schließt die Druckvorschau.")},
        };
        for (const auto &[button, text, hint] : buttons) {
            QCOMPARE(button->text(), text);
            QCOMPARE(button->toolTip(), hint);
        }
        QVERIFY(!f.faxButton()->isEnabled());
        QCOMPARE(f.infoText()->text(),
                 QStringLiteral("Hier können Sie die Dokumente vor dem Druck nochmals überprüfen und das "
                                "Design individuell anpassen."));
    }

    // PDF saving goes with designs 0 and 1 and the fax hand-over with design 6; designs 2 to 5
    // offer neither.
    void enablingPerDesign_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("fax");
        QTest::newRow("0 nur links") << 0 << true << false;
        QTest::newRow("1 beidseitig") << 1 << true << false;
        QTest::newRow("2 Briefpapier") << 2 << false << false;
        QTest::newRow("3 Exclusiv") << 3 << false << false;
        QTest::newRow("4 Geschäft I") << 4 << false << false;
        QTest::newRow("5 Geschäft II") << 5 << false << false;
        QTest::newRow("6 Telefax") << 6 << false << true;
    }
    // A showing starts in design 0, so in the first row the selection changes nothing and the
    // checks see the window's starting state. The other rows go through a real change of design
    // and back.
    void enablingPerDesign()
    {
        QFETCH(int, design);
        QFETCH(bool, pdf);
        QFETCH(bool, fax);
        FakeDialogs fake; // design 6 asks for a page count
        Preview p;
        p.form.show();
        p.form.designList()->setCurrentRow(design);
        QCOMPARE(p.form.design(), design);
        QCOMPARE(p.form.pdfButton()->isEnabled(), pdf);
        QCOMPARE(p.form.faxButton()->isEnabled(), fax);
        QVERIFY(p.form.pageCount() >= 1);
        // Back to design 0: its margin and no footer, whatever design 5 set.
        p.form.designList()->setCurrentRow(0);
        // Design 5 has a top margin of 10 mm, so a margin left over from it would show here as 10
        // instead of 20.
        QCOMPARE(p.form.document().page.marginsMm.top(), 20.0);
        QVERIFY(p.form.document().footer.empty());
        QVERIFY(p.form.pdfButton()->isEnabled());
        QVERIFY(!p.form.faxButton()->isEnabled());
    }

    // Each step is "kind:value": "fixed:" clicks the font button of that index, "size:" picks from
    // the size box, and anything else is taken as a name for the name box. The steps run in order,
    // and name and size are what the layout font must hold after the last one.
    void fontInterplay_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::newRow("start") << QStringList() << "Tahoma" << 10;
        QTest::newRow("Calibri") << QStringList{"fixed:2"} << "Calibri" << 10;
        // Choosing a size leaves the ticked fixed font for the one in the name box, which is still
        // Arial, so the result is Arial 14 and not Calibri 14.
        QTest::newRow("size while Calibri ticked") << QStringList{"fixed:2", "size:14"} << "Arial" << 14;
        // The size step first gives Arial 14; clicking Tahoma then changes the name and keeps the
        // 14.
        QTest::newRow("size stays for fixed fonts") << QStringList{"size:14", "fixed:0"} << "Tahoma" << 14;
        QTest::newRow("name box") << QStringList{"name:Courier New"} << "Courier New" << 10;
        QTest::newRow("name box then size")
            << QStringList{"fixed:1", "name:Courier New", "size:12"} << "Courier New" << 12;
        QTest::newRow("fixed after name box")
            << QStringList{"name:Courier New", "size:12", "fixed:1"} << "Arial" << 12;
    }
    void fontInterplay()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, name);
        QFETCH(int, size);
        FakeDialogs fake;
        Preview p;
        p.form.show();
        for (const QString &step : steps) {
            // Takes all that follows the first colon, so "name:Courier New" gives "Courier New"
            // with its blank.
            const QString value = step.section(u':', 1);
            if (step.startsWith(QStringLiteral("fixed:")))
                p.form.fontButton(value.toInt())->click();
            else if (step.startsWith(QStringLiteral("size:")))
                chooseSize(p.form, value.toInt());
            else
                chooseName(p.form, value);
        }
        QCOMPARE(p.form.layoutFont().name, name);
        QCOMPARE(p.form.layoutFont().size, size);
        // The document was rebuilt with it: body text in the font, the return line fixed at 6 points.
        const TextStyle &body = p.form.document().textStyles[TextStyles::Normal];
        QCOMPARE(body.fontName, name);
        QCOMPARE(body.size, double(size));
        QCOMPARE(p.form.document().textStyles[TextStyles::ReturnLine].size, 6.0);
    }

    // Design, font button and size are all moved away from their starting values, so whatever
    // survives the closing shows up in the second showing.
    void everyShowingStartsFromDesign0InTahoma10()
    {
        FakeDialogs fake;
        Preview p;
        p.form.show();
        p.form.designList()->setCurrentRow(4);
        p.form.fontButton(2)->click();
        chooseSize(p.form, 16);
        // reject() only hides the dialog; the same window object is shown again below, with
        // whatever state it still holds.
        p.form.reject();
        QVERIFY(!p.form.isVisible());

        p.in.e1 = QStringLiteral("Neuer Name"); // the letter is read anew
        p.form.show();
        QCOMPARE(p.form.design(), 0);
        QVERIFY(p.form.fontButton(0)->isChecked());
        QCOMPARE(p.form.fontSizeBox()->currentText(), QStringLiteral("10"));
        // The outer parentheses are needed: the preprocessor would otherwise take the comma inside
        // the braces as one between macro arguments.
        QCOMPARE(p.form.layoutFont(), (LayoutFont{QStringLiteral("Tahoma"), 10}));
        QCOMPARE(p.form.document().textStyles[0].fontName, QStringLiteral("Tahoma"));
        QCOMPARE(p.form.document().textStyles[0].size, 10.0);
        QVERIFY(p.form.document().footer.empty());
        // The name is looked for in the whole body, so the test does not depend on where the
        // design places it. Blocks that are not paragraphs are passed over.
        bool found = false;
        for (const Block &b : p.form.document().body)
            if (const auto *para = std::get_if<Paragraph>(&b);
                para && para->text() == QStringLiteral("Neuer Name"))
                found = true;
        QVERIFY(found);
    }

    // The window envelope's field is an overlay of the preview only; the
    // information area says what does not fit it and which face a missing
    // font prints in.
    void addressFieldAndLayoutNote()
    {
        FakeDialogs fake;
        Preview p;
        p.form.show();
        QVERIFY(!p.form.addressFieldBox()->isChecked());
        QVERIFY(p.form.layoutNote()->isHidden());

        // One fixed size for all the grabs: images of different sizes are unequal in any case,
        // which would make the comparison below meaningless.
        p.form.pageView()->resize(600, 800);
        const QImage plain = p.form.pageView()->grab().toImage();
        p.form.addressFieldBox()->setChecked(true);
        const QImage overlaid = p.form.pageView()->grab().toImage();
        QVERIFY(plain != overlaid);
        p.form.addressFieldBox()->setChecked(false);
        QCOMPARE(p.form.pageView()->grab().toImage(), plain);

        // 28 points are 28 × 25.4 / 72 = 9.9 mm, so six such lines take more than 59 mm even
        // before any line spacing.
        chooseSize(p.form, 28); // six lines of 28 points reach below the field
        QVERIFY(!p.form.layoutNote()->isHidden());
        QVERIFY2(p.form.layoutNote()->text().contains(QStringLiteral("Sichtfenster")),
                 qPrintable(p.form.layoutNote()->text()));
        // The whole text is compared, which also proves that the remark on the address field has
        // gone.
        chooseSize(p.form, 10); // in the name box's Arial, printed in its metric twin
        QCOMPARE(p.form.layoutNote()->text(),
                 QStringLiteral("„Arial“ wird in der maßgleichen Schrift „Liberation Sans“ gedruckt."));
        p.form.fontButton(0)->click(); // Tahoma, the program's own
        QVERIFY(p.form.layoutNote()->isHidden());

        chooseName(p.form, QStringLiteral("Gibtesnicht Grotesk"));
        // Which font steps in depends on the machine, so the comparison stops at the opening
        // quotation mark before its name.
        QVERIFY2(p.form.layoutNote()->text().startsWith(QStringLiteral(
                     "Die Schriftart „Gibtesnicht Grotesk“ ist nicht installiert; gedruckt wird in „")),
                 qPrintable(p.form.layoutNote()->text()));
    }

    void paging()
    {
        FakeDialogs fake;
        Preview p;
        p.form.show();
        QCOMPARE(p.form.pageCount(), 1);
        QVERIFY(!p.form.nextPageButton()->isEnabled());
        QVERIFY(!p.form.previousPageButton()->isEnabled());
        QVERIFY(p.form.firstPageButton()->isEnabled());

        // Changing the input alone leaves the window as it is until the next rebuild.
        p.in = previewtest::letter(130);
        p.form.fontButton(1)->click(); // any change rebuilds with the letter as it is now
        QCOMPARE(p.form.pageCount(), 3);
        QCOMPARE(p.form.currentPage(), 0);
        QVERIFY(p.form.nextPageButton()->isEnabled());
        // With several pages the back button is enabled even on the first one. The limits are kept
        // by the click itself: back on page 0 stays at 0, and forward on page 2, the last, stays
        // at 2.
        QVERIFY(p.form.previousPageButton()->isEnabled());
        p.form.previousPageButton()->click();
        QCOMPARE(p.form.currentPage(), 0);
        p.form.nextPageButton()->click();
        p.form.nextPageButton()->click();
        QCOMPARE(p.form.currentPage(), 2);
        p.form.nextPageButton()->click();
        QCOMPARE(p.form.currentPage(), 2);
        p.form.previousPageButton()->click();
        QCOMPARE(p.form.currentPage(), 1);
        p.form.firstPageButton()->click();
        QCOMPARE(p.form.currentPage(), 0);
        // Moves off the first page so that the reset by the rebuild can be seen.
        p.form.nextPageButton()->click();
        // A rebuild shows the first page again.
        p.form.designList()->setCurrentRow(1);
        QCOMPARE(p.form.currentPage(), 0);

        // The page view paints the page it is on.
        p.form.nextPageButton()->click();
        // Found by its object name, here and in benchDesignSwitch, so that name must stay
        // "pageView".
        QWidget *view = p.form.findChild<QWidget *>(QStringLiteral("pageView"));
        QVERIFY(view);
        const QImage shot = view->grab().toImage();
        QVERIFY(shot.pixelColor(shot.width() / 2, shot.height() / 2) != QColor(0x80, 0x80, 0x80));
    }

    // Switching the design of an open three-page letter, until its first page is painted.
    void benchDesignSwitch()
    {
        FakeDialogs fake;
        Preview p;
        p.in = previewtest::letter(130);
        p.form.show();
        QWidget *view = p.form.findChild<QWidget *>(QStringLiteral("pageView"));
        int design = 0;
        // The toggle goes 1, 0, 1 and so on, starting away from the design shown. Selecting the
        // row that is already current would send no signal and measure nothing. repaint() paints
        // at once, whereas update() would leave the painting to the event loop and outside the
        // measurement.
        QBENCHMARK
        {
            design ^= 1;
            p.form.designList()->setCurrentRow(design);
            view->repaint();
        }
        QCOMPARE(p.form.pageCount(), 3);
    }

    void printerSetupKeepsPagination()
    {
        FakeDialogs fake;
        // The answer has to be queued before the click, because the dialog is opened and answered
        // while click() is still running.
        fake.enqueue(true);
        Preview p;
        p.form.show();
        p.form.nextPageButton()->click();
        p.form.setupButton()->click();
        QCOMPARE(fake.records().size(), 1);
        QCOMPARE(fake.records().front().kind, FakeDialogs::Kind::PrinterSetup);
        QVERIFY(p.form.isVisible());
    }

    // Cancelling keeps the window open; design 5 puts the fax number on the
    // clipboard either way, other designs leave the clipboard alone.
    void printCancelled_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("design 5") << 5 << "0999 12345";
        QTest::newRow("design 6 is not design 5") << 6 << "";
        QTest::newRow("design 0") << 0 << "";
    }
    void printCancelled()
    {
        QFETCH(int, design);
        QFETCH(QString, clipboard);
        PrintingDialogs fake;
        Preview p;
        p.in = previewtest::letter(130);
        p.form.show();
        p.form.designList()->setCurrentRow(design);
        // Selecting design 6 already asks for a page count and so leaves a record. Clearing after
        // the selection lets the count below see the print dialog alone, and the answer is queued
        // only after that.
        fake.clear();
        fake.enqueue(false);
        p.form.printButton()->click();
        QVERIFY(p.form.isVisible());
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        QVERIFY(!QFile::exists(p.path(QStringLiteral("printed.pdf"))));
        QCOMPARE(fake.records().size(), 1);
        const PrintDialogRequest shown = fake.records().front().print;
        QCOMPARE(shown.minPage, 1);
        // A fixed upper limit, not the length of the letter; the letter's own page count appears
        // in the range offered, checked below.
        QCOMPARE(shown.maxPage, 1000);
        QVERIFY(shown.allowPageRange);
        QVERIFY(shown.allowSelection);
        // The dialog offers the preview's pages.
        QCOMPARE(fake.shownFrom, 1);
        QCOMPARE(fake.shownTo, p.form.pageCount());
    }

    // from and to are what the fake enters in the dialog: 0 and 0 for all pages, -1 for the
    // selection. The subject line tells whether page 1 was printed, so firstPagePrinted is false
    // only for the ranges that start later.
    void printConfirmed_data()
    {
        QTest::addColumn<int>("messageLines");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("printedPages"); // 0: every page of the preview
        QTest::addColumn<bool>("firstPagePrinted");
        // Two message lines fill one page. The range 2 to 3 lies beyond it and is ignored, so that
        // page is printed whole.
        QTest::newRow("one page whole despite a range") << 2 << 2 << 3 << 1 << true;
        QTest::newRow("three pages or more, all") << 150 << 0 << 0 << 0 << true;
        QTest::newRow("pages 2 to 3") << 150 << 2 << 3 << 2 << false;
        QTest::newRow("page 3 to 3") << 150 << 3 << 3 << 1 << false;
        QTest::newRow("selection prints the whole letter") << 150 << -1 << 0 << 0 << true;
    }
    void printConfirmed()
    {
        QFETCH(int, messageLines);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, printedPages);
        QFETCH(bool, firstPagePrinted);
        // The day comes back as "15122020" at the end of the document name.
        Clock::setFixed(QDateTime(QDate(2020, 12, 15), QTime(9, 0)));
        PrintingDialogs fake;
        fake.rangeFrom = from;
        fake.rangeTo = to;
        fake.copies = 2;
        Preview p;
        p.in = previewtest::letter(messageLines);
        p.in.e1 = QStringLiteral("Dr. Erika Beispiel");
        p.form.show();
        p.form.designList()->setCurrentRow(5);
        // Cleared after the design is selected, so the number found later can only have come from
        // printing.
        QGuiApplication::clipboard()->clear();
        // Read after the change to design 5, whose layout decides how many pages there are.
        if (printedPages == 0)
            printedPages = p.form.pageCount();
        // The long letters must have at least three pages, or the ranges 2 to 3 and 3 to 3 would
        // not test anything.
        QVERIFY(messageLines < 100 || p.form.pageCount() >= 3);
        fake.enqueue(true);
        p.form.printButton()->click();

        QVERIFY(!p.form.isVisible());
        QCOMPARE(p.form.result(), int(QDialog::Accepted));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0999 12345"));
        // Blanks and the full stop are dropped from the names: "Dr. Erika Beispiel" becomes
        // "DrErikaBeispiel".
        QCOMPARE(p.printer.docName(), QStringLiteral("Schreiben_BeispielAG_DrErikaBeispiel_15122020"));
        QVERIFY(!p.printer.collateCopies());
        const QString printed = p.path(QStringLiteral("printed.pdf"));
        // The expected number is that of a single copy, although two are asked for.
        QCOMPARE(pdfPages(printed), printedPages);
        const QString text = pdfText(printed);
        // Proves that text was read at all; without it, an empty result would pass the next check
        // in the rows that expect no subject line.
        QVERIFY2(text.contains(QStringLiteral("Absatz ")), qPrintable(text.left(400)));
        QCOMPARE(text.contains(QStringLiteral("Ihre Anfrage")), firstPagePrinted);
    }

    // The user confirms the dialog, but the output file cannot be created. One error message must
    // appear and the window must stay open, unlike after a successful print, which closes it as
    // accepted.
    void printFailureKeepsWindowOpen()
    {
        PrintingDialogs fake;
        Preview p;
        p.printer.setOutputFileName(p.path(QStringLiteral("no-such-folder/printed.pdf")));
        p.form.show();
        fake.enqueue(true);
        p.form.printButton()->click();
        QVERIFY(p.form.isVisible());
        QCOMPARE(fake.messages().size(), 1);
        QCOMPARE(fake.messages().front().message.icon, MsgIcon::Error);
        QVERIFY(!fake.messageTexts().front().isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
