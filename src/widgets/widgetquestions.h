#pragma once

#include "base/questions.h"
#include "widgets/yesnodadialog.h"

#include <QPointer>

class QWidget;

// The program's asker: message boxes and the shared question dialog, each opened over the
// window that asks (DialogParent) and brought to the front.
class TWidgetQuestions : public IQuestions
{
public:
    // Without the question dialog (the start, before the shared windows are built), the
    // questions that need it answer Cancel until it is given.
    explicit TWidgetQuestions(TF_YesNoDa *yesNoDa);
    void setYesNoDa(TF_YesNoDa *yesNoDa) { m_yesNoDa = yesNoDa; }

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
    // The shared dialog; a window it was opened over may take it along when freed.
    QPointer<TF_YesNoDa> m_yesNoDa;
};
