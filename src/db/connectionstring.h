#pragma once
// Reading a connection string of the form "Key=Value;Key=Value".

#include <QList>
#include <QString>

class ConnectionString
{
public:
    struct Item {
        QString key;
        QString value;
    };

    // Keys are trimmed and compared without regard to case. A value runs to the
    // next ';' unless it is wrapped in braces, which ODBC uses for driver names
    // ("{MySQL ODBC 5.1 Driver}") and which may hold ';' themselves; the braces
    // stay part of the value. A piece without '=' is kept with an empty value.
    static ConnectionString parse(const QString &text);

    bool contains(const QString &key) const;
    // The value of the first item with that key; empty when there is none.
    QString value(const QString &key) const;
    const QList<Item> &items() const { return m_items; }

private:
    QList<Item> m_items;
};
