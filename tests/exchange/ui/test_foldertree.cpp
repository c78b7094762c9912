// The import windows' folder browser follows changes only in the folders the user has
// open, and a burst of changes costs one listing, not a reset or a listing per change.
#include "exchangeuitestutil.h"

#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

QStringList rowNames(const TFolderTreeModel &model, const QModelIndex &folder)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(folder); ++r)
        out.append(model.index(r, 0, folder).data().toString());
    return out;
}

QStringList chainOf(const QString &path)
{
    QStringList out{QDir::rootPath()};
    QString sofar;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        sofar += QLatin1Char('/') + part;
        out.append(sofar);
    }
    return out;
}

struct Tree
{
    Tree()
    {
        root = QDir(dir.path()).canonicalPath();
        a = root + QStringLiteral("/A");
        b = a + QStringLiteral("/B");
        QDir().mkpath(b);
        touch(a + QStringLiteral("/keep.fh"));
        touch(b + QStringLiteral("/inner.fh"));
    }
    QTemporaryDir dir;
    QString root, a, b;
};

int listingsOf(const QSignalSpy &spy, const QString &path)
{
    int n = 0;
    for (const QList<QVariant> &call : spy)
        n += call.at(0).toString() == path ? 1 : 0;
    return n;
}

} // namespace

TEST(FolderTree, WatchesExactlyTheOpenFoldersAndListsABurstOfChangesOnce)
{
    Tree t;
    TFolderTreeView view;
    TFolderTreeModel &model = *view.folders();
    const QModelIndex a = model.index(t.a);
    ASSERT_TRUE(a.isValid());
    exchangeui::openTo(view, a);
    const QStringList open = chainOf(t.a);
    const QStringList watched = model.watchedFolders();
    EXPECT_EQ(QSet<QString>(watched.begin(), watched.end()),
              QSet<QString>(open.begin(), open.end()));

    QSignalSpy listed(&model, &TFolderTreeModel::folderListed);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    const QPersistentModelIndex keep = model.index(t.a + QStringLiteral("/keep.fh"));
    ASSERT_TRUE(keep.isValid());
    view.selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);

    // Another program writes into the open folder and into the closed one below it.
    for (int i = 0; i < 200; ++i) {
        touch(t.a + QStringLiteral("/log%1.tmp").arg(i));
        touch(t.b + QStringLiteral("/log%1.tmp").arg(i));
        if (i % 2 == 1) {
            QFile::remove(t.a + QStringLiteral("/log%1.tmp").arg(i));
            QFile::remove(t.b + QStringLiteral("/log%1.tmp").arg(i));
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return listingsOf(listed, t.a) > 0; }, 10000));
    // The rows follow the folder; the selection and the rest of the tree stay.
    EXPECT_EQ(model.rowCount(a), 1 + 1 + 100); // B, keep.fh and the surviving logs
    EXPECT_EQ(rowNames(model, a).first(), QStringLiteral("B"));
    EXPECT_TRUE(keep.isValid());
    EXPECT_TRUE(view.selectionModel()->isSelected(keep));
    QTest::qWait(1100); // past the time the model lets changes settle
    EXPECT_LE(listingsOf(listed, t.a), 2);
    EXPECT_EQ(listingsOf(listed, t.b), 0);
    EXPECT_EQ(resets.size(), 0);

    // A closed folder is no longer watched; opening it again reads what changed meanwhile.
    view.collapse(a);
    EXPECT_FALSE(model.watchedFolders().contains(t.a));
    touch(t.a + QStringLiteral("/late.fh"));
    listed.clear();
    view.expand(a);
    EXPECT_EQ(listingsOf(listed, t.a), 1);
    EXPECT_TRUE(rowNames(model, a).contains(QStringLiteral("late.fh")));
    EXPECT_TRUE(model.watchedFolders().contains(t.a));

    // Closing a folder higher up stops the watches below it too.
    view.collapse(model.index(t.root));
    EXPECT_FALSE(model.watchedFolders().contains(t.a));
    EXPECT_FALSE(model.watchedFolders().contains(t.root));
}

TEST(FolderTree, TheFilterPicksFilesAndKeepsFolders)
{
    Tree t;
    touch(t.a + QStringLiteral("/notes.txt"));
    TFolderTreeView view;
    TFolderTreeModel &model = *view.folders();
    const QModelIndex a = model.index(t.a);
    exchangeui::openTo(view, a);
    EXPECT_EQ(rowNames(model, a), (QStringList{QStringLiteral("B"), QStringLiteral("keep.fh"),
                                               QStringLiteral("notes.txt")}));
    bool onlyFH = true;
    model.setFileFilter(
        [&](const QString &name) { return !onlyFH || name.endsWith(QLatin1String(".fh")); });
    model.refilter();
    EXPECT_EQ(rowNames(model, a), (QStringList{QStringLiteral("B"), QStringLiteral("keep.fh")}));
    EXPECT_FALSE(model.index(t.a + QStringLiteral("/notes.txt")).isValid());
    onlyFH = false;
    model.refilter();
    EXPECT_EQ(rowNames(model, a).size(), 3);
    EXPECT_EQ(model.filePath(model.index(t.a + QStringLiteral("/notes.txt"))),
              t.a + QStringLiteral("/notes.txt"));
    EXPECT_FALSE(model.isDir(model.index(t.a + QStringLiteral("/notes.txt"))));
    EXPECT_TRUE(model.isDir(a));
    EXPECT_FALSE(model.index(t.a + QStringLiteral("/missing.fh")).isValid());
}

// Browsing to a folder opens the closed folders above it, and opening one lists it anew.
// When an entry before the folder went meanwhile, the folder moves up a row; it still opens
// (and the keyboard's search then finds what it holds).
TEST(FolderTree, AFolderOpensWhenAnEntryBeforeItWentWhileTheFolderAboveWasClosed)
{
    Tree t;
    const QString early = t.a + QStringLiteral("/A0");
    QDir().mkpath(early);
    TFolderTreeView view;
    TFolderTreeModel &model = *view.folders();
    view.show();
    view.browseTo(early);
    ASSERT_TRUE(view.isExpanded(model.index(t.a)));
    view.collapse(model.index(t.a));
    ASSERT_TRUE(QDir(early).removeRecursively());
    // The next pass of the model: what was listed in this one is not listed again.
    QTest::qWait(0);

    view.browseTo(t.b);
    const QModelIndex b = model.index(t.b);
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.row(), 0);
    EXPECT_EQ(view.currentIndex(), b);
    EXPECT_TRUE(view.isExpanded(b));
    EXPECT_EQ(view.indexBelow(b), model.index(t.b + QStringLiteral("/inner.fh")));
}
