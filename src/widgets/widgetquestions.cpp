#include "widgets/widgetquestions.h"

#include "widgets/yesnodadialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>

namespace {
QString programCaption()
{
    return QStringLiteral("DORVA5");
}

TCheckedAnswer boxWithCheck(QMessageBox::Icon icon, const QString &caption,
                            const QString &message, const QString &checkText,
                            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, message, buttons, QApplication::activeWindow());
    auto *check = new QCheckBox(checkText, &box);
    check->setObjectName(QStringLiteral("CB_Check"));
    check->setChecked(true);
    box.setCheckBox(check);
    const int r = box.exec();
    TCheckedAnswer a;
    a.checked = check->isChecked();
    if (r == QMessageBox::Yes)
        a.result = TModalResult::Yes;
    else if (r == QMessageBox::No)
        a.result = TModalResult::No;
    else
        a.result = TModalResult::Ok;
    return a;
}
} // namespace

TWidgetQuestions::TWidgetQuestions(TF_YesNoDa *yesNoDa)
    : m_yesNoDa(yesNoDa)
{
}

bool TWidgetQuestions::confirm(const QString &message)
{
    return QMessageBox::question(QApplication::activeWindow(), programCaption(), message,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

TModalResult TWidgetQuestions::askYesNoCancel(const QString &message)
{
    const auto r = QMessageBox::question(QApplication::activeWindow(), programCaption(), message,
                                         QMessageBox::Yes | QMessageBox::No |
                                             QMessageBox::Cancel,
                                         QMessageBox::Cancel);
    if (r == QMessageBox::Yes)
        return TModalResult::Yes;
    if (r == QMessageBox::No)
        return TModalResult::No;
    return TModalResult::Cancel;
}

TCheckedAnswer TWidgetQuestions::yesNoDa(const TYesNoDaRequest &request)
{
    const TModalResult r =
        YesNoDaDialog(m_yesNoDa, QApplication::activeWindow(), request.message,
                      request.b1Caption, request.b2Caption, request.b3Caption,
                      request.checkCaption, request.b1Enabled, request.b2Enabled,
                      request.b3Enabled);
    return {r, !request.checkCaption.isEmpty() && m_yesNoDa->CB_DA->isChecked()};
}

void TWidgetQuestions::error(const QString &message)
{
    QMessageBox::critical(QApplication::activeWindow(), programCaption(), message);
}

void TWidgetQuestions::warning(const QString &message)
{
    QMessageBox::warning(QApplication::activeWindow(), programCaption(), message);
}

void TWidgetQuestions::information(const QString &message)
{
    QMessageBox::information(QApplication::activeWindow(), programCaption(), message);
}

TCheckedAnswer TWidgetQuestions::warningWithCheckBox(const QString &caption,
                                                     const QString &message,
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
