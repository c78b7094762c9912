#pragma once

#include <QString>

// Why a ring-width file could not be read, with the place in the file. Line 0 means the
// fault concerns the file as a whole.
class TFormatError
{
public:
    TFormatError() = default;
    TFormatError(const QString &fileName, int line, const QString &message)
        : FileName(fileName), Line(line), Message(message)
    {
    }

    QString FileName;
    int Line = 0;
    QString Message;

    bool isError() const { return !Message.isEmpty(); }
    // "file, line n: message", the text shown to the user and written to the log.
    QString text() const;
};
