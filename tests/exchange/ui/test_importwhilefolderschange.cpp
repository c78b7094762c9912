// An import window reads a big file while the progress window lets events run: folders
// that come and go beside the file must neither start another read nor change the folder
// tree under the read, and only a change of the file itself reads it again.
#include "exchangeuitestutil.h"
#include "testsupport.h"

#include "base/progress.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importtucsonwindow.h"
#include "exchange/tucsonwriter.h"
#include "model/globals.h"
#include "model/record.h"
#include "widgets/progresswindow.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

// The real progress window, counting the reads begun; at the first step of a read it lets
// events run until the disk has changed beside the file, so that the change reaches the
// window while the read is under way.
class ReadCountingProgress : public IProgress
{
public:
    explicit ReadCountingProgress(std::function<bool()> changedBeside)
        : m_changedBeside(std::move(changedBeside))
    {
    }
    void Reset(const QString &action, int min, int max) override
    {
        ++reads;
        m_waited = false;
        window.Reset(action, min, max);
    }
    void SetMinMax(int min, int max, int pos) override
    {
        if (!m_waited) {
            m_waited = true;
            changeSeenDuringRead = QTest::qWaitFor(m_changedBeside, 10000);
        }
        window.SetMinMax(min, max, pos);
    }
    void Step(int delta) override { window.Step(delta); }
    void Action(const QString &text) override { window.Action(text); }
    void Info(const QString &text) override { window.Info(text); }
    void StepInfo(const QString &text, int delta) override { window.StepInfo(text, delta); }
    int Tag() const override { return window.Tag(); }
    void SetTag(int tag) override { window.SetTag(tag); }
    void Finish() override { window.Finish(); }

    TF_Progress window;
    int reads = 0;
    bool changeSeenDuringRead = false;

private:
    std::function<bool()> m_changedBeside;
    bool m_waited = false;
};

int rowsNamed(const TFolderTreeModel &model, const QModelIndex &folder, const QString &name)
{
    int n = 0;
    for (int r = 0; r < model.rowCount(folder); ++r)
        n += model.index(r, 0, folder).data().toString() == name ? 1 : 0;
    return n;
}

} // namespace

TEST(ImportWhileFoldersChange, OneReadOfTheBigFileAndTheTreeListsItOnce)
{
    Globals().reset();
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString file = folder + QStringLiteral("/big600.rwl");
    ASSERT_TRUE(QFile::copy(
        QDir(testsupport::referenceDataDir()).filePath(QStringLiteral("bench/big600.rwl")), file));

    QFileSystemWatcher beside({folder});
    bool changed = false;
    QObject::connect(&beside, &QFileSystemWatcher::directoryChanged, [&] { changed = true; });
    ReadCountingProgress progress([&] { return changed; });
    exchangeui::Answers answers;
    TF_ImportTucson window;
    window.setProgress(&progress);
    TFolderTreeModel &model = *window.VET->folders();
    // Changes are listed at once, so that they would land inside the read.
    model.setSettleInterval(0);
    const QModelIndex folderIndex = model.index(folder);
    ASSERT_TRUE(folderIndex.isValid());
    exchangeui::openTo(*window.VET, folderIndex);
    ASSERT_TRUE(model.watchedFolders().contains(folder));

    // Another program makes and removes folders beside the file all the time.
    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (int i = 0; !stop.load(); ++i) {
            const std::filesystem::path sub =
                std::filesystem::path(folder.toStdString()) / ("sub" + std::to_string(i % 7));
            std::error_code ignored;
            if (!std::filesystem::create_directory(sub, ignored))
                std::filesystem::remove(sub, ignored);
        }
    });
    window.selectPaths({file});
    stop = true;
    other.join();

    EXPECT_TRUE(progress.changeSeenDuringRead);
    EXPECT_EQ(progress.reads, 1);
    EXPECT_EQ(window.previewRecords().size(), 600u);
    EXPECT_EQ(window.VSTP->topLevelItemCount(), 600);
    EXPECT_EQ(rowsNamed(model, folderIndex, QStringLiteral("big600.rwl")), 1);

    // What changed meanwhile is listed after the read; the file is the same, so the
    // preview is not read again.
    QSignalSpy listed(&model, &TFolderTreeModel::folderListed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed.count() > 0; }, 10000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.reads, 1);
    EXPECT_EQ(rowsNamed(model, folderIndex, QStringLiteral("big600.rwl")), 1);
    EXPECT_EQ(window.previewRecords().size(), 600u);

    // The file itself replaced (as an editor saves): read again.
    QStringList lines;
    for (const QString id : {"NEW001", "NEW002"}) {
        auto r = exchangeui::series(id, 1959, {120, 130, 140});
        WriteTucsonRecord(r.get(), id, lines, false);
    }
    const QString replacement = dir.filePath(QStringLiteral("replacement.tmp"));
    {
        QFile f(replacement);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }
    window.SE_IgnoreLines->setValue(0);
    ASSERT_EQ(progress.reads, 2); // the option reads at once
    std::filesystem::rename(replacement.toStdString(), file.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.previewRecords().size() == 2; }, 10000));
    EXPECT_EQ(progress.reads, 3);
    EXPECT_EQ(window.VSTP->topLevelItemCount(), 2);
}
