/*
 * Finds the Kw for a control word by binary search in one sorted table. The table joins the words
 * from the header's macro list with the names in kSkipped, which all map to the same value.
 */
#include "rtfkeywords.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace Rtf
{

namespace
{

// The views point at string literals, so the table can keep them without copying.
struct Entry {
    std::string_view name;
    Kw kw;
};

// Destinations that hold no document text. The RTF rule is to skip only
// starred unknown destinations and show the text of the others; these are the
// unstarred ones real writers produce, so their text never leaks into a letter.
constexpr std::string_view kSkipped[] = {
    "aftncn",      "aftnsep",    "aftnsepc",   "annotation", "atnauthor",    "atnid",      "atnref",
    "atrfend",     "atrfstart",  "author",     "bkmkend",    "bkmkstart",    "buptim",     "category",
    "comment",     "company",    "creatim",    "datafield",  "docvar",       "doccomm",    "falt",
    "ffdeftext",   "ffentrymcr", "ffexitmcr",  "ffformat",   "ffhelptext",   "ffl",        "ffname",
    "ffstattext",  "filetbl",    "footer",     "footerf",    "footerl",      "footerr",    "footnote",
    "formfield",   "ftncn",      "ftnsep",     "ftnsepc",    "header",       "headerf",    "headerl",
    "headerr",     "hlinkbase",  "info",       "keywords",   "levelnumbers", "lfolevel",   "listname",
    "listpicture", "listtext",   "manager",    "nextfile",   "nonesttables", "nonshppict", "objalias",
    "objclass",    "objdata",    "objname",    "objsect",    "objtime",      "operator",   "panose",
    "pgdsctbl",    "pntext",     "printim",    "private",    "revtbl",       "revtim",     "rsidtbl",
    "rxe",         "shprslt",    "stylesheet", "subject",    "tc",           "template",   "title",
    "txe",         "userprops",  "xe",         "xmlnstbl",
};

std::vector<Entry> makeTable()
{
    // Each listed word becomes one entry: X(par) expands to {"par", Kw::k_par}.
    std::vector<Entry> table = {
#define NOTELLA_RTF_ENTRY(name) {#name, Kw::k_##name},
        NOTELLA_RTF_KEYWORDS(NOTELLA_RTF_ENTRY)
#undef NOTELLA_RTF_ENTRY
    };
    // A name must not stand in both lists: std::sort does not keep the order of equal names, so
    // either entry could be found.
    for (std::string_view name : kSkipped)
        table.push_back({name, Kw::SkipDestination});
    // The lookup below must compare in this same order, or the binary search misses names.
    std::sort(table.begin(), table.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return table;
}

} // namespace

Kw keyword(QByteArrayView name)
{
    // Built on the first call and shared by later ones; C++ makes this initialisation thread-safe.
    static const std::vector<Entry> table = makeTable();
    const std::string_view key(name.data(), size_t(name.size()));
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const Entry &e, std::string_view k) { return e.name < k; });
    // lower_bound stops at the first name not less than the key, so "fontt" lands on "fonttbl" and
    // has to be refused here.
    if (it != table.end() && it->name == key)
        return it->kw;
    return Kw::Unknown;
}

} // namespace Rtf
