#include "widgets/actionbar.h"
#include "widgets/flowlayout.h"
#include "widgets/treelines.h"

#include <QAction>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// A bar of `count` actions, each with a picture of 16 pixels.
struct Bar
{
    QWidget host;
    TActionBar *bar = new TActionBar(QStringLiteral("ATB_Test"), &host);
    QList<QAction *> actions;

    explicit Bar(int count)
    {
        QPixmap picture(16, 16);
        picture.fill(Qt::darkBlue);
        for (int i = 0; i < count; ++i) {
            auto *a = new QAction(QStringLiteral("Action %1").arg(i), &host);
            a->setIcon(QIcon(picture));
            actions.append(a);
            bar->addButton(a);
        }
    }
    // Lays the bar out in the rectangle, as its window does.
    void place(const QRect &r)
    {
        host.show();
        bar->setGeometry(r);
        bar->layout()->activate();
    }
    QList<QRect> visibleButtons() const
    {
        QList<QRect> out;
        for (const QAction *a : actions) {
            const QToolButton *b = bar->buttonFor(a);
            if (!b->isHidden())
                out.append(b->geometry());
        }
        return out;
    }
};

bool anyOverlap(const QList<QRect> &rects)
{
    for (int i = 0; i < rects.size(); ++i)
        for (int j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j]))
                return true;
    return false;
}

} // namespace

TEST(ActionBar, OneRowAtItsWidthAndWrappedRowsWhenNarrower)
{
    Bar b(8);
    const QSize hint = b.bar->sizeHint();
    b.place(QRect(QPoint(0, 0), hint));
    QList<QRect> buttons = b.visibleButtons();
    ASSERT_EQ(buttons.size(), 8);
    for (const QRect &r : buttons)
        EXPECT_EQ(r.top(), 0); // all in one row at the width it asks for
    EXPECT_FALSE(anyOverlap(buttons));
    EXPECT_LE(buttons.last().right(), hint.width() - 1);

    const int narrow = hint.width() / 3;
    const int height = b.bar->heightForWidth(narrow);
    EXPECT_GE(height, 3 * hint.height());
    b.place(QRect(0, 0, narrow, height));
    buttons = b.visibleButtons();
    EXPECT_FALSE(anyOverlap(buttons));
    for (const QRect &r : buttons)
        EXPECT_TRUE(QRect(0, 0, narrow, height).contains(r)) << r.x() << "," << r.y();
}

TEST(ActionBar, ButtonsFollowTheirActions)
{
    Bar b(3);
    const int full = b.bar->sizeHint().width();
    b.actions[1]->setVisible(false);
    EXPECT_TRUE(b.bar->buttonFor(b.actions[1])->isHidden());
    EXPECT_LT(b.bar->sizeHint().width(), full);
    b.actions[1]->setVisible(true);
    EXPECT_FALSE(b.bar->buttonFor(b.actions[1])->isHidden());
    b.actions[2]->setEnabled(false);
    EXPECT_FALSE(b.bar->buttonFor(b.actions[2])->isEnabled());

    // An action with a menu: a drop-down arrow, or a header that opens on any click.
    QMenu menu;
    auto *withMenu = new QAction(QStringLiteral("More"), &b.host);
    withMenu->setMenu(&menu);
    EXPECT_EQ(b.bar->addButton(withMenu)->popupMode(), QToolButton::MenuButtonPopup);
    auto *header = new QAction(QStringLiteral("Header"), &b.host);
    header->setMenu(&menu);
    EXPECT_EQ(b.bar->addButton(header, QToolButton::InstantPopup)->popupMode(),
              QToolButton::InstantPopup);
}

TEST(FlowLayout, AnItemWiderThanTheRowGetsTheRowAndWrapsInside)
{
    QWidget host;
    auto *flow = new TFlowLayout(&host, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *small = new QWidget(&host);
    small->setFixedSize(40, 20);
    flow->addWidget(small);
    Bar b(10);
    b.bar->setParent(&host);
    flow->addWidget(b.bar);
    const int width = b.bar->sizeHint().width() / 2;
    host.show();
    flow->setGeometry(QRect(0, 0, width, 400));
    b.bar->layout()->activate();
    // The bar starts a row of its own, as wide as the row, as high as its wrapped rows.
    EXPECT_EQ(b.bar->geometry().topLeft(), QPoint(0, 24));
    EXPECT_EQ(b.bar->width(), width);
    EXPECT_EQ(b.bar->height(), b.bar->heightForWidth(width));
    EXPECT_EQ(flow->heightForWidth(width), 24 + b.bar->heightForWidth(width));
}

TEST(TreeLines, DrawnOnlyWhenSwitchedOn)
{
    QStandardItemModel model;
    auto *parent = new QStandardItem(QStringLiteral("parent"));
    for (int i = 0; i < 4; ++i)
        parent->appendRow(new QStandardItem(QStringLiteral("child %1").arg(i)));
    model.appendRow(parent);
    QTreeView tree;
    tree.setModel(&model);
    tree.resize(200, 200);
    tree.expandAll();
    // Pixels of the branch column beside the children, where the lines run.
    const auto branchInk = [&tree, parent, &model] {
        tree.show();
        const QImage image = tree.viewport()->grab().toImage();
        const QRect first = tree.visualRect(model.indexFromItem(parent->child(0)));
        const QRect last = tree.visualRect(model.indexFromItem(parent->child(3)));
        const QColor background = image.pixelColor(1, last.bottom() + 20);
        int ink = 0;
        for (int x = 0; x < first.left(); ++x)
            for (int y = first.top(); y <= last.bottom(); ++y)
                ink += image.pixelColor(x, y) != background;
        return ink;
    };
    SetTreeLines(&tree, false);
    EXPECT_FALSE(TreeLinesShown(&tree));
    EXPECT_EQ(branchInk(), 0);
    SetTreeLines(&tree, true);
    EXPECT_TRUE(TreeLinesShown(&tree));
    EXPECT_GT(branchInk(), 20);
    SetTreeLines(&tree, false);
    EXPECT_EQ(branchInk(), 0);
}
