#pragma once
// The desktop's contacts folder, read from vCard files, offering what the
// import needs of a mail program's contacts: log on, the folder's items and
// their count, and an item's named properties (CompanyName, FirstName,
// BusinessAddressCity, HomeFaxNumber, ...).

#include "vcard.h"

#include <optional>
#include <QHash>
#include <QList>
#include <QString>

namespace notella
{

class ContactItem
{
public:
    // Property names compare without regard to letter case; a property the card
    // does not fill reads as empty text.
    QString property(const QString &name) const { return m_props.value(name.toLower()); }
    void setProperty(const QString &name, const QString &value) { m_props.insert(name.toLower(), value); }

    // The mapping of one card's fields to the item's properties.
    static ContactItem fromVCard(const VCard &card);

private:
    QHash<QString, QString> m_props;
};

class ContactsFolder
{
public:
    // `location`: a folder (every .vcf file in it and its sub-folders, in name
    // order) or one .vcf file holding many cards.
    explicit ContactsFolder(QString location) : m_location(std::move(location)) {}

    // The folder the desktop keeps personal contacts in: ~/.local/share/contacts.
    static QString defaultLocation();
    // The setting's value, or the default when the setting is empty.
    static QString locationFromSetting(const QString &setting);

    // Reads the cards; false when the folder or file does not exist. A file that
    // cannot be read or a card that cannot be parsed becomes an item whose
    // properties cannot be read; the cards before it stay usable.
    bool Logon();
    int Count() const { return int(m_items.size()) + (m_broken ? 1 : 0); }
    // 1-based like the mail program's collection; nothing for the unreadable item
    // and for an index out of range.
    std::optional<ContactItem> Item(int index) const;

    const QString &location() const { return m_location; }
    // Why the item after the last good one could not be read.
    const QString &errorText() const { return m_error; }

private:
    QString m_location;
    QList<ContactItem> m_items;
    bool m_broken = false;
    QString m_error;
};

} // namespace notella
