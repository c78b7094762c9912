#pragma once

#include "base/questions.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The shared question dialog: a message, three captioned buttons and an optional check
// box (as "Apply to all future issues"). Tag is the layout: 2 three buttons,
// 3 three buttons and the check box.
class TF_YesNoDa : public QDialog
{
    Q_OBJECT
public:
    explicit TF_YesNoDa(QWidget *parent = nullptr);

    QString B1Caption;
    QString B2Caption;
    QString B3Caption;
    QString CCaption;
    int Tag = 2;

    QGroupBox *GB_Properties = nullptr;
    QLabel *I_QMark = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *B_Yes = nullptr;
    QPushButton *B_No = nullptr;
    QPushButton *B_Abort = nullptr;
    QCheckBox *CB_DA = nullptr;

    // The modal result of the last showing.
    TModalResult modalResult() const { return m_result; }
    int execModal();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutForMessage();
    void finish(TModalResult result);
    TModalResult m_result = TModalResult::None;
};

// Asks with the shared dialog; returns Yes (first button), No (second), Abort (third or
// Esc) or Cancel (closed otherwise). The check box state is in dialog->CB_DA afterwards.
TModalResult YesNoDaDialog(TF_YesNoDa *dialog, QWidget *parent, const QString &message,
                           const QString &b1Caption, const QString &b2Caption,
                           const QString &b3Caption, const QString &cCaption, bool b1Enabled,
                           bool b2Enabled, bool b3Enabled);
