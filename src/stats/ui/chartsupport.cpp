#include "stats/ui/chartsupport.h"

#include "widgets/clipboardpicture.h"

#include <QAction>
#include <QBuffer>
#include <QChartView>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <QValueAxis>
#include <QXYSeries>

#include <cmath>

void SetLogSeriesPoints(QXYSeries *series, const QList<QPointF> &points)
{
    if (!series)
        return;
    QList<QPointF> shown;
    shown.reserve(points.size());
    for (const QPointF &p : points) {
        if (p.y() > 0)
            shown.append(p);
    }
    series->replace(shown);
}

int WholeNumberStep(double span, int intervals)
{
    const double whole = std::max(1.0, std::ceil(span));
    for (double power = 1; power < 1e9; power *= 10) {
        for (const int factor : {1, 2, 5}) {
            if (std::ceil(whole / (factor * power)) <= intervals)
                return int(factor * power);
        }
    }
    return int(whole);
}

void SetWholeNumberTicks(QValueAxis *axis, double low, double high)
{
    if (!axis)
        return;
    axis->setRange(low, high);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(WholeNumberStep(high - low, 8));
    axis->setMinorTickCount(0);
    axis->setLabelFormat(QStringLiteral("%d"));
}

void CopyChartToClipboard(QChartView *view)
{
    if (!view)
        return;
    const QSize size = view->size().expandedTo(QSize(100, 100));
    QByteArray svg;
    {
        QBuffer buffer(&svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(view->chart() ? view->chart()->title() : QString());
        QPainter painter(&generator);
        painter.setRenderHint(QPainter::Antialiasing);
        view->render(&painter, QRectF(QPointF(0, 0), size), view->viewport()->rect());
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view->render(&painter, QRectF(QPointF(0, 0), size), view->viewport()->rect());
    }
    SetClipboardPicture(image, svg);
}

QMenu *AddChartCopyMenu(QChartView *view)
{
    auto *menu = new QMenu(view);
    QAction *copy = menu->addAction(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("A_CopyChart"));
    QObject::connect(copy, &QAction::triggered, view, [view] { CopyChartToClipboard(view); });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                     [view, menu](const QPoint &pos) { menu->popup(view->mapToGlobal(pos)); });
    return menu;
}
