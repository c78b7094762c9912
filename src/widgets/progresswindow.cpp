#include "widgets/progresswindow.h"

#include "widgets/dialogparent.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The shortest time between two drawings of the bar and the count line while a loop steps
// them.
constexpr int DrawPauseMs = 30;

} // namespace

TF_Progress::TF_Progress(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint)
{
    MarkTransientWindow(this);
    setObjectName(QStringLiteral("F_Progress"));
    setWindowModality(Qt::ApplicationModal);
    // The window system is asked to leave the keyboard with the window the user works in, so
    // that it need not be handed back (and keys typed at once are not lost on the way);
    // Escape there still cancels (see eventFilter).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // As wide as it was designed; as high as its lines need at the user's font, no lower
    // than designed (see below).
    setFixedWidth(477);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xEA)); // 15400959: light yellow
    setPalette(pal);
    setStyleSheet(QStringLiteral("TF_Progress { border: 1px solid grey; }"));

    L_Action = new QLabel(this);
    L_Action->setObjectName(QStringLiteral("L_Action"));
    L_Action2 = new QLabel(this);
    L_Action2->setObjectName(QStringLiteral("L_Action2"));
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setTextVisible(false);
    PB->setFixedHeight(14);
    BB_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    BB_Cancel->setObjectName(QStringLiteral("BB_Cancel"));
    BB_Cancel->setFixedSize(75, 25);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 8, 24, 8);
    layout->setSpacing(4);
    layout->addWidget(L_Action);
    layout->addWidget(L_Action2);
    layout->addWidget(PB);
    layout->addWidget(BB_Cancel, 0, Qt::AlignHCenter);
    // The window has a fixed size, and so have its text lines, laid out once as they are
    // while records are counted (the count under a line break): a new text never lays the
    // window out again (the count changes with every step).
    L_Action->setText(QStringLiteral("Importing records..."));
    L_Action2->setText(QStringLiteral("\r\n0 records imported."));
    setFixedHeight(std::max(102, layout->sizeHint().height()));
    layout->activate();
    for (QLabel *line : {L_Action, L_Action2}) {
        line->setFixedSize(line->size());
        line->clear();
    }

    m_drawPause = new QTimer(this);
    m_drawPause->setSingleShot(true);
    m_drawPause->setInterval(DrawPauseMs);
    // A loop that stops stepping (waiting on a question, or done but not yet hidden) still
    // shows its last state.
    connect(m_drawPause, &QTimer::timeout, this, [this] { drawSteps(true); });

    connect(BB_Cancel, &QPushButton::clicked, this, &TF_Progress::BB_CancelClick);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this] { TCallerWindow::reclaimStrandedFocus(this); });
}

void TF_Progress::showEvent(QShowEvent *event)
{
    m_tag = 0;
    L_Action2->clear();
    if (!event->spontaneous()) {
        m_caller.remember(this);
        qApp->installEventFilter(this);
    }
    QDialog::showEvent(event);
}

void TF_Progress::hideEvent(QHideEvent *event)
{
    // Shown again, the window draws at once.
    m_drawPause->stop();
    m_lastDraw.invalidate();
    drawSteps(true);
    QDialog::hideEvent(event);
    if (!event->spontaneous()) {
        qApp->removeEventFilter(this);
        m_caller.giveBack(this);
        TCallerWindow::reclaimStrandedFocus(this);
    }
}

// Escape pressed in the window that keeps the keyboard cancels, unless a question shown
// meanwhile is the one the user answers. That window's own Escape (closing a tool window)
// does not run under a progress window.
bool TF_Progress::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        watched->isWidgetType() && isVisible() && QApplication::activeModalWidget() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            BB_CancelClick();
            key->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Progress::reject()
{
    BB_CancelClick();
}

void TF_Progress::BB_CancelClick()
{
    m_tag = -1;
}

void TF_Progress::processEvents()
{
    QApplication::processEvents();
    // The loops that report here step hundreds of times a second, and every change of the
    // bar or the count line would draw it anew (the bar even at once), costing more than the
    // work itself. So the two take their new states without drawing them, and once a pause
    // has passed since they were last drawn, the latest state is drawn here and now: the
    // loop does not return to the event loop, which would otherwise be the one to draw it.
    // Events, Cancel among them, are handled at every step.
    if (!m_lastDraw.isValid() || m_lastDraw.elapsed() >= m_drawPause->interval()) {
        drawSteps(true);
        if (isVisible()) {
            PB->repaint();
            L_Action->repaint();
            L_Action2->repaint();
        }
        m_lastDraw.start();
    }
    drawSteps(false);
    m_drawPause->start();
}

void TF_Progress::setDrawPause(int ms)
{
    m_drawPause->setInterval(std::max(0, ms));
}

void TF_Progress::drawSteps(bool draw)
{
    // Drawn again, each shows what it holds.
    PB->setUpdatesEnabled(draw);
    L_Action->setUpdatesEnabled(draw);
    L_Action2->setUpdatesEnabled(draw);
}

void TF_Progress::Reset(const QString &action, int min, int max)
{
    PB->setMinimum(min);
    PB->setMaximum(std::max(max, min));
    PB->setValue(min);
    L_Action->setText(action);
    L_Action2->clear();
    m_drawPause->stop();
    m_lastDraw.invalidate();
    drawSteps(true);
    show(); // showing (not re-showing) clears the previous operation's cancel
    processEvents();
}

void TF_Progress::SetMinMax(int min, int max, int pos)
{
    // The bar draws itself at once whenever its value visibly changes; readers report their
    // position every few lines, so it is set once, and to the start only for a new range.
    const int top = min < max ? max : min + 1;
    if (PB->minimum() != min || PB->maximum() != top) {
        PB->setValue(min);
        PB->setRange(min, top);
    }
    PB->setValue(pos >= min && pos <= top ? pos : min);
    processEvents();
}

void TF_Progress::Step(int delta)
{
    PB->setValue(std::clamp(PB->value() + delta, PB->minimum(), PB->maximum()));
    processEvents();
}

void TF_Progress::Action(const QString &text)
{
    // A loop names each item here as it steps: drawn with the step.
    L_Action->setText(text);
}

void TF_Progress::Info(const QString &text)
{
    // The text of a new phase shows at once, also when work follows without a step.
    m_drawPause->stop();
    drawSteps(true);
    L_Action2->setText(text);
    L_Action2->repaint();
}

void TF_Progress::StepInfo(const QString &text, int delta)
{
    L_Action2->setText(text);
    Step(delta);
}
