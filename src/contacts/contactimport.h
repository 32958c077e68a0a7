#pragma once
// Adding recipients to `empfaenger` from the contacts folder and from CSV
// files: mapping, the duplicate query right before each insert, counters.

#include <array>
#include <functional>
#include <optional>
#include <QList>
#include <QString>

class TTivra;

namespace notella
{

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

    // Whether such a recipient is stored; nullopt when the query failed
    // (failure() then says why).
    std::optional<bool> existsWithNameAndStreet(const QString &name, const QString &strasse);
    std::optional<bool> existsWithCompanyAndName(const QString &firma, const QString &name);
    // True when the row was written; else failure() says why.
    bool insert(const RecipientRow &row, Columns order);
    // The German message for the last failed statement, with the database's reason.
    QString failure() const { return m_failure; }

    static QString replaceQuotes(const QString &value);

private:
    QString value(const QString &v) const;
    std::optional<bool> exists(const QString &where);

    TTivra &m_db;
    QString m_failure;
};

// Groups the statements of an import into short transactions, so that a large
// file is not written with one disk flush per contact; each transaction ends
// after a few hundred contacts or half a second, so that other workstations on
// a shared file wait briefly, and at the end (also after a cancel): what was
// added stays. After a failed statement the open transaction is rolled back
// (rollback()); a COMMIT that fails is rolled back too, so the connection
// never stays inside a transaction. The batch counts the rows really stored.
class ImportBatch
{
public:
    explicit ImportBatch(TTivra &db);
    ~ImportBatch(); // commits what is still open
    ImportBatch(const ImportBatch &) = delete;
    ImportBatch &operator=(const ImportBatch &) = delete;
    // A row was written; kind tells apart what an import counts separately.
    void added(int kind = 0);
    // After each contact; false when the commit of a full batch failed (error() says why).
    bool step();
    bool commit();
    void rollback();
    // Rows written and committed (or written outside a transaction).
    int stored(int kind = 0) const { return m_stored[kind]; }
    QString error() const { return m_error; }

private:
    void begin();
    TTivra &m_db;
    bool m_open = false;
    int m_steps = 0;
    qint64 m_started = 0;
    std::array<int, 2> m_pending{};
    std::array<int, 2> m_stored{};
    QString m_error;
};

// One entry of an import's source as the loop below sees it.
struct ImportEntry {
    enum class Kind { Skip, Row, Unreadable };
    Kind kind = Kind::Skip; // Unreadable: the source failed here, the import ends
    RecipientRow row;
    int counter = 0; // which count of the batch a stored row goes to (0 or 1)
};

// Which stored recipient counts as the same as a new one.
enum class DuplicateRule { NameAndStreet, CompanyAndName };

struct ImportRun {
    bool unreadable = false; // an entry could not be read; what was added stays
    bool cancelled = false;
    QString error;               // a statement failed: why, in German; the import stopped there
    std::array<int, 2> stored{}; // rows stored, by counter
};

// The loop every import runs: for each of `total` entries the duplicate query
// and the insert, in short transactions (ImportBatch), reporting the progress
// after each entry (1-based) and stopping at the first failed statement.
ImportRun runImport(TTivra &db, int total, DuplicateRule duplicates, RecipientWriter::Columns order,
                    const std::function<ImportEntry(int index)> &entryAt, const ImportProgress &progress);

struct ContactsImportResult {
    bool connected = false; // false: the folder or one of its items could not be read
    bool cancelled = false;
    int privateCount = 0; // stored rows only
    int businessCount = 0;
    QString error; // a statement failed: why, in German; the import stopped there
};

// The contacts folder: business contacts (a business city) before private ones
// (a home city); contacts with neither are skipped. Duplicate: same name and street.
ContactsImportResult importContacts(ContactsFolder &folder, TTivra &db, const ImportProgress &progress = {});

struct CsvImportResult {
    enum class Status { Imported, Unreadable, NotText };
    Status status = Status::Imported;
    QString error; // for Unreadable: the reason the system gives
    int count = 0; // stored rows only
    bool cancelled = false;
    QList<int> longLines;  // 1-based numbers of lines whose fields after the eighth were dropped
    QString databaseError; // a statement failed: why, in German; the import stopped there
};

// One recipient per line; duplicate: same name (field 3) and street (field 4).
// Lines that hold no value (empty, blanks and separators only) are skipped.
CsvImportResult importCsvFile(const QString &path, TTivra &db, const ImportProgress &progress = {});

} // namespace notella
