#pragma once
// Errors the database layer raises to its caller instead of returning false:
// a conversion that cannot be done, a file that cannot be opened, and a failed
// write to the ODBC configuration. Each carries a German text for the user.

#include <exception>
#include <QString>

class TivraError : public std::exception
{
public:
    explicit TivraError(const QString &message) : m_message(message), m_what(message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// A format string that does not fit its arguments, or a text that is no number or date.
class EConvertError : public TivraError
{
public:
    using TivraError::TivraError;
};

// A file that cannot be created, opened, read or written.
class EFileError : public TivraError
{
public:
    using TivraError::TivraError;
};

// The ODBC configuration cannot be written (missing rights, unusable path).
class ERegistryError : public TivraError
{
public:
    using TivraError::TivraError;
};
