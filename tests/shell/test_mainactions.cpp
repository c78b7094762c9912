/*
 * Tests of the main window's commands and of the features those commands start. For each of four
 * project states, every command whose name begins with "A_" is checked in three ways: it must
 * stand on the menu bar unless offMenu lists it, it must not share a key with another command, and
 * its enabling must follow the rule that expectedRules gives it. The remaining tests cover the
 * order of the menus, tiling of project windows, rendering of the project tree as CSV, HTML and
 * RTF, the reset command, and the tool bar. enterState builds the project state through the
 * window, so it needs a window that already exists. Tests that set the global file dialogs or
 * secret store unset them before their objects go out of scope.
 */
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "shell/mditiling.h"
#include "shell/secretstore.h"
#include "shell/treeexport.h"
#include "storage/extregistry.h"
#include "widgets/filedialogs.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "memorykeyring.h"
#include "scriptedanswers.h"

namespace {

using Answers = testsupport::ScriptedQuestions;

// Always means the command is enabled in every State. Project means it is enabled once any project
// window exists, locked or not. Unlocked means a project exists and is not locked.
enum class Rule { Always, Project, Unlocked };
// These are the four situations a command is checked in. enterState builds them cumulatively: no
// project window; one empty project; one project with a record; one project with a record that is
// locked.
enum class State { NoProject, EmptyProject, WithRecords, Locked };

// The rules the menus promise, by command (commands of other rules are not listed).
const std::map<QString, Rule> &expectedRules()
{
    // The lambda builds the map once, on the first call. Every later call returns the same map. A
    // name assigned in two of the lists would keep the rule of the later assignment.
    static const std::map<QString, Rule> rules = [] {
        std::map<QString, Rule> r;
        for (const char *n : {"A_StatReport",
                              "A_GridReport",
                              "A_CreateRecord",
                              "A_CloseProject",
                              "A_RecMan",
                              "A_Print",
                              "A_ExportTreeasText",
                              "A_MultiSync",
                              "A_MSSingleProbe",
                              "A_MSCheckPos",
                              "A_ImportFH",
                              "A_ImportTucson",
                              "A_ImportHemmenhofen",
                              "A_ImportCatras",
                              "A_ImportRaw",
                              "A_ImportWinDendro",
                              "A_ImportTridas",
                              "A_ImportTellervo",
                              "A_ITRDB",
                              "A_ImportQRV",
                              "A_MultiImport",
                              "A_ImportVIASDAQ",
                              "A_ImportExcel",
                              "A_ExportExcel",
                              "A_ExportTridas",
                              "A_ExportFH",
                              "A_ExportTucson",
                              "A_ExportHemmenhofen",
                              "A_EnableInPlaceEditing"})
            r[QLatin1String(n)] = Rule::Project;
        // Both save commands need a project that is not locked.
        r[QStringLiteral("A_SaveProject")] = Rule::Unlocked;
        r[QStringLiteral("A_SaveProjectAs")] = Rule::Unlocked;
        // These commands are usable without any project. Two of them are also in offMenu, so their
        // enabling is checked even though no menu shows them.
        for (const char *n :
             {"A_NewProject", "A_LoadProject", "A_Quit", "A_Setup", "A_EditLocation",
              "A_EditSpecies", "A_EditKeyList", "A_EditHeaderTemplates", "A_FullScreen",
              "A_FullMaximize", "A_Cascade", "A_TileHorizontally", "A_TileVertically",
              "A_Clipboard", "A_ErrorLog", "A_About", "A_CheckUpdates", "A_ResetAllSettings",
              "A_ImportDORVAProject", "A_SeriesCalculations"})
            r[QLatin1String(n)] = Rule::Always;
        return r;
    }();
    return rules;
}

// Commands the menus do not show.
const std::set<QString> &offMenu()
{
    // The test expects onMenuBar to be exactly the opposite of membership here. So a listed
    // command that does appear on a menu fails, just as an unlisted command missing from the menus
    // does.
    static const std::set<QString> names{QStringLiteral("A_Undo"),
                                         QStringLiteral("A_SeriesCalculations"),
                                         QStringLiteral("A_ImportDORVAProject")};
    return names;
}

// The search covers every QMenu that is a QObject child of the bar, at any depth, and then the
// bar's own top-level actions. The bar's own actions include A_Setup, which the order test finds
// directly on the bar. The function returns false when the very same QAction pointer is found in
// neither place.
bool onMenuBar(const QMenuBar *bar, const QAction *action)
{
    for (const QMenu *menu : bar->findChildren<QMenu *>()) {
        if (menu->actions().contains(action))
            return true;
    }
    return bar->actions().contains(action);
}

// Each state is built on top of the previous one. Returning early for NoProject and EmptyProject
// leaves those states with nothing more added.
void enterState(TF_DORVAMain &window, State state)
{
    if (state == State::NoProject)
        return;
    TF_Project *p = window.NewProjectWindow();
    if (state == State::EmptyProject)
        return;
    auto record = std::make_unique<TRecord>();
    record->Keycode = QStringLiteral("R1");
    // The record has no parent node. Its keycode R1 is what the export test later looks for in the
    // written file.
    p->AddItem(nullptr, std::move(record));
    // Locked is also assigned, as false, in the WithRecords state. Only State::Locked sets it
    // true.
    p->Project()->Locked = state == State::Locked;
}

} // namespace

// Each state gets its own window, so no enabling carries over from the state checked before.
TEST(MainActions, EveryCommandHasItsMenuKeyAndRule)
{
    // Answers lives for the whole test. Questions the window asks are recorded in
    // answers.questions.asked and answered from whatever was pushed.
    Answers answers;
    const std::pair<State, const char *> states[] = {{State::NoProject, "no project"},
                                                     {State::EmptyProject, "empty project"},
                                                     {State::WithRecords, "records"},
                                                     {State::Locked, "locked"}};
    for (const auto &[state, label] : states) {
        TF_DORVAMain window;
        window.LoadSettingsOnShow = false;
        enterState(window, state);
        // This update runs after the state is built and before any isEnabled is read. The other
        // tests call it again each time the state changes.
        window.AM_MainUpdate();
        const QList<QAction *> actions = window.mainActions();
        ASSERT_FALSE(actions.isEmpty());
        std::map<QString, QString> keys;
        int checked = 0;
        for (QAction *a : actions) {
            const QString name = a->objectName();
            // Actions whose names do not begin with "A_" get none of the three checks.
            if (!name.startsWith(QLatin1String("A_")))
                continue;
            SCOPED_TRACE(name.toStdString() + " with " + label);
            // Where it is.
            EXPECT_EQ(onMenuBar(window.menuBar(), a), !offMenu().count(name));
            // No key does two things.
            for (const QKeySequence &key : a->shortcuts()) {
                // The keys map holds the first command that used each key text. When emplace finds
                // the key already present, it returns that entry with fresh false. The check then
                // passes only if the key belongs to the same command. The map starts empty for
                // each state.
                const auto [it, fresh] = keys.emplace(key.toString(), name);
                EXPECT_TRUE(fresh || it->second == name)
                    << key.toString().toStdString() << " also on " << it->second.toStdString();
            }
            // When it can be used.
            const auto rule = expectedRules().find(name);
            // Commands without a listed rule still got the menu and key checks above.
            if (rule == expectedRules().end())
                continue;
            ++checked;
            const bool project = state != State::NoProject;
            // For example, A_SaveProject (Unlocked) in the locked state: project is true, state is
            // Locked, so expected is false. In the records state it is true. A_Print (Project) is
            // true in the locked state, and A_Quit (Always) is true even with no project.
            const bool expected =
                rule->second == Rule::Always ||
                (rule->second == Rule::Project ? project : project && state != State::Locked);
            EXPECT_EQ(a->isEnabled(), expected);
        }
        // The rules above were met, not skipped: every listed command exists.
        EXPECT_EQ(checked, int(expectedRules().size())) << label;
    }
}

TEST(MainActions, MenusStandInTheirOrderWithTheirKeys)
{
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    QStringList order;
    for (QAction *entry : window.menuBar()->actions())
        order.append(entry->menu() ? entry->menu()->objectName() : entry->objectName());
    const QStringList expected{
        QStringLiteral("MI_File"),     QStringLiteral("MI_Edit"),   QStringLiteral("MI_Import"),
        QStringLiteral("MI_Export"),   QStringLiteral("MI_Window"), QStringLiteral("MI_Assistants"),
        QStringLiteral("MI_Projects"), QStringLiteral("A_Setup"),   QStringLiteral("MI_Help")};
    // Each expected name must be found at a larger index than the name before it. Other entries
    // may stand in between. A missing name gives -1, which is never larger than the previous
    // index, so it fails.
    qsizetype at = -1;
    for (const QString &name : expected) {
        const qsizetype i = order.indexOf(name);
        EXPECT_GT(i, at) << name.toStdString();
        at = i;
    }
    // Only these four keys are pinned. shortcut() returns the first of an action's shortcuts.
    for (const auto &[name, key] :
         {std::pair{"A_NewProject", "Ctrl+N"}, std::pair{"A_LoadProject", "Ctrl+O"},
          std::pair{"A_SaveProject", "Ctrl+S"}, std::pair{"A_FullScreen", "F11"}}) {
        const QAction *a = window.findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->shortcut().toString(), QLatin1String(key)) << name;
    }
}

TEST(MainActions, TilingFillsTheAreaWithoutOverlap)
{
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    window.resize(1000, 700);
    window.show();
    for (int i = 0; i < 3; ++i)
        window.NewProjectWindow();
    // The viewport rectangle is read once and serves as the room both tilings must fill.
    // Sub-window geometries are compared against it in the viewport's own coordinates.
    const QRect room = window.mdiArea()->viewport()->rect();
    for (const auto orientation : {Qt::Vertical, Qt::Horizontal}) {
        // With Qt::Vertical, windows are stacked at full width and their heights must add up to
        // the room's height. With Qt::Horizontal, they stand side by side at full height and their
        // widths must add up to the room's width.
        TileSubWindows(window.mdiArea(), orientation);
        const QList<QMdiSubWindow *> subs =
            window.mdiArea()->subWindowList(QMdiArea::CreationOrder);
        // At least three windows are required, not exactly three, so any other sub-window the area
        // holds is tiled and checked too.
        ASSERT_GE(subs.size(), 3);
        int covered = 0;
        for (int i = 0; i < subs.size(); ++i) {
            const QRect g = subs[i]->geometry();
            EXPECT_FALSE(subs[i]->isMaximized());
            if (orientation == Qt::Vertical) {
                EXPECT_EQ(g.width(), room.width());
                covered += g.height();
            } else {
                EXPECT_EQ(g.height(), room.height());
                covered += g.width();
            }
            // Every pair is compared once. QRect::intersects is false for rectangles that only
            // touch at an edge, so windows that abut exactly pass.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(g.intersects(subs[j]->geometry()));
        }
        // With no overlap, a sum equal to the room's extent also means no gap. For a room 601
        // pixels high, three windows of 200 would fail, because the leftover pixel must go to one
        // of the windows.
        EXPECT_EQ(covered, orientation == Qt::Vertical ? room.height() : room.width());
    }
}

// A field containing a comma, a quote or a newline is wrapped in quotes, and its inner quotes are
// doubled. For example, say "oak" becomes "say ""oak""". A plain field and an empty field come
// back unchanged.
TEST(MainActions, TreeExportQuotesCsvFields)
{
    const struct
    {
        const char *in;
        const char *out;
    } fields[] = {{"plain", "plain"},
                  {"a,b", "\"a,b\""},
                  {"say \"oak\"", "\"say \"\"oak\"\"\""},
                  {"two\nlines", "\"two\nlines\""},
                  {"", ""}};
    for (const auto &f : fields)
        EXPECT_EQ(TreeExport::csvField(QString::fromUtf8(f.in)), QString::fromUtf8(f.out)) << f.in;

    // The column list {0, 2} passed to render leaves out the Hidden column, both in the header and
    // in every row.
    QStandardItemModel model;
    model.setHorizontalHeaderLabels(
        {QStringLiteral("Keycode"), QStringLiteral("Hidden"), QStringLiteral("Species")});
    // The group's text contains a comma, so its CSV cell must be quoted. Its empty Species cell
    // gives the trailing comma of its line.
    auto *group = new QStandardItem(QStringLiteral("Site, north"));
    group->appendRow({new QStandardItem(QStringLiteral("R1")),
                      new QStandardItem(QStringLiteral("x")),
                      new QStandardItem(QStringLiteral("QURO"))});
    model.appendRow({group, new QStandardItem(), new QStandardItem()});
    const QString csv =
        QString::fromUtf8(TreeExport::render(model, {0, 2}, TreeExport::Format::Csv));
    // Lines end in CRLF. The child row's first cell is prefixed with two spaces, and the HTML
    // output uses two &nbsp; for the same indent.
    EXPECT_EQ(csv, QStringLiteral("Keycode,Species\r\n\"Site, north\",\r\n  R1,QURO\r\n"));
    const QString html =
        QString::fromUtf8(TreeExport::render(model, {0, 2}, TreeExport::Format::Html));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&nbsp;&nbsp;R1</td><td>QURO</td>")));
    EXPECT_TRUE(TreeExport::render(model, {0}, TreeExport::Format::Rtf).startsWith("{\\rtf1"));
    // The extension is matched regardless of case, so ".HTML" gives Html. A ".txt" name gives Csv.
    EXPECT_EQ(TreeExport::formatOf(QStringLiteral("/t/a.HTML")), TreeExport::Format::Html);
    EXPECT_EQ(TreeExport::formatOf(QStringLiteral("/t/a.txt")), TreeExport::Format::Csv);
}

TEST(MainActions, ExportOfTheProjectTreeWritesTheChosenFile)
{
    Answers answers;
    TScriptedFileDialogs files;
    SetFileDialogs(&files);
    QTemporaryDir dir;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    enterState(window, State::WithRecords);
    const QString path = dir.filePath(QStringLiteral("tree.txt"));
    // The scripted dialog returns its answers in order, one per trigger. This first name has no
    // chosen filter, and its file is read back as text containing R1 and a comma.
    files.answers.push_back(path);
    window.findChild<QAction *>(QStringLiteral("A_ExportTreeasText"))->trigger();
    // A name without extension is written as the type picked in the dialog.
    files.answers.push_back(dir.filePath(QStringLiteral("tree")));
    // The filter text is given as the dialog would return it. It must make the bare name "tree" be
    // written as tree.rtf, and no file named "tree" may exist afterwards.
    files.chosenFilters.push_back(QStringLiteral("Ritch Text Format (*.rtf)"));
    window.findChild<QAction *>(QStringLiteral("A_ExportTreeasText"))->trigger();
    // The global dialogs are unset here, before files goes out of scope at the end of the test.
    SetFileDialogs(nullptr);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("R1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1Char(',')));
    // Neither export asked any question.
    EXPECT_TRUE(answers.questions.asked.isEmpty());
    QFile rtf(dir.filePath(QStringLiteral("tree.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().startsWith("{\\rtf1"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("tree"))));
}

TEST(MainActions, ResetAsksAboutUnsavedProjectsFirst)
{
    Answers answers;
    QTemporaryDir dir;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    int quits = 0;
    // Quitting is replaced by a counter, so the reset's ending of the program is observed instead
    // of carried out.
    window.QuitNow = [&quits] { ++quits; };
    enterState(window, State::WithRecords);
    // With the project marked changed, the reset asks about saving it before asking about the
    // reset itself.
    window.ActiveProjectForm()->Changed = true;
    TExtRegistry store;
    store.OpenKey(QString(), true);
    // The probe value marks the store, so its removal after a Yes can be checked. Flush writes it
    // out before the reset runs.
    store.WriteInteger(QStringLiteral("ResetProbe"), 1);
    store.Flush();

    // Cancel at the project: nothing happens.
    answers.questions.push(TModalResult::Cancel);
    window.A_ResetAllSettingsExecute();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(answers.questions.asked.size(), 1);
    // The project is left unsaved, then No at the reset itself.
    answers.questions.push(TModalResult::No);
    answers.questions.push(TModalResult::No);
    window.A_ResetAllSettingsExecute();
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(answers.questions.asked.size(), 3);
    EXPECT_TRUE(answers.questions.asked[2].startsWith(QStringLiteral(
        "This will reset all program settings to default values and close the program.")));
    // Yes: the store goes, and so do the passwords and the link's token in the keyring,
    // which the next start would read back; the program ends once the keyring has answered.
    testsupport::MemoryKeyring keyring;
    // Because the keyring answers later, the quit can only be seen once events are processed. The
    // wait below keeps the event loop turning for up to ten seconds.
    keyring.later = true;
    for (const char *key : {"TellervoPassword", "TellervoProxyPassword", "QRVRewire_Token"})
        keyring.entries[QLatin1String(key)] = QStringLiteral("secret");
    SetSecretStore(&keyring);
    // The guard clears the global secret store on every way out of the test, including a failed
    // assertion. It is declared after keyring, so it runs before keyring is destroyed.
    const auto restore = qScopeGuard([] { SetSecretStore(nullptr); });
    // The in-memory password is set as well, so its clearing is checked along with the keyring's.
    Globals().Settings.TellervoPassword = QStringLiteral("secret");
    answers.questions.push(TModalResult::No);
    answers.questions.push(TModalResult::Yes);
    window.A_ResetAllSettingsExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 10000));
    EXPECT_TRUE(keyring.entries.empty());
    EXPECT_TRUE(Globals().Settings.TellervoPassword.isEmpty());
    // A fresh store object reads the settings after the reset, and the probe value must be gone.
    TExtRegistry after;
    after.OpenKey(QString(), false);
    EXPECT_FALSE(after.ValueExists(QStringLiteral("ResetProbe")));
}

// The tool bar shows the imports and exports of the menus as icons, the same commands with
// the same enabling.
TEST(MainActions, ToolBarHoldsTheImportsAndExportsAsIcons)
{
    Answers answers;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    auto *bar = window.findChild<QToolBar *>(QStringLiteral("ATB"));
    ASSERT_TRUE(bar);
    // The tool bar is fixed in place and shows icons only, without text.
    EXPECT_FALSE(bar->isMovable());
    EXPECT_FALSE(bar->isFloatable());
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QStringList names;
    for (const QAction *a : bar->actions())
        names.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    // Imports and exports are split by a single separator. Each entry must be the very QAction
    // that a menu holds, as the loop below checks by pointer, so enabling on the bar and in the
    // menus cannot differ.
    EXPECT_EQ(names, (QStringList{"A_ImportTellervo", "A_ImportTridas", "A_ImportFH",
                                  "A_ImportTucson", "A_ImportCatras", "A_ImportHemmenhofen",
                                  "A_ImportRaw", "A_ImportWinDendro", "A_ImportExcel", "A_ITRDB",
                                  "A_ImportQRV", "A_Vantrel", "-", "A_ExportTridas",
                                  "A_ExportFH", "A_ExportHemmenhofen", "A_ExportTucson",
                                  "A_ExportExcel"}));
    for (QAction *a : bar->actions()) {
        if (a->isSeparator())
            continue;
        SCOPED_TRACE(a->objectName().toStdString());
        // Each icon must render a non-empty 24 by 24 pixmap.
        EXPECT_FALSE(a->icon().pixmap(24, 24).isNull());
        EXPECT_TRUE(onMenuBar(window.menuBar(), a));
    }
    // With no project, A_ExportFH is disabled. After one project window and an update, the same
    // action is enabled, on the bar and in its menu alike.
    window.AM_MainUpdate();
    EXPECT_FALSE(window.findChild<QAction *>(QStringLiteral("A_ExportFH"))->isEnabled());
    window.NewProjectWindow();
    window.AM_MainUpdate();
    EXPECT_TRUE(window.findChild<QAction *>(QStringLiteral("A_ExportFH"))->isEnabled());
}
