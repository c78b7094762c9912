/*
 * Builds the widgets the acquisition windows share: the set-up of their measurement table, the
 * connection panel whose two lamp labels a window toggles, and buttons that never act as the
 * dialog default. Every call creates fresh widgets owned by the given parent and returns them;
 * nothing is kept here between calls.
 */
#include "devices/ui/acquisitionpanels.h"

#include "widgets/recordlistlook.h"

#include <QAbstractItemView>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>

namespace {

QPixmap acquisitionConnectionLamp(const QColor &color)
{
    // The 16x16 pixmap starts transparent, so only the 12-pixel disc, inset by 2 pixels, shows;
    // its outline is a darker shade of the fill.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(160), 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return pixmap;
}

} // namespace

void SetUpMeasurementList(QTableView *list, std::initializer_list<int> columnWidths)
{
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeepRecordListLook(list, RecordListLook::ColorsOnly);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(20);
    // Because the last section stretches, the width given for the last column only matters until
    // the view is laid out.
    list->horizontalHeader()->setStretchLastSection(true);
    int column = 0;
    // Widths are applied from column 0 in the given order; columns beyond the list keep their
    // default width.
    for (int width : columnWidths)
        list->setColumnWidth(column++, width);
}

TConnectionPanel MakeConnectionPanel(QWidget *parent)
{
    TConnectionPanel c;
    c.panel = new QWidget(parent);
    c.panel->setObjectName(QStringLiteral("P_Connect"));
    auto *row = new QHBoxLayout(c.panel);
    row->setContentsMargins(0, 0, 0, 0);
    c.off = new QLabel(c.panel);
    c.off->setObjectName(QStringLiteral("I_Off"));
    // The grey lamp starts visible and the green one hidden; the window shows exactly one of them
    // by toggling both together.
    c.off->setPixmap(acquisitionConnectionLamp(QColor(150, 150, 150)));
    c.on = new QLabel(c.panel);
    c.on->setObjectName(QStringLiteral("I_On"));
    c.on->setPixmap(acquisitionConnectionLamp(QColor(40, 200, 60)));
    c.on->hide();
    c.text = new QLabel(QStringLiteral("n/c"), c.panel);
    c.text->setObjectName(QStringLiteral("L_Com"));
    c.text->setWordWrap(true);
    row->addWidget(c.off);
    row->addWidget(c.on);
    // Stretch factor 1 gives the wrapping text all the width the lamps leave.
    row->addWidget(c.text, 1);
    return c;
}

QPushButton *MakeAcquisitionButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter in a note box must not press a button.
    button->setAutoDefault(false);
    // Both flags are cleared, so no button becomes the dialog's default for Enter.
    button->setDefault(false);
    return button;
}
