#include "workspace/gridreportpainter.h"

#include <QFontMetrics>
#include <QIODevice>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace gridpaint {

namespace {

const QColor &frameColor()
{
    static const QColor c(QStringLiteral("#728EAD"));
    return c;
}

} // namespace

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
    p.drawText(r.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               text);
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
    const int n = m_model.rowCount();
    const int top = headerHeight();
    p.save();
    p.setFont(m_font);
    p.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    for (int c = 0; c < n; ++c)
        gridpaint::paintHeader(p, QRect(RowHeaderWidth + c * m_zoom, 0, m_zoom, top),
                               m_model.headerData(c, Qt::Horizontal).toString(),
                               m_model.headerHighlighted(Qt::Horizontal, c));
    for (int r = 0; r < n; ++r) {
        const int y = top + r * m_zoom;
        gridpaint::paintHeader(p, QRect(0, y, RowHeaderWidth, m_zoom),
                               m_model.headerData(r, Qt::Vertical).toString(),
                               m_model.headerHighlighted(Qt::Vertical, r));
        // The shown cells of the row and the step that closes it.
        for (int c = 0; c <= std::min(r + 1, n - 1); ++c)
            gridpaint::paintCell(p, QRect(RowHeaderWidth + c * m_zoom, y, m_zoom, m_zoom),
                                 m_model.kindAt(r, c), m_model.cellText(r, c),
                                 m_model.cellFill(r, c));
    }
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
