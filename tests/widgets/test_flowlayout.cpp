#include "widgets/flowlayout.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

// Items go left to right and wrap to a new row where the next one no longer fits.
TEST(FlowLayout, WrapsInsteadOfCutting)
{
    QWidget host;
    auto *flow = new TFlowLayout(&host, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    QList<QLabel *> labels;
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(&host);
        l->setFixedSize(50, 20);
        flow->addWidget(l);
        labels.append(l);
    }
    flow->setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(labels[2]->geometry().topLeft(), QPoint(108, 0)); // one row
    flow->setGeometry(QRect(0, 0, 120, 100));
    EXPECT_EQ(labels[1]->geometry().topLeft(), QPoint(54, 0));
    EXPECT_EQ(labels[2]->geometry().topLeft(), QPoint(0, 24)); // wrapped
    EXPECT_EQ(flow->heightForWidth(120), 44);
    EXPECT_EQ(flow->heightForWidth(30), 68); // one item a row, none cut
}
