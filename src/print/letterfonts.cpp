#include "letterfonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace notella
{

namespace
{
// Faces Debian ships with the widths of a Windows font, by the Windows name.
QString metricCompatibleFace(const QString &name)
{
    static const struct {
        const char16_t *windows;
        const char16_t *debian;
    } faces[] = {
        {u"Arial", u"Liberation Sans"},
        {u"Times New Roman", u"Liberation Serif"},
        {u"Courier New", u"Liberation Mono"},
        {u"Calibri", u"Carlito"},
    };
    for (const auto &f : faces) {
        if (name.compare(QString::fromUtf16(f.windows), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(f.debian);
    }
    return {};
}

// Wine's Tahoma marks its typographic metrics as the ones to space lines
// with (1.0 em), while Windows spaces Tahoma by its ascent and descent
// (1.207 em), the pitch the designs were drawn with. Clearing that mark in
// the font's OS/2 table makes the font system use ascent and descent too.
// Glyphs and widths stay as they are; the file on disk is not touched.
QByteArray withWindowsLineSpacing(QByteArray font)
{
    const auto u16 = [&](qsizetype at) {
        return at + 2 <= font.size() ? (quint16(quint8(font[at])) << 8) | quint8(font[at + 1]) : 0;
    };
    const auto u32 = [&](qsizetype at) { return (quint32(u16(at)) << 16) | u16(at + 2); };
    const int tables = u16(4);
    for (int i = 0; i < tables; ++i) {
        const qsizetype entry = 12 + 16 * qsizetype(i);
        if (entry + 16 > font.size())
            break;
        if (font.mid(entry, 4) != "OS/2")
            continue;
        const qsizetype selection = qsizetype(u32(entry + 8)) + 62; // fsSelection
        if (selection + 2 <= font.size())
            font[selection + 1] = char(quint8(font[selection + 1]) & ~0x80); // USE_TYPO_METRICS
        break;
    }
    return font;
}
} // namespace

QStringList registerLetterFonts(const QStringList &folders)
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return {};
    const QStringList where =
        folders.isEmpty() ? QStringList{QStringLiteral("/usr/share/wine/fonts")} : folders;
    QStringList added;
    for (const QString &folder : where) {
        for (const QString &file : {QStringLiteral("tahoma.ttf"), QStringLiteral("tahomabd.ttf")}) {
            QFile source(QDir(folder).filePath(file));
            if (!source.open(QIODevice::ReadOnly))
                continue;
            const int id =
                QFontDatabase::addApplicationFontFromData(withWindowsLineSpacing(source.readAll()));
            if (id >= 0)
                added << QFontDatabase::applicationFontFamilies(id);
        }
    }
    added.removeDuplicates();
    return added;
}

QString printedFontFamily(const QString &name)
{
    QFont font(name);
    font.setStyleStrategy(QFont::PreferOutline);
    return QFontInfo(font).family();
}

QString fontSubstituteNote(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QString printed = printedFontFamily(name);
    if (printed.compare(name, Qt::CaseInsensitive) == 0)
        return {};
    if (printed.compare(metricCompatibleFace(name), Qt::CaseInsensitive) == 0)
        return QStringLiteral("„%1“ wird in der maßgleichen Schrift „%2“ gedruckt.").arg(name, printed);
    return QStringLiteral("Die Schriftart „%1“ ist nicht installiert; gedruckt wird in „%2“.")
        .arg(name, printed);
}

} // namespace notella
