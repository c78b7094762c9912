#pragma once

#include "base/questions.h"

class QWidget;
class TF_YesNoDa;

// The program's asker: message boxes and the shared question dialog, over the active
// window.
class TWidgetQuestions : public IQuestions
{
public:
    explicit TWidgetQuestions(TF_YesNoDa *yesNoDa);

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
    TF_YesNoDa *m_yesNoDa;
};
