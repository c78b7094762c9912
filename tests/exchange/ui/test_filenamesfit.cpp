// The import windows' lists of files at their first size: the folder trees show the names of
// the files in a deep folder whole when the window opens there and after a file is picked, and
// the multi-file import shows the paths it found whole.
#include "exchangeuitestutil.h"
#include "settingsstore.h"

#include "base/progress.h"
#include "exchange/ui/assigntoqrvwindow.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importcatraswindow.h"
#include "exchange/ui/importexcelwindow.h"
#include "exchange/ui/importfhwindow.h"
#include "exchange/ui/importhemmenhofenwindow.h"
#include "exchange/ui/importqrvwindow.h"
#include "exchange/ui/importrawwindow.h"
#include "exchange/ui/importtridaswindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "exchange/ui/importvdaqwindow.h"
#include "exchange/ui/importwindendrowindow.h"
#include "exchange/ui/multiimportwindow.h"
#include "model/globals.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Window
{
    const char *name;
    const char *prefix; // of the window's stored values
    const char *suffix; // of the files it lists
    std::function<QWidget *()> make;
};

// Names of the files whose whole names the tree does not show (viewport coordinates).
QString cutNames(const TFolderTreeView *tree, const QModelIndex &folder)
{
    QStringList cut;
    const TFolderTreeModel *model = tree->folders();
    for (int r = 0; r < model->rowCount(folder); ++r) {
        const QModelIndex file = model->index(r, 0, folder);
        const QRect cell = tree->visualRect(file);
        const int end = cell.left() + tree->sizeHintForIndex(file).width();
        if (cell.left() < 0 || end > tree->viewport()->width())
            cut.append(file.data().toString());
    }
    return cut.join(QStringLiteral(", "));
}

} // namespace

// A folder whose names fit the panel unscrolled opens without scrolling sideways, so that
// the names of the folders above it are not cut at the left edge either.
TEST(FileNamesFit, AShallowFolderOpensWithoutScrollingSideways)
{
    Globals().reset();
    exchangeui::Answers answers;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("a.rwl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    testsupport::storeSetting(QStringLiteral("TucsonImport_LastPath"), folder);
    TF_ImportTucson window;
    window.show();
    auto *tree = window.findChild<TFolderTreeView *>();
    ASSERT_TRUE(tree);
    const QModelIndex opened = tree->folders()->index(folder);
    ASSERT_TRUE(opened.isValid());
    EXPECT_TRUE(QTest::qWaitFor([tree] { return tree->horizontalScrollBar()->value() == 0; }))
        << tree->horizontalScrollBar()->value();
    EXPECT_EQ(cutNames(tree, opened).toStdString(), "");
}

TEST(FileNamesFit, TheFolderTreesShowTheNamesOfADeepFolderWhole)
{
    Globals().reset();
    exchangeui::Answers answers;
    QTemporaryDir dir;
    const QString folder =
        dir.filePath(QStringLiteral("Dendro data/Site Langenbach/cores 2023/north"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const Window windows[] = {
        {"Heidelberg", "FHImport", ".fh", [] { return new TF_ImportFH; }},
        {"Tucson", "TucsonImport", ".rwl", [] { return new TF_ImportTucson; }},
        {"CATRAS", "CatrasImport", ".cat", [] { return new TF_ImportCatras; }},
        {"WinDendro", "WDImport", ".txt", [] { return new TF_ImportWinDendro; }},
        {"Hemmenhofen", "HemmenHofenImport", ".m", [] { return new TF_ImportHemmenhofen; }},
        {"raw ASCII", "RawImport", ".txt", [] { return new TF_ImportRaw; }},
        {"VIASDAQ", "VDAQImport", ".vdaq", [] { return new TF_ImportVDAQ; }},
        {"spreadsheet", "ExcelImport", ".xlsx", [] { return new TF_ImportExcel; }},
        {"TRiDaS", "TridasImport", ".xml", [] { return new TF_ImportTridas; }},
        {"QRV", "QRVImport", ".qrv4", [] { return new TF_ImportQRV; }},
        {"QRV assignment", "QRVImport", ".qrv4", [] { return new TF_AssignToQRV; }},
    };
    for (const Window &w : windows) {
        SCOPED_TRACE(w.name);
        for (const char *name : {"fellingdater-DOEL1", "dfio-UAKK0530"}) {
            QFile file(QDir(folder).filePath(QLatin1String(name) + QLatin1String(w.suffix)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Opened for the first time, on that folder.
        const QString p = QLatin1String(w.prefix);
        testsupport::forgetSettings(
            {p + "_X1", p + "_Y1", p + "_X2", p + "_Y2", p + "_DirWidth", p + "Import_DirWidth"});
        testsupport::storeSetting(p + QStringLiteral("_LastPath"), folder);
        std::unique_ptr<QWidget> window(w.make());
        window->show();
        auto *tree = window->findChild<TFolderTreeView *>();
        ASSERT_TRUE(tree);
        const QModelIndex opened = tree->folders()->index(folder);
        ASSERT_TRUE(opened.isValid());
        ASSERT_EQ(tree->folders()->rowCount(opened), 2);
        EXPECT_EQ(cutNames(tree, opened).toStdString(), "");
        // A file picked, as a click does, keeps the names in sight.
        tree->selectionModel()->setCurrentIndex(tree->folders()->index(1, 0, opened),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        EXPECT_EQ(cutNames(tree, opened).toStdString(), "");
        // The folder panel still leaves the rest of the window the larger share.
        if (auto *splitter = window->findChild<QSplitter *>()) {
            EXPECT_LE(splitter->sizes().value(0), splitter->width() / 2);
        }
        window->close();
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            QFile::remove(QDir(folder).filePath(name));
    }
}

// The multi-file import lists the files it found by their whole paths.
TEST(FileNamesFit, TheMultiFileImportShowsWholePaths)
{
    Globals().reset();
    exchangeui::Answers answers;
    TSilentProgress progress;
    TF_Project target{1};
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Dendro data/Site Langenbach/cores 2023"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("fellingdater-DOEL1.qrv4")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TF_MultiImport window;
    window.setProgress(&progress);
    window.setTarget(&target);
    window.show();
    window.StartSearch(dir.path());
    ASSERT_EQ(window.VST->topLevelItemCount(), 1);
    const QTreeWidgetItem *row = window.VST->topLevelItem(0);
    const QString path = QDir::toNativeSeparators(file.fileName());
    ASSERT_EQ(row->text(1), path);
    const QFontMetrics metrics = window.VST->fontMetrics();
    for (int column = 0; column < window.VST->columnCount(); ++column) {
        SCOPED_TRACE(column);
        EXPECT_GE(window.VST->header()->sectionSize(column),
                  metrics.horizontalAdvance(row->text(column)))
            << row->text(column).toStdString();
    }
}
