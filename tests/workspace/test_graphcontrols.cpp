#include "test_graphmouse_fixture.h"

#include "widgets/actionbar.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace graphmouse;

namespace {

// Where the "Controls" window offers each action: on one of its two bars, in the
// drop-down of an action on a bar, or as a lock button beside the zoom edits.
QHash<QString, QString> placesOfActions(const TGraphControls &controls)
{
    QHash<QString, QString> places;
    for (const TActionBar *bar : {controls.ATB_GraphControls, controls.ATB_GraphFilters}) {
        for (const QAction *a : bar->barActions()) {
            places.insert(a->objectName(), bar->objectName());
            if (a->menu()) {
                for (const QAction *entry : a->menu()->actions())
                    places.insert(entry->objectName(), a->objectName());
            }
        }
    }
    for (const QToolButton *lock : {controls.SB_HLock, controls.SB_VLock})
        places.insert(lock->defaultAction()->objectName(), lock->objectName());
    return places;
}

// Graph types as bits: 1 << type.
constexpr int All = 0x1F;
constexpr int NotBar = All & ~(1 << 2);

struct TActionPlace
{
    const char *action;
    const char *place;
    int usableIn; // graph types in which the action can be used from its place
};

// Every display switch, graph-type and pane action of the project window.
constexpr TActionPlace GraphActions[] = {
    {"A_GraphType", "ATB_GraphControls", All},
    {"A_YTGraph", "A_GraphType", All},
    {"A_StackedGraph", "A_GraphType", All},
    {"A_BarGraph", "A_GraphType", All},
    {"A_SkeletonPlot", "A_GraphType", All},
    {"A_ReplicationPlot", "A_GraphType", All},
    {"A_OrdinateType", "ATB_GraphControls", 0x3},
    {"A_Ordinate0", "A_OrdinateType", 0x3},
    {"A_Ordinate1", "A_OrdinateType", 0x3},
    {"A_Ordinate2", "A_OrdinateType", 0x3},
    {"A_VGrid", "ATB_GraphControls", All},
    {"A_HGrid", "ATB_GraphControls", (1 << 0) | (1 << 4)},
    {"A_Points", "ATB_GraphControls", NotBar},
    {"A_YearCursor", "ATB_GraphControls", All},
    {"A_YearCursorOff", "A_YearCursor", All},
    {"A_YearCursor_All", "A_YearCursor", All},
    {"A_YearCursor_CurGrp", "A_YearCursor", All},
    {"A_YearCursor_Checked", "A_YearCursor", All},
    {"A_GLBars", "ATB_GraphControls", All},
    {"A_DisplayFeatures", "ATB_GraphControls", All},
    {"A_DisplayKeycode", "A_DisplayFeatures", All},
    {"A_DisplayDate", "A_DisplayFeatures", All},
    {"A_DisplayInfo", "A_DisplayFeatures", All},
    {"A_DisplayInfoText", "A_DisplayFeatures", All},
    {"A_DisplayMeanLine", "A_DisplayFeatures", NotBar},
    {"A_DisplayWeiser", "A_DisplayFeatures", NotBar},
    {"A_DisplayMinimaAccentuation", "A_DisplayFeatures", 1 << 1},
    {"A_DisplayPith", "A_DisplayFeatures", All},
    {"A_DisplaySapwood", "A_DisplayFeatures", All},
    {"A_LinkedAbszissa", "ATB_GraphControls", All},
    {"A_AddGraph", "ATB_GraphControls", All},
    {"A_NewSkeleton", "A_AddGraph", All},
    {"A_NewReplication", "A_AddGraph", All},
    {"A_NewRefSam", "A_AddGraph", All},
    {"A_DeleteGraph", "ATB_GraphControls", All},
    {"A_CopyBMP", "ATB_GraphControls", All},
    {"A_Pick", "ATB_GraphControls", All},
    {"A_RefSam", "ATB_GraphFilters", NotBar},
    {"A_CurGroup", "ATB_GraphFilters", All},
    {"A_Checked", "ATB_GraphFilters", All},
    {"A_HLock", "SB_HLock", All},
    {"A_VLock", "SB_VLock", All},
};

} // namespace

TEST(GraphControls, EveryGraphActionHasItsPlaceAndItsEnablingByGraphType)
{
    Window f;
    TGraphControls *controls = f.w.FW_GraphControls;
    const QHash<QString, QString> places = placesOfActions(*controls);
    for (const TActionPlace &row : GraphActions) {
        SCOPED_TRACE(row.action);
        EXPECT_EQ(places.value(QLatin1String(row.action)), QLatin1String(row.place));
    }
    for (int type = 0; type < 5; ++type) {
        f.w.setGraphType(type);
        for (const TActionPlace &row : GraphActions) {
            SCOPED_TRACE(QStringLiteral("%1 in graph type %2")
                             .arg(QLatin1String(row.action))
                             .arg(type)
                             .toStdString());
            const QAction *a = f.w.action(QLatin1String(row.action));
            ASSERT_NE(a, nullptr);
            // An entry of a drop-down is usable only while the button that opens it is.
            bool usable = a->isEnabled() && a->isVisible();
            const QString place = places.value(a->objectName());
            if (const QAction *opener = f.w.action(place))
                usable = usable && opener->isEnabled();
            EXPECT_EQ(usable, bool(row.usableIn & (1 << type)));
        }
    }
    // The graph-type button shows the picture of the current type.
    f.w.setGraphType(2);
    EXPECT_EQ(f.w.action(QStringLiteral("A_GraphType"))->icon().cacheKey(),
              f.w.action(QStringLiteral("A_BarGraph"))->icon().cacheKey());
}

TEST(GraphControls, ButtonsAndDropDownsRunTheSwitches)
{
    Window f;
    TGraphControls *controls = f.w.FW_GraphControls;
    controls->show();
    // A filter from its button.
    QToolButton *checked =
        controls->ATB_GraphFilters->buttonFor(f.w.action(QStringLiteral("A_Checked")));
    ASSERT_NE(checked, nullptr);
    ASSERT_TRUE(checked->isVisible());
    const bool before = f.w.currentSettings().current().DF_checked;
    QTest::mouseClick(checked, Qt::LeftButton);
    EXPECT_NE(f.w.currentSettings().current().DF_checked, before);
    // A display feature from the drop-down of its header.
    QAction *features = f.w.action(QStringLiteral("A_DisplayFeatures"));
    QAction *keycode = f.w.action(QStringLiteral("A_DisplayKeycode"));
    ASSERT_TRUE(features->menu()->actions().contains(keycode));
    const bool keycodeBefore = f.w.currentSettings().current().DisplayKeycode;
    keycode->trigger();
    EXPECT_NE(f.w.currentSettings().current().DisplayKeycode, keycodeBefore);
    // A year-statistics mode from the year cursor's drop-down.
    f.w.action(QStringLiteral("A_YearCursor_CurGrp"))->trigger();
    EXPECT_EQ(Globals().Settings.ExtendedYearCursor, 2);
    // A second pane from the drop-down of "Add a new graph".
    f.w.action(QStringLiteral("A_NewSkeleton"))->trigger();
    ASSERT_EQ(f.w.GList.size(), 2);
    EXPECT_EQ(f.w.currentSettings().GraphType, 3);
}

TEST(GraphControls, EscapeClosesTheControlsWindow)
{
    Window f;
    TGraphControls *controls = f.w.FW_GraphControls;
    // In the window itself, and in the pane that the right click came from.
    for (QWidget *target : {static_cast<QWidget *>(controls->SE_HX),
                            static_cast<QWidget *>(controls), static_cast<QWidget *>(f.pane)}) {
        controls->show();
        ASSERT_TRUE(controls->isVisible());
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(controls->isVisible()) << target->objectName().toStdString();
    }
    // Other keys leave it open.
    controls->show();
    QTest::keyClick(controls->SE_HX, Qt::Key_Up);
    EXPECT_TRUE(controls->isVisible());
}

namespace {

int reddishPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() - std::max(c.green(), c.blue()) > 60;
        }
    }
    return n;
}

} // namespace

TEST(GraphControls, CopyCurrentGraphPutsPngAndSvgOnTheClipboard)
{
    Window f;
    auto red = series(QStringLiteral("red"), 1900);
    red->Color = 0x0000FF; // red as 0x00BBGGRR
    f.w.AddItem(nullptr, std::move(red));
    TGlobalSettings &s = Globals().Settings;
    s.CopyGraphsBW = true;
    s.Ext_DrawMissingMarker = true;
    s.Bar_DrawMissingMarker = true;
    for (TCoordinateSystem &cs : f.w.currentSettings().CS)
        cs.logarithmic = 1; // the values lie in the pane on this ordinate
    f.w.UpdateAll();
    ASSERT_GT(reddishPixels(f.pane->Image), 20); // drawn in its colour on the screen

    f.w.action(QStringLiteral("A_CopyBMP"))->trigger();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    QImage png;
    ASSERT_TRUE(png.loadFromData(mime->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(png.size(), f.pane->Image.size());
    EXPECT_EQ(reddishPixels(png), 0); // copied in black and white
    const QString svg = QString::fromUtf8(mime->data(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(svg.contains(QStringLiteral("<svg")));
    EXPECT_TRUE(svg.contains(QStringLiteral("width=\"%1\"").arg(png.width())));
    EXPECT_TRUE(svg.contains(QStringLiteral("data:image/png;base64,")));
    // The settings are back and the pane is drawn with them again.
    EXPECT_FALSE(s.BlackWhite);
    EXPECT_TRUE(s.Ext_DrawMissingMarker);
    EXPECT_TRUE(s.Bar_DrawMissingMarker);
    EXPECT_GT(reddishPixels(f.pane->Image), 20);

    // Without the black-and-white setting the copy keeps its colours.
    s.CopyGraphsBW = false;
    f.w.action(QStringLiteral("A_CopyBMP"))->trigger();
    ASSERT_TRUE(png.loadFromData(
        QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_GT(reddishPixels(png), 20);
}
