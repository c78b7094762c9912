#pragma once

// A main window for tests of opening and saving projects: a temporary data folder, scripted
// questions and file dialogs, the log collected, no settings read or written.
#include "projectrecords.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "storage/datafolder.h"
#include "storage/projectfilewriter.h"
#include "widgets/filedialogs.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace shelltest {

struct Env
{
    Env()
    {
        Globals().reset();
        Globals().DataFolderPath = tmp.path() + QStringLiteral("/DORVA5");
        EnsureDataFolders(Globals().DataFolderPath);
        SetQuestions(&questions);
        SetFileDialogs(&files);
        SetLogHandler([this](TLogType t, const QString &text) { log.append({t, text}); });
        main.LoadSettingsOnShow = false;
    }
    ~Env()
    {
        SetQuestions(nullptr);
        SetFileDialogs(nullptr);
        SetLogHandler(nullptr);
        Globals().reset();
    }
    // A project file of `groups` empty groups and the record R1 of 10 rings; `adjust` may
    // change the project before it is saved.
    QString project(const QString &name, int groups = 0,
                    const std::function<void(TProject &)> &adjust = {})
    {
        const QString path = tmp.path() + QLatin1Char('/') + name;
        TProject p;
        p.Name = name;
        if (adjust)
            adjust(p);
        for (int g = 0; g < groups; ++g)
            p.Tree().AddItem(nullptr, std::make_unique<TGroup>());
        auto r = std::make_unique<TRecord>();
        r->Keycode = QStringLiteral("R1");
        for (int i = 0; i < 10; ++i)
            r->AddYear(100 + i, 1, 0, 0, QString(), false);
        p.Tree().AddItem(nullptr, std::move(r));
        TSilentProgress quiet;
        EXPECT_EQ(SaveProjectFile(p, path, false, quiet), 0);
        return path;
    }
    // The main window shown, with a new project window of the records R0, R1, ... of 20 rings
    // each; null when the window did not come up.
    TF_Project *showWithProject(int records)
    {
        main.show();
        if (!QTest::qWaitForWindowExposed(&main))
            return nullptr;
        return testsupport::newProjectWithRecords(main, records);
    }
    QTemporaryDir tmp;
    TScriptedQuestions questions;
    TScriptedFileDialogs files;
    QList<QPair<TLogType, QString>> log;
    TF_DORVAMain main;
};

} // namespace shelltest
