#pragma once
// The provider seam: what the platform's data access objects do for the layer.
// A provider opens a connection string, runs statements and reads whole
// results into a client-side recordset. Provider failures are thrown as
// ProviderException; the layer above catches them and keeps its error record.

#include "clientrecordset.h"
#include "tivratypes.h"

#include <exception>
#include <memory>
#include <QList>
#include <QString>

struct ProviderError {
    qint32 code = ProviderResult::Fail;
    QString description;
    QString source;
};

class ProviderException : public std::exception
{
public:
    explicit ProviderException(ProviderError e) : m_error(std::move(e)), m_what(m_error.description.toUtf8())
    {
    }
    ProviderException(qint32 code, const QString &description, const QString &source)
        : ProviderException(ProviderError{code, description, source})
    {
    }
    const ProviderError &error() const { return m_error; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    ProviderError m_error;
    QByteArray m_what;
};

// One row of a schema list: "TABLE", "SYSTEM TABLE" or "VIEW".
struct SchemaEntry {
    QString name;
    QString type;
};

class ProviderConnection
{
public:
    virtual ~ProviderConnection() = default;

    // Opens the data source the connection string names. Throws on failure and
    // leaves nothing half-open.
    virtual void open(const QString &connectionString, const QString &user, const QString &password) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // Runs a statement that returns no rows; the provider's count of affected rows.
    virtual qint64 execute(const QString &sql) = 0;
    // Runs a query and reads its whole result.
    virtual std::shared_ptr<ClientRecordset> query(const QString &sql) = 0;

    // Tables (types "TABLE" and "SYSTEM TABLE") and views ("VIEW") of the open database.
    virtual QList<SchemaEntry> tables() = 0;
    virtual QList<SchemaEntry> views() = 0;

    virtual QString version() const = 0;
};

// The provider object for a connection string, chosen by its provider or
// driver piece. A string no provider here understands gives an object whose
// open() fails with "provider not found".
std::unique_ptr<ProviderConnection> createProvider(const QString &connectionString);
