#pragma once
// The provider for MariaDB and MySQL servers, on MariaDB Connector/C. It takes
// the connection strings the program has always written for the MySQL ODBC
// driver ("DRIVER={MySQL ODBC 5.1 Driver};SERVER=host;DATABASE=db;...").

#include "provider.h"

#include <memory>
#include <QString>

struct st_mysql; // MYSQL of Connector/C; its header stays out of the layer's headers

// Where a connection string points: what open() hands to Connector/C.
struct MariaDbTarget {
    QString host;      // empty: the client's default (local socket)
    unsigned port = 0; // 0: the client's default
    QString database;  // empty: no default database
    QString user;
    QString password;

    // SERVER is "host", "host:port", "host,port" or "[v6 address]:port"; a PORT
    // key gives the port when SERVER names none. User and password come from
    // the arguments, or from "User ID"/"UID" and "Password"/"PWD" when an
    // argument is empty. Throws ProviderException for a port that is no number
    // from 1 to 65535.
    static MariaDbTarget parse(const QString &connectionString, const QString &user, const QString &password);
};

class MariaDbProvider : public ProviderConnection
{
public:
    MariaDbProvider() = default;
    ~MariaDbProvider() override;
    MariaDbProvider(const MariaDbProvider &) = delete;
    MariaDbProvider &operator=(const MariaDbProvider &) = delete;

    void open(const QString &connectionString, const QString &user, const QString &password) override;
    // False once close() ran or a call found the connection lost.
    bool isOpen() const override { return m_mysql != nullptr; }
    void close() override;

    qint64 execute(const QString &sql) override;
    std::shared_ptr<ClientRecordset> query(const QString &sql) override;

    QList<SchemaEntry> tables() override;
    QList<SchemaEntry> views() override;

    QString version() const override;

private:
    st_mysql *connection() const;
    void run(const QByteArray &sql);
    void skipFurtherResults();
    [[noreturn]] void fail();
    [[noreturn]] void raise(unsigned code, const QString &text);
    QList<SchemaEntry> schema(bool wantViews);

    st_mysql *m_mysql = nullptr;
};

std::unique_ptr<ProviderConnection> createMariaDbProvider();
