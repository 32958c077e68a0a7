#pragma once
// What the window and import tests build for every test function: a program
// folder of their own, fresh fake dialogs, the clock standing still where a
// test needs a known today, and a new data file with the current schema.

#include "clock.h"
#include "fakedialogs.h"
#include "schema.h"
#include "sqlcipherprovider.h"
#include "tivra.h"

#include <memory>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace testenv
{

inline const QString DataFilePassword = QStringLiteral("kiwo");

// Makes `file` anew with the current schema; `db` stays connected to it.
inline bool newDataFile(TTivra &db, const QString &file)
{
    QFile::remove(file);
    SqlCipherProvider::createDatabase(file, DataFilePassword);
    if (!db.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, DataFilePassword, false))
        return false;
    for (const QString &sql : notella::currentSchemaStatements())
        if (!db.DB_Command(sql))
            return false;
    return true;
}

template <typename Dialogs = notella::FakeDialogs> class ProgramFixture
{
public:
    // For init(): fresh dialogs and, where `now` is valid, the clock standing at it.
    void setUp(const QDateTime &now = QDateTime())
    {
        if (now.isValid())
            notella::Clock::setFixed(now);
        m_dialogs = std::make_unique<Dialogs>();
    }
    // For cleanup(): the dialogs go and the clock runs again.
    void tearDown()
    {
        m_dialogs.reset();
        notella::Clock::setFixed({});
    }

    // A new empty program folder in place of the one before.
    void newFolder() { m_dir = std::make_unique<QTemporaryDir>(); }
    QTemporaryDir &dir() { return *m_dir; }
    // With its trailing separator, as the program keeps it.
    QString folder() const { return m_dir->path() + u'/'; }
    QString path(const QString &name) const { return m_dir->filePath(name); }

    Dialogs &dialogs() { return *m_dialogs; }

private:
    std::unique_ptr<QTemporaryDir> m_dir = std::make_unique<QTemporaryDir>();
    std::unique_ptr<Dialogs> m_dialogs;
};

} // namespace testenv
