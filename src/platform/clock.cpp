/*
 * Returns the system time until a valid moment is fixed, then that moment, unmoving.
 */
#include "clock.h"

namespace notella
{
namespace
{
QDateTime fixedMoment;
}

QDateTime Clock::now()
{
    return fixedMoment.isValid() ? fixedMoment : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &moment)
{
    fixedMoment = moment;
}

} // namespace notella
