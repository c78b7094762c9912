#pragma once

#include "base/questions.h"
#include "model/globals.h"
#include "storage/programsettings.h"

namespace x11 {

// An empty settings store for one test, and scripted answers to the program's questions:
// the program as on its first start. The store is emptied again afterwards.
struct FreshStart
{
    FreshStart()
    {
        DeleteAllSettings();
        Globals().reset();
        SetQuestions(&questions);
    }
    ~FreshStart()
    {
        SetQuestions(nullptr);
        DeleteAllSettings();
        Globals().reset();
    }
    FreshStart(const FreshStart &) = delete;
    FreshStart &operator=(const FreshStart &) = delete;
    TScriptedQuestions questions;
};

} // namespace x11
