// Connection strings come from configuration files a user may edit by hand.

#include "connectionstring.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ConnectionString cs = ConnectionString::parse(text);
    for (const ConnectionString::Item &item : cs.items()) {
        // Every key that was read can be found again, and keys come trimmed.
        if (!cs.contains(item.key) || item.key != item.key.trimmed())
            std::abort();
        if (item.key.isEmpty() && item.value.isEmpty())
            std::abort();
        cs.value(item.key);
    }
    return 0;
}
