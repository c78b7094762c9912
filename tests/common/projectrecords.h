#pragma once

// A project window filled with plain records, for the tests that drive the main window.
#include "model/record.h"
#include "shell/dorvamain.h"
#include "workspace/projectwindow.h"

#include <memory>

namespace testsupport {

// A new project window of the main window with the records R0, R1, ... of 20 rings each.
inline TF_Project *newProjectWithRecords(TF_DORVAMain &main, int count)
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

} // namespace testsupport
