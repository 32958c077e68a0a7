#pragma once
// The platform's printers as the program asks about them at start.

#include <optional>
#include <QList>
#include <QSizeF>
#include <QString>

namespace notella
{

// One print queue as the print server lists it.
struct PrinterQueue {
    enum class State { Idle, Printing, Stopped, Error };

    QString name;        // the queue's name, which a print job names
    QString description; // the administrator's description, may be empty
    State state = State::Idle;
    bool isDefault = false;

    bool operator==(const PrinterQueue &) const = default;
};

// "Bereit", "Druckt", "Angehalten", "Fehler".
QString printerStateText(PrinterQueue::State state);

class Printers
{
public:
    virtual ~Printers() = default;
    // The user's default printer; empty when there is none.
    virtual QString defaultPrinterName() = 0;
    // Starts the platform's tool for installing a printer; false when none could be started.
    virtual bool startPrinterSetupTool() = 0;
    // Every queue the user may print to, in the print server's order.
    virtual QList<PrinterQueue> queues() { return {}; }
    // The paper a queue prints on unless told otherwise, in millimetres;
    // nullopt for an unknown queue.
    virtual std::optional<QSizeF> defaultPaperSize(const QString &queue)
    {
        Q_UNUSED(queue);
        return std::nullopt;
    }
};

Printers &printers();
// Installs an instance (not owned); nullptr restores the platform's own.
void setPrinters(Printers *instance);
// The platform's own instance is made by the widgets library; until then there is no printer.
void setPlatformPrinters(Printers *instance);

} // namespace notella
