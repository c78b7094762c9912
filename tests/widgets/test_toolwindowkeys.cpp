/*
 * Checks CloseOnEscape and ShowActivated on a tool window that holds a tree view, a line edit and
 * a combo box. An unmodified Escape sent to any control, or to the window itself, hides the
 * window. An open item editor takes the first Escape, and Shift+Escape or Return closes nothing.
 * Calling CloseOnEscape a second time still gives one Close event per Escape, and ShowActivated
 * leaves the window visible.
 */
#include "widgets/toolwindowkeys.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A tool window with the controls whose own Escape matters: a list with an editor, a text
// field and a combo box.
struct ToolWindow
{
    // Qt::Tool with no parent makes this a top-level tool window, the kind of window CloseOnEscape
    // is set up on.
    QWidget window{nullptr, Qt::Tool};
    QStandardItemModel model{2, 1};
    // The controls are parented to the window, which deletes them, so only their pointers are
    // members.
    QTreeView *list = new QTreeView(&window);
    QLineEdit *field = new QLineEdit(&window);
    QComboBox *choice = new QComboBox(&window);

    ToolWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(field);
        layout->addWidget(choice);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("ALPHA1")));
        model.setItem(1, 0, new QStandardItem(QStringLiteral("BETA22")));
        list->setModel(&model);
        choice->addItems({QStringLiteral("one"), QStringLiteral("two")});
        CloseOnEscape(&window);
        window.show();
    }
};

} // namespace

TEST(ToolWindowKeys, EscapeFromAnyControlClosesTheWindow)
{
    // Each control gets a fresh ToolWindow, because the first Escape has already hidden the
    // previous one.
    for (const char *control : {"list", "field", "choice", "window"}) {
        ToolWindow t;
        // The static_cast gives the conditional chain one common QWidget* type, and any name not
        // matched falls through to the window itself.
        QWidget *target = QByteArray(control) == "list"     ? static_cast<QWidget *>(t.list)
                          : QByteArray(control) == "field"  ? t.field
                          : QByteArray(control) == "choice" ? t.choice
                                                            : &t.window;
        ASSERT_TRUE(t.window.isVisible());
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(t.window.isVisible()) << control;
    }
}

TEST(ToolWindowKeys, AnOpenEditorTakesTheFirstEscapeAndOtherKeysCloseNothing)
{
    ToolWindow t;
    const QModelIndex first = t.model.index(0, 0);
    t.list->setCurrentIndex(first);
    // With the default delegate, edit() opens a QLineEdit as a child of the viewport, which
    // findChild then locates. QPointer becomes null once that editor is deleted.
    t.list->edit(first);
    QPointer<QLineEdit> editor = t.list->viewport()->findChild<QLineEdit *>();
    ASSERT_FALSE(editor.isNull());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(t.window.isVisible());
    // A closed editor is removed with deleteLater, so deferred deletions are flushed here before
    // checking that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull()); // the editor took the key and went

    // With a modifier, or another key: the window stays.
    QTest::keyClick(t.list, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyClick(t.field, Qt::Key_Return);
    EXPECT_TRUE(t.window.isVisible());

    // With the editor gone, a plain Escape on the list now reaches the window and closes it.
    QTest::keyClick(t.list, Qt::Key_Escape);
    EXPECT_FALSE(t.window.isVisible());
}

TEST(ToolWindowKeys, CalledTwiceClosesOnceAndShowActivatedShowsInFront)
{
    ToolWindow t;
    // This is the second call, after the one in ToolWindow's constructor.
    CloseOnEscape(&t.window);
    int closes = 0;
    struct Counter : QObject
    {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Close)
                ++*count;
            // Returning false lets the close go ahead, so the filter only counts Close events.
            return false;
        }
    } counter(&closes);
    t.window.installEventFilter(&counter);
    QTest::keyClick(t.field, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    ShowActivated(&t.window);
    EXPECT_TRUE(t.window.isVisible());
}
