/*
 * Splits a text into words and reports those that are misspelled, repeated or begin with two
 * capitals. findSpellIssues() cuts the text at white space, skips chunks that look like internet
 * addresses if asked to, and passes the words of the others to a lambda that carries the previous
 * word along. SpellChecker adds ignored words and options on top of lookUp(), and emits changed()
 * when either really changes. suggestionsFor() then turns one finding into proposals.
 */
#include "spellchecker.h"

#include "dialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace notella
{

SpellChecker::SpellChecker(QObject *parent) : QObject(parent) {}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::isCorrect(const QString &word) const
{
    return m_ignored.contains(word) || lookUp(word);
}

void SpellChecker::ignoreWord(const QString &word)
{
    if (word.isEmpty() || m_ignored.contains(word))
        return;
    m_ignored.insert(word);
    emit changed();
}

void SpellChecker::setOptions(const SpellOptions &options)
{
    if (options == m_options)
        return;
    m_options = options;
    emit changed();
}

bool SpellChecker::ensureAvailable()
{
    if (isAvailable())
        return true;
    if (!m_noticeShown) {
        // Set before the dialog opens, so a call arriving while it is open does not bring up a
        // second one.
        m_noticeShown = true;
        dialogs().information(u"Rechtschreibprüfung"_s, u"Das deutsche Wörterbuch wurde nicht gefunden. Die "
                                                        u"Rechtschreibprüfung ist ausgeschaltet."_s);
    }
    return false;
}

namespace
{

bool isWordChar(QChar c)
{
    // Combining marks count, so an umlaut stored as letter plus mark does not split its word.
    return c.isLetterOrNumber() || c.isMark();
}

// Inside a word only: "E-Mail", "z.B", "Ende.Anfang" stay one word for the
// dictionary, whose break rules know how to check them.
bool isConnector(QChar c)
{
    return c == u'-' || c == u'.';
}

bool hasDigit(QStringView word)
{
    for (QChar c : word)
        if (c.isDigit())
            return true;
    return false;
}

bool isAllSpace(QStringView s)
{
    for (QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

// Quotes and brackets around an address, and the sentence mark after it.
QStringView stripPunctuation(QStringView s)
{
    static const QString opening = u"([{<\"'„“‚‘»«›‹"_s;
    static const QString closing = u")]}>\"'“”‘’«»‹›.,;:!?"_s;
    while (!s.isEmpty() && opening.contains(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && closing.contains(s.back()))
        s.chop(1);
    return s;
}

bool isBareDomain(QStringView s)
{
    static const QStringList topLevel = {u"de"_s, u"com"_s, u"org"_s,  u"net"_s, u"at"_s,
                                         u"ch"_s, u"eu"_s,  u"info"_s, u"biz"_s, u"io"_s};
    const qsizetype lastDot = s.lastIndexOf(u'.');
    // A dot at index 0 has no name before it, so ".de" is no domain.
    if (lastDot <= 0 || !topLevel.contains(s.sliced(lastDot + 1)))
        return false;
    // Lower-case ASCII only, so that a missing blank after a sentence ("Ende.De") still gets checked.
    for (QChar c : s)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'))
            return false;
    return true;
}

bool isInternetAddress(QStringView s)
{
    if (s.contains(u"://") || s.startsWith(u"www.", Qt::CaseInsensitive) ||
        s.startsWith(u"mailto:", Qt::CaseInsensitive))
        return true;
    const qsizetype at = s.indexOf(u'@');
    if (at > 0) {
        const qsizetype dot = s.indexOf(u'.', at + 2);
        if (dot > 0 && dot < s.size() - 1)
            return true;
    }
    return isBareDomain(s);
}

// "ADAC", "EU": names and acronyms the dictionary cannot list completely.
bool isShortAllCaps(QStringView word)
{
    if (word.size() < 2 || word.size() > 5)
        return false;
    for (QChar c : word)
        if (!c.isLetter() || !c.isUpper())
            return false;
    return true;
}

bool isAcceptable(const QString &word, bool followedByDot, const SpellChecker &checker)
{
    // Comes first because the branch for a following dot looks up another spelling, the word with
    // its dot and not the word itself.
    if (checker.isIgnored(word))
        return true;
    if (checker.options().ignoreAbbreviations) {
        if (isShortAllCaps(word))
            return true;
        // The dictionary lists abbreviations with their dot ("usw.") and
        // accepts an ordinary word with a sentence's full stop as well.
        if (followedByDot)
            return checker.isCorrect(word + u'.');
    }
    return checker.isCorrect(word);
}

} // namespace

bool isDualCaps(QStringView word)
{
    // Needs a third letter, so "EU" is left alone; "HAllo" matches, and "ADAC" fails at the
    // lower-case test.
    if (word.size() < 3 || !word[0].isUpper() || !word[1].isUpper())
        return false;
    for (QChar c : word.sliced(2))
        if (!c.isLower())
            return false;
    return true;
}

QString fixDualCaps(const QString &word)
{
    return word.left(1) + word.mid(1).toLower();
}

QList<SpellIssue> findSpellIssues(QStringView text, const SpellChecker &checker)
{
    QList<SpellIssue> issues;
    const SpellOptions &options = checker.options();
    const qsizetype n = text.size();
    // The previous word, lower case, for repetitions; empty after a number or an address.
    QString previous;
    qsizetype previousEnd = -1;

    auto checkWord = [&](qsizetype start, qsizetype end) {
        const QString word = text.sliced(start, end - start).toString();
        // Only white space may lie between the two: "das das" counts as a repetition, "das, das"
        // does not.
        const bool adjacent = previousEnd >= 0 && start > previousEnd &&
                              isAllSpace(text.sliced(previousEnd, start - previousEnd));
        const QString lower = word.toLower();
        const bool repeated = adjacent && lower == previous;
        previousEnd = end;
        previous = lower;
        // The previous word is cleared even when numbers are checked, so "10 10" is not reported
        // as repeated; a word is never empty and cannot equal the cleared value.
        if (hasDigit(word)) {
            previous.clear();
            if (options.ignoreNumbers)
                return;
        }
        const bool followedByDot = end < n && text[end] == u'.';
        // At most one issue per word: a repetition is reported only for an acceptable word, and
        // the dual capitals kind only for one that is rejected.
        if (!isAcceptable(word, followedByDot, checker)) {
            const auto kind = options.flagDualCaps && isDualCaps(word) ? SpellIssue::Kind::DualCaps
                                                                       : SpellIssue::Kind::Misspelled;
            issues.append({kind, start, end - start, word});
        } else if (options.flagRepeated && repeated && !checker.isIgnored(word)) {
            issues.append({SpellIssue::Kind::Repeated, start, end - start, word});
        }
    };

    qsizetype i = 0;
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        qsizetype chunkEnd = i;
        while (chunkEnd < n && !text[chunkEnd].isSpace())
            ++chunkEnd;
        // Tested on the whole chunk before it is split, since word splitting would cut an address
        // at "@" or "/".
        if (options.ignoreInternet && isInternetAddress(stripPunctuation(text.sliced(i, chunkEnd - i)))) {
            previous.clear();
            i = chunkEnd;
            continue;
        }
        qsizetype j = i;
        while (j < chunkEnd) {
            if (!isWordChar(text[j])) {
                ++j;
                continue;
            }
            const qsizetype start = j;
            // A connector joins only when a word character follows: "z.B." gives the word "z.B"
            // with the last dot left over for checkWord to see, and "a--b" gives two words.
            while (j < chunkEnd && (isWordChar(text[j]) ||
                                    (isConnector(text[j]) && j + 1 < chunkEnd && isWordChar(text[j + 1]))))
                ++j;
            checkWord(start, j);
        }
        i = chunkEnd;
    }
    return issues;
}

QStringList suggestionsFor(const SpellIssue &issue, const SpellChecker &checker)
{
    switch (issue.kind) {
    case SpellIssue::Kind::Repeated:
        return {};
    case SpellIssue::Kind::DualCaps: {
        QStringList result = checker.suggestions(issue.word);
        const QString fixed = fixDualCaps(issue.word);
        // Removed and then put in front, so that the corrected capitals come first and only once;
        // if the checker rejects them they are not offered.
        result.removeAll(fixed);
        if (checker.isCorrect(fixed))
            result.prepend(fixed);
        return result;
    }
    case SpellIssue::Kind::Misspelled:
        break;
    }
    return checker.suggestions(issue.word);
}

} // namespace notella
