#pragma once

#include "workspace/gridreportmodel.h"

#include <QFont>
#include <QImage>
#include <QSize>

class QIODevice;
class QPainter;
class QRect;

// The look of the grid report, shared by the window and the pictures it saves.
namespace gridpaint {

QColor headerFill(bool highlighted);
QColor frameColor();
// Yellow for a pair that passes the thresholds (over the selection colour), else white.
QColor cellFill(bool selected, bool passes);
void paintHeader(QPainter &p, const QRect &r, const QString &text, bool highlighted);
// A shown cell filled and framed with its text; the cell just above the diagonal gets the
// line that closes the staircase; the other upper cells stay blank.
void paintCell(QPainter &p, const QRect &r, TGridReportModel::CellKind kind, const QString &text,
               const QColor &fill);

} // namespace gridpaint

// The whole grid as one picture, column headers on top and row headers on the left, at a
// zoom (the width and height of a cell in pixels): what "Save" writes and "Copy" puts on
// the clipboard.
class TGridPicture
{
public:
    TGridPicture(const TGridReportModel &model, int zoom, const QFont &font);

    QSize size() const;
    void paint(QPainter &p) const;

    // SVG and PDF at the picture's size (a PDF page larger than viewers take is scaled
    // down to fit); false when the device could not be written.
    bool writeSvg(QIODevice *device) const;
    bool writePdf(QIODevice *device) const;
    // A raster copy, scaled down where it would exceed `maxPixels`.
    QImage image(qint64 maxPixels) const;

    static constexpr int RowHeaderWidth = 100;

private:
    int headerHeight() const;

    const TGridReportModel &m_model;
    int m_zoom;
    QFont m_font;
};
