#include "shell/dorvamain.h"

#include "model/globals.h"
#include "model/wincolor.h"

#include <QMdiArea>

TF_DORVAMain::TF_DORVAMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_DORVAMain"));
    setWindowTitle(QStringLiteral("DORVA5"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/dorva5.svg")));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    m_mdi->setBackground(
        wincolor::toQColor(Globals().ProgramColors[ColorRole::MainWindowBackground]));
    setCentralWidget(m_mdi);
    resize(1024, 700);
}
