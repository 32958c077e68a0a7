/*
 * Strips a UTF-8 byte order mark and leading blanks, then lets the next five bytes choose the
 * path. Input starting with `{\rtf` is parsed into a model, from which the document is built.
 * Other input is decoded, normalised and inserted as text. Both paths fill the document emptied
 * beforehand, and the caller's undo setting returns only after the content is in.
 */
#include "rtfreader.h"

#include "cp1252.h"
#include "rtfbuilder.h"
#include "rtfparser.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

namespace RtfReader
{

bool read(const QByteArray &rtf, QTextDocument *doc, QString *warning)
{
    if (warning)
        warning->clear();
    const bool undo = doc->isUndoRedoEnabled();
    // Loading is not an edit the user can take back.
    doc->setUndoRedoEnabled(false);
    doc->clear();

    QByteArrayView input(rtf);
    if (input.startsWith("\xEF\xBB\xBF"))
        input = input.sliced(3);
    while (!input.isEmpty() &&
           (input.front() == ' ' || input.front() == '\r' || input.front() == '\n' || input.front() == '\t'))
        input = input.sliced(1);

    bool ok = true;
    if (input.startsWith("{\\rtf")) {
        Rtf::Document model;
        Rtf::parse(input, model);
        Rtf::build(model, doc);
        if (warning)
            *warning = model.warnings.join(u'\n');
    } else {
        ok = false;
        if (!input.isEmpty()) {
            QStringDecoder utf8(QStringDecoder::Utf8);
            // Converting to QString runs the decoder, so hasError() has an answer only afterwards.
            QString text = utf8.decode(input);
            if (utf8.hasError())
                text = Cp1252::decode(input);
            // Pairs go first: replacing single returns first would turn "a\r\nb" into "a\n\nb",
            // with an extra blank line.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(u'\r', u'\n');
            // Only what an RTF file could carry: no controls, no Qt structure characters.
            text.removeIf([](QChar c) {
                const char16_t u = c.unicode();
                return (u < 0x20 && u != u'\t' && u != u'\n') || u == 0x7F || u == 0xFFFC || u == 0xFDD0 ||
                       u == 0xFDD1 || u == 0x2029 || u == 0xFEFF;
            });
            QTextCursor(doc).insertText(text);
            if (warning)
                *warning = QStringLiteral("Der Text ist kein RTF und wurde als reiner Text geladen.");
        }
    }
    doc->setUndoRedoEnabled(undo);
    return ok;
}

} // namespace RtfReader
