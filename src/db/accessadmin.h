#pragma once
// Administration of the program's database files. On this platform an
// "Access" file is an SQLCipher database whose key is the database password:
// creating one keys it, a password change rekeys it or rewrites it keyed or
// unkeyed, and compacting exports it into a new file.
//
// Errors follow the layer's form: the connection's error record, a box when
// the connection shows messages, and false.

#include <QStringList>

class TTivra;
class TTivraConnect;

// Creates an empty database file with the password; an empty password (or
// the word NULL) leaves it unkeyed. Fails when the file exists.
bool CreateAccess_DB(TTivraConnect &connection, const QString &FileName, const QString &DBPassword);
// Only for a component of kind db_MSAccess; false for every other kind.
bool CreateAccess_DB(TTivra &tivra, const QString &FileName, const QString &DBPassword);

// Sets, changes or removes the password. An empty password and the word NULL
// both mean none; with neither an old nor a new one nothing is opened and the
// result is false. A wrong old password is a provider error.
bool SetAccessDB_Password(TTivraConnect &connection, const QString &FileName, const QString &NewDBPassword,
                          const QString &OldDBPassword);
bool SetAccessDB_Password(TTivra &tivra, const QString &FileName, const QString &NewDBPassword,
                          const QString &OldDBPassword);

// Whether the password opens the data file (an empty one: an unkeyed file).
// Reads the file's first pages only, opened read-only; nothing is written.
bool AccessDB_KeyOpens(const QString &FileName, const QString &Password);

// Copies the file, compacted, into TempFile, which must not exist. No password
// is given, so a keyed file cannot be compacted this way. The source stays.
bool CompressAccessDB(TTivraConnect &connection, const QString &FileName, const QString &TempFile);

// Empties the list. There is no enumeration of SQL Server instances on this
// platform, so it records that as a provider error and gives false.
bool GetMSSQLServerlist(TTivra &tivra, QStringList &list);
