/*
 * Builds the salutation texts offered for a letter as plain string lists. Both functions depend on
 * nothing but their arguments and return a fresh list, so they share no state and can be called in
 * any order. The order of the literals is the order of the returned items, and nothing sorts or
 * filters them.
 */
#include "salutation.h"

namespace notella
{

QStringList defaultSalutations()
{
    return {QStringLiteral("Sehr geehrte Damen und Herren,"), QStringLiteral("Sehr geehrte Frau,"),
            QStringLiteral("Sehr geehrter Herr,")};
}

QStringList salutationList(const QString &formOfAddress, const QString &name)
{
    // N is the name as entered, F the part before its first blank, L the part
    // after it; without a blank F is empty and L the whole name.
    const QString &n = name;
    // Only the first blank splits: "Anna Maria Muster" gives F "Anna" and L "Maria Muster".
    const qsizetype blank = n.indexOf(u' ');
    const QString f = blank < 0 ? QString() : n.left(blank);
    const QString l = blank < 0 ? n : n.mid(blank + 1);

    QStringList lines;
    // The comparison is exact, so "frau" or "Herr " with a trailing blank matches neither branch
    // and leaves lines empty.
    if (formOfAddress == u"Frau" || formOfAddress == u"Herr") {
        const bool frau = formOfAddress == u"Frau";
        const QString sehr =
            frau ? QStringLiteral("Sehr geehrte Frau ") : QStringLiteral("Sehr geehrter Herr ");
        const QString hallo = frau ? QStringLiteral("Hallo Frau ") : QStringLiteral("Hallo Herr ");
        const QString lieb = frau ? QStringLiteral("Liebe Frau ") : QStringLiteral("Lieber Herr ");
        const QString wert = frau ? QStringLiteral("Werte Frau ") : QStringLiteral("Werter Herr ");
        // No line carries its comma yet; the loop at the end appends it to each.
        lines = {sehr + n,
                 sehr + l,
                 hallo + n,
                 hallo + l,
                 lieb + n,
                 lieb + l,
                 wert + n,
                 wert + l,
                 QStringLiteral("Hallo ") + f,
                 QStringLiteral("Hallo ") + n,
                 n,
                 l,
                 f};
    } else if (formOfAddress.isEmpty()) {
        // Without a form of address both genders are offered, 22 lines instead of 13.
        lines = {QStringLiteral("Sehr geehrte Frau ") + n,
                 QStringLiteral("Sehr geehrter Herr ") + n,
                 QStringLiteral("Sehr geehrte Frau ") + l,
                 QStringLiteral("Sehr geehrter Herr ") + l,
                 QStringLiteral("Hallo Frau ") + n,
                 QStringLiteral("Hallo Herr ") + n,
                 QStringLiteral("Hallo ") + f,
                 QStringLiteral("Hallo ") + l,
                 QStringLiteral("Hallo ") + n,
                 QStringLiteral("Hallo Frau ") + l,
                 QStringLiteral("Hallo Herr ") + l,
                 QStringLiteral("Liebe Frau ") + n,
                 QStringLiteral("Lieber Herr ") + n,
                 QStringLiteral("Liebe Frau ") + l,
                 QStringLiteral("Lieber Herr ") + l,
                 QStringLiteral("Werte Frau ") + n,
                 QStringLiteral("Werter Herr ") + n,
                 QStringLiteral("Werte Frau ") + l,
                 QStringLiteral("Werter Herr ") + l,
                 n,
                 l,
                 f};
    }

    // The general salutation has its comma already and comes first, so the list has one item even
    // when no branch applied.
    QStringList items{QStringLiteral("Sehr geehrte Damen und Herren,")};
    for (const QString &line : std::as_const(lines))
        items << line + u',';
    return items;
}

} // namespace notella
