// Escape closes the program's tool windows, from whatever control has the keyboard.
#include "shellenv.h"

#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "exchange/ui/importexcelwindow.h"
#include "exchange/ui/importfhwindow.h"
#include "exchange/ui/importtridaswindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "shell/errorlog.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/monitoringwindow.h"
#include "stats/ui/syncwindow.h"
#include "workspace/clipboardwindow.h"
#include "workspace/gridreportwindow.h"
#include "workspace/neighbourcheckwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/searchrecordswindow.h"
#include "workspace/setrefsamwindow.h"
#include "workspace/statreportwindow.h"

#include <QPointer>
#include <QTest>

#include <functional>

namespace {

struct Case
{
    const char *name;
    std::function<QWidget *()> make;
    bool asksFirst = false; // "Close report?"
};

// The widget a user's key lands on: the focused control, else the first that takes keys.
QWidget *keyTarget(QWidget *window)
{
    if (QWidget *f = window->focusWidget())
        return f;
    for (QWidget *c : window->findChildren<QWidget *>()) {
        if (c->isVisible() && (c->focusPolicy() & Qt::TabFocus))
            return c;
    }
    return window;
}

} // namespace

TEST(ToolWindowEscape, EveryToolWindowClosesOnEscape)
{
    shelltest::Env env;
    TF_Project project(1);
    const Case cases[] = {
        {"import Tucson", [] { return new TF_ImportTucson; }},
        {"import Heidelberg", [] { return new TF_ImportFH; }},
        {"import workbook", [] { return new TF_ImportExcel; }},
        {"import TRiDaS", [] { return new TF_ImportTridas; }},
        {"export Tucson", [] { return new TF_ExportTucson; }},
        {"export Heidelberg", [] { return new TF_ExportFH; }},
        {"export workbook", [] { return new TF_ExportExcel; }},
        {"export TRiDaS", [] { return new TF_ExportTridas; }},
        {"Sync", [&project] { return static_cast<QWidget *>(project.syncWindow()); }},
        {"group mean-value check", [] { return new TF_CGMV; }},
        {"monitoring", [] { return new TF_Monitoring; }},
        {"statistics report", [] { return new TF_StatReport; }},
        {"neighbour check", [] { return new TF_CheckNeighbour; }, true},
        {"grid report", [] { return new TF_GridReport; }, true},
        {"reference and sample", [] { return new TF_SetRefSam; }},
        {"clipboard", [] { return new TF_Clipboard; }},
        {"record search", [] { return new TF_SearchRecords; }},
        {"system messages", [] { return new TF_ErrorLog; }},
    };
    for (const Case &c : cases) {
        QPointer<QWidget> window = c.make();
        ASSERT_FALSE(window.isNull()) << c.name;
        const bool owned = window != project.syncWindow();
        if (c.asksFirst)
            env.questions.push(TModalResult::Yes);
        window->show();
        ASSERT_TRUE(window->isVisible()) << c.name;
        QTest::keyClick(keyTarget(window), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull() || !window->isVisible()) << c.name;
        if (owned && window)
            delete window.data();
    }
}
