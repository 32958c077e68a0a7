/*
 * Picks the provider object for a connection string from its Provider and Driver values and
 * returns it unopened. A string that passes neither test still yields an object, so choosing never
 * reports a failure itself; it surfaces as a ProviderException once the caller runs open().
 */
#include "connectionstring.h"
#include "mariadbprovider.h"
#include "provider.h"
#include "sqlcipherprovider.h"

namespace
{
// Stands in for a provider that is not installed: every connect fails.
class MissingProvider : public ProviderConnection
{
public:
    void open(const QString &, const QString &, const QString &) override
    {
        throw ProviderException(
            ProviderResult::ProviderNotFound,
            QStringLiteral("Der Provider wurde nicht gefunden. Er ist möglicherweise nicht "
                           "ordnungsgemäß installiert."),
            QStringLiteral("ADODB.Connection"));
    }
    bool isOpen() const override { return false; }
    void close() override {}
    qint64 execute(const QString &) override { closed(); }
    std::shared_ptr<ClientRecordset> query(const QString &) override { closed(); }
    QList<SchemaEntry> tables() override { closed(); }
    QList<SchemaEntry> views() override { closed(); }
    QString version() const override { return QStringLiteral("2.8"); }

private:
    // Being [[noreturn]], it lets the overrides that promise a value end without a return
    // statement.
    [[noreturn]] static void closed()
    {
        throw ProviderException(
            ProviderResult::ObjectClosed,
            QStringLiteral("Der Vorgang ist bei einem geschlossenen Objekt nicht zulässig."),
            QStringLiteral("ADODB.Connection"));
    }
};
} // namespace

std::unique_ptr<ProviderConnection> createProvider(const QString &connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    const QString provider = cs.value(QStringLiteral("Provider")).trimmed();
    const QString driver = cs.value(QStringLiteral("Driver")).trimmed();
    // A Jet string that also has Extended Properties fails this test whatever their value, and
    // ends at MissingProvider unless its Driver value matches below.
    if (provider.compare(u"Microsoft.Jet.OLEDB.4.0", Qt::CaseInsensitive) == 0 &&
        !cs.contains(QStringLiteral("Extended Properties")))
        return std::make_unique<SqlCipherProvider>();
    // The braces are part of the compared text; only case is ignored.
    if (driver.compare(u"{MySQL ODBC 5.1 Driver}", Qt::CaseInsensitive) == 0)
        return createMariaDbProvider();
    return std::make_unique<MissingProvider>();
}
