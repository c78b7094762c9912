#pragma once

#include "base/questions.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "widgets/filedialogs.h"

#include "scriptedanswersui.h"

#include <initializer_list>
#include <memory>

namespace exchangeui {

inline std::unique_ptr<TRecord> series(const QString &keycode, int endYear,
                                       std::initializer_list<double> widths)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = keycode;
    r->Species = QStringLiteral("QUSP");
    for (double w : widths)
        r->AddYear(float(w), 1, 0, 0, QString(), true);
    r->DData()->SetDate(endYear);
    EnsureRecordGUID(r.get());
    return r;
}

// Scripted answers to questions and file dialogs for the length of a test.
using Answers = testsupport::ScriptedAnswers;

} // namespace exchangeui
