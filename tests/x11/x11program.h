#pragma once

#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporthemmenhofenwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "model/globals.h"
#include "model/record.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"

#include <QList>

#include <functional>
#include <memory>

namespace x11 {

// The main window with the shared windows (the real progress window among them), as the
// program starts it, from fresh settings; not yet shown.
struct Program
{
    TF_DORVAMain main;
    TSharedWindows shared;
    Program()
    {
        Globals().reset();
        main.LoadSettingsOnShow = false;
        CreateSharedWindows(shared, &main, {});
        SetSharedWindows(&shared);
    }
    ~Program() { SetSharedWindows(nullptr); }

    // A new project window of the main window with records R0, R1, ... of 20 rings each.
    TF_Project *projectWithRecords(int count)
    {
        TF_Project *project = main.NewProjectWindow();
        for (int i = 0; project && i < count; ++i) {
            auto r = std::make_unique<TRecord>();
            r->Keycode = QStringLiteral("R%1").arg(i);
            for (int y = 0; y < 20; ++y)
                r->AddYear(100 + y, 1, 0, 0, QString(), true);
            project->AddItem(nullptr, std::move(r));
        }
        return project;
    }
};

// An export window as the main window's action opens it.
struct ExportWindowAction
{
    const char *action;
    std::function<QWidget *()> window;
};

inline QList<ExportWindowAction> exportWindowActions(TF_DORVAMain &main)
{
    return {
        {"A_ExportFH", [&main] { return main.findChild<TF_ExportFH *>(); }},
        {"A_ExportTucson", [&main] { return main.findChild<TF_ExportTucson *>(); }},
        {"A_ExportHemmenhofen", [&main] { return main.findChild<TF_ExportHemmenhofen *>(); }},
        {"A_ExportExcel", [&main] { return main.findChild<TF_ExportExcel *>(); }},
        {"A_ExportTridas", [&main] { return main.findChild<TF_ExportTridas *>(); }},
    };
}

} // namespace x11
