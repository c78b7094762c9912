#pragma once

#include <QMainWindow>

class QMdiArea;

// The main window: hosts the project windows in its MDI area.
class TF_DORVAMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TF_DORVAMain(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return m_mdi; }

private:
    QMdiArea *m_mdi = nullptr;
};
