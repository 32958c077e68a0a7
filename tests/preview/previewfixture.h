#pragma once
// The letter the preview tests show, a preview window wired to temporary
// folders and a PDF printer, and a print dialog that answers like a user.

#include "fakedialogs.h"
#include "letterdocument.h"
#include "previewwindow.h"

#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>

namespace previewtest
{

// A message of `lines` numbered paragraphs, "Absatz 1." to "Absatz n.".
inline QByteArray message(int lines)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 1; i <= lines; ++i)
        rtf += "Absatz " + QByteArray::number(i) + ".\\par ";
    return rtf + "}";
}

inline notella::LetterLayoutInput letter(int messageLines = 2)
{
    notella::LetterLayoutInput in;
    in.a0 = QStringLiteral("Muster GmbH");
    in.a1 = QStringLiteral("Max Muster");
    in.a3 = QStringLiteral("Hauptstraße 1");
    in.a4 = QStringLiteral("12345 Musterstadt");
    in.e0 = QStringLiteral("Beispiel AG");
    in.e1 = QStringLiteral("Erika Beispiel");
    in.e3 = QStringLiteral("Nebenweg 2");
    in.e4 = QStringLiteral("54321 Beispielort");
    in.e6 = QStringLiteral("0999 12345");
    in.betreff = QStringLiteral("Ihre Anfrage");
    in.ort = QStringLiteral("Musterstadt");
    in.datum = QDate(2020, 12, 14);
    in.anrede = QStringLiteral("Sehr geehrte Frau Beispiel,");
    in.nachricht = message(messageLines);
    in.gruss = QStringLiteral("Mit freundlichen Grüßen");
    in.unter = QStringLiteral("Max Muster");
    return in;
}

// The print dialog as a user fills it: confirmed or not, and on confirming
// an optional page range and a number of copies. Remembers what it was shown.
class PrintingDialogs : public notella::FakeDialogs
{
public:
    int rangeFrom = 0; // 0: "Alle", -1: "Markierung"
    int rangeTo = 0;
    int copies = 1;
    int shownFrom = -1;
    int shownTo = -1;

    bool printDialog(QPrinter *printer, const notella::PrintDialogRequest &request) override
    {
        shownFrom = printer->fromPage();
        shownTo = printer->toPage();
        const bool ok = FakeDialogs::printDialog(printer, request);
        if (ok) {
            if (rangeFrom < 0) {
                printer->setPrintRange(QPrinter::Selection);
            } else if (rangeFrom > 0) {
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(rangeFrom, rangeTo);
            } else {
                printer->setPrintRange(QPrinter::AllPages);
            }
            printer->setCopyCount(copies);
        }
        return ok;
    }
};

// A preview on temporary folders, printing into a PDF file.
struct Preview {
    QTemporaryDir folder;
    QPrinter printer{QPrinter::HighResolution};
    notella::LetterLayoutInput in = letter();
    QStringList opened;
    PreviewWindow form;

    Preview()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(path(QStringLiteral("printed.pdf")));
        QDir(folder.path()).mkdir(QStringLiteral("program"));
        QDir(folder.path()).mkdir(QStringLiteral("desktop"));
        PreviewWindow::Environment env;
        env.letter = [this] { return in; };
        env.printer = &printer;
        env.programFolder = path(QStringLiteral("program/"));
        env.desktopFolder = path(QStringLiteral("desktop"));
        env.openFile = [this](const QString &p) {
            opened << p;
            return true;
        };
        env.faxSettingsFile = path(QStringLiteral("fritzfax.ini"));
        env.printers = [] { return QList<notella::PrinterEntry>(); };
        form.setEnvironment(std::move(env));
    }
    QString path(const QString &name) const { return folder.filePath(name); }
};

} // namespace previewtest
