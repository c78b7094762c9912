#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The splash window: the product picture with the version while the program starts,
// and the about box (Tag 200). Fades out over about half a second.
class TF_Splash : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Splash(QWidget *parent = nullptr);

    int Tag = 0;
    static constexpr int AboutTag = 200;

    // Starts the fade-out; the window closes itself when it is done.
    void startFade();
    // The current opacity, 255 (opaque) down to 0.
    int alpha() const { return m_alpha; }
    static QString versionText();

    QLabel *Image1 = nullptr;
    QLabel *L_Version = nullptr;
    QLabel *Label1 = nullptr;
    QProgressBar *PB = nullptr;
    QPushButton *B_Close = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Timer1Timer();
    int m_alpha = 255;
};
