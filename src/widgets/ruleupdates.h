#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// The enabling rules of the program's windows (which commands are enabled, visible or
// checked) follow what changes them: a click, a key, a drag, a focus or window change, an
// edit of a record tree, a clipboard or undo buffer filled. Each of these asks for a run
// here; the run comes once the events waiting now are handled, one run for any number of
// asks. While nothing changes nothing asks, so a program at rest does not wake for them.
class TRuleUpdates : public QObject
{
    Q_OBJECT
public:
    // The application's one instance, made with the first ask and gone with the application;
    // null before there is an application.
    static TRuleUpdates *instance();

    // One run of every rule soon.
    void request();
    // A run is waiting.
    bool pending() const { return m_run.isActive(); }
    // Runs the rules now (the one waiting, if any, is taken).
    void runNow();

signals:
    // Time to evaluate the rules.
    void due();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TRuleUpdates(QObject *application);
    QTimer m_run;
    bool m_running = false;
};

// One run of the program's rules soon (see TRuleUpdates).
void RequestRuleUpdate();

// `rules` runs at every run of the program's rules while `context` lives.
void FollowRules(QObject *context, std::function<void()> rules);
