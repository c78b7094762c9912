#include "base/questions.h"
#include "shell/errorlog.h"
#include "shell/errorlogmodel.h"
#include "widgets/filedialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include "scriptedanswersui.h"

namespace {
using Answerers = testsupport::ScriptedAnswers;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

TEST(ErrorLog, EntriesKeepOrderAndTheLastIsSelected)
{
    Answerers answer;
    TF_ErrorLog log;
    log.AddLog(nullptr, 3, QStringLiteral("DORVA5 started"));
    log.Error(nullptr, QStringLiteral("broken"), false);
    EXPECT_TRUE(answer.questions.asked.isEmpty()); // no box without being asked for one
    log.AddLog(nullptr, 2, QStringLiteral("Project a.d4p saved successfully"));
    const auto &e = log.model()->entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].AType, 0);
    EXPECT_EQ(e[1].AMessage, QStringLiteral("broken"));
    EXPECT_EQ(log.VST_Log->currentIndex().row(), 2);
    EXPECT_EQ(log.VST_Log->selectionModel()->selectedRows().size(), 1);

    log.Error(nullptr, QStringLiteral("shown"), true);
    EXPECT_EQ(answer.questions.asked, QStringList{QStringLiteral("shown")});
}

TEST(ErrorLog, SaveWritesOneLinePerEntry)
{
    Answerers answer;
    QTemporaryDir tmp;
    TF_ErrorLog log;

    const QString empty = tmp.path() + QStringLiteral("/empty.txt");
    answer.files.answers.push_back(empty);
    log.SaveLog();
    EXPECT_EQ(readAll(empty), QByteArray());

    log.AddLog(nullptr, 3, QStringLiteral("first"));
    log.AddLog(nullptr, 0, QStringLiteral("two\nlines"));
    const QString path = tmp.path() + QStringLiteral("/log.txt");
    answer.files.answers.push_back(path);
    log.SaveLog();
    const QByteArray text = readAll(path);
    ASSERT_TRUE(text.endsWith("\r\n"));
    EXPECT_TRUE(text.startsWith("3\t"));
    EXPECT_TRUE(text.contains("\tfirst\r\n0\t"));
    EXPECT_TRUE(text.endsWith("\ttwo\nlines\r\n")); // inner line breaks kept as they are
    // Two entries of the same second carry the same stamp.
    const auto &e = log.model()->entries();
    if (e[0].ADate.secsTo(e[1].ADate) == 0) {
        EXPECT_EQ(TErrorLogModel::formatStamp(e[0].ADate),
                  TErrorLogModel::formatStamp(e[1].ADate));
    }

    // A cancelled dialog writes nothing.
    log.SaveLog();
    EXPECT_EQ(answer.files.asked.size(), 3u);
}

TEST(ErrorLog, ClearAsksFirst)
{
    Answerers answer;
    TF_ErrorLog log;
    log.AddLog(nullptr, 3, QStringLiteral("x"));
    answer.questions.push(TModalResult::No);
    log.ClearLog();
    EXPECT_EQ(log.model()->rowCount(), 1);
    answer.questions.push(TModalResult::Yes);
    log.ClearLog();
    EXPECT_EQ(log.model()->rowCount(), 0);
    EXPECT_EQ(answer.questions.asked.last(), QStringLiteral("Clear log?"));
}
