#pragma once

#include "base/progress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The window the user worked in when a progress window came up. The progress window does
// not take the keyboard, but a window manager may still hand it over; then that window gets
// the activation (and the keyboard, in the control that had it) back when the progress
// window goes, not the progress window's owner, the main window. For a moment afterwards an
// object named "ProgressFocusWatch" below that window undoes a late hand-over.
class TCallerWindow
{
public:
    void remember(const QWidget *progress);
    void giveBack(const QWidget *progress);

private:
    static void settleActiveWindow(QWidget *window);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

// The shared progress window of long loops on the user-interface thread. Modal while
// shown, so that only its Cancel button takes input; every step processes pending events
// so that Cancel works, and the window is drawn with the latest state a few dozen times a
// second at most. Cancel sets Tag to -1 and leaves the window open.
class TF_Progress : public QDialog, public IProgress
{
    Q_OBJECT
public:
    explicit TF_Progress(QWidget *parent = nullptr);

    void Reset(const QString &action, int min, int max) override;
    void SetMinMax(int min, int max, int pos) override;
    void Step(int delta) override;
    void Info(const QString &text) override;
    void StepInfo(const QString &text, int delta) override;
    int Tag() const override { return m_tag; }
    void SetTag(int tag) override { m_tag = tag; }
    void Finish() override { hide(); }
    // The shortest time between two drawings of the bar and the count line while a loop
    // steps them (milliseconds).
    void setDrawPause(int ms);

    QLabel *L_Action = nullptr;
    QLabel *L_Action2 = nullptr;
    QProgressBar *PB = nullptr;
    QPushButton *BB_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override; // Esc and the close button cancel like the button
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BB_CancelClick();
    void processEvents();
    // Whether the bar and the count line draw their changes (else they keep them for later).
    void drawSteps(bool draw);
    // After the window went: Qt's focus left on it, or nowhere, goes where the keyboard is.
    void reclaimStrandedFocus();
    int m_tag = 0;
    // Since the bar and the count line were last drawn during a loop.
    QElapsedTimer m_lastDraw;
    // Runs after each step: when no step follows within the pause, the last state is drawn
    // by the event loop.
    QTimer *m_drawPause = nullptr;
    TCallerWindow m_caller;
};
