#pragma once
// The desktop's secret store (Secret Service on Linux, the credential store on
// Windows) through QtKeychain. Each call runs the library's job in a local event
// loop and gives up after the timeout.

#include "secretstore.h"

namespace notella
{

class KeychainSecretStore : public SecretStore
{
public:
    // service: the name the entries appear under in the desktop's keyring.
    explicit KeychainSecretStore(QString service = QStringLiteral("Notella"), int timeoutMs = 15000);

    Status read(const QString &key, QString *value) override;
    Status write(const QString &key, const QString &value) override;
    Status remove(const QString &key) override;
    QString error() const override { return m_error; }

private:
    QString m_service;
    int m_timeoutMs;
    QString m_error;
};

} // namespace notella
