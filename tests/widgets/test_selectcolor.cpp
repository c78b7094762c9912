#include "model/globals.h"
#include "model/wincolor.h"
#include "widgets/selectcolor.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Shows a picker started at `start`, lets `act` choose, returns what it picked.
template <typename Act> int pickWith(int start, Act act)
{
    TF_SelectColor picker;
    picker.SelectedColor = start;
    picker.show();
    act(picker);
    return picker.SelectedColor;
}

} // namespace

TEST(SelectColor, PickedColourOrNoneOrNothing)
{
    Globals().reset();
    const int defaultColor = wincolor::rgb(10, 20, 30);
    Globals().ProgramColors[ColorRole::DefaultSeries] = defaultColor;
    const int red = wincolor::rgb(255, 0, 0);

    // Esc: nothing picked, whatever the start colour was.
    EXPECT_EQ(pickWith(red, [](TF_SelectColor &p) { QTest::keyClick(&p, Qt::Key_Escape); }),
              TF_SelectColor::NoColorPicked);
    EXPECT_EQ(pickWith(red, [](TF_SelectColor &p) { p.B_NoColor->click(); }), -1);
    EXPECT_EQ(pickWith(red, [](TF_SelectColor &p) { p.B_DefaultColor->click(); }), defaultColor);
    // The start colour is marked in the panel; a swatch click picks its colour.
    EXPECT_EQ(pickWith(red,
                       [red](TF_SelectColor &p) {
                           QToolButton *marked = nullptr;
                           for (QToolButton *b : p.swatches())
                               if (b->isChecked())
                                   marked = b;
                           ASSERT_NE(marked, nullptr);
                           EXPECT_EQ(marked->property("dorvaColor").toInt(), red);
                           p.swatches().first()->click();
                       }),
              0);
    // "Define color..." asks for a colour of one's own; cancelling it picks nothing yet.
    auto &dialog = TF_SelectColor::ColorDialog();
    const auto saved = dialog;
    dialog = [](QWidget *, const QColor &) { return QColor(); };
    TF_SelectColor picker;
    picker.SelectedColor = -1;
    picker.show();
    picker.B_DefineColor->click();
    EXPECT_TRUE(picker.isVisible());
    dialog = [](QWidget *, const QColor &) { return QColor(1, 2, 3); };
    picker.B_DefineColor->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.SelectedColor, wincolor::rgb(1, 2, 3));
    dialog = saved;
}
