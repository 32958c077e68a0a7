#pragma once
// Adding recipients to `empfaenger` from the contacts folder and from CSV
// files: mapping, the duplicate query right before each insert, counters.

#include <QList>
#include <QString>
#include <functional>

class TTivra;

namespace notella {

class ContactsFolder;

// One row of `empfaenger` as an import writes it.
struct RecipientRow {
    QString firma;
    QString anrede;
    QString name;
    QString zusatz;
    QString strasse;
    QString ort;
    QString fon;
    QString fax;
};

// Called after each contact with how many are done and how many there are;
// false stops the import there (what was added stays).
using ImportProgress = std::function<bool(int done, int total)>;

// Runs the duplicate queries and inserts of the imports on the program's own
// database. Every value has its double quotes replaced by two apostrophes (the
// stored form of the address books) and then goes through SqlQuote.
class RecipientWriter
{
public:
    enum class Columns { ZusatzBeforeStrasse, StrasseBeforeZusatz };

    explicit RecipientWriter(TTivra &db) : m_db(db) {}

    bool existsWithNameAndStreet(const QString &name, const QString &strasse);
    bool existsWithCompanyAndName(const QString &firma, const QString &name);
    // True when the row was written.
    bool insert(const RecipientRow &row, Columns order);

    static QString replaceQuotes(const QString &value);

private:
    QString value(const QString &v) const;
    bool exists(const QString &where);

    TTivra &m_db;
};

// Groups the statements of an import into short transactions, so that a large
// file is not written with one disk flush per contact; each transaction ends
// after a few hundred contacts or half a second, so that other workstations on
// a shared file wait briefly, and at the end (also after a cancel or failure):
// what was added stays.
class ImportBatch
{
public:
    explicit ImportBatch(TTivra &db);
    ~ImportBatch();
    ImportBatch(const ImportBatch &) = delete;
    ImportBatch &operator=(const ImportBatch &) = delete;
    // After each contact.
    void step();
    void commit();

private:
    void begin();
    TTivra &m_db;
    bool m_open = false;
    int m_steps = 0;
    qint64 m_started = 0;
};

struct ContactsImportResult {
    bool connected = false; // false: the folder or one of its items could not be read
    bool cancelled = false;
    int privateCount = 0;
    int businessCount = 0;
};

// The contacts folder: business contacts (a business city) before private ones
// (a home city); contacts with neither are skipped. Duplicate: same name and street.
ContactsImportResult importContacts(ContactsFolder &folder, TTivra &db, const ImportProgress &progress = {});

struct CsvImportResult {
    enum class Status { Imported, Unreadable, NotText };
    Status status = Status::Imported;
    QString error;          // for Unreadable: the reason the system gives
    int count = 0;
    bool cancelled = false;
    QList<int> longLines;   // 1-based numbers of lines whose fields after the eighth were dropped
};

// One recipient per line; duplicate: same name (field 3) and street (field 4).
CsvImportResult importCsvFile(const QString &path, TTivra &db, const ImportProgress &progress = {});

} // namespace notella
