#include "model/coordinatesystem.h"

#include "base/numeric.h"
#include "model/cpufeatures.h"
#include "model/displaysettings.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/linerasterizer.h"
#include "model/wincolor.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace {

using coordinatepixels::clampPixel;
using coordinatepixels::PixelLimit;
using coordinatepixels::toPixel;

// The year step of the labels on paper: the screen's, but where that is longer than a
// century, the shortest of 100 and 200 years at which the labels of the years from `first` to
// `last` stand a digit apart. A page holds a graph of a millennium at a zoom that labels only
// every 500 years on the screen, which on paper would leave it with three labels.
int paperLabelStep(int screenStep, int xm, long long first, long long last, const QFontMetrics &fm)
{
    if (screenStep <= 100 || xm <= 0)
        return screenStep;
    const int widest = std::max(fm.horizontalAdvance(QString::number(first)),
                                fm.horizontalAdvance(QString::number(last)));
    const long long room = widest + fm.horizontalAdvance(QLatin1Char('0'));
    for (const int step : {100, 200}) {
        if (step < screenStep && static_cast<long long>(step) * xm >= room * 10)
            return step;
    }
    return screenStep;
}

} // namespace

int TCoordinateSystem::GetXExtent(int aWidth) const
{
    const int xm = xMul();
    if (xm == 0)
        return XPos;
    return toPixel((double(aWidth) * 10 + double(xm) * XPos) / xm);
}

int TCoordinateSystem::LabelStep() const
{
    const int xm = xMul();
    if (xm >= 1 && xm <= 10)
        return 500;
    if (xm >= 11 && xm <= 20)
        return 100;
    if (xm >= 21 && xm <= 60)
        return 50;
    if (xm >= 61 && xm <= 130)
        return 20;
    if (xm >= 131 && xm <= 250)
        return 10;
    return 1;
}

QPoint TCoordinateSystem::GetCursorPosition(QPoint p, int /*aWidth*/, int aHeight) const
{
    const bool useYearZero = Globals().Settings.UseYearZero;
    int year = 0;
    const int xm = xMul();
    if (xm != 0) {
        year = toPixel(double(p.x() - LeftMargin) * 10 / xm + XPos);
        if (!useYearZero && year <= 0)
            year -= 1;
    }
    const int type = graphType();
    if (type >= 1 && type <= 3)
        return QPoint(year, type);
    const int ym = yMul();
    if (ym == 0)
        return QPoint(year, 0);
    if (type == 4)
        return QPoint(year, toPixel(double(aHeight - BottomMargin - p.y()) * 10 / ym));
    const double h = double(aHeight) + OrdinateOffset - p.y() - BottomMargin;
    double value;
    switch (logarithmic) {
    case 1:
        value = std::exp(h / ym);
        break;
    case 2:
        value = std::exp(std::exp(h / ym));
        break;
    default:
        value = h * 5 / ym;
        break;
    }
    return QPoint(year, toPixel(value));
}

#if defined(__GNUC__) && defined(__x86_64__)
#define DORVA_FAST_LN 1
namespace {

bool hasAvx2Fma()
{
    return cpu::hasAvx2() && cpu::hasFma();
}

// Natural logarithms of four positive normal doubles, within about 1e-13 of std::log (the
// rounded ln 2 times the exponent is the largest part of that): v = m · 2^e with m in
// [√½, √2), and ln m = 2 artanh s with s = (m - 1) / (m + 1), whose odd series in
// |s| <= 0.172 is done after nine terms.
__attribute__((target("avx2,fma"))) __m256d ln4(__m256d v)
{
    const __m256i bits = _mm256_castpd_si256(v);
    const __m256i mantissa = _mm256_set1_epi64x(0x000FFFFFFFFFFFFFLL);
    const __m256i one = _mm256_set1_epi64x(0x3FF0000000000000LL);
    __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, mantissa), one));
    __m256i e = _mm256_sub_epi64(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(1023));
    const __m256d large = _mm256_cmp_pd(m, _mm256_set1_pd(1.4142135623730951), _CMP_GT_OQ);
    m = _mm256_blendv_pd(m, _mm256_mul_pd(m, _mm256_set1_pd(0.5)), large);
    e = _mm256_sub_epi64(e, _mm256_castpd_si256(large)); // the mask is -1 where m was halved
    const __m128i e32 = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(e, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    const __m256d s =
        _mm256_div_pd(_mm256_sub_pd(m, _mm256_set1_pd(1.0)), _mm256_add_pd(m, _mm256_set1_pd(1.0)));
    const __m256d s2 = _mm256_mul_pd(s, s);
    __m256d series = _mm256_set1_pd(1.0 / 17);
    for (const double c : {1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3, 1.0})
        series = _mm256_fmadd_pd(series, s2, _mm256_set1_pd(c));
    const __m256d lnM = _mm256_mul_pd(_mm256_add_pd(s, s), series);
    return _mm256_fmadd_pd(_mm256_cvtepi32_pd(e32), _mm256_set1_pd(0.6931471805599453), lnM);
}

// Rows base - round(ln(v) · ym) of four ring values as the ln ordinate maps them (values
// <= 0 as 0.001). False, leaving the rows alone, where a value is not a normal number or
// its height lies so near the middle between two rows that only std::log can tell which
// row it rounds to (with |ym| <= 10000 the height is off by 1e-9 at most, the margin is
// 1e-6): the caller maps those rings the exact way.
__attribute__((target("avx2,fma"))) bool lnRows4(const double *values, int ym, int base,
                                                 qint32 *rows)
{
    __m256d v = _mm256_loadu_pd(values);
    const __m256d positive = _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_GT_OQ);
    v = _mm256_blendv_pd(_mm256_set1_pd(0.001), v, positive);
    const __m256d normal = _mm256_and_pd(_mm256_cmp_pd(v, _mm256_set1_pd(DBL_MIN), _CMP_GE_OQ),
                                         _mm256_cmp_pd(v, _mm256_set1_pd(DBL_MAX), _CMP_LE_OQ));
    const __m256d h = _mm256_mul_pd(ln4(v), _mm256_set1_pd(double(ym)));
    const __m256d fraction = _mm256_sub_pd(h, _mm256_floor_pd(h));
    const __m256d magnitude = _mm256_set1_pd(-0.0);
    const __m256d nearHalf =
        _mm256_cmp_pd(_mm256_andnot_pd(magnitude, _mm256_sub_pd(fraction, _mm256_set1_pd(0.5))),
                      _mm256_set1_pd(1e-6), _CMP_LT_OQ);
    const __m256d small =
        _mm256_cmp_pd(_mm256_andnot_pd(magnitude, h), _mm256_set1_pd(1e6), _CMP_LT_OQ);
    const __m256d good = _mm256_andnot_pd(nearHalf, _mm256_and_pd(normal, small));
    if (_mm256_movemask_pd(good) != 0xF)
        return false;
    // Rounded in the current mode, half to even, as toPixel rounds; no clamp can apply.
    const __m128i pixels = _mm256_cvtpd_epi32(h);
    _mm_store_si128(reinterpret_cast<__m128i *>(rows), _mm_sub_epi32(_mm_set1_epi32(base), pixels));
    return true;
}

} // namespace
#endif

void TCoordinateSystem::MapRings(int firstYear, const double *values, int n, int aHeight, int shift,
                                 QPoint *out) const
{
    auto single = [&](int j) {
        out[j] = QPoint(xOffset(firstYear + j), yOffset(values[j], aHeight) + shift);
    };
    int j = 0;
#if defined(DORVA_FAST_LN)
    // The usual ring-width ordinate: four rings at a time where the processor allows.
    const long long base = static_cast<long long>(aHeight) - BottomMargin + OrdinateOffset;
    const int ym = yMul();
    if (graphType() != 4 && logarithmic == 1 && hasAvx2Fma() && ym != 0 && std::abs(ym) <= 10000 &&
        std::abs(base) <= 8000000) {
        alignas(16) qint32 rows[4];
        for (; j + 3 < n; j += 4) {
            if (lnRows4(values + j, ym, int(base), rows)) {
                for (int k = 0; k < 4; ++k)
                    out[j + k] = QPoint(xOffset(firstYear + j + k), rows[k] + shift);
            } else {
                for (int k = 0; k < 4; ++k)
                    single(j + k);
            }
        }
    }
#endif
    for (; j < n; ++j)
        single(j);
}

void TCoordinateSystem::Draw(QImage &image, const TDisplaySettings &DS,
                             const TDrawSettings &settings)
{
    QPainter painter(&image);
    TLineRasterizer raster(&image);
    drawAxes(painter, image.width(), image.height(), DS, settings,
             raster.usable() ? &raster : nullptr);
}

namespace {

QFont screenAxisFont(const TDrawSettings &settings)
{
    QFont font(drawFontFamily(settings.CS_FontName));
    font.setPointSize(std::max(1, settings.CS_FontSize));
    return font;
}

} // namespace

QRect TCoordinateSystem::ScreenPlotArea(const QImage &image, const TDrawSettings &settings) const
{
    const int bottom = QFontMetrics(screenAxisFont(settings), &image).height() + 5;
    return QRect(QPoint(LeftMargin, TopMargin),
                 QPoint(image.width() - RightMargin - 1, image.height() - bottom - 1));
}

void TCoordinateSystem::Draw(QPainter &painter, int width, int height, const TDisplaySettings &DS,
                             const TDrawSettings &settings, QList<QRect> *labels)
{
    painter.save();
    drawAxes(painter, width, height, DS, settings, nullptr, true, labels);
    painter.restore();
}

void TCoordinateSystem::drawAxes(QPainter &painter, int W, int H, const TDisplaySettings &DS,
                                 const TDrawSettings &settings, TLineRasterizer *raster,
                                 bool printing, QList<QRect> *labels)
{
    const auto &colors = Globals().ProgramColors;
    const int axisColor = colors[ColorRole::Axes];
    const QColor axis = wincolor::toQColor(axisColor);
    const bool useYearZero = Globals().Settings.UseYearZero;

    QFont font = screenAxisFont(settings);
    if (printing) {
        font = QFont(drawFontFamily(settings.PrintCSFontName));
        font.setPixelSize(PaperPixelSize(settings.PrintCSFontSize));
    }
    painter.setFont(font);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetrics fm(font, painter.device());
    BottomMargin = fm.height() + 5;

    const int L = LeftMargin, R = RightMargin, T = TopMargin, B = BottomMargin;
    const int type = graphType();
    const int xm = xMul();
    const int N = xm == 0 ? 10 : (W - L - R) / xm * 10;
    const int S = printing ? paperLabelStep(LabelStep(), xm, static_cast<long long>(XPos) - 500,
                                            static_cast<long long>(XPos) + N + 500, fm)
                           : LabelStep();
    const int F = S / 10;

    if (!printing) {
        const QColor bg = wincolor::toQColor(colors[ColorRole::Background]);
        painter.fillRect(QRect(QPoint(0, 0), QPoint(L - 1, H - B - 1)), bg);
        painter.fillRect(QRect(QPoint(0, 0), QPoint(W - 1, T - 1)), bg);
        painter.fillRect(QRect(QPoint(0, H - B), QPoint(W - 1, H - 1)), bg);
        painter.fillRect(QRect(QPoint(W - R, 0), QPoint(W - 1, H - 1)), bg);
    }

    const QPen axisPen(axis, printing ? 1 : 0);
    const QColor hGrid = printing ? wincolor::toQColor(LightenColor(axisColor, 30))
                                  : wincolor::toQColor(axisColor, 30);
    auto inArea = [&](int y) { return y >= T && y <= H - B; };
    // Lines go straight into the image where it allows: QPainter hands every row of a
    // translucent vertical line to its worker threads, which costs more than the line.
    auto line = [&](int x1, int y1, int x2, int y2, const QColor &c) {
        if (raster) {
            raster->drawLine(QPoint(x1, y1), QPoint(x2, y2), c.rgb(), c.alpha(), false);
            return;
        }
        if (x1 == x2 && y1 == y2) {
            // A line of one pixel (the shortest tick): a line of no length would be an
            // empty path on paper, which PDF readers reject.
            painter.fillRect(QRect(x1, y1, 1, 1), c);
            return;
        }
        painter.setPen(QPen(c, printing ? 1 : 0));
        painter.drawLine(x1, y1, x2, y2);
    };
    // Writes a label and notes where it went. Where they are noted (paper), a label that
    // would lie over one written before is left out: the tick says enough.
    auto label = [&](const QRect &rect, int flags, const QString &text) {
        painter.setPen(axisPen);
        if (!labels) {
            painter.drawText(rect, flags, text);
            return;
        }
        const QRect box = painter.boundingRect(rect, flags, text);
        if (std::any_of(labels->cbegin(), labels->cend(),
                        [&box](const QRect &r) { return r.intersects(box); }))
            return;
        painter.drawText(rect, flags, text);
        labels->append(box);
    };
    auto labelLeft = [&](int rightEdge, int y, const QString &text) {
        label(QRect(rightEdge - 1000, y - 500, 1000, 1000), Qt::AlignRight | Qt::AlignVCenter,
              text);
    };
    auto tick = [&](int y, int length) { line(L - length, y, L - 1, y, axis); };
    auto gridLine = [&](int y, const QColor &c) { line(L, y, W - R - 1, y, c); };

    // Ordinate.
    if (type == 0) {
        line(L, T, L, H - B, axis);
        if (logarithmic != 1 && logarithmic != 2) {
            for (int v = 100; v <= 1000; v += 100) {
                const int y = yOffset(v, H);
                if (y < T)
                    break;
                if (!inArea(y))
                    continue;
                tick(y, 5);
                if (DS.DisplayHorGrid)
                    gridLine(y, hGrid);
                labelLeft(L - 10, y, QString::number(v));
            }
        } else {
            double v = 10;
            for (int decade = 1; decade <= 4; ++decade, v *= 10) {
                const int y = yOffset(v, H);
                if (y < T)
                    break;
                if (inArea(y)) {
                    tick(y, 5);
                    if (DS.DisplayHorGrid)
                        gridLine(y, hGrid);
                    labelLeft(L - 10, y, QString::number(qint64(v)));
                }
                if (decade > 3)
                    continue;
                for (int m = 10, length = 9; m >= 2; --m, --length) {
                    const int ym = yOffset(v * m, H);
                    if (ym <= T || ym >= H - B)
                        continue;
                    tick(ym, length);
                    if (DS.DisplayHorGrid && settings.FineGridH)
                        gridLine(ym, hGrid);
                }
            }
        }
    } else if (type == 4) {
        line(L, T, L, H - B, axis);
        const int ym = yMul();
        const int n = (printing || ym <= 0) ? 0 : toPixel(double(H) * 20 / ym);
        const QColor grid = wincolor::toQColor(LightenColor(axisColor, 20));
        for (int k = 1; k <= n; ++k) {
            const int y = yOffset(20.0 * k, H);
            if (y < T)
                break;
            tick(y, 5);
            if (DS.DisplayHorGrid)
                gridLine(y, grid);
            const int x = L - 20 - fm.horizontalAdvance(QString::number(k));
            label(QRect(x, y - 500, 1000, 1000), Qt::AlignLeft | Qt::AlignVCenter,
                  QString::number(20 * k));
        }
    }

    // Abscissa.
    const int abscissa = type == 3 ? H / 2 : H - B;
    line(L, abscissa, W - R, abscissa, axis);

    // Year labels. Without a year 0 a label L <= 0 belongs to internal year L + 1.
    {
        const long long first = roundHalfEven(double(XPos) / S);
        const long long last = (static_cast<long long>(XPos) + N + 100) / S;
        for (long long k = first; k <= last; ++k) {
            const int year = int(std::clamp<long long>(k * S, INT_MIN + 1, INT_MAX - 1));
            const int x = xOffset((!useYearZero && year <= 0) ? year + 1 : year);
            if (x > W - R)
                break;
            if (x <= L + 1)
                continue;
            if (type == 3) {
                line(x, abscissa - 5, x, abscissa + 5, axis);
                continue;
            }
            line(x, abscissa, x, abscissa + 5, axis);
            const QString text = QString::number((!useYearZero && year == 0) ? 1 : year);
            label(QRect(x - 500, abscissa + 5, 1000, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                  text);
        }
    }

    // Vertical grid; a zoom outside the labelled range has no fine step to walk by.
    if (DS.DisplayVerGrid && F > 0) {
        const long long first = roundHalfEven(double(XPos) / F);
        const long long last = (static_cast<long long>(XPos) + N + 100) / F;
        const int bottom = printing ? abscissa - 1 : abscissa;
        const QColor major = printing ? wincolor::toQColor(LightenColor(axisColor, 30))
                                      : wincolor::toQColor(axisColor, 60);
        const QColor fine = printing ? wincolor::toQColor(LightenColor(axisColor, 15))
                                     : wincolor::toQColor(axisColor, 20);
        std::vector<TLineRasterizer::VerticalLine> lines;
        for (int k = first; k <= last; ++k) {
            const int x = xOffset(int(std::clamp<long long>(k * F, INT_MIN, INT_MAX)));
            if (x <= L || x >= W - R)
                continue;
            const QColor *c = k % 10 == 0 ? &major : (settings.FineGridV ? &fine : nullptr);
            if (!c)
                continue;
            if (raster)
                lines.push_back({x, c->rgb(), c->alpha()});
            else
                line(x, bottom, x, T, *c);
        }
        if (raster)
            raster->drawVerticalLines(lines.data(), int(lines.size()), bottom, T);
    }
}
