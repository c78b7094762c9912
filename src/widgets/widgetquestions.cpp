#include "widgets/widgetquestions.h"

#include "widgets/dialogparent.h"
#include "widgets/yesnodadialog.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>

namespace {
QString programCaption()
{
    return QStringLiteral("DORVA5");
}

// Every box opens over the window that asks (see DialogParent) and comes to the front. With
// a check box, its state is read into *checked while the box is still there.
QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString &caption,
                                    const QString &message, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    bool *checked = nullptr, const QString &checkText = {})
{
    QMessageBox box(icon, caption, message, buttons, DialogParent());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    QPointer<QCheckBox> check;
    if (checked) {
        check = new QCheckBox(checkText, &box);
        check->setObjectName(QStringLiteral("CB_Check"));
        check->setChecked(true);
        box.setCheckBox(check);
    }
    PrepareDialog(&box);
    const auto result = QMessageBox::StandardButton(box.exec());
    if (checked)
        *checked = check && check->isChecked();
    return result;
}

TCheckedAnswer boxWithCheck(QMessageBox::Icon icon, const QString &caption, const QString &message,
                            const QString &checkText, QMessageBox::StandardButtons buttons)
{
    TCheckedAnswer a;
    const auto r =
        showBox(icon, caption, message, buttons, QMessageBox::NoButton, &a.checked, checkText);
    if (r == QMessageBox::Yes)
        a.result = TModalResult::Yes;
    else if (r == QMessageBox::No)
        a.result = TModalResult::No;
    else
        a.result = TModalResult::Ok;
    return a;
}
} // namespace

TWidgetQuestions::TWidgetQuestions(TF_YesNoDa *yesNoDa) : m_yesNoDa(yesNoDa)
{
    TrackCallerWindows();
}

bool TWidgetQuestions::confirm(const QString &message)
{
    return showBox(QMessageBox::Question, programCaption(), message,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

TModalResult TWidgetQuestions::askYesNoCancel(const QString &message)
{
    const auto r =
        showBox(QMessageBox::Question, programCaption(), message,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (r == QMessageBox::Yes)
        return TModalResult::Yes;
    if (r == QMessageBox::No)
        return TModalResult::No;
    return TModalResult::Cancel;
}

TCheckedAnswer TWidgetQuestions::yesNoDa(const TYesNoDaRequest &request)
{
    if (!m_yesNoDa)
        return {TModalResult::Cancel, false};
    const TModalResult r =
        YesNoDaDialog(m_yesNoDa, DialogParent(), request.message, request.b1Caption,
                      request.b2Caption, request.b3Caption, request.checkCaption, request.b1Enabled,
                      request.b2Enabled, request.b3Enabled);
    return {r, !request.checkCaption.isEmpty() && m_yesNoDa && m_yesNoDa->CB_DA->isChecked()};
}

void TWidgetQuestions::error(const QString &message)
{
    showBox(QMessageBox::Critical, programCaption(), message, QMessageBox::Ok,
            QMessageBox::NoButton);
}

void TWidgetQuestions::warning(const QString &message)
{
    showBox(QMessageBox::Warning, programCaption(), message, QMessageBox::Ok,
            QMessageBox::NoButton);
}

void TWidgetQuestions::information(const QString &message)
{
    showBox(QMessageBox::Information, programCaption(), message, QMessageBox::Ok,
            QMessageBox::NoButton);
}

TCheckedAnswer TWidgetQuestions::warningWithCheckBox(const QString &caption, const QString &message,
                                                     const QString &checkText)
{
    return boxWithCheck(QMessageBox::Warning, caption, message, checkText, QMessageBox::Ok);
}

TCheckedAnswer TWidgetQuestions::askYesNoWithCheckBox(const QString &caption,
                                                      const QString &message,
                                                      const QString &checkText)
{
    return boxWithCheck(QMessageBox::Question, caption, message, checkText,
                        QMessageBox::Yes | QMessageBox::No);
}
