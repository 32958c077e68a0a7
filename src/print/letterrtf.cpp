#include "letterrtf.h"

#include "letterrenderer.h"
#include "rtfwriter.h"

#include <QSaveFile>
#include <QTextDocument>

namespace notella
{

namespace
{
// A rule travels through the writer as a paragraph holding this marker,
// which then becomes the paragraph's bottom border. The writer copies
// ASCII letters unchanged, so the marker comes out as it went in.
const char kRuleMarker[] = "NotellaRuleMarker7f3a";
} // namespace

QByteArray letterBodyToRtf(const LetterDocument &doc)
{
    std::vector<Block> blocks;
    blocks.reserve(doc.body.size());
    for (const Block &block : doc.body) {
        if (std::holds_alternative<Rule>(block)) {
            Paragraph marker;
            marker.runs.push_back(Run{0, QString::fromLatin1(kRuleMarker), {}, {}, PictureAlign::Baseline});
            blocks.emplace_back(std::move(marker));
        } else {
            blocks.push_back(block);
        }
    }
    const double textWidthMm = 210 - doc.page.marginsMm.left() - doc.page.marginsMm.right();
    const std::unique_ptr<QTextDocument> text = toTextDocument(doc, blocks, textWidthMm / 25.4 * 96);
    QByteArray rtf = RtfWriter::write(*text);
    rtf.replace(kRuleMarker, "\\brdrb\\brdrs\\brdrw15\\brsp20 ");
    return rtf;
}

bool saveLetterBodyRtf(const LetterDocument &doc, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(letterBodyToRtf(doc)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                         .arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace notella
