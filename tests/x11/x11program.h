#pragma once

#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporthemmenhofenwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "projectrecords.h"

#include "model/globals.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "storage/extregistry.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "x11support.h"

#include <QGuiApplication>
#include <QList>
#include <QProcess>
#include <QScreen>
#include <QTreeView>
#include <QWindow>

#include <functional>
#include <initializer_list>
#include <memory>

namespace x11 {

// A record of `length` rings from the year `offset`, with widths that go up and down.
inline std::unique_ptr<TRecord> series(const QString &code, int offset, int length = 40)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < length; ++i)
        r->AddYear(float(80 + (i * 29 + offset) % 60), 1, 0, 0, QString(), true);
    r->DData()->Offset = offset;
    EnsureRecordGUID(r.get());
    return r;
}

// The main window with the shared windows (the real progress window among them), as the
// program starts it, from fresh settings; not yet shown.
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

    // A new project window of the main window with records R0, R1, ... of 20 rings each.
    TF_Project *projectWithRecords(int count)
    {
        return testsupport::newProjectWithRecords(main, count);
    }
};

// An export window as the main window's action opens it.
struct ExportWindowAction
{
    const char *action;
    std::function<QWidget *()> window;
};

inline QList<ExportWindowAction> exportWindowActions(TF_DORVAMain &main)
{
    return {
        {"A_ExportFH", [&main] { return main.findChild<TF_ExportFH *>(); }},
        {"A_ExportTucson", [&main] { return main.findChild<TF_ExportTucson *>(); }},
        {"A_ExportHemmenhofen", [&main] { return main.findChild<TF_ExportHemmenhofen *>(); }},
        {"A_ExportExcel", [&main] { return main.findChild<TF_ExportExcel *>(); }},
        {"A_ExportTridas", [&main] { return main.findChild<TF_ExportTridas *>(); }},
    };
}

// The work area of a 1366x768 screen for its lifetime: a dock window at the right edge
// reserves the rest of the larger test screen, as a panel does.
struct LaptopWorkArea
{
    static constexpr QRect Area{0, 0, 1366, 768};
    QWidget dock{nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus};
    bool ok = false;

    LaptopWorkArea()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int right = screen.width() - Area.width();
        const int bottom = screen.height() - Area.height();
        if (right < 0 || bottom < 0)
            return;
        dock.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
        dock.setGeometry(screen.right() - 9, screen.bottom() - 9, 10, 10);
        dock.show();
        ok = QTest::qWaitForWindowExposed(&dock, 10000) &&
             setStrut(QStringLiteral("0, %1, 0, %2").arg(right).arg(bottom)) && waitFor([] {
                 return QGuiApplication::primaryScreen()->availableGeometry() == Area;
             });
    }
    ~LaptopWorkArea()
    {
        dock.close();
        waitFor([] {
            return QGuiApplication::primaryScreen()->availableGeometry() ==
                   QGuiApplication::primaryScreen()->geometry();
        });
    }
    bool setStrut(const QString &value)
    {
        QProcess p;
        p.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(dock.winId()), QStringLiteral("-f"),
                 QStringLiteral("_NET_WM_STRUT"), QStringLiteral("32c"), QStringLiteral("-set"),
                 QStringLiteral("_NET_WM_STRUT"), value});
        return p.waitForFinished(10000) && p.exitCode() == 0;
    }
};

// Where the window manager shows the window, frame and all.
inline QRect frameOf(const QWidget *w)
{
    const QMargins m = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    return w->geometry().marginsAdded(m);
}

// Forgets the places the windows kept under these prefixes (<prefix>_X1 ... _Y2).
inline void forgetPlaces(std::initializer_list<const char *> prefixes)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    for (const char *prefix : prefixes)
        for (const char *value : {"_X1", "_Y1", "_X2", "_Y2"})
            store.DeleteValue(QLatin1String(prefix) + QLatin1String(value));
    store.Flush();
}

// The main window maximized on the work area with a project of three records: where its
// record tree lies on the screen (empty when it did not come up).
inline QRect maximizedRecordTree(Program &program)
{
    TF_DORVAMain &main = program.main;
    main.showMaximized();
    if (!QTest::qWaitForWindowActive(&main, 10000) || !waitFor([&] {
            return frameOf(&main).width() <= main.screen()->availableGeometry().width();
        }))
        return {};
    TF_Project *project = program.projectWithRecords(3);
    if (!project)
        return {};
    QTreeView *tree = project->RecMan->VST_Records;
    if (!waitFor([&] { return tree->isVisible() && tree->viewport()->height() > 40; }))
        return {};
    return {tree->mapToGlobal(QPoint(0, 0)), tree->size()};
}

// A window opened for records dragged from the tree at `treeArea`: once the window manager
// has framed and placed it, it lies beside the tree, inside the work area.
inline void expectBesideTree(const QWidget *window, const QRect &treeArea, const QRect &area)
{
    ASSERT_TRUE(waitFor([&] {
        return window->isVisible() && window->windowHandle() &&
               !window->windowHandle()->frameMargins().isNull();
    }));
    waitFor([&] { return !frameOf(window).intersects(treeArea) && area.contains(frameOf(window)); });
    const QRect f = frameOf(window);
    EXPECT_FALSE(f.intersects(treeArea))
        << "window " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height()
        << ", tree " << treeArea.x() << "," << treeArea.y() << " " << treeArea.width() << "x"
        << treeArea.height();
    EXPECT_TRUE(area.contains(f)) << "window " << f.x() << "," << f.y() << " " << f.width() << "x"
                                  << f.height();
}

} // namespace x11
