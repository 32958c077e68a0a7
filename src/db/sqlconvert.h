#pragma once
// Rewrites the dialect markers of SQL templates for the kind of the current
// database component: "#!autoinc" (auto-increment key type) and "#!top(n)"
// (row limit), and writes date and date-time literals for that kind.

#include <QDate>
#include <QDateTime>
#include <QString>

class TTivra;

class TTivraSQLConvert
{
public:
    // Makes the component the one whose kind decides the dialect, process-wide;
    // an empty argument changes nothing.
    static void InitTivra(TTivra *ATivra);
    static TTivra *CurrentTivra();

    static QString SQLFormats(const QString &SQL);
    static QString DateToSQLDate(const QDate &ADate);
    static QString DateTimeToSQLDateTime(const QDateTime &ADateTime);
};
