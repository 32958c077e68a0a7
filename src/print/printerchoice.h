#pragma once
// "Drucker einstellen": the print server's queues (name, description, state,
// the default marked) to choose the program's printer from, and the page
// set-up of the chosen one. The choice holds until the program ends.

#include "printers.h"

#include <QDialog>
#include <QPageLayout>

class QLabel;
class QPrinter;
class QPushButton;
class QTreeWidget;

namespace notella
{

class PrinterChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    // Lists the queues; the printer's own queue (else the default) is selected.
    PrinterChoiceDialog(QPrinter &printer, const QList<PrinterQueue> &queues, QWidget *parent = nullptr);

    QTreeWidget *queueList() const { return m_list; }
    QPushButton *pageSetupButton() const { return m_pageSetup; }
    QPushButton *okButton() const { return m_ok; }
    // The queue of the selected line; empty when none is selected.
    QString selectedQueue() const;

    void accept() override;
    // Cancelling also undoes a page set-up made meanwhile.
    void reject() override;

private:
    void selectionChanged();
    void setUpPage();

    QPrinter &m_printer;
    // As it was: cancelling puts it back.
    const QString m_oldName;
    const QString m_oldFile; // a printer writing a PDF file has no queue
    const QPageLayout m_oldLayout;
    QTreeWidget *m_list;
    QLabel *m_empty;
    QPushButton *m_pageSetup;
    QPushButton *m_ok;
};

} // namespace notella
