#pragma once

#include "scriptedanswers.h"
#include "widgets/filedialogs.h"

namespace testsupport {

// The same for questions and file dialogs, in the window tests.
struct ScriptedAnswers : ScriptedQuestions
{
    ScriptedAnswers() { SetFileDialogs(&files); }
    ~ScriptedAnswers() { SetFileDialogs(nullptr); }
    TScriptedFileDialogs files;
};

} // namespace testsupport
