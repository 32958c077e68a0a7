#pragma once
// The spell checker on Hunspell with the German dictionary. The dictionary is
// taken from "Woerterbuecher" in the program folder when one is there (de_DE),
// otherwise from the system's dictionary folders; the user's own words live in
// "Woerterbuecher/Benutzer.dic" (one word a line, UTF-8).

#include "spellchecker.h"

#include <memory>
#include <QHash>
#include <QStringConverter>

class Hunspell;

namespace notella
{

class HunspellChecker : public SpellChecker
{
    Q_OBJECT
public:
    // programFolder holds "Woerterbuecher"; systemFolders are searched after it.
    explicit HunspellChecker(const QString &programFolder,
                             const QStringList &systemFolders = defaultSystemFolders(),
                             QObject *parent = nullptr);
    ~HunspellChecker() override;

    static QStringList defaultSystemFolders();

    bool isAvailable() const override { return m_hunspell != nullptr; }
    QStringList suggestions(const QString &word) const override;
    bool addUserWord(const QString &word) override;

    // The .dic file in use; empty when none was found.
    QString dictionaryPath() const { return m_dictionaryPath; }
    QString userWordsPath() const { return m_userWordsPath; }

protected:
    bool lookUp(const QString &word) const override;

private:
    bool encode(const QString &word, std::string *bytes) const;
    QString decode(const std::string &bytes) const;
    void loadUserWords();

    std::unique_ptr<Hunspell> m_hunspell;
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    QString m_dictionaryPath;
    QString m_userWordsPath;
    QStringList m_userWords;
    // A keystroke re-checks a whole paragraph; most of its words were seen before.
    mutable QHash<QString, bool> m_cache;
};

} // namespace notella
