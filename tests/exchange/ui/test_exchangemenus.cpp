#include "exchangeuitestutil.h"

#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/importfhwindow.h"
#include "model/globals.h"
#include "shell/dorvamain.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>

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
