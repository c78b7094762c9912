#include "workspace/setrefsamwindow.h"

#include "base/numberformat.h"
#include "stats/gridreport.h"
#include "widgets/altletters.h"
#include "widgets/dialogparent.h"
#include "widgets/toolwindowkeys.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

TF_SetRefSam::TF_SetRefSam(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("F_SetRefSam"));
    setWindowTitle(QStringLiteral("Set Reference and Sample"));
    L_Info = new QLabel(this);
    L_Info->setObjectName(QStringLiteral("L_Info"));
    L_Info->setTextFormat(Qt::PlainText);
    B_Set = new QPushButton(QStringLiteral("&Set"), this);
    B_Set->setObjectName(QStringLiteral("B_Set"));
    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(B_Set);
    buttons->addWidget(B_Close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(L_Info);
    layout->addLayout(buttons);
    connect(B_Set, &QPushButton::clicked, this, &TF_SetRefSam::Set);
    connect(B_Close, &QPushButton::clicked, this, &QWidget::hide);
}

void TF_SetRefSam::showPair(const TGridResult &pair, const QString &referenceCode,
                            const QString &sampleCode, const TRecordLink &reference,
                            const TRecordLink &sample, const QPoint &at)
{
    m_reference = reference;
    m_sample = sample;
    const auto fixed = [](double v) { return formatFixed(v, 2); };
    L_Info->setText(QStringList{
        QStringLiteral("Ref = ") + referenceCode, QStringLiteral("Sam = ") + sampleCode,
        QStringLiteral("TBP = ") + fixed(pair.BP), QStringLiteral("THO = ") + fixed(pair.HO),
        QStringLiteral("GL =  ") + fixed(pair.GL), QStringLiteral("CC =  ") + fixed(pair.CC),
        QStringLiteral("OL = ") + fixed(pair.OL)}
                        .join(QLatin1Char('\n')));
    adjustSize();
    // Next to the mouse, but whole on the screen.
    QPoint pos = at;
    if (const QScreen *screen = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at)
                                                              : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = frameGeometry().size().expandedTo(sizeHint());
        pos.setX(
            std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        pos.setY(
            std::clamp(pos.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    move(pos);
    show();
    raise();
}

void TF_SetRefSam::Set()
{
    // Setting a dated sample may ask: over this window.
    const TDialogCaller caller(this);
    SetLinkedReferenceAndSample(m_reference, m_sample);
}
