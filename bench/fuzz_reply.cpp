// libFuzzer target: arbitrary bytes as a reply to the main window under every id (see FuzzReply.h).
#include "FuzzReply.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KRT6080E_PORTS", "");
    static int argc = 1;
    static char* args[] = {(*argv)[0], nullptr};
    static QApplication app(argc, args);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ReplyFuzzer fuzzer;
    const QString fault = fuzzer.run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
