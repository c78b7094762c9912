/*
 * Builds and runs the colour picker: the constructor lays out a grid of swatch buttons and three
 * command buttons, and each button's path ends in pick(), which stores the colour in SelectedColor
 * and accepts. SelectedColor carries the start colour in and the choice out. Pick sets it before
 * exec, and showEvent turns it into the checked swatch and then resets it to NoColorPicked, so a
 * picker closed without pick() reports NoColorPicked. "Define color..." goes through ColorDialog,
 * a function that can be replaced.
 */
#include "widgets/selectcolor.h"

#include "model/globals.h"
#include "model/owncolor.h"
#include "model/wincolor.h"
#include "widgets/dialogparent.h"

#include <QColorDialog>
#include <QCursor>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The panel's colours (red, green, blue), eight to a row.
constexpr int PanelColors[][3] = {
    {0, 0, 0},       {128, 0, 0},    {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},  {128, 128, 128}, {192, 192, 192}, {255, 0, 0},
    {0, 255, 0},     {255, 255, 0},  {0, 0, 255},     {255, 0, 255},   {0, 255, 255},
    {255, 255, 255}, {255, 128, 0},  {128, 64, 0},    {255, 128, 128}, {128, 255, 128},
    {128, 128, 255}, {255, 192, 0},  {0, 64, 128},    {64, 0, 128},    {0, 128, 255},
    {128, 0, 255},   {255, 0, 128},  {0, 255, 128},   {64, 64, 64},    {160, 82, 45},
    {46, 139, 87},   {70, 130, 180},
};

// An 18 by 18 square filled with the colour, with a dark grey frame on its outermost pixels so
// that light colours such as white stay visible.
QIcon swatchIcon(const QColor &color)
{
    QPixmap pixmap(18, 18);
    pixmap.fill(color);
    QPainter p(&pixmap);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 17, 17);
    return QIcon(pixmap);
}

} // namespace

std::function<QColor(QWidget *, const QColor &)> &TF_SelectColor::ColorDialog()
{
    // Kept in a function-local static and handed out by reference, so assigning to it replaces the
    // dialog for every later call. The default returns an invalid colour when the dialog is
    // cancelled.
    static std::function<QColor(QWidget *, const QColor &)> dialog = [](QWidget *parent,
                                                                        const QColor &start) {
        QColorDialog d(start, DialogParent(parent));
        PrepareDialog(&d);
        return d.exec() == QDialog::Accepted ? d.selectedColor() : QColor();
    };
    return dialog;
}

TF_SelectColor::TF_SelectColor(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("F_SelectColor"));
    setWindowTitle(QStringLiteral("Color"));
    auto *layout = new QVBoxLayout(this);
    CP = new QWidget(this);
    CP->setObjectName(QStringLiteral("CP"));
    auto *grid = new QGridLayout(CP);
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const auto &rgb : PanelColors) {
        const int color = wincolor::rgb(rgb[0], rgb[1], rgb[2]);
        auto *b = new QToolButton(CP);
        b->setObjectName(QStringLiteral("CP_%1").arg(i));
        b->setIcon(swatchIcon(wincolor::toQColor(color)));
        b->setCheckable(true);
        b->setAutoRaise(true);
        // Kept on the button so that showEvent can check the swatch whose colour equals the start
        // colour.
        b->setProperty("dorvaColor", color);
        connect(b, &QToolButton::clicked, this, [this, color] { pick(color); });
        // Eight to a row: swatch 10 lands in row 1, column 2, and the table's 32 colours fill four
        // rows.
        grid->addWidget(b, i / 8, i % 8);
        m_swatches.append(b);
        ++i;
    }
    layout->addWidget(CP);
    B_NoColor = new QPushButton(QStringLiteral("No Color"), this);
    B_NoColor->setObjectName(QStringLiteral("B_NoColor"));
    B_DefaultColor = new QPushButton(QStringLiteral("Default color"), this);
    B_DefaultColor->setObjectName(QStringLiteral("B_DefaultColor"));
    B_DefineColor = new QPushButton(QStringLiteral("Define color..."), this);
    B_DefineColor->setObjectName(QStringLiteral("B_DefineColor"));
    for (QPushButton *b : {B_NoColor, B_DefaultColor, B_DefineColor}) {
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    connect(B_NoColor, &QPushButton::clicked, this, [this] { pick(-1); });
    connect(B_DefaultColor, &QPushButton::clicked, this, [this] { pick(m_defaultColor); });
    connect(B_DefineColor, &QPushButton::clicked, this, [this] {
        // Starts from the default series colour, not from the start colour. A cancelled dialog
        // picks nothing and leaves the picker open.
        const QColor chosen = ColorDialog()(this, wincolor::toQColor(m_defaultColor));
        if (chosen.isValid())
            pick(wincolor::fromQColor(chosen));
    });
}

void TF_SelectColor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_defaultColor = Globals().ProgramColors[ColorRole::DefaultSeries];
    // Read before the reset below, which would otherwise leave only NoColorPicked to start from.
    const int start = PickerStartColor(SelectedColor);
    m_startColor = start;
    B_DefaultColor->setIcon(swatchIcon(wincolor::toQColor(m_defaultColor)));
    for (QToolButton *b : std::as_const(m_swatches))
        b->setChecked(b->property("dorvaColor").toInt() == start);
    SelectedColor = NoColorPicked;
}

void TF_SelectColor::pick(int color)
{
    SelectedColor = color;
    accept();
}

int TF_SelectColor::Pick(QWidget *caller, int startColor, const QPoint *at)
{
    // SelectedColor is set before exec, because exec shows the picker and showEvent reads it then.
    TF_SelectColor picker(DialogParent(caller));
    picker.SelectedColor = startColor;
    picker.adjustSize();
    picker.move(at ? *at : QCursor::pos());
    PrepareDialog(&picker);
    picker.exec();
    return picker.SelectedColor;
}
