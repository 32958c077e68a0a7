#include "updatesignature.h"

#include <QFile>

// pem.h first: cms.h declares its PEM readers only when it has seen pem.h.
#include <openssl/pem.h>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace notella
{
namespace
{

template <auto Free> struct OpenSslFree {
    template <class T> void operator()(T *p) const { Free(p); }
};
using Bio = std::unique_ptr<BIO, OpenSslFree<BIO_free_all>>;
using Cms = std::unique_ptr<CMS_ContentInfo, OpenSslFree<CMS_ContentInfo_free>>;
using Store = std::unique_ptr<X509_STORE, OpenSslFree<X509_STORE_free>>;
using Cert = std::unique_ptr<X509, OpenSslFree<X509_free>>;

struct SignerStackFree {
    // The stack is ours, the certificates in it belong to the CMS structure.
    void operator()(STACK_OF(X509) * s) const { sk_X509_free(s); }
};
using Signers = std::unique_ptr<STACK_OF(X509), SignerStackFree>;

SignatureCheck failed(const char *what)
{
    QString reason = QLatin1String(what);
    while (const unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        reason += QLatin1String(": ") + QLatin1String(buf);
    }
    return {false, reason};
}

Bio memoryBio(const QByteArray &bytes)
{
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

Store trustStore(const TrustedCertificates &trust)
{
    Store store(X509_STORE_new());
    if (!store)
        return {};
    if (trust.isSystem()) {
        if (X509_STORE_set_default_paths(store.get()) != 1)
            return {};
    } else {
        Bio bio = memoryBio(trust.pem());
        int count = 0;
        while (Cert cert{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) {
            if (X509_STORE_add_cert(store.get(), cert.get()) != 1)
                return {};
            ++count;
        }
        ERR_clear_error(); // the end of the PEM text reads as an error
        if (count == 0)
            return {};
    }
    // OpenSSL checks CMS signers for e-mail protection by default; an installer
    // is signed for code signing, which verifyCodeSignature checks itself.
    if (X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY) != 1)
        return {};
    return store;
}

bool signsCode(X509 *cert)
{
    const uint32_t flags = X509_get_extension_flags(cert);
    // Without the extension OpenSSL reports every usage as allowed; a code
    // signature must name it explicitly.
    if (!(flags & EXFLAG_XKUSAGE) || !(X509_get_extended_key_usage(cert) & XKU_CODE_SIGN))
        return false;
    return !(flags & EXFLAG_KUSAGE) || (X509_get_key_usage(cert) & KU_DIGITAL_SIGNATURE);
}

} // namespace

SignatureCheck verifyCodeSignature(const QString &filePath, const QByteArray &signature,
                                   const TrustedCertificates &trust)
{
    ERR_clear_error();
    if (signature.isEmpty())
        return failed("no signature");
    Bio sigBio = memoryBio(signature);
    Cms cms(signature.startsWith("-----BEGIN") ? PEM_read_bio_CMS(sigBio.get(), nullptr, nullptr, nullptr)
                                               : d2i_CMS_bio(sigBio.get(), nullptr));
    if (!cms)
        return failed("signature unreadable");
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        return failed("not a signed-data structure");

    Store store = trustStore(trust);
    if (!store)
        return failed("trusted certificates unusable");

#ifdef Q_OS_WIN
    const QByteArray nativePath = filePath.toUtf8(); // OpenSSL takes UTF-8 names on Windows
#else
    const QByteArray nativePath = QFile::encodeName(filePath);
#endif
    Bio content(BIO_new_file(nativePath.constData(), "rb"));
    if (!content)
        return failed("file unreadable");
    // Binary: the installer's bytes are signed as they are, with no MIME line-ending rules.
    if (CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY) != 1)
        return failed("signature invalid");

    Signers signers(CMS_get0_signers(cms.get()));
    if (!signers || sk_X509_num(signers.get()) == 0)
        return failed("no signer");
    for (int i = 0; i < sk_X509_num(signers.get()); ++i)
        if (!signsCode(sk_X509_value(signers.get(), i)))
            return failed("signer not allowed to sign code");
    return {true, {}};
}

} // namespace notella
