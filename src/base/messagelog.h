#pragma once

#include <QString>

#include <functional>

// Kinds of entries of the system message log.
enum class TLogType : int {
    Error = 0,
    Notice = 2,      // project saved, block received, mean value refreshed
    Information = 3, // "DORVA5 started", project loaded
};

// Core code writes log entries here; the program routes them to its message log window.
// Without a handler, entries go to Qt's message output.
void AddLogEntry(TLogType type, const QString &text);
using TLogHandler = std::function<void(TLogType, const QString &)>;
void SetLogHandler(TLogHandler handler);
