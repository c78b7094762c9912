/*
 * Builds the graph controls tool window: an action bar on top and, below it, a row of value
 * editors (horizontal zoom, vertical zoom, vertical space), two lock buttons, a reset button and
 * up/down arrows, followed by a filter action bar. The constructor connects no signals of the spin
 * edits or buttons; they are public members for the window that owns the controls. The lock
 * buttons are driven by the actions passed in. Escape hides the window.
 */
#include "workspace/graphcontrols.h"

#include "widgets/actionbar.h"
#include "widgets/altletters.h"
#include "widgets/pointerfocus.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a named spin edit with a tooltip and range; Qt keeps its value inside it, so a typed 300
// in the horizontal zoom (1..250) ends at 250.
QSpinBox *spinEdit(QWidget *parent, const char *name, const QString &hint, int min, int max)
{
    auto *e = new QSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(hint);
    e->setRange(min, max);
    // Every step goes to the handlers at once, as the graph follows the edit.
    e->setKeyboardTracking(true);
    return e;
}

QToolButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    // Auto-raise draws the button flat until the pointer is over it.
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TGraphControls::TGraphControls(QAction *hLock, QAction *vLock, QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FW_GraphControls"));
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Controls"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    ATB_GraphControls = new TActionBar(QStringLiteral("ATB_GraphControls"), this);
    layout->addWidget(ATB_GraphControls);
    auto *lower = new QHBoxLayout;
    lower->setContentsMargins(0, 0, 0, 0);
    auto *vals = new QWidget(this);
    vals->setObjectName(QStringLiteral("P_GraphVals"));
    auto *row = new QHBoxLayout(vals);
    row->setContentsMargins(0, 0, 0, 0);

    SE_HX = spinEdit(vals, "SE_HX", QStringLiteral("Horizontal zoom factor"), 1, 250);
    SB_HLock = button(vals, "SB_HLock", QStringLiteral("H"), QString());
    // The button shows and toggles the action passed in, so its checked state follows the same
    // lock wherever that action appears; the "H" text is replaced by the action's.
    SB_HLock->setDefaultAction(hLock);
    SE_VX = spinEdit(vals, "SE_VX", QStringLiteral("Vertical zoom factor"), 2, 1000);
    SB_VLock = button(vals, "SB_VLock", QStringLiteral("V"), QString());
    SB_VLock->setDefaultAction(vLock);
    SB_ResetVerticalShift = button(vals, "SB_ResetVerticalShift", QStringLiteral("0"),
                                   QStringLiteral("Reset vertical shift for all records"));
    // Starts disabled until the owner enables it.
    SB_ResetVerticalShift->setEnabled(false);
    L_Space = new QLabel(QStringLiteral("Spc"), vals);
    L_Space->setObjectName(QStringLiteral("L_Space"));
    SE_Spc = spinEdit(vals, "SE_Spc", QStringLiteral("Vertical space"), 0, 200);

    SB_UpDown = new QWidget(vals);
    SB_UpDown->setObjectName(QStringLiteral("SB_UpDown"));
    // The two arrows stack with no margins or spacing, taking a single slot in the row.
    auto *updown = new QVBoxLayout(SB_UpDown);
    updown->setContentsMargins(0, 0, 0, 0);
    updown->setSpacing(0);
    SB_Up = button(SB_UpDown, "SB_Up", QStringLiteral("\u25B2"), QString());
    SB_Down = button(SB_UpDown, "SB_Down", QStringLiteral("\u25BC"), QString());
    updown->addWidget(SB_Up);
    updown->addWidget(SB_Down);

    // The list order is the left-to-right order on screen; SB_UpDown is already a QWidget and
    // needs no cast.
    for (QWidget *w : {static_cast<QWidget *>(SE_HX), static_cast<QWidget *>(SB_HLock),
                       static_cast<QWidget *>(SE_VX), static_cast<QWidget *>(SB_VLock),
                       static_cast<QWidget *>(SB_ResetVerticalShift),
                       static_cast<QWidget *>(L_Space), static_cast<QWidget *>(SE_Spc), SB_UpDown})
        row->addWidget(w);
    lower->addWidget(vals);
    ATB_GraphFilters = new TActionBar(QStringLiteral("ATB_GraphFilters"), this);
    lower->addWidget(ATB_GraphFilters);
    // The stretch keeps both groups at the left edge as the window widens.
    lower->addStretch(1);
    layout->addLayout(lower);
    // Moving the mouse over a spin edit gives it the keyboard (and the wheel) while the
    // program is in the foreground.
    for (QSpinBox *e : {SE_HX, SE_VX, SE_Spc})
        FocusOnPointerMove(e, [] { return QApplication::activeWindow() != nullptr; });
}

void TGraphControls::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape hides the window; with modifiers the key goes to QWidget. Hiding keeps
    // the widgets and their values for the next show.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

