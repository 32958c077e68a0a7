/*
 * Hands status texts to a single program-wide handler; while none is set, or an empty one, the
 * texts are dropped.
 */
#include "startupstatus.h"

namespace notella
{
namespace
{
std::function<void(const QString &)> &handler()
{
    static std::function<void(const QString &)> h;
    return h;
}
} // namespace

void setStartupStatus(const QString &text)
{
    if (handler())
        handler()(text);
}

void setStartupStatusHandler(std::function<void(const QString &)> h)
{
    handler() = std::move(h);
}

} // namespace notella
