// The record manager through the X server: its tool bars in a narrow dock, clicked, and
// Alt keys typed while a graph pane has the keyboard, which move the selected records.
#include "x11program.h"
#include "x11support.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "widgets/actionbar.h"
#include "widgets/ruleupdates.h"
#include "workspace/graphpane.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <memory>

namespace {

// The part of a tool button that runs it (not the arrow of a drop-down).
QPoint pressPoint(QToolButton *b)
{
    QStyleOptionToolButton option;
    option.initFrom(b);
    option.subControls = QStyle::SC_ToolButton;
    if (b->popupMode() == QToolButton::MenuButtonPopup) {
        option.subControls |= QStyle::SC_ToolButtonMenu;
        option.features |= QStyleOptionToolButton::MenuButtonPopup;
    }
    return b->style()
        ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, b)
        .center();
}

QStringList rootCodes(const TF_Project &w)
{
    QStringList codes;
    for (const auto &child : w.Project()->Tree().root()->children())
        codes << GetNodeObjectAs<TRecord>(child.get())->Keycode;
    return codes;
}

} // namespace

TEST(X11RecordManager, BarButtonsInANarrowDockLieApartAndEachTakesARealClick)
{
    Globals().reset();
    TF_Project w(1);
    for (int i = 0; i < 3; ++i)
        w.AddItem(nullptr, x11::series(QStringLiteral("r%1").arg(i), 1900 + 10 * i, 30));
    TF_RecordManager *rm = w.RecMan;
    // Every command shown and usable, none of them run: only the clicks are counted.
    QObject::disconnect(TRuleUpdates::instance(), nullptr, rm, nullptr);
    QList<QToolButton *> buttons;
    for (QWidget *area : {rm->P_Top, rm->P_Bottom})
        buttons += area->findChildren<QToolButton *>();
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (QToolButton *b : std::as_const(buttons)) {
        if (QAction *a = b->defaultAction()) {
            a->setVisible(true);
            a->setEnabled(true);
            quiet.push_back(std::make_unique<QSignalBlocker>(a));
        } else {
            b->setEnabled(true); // the sample's step buttons (no sample here: they move nothing)
        }
    }
    rm->SB_Header->hide(); // hidden by design
    w.resize(900, 600);
    ASSERT_TRUE(x11::showActive(&w));
    w.resizeDocks({rm}, {240}, Qt::Horizontal);
    ASSERT_TRUE(x11::waitFor([rm] { return rm->width() <= 300; }));
    QCoreApplication::processEvents();

    buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                 [](const QToolButton *b) { return !b->isVisible(); }),
                  buttons.end());
    ASSERT_GE(buttons.size(), 15); // both bars, the sample buttons and the bottom toggles
    const QRect dock(rm->mapToGlobal(QPoint(0, 0)), rm->size());
    for (int i = 0; i < buttons.size(); ++i) {
        const QRect a(buttons[i]->mapToGlobal(QPoint(0, 0)), buttons[i]->size());
        EXPECT_TRUE(dock.contains(a)) << buttons[i]->objectName().toStdString();
        for (int j = i + 1; j < buttons.size(); ++j) {
            const QRect b(buttons[j]->mapToGlobal(QPoint(0, 0)), buttons[j]->size());
            EXPECT_FALSE(a.intersects(b)) << buttons[i]->objectName().toStdString() << " and "
                                          << buttons[j]->objectName().toStdString();
        }
    }
    for (QToolButton *b : std::as_const(buttons)) {
        int pressed = 0;
        const auto c = QObject::connect(b, &QToolButton::pressed, [&pressed] { ++pressed; });
        ASSERT_TRUE(x11::click(b, pressPoint(b)));
        EXPECT_TRUE(x11::waitFor([&pressed] { return pressed == 1; }))
            << b->objectName().toStdString() << " took no click";
        QObject::disconnect(c);
    }
}

TEST(X11RecordManager, AltKeysTypedInAPaneMoveTheSelectedRecords)
{
    Globals().reset();
    TF_Project w(1);
    QList<TTreeNode *> nodes;
    for (int i = 0; i < 3; ++i)
        nodes << w.AddItem(nullptr, x11::series(QStringLiteral("r%1").arg(i), 1900 + 10 * i, 30));
    w.resize(900, 600);
    ASSERT_TRUE(x11::showActive(&w));
    w.RecMan->selectNodes({nodes[0]}, false);
    TGraph *pane = w.GList.first();
    ASSERT_TRUE(x11::clickCentre(pane));
    ASSERT_TRUE(x11::waitFor([pane] { return pane->hasFocus(); }));

    ASSERT_TRUE(x11::key("alt+Down"));
    EXPECT_TRUE(x11::waitFor([&w] { return rootCodes(w) == QStringList{"r1", "r0", "r2"}; }))
        << rootCodes(w).join(' ').toStdString();
    ASSERT_TRUE(x11::key("alt+End"));
    EXPECT_TRUE(x11::waitFor([&w] { return rootCodes(w) == QStringList{"r1", "r2", "r0"}; }))
        << rootCodes(w).join(' ').toStdString();
    EXPECT_TRUE(pane->hasFocus()) << "the pane keeps the keyboard";
}

// "Toggle mean value" reached with Tab from the record tree takes Space as it takes a click:
// the selected group gets its mean value, and Space again takes it away.
TEST(X11RecordManager, SpaceOnTheToggleMeanValueButtonActsAsAClick)
{
    x11::Program program;
    ASSERT_TRUE(x11::showActive(&program.main));
    TF_Project *project = program.projectWithRecords(0);
    ASSERT_TRUE(project);
    TF_Project &w = *project;
    auto made = std::make_unique<TGroup>();
    TGroup *group = made.get();
    made->Name = QStringLiteral("Oak");
    TTreeNode *groupNode = w.AddItem(nullptr, std::move(made));
    for (int i = 0; i < 3; ++i) {
        TTreeNode *member =
            w.AddItem(groupNode, x11::series(QStringLiteral("o%1").arg(i), 1900 + 5 * i, 30));
        member->hasCheckBox = true;
        member->checked = true;
    }
    TF_RecordManager *rm = w.RecMan;
    rm->refreshTree();
    rm->selectNodes({groupNode}, false);
    rm->VST_Records->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(x11::waitFor([rm] { return rm->VST_Records->hasFocus(); }));
    QToolButton *toggle = rm->ATB_RecMan->buttonFor(rm->action(QStringLiteral("A_Meanvalue")));
    ASSERT_TRUE(toggle && toggle->isVisible() && toggle->isEnabled());
    // Tab on through the manager's controls to the button, as a user does.
    for (int i = 0; i < 40 && !toggle->hasFocus(); ++i) {
        QWidget *before = QApplication::focusWidget();
        ASSERT_TRUE(x11::key("Tab"));
        x11::waitFor([before] { return QApplication::focusWidget() != before; }, 2000);
    }
    ASSERT_TRUE(toggle->hasFocus()) << x11::where();

    ASSERT_TRUE(x11::key("space"));
    EXPECT_TRUE(x11::waitFor([group] { return group->HasMeanValue; })) << x11::where();
    EXPECT_TRUE(x11::waitFor([&] { return toggle->hasFocus() && x11::isActive(&program.main); }))
        << x11::where();
    ASSERT_TRUE(x11::key("space"));
    EXPECT_TRUE(x11::waitFor([group] { return !group->HasMeanValue; })) << x11::where();
}
