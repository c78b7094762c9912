#pragma once

#include "widgets/callerwindow.h"
#include "widgets/wheelnotches.h"

#include <QDialog>

class QPlainTextEdit;
class QSlider;
class QPushButton;
class QMenuBar;

// The text viewer ("Text viewer"): a plain text with adjustable tab stops, so that
// tab-separated reports line up; it can be edited, opened from and saved to a file.
// Each user creates its own instance and fills M_Info; closing frees it. Shown, it has the
// keyboard; closed, the keyboard goes back to the window and control it was opened from.
class TF_Report : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Report(QWidget *parent = nullptr);

    int TabSize = 80;
    QString FilePath;
    bool AskBeforeClose = false;

    void Clear();
    // Positions of the 15 tab stops in pixels.
    QList<qreal> tabStops() const;

    QPlainTextEdit *M_Info = nullptr;
    QSlider *TB_TabSize = nullptr;
    QPushButton *B_Close = nullptr;
    QMenuBar *MM_Main = nullptr;

    void OpenFile();
    void SaveAs();
    void ClearWithQuestion();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTabStops();

    TWheelNotches m_notches;
    TCallerWindow m_caller;
};
