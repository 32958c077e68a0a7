#pragma once
// The spelling seam: a dictionary engine behind a small interface, and the
// rules that decide which words of a paragraph need the user's attention.
// The rules live here, beside the interface, so that the live marking and the
// interactive dialog can never disagree about a word.

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace notella
{

// The checker's options, one for each option of the former component's default set.
struct SpellOptions {
    bool liveSpelling = true;        // mark misspelled words while typing
    bool liveCorrect = true;         // correct DUal caps while typing
    bool ignoreNumbers = true;       // words with digits are never marked
    bool ignoreInternet = true;      // web and e-mail addresses are never marked
    bool ignoreAbbreviations = true; // known abbreviations and short all-capital words are never marked
    bool flagRepeated = true;        // "die die": the second word is marked
    bool flagDualCaps = true;        // "HAllo" is marked and offered as "Hallo"

    bool operator==(const SpellOptions &) const = default;
};

class SpellChecker : public QObject
{
    Q_OBJECT
public:
    explicit SpellChecker(QObject *parent = nullptr);
    ~SpellChecker() override;

    // false when no dictionary could be loaded; then every word counts as correct.
    virtual bool isAvailable() const = 0;
    // Accepted by the dictionary, the user's words or the session's ignore list.
    bool isCorrect(const QString &word) const;
    virtual QStringList suggestions(const QString &word) const = 0;
    // Adds the word to the user's words for this and later runs; false when it
    // could not be stored (it is still accepted for this run).
    virtual bool addUserWord(const QString &word) = 0;
    // Accepts the word (and its repetition) until the program ends.
    void ignoreWord(const QString &word);
    bool isIgnored(const QString &word) const { return m_ignored.contains(word); }

    const SpellOptions &options() const { return m_options; }
    void setOptions(const SpellOptions &options);

    // Whether checking can go ahead. The first call that finds no dictionary
    // tells the user, once for the life of this checker (the program keeps one).
    bool ensureAvailable();

signals:
    // Accepted words or options changed: existing marks are out of date.
    void changed();

protected:
    // The engine's verdict on one word, without the session's ignore list.
    virtual bool lookUp(const QString &word) const = 0;

private:
    SpellOptions m_options;
    QSet<QString> m_ignored;
    bool m_noticeShown = false;
};

struct SpellIssue {
    enum class Kind { Misspelled, Repeated, DualCaps };
    Kind kind = Kind::Misspelled;
    qsizetype start = 0; // in the paragraph's text
    qsizetype length = 0;
    QString word;
};

// The words of one paragraph that the checker's options want marked, in text order.
QList<SpellIssue> findSpellIssues(QStringView text, const SpellChecker &checker);
// What to offer for an issue: the corrected capitals first for DUal caps,
// nothing for a repetition (the fix is to delete it).
QStringList suggestionsFor(const SpellIssue &issue, const SpellChecker &checker);

// "HAllo" -> true: two capitals, then small letters only.
bool isDualCaps(QStringView word);
// "HAllo" -> "Hallo".
QString fixDualCaps(const QString &word);

} // namespace notella
