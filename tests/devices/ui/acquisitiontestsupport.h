#pragma once

// What the acquisition window tests share: scripted answers, the sounds heard, a fresh
// settings file and a project window holding the new record being measured.

#include "../waitfor.h"
#include "scriptedanswersui.h"

#include "devices/ui/acquisitionsounds.h"
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/newrecord.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "storage/extregistry.h"
#include "workspace/projectwindow.h"

#include <QList>

#include <algorithm>
#include <utility>
#include <vector>

namespace acquisitiontest {

using devicetest::waitFor;

struct Environment
{
    Environment()
    {
        Globals().reset();
        TExtRegistry store;
        store.DeleteAll();
        SetSoundListener([this](TAcquisitionSound s, bool soundCard) {
            sounds.push_back({s, soundCard});
        });
    }
    ~Environment() { SetSoundListener(nullptr); }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    int count(TAcquisitionSound sound) const
    {
        return int(std::count_if(sounds.begin(), sounds.end(),
                                 [sound](const auto &s) { return s.first == sound; }));
    }

    testsupport::ScriptedAnswers answers;
    std::vector<std::pair<TAcquisitionSound, bool>> sounds;
};

// A project window with the record the launcher adds before measuring.
struct Project
{
    TF_Project window{1};
    TRecord *record = nullptr;

    Project()
    {
        auto owned = NewEmptyRecord();
        record = owned.get();
        window.AddItem(window.Project()->Tree().GetInsertionPoint(), std::move(owned));
        window.Changed = false;
    }

    QList<double> widths() const
    {
        QList<double> out;
        const TDendroData *d = record->DData();
        for (int i = 0; i < d->length(); ++i)
            out.append(d->Data[i]);
        return out;
    }
};

} // namespace acquisitiontest
