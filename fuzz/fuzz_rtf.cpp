// Any bytes given to the rich-text reader of notes: it may leave things out, never crash,
// and what the writer makes of the result reads back to the same document.
#include "storage/rtfdocument.h"
#include "storage/rtftext.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char *argv[] = {name, nullptr};
    static const bool offscreen = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }();
    (void)offscreen;
    static QGuiApplication app(argc, argv);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)RtfToPlainText(bytes);
    QTextDocument doc;
    RtfToDocument(bytes, doc);
    const QByteArray written = DocumentToRtf(doc);
    QTextDocument again;
    RtfToDocument(written, again);
    if (again.toRawText() != doc.toRawText() || DocumentToRtf(again) != written)
        __builtin_trap();
    return 0;
}
