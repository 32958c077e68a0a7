/*
 * Derives a PBKDF2 key from a password and writes it with its salt and iteration count as one
 * text; a later check parses that text and derives the key again with the same parameters.
 * Separately, it runs one SQL statement typed by the user once a check supplied by the caller has
 * accepted the password. Failures are reported as empty strings or false.
 */
#include "maintenanceconsole.h"

#include "dialogs.h"
#include "tivra.h"

#include <QCoreApplication>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace notella
{
namespace MaintenancePassword
{
namespace
{

const QString Prefix = QStringLiteral("pbkdf2-sha256$");
constexpr int KeyBytes = 32;
// Bounds for what config.ini may ask for: a hand-edited huge count would
// freeze the program at every check.
constexpr int MinIterations = 1000;
constexpr int MaxIterations = 10000000;

// Returns an empty array when OpenSSL reports failure, so callers must check the size before using
// the key. A success fills all 32 bytes, so the buffer may start uninitialized.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    QByteArray key(KeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), KeyBytes,
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        return {};
    return key;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// On false, out may already hold the iteration count; its contents count only after true.
bool parse(const QString &stored, Parsed *out)
{
    if (!stored.startsWith(Prefix))
        return false;
    // Base64 never contains '$', so a valid text splits into exactly three parts: count, salt and
    // key.
    const QStringList parts = stored.mid(Prefix.size()).split(u'$');
    if (parts.size() != 3)
        return false;
    bool ok = false;
    out->iterations = parts[0].toInt(&ok);
    if (!ok || out->iterations < MinIterations || out->iterations > MaxIterations)
        return false;
    // Without the abort option Qt would skip invalid characters and could accept a damaged salt or
    // key.
    const auto salt =
        QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.size() < 8 || key.decoded.size() != KeyBytes)
        return false;
    out->salt = *salt;
    out->key = *key;
    return true;
}

} // namespace

QString hash(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray key = derive(password, salt, iterations);
    if (key.isEmpty())
        return {};
    return Prefix + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(key.toBase64());
}

QString hash(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        return {};
    return hash(password, salt, DefaultIterations);
}

bool looksLikeHash(const QString &stored)
{
    return stored.startsWith(Prefix);
}

bool matches(const QString &stored, const QString &entry)
{
    Parsed p;
    if (entry.isEmpty() || !parse(stored, &p))
        return false;
    const QByteArray key = derive(entry, p.salt, p.iterations);
    // The size test comes first because a failed derivation yields an empty array, which the
    // 32-byte comparison would read past.
    return key.size() == KeyBytes && CRYPTO_memcmp(key.constData(), p.key.constData(), KeyBytes) == 0;
}

QString shipped()
{
    // The shipped password, hashed once with a fixed salt; the program holds no clear text of it.
    return QStringLiteral(
        "pbkdf2-sha256$600000$SV7RkX5qJvO2/WjLJ7zNNQ==$2n/8pouNIxgT4dIyDKY2dYYf6FNwOM4sE/nXOuF3q7Q=");
}

} // namespace MaintenancePassword

bool runMaintenanceConsole(TTivra &connection, const std::function<bool(const QString &)> &passwordMatches)
{
    const std::optional<QString> password =
        dialogs().inputBox(QCoreApplication::applicationName(), QStringLiteral("Passwort"), QString(), true);
    if (!password || password->isEmpty() || !passwordMatches(*password))
        return false;
    // The second dialog appears only after the password was accepted. Trimming serves just the
    // emptiness test; the statement is passed on as typed.
    const std::optional<QString> statement =
        dialogs().inputBox(QStringLiteral("Befehlseingabe"), QStringLiteral("Befehl eingeben:"), QString());
    if (!statement || statement->trimmed().isEmpty())
        return false;
    if (!connection.DB_Command(*statement))
        return false;
    dialogs().showMessage(MaintenanceSuccessText);
    return true;
}

} // namespace notella
