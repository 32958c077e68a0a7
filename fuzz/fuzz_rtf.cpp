// RTF from anywhere: the reader must never crash or hang, and whatever it
// builds must write back as 7-bit RTF that reads again to the same document.

#include "rtfreader.h"
#include "rtfwriter.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // libFuzzer's entropic schedule spends nine tenths of the time on its own
    // bookkeeping for this target's many features; the classic schedule runs
    // ten times as many inputs. Flags are parsed after this returns.
    static std::vector<char *> args;
    static char classic[] = "-entropic=0";
    bool given = false;
    for (int i = 0; i < *argc; ++i) {
        args.push_back((*argv)[i]);
        given = given || std::strncmp((*argv)[i], "-entropic=", 10) == 0;
    }
    if (!given)
        args.insert(args.begin() + std::min<size_t>(1, args.size()), classic);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();

    // Fonts and images need a GUI application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char name[] = "fuzz_rtf";
    static char *appArgv[] = {name, nullptr};
    static QGuiApplication app(appArgc, appArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    RtfReader::read(input, &doc);

    const QByteArray written = RtfWriter::write(doc);
    for (char c : written) {
        if (uchar(c) >= 0x80)
            std::abort();
    }
    QTextDocument again;
    if (!RtfReader::read(written, &again))
        std::abort();
    if (RtfWriter::write(again) != written)
        std::abort();
    return 0;
}
