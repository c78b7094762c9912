#include "exchangeuitestutil.h"

#include "base/progress.h"
#include "exchange/ui/importfhwindow.h"
#include "model/coordinatesystem.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/project.h"
#include "workspace/graphpane.h"
#include "workspace/projectwindow.h"

#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// What the user sees of imported records: the panes scroll to them and the scroll bar
// spans the project.

namespace {

// 16 oak series dated 177 to 20 BC.
QString set01()
{
    return QStringLiteral(DORVA_REFERENCE_DATA_DIR "/heidelberg/dfio-SET01.FH");
}

struct ViewFixture
{
    ViewFixture()
    {
        Globals().reset();
        window.setProgress(&progress);
        target.resize(1400, 700);
        target.show();
        (void)QTest::qWaitForWindowExposed(&target);
        pane = target.GList.first();
    }

    // The pane shows the years from `first` on.
    void showFrom(int first)
    {
        for (TCoordinateSystem &cs : target.currentSettings().CS)
            cs.XPos = first;
        target.SetActiveCS();
    }

    int import()
    {
        window.selectPaths({set01()});
        if (window.VSTP->topLevelItemCount() != 16)
            return -1;
        return window.Import(&target);
    }

    // First and last internal year of the project's records.
    std::pair<int, int> span() const
    {
        int first = INT_MAX;
        int last = INT_MIN;
        for (const TRecord *r : target.Project()->RecordList) {
            first = std::min(first, r->DData()->Offset);
            last = std::max(last, r->DData()->Offset + r->DData()->length() - 1);
        }
        return {first, last};
    }

    // Years the current pane shows.
    int yearsShown()
    {
        const TCoordinateSystem &cs = target.currentSettings().current();
        return cs.GetXExtent(pane->imageSize().width() - cs.LeftMargin - cs.RightMargin) - cs.XPos;
    }

    TRecord *importedEarliest() const
    {
        TRecord *out = nullptr;
        for (TRecord *r : target.Project()->RecordList) {
            if (r->Keycode.startsWith(QLatin1String("AD")))
                continue;
            if (!out || r->DData()->Offset < out->DData()->Offset)
                out = r;
        }
        return out;
    }

    exchangeui::Answers answers;
    TSilentProgress progress;
    TF_Project target{1};
    TF_ImportFH window;
    TGraph *pane = nullptr;
};

} // namespace

TEST(ImportIntoView, RecordsBeforeChristComeIntoViewAndTheBarSpansTheProject)
{
    ViewFixture f;
    f.showFrom(1);
    ASSERT_EQ(f.import(), 16);
    const auto [first, last] = f.span();
    ASSERT_LT(last, 0);

    const TCoordinateSystem &cs = f.target.currentSettings().current();
    const int shown = f.yearsShown();
    ASSERT_GT(shown, last - first) << "the window is wide enough for the whole span";
    EXPECT_LE(cs.XPos, first);
    EXPECT_GE(cs.XPos + shown, last) << "every imported year lies in the pane";
    // Drawn where the pane shows them (the largest rings rise above its top).
    for (const TRecord *r : f.target.Project()->RecordList) {
        const QRect box = r->BoundsRect[0].normalized();
        EXPECT_GE(box.left(), cs.LeftMargin) << r->Keycode.toStdString();
        EXPECT_LE(box.right(), f.pane->imageSize().width()) << r->Keycode.toStdString();
    }

    QScrollBar *bar = f.target.SB_X;
    EXPECT_EQ(bar->value(), cs.XPos);
    EXPECT_EQ(bar->pageStep(), shown) << "a page is what the pane shows";
    EXPECT_LE(bar->minimum(), first);
    EXPECT_GE(bar->maximum() + bar->pageStep(), last);
    EXPECT_LT(bar->maximum() - bar->minimum(), last - first + shown)
        << "the range follows the project, not the display limits";
}

TEST(ImportIntoView, AStackedPaneScrollsDownToTheImportedRows)
{
    ViewFixture f;
    // Sixty records after Christ fill the stacked pane well beyond its height.
    for (int i = 0; i < 60; ++i)
        f.target.AddItem(nullptr, exchangeui::series(QStringLiteral("AD%1").arg(i), 1900 + i,
                                                     {120, 90, 140, 100, 80, 130}));
    f.target.setGraphType(1);
    f.showFrom(1850);
    ASSERT_TRUE(f.pane->SB_Y->isEnabled());
    ASSERT_EQ(f.pane->SB_Y->value(), 0);

    ASSERT_EQ(f.import(), 16);
    const TRecord *earliest = f.importedEarliest();
    ASSERT_TRUE(earliest);
    EXPECT_GT(f.pane->SB_Y->value(), 0);
    EXPECT_EQ(f.target.currentSettings().current().YPos, f.pane->SB_Y->value());
    // Its row lies wholly in the pane (the hit box stays empty for rows out of view).
    const QRect box = earliest->BoundsRect[1].normalized();
    const QRect image(QPoint(0, 0), f.pane->imageSize());
    EXPECT_TRUE(image.contains(box)) << "row box " << box.top() << ".." << box.bottom()
                                     << " in a pane of height " << image.height();
}
