#include "widgets/busywindow.h"

#include "widgets/dialogparent.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHideEvent>
#include <QShowEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TF_Progress2::TF_Progress2(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint)
{
    MarkTransientWindow(this);
    setObjectName(QStringLiteral("F_Progress2"));
    // A wait that lets events through must not let the user change what it works on.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("DORVA5"));
    setFixedSize(366, 90);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // A busy bar stands in for the animated picture.
    GIF = new QProgressBar(this);
    GIF->setObjectName(QStringLiteral("GIF"));
    GIF->setFixedSize(32, 32);
    GIF->setTextVisible(false);
    L_Info = new QLabel(QStringLiteral("***"), this);
    L_Info->setObjectName(QStringLiteral("L_Info"));
    Button1 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(GIF, 0, 0);
    layout->addWidget(L_Info, 0, 1);
    layout->addWidget(Button1, 1, 0, 1, 2, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, &TF_Progress2::Button1Click);
    // The window takes the keyboard while shown; the news of that may come after it went.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this] { TCallerWindow::reclaimStrandedFocus(this); });
}

void TF_Progress2::showEvent(QShowEvent *event)
{
    m_tag = 0;
    GIF->setRange(0, 0); // running
    if (!event->spontaneous())
        m_caller.remember(this);
    QDialog::showEvent(event);
}

void TF_Progress2::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous()) {
        m_caller.giveBack(this);
        TCallerWindow::reclaimStrandedFocus(this);
    }
}

void TF_Progress2::reject()
{
    Button1Click();
}

void TF_Progress2::SetTag(int tag)
{
    m_tag = tag;
    GIF->setRange(0, tag == 0 ? 0 : 1);
}

void TF_Progress2::Button1Click()
{
    GIF->setRange(0, 1); // stopped
    m_tag = -1;
}
