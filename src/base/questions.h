#pragma once

#include <QString>
#include <QStringList>

#include <deque>

// Answers of modal dialogs, with the values the stored settings and callers compare.
enum class TModalResult : int {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

// A three-button question with an optional check box ("Apply to all future issues").
struct TYesNoDaRequest
{
    QString message;
    QString b1Caption;
    QString b2Caption;
    QString b3Caption;
    QString checkCaption; // empty: no check box
    bool b1Enabled = true;
    bool b2Enabled = true;
    bool b3Enabled = true;
};

struct TCheckedAnswer
{
    TModalResult result = TModalResult::None;
    bool checked = false;
};

// How core code asks the user. The program installs the dialog-backed asker; tests and
// command-line tools install a scripted one. Core code never shows a window itself.
class IQuestions
{
public:
    virtual ~IQuestions() = default;

    // Yes/No confirmation; true for Yes.
    virtual bool confirm(const QString &message) = 0;
    // Yes, No or Cancel.
    virtual TModalResult askYesNoCancel(const QString &message) = 0;
    // Yes (b1), No (b2), Abort (b3 and Esc) or Cancel (closed otherwise).
    virtual TCheckedAnswer yesNoDa(const TYesNoDaRequest &request) = 0;
    virtual void error(const QString &message) = 0;
    virtual void warning(const QString &message) = 0;
    virtual void information(const QString &message) = 0;
    // Warning with OK and a check box that starts checked; result Ok.
    virtual TCheckedAnswer warningWithCheckBox(const QString &caption, const QString &message,
                                               const QString &checkText) = 0;
    // Yes/No with a check box that starts checked; result Yes or No.
    virtual TCheckedAnswer askYesNoWithCheckBox(const QString &caption, const QString &message,
                                                const QString &checkText) = 0;
};

// The asker in use. Without one installed, a silent asker answers No / Cancel.
IQuestions &Questions();
// Installs an asker (not owned); null restores the silent one.
void SetQuestions(IQuestions *questions);

// An asker that answers from a script and records what it was asked, for tests and for
// runs without a user. An empty script answers No / Cancel / Abort.
class TScriptedQuestions : public IQuestions
{
public:
    std::deque<TCheckedAnswer> answers;
    QStringList asked;

    void push(TModalResult result, bool checked = false) { answers.push_back({result, checked}); }

    bool confirm(const QString &message) override;
    TModalResult askYesNoCancel(const QString &message) override;
    TCheckedAnswer yesNoDa(const TYesNoDaRequest &request) override;
    void error(const QString &message) override;
    void warning(const QString &message) override;
    void information(const QString &message) override;
    TCheckedAnswer warningWithCheckBox(const QString &caption, const QString &message,
                                       const QString &checkText) override;
    TCheckedAnswer askYesNoWithCheckBox(const QString &caption, const QString &message,
                                        const QString &checkText) override;

private:
    TCheckedAnswer next(const QString &message, TModalResult fallback,
                        bool fallbackChecked = false);
};
