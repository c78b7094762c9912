#pragma once

#include "widgets/progresswindow.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QProgressBar;

// The shared busy box for waits without a measurable range (network requests, a search).
// Shows a running indicator; Cancel stops it and sets Tag to -1. Modal while shown.
class TF_Progress2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Progress2(QWidget *parent = nullptr);

    int Tag() const { return m_tag; }
    // 0 goes on after a Cancel the operation did not take (the indicator runs again).
    void SetTag(int tag);

    QProgressBar *GIF = nullptr;
    QLabel *L_Info = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;

private:
    void Button1Click();
    int m_tag = 0;
    TCallerWindow m_caller;
};
