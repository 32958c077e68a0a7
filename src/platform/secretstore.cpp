/*
 * Keeps secrets in a hash in memory and hands out the process-wide store, which is this one until
 * setSecretStore() names another.
 */
#include "secretstore.h"

namespace notella
{

SecretStore::Status MemorySecretStore::read(const QString &key, QString *value)
{
    // The failure switch is tested first, so even an unknown key gives Failed, not NotFound.
    if (m_failing)
        return Status::Failed;
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.cend())
        return Status::NotFound;
    // A null value pointer turns the call into a test for existence.
    if (value)
        *value = *it;
    return Status::Ok;
}

SecretStore::Status MemorySecretStore::write(const QString &key, const QString &value)
{
    if (m_failing)
        return Status::Failed;
    m_secrets.insert(key, value);
    return Status::Ok;
}

SecretStore::Status MemorySecretStore::remove(const QString &key)
{
    if (m_failing)
        return Status::Failed;
    m_secrets.remove(key);
    return Status::Ok;
}

namespace
{
SecretStore *g_store = nullptr;

SecretStore &memoryStore()
{
    static MemorySecretStore store;
    return store;
}
} // namespace

SecretStore &secretStore()
{
    return g_store ? *g_store : memoryStore();
}

void setSecretStore(SecretStore *store)
{
    g_store = store;
}

} // namespace notella
