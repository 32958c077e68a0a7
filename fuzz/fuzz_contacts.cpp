// vCard files and CSV lists come from other programs and other people.

#include "csvimport.h"
#include "vcard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QList<notella::VCard> cards;
    QString error;
    if (!notella::readVCards(bytes, cards, &error) && error.isEmpty())
        std::abort(); // a refusal always says why
    for (const notella::VCard &card : cards) {
        for (const notella::VCardProperty &p : card.properties) {
            p.types();
            p.components();
            p.text();
        }
    }

    const QString text = notella::decodeUtf8OrCp1252(bytes);
    for (const QString &line : notella::csvLines(text)) {
        const notella::CsvFields fields = notella::splitCsvLine(line);
        // Separators never end up inside a field.
        for (const QString &f : fields)
            if (f.contains(u';'))
                std::abort();
        notella::csvLineHasExtraFields(line);
    }
    return 0;
}
