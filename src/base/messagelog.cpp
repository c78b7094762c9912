#include "base/messagelog.h"

#include <QtGlobal>

namespace {
TLogHandler &handler()
{
    static TLogHandler h;
    return h;
}
} // namespace

void AddLogEntry(TLogType type, const QString &text)
{
    if (handler()) {
        handler()(type, text);
        return;
    }
    if (type == TLogType::Error)
        qWarning("%s", qPrintable(text));
    else
        qInfo("%s", qPrintable(text));
}

void SetLogHandler(TLogHandler h)
{
    handler() = std::move(h);
}
