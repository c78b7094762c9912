#include "model/linerasterizer.h"

#include "model/vectorstate.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#define DORVA_AVX2_WALK 1
#include <immintrin.h>
#endif

namespace {

// Whether curves may use AVX2 where the processor has it (see setWideVectors).
std::atomic<bool> g_wideVectors{true};

// Opaque colour over any destination with a coverage of 0..256, two premultiplied
// channels at a time.
inline void blend(QRgb *pixel, quint32 color, quint32 coverage)
{
    if (coverage >= 256) {
        *pixel = color;
        return;
    }
    const quint32 d = *pixel;
    const quint32 inv = 256 - coverage;
    const quint32 rb =
        (((color & 0x00FF00FFu) * coverage + (d & 0x00FF00FFu) * inv) >> 8) & 0x00FF00FFu;
    const quint32 ag =
        (((color >> 8) & 0x00FF00FFu) * coverage + ((d >> 8) & 0x00FF00FFu) * inv) & 0xFF00FF00u;
    *pixel = rb | ag;
}

#if defined(__SSE2__)
// Two neighbouring pixels of a row with their own coverages in one go: a steep line puts
// both of its pixels of a row side by side.
inline void blendPair(QRgb *pixel, __m128i color16, quint32 coverage0, quint32 coverage1)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i d16 =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<__m128i *>(pixel)), zero);
    // [c0 c0 c0 c0 c1 c1 c1 c1] from one register move and two unpacks.
    __m128i cov = _mm_cvtsi32_si128(int(coverage0 | (coverage1 << 16)));
    cov = _mm_unpacklo_epi16(cov, cov);
    cov = _mm_unpacklo_epi32(cov, cov);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), cov);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(color16, cov), _mm_mullo_epi16(d16, inv));
    const __m128i out = _mm_packus_epi16(_mm_srli_epi16(sum, 8), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(pixel), out);
}
#endif

struct Walk
{
    uchar *base;           // pixel of the first step on the minor coordinate 0
    qsizetype majorStride; // bytes from one step to the next
    qsizetype minorStride; // bytes from one minor coordinate to the next
    long long fixed;       // minor coordinate, 16.16
    long long slope;       // its change per step
    long long steps;
    long long minorLo;   // first minor coordinate that may be drawn
    unsigned minorLimit; // number of minor coordinates from minorLo that may be drawn
    quint32 color;
    quint32 alpha; // 256 = opaque
#if defined(__SSE2__)
    __m128i color16; // the colour's channels as 16-bit lanes, twice
#endif
};

// One step per row or column. XMajor: the walk goes along a row and the coverage is split
// between two rows; otherwise down a column, split between two neighbouring pixels.
template <bool XMajor, bool Antialiased, bool Translucent> void walk(Walk w)
{
    const qsizetype stride = XMajor ? w.minorStride : qsizetype(sizeof(QRgb));
    for (long long i = 0; i < w.steps; ++i, w.fixed += w.slope, w.base += w.majorStride) {
        const long long ib = w.fixed >> 16;
        const unsigned long long rel = (unsigned long long)(ib - w.minorLo);
        if constexpr (!Antialiased) {
            if (rel < w.minorLimit)
                blend(reinterpret_cast<QRgb *>(w.base + ib * stride), w.color,
                      Translucent ? w.alpha : 256);
        } else {
            const quint32 upper = quint32((w.fixed >> 8) & 0xFF);
            quint32 lower = 256 - upper;
            quint32 up = upper;
            if constexpr (Translucent) {
                lower = (lower * w.alpha) >> 8;
                up = (up * w.alpha) >> 8;
            }
            uchar *p = w.base + ib * stride;
#if defined(__SSE2__)
            if constexpr (!XMajor && !Translucent) {
                // Both pixels on the row: a minor coordinate of -1 has only its right one
                // there, and must not reach back into the row before (or the buffer's start).
                if (rel < w.minorLimit && rel + 1 < w.minorLimit) {
                    blendPair(reinterpret_cast<QRgb *>(p), w.color16, lower, up);
                    continue;
                }
            }
#endif
            if (rel < w.minorLimit)
                blend(reinterpret_cast<QRgb *>(p), w.color, lower);
            if (up > 0 && rel + 1 < w.minorLimit) // wraps to 0 for the column before the clip
                blend(reinterpret_cast<QRgb *>(p + stride), w.color, up);
        }
    }
}

#if defined(__SSE2__)
// The common case of a curve: an opaque, antialiased, steep segment whose two pixels of
// every row lie inside the clip. Two rows per round, and no clip test per row. Each
// channel is d + (c - d) · cov / 256 with the coverage in 0..256: the high half of
// 4 (c - d) · 64 cov is exactly its floor, with every factor inside 16 bits, and equals
// (c · cov + d · (256 - cov)) / 256 as blend computes it.
[[gnu::always_inline]] inline void walkSteepInside(const Walk &w)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour4 = _mm_slli_epi16(w.color16, 2);
    const qsizetype ms = w.majorStride;
    long long fixed = w.fixed;
    uchar *base = w.base;
    long long i = 0;
    for (; i + 1 < w.steps; i += 2, fixed += 2 * w.slope, base += 2 * ms) {
        const long long f0 = fixed;
        const long long f1 = fixed + w.slope;
        uchar *p0 = base + (f0 >> 16) * qsizetype(sizeof(QRgb));
        uchar *p1 = base + ms + (f1 >> 16) * qsizetype(sizeof(QRgb));
        // Coverages times 64 of the left and right pixel, 16-bit lanes [l0, r0, l1, r1],
        // spread to four lanes per pixel.
        const quint32 r0 = quint32((f0 >> 2) & 0x3FC0);
        const quint32 r1 = quint32((f1 >> 2) & 0x3FC0);
        const __m128i c = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int((16384 - r0) | (r0 << 16))),
                                             _mm_cvtsi32_si128(int((16384 - r1) | (r1 << 16))));
        const __m128i c2 = _mm_unpacklo_epi16(c, c);
        const __m128i d = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<__m128i *>(p0)),
                                             _mm_loadl_epi64(reinterpret_cast<__m128i *>(p1)));
        const __m128i d0 = _mm_unpacklo_epi8(d, zero);
        const __m128i d1 = _mm_unpackhi_epi8(d, zero);
        const __m128i o0 =
            _mm_add_epi16(d0, _mm_mulhi_epi16(_mm_sub_epi16(colour4, _mm_slli_epi16(d0, 2)),
                                              _mm_unpacklo_epi32(c2, c2)));
        const __m128i o1 =
            _mm_add_epi16(d1, _mm_mulhi_epi16(_mm_sub_epi16(colour4, _mm_slli_epi16(d1, 2)),
                                              _mm_unpackhi_epi32(c2, c2)));
        const __m128i out = _mm_packus_epi16(o0, o1);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p0), out);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p1), _mm_unpackhi_epi64(out, out));
    }
    if (i < w.steps) {
        const quint32 u = quint32((fixed >> 8) & 0xFF);
        blendPair(reinterpret_cast<QRgb *>(base + (fixed >> 16) * qsizetype(sizeof(QRgb))),
                  w.color16, 256 - u, u);
    }
}

#if defined(DORVA_AVX2_WALK)
// walkSteepInside for processors with AVX2: four rows per round, their columns and
// coverages worked out side by side and their pixels blended two rows to a register. The
// same arithmetic, so the same pixels. Needs columns below 32768 (16.16 in 32 bits).
__attribute__((target("avx2"))) void walkSteepInsideAvx2(const Walk &w)
{
    const __m256i colour4 = _mm256_slli_epi16(_mm256_broadcastsi128_si256(w.color16), 2);
    const int slope = int(w.slope);
    __m128i fixed =
        _mm_add_epi32(_mm_set1_epi32(int(w.fixed)), _mm_setr_epi32(0, slope, 2 * slope, 3 * slope));
    const __m128i advance = _mm_set1_epi32(4 * slope);
    const __m128i mask = _mm_set1_epi32(0x3FC0);
    const __m128i full = _mm_set1_epi32(16384);
    const qsizetype ms = w.majorStride;
    constexpr qsizetype px = qsizetype(sizeof(QRgb));
    uchar *base = w.base;
    long long i = 0;
    for (; i + 3 < w.steps; i += 4, base += 4 * ms, fixed = _mm_add_epi32(fixed, advance)) {
        const __m128i x = _mm_srli_epi32(fixed, 16);
        uchar *p0 = base + qsizetype(_mm_cvtsi128_si32(x)) * px;
        uchar *p1 = base + ms + qsizetype(_mm_extract_epi32(x, 1)) * px;
        uchar *p2 = base + 2 * ms + qsizetype(_mm_extract_epi32(x, 2)) * px;
        uchar *p3 = base + 3 * ms + qsizetype(_mm_extract_epi32(x, 3)) * px;
        // Coverages times 64, 16-bit lanes [l0 r0 l1 r1 l2 r2 l3 r3], four lanes per pixel.
        const __m128i r = _mm_and_si128(_mm_srli_epi32(fixed, 2), mask);
        const __m128i lr = _mm_or_si128(_mm_sub_epi32(full, r), _mm_slli_epi32(r, 16));
        const __m128i a = _mm_unpacklo_epi16(lr, lr);
        const __m128i b = _mm_unpackhi_epi16(lr, lr);
        const __m256i cov01 = _mm256_setr_m128i(_mm_unpacklo_epi32(a, a), _mm_unpackhi_epi32(a, a));
        const __m256i cov23 = _mm256_setr_m128i(_mm_unpacklo_epi32(b, b), _mm_unpackhi_epi32(b, b));
        const __m256i d01 = _mm256_cvtepu8_epi16(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<__m128i *>(p0)),
                               _mm_loadl_epi64(reinterpret_cast<__m128i *>(p1))));
        const __m256i d23 = _mm256_cvtepu8_epi16(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<__m128i *>(p2)),
                               _mm_loadl_epi64(reinterpret_cast<__m128i *>(p3))));
        const __m256i o01 = _mm256_add_epi16(
            d01, _mm256_mulhi_epi16(_mm256_sub_epi16(colour4, _mm256_slli_epi16(d01, 2)), cov01));
        const __m256i o23 = _mm256_add_epi16(
            d23, _mm256_mulhi_epi16(_mm256_sub_epi16(colour4, _mm256_slli_epi16(d23, 2)), cov23));
        // Packing works per half: the low half holds rows 0 and 2, the high half 1 and 3.
        const __m256i out = _mm256_packus_epi16(o01, o23);
        const __m128i lo = _mm256_castsi256_si128(out);
        const __m128i hi = _mm256_extracti128_si256(out, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p0), lo);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p1), hi);
        _mm_storeh_pd(reinterpret_cast<double *>(p2), _mm_castsi128_pd(lo));
        _mm_storeh_pd(reinterpret_cast<double *>(p3), _mm_castsi128_pd(hi));
    }
    for (long long f = w.fixed + w.slope * i; i < w.steps; ++i, f += w.slope, base += ms) {
        const quint32 u = quint32((f >> 8) & 0xFF);
        blendPair(reinterpret_cast<QRgb *>(base + (f >> 16) * px), w.color16, 256 - u, u);
    }
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The same for a shallow segment: one column per step, the coverage split between a row
// and the one below it, both inside the clip.
void walkShallowInside(Walk w)
{
    for (long long i = 0; i < w.steps; ++i, w.fixed += w.slope, w.base += w.majorStride) {
        const quint32 u = quint32((w.fixed >> 8) & 0xFF);
        QRgb *p = reinterpret_cast<QRgb *>(w.base + (w.fixed >> 16) * w.minorStride);
        blend(p, w.color, 256 - u);
        if (u > 0)
            blend(reinterpret_cast<QRgb *>(reinterpret_cast<uchar *>(p) + w.minorStride), w.color,
                  u);
    }
}
#endif

template <bool XMajor> void walkAxis(const Walk &w, bool antialiased, bool translucent)
{
#if defined(__SSE2__)
    if constexpr (!XMajor) {
        if (antialiased && !translucent && w.steps > 0) {
            // The minor coordinate only moves one way, so its ends bound it.
            const long long first = (w.fixed >> 16) - w.minorLo;
            const long long last = ((w.fixed + w.slope * (w.steps - 1)) >> 16) - w.minorLo;
            const long long limit = (long long)w.minorLimit;
            if (std::min(first, last) >= 0 && std::max(first, last) + 1 < limit) {
#if defined(DORVA_AVX2_WALK)
                // Clipped segments are as steep as the others: most of a dense pane's
                // pixels lie on segments that run off its top or bottom.
                if (w.minorLo + std::max(first, last) + 1 < 32768 &&
                    g_wideVectors.load(std::memory_order_relaxed) && hasAvx2()) {
                    walkSteepInsideAvx2(w);
                    return;
                }
#endif
                walkSteepInside(w);
                return;
            }
        }
    }
#endif
    if (antialiased)
        translucent ? walk<XMajor, true, true>(w) : walk<XMajor, true, false>(w);
    else
        translucent ? walk<XMajor, false, true>(w) : walk<XMajor, false, false>(w);
}

} // namespace

TLineRasterizer::TLineRasterizer(QImage *image)
{
    if (!image || image->isNull())
        return;
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return;
    m_bits = image->bits();
    m_stride = image->bytesPerLine();
    m_width = image->width();
    m_height = image->height();
    m_clipX0 = 0;
    m_clipX1 = m_width;
}

bool TLineRasterizer::setWideVectors(bool allowed)
{
    return g_wideVectors.exchange(allowed);
}

void TLineRasterizer::setClipColumns(int x0, int x1)
{
    m_clipX0 = std::clamp(x0, 0, m_width);
    m_clipX1 = std::clamp(x1, m_clipX0, m_width);
}

void TLineRasterizer::drawPolyline(const QPoint *points, int count, QRgb color, bool antialiased)
{
    if (!usable() || count <= 0)
        return;
    clearVectorState();
    m_color = color | 0xFF000000u;
    m_alpha = 256;
    m_antialiased = antialiased;
    if (count == 1) {
        drawSegment(points[0].x(), points[0].y(), points[0].x(), points[0].y(), true);
        return;
    }
#if defined(__SSE2__)
    if (antialiased) {
        // Segments wholly inside the clip go straight to their walk: that is nearly every
        // segment of a curve, and drawSegment's general set-up would cost as much as the
        // pixels of such a short segment.
        Walk w;
        w.color = m_color;
        w.alpha = 256;
        w.color16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(m_color)), _mm_setzero_si128());
        const bool narrow = m_clipX1 < 32768 && m_height < 32768;
#if defined(DORVA_AVX2_WALK)
        const bool avx2 = g_wideVectors.load(std::memory_order_relaxed) && hasAvx2();
#endif
        for (int i = 1; i < count; ++i) {
            const int x0 = points[i - 1].x(), y0 = points[i - 1].y();
            const int x1 = points[i].x(), y1 = points[i].y();
            const bool last = i == count - 1;
            const int dx = x1 - x0, dy = y1 - y0;
            const int rows = std::abs(dy), columns = std::abs(dx);
            const bool inside = narrow && std::min(y0, y1) >= 0 && std::min(x0, x1) >= m_clipX0 &&
                                std::max(x0, x1) < m_clipX1 && std::max(y0, y1) < m_height;
            if (inside && rows > columns && std::max(x0, x1) + 1 < m_clipX1) {
                w.fixed = (long long)x0 << 16;
                w.slope = (dx * 65536) / rows;
                w.base = m_bits + qsizetype(y0) * m_stride;
                w.majorStride = dy > 0 ? m_stride : -m_stride;
                w.minorStride = qsizetype(sizeof(QRgb));
                w.steps = rows + (last ? 1 : 0);
#if defined(DORVA_AVX2_WALK)
                if (avx2) {
                    walkSteepInsideAvx2(w);
                    continue;
                }
#endif
                walkSteepInside(w);
                continue;
            }
            if (inside && columns >= rows && columns > 0 && std::max(y0, y1) + 1 < m_height) {
                w.fixed = (long long)y0 << 16;
                w.slope = (dy * 65536) / columns;
                w.base = m_bits + qsizetype(x0) * qsizetype(sizeof(QRgb));
                w.majorStride = dx > 0 ? qsizetype(sizeof(QRgb)) : -qsizetype(sizeof(QRgb));
                w.minorStride = m_stride;
                w.steps = columns + (last ? 1 : 0);
                walkShallowInside(w);
                continue;
            }
            drawSegment(x0, y0, x1, y1, last);
        }
        return;
    }
#endif
    for (int i = 1; i < count; ++i)
        drawSegment(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(),
                    i == count - 1);
}

void TLineRasterizer::drawLine(QPoint from, QPoint to, QRgb color, int alpha, bool antialiased)
{
    if (!usable() || alpha <= 0)
        return;
    m_color = color | 0xFF000000u;
    m_alpha = alpha >= 255 ? 256 : alpha;
    m_antialiased = antialiased;
    drawSegment(from.x(), from.y(), to.x(), to.y(), true);
    m_alpha = 256;
}

void TLineRasterizer::drawVerticalLines(const VerticalLine *lines, int count, int y0, int y1)
{
    if (!usable() || count <= 0)
        return;
    clearVectorState();
    const int top = std::max(0, std::min(y0, y1));
    const int bottom = std::min(m_height - 1, std::max(y0, y1));
    // The lines that show, in the order given: where two share a column, the later one is
    // laid over the earlier one as drawLine would.
    struct Column
    {
        int x;
        quint32 color;
        quint32 alpha;
    };
    std::vector<Column> columns;
    columns.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const VerticalLine &line = lines[i];
        if (line.alpha <= 0 || line.x < m_clipX0 || line.x >= m_clipX1)
            continue;
        columns.push_back(
            {line.x, line.color | 0xFF000000u, quint32(line.alpha >= 255 ? 256 : line.alpha)});
    }
    for (int y = top; y <= bottom; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(m_bits + qsizetype(y) * m_stride);
        for (const Column &c : columns)
            blend(row + c.x, c.color, c.alpha);
    }
}

void TLineRasterizer::drawSegment(int x0, int y0, int x1, int y1, bool includeEnd)
{
    // Nothing of a segment wholly beside the image can show.
    if ((x0 < m_clipX0 && x1 < m_clipX0) || (x0 >= m_clipX1 && x1 >= m_clipX1) ||
        (y0 < 0 && y1 < 0) || (y0 >= m_height && y1 >= m_height))
        return;
    const long long dx = (long long)x1 - x0;
    const long long dy = (long long)y1 - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // Step along the major axis one pixel at a time; the minor coordinate runs in 16.16
    // fixed point and its coverage is split between the two pixels it falls between.
    const int a0 = xMajor ? x0 : y0;
    const long long da = xMajor ? dx : dy;
    const long long db = xMajor ? dy : dx;
    const int b0 = xMajor ? y0 : x0;
    const int step = da >= 0 ? 1 : -1;
    const long long count = std::llabs(da) + (includeEnd ? 1 : 0);
    if (count <= 0)
        return;
    // Per step; the 32-bit division serves every segment shorter than 32768 pixels.
    long long slope = 0;
    if (da != 0) {
        const long long steps = std::llabs(da);
        if (db > -32768 && db < 32768 && steps <= INT_MAX)
            slope = int(db * 65536) / int(steps);
        else
            slope = (db * 65536) / steps;
    }
    // Keep the steps on the image.
    const long long lo = xMajor ? m_clipX0 : 0;
    const long long hi = (xMajor ? m_clipX1 : m_height) - 1;
    long long firstIndex = 0;
    long long lastIndex = count - 1;
    if (step > 0) {
        firstIndex = std::max<long long>(firstIndex, lo - a0);
        lastIndex = std::min<long long>(lastIndex, hi - a0);
    } else {
        firstIndex = std::max<long long>(firstIndex, a0 - hi);
        lastIndex = std::min<long long>(lastIndex, a0 - lo);
    }
    if (firstIndex > lastIndex)
        return;
    Walk w;
    w.fixed = ((long long)b0 << 16) + slope * firstIndex + (m_antialiased ? 0 : 32768);
    w.slope = slope;
    w.minorLo = xMajor ? 0 : m_clipX0;
    w.minorLimit = unsigned(xMajor ? m_height : m_clipX1 - m_clipX0);
    w.majorStride = xMajor ? qsizetype(sizeof(QRgb)) * step : m_stride * step;
    w.minorStride = xMajor ? m_stride : qsizetype(sizeof(QRgb));
    const long long firstMajor = a0 + firstIndex * step;
    w.base = m_bits + (xMajor ? firstMajor * qsizetype(sizeof(QRgb)) : firstMajor * m_stride);
    w.steps = lastIndex - firstIndex + 1;
    w.color = m_color;
    w.alpha = quint32(m_alpha);
#if defined(__SSE2__)
    w.color16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(m_color)), _mm_setzero_si128());
#endif
    if (xMajor)
        walkAxis<true>(w, m_antialiased, m_alpha < 256);
    else
        walkAxis<false>(w, m_antialiased, m_alpha < 256);
}
