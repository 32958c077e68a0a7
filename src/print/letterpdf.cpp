/*
 * Builds a PDF in two passes. LetterRenderer paints the pages through QPdfWriter into one part
 * file, then qpdf reads that file and writes a second one carrying the metadata, which is finally
 * renamed to the wanted path. One LetterPdfInfo feeds both the document information dictionary and
 * the XMP packet, so the two agree on the values they share. The order is fixed: the first file
 * must be closed before qpdf opens it, and the second must be complete before the rename.
 */
#include "letterpdf.h"

#include "letterrenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <exception>

namespace notella
{

namespace
{

std::string utf8(const QString &s)
{
    return s.toStdString();
}

QString xmlEscaped(const QString &s)
{
    return s.toHtmlEscaped();
}

// The XMP packet PDF/A asks for: the same title, author, subject, keywords,
// tools and dates as the document information dictionary.
QByteArray xmpPacket(const LetterPdfInfo &info, const QString &producer, const QString &date)
{
    // XMP stores title and description as language alternatives, so even a single text needs this
    // wrapper with its default entry.
    const auto alt = [](const QString &value) {
        return QStringLiteral("<rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt>")
            .arg(xmlEscaped(value));
    };
    QString x;
    x += QStringLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n");
    x += QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n");
    // Part 1, conformance B has to match the PdfVersion_A1b that writeLetterPdf sets on the
    // writer; change both together.
    x += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
                        "<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>"
                        "</rdf:Description>\n");
    x += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                        "<dc:format>application/pdf</dc:format>");
    x += QStringLiteral("<dc:title>%1</dc:title>").arg(alt(info.title));
    // An empty value gets no element here, just as addMetadata drops its key from the dictionary.
    if (!info.author.isEmpty())
        x += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>")
                 .arg(xmlEscaped(info.author));
    if (!info.subject.isEmpty())
        x += QStringLiteral("<dc:description>%1</dc:description>").arg(alt(info.subject));
    x += QStringLiteral("</rdf:Description>\n");
    x += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">"
                        "<pdf:Producer>%1</pdf:Producer>")
             .arg(xmlEscaped(producer));
    if (!info.keywords.isEmpty())
        x += QStringLiteral("<pdf:Keywords>%1</pdf:Keywords>").arg(xmlEscaped(info.keywords));
    x += QStringLiteral("</rdf:Description>\n");
    // Both values go into one arg call: %2 fills all three dates, and a "%2" inside the creator's
    // text is not taken for a placeholder.
    x += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                        "<xmp:CreatorTool>%1</xmp:CreatorTool><xmp:CreateDate>%2</xmp:CreateDate>"
                        "<xmp:ModifyDate>%2</xmp:ModifyDate><xmp:MetadataDate>%2</xmp:MetadataDate>"
                        "</rdf:Description>\n")
             .arg(xmlEscaped(info.creator), date);
    x += QStringLiteral("</rdf:RDF>\n</x:xmpmeta>\n");
    // Room to edit the packet in place, as XMP writers leave it.
    x += QString(2000, u' ') + QStringLiteral("\n<?xpacket end=\"w\"?>");
    return x.toUtf8();
}

// Document information and XMP from `info`; reads `in`, writes `out`.
bool addMetadata(const QString &in, const QString &out, const LetterPdfInfo &info, QString *error)
{
    // qpdf reports errors by throwing; they are caught here and become a message and false, so
    // callers need no handler.
    try {
        const QByteArray inName = QFile::encodeName(in);
        const QByteArray outName = QFile::encodeName(out);
        // qpdf fetches objects from the input as it needs them, up to the final write, so `in` and
        // `out` must be different files.
        QPDF pdf;
        pdf.processFile(inName.constData());
        const QDate day = info.created.isValid() ? info.created : QDate::currentDate();
        // Both date forms come from the same day, at midnight and without a time zone, so
        // dictionary and XMP name the same moment.
        const QString pdfDate =
            QStringLiteral("D:") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000");
        const QString xmpDate = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
        const QString producer = QStringLiteral("Notella (Qt %1, qpdf)").arg(QString::fromLatin1(qVersion()));

        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle infoDict = trailer.getKey("/Info");
        if (!infoDict.isDictionary()) {
            // The trailer has to refer to the information dictionary indirectly, hence the
            // indirect object when there is none yet.
            infoDict = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", infoDict);
        }
        const auto set = [&](const char *key, const QString &value) {
            // Removing the key also clears a value the page writer may have left, which the XMP
            // packet would not repeat.
            if (value.isEmpty())
                infoDict.removeKey(key);
            else
                infoDict.replaceKey(key, QPDFObjectHandle::newUnicodeString(utf8(value)));
        };
        set("/Title", info.title);
        set("/Author", info.author);
        set("/Subject", info.subject);
        set("/Keywords", info.keywords);
        set("/Creator", info.creator);
        set("/Producer", producer);
        set("/CreationDate", pdfDate);
        set("/ModDate", pdfDate);

        QPDFObjectHandle metadata =
            QPDFObjectHandle::newStream(&pdf, xmpPacket(info, producer, xmpDate).toStdString());
        QPDFObjectHandle dict = metadata.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        // Takes the place of any packet the page writer put there, so a single one describes the
        // file.
        pdf.getRoot().replaceKey("/Metadata", metadata);

        QPDFWriter writer(pdf, outName.constData());
        // PDF/A wants the packet readable as it is; Qt's page streams are compressed already.
        writer.setCompressStreams(false);
        writer.write();
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("Die PDF-Datei konnte nicht fertiggestellt werden (%1).")
                         .arg(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace

LetterPdfInfo letterPdfInfo(const LetterLayoutInput &in, const QString &folder)
{
    LetterPdfInfo info;
    info.title = in.betreff;
    QStringList author;
    // Empty parts are skipped, so the comma appears only between two filled ones: a1 "X" and a0
    // "Y" give "X, Y", a1 alone gives "X".
    for (const QString *part : {&in.a1, &in.a0}) {
        if (!part->isEmpty())
            author << *part;
    }
    info.author = author.join(QStringLiteral(", "));
    const QString recipient = in.e0.isEmpty() ? in.e1 : (in.e1.isEmpty() ? in.e0 : in.e0 + u' ' + in.e1);
    info.subject = QStringLiteral("Schreiben an ") + recipient;
    info.keywords = folder;
    // May be an invalid date; addMetadata then uses today.
    info.created = in.datum;
    return info;
}

bool writeLetterPdf(const LetterDocument &doc, const LetterPdfInfo &info, const QString &path, bool foldMark,
                    QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Both part files lie beside the target, "x.pdf" giving "x.pdf.seiten.part" and "x.pdf.part",
    // so the closing rename stays within one file system.
    const QString pages = path + QStringLiteral(".seiten.part");
    const QString finished = path + QStringLiteral(".part");
    // Every failure leaves through here: both part files go, and `path` itself has not been
    // touched. `error` may be null.
    const auto fail = [&](const QString &message) {
        QFile::remove(pages);
        QFile::remove(finished);
        if (error)
            *error = message;
        return false;
    };
    {
        // Probe the folder first: QPdfWriter only says that painting failed.
        QFile probe(pages);
        // Opening creates the file empty, or empties a leftover one, which the size check after
        // painting relies on.
        if (!probe.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("Die PDF-Datei „%1“ kann nicht geschrieben werden: %2")
                            .arg(shown, probe.errorString()));
    }

    LetterRenderer renderer;
    renderer.setDocument(doc, kA4Mm);
    {
        // The inner scope destroys painter and writer before qpdf reads their file.
        QPdfWriter writer(pages);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        // Equals the renderer's layout resolution, so paintPage scales by nearly 1. Set it and the
        // page layout before width() and height() are read below.
        writer.setResolution(1200);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("Die PDF-Datei „%1“ kann nicht geschrieben werden.").arg(shown));
        PagePaintOptions options;
        options.foldMark = foldMark;
        // Must equal the writer's resolution, as paintPage computes the mark's place from it: (4 *
        // 1200 - 75) / 1200 = 3.9375 inches, about 100 mm down from the printable origin.
        options.foldMarkDpi = 1200;
        const QRectF target(0, 0, writer.width(), writer.height());
        for (int page = 0; page < renderer.pageCount(); ++page) {
            // begin() has already opened the first page, so three pages need two calls.
            if (page > 0)
                writer.newPage();
            renderer.paintPage(painter, page, target, options);
        }
        // Ended explicitly, since the destructor could not report a failure.
        if (!painter.end())
            return fail(QStringLiteral("Die PDF-Datei „%1“ kann nicht geschrieben werden.").arg(shown));
    }
    // Still empty means that nothing followed the probe, even though painting reported no error.
    if (QFileInfo(pages).size() == 0)
        return fail(QStringLiteral(
                        "Die PDF-Datei „%1“ kann nicht geschrieben werden (kein Platz auf dem Datenträger?).")
                        .arg(shown));
    QString metadataError;
    if (!addMetadata(pages, finished, info, &metadataError))
        return fail(metadataError);
    QFile::remove(pages);
    // Replaces an existing file in one step.
    if (std::rename(QFile::encodeName(finished).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("Die PDF-Datei „%1“ kann nicht gespeichert werden.").arg(shown));
    return true;
}

} // namespace notella
