#include "test_graphmouse_fixture.h"

#include "devices/companionlink.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "widgets/recordtreemodel.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTreeView>

#include <gtest/gtest.h>

using graphmouse::Window;

TEST(GraphMouse, SevenPixelDragScrollsThreeYearsTheOtherWay)
{
    Window f;
    for (const int dx : {7, -7, 1}) {
        const int before = f.w.SB_X->value();
        const QPoint from(300, 200);
        QTest::mousePress(f.pane, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(f.pane, from + QPoint(dx, 0));
        QTest::mouseRelease(f.pane, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
        // The graph follows the mouse: half the pixels, rounded toward zero, in years.
        EXPECT_EQ(f.w.SB_X->value(), before - dx / 2) << "drag of " << dx;
        EXPECT_EQ(f.w.currentSettings().current().XPos, f.w.SB_X->value());
    }
}

TEST(GraphMouse, DraggingAYTPaneDownStopsTheOrdinateOffsetAtSixZoomSteps)
{
    Window f;
    f.w.FW_GraphControls->SE_VX->setValue(10);
    TCoordinateSystem &cs = f.w.currentSettings().current();
    EXPECT_EQ(cs.yMul(), 10);
    for (int i = 0; i < 20; ++i)
        f.drag({300, 100}, {300, 140}, Qt::NoModifier);
    EXPECT_EQ(cs.OrdinateOffset, 60);
    // One drag that lands just past the sixth step (half its pixels: 61, 65, 69) stops at
    // it too, and so does a drag from just below it.
    const struct
    {
        int start;
        int pixels;
    } drags[] = {{0, 122}, {0, 130}, {0, 138}, {58, 10}};
    for (const auto &d : drags) {
        cs.OrdinateOffset = d.start;
        f.drag({300, 50}, {300, 50 + d.pixels}, Qt::NoModifier);
        EXPECT_EQ(cs.OrdinateOffset, 60) << d.start << " + " << d.pixels << " pixels";
    }
    // Upward drags never take it below 0.
    for (int i = 0; i < 20; ++i)
        f.drag({300, 140}, {300, 60}, Qt::NoModifier);
    EXPECT_EQ(cs.OrdinateOffset, 0);
}

TEST(GraphMouse, CtrlDragZoomsAndTheSpinEditsClampPerGraphType)
{
    Window f;
    TCoordinateSystem &yt = f.w.currentSettings().CS[0];
    const int hx = yt.XMul[0];
    const int vx = yt.yMul();
    f.drag({300, 200}, {310, 210}, Qt::ControlModifier);
    EXPECT_EQ(yt.XMul[0], hx + 1);
    EXPECT_EQ(yt.yMul(), vx + 1);
    f.drag({300, 200}, {290, 190}, Qt::ControlModifier);
    EXPECT_EQ(yt.XMul[0], hx);
    EXPECT_EQ(yt.yMul(), vx);

    // A locked axis keeps its zoom.
    f.w.action(QStringLiteral("A_HLock"))->trigger();
    f.drag({300, 200}, {310, 200}, Qt::ControlModifier);
    EXPECT_EQ(yt.XMul[0], hx);
    f.w.action(QStringLiteral("A_HLock"))->trigger();

    // The horizontal zoom never reaches 0, however far the drag goes left.
    for (int i = 0; i < 300; ++i)
        f.drag({300, 200}, {299, 200}, Qt::ControlModifier);
    EXPECT_EQ(yt.XMul[0], 1);
    f.send(QEvent::MouseMove, {400, 300}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(f.w.statusPanel(1)->text().contains(QLatin1Char('/')));

    // Vertical zoom typed above the bar graph's limit becomes the limit.
    f.w.setGraphType(2);
    f.w.FW_GraphControls->SE_VX->setValue(400);
    EXPECT_EQ(f.w.FW_GraphControls->SE_VX->value(), 30);
    EXPECT_EQ(f.w.currentSettings().CS[2].yMul(), 30);
    f.w.FW_GraphControls->SE_Spc->setValue(150);
    EXPECT_EQ(f.w.currentSettings().CS[2].StackSpace, 20);
    // Stacked: 150 for the zoom, and Ctrl+Shift (the second binding of Ctrl+Alt) drags the
    // space.
    f.w.setGraphType(1);
    f.w.FW_GraphControls->SE_VX->setValue(400);
    EXPECT_EQ(f.w.currentSettings().CS[1].yMul(), 150);
    const int space = f.w.currentSettings().CS[1].StackSpace;
    f.drag({300, 200}, {300, 205}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.w.currentSettings().CS[1].StackSpace, space + 1);
    f.drag({300, 200}, {300, 195}, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(f.w.currentSettings().CS[1].StackSpace, space);
}

TEST(GraphMouse, FlickInertiaAndItsLimits)
{
    Window f;
    qint64 clock = 0;
    TStopUhr::Clocks clocks = TStopUhr::systemClocks();
    clocks.tickCount = [&clock] { return clock; };
    f.w.GestureSW = TStopUhr(clocks);
    f.w.GestureSW.SetMeasureMethode(TStopUhrMethode::su_TickCount);

    // Released 2.5 s after the press: no inertia.
    f.send(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    clock += 2500;
    f.send(QEvent::MouseButtonRelease, {420, 200}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(TF_Project::GestureVelocityX, 0);
    EXPECT_FALSE(f.w.T_Gesture->isActive());

    // A 120-pixel flick in 100 ms: velocity 120, worn down by one per tick.
    f.send(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    clock += 100;
    f.send(QEvent::MouseButtonRelease, {420, 200}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(TF_Project::GestureVelocityX, 120);
    EXPECT_EQ(f.w.GestureInertiaTime, 100);
    EXPECT_TRUE(f.w.T_Gesture->isActive());
    const int start = f.w.SB_X->value();
    int ticks = 0;
    int expected = start;
    while (f.w.T_Gesture->isActive() && ticks < 1000) {
        f.w.T_GestureTimer();
        ++ticks;
        expected -= (120 - ticks) / 5;
    }
    EXPECT_EQ(ticks, 120); // 6 s at 50 ms a tick
    EXPECT_EQ(f.w.SB_X->value(), expected);

    // A press stops a running flick; so does switching gesture scrolling off.
    TF_Project::GestureVelocityX = 50;
    f.w.T_Gesture->start();
    f.send(QEvent::MouseButtonPress, {300, 200}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(TF_Project::GestureVelocityX, 0);
    EXPECT_FALSE(f.w.T_Gesture->isActive());
    EXPECT_TRUE(f.w.FW_GraphControls->isVisible()); // a right click shows the controls
    f.send(QEvent::MouseButtonRelease, {300, 200}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(TF_Project::GestureVelocityX, 0) << "only a left drag flicks";

    Globals().Settings.GestureScroll = false;
    TF_Project::GestureVelocityX = 50;
    f.w.T_GestureTimer();
    EXPECT_EQ(TF_Project::GestureVelocityX, 0);
}

TEST(GraphMouse, WheelWithAndWithoutGestureScrolling)
{
    Window f;
    const auto wheel = [&f](int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        f.wheel(delta, mods);
    };
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(TF_Project::GestureVelocityY, 3);
    EXPECT_TRUE(f.w.T_Gesture->isActive());
    wheel(-120, Qt::AltModifier);
    EXPECT_EQ(TF_Project::GestureVelocityX, 3);
    wheel(-120, Qt::ShiftModifier); // the second binding of Alt
    EXPECT_EQ(TF_Project::GestureVelocityX, 6);
    const int vx = f.w.currentSettings().current().yMul();
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(f.w.currentSettings().current().yMul(), vx + 1);

    Globals().Settings.GestureScroll = false;
    f.w.T_Gesture->stop();
    TF_Project::GestureVelocityX = TF_Project::GestureVelocityY = 0;
    f.w.FW_GraphControls->SE_HX->setValue(250);
    int x = f.w.SB_X->value();
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(f.w.SB_X->value(), x) << "at the largest zoom Ctrl+wheel does not scroll";
    f.w.FW_GraphControls->SE_HX->setValue(200);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(f.w.SB_X->value(), x - 10) << "forward goes to earlier years";
    EXPECT_FALSE(f.w.T_Gesture->isActive());
}

// A touchpad's small wheel steps add up to whole notches: each counts as the part of a
// notch it is, not as a notch of its own.
TEST(GraphMouse, SmallWheelStepsAddUpToWholeNotches)
{
    Window f;
    const auto wheel = [&f](int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        f.wheel(delta, mods);
    };
    Globals().Settings.GestureScroll = true;
    TF_Project::GestureVelocityX = TF_Project::GestureVelocityY = 0;
    for (int i = 0; i < 3; ++i)
        wheel(30, Qt::NoModifier);
    EXPECT_EQ(TF_Project::GestureVelocityY, 0) << "three quarters of a notch";
    wheel(30, Qt::NoModifier);
    EXPECT_EQ(TF_Project::GestureVelocityY, 3);
    const int vx = f.w.currentSettings().current().yMul();
    wheel(60, Qt::ControlModifier);
    EXPECT_EQ(f.w.currentSettings().current().yMul(), vx);
    wheel(60, Qt::ControlModifier);
    EXPECT_EQ(f.w.currentSettings().current().yMul(), vx + 1);
    f.w.T_Gesture->stop();
    TF_Project::GestureVelocityX = TF_Project::GestureVelocityY = 0;

    Globals().Settings.GestureScroll = false;
    f.w.FW_GraphControls->SE_HX->setValue(200);
    const int x = f.w.SB_X->value();
    wheel(40, Qt::ControlModifier);
    wheel(40, Qt::ControlModifier);
    EXPECT_EQ(f.w.SB_X->value(), x);
    wheel(40, Qt::ControlModifier);
    EXPECT_EQ(f.w.SB_X->value(), x - 10);
}

TEST(GraphMouse, WheelInertiaComesToRestWhereNothingScrollsVertically)
{
    Window f;
    const auto wheel = [&f](int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        f.wheel(delta, mods);
    };
    // A YT pane has no vertical scroll bar: the speed goes at the first tick, and with it
    // the timer that would otherwise redraw the window for good.
    wheel(120);
    ASSERT_TRUE(f.w.T_Gesture->isActive());
    f.w.T_GestureTimer();
    EXPECT_EQ(TF_Project::GestureVelocityY, 0);
    EXPECT_FALSE(f.w.T_Gesture->isActive());

    // A stacked pane with rows beyond its height scrolls and slows down as before.
    for (int i = 0; i < 80; ++i)
        f.add(QStringLiteral("r%1").arg(i), 1900 + i);
    f.w.setGraphType(1);
    ASSERT_TRUE(f.pane->SB_Y->isEnabled());
    const int y = f.pane->SB_Y->value();
    wheel(-120);
    f.w.T_GestureTimer();
    EXPECT_EQ(TF_Project::GestureVelocityY, -2);
    EXPECT_EQ(f.pane->SB_Y->value(), y + 1);
    EXPECT_TRUE(f.w.T_Gesture->isActive());
}

TEST(GraphMouse, ShiftClicksSetTheSamplesValidRings)
{
    Window f;
    TRecord *sample = f.add(QStringLiteral("s"), 1900);
    f.w.Project()->Sample = sample;
    f.w.UpdateAll();
    // Shift alone shows that a click now sets a marker.
    QTest::keyPress(f.pane, Qt::Key_Shift);
    EXPECT_EQ(f.pane->cursor().shape(), Qt::IBeamCursor);
    QTest::keyRelease(f.pane, Qt::Key_Shift);
    EXPECT_EQ(f.pane->cursor().shape(), Qt::ArrowCursor);
    f.send(QEvent::MouseButtonPress, {Window::xOfYear(1910), 200}, Qt::LeftButton, Qt::LeftButton,
           Qt::ShiftModifier);
    EXPECT_EQ(sample->DData()->FirstValidRing(), 10);
    EXPECT_TRUE(sample->DData()->UseMarker);
    f.send(QEvent::MouseButtonPress, {Window::xOfYear(1930), 200}, Qt::RightButton, Qt::RightButton,
           Qt::ShiftModifier);
    EXPECT_EQ(sample->DData()->LastValidRing(), 30);
    EXPECT_EQ(sample->DData()->GetStartYear(), 1910);
    EXPECT_EQ(sample->DData()->GetEndYear(), 1930);
    EXPECT_TRUE(f.w.Changed);
    EXPECT_TRUE(f.questions.asked.isEmpty());

    // A dated sample keeps its markers and says why.
    sample->DData()->Dated = true;
    f.send(QEvent::MouseButtonPress, {Window::xOfYear(1905), 200}, Qt::LeftButton, Qt::LeftButton,
           Qt::ShiftModifier);
    EXPECT_EQ(sample->DData()->FirstValidRing(), 10);
    ASSERT_EQ(f.questions.asked.size(), 1);
    EXPECT_EQ(f.questions.asked.first(),
              QStringLiteral("You cannot change constraints on a dated record!"));
}

// A click on the sample tells the companion program the ring under the mouse and names the
// sample by its image file and the GUID of the path it was measured on: a record given a
// GUID of its own (its path was imported twice) by the path's, the one the companion
// program knows.
TEST(GraphMouse, AClickOnTheSampleNamesItsRingAndPathToTheCompanionProgram)
{
    Window f;
    TRecord *sample = f.add(QStringLiteral("s"), 1900);
    SetHeaderValue(sample->Header, QStringLiteral("ImageFile"), QStringLiteral("/d/oak12.qrv4"));
    SetHeaderValue(sample->Header, QRVPathGUIDKey, QStringLiteral("{PATH}"));
    ASSERT_NE(sample->GUID, QStringLiteral("{PATH}"));
    f.w.Project()->Sample = sample;
    f.w.UpdateAll();
    TCompanionLink link;
    TCompanionLinkConfig config;
    config.port = 0;
    ASSERT_TRUE(link.open(config));
    SetCompanionLinkInstance(&link);
    const auto unset = qScopeGuard([] { SetCompanionLinkInstance(nullptr); });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, link.serverPort());
    ASSERT_TRUE(client.waitForConnected(10000));
    ASSERT_TRUE(QTest::qWaitFor([&link] { return link.hasClients(); }, 10000));

    f.send(QEvent::MouseButtonPress, {Window::xOfYear(1910), 200}, Qt::LeftButton, Qt::LeftButton);
    f.send(QEvent::MouseButtonRelease, {Window::xOfYear(1910), 200}, Qt::LeftButton,
           Qt::NoButton);
    // The block of eleven lines that names the ring (other notices may come before it).
    QStringList lines;
    qsizetype at = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (client.canReadLine())
                lines.append(QString::fromLatin1(client.readLine()).chopped(2));
            at = lines.indexOf(QStringLiteral("DRAGRING"));
            return at >= 2 && lines.size() >= at + 9;
        },
        10000));
    EXPECT_EQ(lines.mid(at - 2, 11), (QStringList{"DORVA", "45", "DRAGRING", "/d/oak12.qrv4",
                                                  "{PATH}", "10", "", "", "", "", ""}));
}

TEST(GraphMouse, ThePickerSelectsRecordsOnlyWhenItIsOn)
{
    Window f;
    TRecord *a = f.add(QStringLiteral("a"), 1900);
    TRecord *b = f.add(QStringLiteral("b"), 1950);
    f.w.UpdateAll();
    QItemSelectionModel *sel = f.w.RecMan->VST_Records->selectionModel();
    TRecordTreeModel *model = f.w.RecMan->model();
    const QPoint onA = a->BoundsRect[0].center();
    const QPoint onB = b->BoundsRect[0].center();
    ASSERT_GT(onA.x(), 0);

    f.send(QEvent::MouseButtonPress, onA, Qt::LeftButton, Qt::LeftButton);
    f.send(QEvent::MouseButtonRelease, onA, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(sel->hasSelection()) << "picker off: the tree selection stays";
    EXPECT_EQ(f.w.GetRecordByMousePos(f.pane, onA.x(), onA.y()), nullptr);

    f.w.action(QStringLiteral("A_Pick"))->setChecked(true);
    EXPECT_EQ(f.w.GetRecordByMousePos(f.pane, onA.x(), onA.y()), a);
    EXPECT_EQ(f.w.GetRecordByMousePos(f.pane, 20, 20), nullptr);
    f.send(QEvent::MouseButtonPress, onA, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(sel->isRowSelected(model->indexOf(a->Node, 0).row(),
                                   QModelIndex(model->indexOf(a->Node, 0).parent())));
    // Ctrl keeps the selection and adds to it; a plain click starts over.
    f.w.UpdateAll();
    f.send(QEvent::MouseButtonPress, onB, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(sel->isSelected(model->indexOf(a->Node, 0)));
    EXPECT_TRUE(sel->isSelected(model->indexOf(b->Node, 0)));
    f.w.UpdateAll();
    f.send(QEvent::MouseButtonPress, onB, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(sel->isSelected(model->indexOf(a->Node, 0)));
    EXPECT_TRUE(sel->isSelected(model->indexOf(b->Node, 0)));
}

TEST(GraphMouse, CursorYearAndYearStatisticsFollowTheMouse)
{
    Window f;
    f.add(QStringLiteral("a"), 1900);
    f.add(QStringLiteral("b"), 1902);
    Globals().Settings.ExtendedYearCursor = 1;
    f.w.UpdateAll();
    f.send(QEvent::MouseMove, {Window::xOfYear(1920), 200}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(f.w.CursorPos, 1920);
    EXPECT_TRUE(f.w.statusPanel(1)->text().startsWith(QStringLiteral("1920/")));
    EXPECT_TRUE(f.w.YearStatResult.Valid);
    EXPECT_EQ(f.w.YearStatResult.DS_AllRecords, 2);
    Globals().Settings.ExtendedYearCursor = 0;
    f.w.setGraphType(1);
    f.send(QEvent::MouseMove, {Window::xOfYear(1921), 200}, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(f.w.YearStatResult.Valid);
    EXPECT_EQ(f.w.statusPanel(1)->text(), QStringLiteral("1921"));
}

TEST(GraphMouse, DisplayThisRecordScrollsThePanesToItAndRedraws)
{
    Window f;
    f.add(QStringLiteral("near"), 1900);
    TRecord *far = f.add(QStringLiteral("far"), 1200);
    f.w.UpdateAll();
    ASSERT_EQ(far->BoundsRect[0].left(), -99999) << "not drawn while out of the pane";

    f.w.RecMan->SelectNodeByRecord(far, true, false);
    f.w.RecMan->action(QStringLiteral("A_DisplayRecord"))->trigger();
    const TCoordinateSystem &cs = f.w.currentSettings().current();
    EXPECT_EQ(f.w.SB_X->value(), cs.XPos);
    EXPECT_GT(far->BoundsRect[0].left(), cs.LeftMargin) << "drawn where the pane now is";
    EXPECT_LE(f.w.SB_X->minimum(), 1200) << "the scroll bar spans both records";
    EXPECT_GE(f.w.SB_X->maximum(), 1900 - f.w.SB_X->pageStep());
}

// Linked, the horizontal scroll bar puts every graph type of every pane at its year, so a
// pane switched to another type stays where the others are; unlinked, only the graph shown
// in the current pane moves.
TEST(GraphMouse, LinkedScrollingMovesEveryGraphTypeOfEveryPane)
{
    Window f;
    f.add(QStringLiteral("early"), 1800);
    f.add(QStringLiteral("late"), 1900);
    ASSERT_TRUE(f.w.addGraph(TF_Project::PaneKind::YT));
    ASSERT_TRUE(f.w.LinkedAbszissa);
    ASSERT_LE(f.w.SB_X->minimum(), 1850);
    f.w.SB_X->setValue(1850);
    for (int k = 0; k < f.w.GList.size(); ++k) {
        const TGraphSettings &g = f.w.settingsOf(f.w.GList[k]);
        for (int t = 0; t < TCoordinateSystem::GraphTypeCount; ++t)
            EXPECT_EQ(g.CS[size_t(t)].XPos, 1850) << "pane " << k << ", graph type " << t;
    }
    f.w.paneClicked(f.w.GList[0]);
    f.w.action(QStringLiteral("A_StackedGraph"))->trigger();
    EXPECT_EQ(f.w.currentSettings().GraphType, 1);
    EXPECT_EQ(f.w.SB_X->value(), 1850);

    f.w.action(QStringLiteral("A_LinkedAbszissa"))->trigger();
    ASSERT_FALSE(f.w.LinkedAbszissa);
    f.w.SB_X->setValue(1840);
    const TGraphSettings &first = f.w.settingsOf(f.w.GList[0]);
    EXPECT_EQ(first.CS[1].XPos, 1840);
    EXPECT_EQ(first.CS[0].XPos, 1850);
    EXPECT_EQ(f.w.settingsOf(f.w.GList[1]).CS[0].XPos, 1850);
}

// A pane whose vertical scroll bar the user moves (arrow, wheel) becomes the current one,
// and the controls show its graph; scrolling every pane to a record chooses none.
TEST(GraphMouse, MovingAPanesVerticalScrollBarMakesItTheCurrentPane)
{
    Window f;
    for (int i = 0; i < 40; ++i)
        f.add(QStringLiteral("r%1").arg(i), 1890 + i);
    ASSERT_TRUE(f.w.addGraph(TF_Project::PaneKind::YT));
    TGraph *upper = f.w.GList[0];
    TGraph *lower = f.w.GList[1];
    f.w.setGraphType(1); // the lower pane: stacked
    f.w.paneClicked(upper);
    f.w.setGraphType(2); // the upper one: bars
    f.w.UpdateAll();
    ASSERT_TRUE(lower->SB_Y->isEnabled());
    ASSERT_TRUE(upper->SB_Y->isEnabled());
    ASSERT_EQ(f.w.CurrentGraph, upper);

    QScrollBar *bar = lower->SB_Y;
    const int before = bar->value();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(bar->width() / 2, bar->height() - 4));
    ASSERT_GT(bar->value(), before) << "the click landed on the arrow";
    EXPECT_EQ(f.w.CurrentGraph, lower);
    EXPECT_EQ(f.w.settingsOf(lower).current().YPos, bar->value());
    EXPECT_TRUE(f.w.action(QStringLiteral("A_StackedGraph"))->isChecked());
    EXPECT_EQ(lower->DrawnState.isCurrentGraph, true);
    EXPECT_EQ(upper->DrawnState.isCurrentGraph, false) << "the frame left the upper pane";

    testsupport::wheel(upper->SB_Y, -120, Qt::NoModifier, QPointF(8, 40));
    EXPECT_EQ(f.w.CurrentGraph, upper);
    EXPECT_TRUE(f.w.action(QStringLiteral("A_BarGraph"))->isChecked());

    f.w.MakeVisible(f.w.Project()->RecordList.last());
    EXPECT_EQ(f.w.CurrentGraph, upper);
}

// The cursors follow the mouse over the panes as last drawn: after moves a year on and
// far away, with and without the year-statistics box, over the YT and the stacked graph
// (with its row markers), the picture is the one a full draw gives.
TEST(GraphMouse, YearCursorOverThePaneAsDrawnGivesTheFullPicture)
{
    Window f;
    f.add(QStringLiteral("a"), 1900);
    f.add(QStringLiteral("b"), 1902);
    f.add(QStringLiteral("early"), 1850); // beyond the left edge: a row marker
    for (const int extended : {0, 1}) {
        for (const int type : {0, 1}) {
            SCOPED_TRACE(::testing::Message()
                         << "statistics box " << extended << ", graph " << type);
            Globals().Settings.ExtendedYearCursor = extended;
            f.w.setGraphType(type);
            f.send(QEvent::MouseMove, {Window::xOfYear(1930), 200}, Qt::NoButton, Qt::NoButton);
            f.w.UpdateAll();
            ASSERT_TRUE(f.w.currentSettings().DS.DisplayYearCursor);
            const QImage before = f.pane->Image.copy();
            for (const int year : {1920, 1921, 1960, 1905})
                f.send(QEvent::MouseMove, {Window::xOfYear(year), 200}, Qt::NoButton, Qt::NoButton);
            EXPECT_EQ(f.w.CursorPos, 1905);
            const QImage moved = f.pane->Image.copy();
            EXPECT_NE(moved, before);
            f.w.Draw();
            EXPECT_TRUE(moved == f.pane->Image);
        }
    }
    Globals().Settings.ExtendedYearCursor = 0;
}
