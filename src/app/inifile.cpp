/*
 * Reads and edits an INI file line by line. Each call loads the file afresh, so nothing is cached
 * and changes made by others are seen. load records the encoding, byte order mark and line ending
 * in Content, and save writes the lines back in that form, which preserves comments, order and
 * unknown entries.
 */
#include "inifile.h"

#include "cp1252.h"
#include "dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace notella
{
namespace
{
// "[ Client ] x" gives "Client". An empty result means the line is no header, and "[]" counts as
// none too.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.contains(u']'))
        return t.mid(1, t.indexOf(u']') - 1).trimmed();
    return {};
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(u';') || t.startsWith(u'#');
}

// The key of a "key=value" line; empty for anything else.
QString keyOf(const QString &line)
{
    if (isComment(line))
        return {};
    // A line starting with "=" has no key and is treated like one without any "=".
    const qsizetype eq = line.indexOf(u'=');
    return eq <= 0 ? QString() : line.left(eq).trimmed();
}
} // namespace

IniFile::Content IniFile::load() const
{
    Content c;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A missing file is no error: it yields empty content, and a later write creates it. A
        // file that exists but cannot be opened sets readError, which keeps the writing methods
        // from replacing it with almost nothing.
        if (f.exists())
            c.readError = f.errorString();
        return c;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        c.readError = f.errorString();
        return c;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        c.bom = true;
        bytes.remove(0, 3);
    }
    QString text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    // The byte 0xFC, "ü" in Windows-1252, is invalid UTF-8 and leads here. With a byte order mark
    // the file counts as UTF-8 even if it has errors.
    if (utf8.hasError() && !c.bom) {
        // Files written by older Windows tools are in Windows-1252.
        c.legacy = true;
        text = Cp1252::decode(bytes);
    }
    if (!text.contains(QStringLiteral("\r\n")) && text.contains(u'\n'))
        c.newline = QStringLiteral("\n");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    c.lines = text.split(u'\n');
    // The final line break leaves an empty last element. save appends a line break again, so
    // without this each save would add a blank line.
    if (!c.lines.isEmpty() && c.lines.last().isEmpty())
        c.lines.removeLast();
    return c;
}

// Section and key ignore case, and the first match wins. The value runs from the first "=", so
// "a=b=c" gives "b=c".
QString IniFile::readString(const QString &section, const QString &key) const
{
    const Content c = load();
    QString current;
    for (const QString &line : c.lines) {
        const QString s = sectionName(line);
        if (!s.isEmpty()) {
            current = s;
            continue;
        }
        if (current.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        if (keyOf(line).compare(key, Qt::CaseInsensitive) == 0 && !keyOf(line).isEmpty())
            return line.mid(line.indexOf(u'=') + 1).trimmed();
    }
    return {};
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Content c = load();
    if (!c.readError.isEmpty()) {
        // The user is told once per object; later writes fail silently.
        if (!m_toldUnreadable) {
            m_toldUnreadable = true;
            dialogs().error(
                QCoreApplication::applicationName(),
                QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht gelesen werden (%2).\n\n"
                               "Sie bleibt unverändert; Einstellungen, die Sie jetzt ändern, werden "
                               "nicht gespeichert. Bitte prüfen Sie die Rechte der Datei.")
                    .arg(QDir::toNativeSeparators(m_path), c.readError));
        }
        return false;
    }
    const QString entry = key + u'=' + value;
    QString current;
    qsizetype lastLineOfSection = -1;
    bool replaced = false;
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        const QString s = sectionName(c.lines[i]);
        if (!s.isEmpty()) {
            current = s;
            if (current.compare(section, Qt::CaseInsensitive) == 0)
                lastLineOfSection = i;
            continue;
        }
        if (current.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        // Blank lines do not count, so a new entry goes right below the section's last text and
        // the gap before the next header stays.
        if (!c.lines[i].trimmed().isEmpty())
            lastLineOfSection = i;
        if (!keyOf(c.lines[i]).isEmpty() && keyOf(c.lines[i]).compare(key, Qt::CaseInsensitive) == 0) {
            c.lines[i] = entry;
            replaced = true;
            // Stops at the first match, the one readString returns.
            break;
        }
    }
    if (!replaced) {
        if (lastLineOfSection >= 0) {
            c.lines.insert(lastLineOfSection + 1, entry);
        } else {
            c.lines.append(u'[' + section + u']');
            c.lines.append(entry);
        }
    }

    return save(c);
}

bool IniFile::save(const Content &c) const
{
    QString text = c.lines.join(c.newline) + c.newline;
    QByteArray bytes = c.legacy ? Cp1252::encode(text) : text.toUtf8();
    if (c.legacy && Cp1252::decode(bytes) != text)
        bytes = text.toUtf8(); // a value beyond Windows-1252 moves the file to UTF-8
    if (c.bom)
        bytes.prepend("\xEF\xBB\xBF");
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check: after a failed write commit() returns false and the existing file
    // stays as it was.
    f.write(bytes);
    return f.commit();
}

// Removes every duplicate, as a remaining one would otherwise become the value read. Finding none
// is success and leaves the file unwritten.
bool IniFile::removeKey(const QString &section, const QString &key)
{
    Content c = load();
    if (!c.readError.isEmpty())
        return false;
    QString current;
    bool removed = false;
    for (qsizetype i = 0; i < c.lines.size();) {
        const QString s = sectionName(c.lines[i]);
        if (!s.isEmpty())
            current = s;
        else if (current.compare(section, Qt::CaseInsensitive) == 0 && !keyOf(c.lines[i]).isEmpty() &&
                 keyOf(c.lines[i]).compare(key, Qt::CaseInsensitive) == 0) {
            // The next line moves up to index i, so i must not advance.
            c.lines.removeAt(i);
            removed = true;
            continue;
        }
        ++i;
    }
    return !removed || save(c);
}

bool IniFile::restrictToOwner() const
{
    return QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace notella
