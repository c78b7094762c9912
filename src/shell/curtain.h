#pragma once

#include <QWidget>

class QPropertyAnimation;

// The white curtain over the main window's project area while a project file opens: it
// hides the new window as it is built, and once the window stands, slides away from its
// centre and is gone.
class TCurtain : public QWidget
{
public:
    static constexpr int SlideMilliseconds = 500;

    explicit TCurtain(QWidget *parent);

    // Covers the whole of the parent at once (a slide under way stops).
    void cover();
    // Shrinks towards its centre over SlideMilliseconds, then hides.
    void slideAway();
    bool sliding() const;

private:
    QPropertyAnimation *m_slide;
};
