/*
 * Reads an update page and works out what follows from it: whether the offered version is newer,
 * what the download is to be called and how it is started. Bytes go through decodeUpdatePage, and
 * the text then through parseUpdatePage, which hands each line to readLine to fill an UpdatePage.
 * The functions keep no state between calls, and bad input leads to empty fields, zeros or false
 * instead of an error.
 */
#include "updatepage.h"

#include "updateaddress.h"

#include <QProcess>
#include <QStringDecoder>

#include <array>

namespace notella
{
namespace
{

struct Tag {
    QStringView name;
    QString UpdatePage::*member;
};

// The position in this table is also the index into the seen array, so a new tag needs just one
// more entry and the larger array size.
const std::array<Tag, 8> kTags{{
    {u"mxProduct", &UpdatePage::product},
    {u"mxVersion", &UpdatePage::version},
    {u"mxEmail", &UpdatePage::email},
    {u"mxAuthor", &UpdatePage::author},
    {u"mxDownload", &UpdatePage::download},
    {u"mxClientSideName", &UpdatePage::clientSideName},
    {u"mxRunParameters", &UpdatePage::runParameters},
    {u"mxRedirection", &UpdatePage::redirection},
}};

// Takes at most one value from a line. From META NAME="mxVersion" CONTENT="6.8" it stores 6.8 in
// version. A line without a complete quoted value leaves its tag unseen, so a later line can still
// supply it.
void readLine(QStringView line, UpdatePage &page, std::array<bool, kTags.size()> &seen)
{
    static constexpr QStringView marker = u"META NAME=\"";
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return;
    const qsizetype nameStart = at + marker.size();
    const qsizetype nameEnd = line.indexOf(u'"', nameStart);
    if (nameEnd < 0)
        return;
    const QStringView name = line.sliced(nameStart, nameEnd - nameStart);
    for (std::size_t i = 0; i < kTags.size(); ++i) {
        if (name != kTags[i].name)
            continue;
        if (seen[i])
            return;
        static constexpr QStringView content = u"CONTENT=";
        const qsizetype c = line.indexOf(content, nameEnd + 1, Qt::CaseInsensitive);
        if (c < 0)
            return;
        // Points just behind the opening quote. If the line ends right after CONTENT=, this is
        // size + 1, and the size test must come first to keep the index below in range.
        const qsizetype valueStart = c + content.size() + 1;
        if (valueStart > line.size() || line[valueStart - 1] != u'"')
            return;
        const qsizetype valueEnd = line.indexOf(u'"', valueStart);
        if (valueEnd < 0)
            return;
        page.*kTags[i].member = line.sliced(valueStart, valueEnd - valueStart).trimmed().toString();
        seen[i] = true;
        return;
    }
}

// A part's value as a digit string without leading zeros, so that numbers of
// any length compare exactly.
QStringView numberOf(QStringView part)
{
    // "007" becomes "7", while an empty part or "7b" becomes "0". One digit is always kept, so
    // "000" gives "0".
    part = part.trimmed();
    if (part.isEmpty())
        return u"0";
    for (QChar c : part)
        if (c < u'0' || c > u'9')
            return u"0";
    while (part.size() > 1 && part.front() == u'0')
        part = part.sliced(1);
    return part;
}

int compareNumbers(QStringView a, QStringView b)
{
    // Without leading zeros the longer number is the larger one, so 10 beats 9; equal lengths
    // compare digit by digit.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// Refuses separators, colons and the two dot names, so that an accepted name cannot lead to
// another folder.
bool isPlainFileName(QStringView name)
{
    if (name.isEmpty() || name.size() > 255 || name == u"." || name == u"..")
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

} // namespace

QString programVersion()
{
    return QStringLiteral("6.7");
}

QString shippedUpdatePageAddress()
{
    return QString::fromUtf16(NOTELLA_UPDATE_URL).trimmed();
}

QUrl updatePageAddress(const QString &configured)
{
    const QString text = configured.trimmed();
    return QUrl(text.isEmpty() ? shippedUpdatePageAddress() : text);
}

QString decodeUpdatePage(QByteArrayView bytes)
{
    // A page declared as UTF-8 also goes on to the check below, so wrongly labelled Latin-1 text
    // still becomes readable.
    if (const auto declared = QStringConverter::encodingForHtml(bytes);
        declared && *declared != QStringConverter::Utf8) {
        QStringDecoder decoder(*declared);
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    // Storing the result in a QString carries out the decoding, so the error state can be asked
    // for only afterwards.
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes.data(), bytes.size());
}

UpdatePage parseUpdatePage(QStringView page)
{
    UpdatePage result;
    std::array<bool, kTags.size()> seen{};
    qsizetype pos = 0;
    while (pos < page.size()) {
        qsizetype end = pos;
        // Either character ends a line; CR LF thus yields an extra empty line, which holds no tag.
        while (end < page.size() && page[end] != u'\n' && page[end] != u'\r')
            ++end;
        readLine(page.sliced(pos, end - pos), result, seen);
        pos = end + 1;
    }
    return result;
}

bool isNewerVersion(QStringView own, QStringView offered)
{
    const QList<QStringView> ownParts = own.split(u'.');
    const QList<QStringView> offeredParts = offered.split(u'.');
    // For an own version 6.7, an offered 6.10 is newer because 10 beats 7, while 6.7.1 is not, as
    // its third part is not looked at. Missing offered parts count as 0, so 6 is older.
    for (qsizetype i = 0; i < ownParts.size(); ++i) {
        const QStringView mine = numberOf(ownParts[i]);
        const QStringView theirs = i < offeredParts.size() ? numberOf(offeredParts[i]) : QStringView(u"0");
        if (const int c = compareNumbers(theirs, mine); c != 0)
            return c > 0;
    }
    return false;
}

QString clientFileName(const UpdatePage &page, const QUrl &download)
{
    // A name given by the page but not usable yields empty text; the address is not tried in its
    // place.
    if (!page.clientSideName.isEmpty())
        return isPlainFileName(page.clientSideName) ? page.clientSideName : QString();
    const QString fromAddress = download.fileName();
    return isPlainFileName(fromAddress) ? fromAddress : QString();
}

UpdateLaunch updateLaunchCommand(const QString &file, const QString &runParameters)
{
    // Only the parameters are split, with quoted text kept together; the file path stays whole
    // even if it contains spaces.
    return {file, QProcess::splitCommand(runParameters)};
}

} // namespace notella
