#include "workspace/gridreportpainter.h"

#include <QFontMetrics>
#include <QIODevice>
#include <QLine>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace gridpaint {

QColor frameColor()
{
    return QColor(QStringLiteral("#728EAD"));
}

QColor headerFill(bool highlighted)
{
    return highlighted ? QColor(QStringLiteral("#FFC06F")) : QColor(QStringLiteral("#DAE7F5"));
}

QColor cellFill(bool selected, bool passes)
{
    if (passes)
        return Qt::yellow;
    return selected ? QColor(QStringLiteral("#B7DBFF")) : QColor(Qt::white);
}

void paintHeader(QPainter &p, const QRect &r, const QString &text, bool highlighted)
{
    p.fillRect(r, headerFill(highlighted));
    p.setPen(frameColor());
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(r.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

void paintCell(QPainter &p, const QRect &r, TGridReportModel::CellKind kind, const QString &text,
               const QColor &fill)
{
    using Kind = TGridReportModel::CellKind;
    if (kind == Kind::Upper)
        return;
    p.setPen(frameColor());
    if (kind == Kind::Staircase) {
        p.drawLine(r.bottomLeft(), r.bottomRight());
        return;
    }
    p.fillRect(r, fill);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (text.isEmpty())
        return;
    p.setPen(Qt::black);
    p.drawText(r.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace gridpaint

TGridPicture::TGridPicture(const TGridReportModel &model, int zoom, const QFont &font)
    : m_model(model), m_zoom(std::max(zoom, 1)), m_font(font)
{
}

int TGridPicture::headerHeight() const
{
    return QFontMetrics(m_font).height() + 8;
}

QSize TGridPicture::size() const
{
    const int n = m_model.rowCount();
    return QSize(RowHeaderWidth + n * m_zoom, headerHeight() + n * m_zoom);
}

void TGridPicture::paint(QPainter &p) const
{
    // The same look as the window's cells and headers, painted in passes (fills, frames,
    // texts) so that vector files hold a few groups of shapes instead of one per cell.
    const int n = m_model.rowCount();
    const int top = headerHeight();
    QMap<QRgb, QList<QRect>> fills;
    QList<QRect> frames;
    QList<QLine> steps;
    struct Text
    {
        QRect rect;
        int flags;
        QString text;
    };
    QList<Text> texts;
    const auto header = [&](const QRect &r, Qt::Orientation o, int section) {
        fills[gridpaint::headerFill(m_model.headerHighlighted(o, section)).rgb()].append(r);
        frames.append(r.adjusted(0, 0, -1, -1));
        texts.append({r.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                      m_model.headerData(section, o).toString()});
    };
    for (int c = 0; c < n; ++c)
        header(QRect(RowHeaderWidth + c * m_zoom, 0, m_zoom, top), Qt::Horizontal, c);
    for (int r = 0; r < n; ++r) {
        const int y = top + r * m_zoom;
        header(QRect(0, y, RowHeaderWidth, m_zoom), Qt::Vertical, r);
        for (int c = 0; c <= r; ++c) {
            const QRect cell(RowHeaderWidth + c * m_zoom, y, m_zoom, m_zoom);
            const QColor fill = m_model.cellFill(r, c);
            if (fill != Qt::white)
                fills[fill.rgb()].append(cell);
            frames.append(cell.adjusted(0, 0, -1, -1));
            const QString text = m_model.cellText(r, c);
            if (!text.isEmpty())
                texts.append({cell.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, text});
        }
        // The line that closes the staircase above the row's last cell.
        if (r + 1 < n) {
            const QRect above(RowHeaderWidth + (r + 1) * m_zoom, y, m_zoom, m_zoom);
            steps.append(QLine(above.bottomLeft(), above.bottomRight()));
        }
    }
    p.save();
    p.setFont(m_font);
    p.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    p.setPen(Qt::NoPen);
    for (auto it = fills.cbegin(); it != fills.cend(); ++it) {
        p.setBrush(QColor::fromRgb(it.key()));
        p.drawRects(it.value().constData(), int(it.value().size()));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(gridpaint::frameColor());
    p.drawRects(frames.constData(), int(frames.size()));
    p.drawLines(steps.constData(), int(steps.size()));
    p.setPen(Qt::black);
    for (const Text &t : texts)
        p.drawText(t.rect, t.flags, t.text);
    p.restore();
}

bool TGridPicture::writeSvg(QIODevice *device) const
{
    QSvgGenerator svg;
    svg.setOutputDevice(device);
    svg.setSize(size());
    // Shown one to one where a pixel is a 96th of an inch (web browsers).
    svg.setResolution(96);
    svg.setViewBox(QRect(QPoint(0, 0), size()));
    svg.setTitle(QStringLiteral("Grid report"));
    QPainter p;
    if (!p.begin(&svg))
        return false;
    paint(p);
    return p.end();
}

bool TGridPicture::writePdf(QIODevice *device) const
{
    // One point per pixel; PDF viewers take pages up to 200 inches a side.
    constexpr double maxSide = 14400;
    const QSize s = size();
    const double scale = std::min(1.0, maxSide / std::max(s.width(), s.height()));
    QPdfWriter pdf(device);
    pdf.setTitle(QStringLiteral("Grid report"));
    pdf.setCreator(QStringLiteral("DORVA5"));
    pdf.setResolution(72);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setPageSize(QPageSize(QSizeF(s.width() * scale, s.height() * scale), QPageSize::Point,
                              QString(), QPageSize::ExactMatch));
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    p.scale(scale, scale);
    paint(p);
    return p.end();
}

QImage TGridPicture::image(qint64 maxPixels) const
{
    const QSize s = size();
    const double area = double(s.width()) * double(s.height());
    const double scale = area > double(maxPixels) ? std::sqrt(double(maxPixels) / area) : 1.0;
    QImage image(std::max(1, int(s.width() * scale)), std::max(1, int(s.height() * scale)),
                 QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    paint(p);
    return image;
}
