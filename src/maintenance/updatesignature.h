#pragma once
// The check that a downloaded update comes from its maker: a detached CMS
// (PKCS#7) signature over the file, made with a code-signing certificate that
// chains to a trusted authority.

#include <QByteArray>
#include <QString>

namespace notella
{

// The authorities a signature must chain to.
class TrustedCertificates
{
public:
    // The system's trusted certificates (OpenSSL's default store).
    static TrustedCertificates system() { return TrustedCertificates(); }
    // Only the certificates of the given PEM text; nothing else is trusted.
    static TrustedCertificates fromPem(const QByteArray &pem)
    {
        TrustedCertificates t;
        t.m_system = false;
        t.m_pem = pem;
        return t;
    }

    bool isSystem() const { return m_system; }
    const QByteArray &pem() const { return m_pem; }

private:
    TrustedCertificates() = default;
    bool m_system = true;
    QByteArray m_pem;
};

struct SignatureCheck {
    bool valid = false;
    QString reason; // why it failed, for the developer; never shown to the user
};

// Verifies the detached signature (DER, or PEM) over the file's bytes. Valid only
// when the signature matches, every signer chains to one of the trusted
// certificates, and every signer's certificate names code signing among its
// extended key usages.
SignatureCheck verifyCodeSignature(const QString &filePath, const QByteArray &signature,
                                   const TrustedCertificates &trust);

} // namespace notella
