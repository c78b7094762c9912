#pragma once

#include <QString>

#include <atomic>

class IQuestions;

// How a long operation reports progress and learns of a cancel. The shared progress
// windows implement it; core code sees only this. Tag is the window's state word:
// 0 while running, -1 once Cancel was pressed.
class IProgress
{
public:
    virtual ~IProgress() = default;

    // Range and first text line; shows the window (Tag becomes 0).
    virtual void Reset(const QString &action, int min, int max) = 0;
    // Range (never empty: max becomes min + 1 when max <= min) and position.
    virtual void SetMinMax(int min, int max, int pos) = 0;
    virtual void Step(int delta) = 0;
    // First text line, within the running operation (the range stays).
    virtual void Action(const QString &text) = 0;
    // Second text line.
    virtual void Info(const QString &text) = 0;
    virtual void StepInfo(const QString &text, int delta) = 0;
    virtual int Tag() const = 0;
    virtual void SetTag(int tag) = 0;
    // Hides the window when the operation ends.
    virtual void Finish() = 0;
};

// The cancel protocol, polled after each step: when Cancel was pressed, asks the
// operation's own question (as "Cancel loading project?"). Yes: returns true and the
// operation ends. No: Tag goes back to 0 and the operation goes on.
bool CancelRequested(IProgress &progress, IQuestions &questions, const QString &question);

// Progress that shows nothing and is never cancelled by a user; cancel() sets the tag
// from any thread (worker runs, tools, tests).
class TSilentProgress : public IProgress
{
public:
    void Reset(const QString &action, int min, int max) override;
    void SetMinMax(int min, int max, int pos) override;
    void Step(int delta) override { m_position += delta; }
    void Action(const QString &text) override { m_action = text; }
    void Info(const QString &text) override { m_info = text; }
    void StepInfo(const QString &text, int delta) override
    {
        m_info = text;
        m_position += delta;
    }
    int Tag() const override { return m_tag.load(); }
    void SetTag(int tag) override { m_tag.store(tag); }
    void Finish() override { m_visible = false; }

    void cancel() { m_tag.store(-1); }
    int position() const { return m_position; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    QString action() const { return m_action; }
    QString info() const { return m_info; }
    bool visible() const { return m_visible; }

private:
    std::atomic<int> m_tag{0};
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    bool m_visible = false;
    QString m_action;
    QString m_info;
};
