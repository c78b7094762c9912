/*
 * Drives TF_ErrorLog through AddLog, Error, SaveLog and ClearLog while a ScriptedAnswers object
 * replies to question boxes and file dialogs from queued answers and records what was asked. Each
 * test queues its answers before the call that asks, then checks the log's model, the selection in
 * VST_Log, or the bytes of the saved file.
 */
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

// Yields "<missing>" when the file cannot be opened, so a file never written differs from one
// written empty.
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
    // With false the message goes only into the log, as type 0.
    log.Error(nullptr, QStringLiteral("broken"), false);
    EXPECT_TRUE(answer.questions.asked.isEmpty()); // no box without being asked for one
    log.AddLog(nullptr, 2, QStringLiteral("Project a.d4p saved successfully"));
    const auto &e = log.model()->entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].AType, 0);
    EXPECT_EQ(e[1].AMessage, QStringLiteral("broken"));
    // The newest entry, at row 2, is current and the only selected row.
    EXPECT_EQ(log.VST_Log->currentIndex().row(), 2);
    EXPECT_EQ(log.VST_Log->selectionModel()->selectedRows().size(), 1);

    // With true the message is also asked as a question, and its text is what was asked.
    log.Error(nullptr, QStringLiteral("shown"), true);
    EXPECT_EQ(answer.questions.asked, QStringList{QStringLiteral("shown")});
}

TEST(ErrorLog, SaveWritesOneLinePerEntry)
{
    Answerers answer;
    QTemporaryDir tmp;
    TF_ErrorLog log;

    const QString empty = tmp.path() + QStringLiteral("/empty.txt");
    // Each SaveLog takes the next queued path; saving an empty log still creates the file, with no
    // bytes.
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
    // Each line is the type, a tab, the stamp, a tab and the message, ended by CR LF.
    EXPECT_TRUE(text.contains("\tfirst\r\n0\t"));
    EXPECT_TRUE(text.endsWith("\ttwo\nlines\r\n")); // inner line breaks kept as they are
    // The stamp shows the second: entries of one second carry the same one, the next
    // second's differs, and every line is saved in the order of the log.
    const QDateTime second(QDate(2024, 3, 5), QTime(14, 7, 9, 100));
    // Refilled with fixed times: 14:07:09.100 and 14:07:09.900 share the second 09, while
    // 14:07:10.100 falls in the next one.
    log.model()->clear();
    log.model()->append({2, second, QStringLiteral("one")});
    log.model()->append({3, second.addMSecs(800), QStringLiteral("two")});
    log.model()->append({0, second.addMSecs(1000), QStringLiteral("three")});
    const QString stamp = TErrorLogModel::formatStamp(second);
    EXPECT_EQ(TErrorLogModel::formatStamp(second.addMSecs(800)), stamp);
    EXPECT_NE(TErrorLogModel::formatStamp(second.addMSecs(1000)), stamp);
    EXPECT_TRUE(stamp.contains(QStringLiteral("09")));
    const QString stamped = tmp.path() + QStringLiteral("/stamped.txt");
    answer.files.answers.push_back(stamped);
    log.SaveLog();
    EXPECT_EQ(readAll(stamped),
              (QStringLiteral("2\t") + stamp + QStringLiteral("\tone\r\n3\t") + stamp +
               QStringLiteral("\ttwo\r\n0\t") + TErrorLogModel::formatStamp(second.addMSecs(1000)) +
               QStringLiteral("\tthree\r\n"))
                  .toUtf8());

    // A cancelled dialog writes nothing.
    log.SaveLog();
    // The fourth dialog, given no queued path, still counts as asked, making four.
    EXPECT_EQ(answer.files.asked.size(), 4u);
}

TEST(ErrorLog, ClearAsksFirst)
{
    Answerers answer;
    TF_ErrorLog log;
    log.AddLog(nullptr, 3, QStringLiteral("x"));
    // No keeps the entry; Yes then empties the model.
    answer.questions.push(TModalResult::No);
    log.ClearLog();
    EXPECT_EQ(log.model()->rowCount(), 1);
    answer.questions.push(TModalResult::Yes);
    log.ClearLog();
    EXPECT_EQ(log.model()->rowCount(), 0);
    EXPECT_EQ(answer.questions.asked.last(), QStringLiteral("Clear log?"));
}
