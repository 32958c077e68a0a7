/*
 * Shows the queues handed in and applies the chosen one directly to the caller's QPrinter, which
 * must outlive the dialog. The constructor saves the printer's destination and page layout, builds
 * the widgets and preselects a row. From then on selectedQueue() decides the button states, the
 * page set-up and what accept() applies. Because setUpPage() already changes the printer while the
 * dialog is open, reject() has to write the saved state back.
 */
#include "printerchoice.h"

#include "dialogs.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace notella
{

namespace
{
// Holds the bare queue name beside the visible text, which may end in DefaultMark and would then
// not work as a printer name.
constexpr int QueueRole = Qt::UserRole;
const QString DefaultMark = QStringLiteral(" (Standarddrucker)");
} // namespace

// The initialisers take their snapshot before anything here can touch the printer. m_oldFile stays
// empty unless the printer writes a PDF file, and reject() uses that to tell which destination to
// restore.
PrinterChoiceDialog::PrinterChoiceDialog(QPrinter &printer, const QList<PrinterQueue> &queues,
                                         QWidget *parent)
    : QDialog(parent), m_printer(printer), m_oldName(printer.printerName()),
      m_oldFile(printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString()),
      m_oldLayout(printer.pageLayout())
{
    setObjectName(QStringLiteral("PrinterChoiceDialog"));
    setWindowTitle(QStringLiteral("Drucker einstellen"));
    setAccessibleName(windowTitle());

    auto *heading = new QLabel(QStringLiteral("Drucker &wählen:"), this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvDrucker"));
    m_list->setAccessibleName(QStringLiteral("Drucker wählen"));
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels(
        {QStringLiteral("Drucker"), QStringLiteral("Beschreibung"), QStringLiteral("Status")});
    heading->setBuddy(m_list);

    QTreeWidgetItem *preselect = nullptr;
    for (const PrinterQueue &q : queues) {
        auto *item = new QTreeWidgetItem(
            m_list, {q.isDefault ? q.name + DefaultMark : q.name, q.description, printerStateText(q.state)});
        item->setData(0, QueueRole, q.name);
        if (q.isDefault) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
        }
        // The printer's own queue wins wherever it stands in the list; the default only fills in
        // while nothing is found. With A as default and B as the current queue, A is taken first
        // and then replaced by B; in the order B, A the later default changes nothing.
        if (q.name == m_oldName || (!preselect && q.isDefault))
            preselect = item;
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_empty = new QLabel(QStringLiteral("Es ist kein Drucker eingerichtet."), this);
    m_empty->setObjectName(QStringLiteral("lblKeinDrucker"));
    m_empty->setVisible(queues.isEmpty());

    m_pageSetup = new QPushButton(QStringLiteral("&Seite einrichten …"), this);
    m_pageSetup->setObjectName(QStringLiteral("btnSeiteEinrichten"));
    m_pageSetup->setAccessibleName(QStringLiteral("Seite einrichten"));
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnAbbrechen"));
    // The action role triggers neither accepted nor rejected, so the dialog stays open after the
    // page set-up.
    buttons->addButton(m_pageSetup, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &PrinterChoiceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PrinterChoiceDialog::reject);
    connect(m_pageSetup, &QPushButton::clicked, this, &PrinterChoiceDialog::setUpPage);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &PrinterChoiceDialog::selectionChanged);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &PrinterChoiceDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_empty);
    layout->addWidget(buttons);
    resize(560, 300);

    if (preselect)
        m_list->setCurrentItem(preselect);
    // Without a preselected row no selection signal arrives, and both buttons would stay enabled
    // on an empty choice.
    selectionChanged();
}

QString PrinterChoiceDialog::selectedQueue() const
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, QueueRole).toString();
}

void PrinterChoiceDialog::selectionChanged()
{
    const bool chosen = !selectedQueue().isEmpty();
    m_ok->setEnabled(chosen);
    m_pageSetup->setEnabled(chosen);
}

void PrinterChoiceDialog::setUpPage()
{
    const QString queue = selectedQueue();
    if (queue.isEmpty())
        return;
    // The page set-up asks the chosen queue for its paper sizes and margins.
    m_printer.setPrinterName(queue);
    dialogs().printerSetupDialog(&m_printer);
}

void PrinterChoiceDialog::accept()
{
    // A double click gets here without the OK button, so the empty choice is checked again. The
    // name is set even after a page set-up, as another row may have been selected since.
    const QString queue = selectedQueue();
    if (queue.isEmpty())
        return;
    m_printer.setPrinterName(queue);
    QDialog::accept();
}

// Escape and closing the window end here too. The destination goes back first and the layout last,
// because switching the printer may adjust the layout to the new device.
void PrinterChoiceDialog::reject()
{
    if (!m_oldFile.isEmpty())
        m_printer.setOutputFileName(m_oldFile);
    else
        m_printer.setPrinterName(m_oldName);
    m_printer.setPageLayout(m_oldLayout);
    QDialog::reject();
}

} // namespace notella
