#pragma once

#include "model/globals.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "widgets/sharedwindows.h"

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
};

} // namespace x11
