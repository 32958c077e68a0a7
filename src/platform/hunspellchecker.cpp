/*
 * Checks words against a Hunspell dictionary and a list of the user's own words. The constructor
 * opens the first dictionary it finds, reads its encoding and only then loads the user's words,
 * because each word is converted to that encoding before Hunspell gets it. Lookups are cached, and
 * adding a new word empties the cache and signals the change. With no dictionary every word passes
 * and there are no suggestions, yet the user's words are still kept and saved.
 */
#include "hunspellchecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <hunspell/hunspell.hxx>

using namespace Qt::Literals::StringLiterals;

namespace notella
{

namespace
{

const QString kDictionaryFolder = u"Woerterbuecher"_s;
const QString kDictionaryName = u"de_DE"_s;
const QString kUserWordsFile = u"Benutzer.dic"_s;
constexpr qsizetype kCacheLimit = 50000;

} // namespace

QStringList HunspellChecker::defaultSystemFolders()
{
#ifdef Q_OS_WIN
    return {};
#else
    return {u"/usr/share/hunspell"_s, u"/usr/local/share/hunspell"_s, u"/usr/share/myspell"_s,
            u"/usr/share/myspell/dicts"_s};
#endif
}

HunspellChecker::HunspellChecker(const QString &programFolder, const QStringList &systemFolders,
                                 QObject *parent)
    : SpellChecker(parent)
{
    const QString ownFolder = QDir(programFolder).filePath(kDictionaryFolder);
    m_userWordsPath = QDir(ownFolder).filePath(kUserWordsFile);

    QStringList folders{ownFolder};
    folders += systemFolders;
    for (const QString &folder : std::as_const(folders)) {
        const QString aff = QDir(folder).filePath(kDictionaryName + u".aff"_s);
        const QString dic = QDir(folder).filePath(kDictionaryName + u".dic"_s);
        // Hunspell needs both files, so a folder with only one of them is passed over and the next
        // is tried.
        if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic))
            continue;
        m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                QFile::encodeName(dic).constData());
        m_dictionaryPath = dic;
        break;
    }
    if (m_hunspell) {
        // The dictionary decides the byte form of every word passed to it.
        const std::string name = m_hunspell->get_dict_encoding();
        m_encoding = QStringConverter::encodingForName(name.c_str()).value_or(QStringConverter::Latin1);
    }
    loadUserWords();
}

// Defined here because unique_ptr needs the complete Hunspell type to delete it, and the header
// only declares it.
HunspellChecker::~HunspellChecker() = default;

bool HunspellChecker::encode(const QString &word, std::string *bytes) const
{
    QStringEncoder encoder(m_encoding);
    const QByteArray encoded = encoder.encode(word);
    // A character the dictionary's code page lacks cannot be in any of its words.
    if (encoder.hasError())
        return false;
    *bytes = encoded.toStdString();
    return true;
}

QString HunspellChecker::decode(const std::string &bytes) const
{
    QStringDecoder decoder(m_encoding);
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool HunspellChecker::lookUp(const QString &word) const
{
    if (!m_hunspell)
        return true;
    const auto cached = m_cache.constFind(word);
    if (cached != m_cache.constEnd())
        return *cached;
    std::string bytes;
    // A word that cannot be encoded counts as wrong without asking Hunspell, and that answer is
    // cached as well.
    const bool correct = encode(word, &bytes) && m_hunspell->spell(bytes);
    // Emptying before the insert keeps the cache at 50000 entries or fewer.
    if (m_cache.size() >= kCacheLimit)
        m_cache.clear();
    m_cache.insert(word, correct);
    return correct;
}

QStringList HunspellChecker::suggestions(const QString &word) const
{
    QStringList result;
    std::string bytes;
    if (!m_hunspell || !encode(word, &bytes))
        return result;
    for (const std::string &s : m_hunspell->suggest(bytes))
        result.append(decode(s));
    return result;
}

void HunspellChecker::loadUserWords()
{
    QFile file(m_userWordsPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(u'\n')) {
        // Trimming also drops the carriage return of a CRLF line end.
        const QString word = line.trimmed();
        if (word.isEmpty() || m_userWords.contains(word))
            continue;
        // Kept even when it cannot be encoded, so that addUserWord() writes it back to the file.
        m_userWords.append(word);
        std::string bytes;
        if (m_hunspell && encode(word, &bytes))
            m_hunspell->add(bytes);
    }
}

bool HunspellChecker::addUserWord(const QString &word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return false;
    // A known word skips this block but is still saved below, so a failed save can be tried again.
    if (!m_userWords.contains(trimmed)) {
        m_userWords.append(trimmed);
        std::string bytes;
        if (m_hunspell && encode(trimmed, &bytes))
            m_hunspell->add(bytes);
        // Answers from before the word was added would still call it wrong, so they go before
        // changed() is emitted.
        m_cache.clear();
        emit changed();
    }

    // Written whole and renamed into place, so a failed write never loses the earlier words.
    if (!QDir().mkpath(QFileInfo(m_userWordsPath).absolutePath()))
        return false;
    QSaveFile file(m_userWordsPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(m_userWords.join(u'\n').toUtf8());
    file.write("\n");
    // commit() also fails after an earlier write error, so the writes above need no check of their
    // own.
    return file.commit();
}

} // namespace notella
