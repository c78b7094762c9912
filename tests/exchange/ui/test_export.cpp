#include "exchangeuitestutil.h"

#include "base/settingsevents.h"
#include "base/windows1252.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporthemmenhofenwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "widgets/recordlistactions.h"
#include "widgets/recordlistview.h"
#include "widgets/recordtreemodel.h"
#include "widgets/settingsopener.h"
#include "widgets/windowhelpers.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using exchangeui::dragFromTree;
using exchangeui::dropOn;
using exchangeui::selectInTree;
using exchangeui::series;

namespace {

QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return windows1252::decode(file.readAll());
}

QStringList keycodes(const TRecordListView *list)
{
    QStringList out;
    for (const TRecord *r : list->records())
        out.append(r->Keycode);
    return out;
}

struct ExportFixture
{
    ExportFixture()
    {
        Globals().reset();
        a = GetNodeObjectAs<TRecord>(
            project.AddItem(nullptr, series(QStringLiteral("ALPHA1"), 1950, {100, 120, 90})));
        b = GetNodeObjectAs<TRecord>(
            project.AddItem(nullptr, series(QStringLiteral("BETA22"), 1960, {80, 85, 95, 70})));
        project.RecMan->refreshTree();
    }
    // Saves with the window's warning answered No: nothing is asked for or written. Returns
    // the one question asked (empty when there was not exactly one).
    QString warningDeclined(TExportWindow &window)
    {
        answers.questions.asked.clear();
        answers.files.asked.clear();
        answers.questions.push(TModalResult::No);
        EXPECT_FALSE(window.Save());
        EXPECT_TRUE(answers.files.asked.empty());
        EXPECT_EQ(answers.questions.asked.size(), 1);
        return answers.questions.asked.size() == 1 ? answers.questions.asked[0] : QString();
    }
    // Saves to the file with the warning answered Yes; the text written.
    QString writtenAfterYes(TExportWindow &window, const QString &name)
    {
        const QString path = dir.filePath(name);
        answers.questions.push(TModalResult::Yes);
        answers.files.answers.push_back(path);
        EXPECT_TRUE(window.Save());
        return fileText(path);
    }

    QTemporaryDir dir;
    exchangeui::Answers answers;
    TF_Project project{1};
    TRecord *a = nullptr;
    TRecord *b = nullptr;
};

} // namespace

TEST(ExportFH, DraggedRecordsAreWrittenAsThePreviewShowsThem)
{
    ExportFixture f;
    TF_ExportFH window;
    selectInTree(f.project, {f.b->Node, f.a->Node});
    auto data = dragFromTree(f.project);
    ASSERT_TRUE(data);
    ASSERT_TRUE(dropOn(window.VST_Records, data.get()));
    // Tree order, not the order of the clicks.
    EXPECT_EQ(keycodes(window.VST_Records), (QStringList{"ALPHA1", "BETA22"}));
    const TRecord *copy = window.VST_Records->records()[0];
    EXPECT_EQ(copy->CopiedFrom, f.a);
    EXPECT_EQ(copy->Project.data(), f.project.Project()->Form.data());

    const QString preview = window.TextBox->toPlainText();
    ASSERT_TRUE(preview.contains(QStringLiteral("Keycode=ALPHA1")));
    EXPECT_TRUE(window.B_Save->isEnabled());
    const QString path = f.dir.filePath(QStringLiteral("out.fh"));
    f.answers.files.answers.push_back(path);
    ASSERT_TRUE(window.Save());
    EXPECT_EQ(fileText(path), preview.split('\n').join("\r\n") + "\r\n");
    EXPECT_EQ(f.answers.files.asked.front().defaultSuffix, QStringLiteral("fh"));
    EXPECT_EQ(window.lastFolder(), f.dir.path());
}

TEST(ExportFH, ExistingFilesAreAppendedToOverwrittenOrLeftAlone)
{
    ExportFixture f;
    const QString path = f.dir.filePath(QStringLiteral("old.fh"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("HEADER:\r\nKeyCode=OLD\r\n");
    }
    struct Case
    {
        TModalResult answer;
        bool saved;
        bool keepsOld;
    };
    for (const Case &c :
         {Case{TModalResult::Abort, false, true}, Case{TModalResult::Yes, true, true},
          Case{TModalResult::No, true, false}}) {
        TF_ExportFH window;
        window.VST_Records->AddRecordCopyToList(f.b, nullptr);
        window.BuildText();
        const QString before = fileText(path);
        f.answers.files.answers.push_back(path);
        f.answers.questions.push(c.answer);
        EXPECT_EQ(window.Save(), c.saved);
        EXPECT_EQ(f.answers.questions.asked.last(),
                  QStringLiteral("The file ") + path + QStringLiteral(" already exists!"));
        const QString after = fileText(path);
        if (!c.saved) {
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(after.startsWith(QStringLiteral("HEADER:\r\nKeyCode=OLD\r\n")), c.keepsOld);
        EXPECT_TRUE(after.contains(QStringLiteral("Keycode=BETA22")));
    }
}

TEST(ExportFH, HandEditsAreSavedUntilAnOptionRebuildsTheText)
{
    ExportFixture f;
    TF_ExportFH window;
    window.VST_Records->AddRecordCopyToList(f.a, nullptr);
    window.BuildText();
    window.TextBox->setPlainText(QStringLiteral("edited by hand"));
    const QString path = f.dir.filePath(QStringLiteral("edit.fh"));
    f.answers.files.answers.push_back(path);
    ASSERT_TRUE(window.Save());
    EXPECT_EQ(fileText(path), QStringLiteral("edited by hand\r\n"));

    window.TextBox->setPlainText(QStringLiteral("edited again"));
    window.CB_1000s->setChecked(true);
    EXPECT_TRUE(window.TextBox->toPlainText().contains(QStringLiteral("Keycode=ALPHA1")));
    window.TextBox->clear();
    EXPECT_FALSE(window.B_Save->isEnabled());
    // A cancelled dialog writes nothing.
    EXPECT_FALSE(window.Save());
}

TEST(ExportFH, ADropFromAClosedWindowAddsNothing)
{
    Globals().reset();
    TF_ExportFH window;
    std::unique_ptr<QMimeData> data;
    {
        auto *project = new TF_Project(1);
        project->AddItem(nullptr, series(QStringLiteral("GONE"), 1950, {1, 2, 3}));
        project->RecMan->refreshTree();
        selectInTree(*project, {project->Project()->Tree().root()});
        data = dragFromTree(*project);
        ASSERT_TRUE(data);
        delete project;
    }
    dropOn(window.VST_Records, data.get());
    EXPECT_EQ(window.VST_Records->count(), 0);
    EXPECT_TRUE(window.TextBox->toPlainText().isEmpty());

    // A node freed after the drag began is not found either; the others still are.
    ExportFixture f;
    selectInTree(f.project, {f.a->Node, f.b->Node});
    data = dragFromTree(f.project);
    delete f.project.Project()->Tree().takeNode(f.b->Node).release();
    f.project.Project()->RecordList.removeAll(f.b);
    f.project.RecMan->refreshTree();
    EXPECT_EQ(window.VST_Records->AddSelectedRecordsToList(data.get()), 1);
    EXPECT_EQ(keycodes(window.VST_Records), (QStringList{"ALPHA1"}));
}

TEST(ExportFH, RemovingAndSortingRowsRebuildTheText)
{
    ExportFixture f;
    TF_ExportFH window;
    window.VST_Records->AddRecordCopyToList(f.b, nullptr);
    window.VST_Records->AddRecordCopyToList(f.a, nullptr);
    window.BuildText();
    window.VST_Records->ToggleSortColumn(1); // descending first
    window.VST_Records->ToggleSortColumn(1);
    QString text = window.TextBox->toPlainText();
    EXPECT_LT(text.indexOf("ALPHA1"), text.indexOf("BETA22"));

    window.VST_Records->selectionModel()->select(window.VST_Records->model()->index(0, 0),
                                                 QItemSelectionModel::Select |
                                                     QItemSelectionModel::Rows);
    f.answers.questions.push(TModalResult::No);
    window.A_Delete->trigger();
    EXPECT_EQ(window.VST_Records->count(), 2);
    f.answers.questions.push(TModalResult::Yes);
    window.A_Delete->trigger();
    EXPECT_EQ(keycodes(window.VST_Records), (QStringList{"BETA22"}));
    EXPECT_FALSE(window.TextBox->toPlainText().contains("ALPHA1"));
}

TEST(ExportTucson, AutoIdsFollowPrefixAndStart)
{
    ExportFixture f;
    struct Case
    {
        QString prefix;
        double start;
        QStringList ids;
    };
    for (const Case &c :
         {Case{"AB", 7, {"AB0007", "AB0008"}}, Case{"ABCDEFG", 12, {"DEFG12", "DEFG13"}}}) {
        TF_ExportTucson window;
        window.VST_Records->AddRecordCopyToList(f.a, nullptr);
        window.VST_Records->AddRecordCopyToList(f.b, nullptr);
        window.CB_CreateIdentifier->setChecked(true);
        window.E_IdAbrev->setText(c.prefix);
        window.FE_StartWith->setValue(c.start);
        const QStringList lines = window.TextBox->toPlainText().split('\n');
        QStringList ids;
        for (const QString &line : lines) {
            if (!ids.contains(line.left(6)))
                ids.append(line.left(6));
        }
        EXPECT_EQ(ids, c.ids) << c.prefix.toStdString();
    }
}

TEST(ExportTucson, WithoutAutoIdTheKeycodeGivesTheIdAndSavesToRwl)
{
    ExportFixture f;
    TF_ExportTucson window;
    window.VST_Records->AddRecordCopyToList(f.b, nullptr);
    window.BuildText();
    EXPECT_TRUE(window.TextBox->toPlainText().startsWith(QStringLiteral("BETA22")));
    const QString preview = window.TextBox->toPlainText();
    const QString path = f.dir.filePath(QStringLiteral("t.rwl"));
    f.answers.files.answers.push_back(path);
    ASSERT_TRUE(window.Save());
    EXPECT_EQ(f.answers.files.asked.front().defaultSuffix, QStringLiteral("rwl"));
    EXPECT_EQ(fileText(path), preview.split('\n').join("\r\n") + "\r\n");
}

TEST(ExportTucson, RecordsTheWriterCannotTakeAreNamedNotDropped)
{
    ExportFixture f;
    auto wide = series(QStringLiteral("WIDE"), 1950, {1234567, 10});
    TF_ExportTucson window;
    window.VST_Records->AddRecordCopyToList(f.a, nullptr);
    window.VST_Records->AddRecordCopyToList(wide.get(), nullptr);
    window.BuildText();
    EXPECT_TRUE(window.TextBox->toPlainText().startsWith(QStringLiteral("ALPHA1")));
    EXPECT_FALSE(window.TextBox->toPlainText().contains(QStringLiteral("WIDE")));
    EXPECT_FALSE(window.L_Problems->isHidden());
    EXPECT_TRUE(window.L_Problems->text().contains(QStringLiteral("WIDE")));
}

TEST(ExportFH, OptionsAndFolderAreKeptFromRunToRun)
{
    ExportFixture f;
    {
        TF_ExportFH window;
        window.show();
        window.CB_1000s->setChecked(true);
        window.CB_ExportDynMeanContent->setChecked(true);
        window.VST_Records->AddRecordCopyToList(f.a, nullptr);
        f.answers.files.answers.push_back(f.dir.filePath(QStringLiteral("kept.fh")));
        ASSERT_TRUE(window.Save()); // closes the window, which writes the settings
    }
    TF_ExportFH again;
    again.show();
    EXPECT_TRUE(again.CB_1000s->isChecked());
    EXPECT_FALSE(again.CB_AddRingInfo->isChecked());
    EXPECT_TRUE(again.CB_ExportDynMeanContent->isChecked());
    EXPECT_EQ(again.lastFolder(), f.dir.path());
    EXPECT_FALSE(again.B_Save->isEnabled());
    again.close();
}

TEST(ExportFH, TheRecordTreeStartsDragsOfItsRecords)
{
    ExportFixture f;
    QTreeView *view = f.project.RecMan->VST_Records;
    // The tree also takes drops (moves within itself); drags out of it stay copies.
    EXPECT_EQ(view->dragDropMode(), QAbstractItemView::DragDrop);
    const QModelIndex index = f.project.RecMan->model()->indexOf(f.a->Node, 0);
    EXPECT_TRUE(f.project.RecMan->model()->flags(index) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(f.project.RecMan->model()->supportedDragActions(), Qt::CopyAction);
}

TEST(ExportFH, HeaderPropertiesOpenTheKeyFieldPageAndRebuildTheText)
{
    ExportFixture f;
    f.a->Header = QStringList{QStringLiteral("Bark=yes")};
    TF_ExportFH window;
    window.VST_Records->AddRecordCopyToList(f.a, nullptr);
    window.BuildText();
    EXPECT_FALSE(window.B_HeaderProps->isHidden());
    EXPECT_FALSE(window.TextBox->toPlainText().contains(QStringLiteral("Bark=yes")));
    // The settings dialog is modal: the key field the user adds is in the catalogue when
    // it returns.
    QStringList pages;
    SettingsPageOpener() = [&pages](const QString &page) {
        pages.append(page);
        auto field = std::make_unique<THeaderProperty>();
        field->Name = QStringLiteral("Bark");
        Globals().KeyfieldCatalog.push_back(std::move(field));
    };
    const auto restore = qScopeGuard([] { SettingsPageOpener() = nullptr; });
    window.B_HeaderProps->click();
    EXPECT_EQ(pages, QStringList{QStringLiteral("spKeyfields")});
    EXPECT_TRUE(window.TextBox->toPlainText().contains(QStringLiteral("Bark=yes")));
}

namespace {

// The three ring-width exports and the TRiDaS export, as the tests below go through them.
struct ExportWindowCase
{
    QString name;
    std::unique_ptr<QWidget> window;
    TRecordListView *list = nullptr;
    QAction *findRecords = nullptr;
    std::function<void(std::function<IProjectWindow *()>)> setProjectSource;
};

std::vector<ExportWindowCase> exportWindows()
{
    std::vector<ExportWindowCase> out;
    const auto ringWidth = [&out](const QString &name, TExportWindow *w) {
        out.push_back({name, std::unique_ptr<QWidget>(w), w->VST_Records, w->A_FindRecords,
                       [w](std::function<IProjectWindow *()> s) { w->setProjectSource(s); }});
    };
    ringWidth(QStringLiteral("Heidelberg"), new TF_ExportFH);
    ringWidth(QStringLiteral("Tucson"), new TF_ExportTucson);
    ringWidth(QStringLiteral("Hemmenhofen"), new TF_ExportHemmenhofen);
    auto *tridas = new TF_ExportTridas;
    out.push_back({QStringLiteral("TRiDaS"), std::unique_ptr<QWidget>(tridas), tridas->VST_Records,
                   tridas->A_FindRecords,
                   [tridas](std::function<IProjectWindow *()> s) { tridas->setProjectSource(s); }});
    return out;
}

} // namespace

TEST(ExportWindows, FindRecordsOpensTheSearchOnTheActiveProjectWindow)
{
    ExportFixture f;
    QList<QObject *> searched;
    SetRecordSearchOpener([&searched](QObject *project) { searched.append(project); });
    const auto restore = qScopeGuard([] { SetRecordSearchOpener(nullptr); });
    bool active = true;
    for (ExportWindowCase &c : exportWindows()) {
        SCOPED_TRACE(c.name.toStdString());
        searched.clear();
        c.setProjectSource([&]() -> IProjectWindow * { return active ? &f.project : nullptr; });
        ASSERT_TRUE(c.findRecords);
        EXPECT_EQ(c.findRecords->text(), QStringLiteral("Find records"));
        // In the list's pop-up menu.
        EXPECT_TRUE(c.list->actions().contains(c.findRecords));
        active = true;
        c.findRecords->trigger();
        EXPECT_EQ(searched, QList<QObject *>{&f.project});
        active = false;
        c.findRecords->trigger();
        EXPECT_EQ(searched.size(), 1);
    }
}

TEST(ExportWindows, RecordsDroppedFromTheSearchResultsAreTaken)
{
    ExportFixture f;
    // Found records anywhere in the tree, none of them selected there: the result list
    // drags them by the record tree's own type, built from their nodes.
    auto *group = f.project.Project()->Tree().root();
    TTreeNode *nested =
        f.project.AddItem(group, series(QStringLiteral("GAMMA3"), 1970, {50, 60, 70}));
    f.project.RecMan->refreshTree();
    f.project.RecMan->VST_Records->clearSelection();
    TRecordTreeModel *model = f.project.RecMan->model();
    for (ExportWindowCase &c : exportWindows()) {
        SCOPED_TRACE(c.name.toStdString());
        std::unique_ptr<QMimeData> data(
            model->mimeData({model->indexOf(f.b->Node, 0), model->indexOf(nested, 0)}));
        ASSERT_TRUE(data);
        ASSERT_TRUE(dropOn(c.list, data.get()));
        EXPECT_EQ(keycodes(c.list), (QStringList{"BETA22", "GAMMA3"}));
    }
}

TEST(ExportTridas, TheListTakesTheRecordTreeFontAlsoAfterTheSettingsChange)
{
    Globals().reset();
    Globals().Settings.RecManFontSize = 14;
    TF_ExportTridas window;
    window.show();
    EXPECT_EQ(window.VST_Records->font().pointSize(), 14);
    EXPECT_EQ(window.VST_Records->font().family(), RecManFontFamily());
    Globals().Settings.RecManFontSize = 11;
    emit SettingsEvents().settingsApplied();
    EXPECT_EQ(window.VST_Records->font().pointSize(), 11);
    window.close();
}

TEST(ExportWindows, CharactersTheCodePageCannotHoldAreNamedBeforeWriting)
{
    ExportFixture f;
    auto odd = series(QStringLiteral("ODD1"), 1980, {10, 20, 30});
    odd->Location = QStringLiteral("Łódź") + QChar(0xD83C) + QChar(0xDF32); // a tree emoji
    auto keyed = series(QString(QChar(0x03A9)) + QStringLiteral("MEGA1"), 1980, {10, 20});
    struct Case
    {
        QString name;
        std::function<TExportWindow *()> make;
        const TRecord *record;
        QStringList named;
    };
    const QString tree = QString(QChar(0xD83C)) + QChar(0xDF32);
    const Case cases[] = {
        {QStringLiteral("Heidelberg"),
         [] { return new TF_ExportFH; },
         odd.get(),
         {QStringLiteral("ODD1: Location (Ł)"), QStringLiteral("ODD1: Location (ź)"),
          QStringLiteral("ODD1: Location (") + tree + QLatin1Char(')')}},
        {QStringLiteral("Hemmenhofen"),
         [] { return new TF_ExportHemmenhofen; },
         odd.get(),
         {QStringLiteral("ODD1: Location (Ł)"), QStringLiteral("ODD1: Location (ź)")}},
        {QStringLiteral("Tucson"),
         [] { return new TF_ExportTucson; },
         keyed.get(),
         {QString(QChar(0x03A9)) + QStringLiteral("MEGA1: series ID (") + QChar(0x03A9) +
          QLatin1Char(')')}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        std::unique_ptr<TExportWindow> window(c.make());
        window->VST_Records->AddRecordCopyToList(f.a, nullptr);
        window->VST_Records->AddRecordCopyToList(c.record, nullptr);
        window->BuildText();
        // No: nothing is written.
        const QString question = f.warningDeclined(*window);
        for (const QString &entry : c.named)
            EXPECT_TRUE(question.contains(entry)) << question.toStdString();
        EXPECT_FALSE(question.contains(QStringLiteral("ALPHA1"))) << question.toStdString();
        // Yes: written with "?" in their places.
        const QString written = f.writtenAfterYes(*window, c.name + QStringLiteral(".out"));
        EXPECT_TRUE(written.contains(QLatin1Char('?')));
        EXPECT_TRUE(written.contains(QStringLiteral("ALPHA1")));
    }

    // A line typed by hand has no record: it is named by its number.
    TF_ExportFH window;
    window.VST_Records->AddRecordCopyToList(f.a, nullptr);
    window.BuildText();
    window.TextBox->appendPlainText(QStringLiteral("Note=") + QChar(0x0394));
    const int typed = window.TextBox->document()->blockCount();
    f.answers.questions.asked.clear();
    f.answers.questions.push(TModalResult::No);
    EXPECT_FALSE(window.Save());
    ASSERT_EQ(f.answers.questions.asked.size(), 1);
    EXPECT_TRUE(f.answers.questions.asked[0].contains(QStringLiteral("line %1: Note (").arg(typed) +
                                                      QChar(0x0394) + QLatin1Char(')')));
}

// A series read in thousandths of a millimetre loses its third decimal when a window writes
// hundredths: the user is told which records, and may stop, before anything is written.
TEST(ExportWindows, SeriesReadInThousandthsAreNamedBeforeTheyAreRounded)
{
    ExportFixture f;
    auto fine = series(QStringLiteral("FINE1"), 1980, {137.3, 120.0, 88.8});
    fine->Precision = true;
    // Read in thousandths, but every value a whole hundredth: nothing is lost.
    auto whole = series(QStringLiteral("WHOLE1"), 1980, {137, 120});
    whole->Precision = true;
    struct Case
    {
        QString name;
        std::function<TExportWindow *()> make;
        // Ticks the window's thousandths option (none in the Hemmenhofen window).
        std::function<void(TExportWindow *, bool)> thousandths;
        QString option;
    };
    const Case cases[] = {
        {QStringLiteral("Tucson"), [] { return new TF_ExportTucson; },
         [](TExportWindow *w, bool on) {
             static_cast<TF_ExportTucson *>(w)->CB_1000s->setChecked(on);
         },
         QStringLiteral("Export as 1/1000mm")},
        {QStringLiteral("Heidelberg"), [] { return new TF_ExportFH; },
         [](TExportWindow *w, bool on) { static_cast<TF_ExportFH *>(w)->CB_1000s->setChecked(on); },
         QStringLiteral("Export values as 1/1000mm")},
        {QStringLiteral("Hemmenhofen"), [] { return new TF_ExportHemmenhofen; }, nullptr,
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        std::unique_ptr<TExportWindow> window(c.make());
        window->VST_Records->AddRecordCopyToList(f.a, nullptr);
        window->VST_Records->AddRecordCopyToList(fine.get(), nullptr);
        window->VST_Records->AddRecordCopyToList(whole.get(), nullptr);
        window->BuildText();
        // No: nothing is written.
        const QString question = f.warningDeclined(*window);
        EXPECT_TRUE(question.contains(QStringLiteral("FINE1 (137.3 as 137)")))
            << question.toStdString();
        for (const char *spared : {"ALPHA1", "WHOLE1"})
            EXPECT_FALSE(question.contains(QLatin1String(spared))) << question.toStdString();
        if (!c.option.isEmpty()) {
            EXPECT_TRUE(question.contains(c.option)) << question.toStdString();
        }
        // Yes: written as the text box shows it.
        const QString written = f.writtenAfterYes(*window, c.name + QStringLiteral(".out"));
        EXPECT_TRUE(written.contains(QStringLiteral("137"))) << written.toStdString();
        // Written in thousandths, nothing is lost and nothing is asked.
        if (c.thousandths) {
            std::unique_ptr<TExportWindow> exact(c.make());
            exact->VST_Records->AddRecordCopyToList(fine.get(), nullptr);
            c.thousandths(exact.get(), true);
            f.answers.questions.asked.clear();
            f.answers.files.answers.push_back(f.dir.filePath(c.name + QStringLiteral(".1000")));
            EXPECT_TRUE(exact->Save());
            EXPECT_TRUE(f.answers.questions.asked.empty());
        }
    }

    // A Tucson series with a value that would read back as the stop mark goes out in
    // thousandths by itself: its decimals stay.
    auto marked = series(QStringLiteral("MARK1"), 1980, {999.2, 10.4});
    marked->Precision = true;
    TF_ExportTucson window;
    window.VST_Records->AddRecordCopyToList(marked.get(), nullptr);
    f.answers.questions.asked.clear();
    f.answers.files.answers.push_back(f.dir.filePath(QStringLiteral("mark.rwl")));
    EXPECT_TRUE(window.Save());
    EXPECT_TRUE(f.answers.questions.asked.empty());
}
