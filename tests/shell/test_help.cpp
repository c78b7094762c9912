// The manual: every page and link is there, every window has its page, F1 opens it.
#include "shellenv.h"

#include "devices/ui/mitutoyowindow.h"
#include "devices/ui/quadracheckwindow.h"
#include "devices/ui/vantrelwindow.h"
#include "exchange/ui/assigntoqrvwindow.h"
#include "exchange/ui/checkforupdateswindow.h"
#include "exchange/ui/edittellervowindow.h"
#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporthemmenhofenwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "exchange/ui/importcatraswindow.h"
#include "exchange/ui/importfhwindow.h"
#include "exchange/ui/importhemmenhofenwindow.h"
#include "exchange/ui/importitrdbwindow.h"
#include "exchange/ui/importqrvwindow.h"
#include "exchange/ui/importrawwindow.h"
#include "exchange/ui/importtellervowindow.h"
#include "exchange/ui/importtridaswindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "exchange/ui/importvdaqwindow.h"
#include "exchange/ui/importwindendrowindow.h"
#include "exchange/ui/multiimportwindow.h"
#include "base/progress.h"
#include "exchange/tridaswriter.h"
#include "model/group.h"
#include "model/newrecord.h"
#include "model/record.h"
#include "shell/createrecorddialog.h"
#include "shell/errorlog.h"
#include "shell/helptopics.h"
#include "shell/helpwindow.h"
#include "shell/projectbrowser.h"
#include "stats/ui/ewlwwindow.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/indexdialog.h"
#include "stats/ui/missingringswindow.h"
#include "stats/ui/monitoringwindow.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "stats/ui/syncwindow.h"
#include "stats/ui/weighteditor.h"
#include "widgets/selectcolor.h"
#include "widgets/selectgroup.h"
#include "widgets/textviewer.h"
#include "workspace/clipboardwindow.h"
#include "workspace/cutrecorddialog.h"
#include "workspace/editringdialog.h"
#include "workspace/graphcontrols.h"
#include "workspace/gridreportwindow.h"
#include "workspace/groupeditor.h"
#include "workspace/headertemplatesdialog.h"
#include "workspace/neighbourcheckwindow.h"
#include "workspace/passworddialogs.h"
#include "workspace/printwindow.h"
#include "workspace/projectdatamanager.h"
#include "workspace/projecteditor.h"
#include "workspace/projectwindow.h"
#include "workspace/recordeditor.h"
#include "workspace/recordmanager.h"
#include "workspace/searchrecordswindow.h"
#include "workspace/searchreplacedialog.h"
#include "workspace/setrefsamwindow.h"
#include "workspace/smallrecorddialogs.h"
#include "workspace/sortdialog.h"
#include "workspace/statreportwindow.h"
#include "workspace/versioncontrolwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QTreeView>

namespace {

// Reads a page from the manual's folder as UTF-8; a page that cannot be opened gives an empty
// string, which callers take as a missing page.
QString pageText(const QString &page)
{
    QFile f(help::folder() + QLatin1Char('/') + page);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// True when "page.html" or "page.html#anchor" names a page of the manual and, with an
// anchor, an element of that page with that id.
bool resolves(const QString &target, QString *why)
{
    // The part before the first '#' is the page and the rest is the anchor: "import.html#tucson"
    // gives "import.html" and "tucson", and a target without '#' gives an empty anchor, so only
    // the page is checked.
    const QString file = target.section(QLatin1Char('#'), 0, 0);
    const QString anchor = target.section(QLatin1Char('#'), 1);
    const QString text = pageText(file);
    if (text.isEmpty()) {
        *why = QStringLiteral("no page ") + file;
        return false;
    }
    // The anchor counts as present when the page text holds id="anchor" anywhere, on any element.
    if (!anchor.isEmpty() && !text.contains(QStringLiteral("id=\"%1\"").arg(anchor))) {
        *why = QStringLiteral("no anchor ") + target;
        return false;
    }
    return true;
}

// A caption as the user reads it: without its accelerator marks and the key shown after a
// tab, with single blanks.
QString shownCaption(QString text)
{
    // Drops the key shown after a tab, so "&Save\tCtrl+S" becomes "&Save" before the marks are
    // handled.
    text = text.section(QLatin1Char('\t'), 0, 0);
    // A doubled ampersand is parked as \x01 while single marks are removed, then restored as one
    // literal '&': "Fish && &Chips" becomes "Fish & Chips".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    // simplified trims the ends and folds inner runs of white space to one blank.
    return text.simplified();
}

// Collects the shown caption of each action and, through its menu, of every nested action at any
// depth.
void addActionTexts(const QList<QAction *> &actions, QSet<QString> &texts)
{
    for (const QAction *a : actions) {
        texts.insert(shownCaption(a->text()));
        if (a->menu())
            addActionTexts(a->menu()->actions(), texts);
    }
}

// Every caption a window shows the user: its title, buttons, labels, group boxes, tabs,
// combo box entries, list headers, menus and the actions of its menus, tool bars and pop-up
// menus. A caption that counts something ("Selected records [3]", "Undo (2)") is taken
// without its count too.
QSet<QString> windowCaptions(const QList<QWidget *> &windows)
{
    QSet<QString> texts;
    for (QWidget *window : windows) {
        // The window itself is put before its descendants so that its own title and actions count
        // too.
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (QWidget *w : widgets) {
            texts.insert(shownCaption(w->windowTitle()));
            addActionTexts(w->actions(), texts);
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                texts.insert(shownCaption(b->text()));
            if (auto *l = qobject_cast<QLabel *>(w))
                texts.insert(shownCaption(l->text()));
            if (auto *g = qobject_cast<QGroupBox *>(w))
                texts.insert(shownCaption(g->title()));
            if (auto *m = qobject_cast<QMenu *>(w))
                texts.insert(shownCaption(m->title()));
            if (auto *t = qobject_cast<QTabWidget *>(w))
                for (int i = 0; i < t->count(); ++i)
                    texts.insert(shownCaption(t->tabText(i)));
            if (auto *c = qobject_cast<QComboBox *>(w))
                for (int i = 0; i < c->count(); ++i)
                    texts.insert(shownCaption(c->itemText(i)));
            // An item view's column captions come from its model's horizontal header, and only
            // when it has a model.
            if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model())
                for (int i = 0; i < v->model()->columnCount(); ++i)
                    texts.insert(
                        shownCaption(v->model()->headerData(i, Qt::Horizontal).toString()));
        }
    }
    // Matches a trailing bracketed text or parenthesised number with the blanks before it:
    // "Selected records [3]" and "Undo (2)" yield "Selected records" and "Undo".
    const QRegularExpression count(QStringLiteral("\\s*(\\[[^\\]]*\\]|\\(\\d+\\))$"));
    // Walks a copy, since inserting into the set being walked would invalidate its iterators; the
    // captions with their counts stay in the set beside the stripped ones.
    for (const QString &t : QSet<QString>(texts))
        texts.insert(QString(t).remove(count));
    return texts;
}

// The part of a page that belongs to one anchor: a table row up to its end, any other
// element up to the next heading of the same or a higher level.
QString pageSection(const QString &page, const QString &anchor)
{
    const QString text = pageText(page);
    // An anchor absent from the page, or a page that cannot be read, gives an empty section, which
    // the caller treats as a failure.
    const qsizetype at = text.indexOf(QStringLiteral("id=\"%1\"").arg(anchor));
    if (at < 0)
        return QString();
    // The last '<' before the id starts the tag that carries it; when that tag is "<tr", the
    // section ends at the row's close.
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'), at);
    const bool row = text.mid(open, 3) == QLatin1String("<tr");
    // Any other element runs to the next "<h2" after the id, or to the end of the text when none
    // follows; the section starts at the id, not at its tag.
    qsizetype end = text.indexOf(row ? QStringLiteral("</tr>") : QStringLiteral("<h2"), at);
    if (end < 0)
        end = text.size();
    return text.mid(at, end - at);
}

// The texts a page shows in bold, as the user reads them.
QStringList boldTexts(const QString &html)
{
    QStringList out;
    // The lazy match takes each bold run up to its own closing tag, and matching across line
    // breaks finds bold text split over lines.
    const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    for (auto it = bold.globalMatch(html); it.hasNext();)
        out.append(
            QTextDocumentFragment::fromHtml(it.next().captured(1)).toPlainText().simplified());
    return out;
}

} // namespace

TEST(Help, EveryPageIsShippedAndEveryLinkAndTopicResolves)
{
    // Both lists are sorted before comparing, so only the set of pages matters: a page listed but
    // not shipped, or shipped but not listed, fails.
    const QStringList listed = help::pages();
    QStringList shipped = QDir(help::folder()).entryList({QStringLiteral("*.html")}, QDir::Files);
    shipped.sort();
    QStringList sortedListed = listed;
    sortedListed.sort();
    EXPECT_EQ(shipped, sortedListed);

    // Captures every href value; the stylesheet is the one target skipped as not a page.
    const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (const QString &page : listed) {
        const QString text = pageText(page);
        ASSERT_FALSE(text.isEmpty()) << page.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("<title>"))) << page.toStdString();
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target == QLatin1String("help.css"))
                continue;
            QString why;
            // A link that starts with '#' points into its own page, so the page name is put before
            // it.
            EXPECT_TRUE(
                resolves(target.startsWith(QLatin1Char('#')) ? page + target : target, &why))
                << page.toStdString() << ": " << why.toStdString();
        }
    }
    // Each help topic's page, with any anchor, must resolve; a topic with a positive context
    // number must also map back to a page through pageForContext.
    for (const THelpTopic &topic : help::topics()) {
        QString why;
        EXPECT_TRUE(resolves(QLatin1String(topic.page), &why))
            << topic.windowClass << ": " << why.toStdString();
        if (topic.context > 0) {
            EXPECT_FALSE(help::pageForContext(topic.context).isEmpty()) << topic.context;
        }
    }
}

TEST(Help, EachWindowFindsItsOwnPageAndOthersTheirWindowsPage)
{
    shelltest::Env env;
    TF_Project project(1);
    TF_ImportTucson tucson;
    QWidget plain; // a window the manual does not know
    // Each widget with the page help::pageFor must give: a window's own page, the record tree the
    // record manager's page, a window's pane its anchor, and a widget the manual does not know
    // index.html.
    const struct
    {
        const QWidget *widget;
        const char *page;
    } cases[] = {
        {&env.main, "mainwindow.html"},
        {&project, "projectwindow.html"},
        {project.RecMan->VST_Records, "recordmanager.html"},
        {project.syncWindow(), "crossdating.html#sync"},
        {&tucson, "import.html#tucson"},
        {&plain, "index.html"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(help::pageFor(c.widget), QLatin1String(c.page)) << c.page;
    }
}

TEST(Help, F1OpensThePageOfTheWindowWithTheKeyboardAndTheMenuTheContents)
{
    shelltest::Env env;
    env.main.show();
    THelp *help = env.main.help();
    ASSERT_NE(help, nullptr);

    TF_Project *project = env.main.NewProjectWindow();
    ASSERT_NE(project, nullptr);
    QTreeView *tree = project->RecMan->VST_Records;
    // F1 goes to the focused widget, so the tree takes focus before the key is sent.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F1);
    // The first F1 creates the help window, which must be visible with the record manager's page
    // and its text loaded.
    ASSERT_NE(help->window(), nullptr);
    EXPECT_TRUE(help->window()->isVisible());
    EXPECT_EQ(help->window()->currentPage(), QStringLiteral("recordmanager.html"));
    EXPECT_FALSE(help->window()->TB_Help->toPlainText().isEmpty());

    TF_ImportTucson tucson;
    tucson.show();
    // The key is sent to the widget that has focus in the import window, or to the window itself
    // when none has.
    QWidget *target = tucson.focusWidget() ? tucson.focusWidget() : &tucson;
    QTest::keyClick(target, Qt::Key_F1);
    EXPECT_EQ(help->window()->currentPage(), QStringLiteral("import.html#tucson"));

    // An anchor deep in a page is scrolled into view.
    help->show(QStringLiteral("import.html#databank"));
    EXPECT_GT(help->window()->TB_Help->verticalScrollBar()->value(), 0);

    // A link to another page stays in the window, and Back returns.
    help->window()->TB_Help->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    // Emitting anchorClicked acts as a click on a relative link; the window must load it itself
    // and record the page with its anchor.
    emit help->window()->TB_Help->anchorClicked(QUrl(QStringLiteral("groups.html#meanvalue")));
    EXPECT_EQ(help->window()->currentPage(), QStringLiteral("groups.html#meanvalue"));
    help->window()->SB_Back->click();
    EXPECT_EQ(help->window()->currentPage(), QStringLiteral("index.html"));

    // The Help menu entry, found by object name, opens the contents page rather than the page of
    // the window that had focus.
    QAction *menuEntry = env.main.findChild<QAction *>(QStringLiteral("A_Help"));
    ASSERT_NE(menuEntry, nullptr);
    menuEntry->trigger();
    EXPECT_EQ(help->window()->currentPage(), QStringLiteral("index.html"));
    help->window()->close();
}

// "Help" of the measuring windows opens the manual at the window's part of the measuring page.
TEST(Help, MeasuringWindowsOpenTheirPartOfTheMeasuringPage)
{
    shelltest::Env env;
    env.main.show();
    TF_Project project(1);
    auto owned = NewEmptyRecord();
    TRecord *record = owned.get();
    project.AddItem(project.Project()->Tree().GetInsertionPoint(), std::move(owned));
    // Shows the window, triggers its Help action and returns the page shown, or an empty string
    // when no help window is visible, so a failure shows as a mismatch; closing help and hiding
    // the window leaves the next call a fresh start.
    const auto helpOf = [&](TRingAcquisitionWindow &window) {
        window.show();
        EXPECT_TRUE(window.A_Help->isEnabled());
        window.A_Help->trigger();
        TF_Help *help = env.main.help()->window();
        const QString page = help && help->isVisible() ? help->currentPage() : QString();
        if (help)
            help->close();
        window.hide();
        return page;
    };
    // Both windows measure into the same record; each must open its own anchor on the measuring
    // page.
    TF_Vantrel table(&project, record);
    EXPECT_EQ(helpOf(table), QStringLiteral("measuring.html#table"));
    TF_QuadraCheck quadra(&project, record);
    EXPECT_EQ(helpOf(quadra), QStringLiteral("measuring.html#quadracheck"));
}

// What the manual prints in bold for a window is the caption of one of its controls or
// commands, spelt as the window spells it; a menu path ("Menu › Entry") is an entry of
// that menu of the main window.
TEST(Help, TheCaptionsAPageGivesAWindowAreThatWindowsOwn)
{
    shelltest::Env env;
    TF_Project project(1);
    TRecordTree &tree = project.Project()->Tree();
    // The project gets one record and one group at its root, so that the editors and dialogs built
    // on them below have something to show.
    auto ownedRecord = NewEmptyRecord();
    TRecord *record = ownedRecord.get();
    project.AddItem(tree.root(), std::move(ownedRecord));
    TTreeNode *groupNode = project.AddItem(tree.root(), std::make_unique<TGroup>());
    TGroup *group = GetNodeObjectAs<TGroup>(groupNode);
    ASSERT_NE(group, nullptr);

    TF_CGMV groupCheck;
    TF_CheckNeighbour neighbours;
    TF_Monitoring monitoring;
    TF_QualAss segmented(&project, nullptr, {});
    TF_SearchRecords search;
    TF_SearchReplace replace(nullptr, false);
    TF_Clipboard clipboard;
    TF_ExportFH exportFH;
    TF_ExportTucson exportTucson;
    TF_ExportHemmenhofen exportHemmenhofen;
    TF_ExportExcel exportExcel;
    TF_ExportTridas exportTridas;
    TF_ImportFH importFH;
    TF_ImportTucson importTucson;
    TF_ImportCatras importCatras;
    TF_ImportWinDendro importWinDendro;
    TF_ImportHemmenhofen importHemmenhofen;
    TF_ImportRaw importRaw;
    TF_ImportVDAQ importVDAQ;
    TF_ImportQRV importQRV;
    TF_MultiImport multiImport;
    TF_AssignToQRV assignToQRV;
    TF_ImportTridas importTridas;
    TF_ImportTellervo importTellervo;
    TF_EditTellervo editTellervo;
    TF_ImportITRDB importITRDB;
    TF_EditRing ring;
    // The record editor comes from Create rather than the stack; the QPointer turns null if
    // something else deletes it, and the guard deletes whatever is left when the test ends.
    QPointer<TF_EditRecord> editor =
        TF_EditRecord::Create(&project, {record}, TF_EditRecord::AllPages, nullptr);
    ASSERT_NE(editor, nullptr);
    const auto closeEditor = qScopeGuard([&] { delete editor.data(); });
    TF_CreateRecord createRecord;
    TF_EditHeaderTemplates headerTemplates;
    TF_CutRecord cut(&project, record);
    TF_MissingRings missingRings;
    TF_EWLW ewlw;
    TF_SelectColor colours;
    TF_PrintEx print(&project);
    TF_GridReport grid;
    TF_SetRefSam setRefSam;
    TF_StatReport statReport;
    TF_Report textViewer;
    TF_EditGroup groupEditor(&project, {group}, nullptr);
    TF_SelGroup selectGroup(&project);
    TF_MoveRecords moveRecords;
    TF_Sort sort(project.RecMan);
    TF_VersionControl versionControl;
    TF_SetQualityFlag qualityFlag;
    TF_WeightEditor weights;
    TF_LoadProject loadProject;
    TF_EditProject projectEditor(&project);
    TF_SetPassword setPassword;
    TF_ProcComm dataManager(&project);
    TF_ErrorLog log;
    TF_Vantrel vantrel(&project, record);
    TF_Mitutoyo mitutoyo(&project, record);
    TF_QuadraCheck quadraCheck(&project, record);
    TF_CheckForUpdates updates;
    TF_Multisync multiSync(&project, 1);
    TF_Index indexDialog;
    QWidget *recordManager = project.RecMan;
    QWidget *controls = project.FW_GraphControls;

    // Each case pairs a section of a page with the windows whose captions that section may print
    // in bold; a section can draw on several windows, such as a dialog and the record manager
    // beside it.
    const struct
    {
        const char *page;
        const char *anchor;
        QList<QWidget *> windows;
    } cases[] = {
        {"mainwindow.html", "updates", {&updates}},
        {"projects.html", "browser", {&loadProject}},
        {"projects.html", "editor", {&projectEditor}},
        {"projects.html", "lock", {&projectEditor, &setPassword}},
        {"projects.html", "datamanager", {&dataManager}},
        {"projectwindow.html", "controls", {controls}},
        {"projectwindow.html", "keys", {recordManager}},
        {"recordmanager.html", "tree", {recordManager}},
        {"recordmanager.html", "statistics", {recordManager}},
        {"recordmanager.html", "actions", {recordManager}},
        {"recordmanager.html", "editing", {recordManager}},
        {"groups.html", "groups", {recordManager, &selectGroup}},
        {"groups.html", "meanvalue", {recordManager, &groupEditor}},
        {"groups.html", "groupeditor", {&groupEditor, recordManager}},
        {"groups.html", "selectgroup", {&selectGroup}},
        {"groups.html", "move", {&moveRecords}},
        {"groups.html", "sort", {&sort}},
        {"groups.html", "versions", {&versionControl, recordManager}},
        {"groups.html", "quality", {&qualityFlag, recordManager}},
        {"crossdating.html", "refsam", {recordManager}},
        {"crossdating.html", "sync", {project.syncWindow(), recordManager}},
        {"crossdating.html", "setrefsam", {&setRefSam}},
        {"checks.html", "groupcheck", {&groupCheck}},
        {"checks.html", "segmented", {&segmented, recordManager}},
        {"checks.html", "neighbours", {&neighbours}},
        {"checks.html", "monitoring", {&monitoring, recordManager}},
        {"multisync.html", "modes", {&multiSync, recordManager}},
        {"multisync.html", "steps", {&multiSync}},
        {"multisync.html", "results", {&multiSync}},
        {"standardisation.html", "dialog", {&indexDialog, recordManager}},
        {"standardisation.html", "functions", {&indexDialog}},
        {"standardisation.html", "applying", {&indexDialog, recordManager}},
        {"standardisation.html", "weights", {&weights}},
        {"records.html", "editor", {editor.data(), recordManager}},
        {"records.html", "create", {&createRecord}},
        {"records.html", "ring", {&ring, editor.data()}},
        {"records.html", "templates", {&headerTemplates}},
        {"records.html", "cut", {&cut}},
        {"records.html", "missingrings", {&missingRings}},
        {"records.html", "ewlw", {&ewlw}},
        {"records.html", "colours", {&colours, recordManager}},
        {"search.html", "find", {&search}},
        {"search.html", "replace", {&replace}},
        {"search.html", "clipboard", {&clipboard, recordManager}},
        {"import.html", "heidelberg", {&importFH}},
        {"import.html", "tucson", {&importTucson}},
        {"import.html", "catras", {&importCatras}},
        {"import.html", "windendro", {&importWinDendro}},
        {"import.html", "hemmenhofen", {&importHemmenhofen, editor.data()}},
        {"import.html", "raw", {&importRaw}},
        {"import.html", "vdaq", {&importVDAQ}},
        {"import.html", "qrv", {&importQRV, &multiImport, &assignToQRV, recordManager}},
        {"import.html", "tridas", {&importTridas}},
        {"import.html", "tellervo", {&importTellervo, &editTellervo}},
        {"import.html", "databank", {&importITRDB}},
        {"export.html", "heidelberg", {&exportFH}},
        {"export.html", "tucson", {&exportTucson}},
        {"export.html", "hemmenhofen", {&exportHemmenhofen}},
        {"export.html", "workbook", {&exportExcel}},
        {"export.html", "tridas", {&exportTridas}},
        {"measuring.html", "table", {&vantrel}},
        {"measuring.html", "mitutoyo", {&mitutoyo}},
        {"measuring.html", "quadracheck", {&quadraCheck}},
        {"measuring.html", "companion", {recordManager}},
        {"reports.html", "grid", {&grid, &setRefSam}},
        {"reports.html", "statistics", {&statReport}},
        {"reports.html", "print", {&print}},
        {"reports.html", "text", {&textViewer}},
        {"notes.html", "log", {&log}},
    };
    // The main window's menus, entry by entry; their names are captions on every page.
    QHash<QString, QSet<QString>> menus;
    // Only menu bar entries that have a menu are taken; aboutToShow is emitted first so that
    // entries a menu adds as it opens are counted.
    for (const QAction *entry : env.main.menuBar()->actions()) {
        if (!entry->menu())
            continue;
        emit entry->menu()->aboutToShow();
        // Menus are keyed by their shown caption, the form a menu path in the manual uses.
        QSet<QString> &items = menus[shownCaption(entry->text())];
        for (const QAction *a : entry->menu()->actions())
            items.insert(shownCaption(a->text()));
    }
    // The record manager names its one editing command after what is selected.
    project.RecMan->selectNodes({tree.GetNode(record)}, false);
    project.RecMan->AM_RecManUpdate();

    for (const auto &c : cases) {
        const QString section = pageSection(QLatin1String(c.page), QLatin1String(c.anchor));
        // A missing anchor stops the test, since an empty section would leave nothing to check.
        ASSERT_FALSE(section.isEmpty()) << c.page << "#" << c.anchor;
        QSet<QString> captions = windowCaptions(c.windows);
        // Every menu name and entry of the main window is accepted as a caption in every section.
        for (auto it = menus.cbegin(); it != menus.cend(); ++it) {
            captions.insert(it.key());
            captions.unite(it.value());
        }
        for (const QString &bold : boldTexts(section)) {
            if (bold.contains(QStringLiteral(" \u203A ")))
                continue; // a menu path of the main window, below
            EXPECT_TRUE(captions.contains(bold))
                << c.page << "#" << c.anchor << ": \"" << bold.toStdString() << "\"";
        }
    }

    for (const QString &page : help::pages()) {
        for (const QString &bold : boldTexts(pageText(page))) {
            // Only a bold text with exactly one " › " is taken as a menu path: "Edit › Find" needs
            // a menu "Edit" with an entry "Find"; an unknown menu gives an empty set, so the check
            // fails.
            const QStringList path = bold.split(QStringLiteral(" \u203A "));
            if (path.size() != 2)
                continue;
            EXPECT_TRUE(menus.value(path[0]).contains(path[1]))
                << page.toStdString() << ": \"" << bold.toStdString() << "\"";
        }
    }
}

// The TRiDaS export puts every record into one object, whatever groups the records belong to;
// the manual says so.
TEST(Help, TheTridasExportIsDescribedAsItIsWritten)
{
    // Two records in two different groups are written into one document.
    TGroup first;
    TGroup second;
    auto a = NewEmptyRecord();
    auto b = NewEmptyRecord();
    a->Keycode = QStringLiteral("A1");
    b->Keycode = QStringLiteral("B1");
    a->Group = &first;
    b->Group = &second;
    TSilentProgress progress;
    const QString document = QString::fromUtf8(
        WriteTridasDocument(TTridasProjectFields(), {a.get(), b.get()}, progress));
    // Counts object elements both bare and with a namespace prefix; together there must be exactly
    // one.
    EXPECT_EQ(document.count(QStringLiteral("<object>")) +
                  document.count(QRegularExpression(QStringLiteral("<\\w+:object>"))),
              1);

    // The manual's TRiDaS section as plain text with white space folded, so a sentence can be
    // matched across lines and tags.
    const QString section =
        QTextDocumentFragment::fromHtml(pageSection(QStringLiteral("export.html"),
                                                    QStringLiteral("tridas")))
            .toPlainText()
            .simplified();
    // Takes the first sentence, running up to a full stop, that has the word "object" or
    // "objects"; that sentence must say "one object".
    const QRegularExpression objects(QStringLiteral("[^.]*\\bobjects?\\b[^.]*\\."));
    const auto sentence = objects.match(section);
    ASSERT_TRUE(sentence.hasMatch()) << section.toStdString();
    EXPECT_TRUE(sentence.captured().contains(QStringLiteral("one object")))
        << sentence.captured().toStdString();
}
