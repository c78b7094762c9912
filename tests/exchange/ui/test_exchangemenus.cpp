#include "exchangeuitestutil.h"

#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporthemmenhofenwindow.h"
#include "exchange/ui/importcatraswindow.h"
#include "exchange/ui/importfhwindow.h"
#include "exchange/ui/importhemmenhofenwindow.h"
#include "exchange/ui/importrawwindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "exchange/ui/importwindendrowindow.h"
#include "model/globals.h"
#include "shell/dorvamain.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

#include <gtest/gtest.h>

TEST(ExchangeMenus, EachWindowIsCreatedOnceAndFreedWhenClosed)
{
    Globals().reset();
    exchangeui::Answers answers;
    TF_DORVAMain main;
    main.LoadSettingsOnShow = false;
    auto *importFH = main.findChild<QAction *>(QStringLiteral("A_ImportFH"));
    auto *exportFH = main.findChild<QAction *>(QStringLiteral("A_ExportFH"));
    ASSERT_TRUE(importFH && exportFH &&
                main.findChild<QAction *>(QStringLiteral("A_ExportTucson")));
    importFH->trigger();
    importFH->trigger();
    exportFH->trigger();
    EXPECT_EQ(main.findChildren<TF_ImportFH *>().size(), 1);
    ASSERT_EQ(main.findChildren<TF_ExportFH *>().size(), 1);
    TF_ExportFH *window = main.findChildren<TF_ExportFH *>().first();
    EXPECT_TRUE(window->isVisible());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.findChildren<TF_ExportFH *>().isEmpty());
    exportFH->trigger();
    EXPECT_EQ(main.findChildren<TF_ExportFH *>().size(), 1);
}

TEST(ExchangeMenus, EveryFormatHasItsWindowAndNeedsAProject)
{
    Globals().reset();
    exchangeui::Answers answers;
    TF_DORVAMain main;
    main.LoadSettingsOnShow = false;
    auto trigger = [&main](const char *name) {
        QAction *action = main.findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        if (action)
            action->trigger();
    };
    // Kept once and shown without waiting.
    for (const char *name :
         {"A_ImportTucson", "A_ImportHemmenhofen", "A_ImportRaw", "A_ExportHemmenhofen"}) {
        trigger(name);
        trigger(name);
    }
    EXPECT_EQ(main.findChildren<TF_ImportTucson *>().size(), 1);
    EXPECT_EQ(main.findChildren<TF_ImportHemmenhofen *>().size(), 1);
    EXPECT_EQ(main.findChildren<TF_ImportRaw *>().size(), 1);
    EXPECT_EQ(main.findChildren<TF_ExportHemmenhofen *>().size(), 1);
    EXPECT_FALSE(main.findChildren<TF_ImportTucson *>().first()->isModal());
    // Made for one import each time, and the user finishes with it first.
    trigger("A_ImportCatras");
    ASSERT_EQ(main.findChildren<TF_ImportCatras *>().size(), 1);
    TF_ImportCatras *catras = main.findChildren<TF_ImportCatras *>().first();
    EXPECT_TRUE(catras->isModal());
    catras->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.findChildren<TF_ImportCatras *>().isEmpty());
    trigger("A_ImportWinDendro");
    trigger("A_ImportWinDendro");
    EXPECT_EQ(main.findChildren<TF_ImportWinDendro *>().size(), 2);
    for (TF_ImportWinDendro *w : main.findChildren<TF_ImportWinDendro *>())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without a project the imports and exports are disabled.
    QMenu *import = main.findChild<QMenu *>(QStringLiteral("MI_Import"));
    ASSERT_NE(import, nullptr);
    emit import->aboutToShow();
    EXPECT_FALSE(main.findChild<QAction *>(QStringLiteral("A_ImportCatras"))->isEnabled());
    EXPECT_FALSE(main.findChild<QAction *>(QStringLiteral("A_ImportFH"))->isEnabled());
    main.NewProjectWindow();
    ASSERT_NE(main.ActiveProjectForm(), nullptr);
    emit import->aboutToShow();
    EXPECT_TRUE(main.findChild<QAction *>(QStringLiteral("A_ImportCatras"))->isEnabled());
}
