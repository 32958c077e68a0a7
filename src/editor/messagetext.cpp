#include "messagetext.h"

#include "rtfreader.h"
#include "rtfwriter.h"
#include "textimages.h"

#include <QMimeData>
#include <QTextFragment>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <vector>

namespace notella
{

CharStyles stylesOf(const QTextCharFormat &format)
{
    CharStyles styles;
    if (format.fontWeight() >= QFont::Bold)
        styles |= CharStyle::Bold;
    if (format.fontItalic())
        styles |= CharStyle::Italic;
    if (format.fontUnderline())
        styles |= CharStyle::Underline;
    if (format.fontStrikeOut())
        styles |= CharStyle::StrikeOut;
    return styles;
}

void setStyle(QTextCharFormat &format, CharStyle style, bool on)
{
    switch (style) {
    case CharStyle::Bold:
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case CharStyle::Italic:
        format.setFontItalic(on);
        break;
    case CharStyle::Underline:
        format.setFontUnderline(on);
        break;
    case CharStyle::StrikeOut:
        format.setFontStrikeOut(on);
        break;
    }
}

namespace
{

// The format of the character right after a document position.
QTextCharFormat formatAfter(QTextDocument *doc, int position)
{
    QTextCursor c(doc);
    c.setPosition(position + 1);
    return c.charFormat();
}

// The selected text as plain text. Pictures have no plain text; their
// placeholder character must not be typed back as text.
QString plainSelection(const QTextCursor &cursor)
{
    QString text = cursor.selection().toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

} // namespace

CharStyles selectionStyles(const QTextCursor &cursor)
{
    if (!cursor.hasSelection())
        return stylesOf(cursor.charFormat());

    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    CharStyles common = CharStyles(0xF);
    bool anyCharacter = false;
    // Walk the text fragments the selection touches; paragraph separators
    // carry no style of their own.
    for (QTextBlock block = cursor.document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            // A picture carries no style; it must not keep a style from going off.
            if (from >= to || fragment.charFormat().isImageFormat())
                continue;
            anyCharacter = true;
            common &= stylesOf(fragment.charFormat());
        }
    }
    return anyCharacter ? common : stylesOf(formatAfter(cursor.document(), start));
}

QTextCharFormat applyStyleCommand(QTextCursor &cursor, CharStyle style)
{
    const bool exactly = selectionStyles(cursor) == CharStyles(style);
    QTextCharFormat writing =
        cursor.hasSelection() ? formatAfter(cursor.document(), cursor.selectionStart()) : cursor.charFormat();
    setStyle(writing, style, !exactly);

    if (cursor.hasSelection()) {
        // Every selected character takes the writing format, so mixed
        // formatting becomes one; pictures, tables and paragraphs stay.
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        QTextDocument *doc = cursor.document();
        cursor.beginEditBlock();
        QTextCursor range(doc);
        for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end;
             block = block.next()) {
            std::vector<std::pair<int, int>> texts;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int from = std::max(fragment.position(), start);
                const int to = std::min(fragment.position() + fragment.length(), end);
                if (from < to && !fragment.charFormat().isImageFormat())
                    texts.emplace_back(from, to);
            }
            for (const auto &[from, to] : texts) {
                range.setPosition(from);
                range.setPosition(to, QTextCursor::KeepAnchor);
                range.setCharFormat(writing);
            }
            // The mark of a cell's first paragraph shares its place with the
            // cell's own format (its span among it): it is left alone.
            const bool cellStart = block.charFormat().objectIndex() >= 0;
            if (!cellStart && block.position() >= start && block.position() + block.length() - 1 <= end) {
                range.setPosition(block.position());
                range.setBlockCharFormat(writing);
            }
        }
        cursor.endEditBlock();
    }
    // Text typed after the command starts without the style again; the
    // selection ends first, or this format would go over all of it, cells too.
    if (cursor.hasSelection())
        cursor.setPosition(cursor.selectionEnd());
    setStyle(writing, style, false);
    cursor.setCharFormat(writing);
    return writing;
}

bool removeFormatting(QTextCursor &cursor)
{
    if (!cursor.hasSelection())
        return false;
    QString text = plainSelection(cursor);
    for (const QString &code :
         {QStringLiteral(" \\b"), QStringLiteral(" \\i"), QStringLiteral(" \\u"), QStringLiteral(" \\s")})
        text.remove(code);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(text, QTextCharFormat());
    cursor.endEditBlock();
    return true;
}

int messagePageWidthTwips(int controlWidthPixels)
{
    return controlWidthPixels * 14 + 810;
}

QByteArray writeMessageStream(const QTextDocument &document)
{
    return RtfWriter::write(document);
}

bool readMessageStream(const QByteArray &stream, QTextDocument *document)
{
    document->clear();
    return RtfReader::read(stream, document);
}

namespace
{
QByteArray rtfOf(const QMimeData *source)
{
    if (!source)
        return {};
    for (const QString &type :
         {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"), QStringLiteral("text/richtext")}) {
        const QByteArray data = source->data(type);
        if (data.trimmed().startsWith("{\\rtf"))
            return data;
    }
    return {};
}
} // namespace

bool canInsertRtf(const QMimeData *source)
{
    return !rtfOf(source).isEmpty();
}

bool insertRtf(QTextCursor &cursor, const QMimeData *source)
{
    const QByteArray rtf = rtfOf(source);
    if (rtf.isEmpty())
        return false;
    QTextDocument pasted;
    if (!RtfReader::read(rtf, &pasted) || pasted.isEmpty())
        return false;
    // The pictures come along as resources of the target document under the
    // same names, which depend on their bytes alone.
    QTextDocument *target = cursor.document();
    for (QTextBlock block = pasted.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                TextImages::add(target, TextImages::encoded(pasted, f.toImageFormat().name()).bytes);
        }
    }
    cursor.insertFragment(QTextDocumentFragment(&pasted));
    return true;
}

} // namespace notella
