#pragma once

#include "base/questions.h"

namespace testsupport {

// Scripted answers to the program's questions for the life of the object; a test that
// ends early (a failed ASSERT) still leaves no answerer behind.
struct ScriptedQuestions
{
    ScriptedQuestions() { SetQuestions(&questions); }
    ~ScriptedQuestions() { SetQuestions(nullptr); }
    ScriptedQuestions(const ScriptedQuestions &) = delete;
    ScriptedQuestions &operator=(const ScriptedQuestions &) = delete;
    TScriptedQuestions questions;
};

} // namespace testsupport
