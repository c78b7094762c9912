#pragma once

#include <QColor>
#include <QPoint>

#include <vector>

class QPainter;
class TCoordinateSystem;
class TDendroData;
class TRecord;
struct TDisplaySettings;
struct TDrawContext;
struct TDrawSettings;

// Draws records on paper or into a vector file through the caller's painter: the YT
// curve, the stacked rows and the bars, with plain pens (no translucency, which printers
// and metafiles render poorly). Skeleton and replication plots are not printed.
class TRecordPrinter
{
public:
    TRecordPrinter(QPainter &painter, int width, int height, const TDrawSettings &settings,
                   TDrawContext &context);

    // YOff: in the YT graph a pixel offset added to every y; elsewhere the row number.
    bool Draw(TRecord &record, const TCoordinateSystem &cs, const TDisplaySettings &DS, int YOff,
              bool SlowGo);

private:
    struct Colors
    {
        QColor main;
        QColor light;
    };
    Colors colorsFor(const TRecord &record) const;
    bool drawYT(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                const TDisplaySettings &DS, int YOff, const Colors &c);
    bool drawStacked(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                     const TDisplaySettings &DS, int YOff, const Colors &c);
    void drawBar(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs, int YOff,
                 const Colors &c);
    void drawCurve(const TDendroData &d, const TCoordinateSystem &cs, bool clipLeft,
                   const Colors &c);
    void drawMarks(const TDendroData &d, const TCoordinateSystem &cs, const TDisplaySettings &DS,
                   const Colors &c);
    void drawInfoText(const QString &text, int x, int y);
    int textWidth(const QString &text) const;

    QPainter &m_painter;
    int m_width;
    int m_height;
    const TDrawSettings &m_settings;
    TDrawContext &m_context;
    std::vector<QPoint> m_points;
};
