#pragma once
// Helpers shared by the tests: the test MariaDB server's coordinates.

#include <QString>
#include <QtTest>

namespace testenv
{

struct MySqlServer {
    QString host;
    QString port;
    QString user;
    QString password;
    QString database;
    // SERVER value as the program writes it: host and port.
    QString server() const { return host + u':' + port; }
};

// The server the test command started; fails the calling test when it is missing.
inline bool mysqlServer(MySqlServer *out)
{
    const QString host = qEnvironmentVariable("NOTELLA_TEST_MYSQL_HOST");
    if (host.isEmpty())
        return false;
    out->host = host;
    out->port = qEnvironmentVariable("NOTELLA_TEST_MYSQL_PORT");
    out->user = qEnvironmentVariable("NOTELLA_TEST_MYSQL_USER");
    out->password = qEnvironmentVariable("NOTELLA_TEST_MYSQL_PASSWORD");
    out->database = qEnvironmentVariable("NOTELLA_TEST_MYSQL_DB");
    return true;
}

} // namespace testenv

#define REQUIRE_MYSQL(server)                                                                                \
    testenv::MySqlServer server;                                                                             \
    if (!testenv::mysqlServer(&server))                                                                      \
        QFAIL("NOTELLA_TEST_MYSQL_* are not set: run the tests through `make test`, which starts the "       \
              "server");
