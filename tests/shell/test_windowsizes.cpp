// Every window the program makes fits a 1366 x 768 laptop screen: its smallest size, frame
// and a desktop panel included, leaves its buttons on the screen.
#include "shellenv.h"

#include "devices/ui/mitutoyowindow.h"
#include "devices/ui/quadracheckwindow.h"
#include "devices/ui/recordnoteswindow.h"
#include "devices/ui/serialsettingspanel.h"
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
#include "exchange/ui/importexcelwindow.h"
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
#include "shell/createrecorddialog.h"
#include "shell/editkeyfielddialog.h"
#include "shell/errorlog.h"
#include "shell/projectbrowser.h"
#include "shell/selectkeyfieldsdialog.h"
#include "shell/setupdialog.h"
#include "shell/splash.h"
#include "stats/ui/ewlwwindow.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/indexdialog.h"
#include "stats/ui/missingringswindow.h"
#include "stats/ui/monitoringwindow.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "stats/ui/syncwindow.h"
#include "stats/ui/weighteditor.h"
#include "widgets/busywindow.h"
#include "widgets/progresswindow.h"
#include "widgets/selectcolor.h"
#include "widgets/selectgroup.h"
#include "widgets/textviewer.h"
#include "widgets/yesnodadialog.h"
#include "workspace/clipboardwindow.h"
#include "workspace/createversiondialog.h"
#include "workspace/cutrecorddialog.h"
#include "workspace/editnotes.h"
#include "workspace/editringdialog.h"
#include "workspace/gridreportwindow.h"
#include "workspace/groupeditor.h"
#include "workspace/headertemplatesdialog.h"
#include "workspace/hemmenhofenheaderdialog.h"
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

#include <QLayout>

#include <functional>
#include <memory>

namespace {

// The client area a 1366 x 768 screen leaves a window: a window manager's frame (a title
// bar of up to 32 pixels, borders of 5) and a desktop panel of 32 pixels.
constexpr QSize LaptopClient(1366 - 10, 768 - 32 - 32 - 5);

// The smallest size the window can be given: its own minimum or what its layout needs.
QSize smallestSize(QWidget *w)
{
    // Activating the layout first makes Qt lay the window out now, so the size hints read below
    // reflect its built contents.
    if (QLayout *layout = w->layout())
        layout->activate();
    // expandedTo keeps the larger value of each dimension: a minimum of 0 x 0 and a hint of 420 x
    // 310 give 420 x 310, while a minimum of 500 x 200 with the same hint gives 500 x 310.
    return w->minimumSize().expandedTo(w->minimumSizeHint());
}

// A project with a group of two records and a third record, as the windows that work on
// one are opened for.
struct ProjectFixture
{
    // The one project window every factory that needs a project is handed; the fixture is declared
    // before the loop, so it outlives each window made from it.
    TF_Project window{1};
    // Read back from the tree node in the constructor, because the unique_ptr that held the group
    // is moved into the window.
    TGroup *group = nullptr;
    // Raw pointers to the three records in creation order (keycodes R0, R1, R2): the first two sit
    // under the group's node, the third at the top level.
    QList<TRecord *> records;
    ProjectFixture()
    {
        // A null parent puts the group at the top of the tree; its node is kept so the first two
        // records can be added beneath it.
        TTreeNode *node = window.AddItem(nullptr, std::make_unique<TGroup>());
        group = GetNodeObjectAs<TGroup>(node);
        for (int i = 0; i < 3; ++i) {
            auto r = std::make_unique<TRecord>();
            r->Keycode = QStringLiteral("R%1").arg(i);
            // Forty years of widths 100 + (7y mod 30), so the series is not flat: year 0 gives
            // 100, year 1 gives 107, year 5 gives 105, all between 100 and 129.
            for (int y = 0; y < 40; ++y)
                r->AddYear(float(100 + (y * 7) % 30), 1, 0, 0, QString(), true);
            // The pointer is taken before the move below, since after std::move the unique_ptr is
            // empty and the record is handed to the window.
            records.append(r.get());
            // Records 0 and 1 go under the group's node and record 2 under a null parent, which
            // makes it the ungrouped record that onRecord passes.
            window.AddItem(i < 2 ? node : nullptr, std::move(r));
        }
    }
};

using Factory = std::function<std::unique_ptr<QWidget>(ProjectFixture &)>;

// For windows whose constructors take no arguments; the fixture is ignored.
template <typename W>
Factory plain()
{
    return [](ProjectFixture &) { return std::make_unique<W>(); };
}

// Windows opened on the project window.
template <typename W>
Factory onProject()
{
    return [](ProjectFixture &f) { return std::make_unique<W>(&f.window); };
}

// Windows opened on the project window for its ungrouped record.
template <typename W>
Factory onRecord()
{
    // QList::value(2) yields a null pointer, not a crash, if the fixture ever held fewer than
    // three records.
    return [](ProjectFixture &f) { return std::make_unique<W>(&f.window, f.records.value(2)); };
}

} // namespace

// Builds each window in turn from its own factory, measures its smallest size and checks width and
// height separately, so a window that is too wide and one that is too tall are both reported.
TEST(WindowSizes, EveryWindowFitsALaptopScreen)
{
    // Created before the fixture and every window, so it is destroyed after all of them.
    shelltest::Env env;
    ProjectFixture p;
    // Pairs of a display name and a factory; the names are used only in failure messages.
    const std::pair<const char *, Factory> windows[] = {
        // Shell.
        {"TF_DORVAMain", plain<TF_DORVAMain>()},
        {"TF_Setup", plain<TF_Setup>()},
        {"TF_LoadProject", plain<TF_LoadProject>()},
        {"TF_CreateRecord", plain<TF_CreateRecord>()},
        {"TF_EditKeyfield", plain<TF_EditKeyfield>()},
        {"TF_SelectKeyfields", plain<TF_SelectKeyfields>()},
        {"TF_ErrorLog", plain<TF_ErrorLog>()},
        {"TF_Splash", plain<TF_Splash>()},
        // Shared widgets.
        {"TF_Progress", plain<TF_Progress>()},
        {"TF_Progress2", plain<TF_Progress2>()},
        {"TF_YesNoDa", plain<TF_YesNoDa>()},
        {"TF_SelectColor", plain<TF_SelectColor>()},
        {"TF_Report", plain<TF_Report>()},
        {"TF_SelGroup", onProject<TF_SelGroup>()},
        // Workspace.
        {"TF_Project", [](ProjectFixture &) { return std::make_unique<TF_Project>(2); }},
        {"TF_RecordManager",
         [](ProjectFixture &f) {
             // The record manager is given both the project object and its window.
             return std::make_unique<TF_RecordManager>(f.window.Project(), &f.window);
         }},
        {"TF_EditNotes", plain<TF_EditNotes>()},
        {"TF_EditRecord", plain<TF_EditRecord>()},
        {"TF_EditProject", onProject<TF_EditProject>()},
        {"TF_EditGroup",
         [](ProjectFixture &f) {
             // Opened for a list that holds the fixture's only group.
             return std::make_unique<TF_EditGroup>(&f.window, QList<TGroup *>{f.group});
         }},
        {"TF_ProcComm", onProject<TF_ProcComm>()},
        {"TF_Sort", [](ProjectFixture &f) { return std::make_unique<TF_Sort>(f.window.RecMan); }},
        {"TF_CutRecord", onRecord<TF_CutRecord>()},
        {"TF_CreateVersionRecord", plain<TF_CreateVersionRecord>()},
        {"TF_EditRing", plain<TF_EditRing>()},
        {"TF_MoveRecords", plain<TF_MoveRecords>()},
        {"TF_SetQualityFlag", plain<TF_SetQualityFlag>()},
        {"TF_VersionControl", plain<TF_VersionControl>()},
        {"TF_EditHeaderTemplates", plain<TF_EditHeaderTemplates>()},
        {"TF_EditHemmenhofenHeader", plain<TF_EditHemmenhofenHeader>()},
        {"TF_SetPassword", plain<TF_SetPassword>()},
        {"TF_EnterPassword", plain<TF_EnterPassword>()},
        {"TF_SearchRecords", plain<TF_SearchRecords>()},
        {"TF_SearchReplace",
         [](ProjectFixture &) { return std::make_unique<TF_SearchReplace>(nullptr, false); }},
        {"TF_Clipboard", plain<TF_Clipboard>()},
        {"TF_GridReport", plain<TF_GridReport>()},
        {"TF_SetRefSam", plain<TF_SetRefSam>()},
        {"TF_CheckNeighbour", plain<TF_CheckNeighbour>()},
        {"TF_StatReport", plain<TF_StatReport>()},
        {"TF_PrintEx", plain<TF_PrintEx>()},
        // Statistics.
        {"TF_Sync",
         [](ProjectFixture &f) {
             // The sync window is given the project object as well as its window.
             return std::make_unique<TF_Sync>(f.window.Project(), &f.window);
         }},
        {"TF_Multisync",
         [](ProjectFixture &f) { return std::make_unique<TF_Multisync>(&f.window, 1); }},
        {"TF_CGMV", plain<TF_CGMV>()},
        {"TF_QualAss",
         [](ProjectFixture &f) {
             // Opened on the group's mean-value record and on records 0 and 1, the two placed
             // under the group's node.
             return std::make_unique<TF_QualAss>(&f.window, f.group->MeanValue.get(),
                                                 QList<TRecord *>{f.records[0], f.records[1]});
         }},
        {"TF_Monitoring", plain<TF_Monitoring>()},
        {"TF_MissingRings", plain<TF_MissingRings>()},
        {"TF_EWLW", plain<TF_EWLW>()},
        {"TF_Index", plain<TF_Index>()},
        {"TF_WeightEditor", plain<TF_WeightEditor>()},
        // Exchange.
        {"TF_ImportFH", plain<TF_ImportFH>()},
        {"TF_ImportTucson", plain<TF_ImportTucson>()},
        {"TF_ImportCatras", plain<TF_ImportCatras>()},
        {"TF_ImportWinDendro", plain<TF_ImportWinDendro>()},
        {"TF_ImportHemmenhofen", plain<TF_ImportHemmenhofen>()},
        {"TF_ImportRaw", plain<TF_ImportRaw>()},
        {"TF_ImportVDAQ", plain<TF_ImportVDAQ>()},
        {"TF_ImportExcel", plain<TF_ImportExcel>()},
        {"TF_ImportQRV", plain<TF_ImportQRV>()},
        {"TF_AssignToQRV", plain<TF_AssignToQRV>()},
        {"TF_MultiImport", plain<TF_MultiImport>()},
        {"TF_ImportTridas", plain<TF_ImportTridas>()},
        {"TF_ImportTellervo", plain<TF_ImportTellervo>()},
        {"TF_EditTellervo", plain<TF_EditTellervo>()},
        {"TF_ImportITRDB", plain<TF_ImportITRDB>()},
        {"TF_ExportFH", plain<TF_ExportFH>()},
        {"TF_ExportTucson", plain<TF_ExportTucson>()},
        {"TF_ExportHemmenhofen", plain<TF_ExportHemmenhofen>()},
        {"TF_ExportExcel", plain<TF_ExportExcel>()},
        {"TF_ExportTridas", plain<TF_ExportTridas>()},
        {"TF_CheckForUpdates", plain<TF_CheckForUpdates>()},
        // Devices.
        {"TF_Vantrel", onRecord<TF_Vantrel>()},
        {"TF_QuadraCheck", onRecord<TF_QuadraCheck>()},
        {"TF_Mitutoyo", onRecord<TF_Mitutoyo>()},
        {"TF_RecordNotes", plain<TF_RecordNotes>()},
        {"TSerialPortDialog", plain<TSerialPortDialog>()},
    };
    // Each name and factory is unpacked by structured binding, and the windows are visited in the
    // order they are declared.
    for (const auto &[name, make] : windows) {
        // Every failure inside this iteration is reported with the window's name.
        SCOPED_TRACE(name);
        // Each window is made fresh from the shared fixture and destroyed at the end of its
        // iteration, before the next one is built.
        const std::unique_ptr<QWidget> window = make(p);
        // ASSERT ends the whole test, not just this window, when a factory returns null.
        ASSERT_TRUE(window);
        const QSize smallest = smallestSize(window.get());
        EXPECT_LE(smallest.width(), LaptopClient.width()) << name;
        // The message also prints the measured height, so a window needing 720 pixels shows "needs
        // 720" against the limit of 699.
        EXPECT_LE(smallest.height(), LaptopClient.height()) << name << " needs " << smallest.height();
    }
}
