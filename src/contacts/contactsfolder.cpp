/*
 * Reads vCard files into a list of contacts with flat, named properties and hands them out by
 * position. Logon() finds the files, has each one parsed and maps every card through
 * ContactItem::fromVCard(), which chooses one address, one phone and one fax number for each of
 * the business and home sides. The first file that fails ends the reading and is represented by
 * one extra item behind the good ones. Count() and Item() only report what the last Logon() left
 * behind.
 */
#include "contactsfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace notella
{

namespace
{

// One line for a field of the letter: line breaks inside a street become ", ".
QString oneLine(QString text)
{
    // Windows line ends are unified before the split. "Hof 3\r\n\r\n Weg 1 " becomes "Hof 3, Weg
    // 1".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList parts = text.split(u'\n', Qt::SkipEmptyParts);
    for (QString &p : parts)
        p = p.trimmed();
    // SkipEmptyParts does not catch a line of blanks only; it is empty only after trimming, so it
    // is removed here.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

// Cards may leave out trailing components, so an index past the end reads as empty text.
QString component(const QStringList &parts, int index)
{
    return index < parts.size() ? oneLine(parts[index]) : QString();
}

bool isPreferred(const VCardProperty &p)
{
    if (p.hasType(QStringLiteral("PREF")))
        return true;
    // The mark comes either as a type or as a parameter of its own. Only the presence of the
    // parameter counts, not its value.
    for (const auto &[key, value] : p.params)
        if (key == u"PREF")
            return true;
    return false;
}

enum class Place { Business, Home, None };

// WORK and HOME decide; an address or number without either belongs to the
// home side, because the private contact is the usual case of a phone book.
Place placeOf(const VCardProperty &p)
{
    // WORK is tested first, so an entry marked with both types goes to the business side.
    if (p.hasType(QStringLiteral("WORK")))
        return Place::Business;
    if (p.hasType(QStringLiteral("HOME")))
        return Place::Home;
    return Place::None;
}

// First of each kind wins, one marked as preferred over one that is not;
// a typed entry over an untyped one.
struct Pick {
    // Points into the card's property list, so a Pick may be used only while that card exists and
    // its list is unchanged.
    const VCardProperty *prop = nullptr;
    int rank = -1;
    void offer(const VCardProperty &p, int r)
    {
        // The strict comparison keeps the earlier of two equal entries, and the starting rank of
        // -1 lets even rank 0 win against nothing.
        if (r > rank) {
            prop = &p;
            rank = r;
        }
    }
};

// VOICE, or nothing but the place: cell phones, pagers and the like have no field in the letter.
bool isVoice(const VCardProperty &p)
{
    const QStringList types = p.types();
    if (types.contains(QStringLiteral("VOICE")))
        return true;
    for (const QString &t : types)
        if (t != u"WORK" && t != u"HOME" && t != u"PREF")
            return false;
    return true;
}

QString telNumber(const VCardProperty &p)
{
    QString v = p.text().trimmed();
    if (v.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
        v = v.mid(4);
    return v;
}

} // namespace

ContactItem ContactItem::fromVCard(const VCard &card)
{
    ContactItem item;
    QString first;
    QString last;
    if (const VCardProperty *n = card.first(QStringLiteral("N"))) {
        const QStringList parts = n->components();
        last = component(parts, 0);
        first = component(parts, 1);
        item.setProperty(QStringLiteral("Title"), component(parts, 3));
    }
    // The formatted name serves only when N gives neither part. It goes undivided into LastName,
    // and FirstName stays empty.
    if (first.isEmpty() && last.isEmpty())
        if (const VCardProperty *fn = card.first(QStringLiteral("FN")))
            last = oneLine(fn->text());
    item.setProperty(QStringLiteral("FirstName"), first);
    item.setProperty(QStringLiteral("LastName"), last);
    if (const VCardProperty *org = card.first(QStringLiteral("ORG")))
        item.setProperty(QStringLiteral("CompanyName"), component(org->components(), 0));

    // Index 0 is the business side and 1 the home side, in the same order as `sides` below.
    Pick adr[2];
    Pick voice[2];
    Pick fax[2];
    for (const VCardProperty &p : card.properties) {
        const Place place = placeOf(p);
        const int side = place == Place::Business ? 0 : 1;
        // Ranks run from 0 to 3: untyped, untyped but preferred, typed, typed and preferred. On
        // the home side a plain HOME number (2) thus beats a preferred one without a place (1).
        const int rank = (place == Place::None ? 0 : 2) + (isPreferred(p) ? 1 : 0);
        if (p.name == u"ADR") {
            adr[side].offer(p, rank);
        } else if (p.name == u"TEL") {
            // FAX is tested before voice, so a number carrying both types is taken as a fax number
            // only.
            if (p.hasType(QStringLiteral("FAX")))
                fax[side].offer(p, rank);
            else if (isVoice(p))
                voice[side].offer(p, rank);
        }
    }
    const QString sides[2] = {QStringLiteral("Business"), QStringLiteral("Home")};
    for (int s = 0; s < 2; ++s) {
        if (adr[s].prop) {
            // PO box; extended address; street; city; region; postal code; country
            const QStringList parts = adr[s].prop->components();
            item.setProperty(sides[s] + QStringLiteral("AddressStreet"), component(parts, 2));
            item.setProperty(sides[s] + QStringLiteral("AddressCity"), component(parts, 3));
            item.setProperty(sides[s] + QStringLiteral("AddressPostalCode"), component(parts, 5));
        }
        if (voice[s].prop)
            item.setProperty(sides[s] + QStringLiteral("TelephoneNumber"), telNumber(*voice[s].prop));
        if (fax[s].prop)
            item.setProperty(sides[s] + QStringLiteral("FaxNumber"), telNumber(*fax[s].prop));
    }
    return item;
}

QString ContactsFolder::defaultLocation()
{
    return QDir::homePath() + QStringLiteral("/.local/share/contacts");
}

// Only "~" alone or "~/" at the start is expanded; a text such as "~other" is used as it stands.
// mid(1) keeps the slash, so "~/adr" becomes the home path plus "/adr".
QString ContactsFolder::locationFromSetting(const QString &setting)
{
    const QString s = setting.trimmed();
    if (s.isEmpty())
        return defaultLocation();
    if (s == u'~' || s.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + s.mid(1);
    return s;
}

bool ContactsFolder::Logon()
{
    // Everything from an earlier call is dropped first, so a repeated Logon() does not double the
    // contacts.
    m_items.clear();
    m_broken = false;
    m_error.clear();

    const QFileInfo info(m_location);
    QStringList files;
    if (info.isDir()) {
        // Unreadable files are listed too, so that they stop the import where they stand.
        QDirIterator it(m_location, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive))
                files.append(f);
        }
        // The iterator promises no order. Sorting makes each run read the files alike and settles
        // which contacts come before a broken file.
        std::sort(files.begin(), files.end());
    } else if (info.exists()) {
        // A single file is accepted whatever its suffix.
        files.append(m_location);
    } else {
        m_error = QStringLiteral("%1 fehlt").arg(m_location);
        return false;
    }

    for (const QString &name : std::as_const(files)) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            // Still returns true, because the location exists; the failure shows up later, when
            // Item() is asked for the extra item.
            m_broken = true;
            m_error = QStringLiteral("%1: %2").arg(name, f.errorString());
            return true;
        }
        const QByteArray data = f.readAll();
        QList<VCard> cards;
        QString why;
        const bool ok = readVCards(data, cards, &why);
        // Cards handed over before a parse error are kept, so this loop runs before ok is
        // examined.
        for (const VCard &c : std::as_const(cards))
            m_items.append(ContactItem::fromVCard(c));
        if (!ok) {
            m_broken = true;
            m_error = QStringLiteral("%1: %2").arg(name, why);
            return true;
        }
    }
    return true;
}

// The extra item of a broken file needs no case of its own: with three good cards Count() is 4,
// and Item(4) lies past the list.
std::optional<ContactItem> ContactsFolder::Item(int index) const
{
    if (index < 1 || index > m_items.size())
        return std::nullopt;
    return m_items[index - 1];
}

} // namespace notella
