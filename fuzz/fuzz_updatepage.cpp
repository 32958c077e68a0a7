// The update page comes from a web server: the tag reader and the version
// compare must never crash or hang, and what they read must be consistent.

#include "updatepage.h"

#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void require(bool condition)
{
    if (!condition)
        std::abort();
}

QList<QString *> valuesOf(notella::UpdatePage &p)
{
    return {&p.product,  &p.version,        &p.email,         &p.author,
            &p.download, &p.clientSideName, &p.runParameters, &p.redirection};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    notella::UpdatePage page = notella::parseUpdatePage(notella::decodeUpdatePage(bytes));

    // A value never spans lines or quotes, and comes trimmed; so the page
    // written back with one tag a line reads to the same values.
    static const char *const names[] = {"mxProduct",  "mxVersion",        "mxEmail",         "mxAuthor",
                                        "mxDownload", "mxClientSideName", "mxRunParameters", "mxRedirection"};
    QString rebuilt;
    const QList<QString *> values = valuesOf(page);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString &v = *values[i];
        require(!v.contains(u'\n') && !v.contains(u'\r') && !v.contains(u'"') && v == v.trimmed());
        rebuilt += QStringLiteral("<META NAME=\"%1\" CONTENT=\"%2\">\n").arg(QLatin1String(names[i]), v);
    }
    require(notella::parseUpdatePage(rebuilt) == page);

    // The compare is a strict order within the own version's parts.
    const QString own = notella::programVersion();
    require(!notella::isNewerVersion(page.version, page.version));
    require(!(notella::isNewerVersion(own, page.version) && notella::isNewerVersion(page.version, own)));

    // The stored file never leaves the temporary folder.
    const QString name = notella::clientFileName(page, QUrl(page.download));
    require(!name.contains(u'/') && !name.contains(u'\\') && name != u".." && name != u".");
    return 0;
}
