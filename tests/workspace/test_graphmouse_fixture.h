#pragma once

#include "wheelevents.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/treenode.h"
#include "workspace/graphcontrols.h"
#include "workspace/graphpane.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace graphmouse {

inline std::unique_ptr<TRecord> series(const QString &code, int offset, int length = 40)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < length; ++i)
        r->AddYear(float(80 + (i * 29) % 60), 1, 0, 0, QString(), true);
    r->DData()->Offset = offset;
    return r;
}

// Runs before the window is built, so that it starts from the program's defaults.
struct FreshGlobals
{
    FreshGlobals() { Globals().reset(); }
};

// A shown project window whose first pane starts at 1890 with 5 pixels a year (the
// default horizontal zoom 50), so that year y lies at x = 55 + (y - 1890) * 5.
struct Window
{
    FreshGlobals fresh;
    TScriptedQuestions questions;
    TF_Project w{1};
    TGraph *pane = nullptr;

    Window()
    {
        SetQuestions(&questions);
        w.resize(900, 600);
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        pane = w.GList.first();
        for (TCoordinateSystem &cs : w.currentSettings().CS)
            cs.XPos = 1890;
        w.SetActiveCS();
    }
    ~Window()
    {
        w.T_Gesture->stop();
        TF_Project::GestureVelocityX = 0;
        TF_Project::GestureVelocityY = 0;
        SetQuestions(nullptr);
    }

    static int xOfYear(int year) { return 55 + (year - 1890) * 5; }

    TRecord *add(const QString &code, int offset)
    {
        return GetNodeObjectAs<TRecord>(w.AddItem(nullptr, series(code, offset)));
    }

    // Mouse events with any set of buttons and keys, as the platform would send them.
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(pos), QPointF(pane->mapToGlobal(pos)), button, buttons, mods);
        QApplication::sendEvent(pane, &e);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    // A wheel turn over the middle of the pane (120 a mouse's notch).
    void wheel(int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        testsupport::wheel(pane, delta, mods, QPointF(300, 200));
    }
};

// A shown project window with a group (Oaks: o1, o2) and a loose record, its tree opened.
struct GroupWindow : Window
{
    TF_RecordManager *rm = w.RecMan;
    TGroup *oaks = nullptr;
    TRecord *o1 = nullptr;
    TRecord *o2 = nullptr;
    TRecord *loose = nullptr;

    GroupWindow()
    {
        auto g = std::make_unique<TGroup>();
        g->Name = QStringLiteral("Oaks");
        TTreeNode *gn = w.AddItem(nullptr, std::move(g));
        oaks = GetNodeObjectAs<TGroup>(gn);
        o1 = addTo(gn, "o1", 1900);
        o2 = addTo(gn, "o2", 1910);
        loose = add(QStringLiteral("loose"), 1800);
        rm->VST_Records->expandAll();
        w.Changed = false;
    }
    TRecord *addTo(TTreeNode *group, const char *code, int offset)
    {
        return GetNodeObjectAs<TRecord>(w.AddItem(group, series(QLatin1String(code), offset)));
    }
};

} // namespace graphmouse
