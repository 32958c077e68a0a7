// "Drucker einstellen": the queues come through the Printers seam (here the
// real CUPS with its "Notella_PDF" queue, and a scripted list for the states),
// the choice becomes the program's printer, and cancelling changes nothing.

#include "fakedialogs.h"
#include "printerchoice.h"
#include "printers.h"
#include "programprinter.h"
#include "qtprinters.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace notella;
using namespace Qt::StringLiterals;

namespace
{

// Compares by prefix, because column 0 may carry a mark after the name: "Etiketten" finds the row
// "Etiketten (Standarddrucker)". The first match in list order wins, and no match gives nullptr.
QTreeWidgetItem *rowOf(QTreeWidget *list, const QString &queue)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).startsWith(queue))
            return list->topLevelItem(i);
    return nullptr;
}

// Hands out whatever `list` holds at the moment of the call, so it must be filled before queues()
// is asked. The default printer's name stays empty, which leaves the isDefault flag of an entry as
// this class's one statement about the default.
class ScriptedPrinters : public Printers
{
public:
    QList<PrinterQueue> list;
    QString defaultPrinterName() override { return {}; }
    bool startPrinterSetupTool() override { return false; }
    QList<PrinterQueue> queues() override { return list; }
};

} // namespace

class TestPrinterChoice : public QObject
{
    Q_OBJECT

private slots:
    void realQueueBecomesTheProgramsPrinter()
    {
        QtPrinters cups;
        setPlatformPrinters(&cups);
        const QList<PrinterQueue> queues = printers().queues();
        const auto pdf = std::find_if(queues.begin(), queues.end(),
                                      [](const PrinterQueue &q) { return q.name == u"Notella_PDF"_s; });
        // A failed check leaves the method here, so `pdf` is not dereferenced at the end of the
        // list.
        QVERIFY2(pdf != queues.end(), "the test services set up the queue Notella_PDF");
        // Compared with the name asked separately, so the test holds whether or not this queue is
        // the machine's default.
        QCOMPARE(pdf->isDefault, cups.defaultPrinterName() == u"Notella_PDF"_s);
        QVERIFY(pdf->state != PrinterQueue::State::Error);

        // The program's printer starts elsewhere (a PDF file); the dialog run
        // as the main window runs it chooses the queue.
        FakeDialogs fake;
        // A name ending in .pdf switches QPrinter to PdfFormat, so the NativeFormat found at the
        // end shows a real change.
        programPrinter().setOutputFileName(QDir::temp().filePath(u"x.pdf"_s));
        QString listed;
        // runPrinterSetup() blocks in the dialog's event loop. The timer has to be set before that
        // call and fires once the loop runs, when the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<PrinterChoiceDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QTreeWidgetItem *row = rowOf(dialog->queueList(), u"Notella_PDF"_s);
            if (!row) {
                // Closing the dialog ends the blocking call; `listed` then stays empty and the
                // comparison below cannot match.
                dialog->reject();
                return;
            }
            listed = row->text(0) + u'|' + row->text(2);
            dialog->queueList()->setCurrentItem(row);
            dialog->okButton()->click();
        });
        QVERIFY(runPrinterSetup());
        // The mark follows the queue's real default flag, so both outcomes are covered:
        // "Notella_PDF (Standarddrucker)|" or "Notella_PDF|", then the state text.
        QCOMPARE(listed, (pdf->isDefault ? u"Notella_PDF (Standarddrucker)|"_s : u"Notella_PDF|"_s) +
                             printerStateText(pdf->state));
        QCOMPARE(programPrinter().printerName(), u"Notella_PDF"_s);
        QCOMPARE(programPrinter().outputFormat(), QPrinter::NativeFormat);
        setPlatformPrinters(nullptr);
    }

    void listMarksDefaultAndStates()
    {
        ScriptedPrinters scripted;
        // QPrinter takes only names the print server knows: the real queue stands among made-up ones.
        scripted.list = {
            {u"Notella_PDF"_s, u"Laser im Büro, 2. Stock"_s, PrinterQueue::State::Stopped, false},
            {u"Etiketten"_s, {}, PrinterQueue::State::Printing, true},
            {u"Alt"_s, u"kaputt"_s, PrinterQueue::State::Error, false}};
        setPrinters(&scripted);
        FakeDialogs fake;
        QPrinter printer(QPrinter::HighResolution);
        const QString file = QDir::temp().filePath(u"vorher.pdf"_s);
        printer.setOutputFileName(file);
        // A copy by value, so later changes to the printer do not reach it.
        const QPageLayout before = printer.pageLayout();
        PrinterChoiceDialog dialog(printer, printers().queues());
        QTreeWidget *list = dialog.queueList();
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + u'|' + list->topLevelItem(i)->text(1) + u'|' +
                        list->topLevelItem(i)->text(2);
        // The rows keep the order of the script. An empty location leaves two bars side by side,
        // as in "Etiketten (Standarddrucker)||Druckt".
        QCOMPARE(rows, (QStringList{u"Notella_PDF|Laser im Büro, 2. Stock|Angehalten"_s,
                                    u"Etiketten (Standarddrucker)||Druckt"_s, u"Alt|kaputt|Fehler"_s}));
        // The printer writes a file, no queue: the default is offered.
        QCOMPARE(dialog.selectedQueue(), u"Etiketten"_s);

        // The page set-up works on the chosen queue; cancelling undoes both.
        list->setCurrentItem(rowOf(list, u"Notella_PDF"_s));
        // The answer is queued first, because click() runs the button's handler before it returns.
        fake.enqueue(true);
        dialog.pageSetupButton()->click();
        QCOMPARE(fake.records().size(), 1);
        QCOMPARE(fake.records().first().kind, FakeDialogs::Kind::PrinterSetup);
        // The choice reaches the printer before OK is pressed, which is why cancelling has
        // something to undo.
        QCOMPARE(printer.printerName(), u"Notella_PDF"_s);
        QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
        dialog.reject();
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printer.outputFileName(), file);
        QVERIFY(printer.pageLayout().isEquivalentTo(before));
        setPrinters(nullptr);
    }

    void noQueueNothingToChoose()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(QDir::temp().filePath(u"vorher.pdf"_s));
        PrinterChoiceDialog dialog(printer, {});
        // isVisible() is true for a label only when its window is shown too.
        dialog.show();
        QVERIFY(dialog.findChild<QLabel *>(u"lblKeinDrucker"_s)->isVisible());
        QVERIFY(!dialog.okButton()->isEnabled());
        QVERIFY(!dialog.pageSetupButton()->isEnabled());
        // Called directly, since the disabled button cannot be clicked: accepting without a queue
        // must leave the dialog open and the printer on its file.
        dialog.accept();
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        QVERIFY(dialog.isVisible());
    }
};

// Supplies main() with the application object that the widgets need; the moc include below is
// required because the Q_OBJECT class stands in a source file.
QTEST_MAIN(TestPrinterChoice)
#include "tst_printerchoice.moc"
