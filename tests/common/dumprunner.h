#pragma once

// dorva-dump run as a process, as it is used from the shell: its exit code, its error
// text and one JSON object per line of its output. Only the test folders whose binary
// knows DORVA_DUMP_PATH include this.
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

struct DumpResult
{
    int exitCode = -1;
    QList<QJsonObject> records;
    QString errorText;
};

inline DumpResult dump(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(DORVA_DUMP_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    DumpResult result;
    result.exitCode = process.exitCode();
    result.errorText = QString::fromUtf8(process.readAllStandardError()).trimmed();
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        result.records.append(doc.object());
    }
    return result;
}

} // namespace testsupport
