#pragma once

#include "model/globals.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "widgets/sharedwindows.h"

namespace x11 {

// The main window with the shared windows, as the program starts it.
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
