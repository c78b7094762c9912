#pragma once

#include "base/progress.h"
#include "widgets/callerwindow.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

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
    void Action(const QString &text) override;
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
    // Whether the bar and the text lines draw their changes (else they keep them for later).
    void drawSteps(bool draw);
    int m_tag = 0;
    // Since the bar and the count line were last drawn during a loop.
    QElapsedTimer m_lastDraw;
    // Runs after each step: when no step follows within the pause, the last state is drawn
    // by the event loop.
    QTimer *m_drawPause = nullptr;
    TCallerWindow m_caller;
};
