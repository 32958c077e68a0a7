#pragma once
// An INI file read and written one key at a time. Writing a key changes only
// that key's line (or adds it), keeping every other line, comment, key order,
// line ending and the file's encoding as they were.

#include <QString>
#include <QStringList>

namespace notella
{

class IniFile
{
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // The value of the key in the section; empty when the file, the section or
    // the key is missing. Section and key names ignore letter case; the value
    // is taken as it stands after the '=' (backslashes stay as typed).
    QString readString(const QString &section, const QString &key) const;
    // Writes the key, creating the file and the section when needed. The file
    // is replaced atomically. False when it could not be written. A file that
    // is there but cannot be read is never written over (its other keys would
    // be lost): the user is told once, and the file stays as it is.
    bool writeString(const QString &section, const QString &key, const QString &value);

    // Removes every line of the key in the section, keeping all others as they
    // are. True when the key is gone (or was never there).
    bool removeKey(const QString &section, const QString &key);

    // Owner-only rights for the file, for settings that hold secrets.
    bool restrictToOwner() const;

private:
    struct Content {
        QStringList lines;
        QString newline = QStringLiteral("\r\n");
        bool bom = false;
        bool legacy = false; // Windows-1252 rather than UTF-8
        QString readError;   // set when the file exists but could not be read
    };
    Content load() const;
    bool save(const Content &c) const;

    QString m_path;
    bool m_toldUnreadable = false;
};

} // namespace notella
