#pragma once
// Reading vCard files (versions 2.1, 3.0 and 4.0): folded lines, quoted-printable
// values, character sets, and files that hold many cards.

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace notella
{

struct VCardProperty {
    QString group;                         // "item1" of "item1.TEL", else empty
    QString name;                          // upper case: "N", "ADR", "TEL"
    QList<QPair<QString, QString>> params; // names upper case, values as written (quotes removed)
    QString value;                         // decoded text, backslash escapes still in place

    // Every TYPE value in upper case, including the bare parameters of 2.1 ("WORK;FAX").
    QStringList types() const;
    bool hasType(const QString &type) const { return types().contains(type); }
    // The value split at unescaped semicolons, each part unescaped (N, ADR, ORG).
    QStringList components() const;
    // The whole value unescaped.
    QString text() const;
};

struct VCard {
    QString version;
    QList<VCardProperty> properties;

    // The first property of that name (upper case), or nullptr.
    const VCardProperty *first(const QString &name) const;
};

// Reads every card of one file's bytes. A card that cannot be read stops the
// reading: `cards` keeps the cards before it, `error` says where and why, and
// the result is false.
bool readVCards(QByteArrayView data, QList<VCard> &cards, QString *error = nullptr);

// Undoes vCard escapes: \n \N \, \; \: \\.
QString unescapeVCardText(QStringView text);

} // namespace notella
