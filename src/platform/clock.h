#pragma once
// The program's one source of "now". Tests fix it; everything that depends
// on today (past-date warning, reminders, job titles, backup names) asks here.

#include <QDate>
#include <QDateTime>

namespace notella
{

class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Fixes the clock at the given moment; an invalid value lets it run again.
    static void setFixed(const QDateTime &moment);
};

} // namespace notella
