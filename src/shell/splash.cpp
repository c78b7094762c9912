/*
 * Frameless, always-on-top dialog that serves as both the start-up splash and the about box;
 * showEvent picks the mode by comparing Tag with AboutTag. The background picture is painted once
 * at construction. The progress bar's 19 steps match the step calls TSharedWindows::create makes.
 * The Close button starts a timer that fades the window out and then closes it.
 */
#include "shell/splash.h"

#include "model/globals.h"
#include "storage/utilities.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadialGradient>
#include <QTimer>

namespace {
// The product picture: a stylised stem disc with its rings on the right, the name and the
// line under it on the left, in the room the disc leaves (the fonts shrink to fit it).
QPixmap productPicture(const QSize &size)
{
    QPixmap pix(size);
    pix.fill(QColor(0xF4, 0xEA, 0xD5));
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Sizes come from the picture height. For 408x288, ry is 86.4 and rx is 90.72, with the centre
    // at (297.28, 103.68).
    const double ry = size.height() * 0.30;
    const double rx = ry * 1.05;
    const QPointF centre(size.width() - rx - 20, size.height() * 0.36);
    QRadialGradient wood(centre, ry * 1.1);
    wood.setColorAt(0, QColor(0xE8, 0xC9, 0x92));
    wood.setColorAt(1, QColor(0xC8, 0x98, 0x5A));
    p.setBrush(wood);
    p.setPen(QPen(QColor(0x6B, 0x40, 0x18), 3));
    p.drawEllipse(centre, rx, ry);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x7A, 0x4B, 0x1E), 1.2));
    // Fourteen inner rings shrink linearly, from about 76.6 to 5.5 for the sizes above, and each
    // is nudged left and down by its index.
    for (int i = 1; i <= 14; ++i) {
        const double r = ry * 0.95 * (1.0 - i / 15.0);
        p.drawEllipse(centre + QPointF(-i * 0.4, i * 0.3), r * 1.03, r);
    }

    const int left = 24;
    // The room left of the disc: int(297.28 - 90.72) - 24 - 12 = 170 px.
    const int room = int(centre.x() - rx) - left - 12;
    const auto fitted = [room](QFont font, const QString &text) {
        // Stops at 7 points even if the text still overflows the room.
        while (font.pointSize() > 7 && QFontMetrics(font).horizontalAdvance(text) > room)
            font.setPointSize(font.pointSize() - 1);
        return font;
    };
    const QString name = QStringLiteral("DORVA5");
    const QFont title = fitted(QFont(QStringLiteral("DejaVu Sans"), 30, QFont::Bold), name);
    const QFontMetrics titleMetrics(title);
    p.setPen(QColor(0x3A, 0x2A, 0x18));
    p.setFont(title);
    const int titleTop = 44;
    p.drawText(QRect(left, titleTop, room, titleMetrics.height()), Qt::AlignLeft, name);
    const QFont sub(QStringLiteral("DejaVu Sans"), 10);
    p.setFont(sub);
    p.drawText(QRect(left + 2, titleTop + titleMetrics.height() + 6, room, 60),
               Qt::AlignLeft | Qt::TextWordWrap, QStringLiteral("Dendrochronology workstation"));
    return pix;
}
} // namespace

TF_Splash::TF_Splash(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("F_Splash"));
    // Matches the label and picture geometry, so the picture fills the dialog exactly.
    setFixedSize(408, 288);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 408, 288);
    Image1->setPixmap(productPicture(size()));

    L_Version = new QLabel(this);
    L_Version->setObjectName(QStringLiteral("L_Version"));
    L_Version->setAlignment(Qt::AlignCenter);
    L_Version->setGeometry(0, 196, 408, 20);

    Label1 = new QLabel(QStringLiteral("QUILMET"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 216, 408, 18);

    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    // Range 0..19 fits the 19 step calls made while the shared windows are created.
    PB->setRange(0, 19);
    PB->setTextVisible(false);
    PB->setGeometry(24, 250, 360, 12);

    B_Close = new QPushButton(QStringLiteral("Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    B_Close->setFlat(true);
    B_Close->setGeometry(164, 246, 80, 26);
    connect(B_Close, &QPushButton::clicked, this, &TF_Splash::startFade);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Starting from 255 and dropping by 10 each tick, alpha falls below 10 on the 25th tick, so
    // the fade closes the dialog after about 500 ms.
    Timer1->setInterval(20);
    connect(Timer1, &QTimer::timeout, this, &TF_Splash::Timer1Timer);
}

QString TF_Splash::versionText()
{
    TFileVersion v;
    // When the version cannot be read from the executable, it falls back to the program numbers in
    // Globals.
    if (!GetFileVersionNumbers(QApplication::applicationFilePath(), &v)) {
        v.major = Globals().ProgramMajor;
        v.minor = Globals().ProgramMinor;
        v.build = Globals().ProgramBuild;
    }
    return QStringLiteral("Version %1.%2.%3").arg(v.major).arg(v.minor).arg(v.build);
}

void TF_Splash::showEvent(QShowEvent *event)
{
    // Resets the fade state so that reopening after a fade starts fully opaque.
    m_alpha = 255;
    setWindowOpacity(1.0);
    Timer1->stop();
    // The about box shows Close, while the splash shows the progress bar instead.
    B_Close->setVisible(Tag == AboutTag);
    PB->setVisible(Tag != AboutTag);
    L_Version->setText(versionText());
    QDialog::showEvent(event);
}

void TF_Splash::startFade()
{
    Timer1->start();
}

void TF_Splash::Timer1Timer()
{
    m_alpha -= 10;
    if (m_alpha < 10) {
        Timer1->stop();
        m_alpha = 0;
        close();
        return;
    }
    setWindowOpacity(m_alpha / 255.0);
}
