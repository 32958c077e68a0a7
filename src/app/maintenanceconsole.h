#pragma once
// The maintenance console: one SQL statement of the administrator's on the
// main connection, guarded by the maintenance password; and the salted hash in
// which config.ini keeps that password, so the file never holds it in the clear.

#include <functional>
#include <QByteArray>
#include <QString>

class TTivra;

namespace notella
{

namespace MaintenancePassword
{
// The stored form: "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>",
// PBKDF2 with HMAC-SHA-256 over the password's UTF-8 bytes.
inline constexpr int DefaultIterations = 600000;
inline constexpr int SaltBytes = 16;

// A new hash with a fresh random salt; empty when no random salt could be made.
QString hash(const QString &password);
QString hash(const QString &password, const QByteArray &salt, int iterations);
// True when the text has the stored form's prefix; anything else found in
// config.ini counts as a password written there in the clear.
bool looksLikeHash(const QString &stored);
// Exact, case-sensitive; the derived keys are compared in constant time. An
// empty entry and a malformed stored value never match.
bool matches(const QString &stored, const QString &entry);
// The hash of the shipped password, used while config.ini sets none.
QString shipped();
} // namespace MaintenancePassword

inline const QString MaintenanceSuccessText = QStringLiteral("Befehl erfolgreich ausgeführt!");

// Asks for the password (masked), then for one statement, and runs it with
// DB_Command. A wrong, empty or cancelled password and a cancelled or empty
// statement end without a message; a failing statement shows only what the
// connection itself reports. True when a statement ran successfully.
bool runMaintenanceConsole(TTivra &connection, const std::function<bool(const QString &)> &passwordMatches);

} // namespace notella
