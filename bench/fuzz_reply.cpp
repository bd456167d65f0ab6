// libFuzzer target: arbitrary bytes as a reply to the main window under every id (see FuzzReply.h).
#include "FuzzReply.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {
ReplyFuzzer* fuzzer = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KRT6080E_PORTS", "");
    static int argc = 1;
    static char* args[] = {(*argv)[0], nullptr};
    static QApplication app(argc, args);
    fuzzer = new ReplyFuzzer;
    // Fonts and text layout set up their caches on first use; that happens here, not inside an input.
    for (int id = 0; id < int(fuzzer->ids().size()); ++id)
        fuzzer->run(QByteArray(1, char(id)) + QByteArray::fromHex("0101030800FAF80000058000"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString fault = fuzzer->run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
