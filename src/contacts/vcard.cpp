/*
 * Turns the bytes of a vCard file into cards in one forward pass: the data is cut into physical
 * lines, continuations are joined into logical lines, and each logical line becomes a property
 * with decoded text. BEGIN and END lines switch a single in-card state, and a card reaches the
 * result only at its END. Parsed values keep their backslash escapes, because a later split at
 * semicolons must tell an escaped one from a separator; text() and components() remove them on
 * request.
 */
#include "vcard.h"

#include "csvimport.h"
#include "hexdigit.h"

#include <QStringDecoder>

namespace notella
{

namespace
{

// An empty line counts as blank too, since the loop finds nothing to reject.
bool isBlank(QByteArrayView line)
{
    for (char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

// The physical lines of the file, without their line ends.
QList<QByteArrayView> physicalLines(QByteArrayView data)
{
    // A UTF-8 byte order mark left in place would become part of the first name, and BEGIN would
    // not be recognised.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    // The views point into the caller's bytes and are valid only as long as those are.
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArrayView line = data.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

// The position of the colon that ends name and parameters; colons inside a
// quoted parameter value (4.0) do not count.
qsizetype headerEnd(QByteArrayView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    // Also reached when a quote is never closed, since each colon after it then counts as quoted.
    return -1;
}

// Splits at `sep` outside double quotes.
QList<QByteArrayView> splitOutsideQuotes(QByteArrayView text, char sep)
{
    QList<QByteArrayView> parts;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == sep && !quoted) {
            parts.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    // The last part is added even when empty, so the list has at least one entry and parseProperty
    // may take head.first() unchecked.
    parts.append(text.sliced(start));
    return parts;
}

bool isQuotedPrintableHeader(QByteArrayView header)
{
    // Searching the whole header finds both the bare word of 2.1 and the ENCODING= form, in any
    // letter case.
    return header.toByteArray().toUpper().contains("QUOTED-PRINTABLE");
}

// Gives bytes, not text, because one character may span several escapes: "=C3=A4" becomes the two
// bytes C3 A4, which only together are an "ä" in UTF-8.
QByteArray decodeQuotedPrintable(QByteArrayView in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '=') {
            out.append(in[i]);
            continue;
        }
        // Both digits must lie inside the input; a cut-off "=4" at the end stays as written.
        if (i + 2 < in.size()) {
            const int hi = hexDigitValue(in[i + 1]);
            const int lo = hexDigitValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        if (i == in.size() - 1)
            break;       // a soft line break left at the end
        out.append('='); // not an escape: keep it as written
    }
    return out;
}

// Names of the Latin-1 family are all read as Windows-1252, and other names are offered to Qt. An
// unknown name, or bytes that do not fit the named set, end in the same decoder as a missing name,
// so a wrong CHARSET does not fail the card.
QString decodeCharset(const QByteArray &bytes, const QString &charset)
{
    const QString cs = charset.toLower();
    if (cs.isEmpty() || cs == u"utf-8" || cs == u"utf8")
        return decodeUtf8OrCp1252(bytes);
    if (cs == u"windows-1252" || cs == u"cp1252" || cs == u"iso-8859-1" || cs == u"latin1" ||
        cs == u"iso-8859-15" || cs == u"us-ascii")
        return decodeCp1252(bytes);
    QStringDecoder decoder(cs.toLatin1().constData());
    if (decoder.isValid()) {
        QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    }
    return decodeUtf8OrCp1252(bytes);
}

// One content line "group.NAME;param=value:value" into a property.
bool parseProperty(QByteArrayView line, VCardProperty &p)
{
    // Expects a fresh property: parameters are appended, and the group is set only when the name
    // has a dot. A colon at position 0 is refused like a missing one, as it leaves no name.
    const qsizetype colon = headerEnd(line);
    if (colon <= 0)
        return false;
    const QList<QByteArrayView> head = splitOutsideQuotes(line.first(colon), ';');
    QString name = QString::fromUtf8(head.first()).trimmed();
    // The last dot separates, so "a.b.TEL" gives the group "a.b" and the name "TEL".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        p.group = name.left(dot);
        name = name.mid(dot + 1);
    }
    if (name.isEmpty())
        return false;
    p.name = name.toUpper();

    QString encoding;
    QString charset;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QString param = QString::fromUtf8(head[i]).trimmed();
        if (param.isEmpty())
            continue;
        const qsizetype eq = param.indexOf(u'=');
        QString key;
        QString value;
        if (eq < 0) {
            // 2.1 writes a parameter's value alone: "WORK", "QUOTED-PRINTABLE".
            value = param;
            const QString upper = param.toUpper();
            key = (upper == u"QUOTED-PRINTABLE" || upper == u"BASE64" || upper == u"8BIT" || upper == u"7BIT")
                      ? QStringLiteral("ENCODING")
                      : QStringLiteral("TYPE");
        } else {
            key = param.left(eq).trimmed().toUpper();
            value = param.mid(eq + 1).trimmed();
        }
        value.remove(u'"');
        // If a parameter is repeated, the last one decides the decoding, while params keeps them
        // all.
        if (key == u"ENCODING")
            encoding = value.toUpper();
        else if (key == u"CHARSET")
            charset = value;
        p.params.append({key, value});
    }

    // The value waits until all parameters are read, since encoding and character set may stand in
    // either order. Quoted-printable is undone first, because the character set describes the
    // bytes behind the escapes.
    QByteArrayView raw = line.sliced(colon + 1);
    if (encoding == u"QUOTED-PRINTABLE")
        p.value = decodeCharset(decodeQuotedPrintable(raw), charset);
    else if (encoding == u"BASE64" || encoding == u"B")
        p.value.clear(); // pictures and sounds: nothing the import reads
    else
        p.value = decodeCharset(raw.toByteArray(), charset);
    return true;
}

QString lineError(int lineNo, const char *what)
{
    return QStringLiteral("Zeile %1: %2").arg(lineNo).arg(QString::fromUtf8(what));
}

} // namespace

// "TYPE=work,voice" and "TYPE=WORK;TYPE=VOICE" both give WORK and VOICE; order and duplicates are
// kept.
QStringList VCardProperty::types() const
{
    QStringList out;
    for (const auto &[key, value] : params) {
        if (key != u"TYPE")
            continue;
        for (const QString &t : value.split(u',', Qt::SkipEmptyParts))
            out.append(t.trimmed().toUpper());
    }
    return out;
}

QString unescapeVCardText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash as the very last character has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == text.size()) {
            out.append(c);
            continue;
        }
        const QChar n = text[++i];
        if (n == u'n' || n == u'N')
            out.append(u'\n');
        else
            out.append(n); // \, \; \: \\ and anything else stands for itself
    }
    return out;
}

// Separators are searched in the escaped text and each part is unescaped afterwards: "a\;b;c"
// gives "a;b" and "c". An empty value gives one empty part, so the list is never empty.
QStringList VCardProperty::components() const
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\') {
            ++i;
        } else if (value[i] == u';') {
            parts.append(unescapeVCardText(QStringView(value).sliced(start, i - start)));
            start = i + 1;
        }
    }
    parts.append(unescapeVCardText(QStringView(value).sliced(start)));
    return parts;
}

QString VCardProperty::text() const
{
    return unescapeVCardText(value);
}

// The pointer leads into this card's list and must not be used after the list changes or the card
// is gone.
const VCardProperty *VCard::first(const QString &name) const
{
    for (const VCardProperty &p : properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Cards are appended to what the list already holds. Input without any card, such as an empty
// file, is a success.
bool readVCards(QByteArrayView data, QList<VCard> &cards, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };

    const QList<QByteArrayView> lines = physicalLines(data);
    bool inCard = false;
    VCard card;
    for (qsizetype i = 0; i < lines.size();) {
        // Taken before joining moves i on, so an error names the first physical line of a joined
        // one.
        const int lineNo = int(i + 1);
        QByteArray logical = lines[i].toByteArray();
        ++i;
        for (;;) {
            // Folding: a line that begins with a blank continues the one before.
            if (i < lines.size() && !lines[i].isEmpty() && (lines[i][0] == ' ' || lines[i][0] == '\t')) {
                logical.append(lines[i].sliced(1));
                ++i;
                continue;
            }
            // Quoted-printable of 2.1: "=" at the end is a soft line break.
            const qsizetype colon = headerEnd(logical);
            // The header test keeps a base64 value that ends in "=" padding from swallowing the
            // line after it.
            if (colon > 0 && logical.endsWith('=') && i < lines.size() &&
                isQuotedPrintableHeader(QByteArrayView(logical).first(colon))) {
                logical.chop(1);
                logical.append(lines[i]);
                ++i;
                continue;
            }
            break;
        }
        if (isBlank(logical))
            continue;

        VCardProperty p;
        if (!parseProperty(logical, p))
            return fail(lineError(lineNo, "keine gültige vCard-Zeile"));
        // BEGIN or END with a value other than VCARD is no card border: inside a card it is stored
        // like any property.
        if (p.name == u"BEGIN" && p.value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            if (inCard)
                return fail(lineError(lineNo, "BEGIN:VCARD innerhalb einer Karte"));
            inCard = true;
            card = VCard();
        } else if (p.name == u"END" && p.value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            if (!inCard)
                return fail(lineError(lineNo, "END:VCARD ohne BEGIN:VCARD"));
            inCard = false;
            cards.append(std::move(card));
            card = VCard();
        } else if (!inCard) {
            return fail(lineError(lineNo, "Text außerhalb einer Karte"));
        } else {
            if (p.name == u"VERSION")
                card.version = p.value.trimmed();
            card.properties.append(std::move(p));
        }
    }
    // The unfinished card is dropped, but the complete ones before it stay in the list.
    if (inCard)
        return fail(QStringLiteral("Karte ohne END:VCARD am Ende der Datei"));
    if (error)
        error->clear();
    return true;
}

} // namespace notella
