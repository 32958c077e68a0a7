// Saving and loading a long message: a 20-page letter with formatted text,
// tables and two pictures, written as RTF and read back. Target: each under
// 50 ms.

#include "benchutil.h"
#include "rtfreader.h"
#include "rtfwriter.h"
#include "textimages.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace
{

// Draws a test image and returns it encoded in the given format, as the bytes of a picture file.
QByteArray picture(int w, int h, const char *format)
{
    // Gradients and shapes, so that the codecs have real work to do.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(20, 40, 120));
    g.setColorAt(1, QColor(240, 200, 60));
    // A new QImage has undefined pixels; this fill covers them all.
    p.fillRect(image.rect(), g);
    // Hues run from 0 to 351, within the valid range. The remainders keep centres inside the
    // image: for 300 x 115, i = 10 lands at (70, 70).
    for (int i = 0; i < 40; ++i) {
        p.setPen(QColor::fromHsv(i * 9, 200, 220));
        p.drawEllipse(QPoint((i * 37) % w, (i * 53) % h), 10 + i, 6 + i);
    }
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// About 20 pages: 300 paragraphs of 250 characters with mixed formatting,
// lists, ten tables with merged cells and two pictures.
void buildLetter(QTextDocument &doc)
{
    const QString sentence = QStringLiteral(
        "Sehr geehrte Damen und Herren, wir bestätigen den Eingang Ihrer Bestellung über 1.250,00 € "
        "und danken für das entgegengebrachte Vertrauen. ");
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Liberation Sans")});
    plain.setFontPointSize(11);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red = plain;
    red.setForeground(QColor(180, 0, 0));
    red.setFontItalic(true);
    QTextCursor c(&doc);
    for (int page = 0; page < 20; ++page) {
        for (int para = 0; para < 15; ++para) {
            // A new document already has one empty block, so the very first paragraph uses that
            // instead of adding another.
            if (page || para)
                c.insertBlock();
            c.insertText(sentence, plain);
            c.insertText(QStringLiteral("Wichtig: "), bold);
            c.insertText(QStringLiteral("Lieferung „frei Haus“ "), red);
            c.insertText(sentence.left(60), plain);
        }
        // Lists come on pages 1, 5, 9, 13 and 17; 1, 9 and 17 are numbered, the others bulleted.
        if (page % 4 == 1) {
            c.insertBlock();
            QTextListFormat list;
            list.setStyle(page % 8 == 1 ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            // Turns the current block into the first item. Blocks inserted after it inherit the
            // list, hence no insertBlock for item 0.
            c.createList(list);
            for (int item = 0; item < 5; ++item) {
                if (item)
                    c.insertBlock();
                c.insertText(QStringLiteral("Position %1: Ware, Menge %2").arg(item + 1).arg(item * 3),
                             plain);
            }
            // The default block format carries no list, so the text that follows is outside it.
            c.insertBlock(QTextBlockFormat());
        }
        // Even pages give the ten tables, so no page has both a list and a table.
        if (page % 2 == 0) {
            c.insertBlock();
            QTextTableFormat tf;
            tf.setBorder(1);
            tf.setCellPadding(3);
            QTextTable *t = c.insertTable(6, 4, tf);
            for (int r = 0; r < 6; ++r) {
                for (int col = 0; col < 4; ++col)
                    t->cellAt(r, col).firstCursorPosition().insertText(
                        QStringLiteral("Zeile %1, Spalte %2: 12,50 €").arg(r).arg(col), plain);
            }
            // Merging waits until the cells are filled, since afterwards several positions share
            // one cell. The first merge spans all of row 0, the second rows 2 to 4 of the last
            // column.
            t->mergeCells(0, 0, 1, 4);
            t->mergeCells(2, 3, 3, 1);
            // Goes to the end of the last cell and then one block on, which leaves the table;
            // otherwise the next page would be written into that cell.
            c = t->lastCursorPosition();
            c.movePosition(QTextCursor::NextBlock);
        }
    }
    c.insertBlock();
    QTextImageFormat photo;
    photo.setName(TextImages::add(&doc, picture(640, 480, "JPEG")));
    photo.setWidth(320);
    c.insertImage(photo);
    c.insertBlock();
    QTextImageFormat logo;
    logo.setName(TextImages::add(&doc, picture(300, 115, "PNG")));
    c.insertImage(logo);
}

// Built on the first call and then shared by both benchmarks, which must leave it unchanged. It is
// never deleted.
QTextDocument *letter()
{
    static QTextDocument *doc = [] {
        auto *d = new QTextDocument;
        buildLetter(*d);
        return d;
    }();
    return doc;
}

void RTF_write_20_pages(benchmark::State &state)
{
    // Fetched before the loop, so building the letter is not timed.
    const QTextDocument &doc = *letter();
    for (auto _ : state) {
        QByteArray rtf = RtfWriter::write(doc);
        benchmark::DoNotOptimize(rtf);
    }
}

void RTF_read_20_pages(benchmark::State &state)
{
    // The reader's input comes from RtfWriter, so a change in the writer's output also changes
    // what this benchmark measures.
    const QByteArray rtf = RtfWriter::write(*letter());
    for (auto _ : state) {
        QTextDocument doc;
        // The 300 paragraphs alone hold about 69,000 characters (230 each), so fewer than 50,000
        // means that text was lost.
        if (!RtfReader::read(rtf, &doc) || doc.characterCount() < 50000)
            state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(doc);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Keeps a platform already set in the environment. It has to happen before the application
    // object, which loads the platform plugin.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("RTF_write_20_pages", RTF_write_20_pages)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->UseRealTime();
    benchmark::RegisterBenchmark("RTF_read_20_pages", RTF_read_20_pages)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->UseRealTime();
    return benchutil::runAndPrint(argc, argv);
}
