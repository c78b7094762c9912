#include "model/linerasterizer.h"

#include "model/cpufeatures.h"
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
// The coverages times 64 of the left and right pixel of a row by the fraction u (0..255) of
// its column: [64 (256 - u) x4, 64 u x4], as the 16-bit lanes walkSteepInside multiplies.
struct CoverageTable
{
    alignas(16) qint16 lanes[256][8];
    CoverageTable()
    {
        for (int u = 0; u < 256; ++u) {
            for (int k = 0; k < 4; ++k) {
                lanes[u][k] = qint16(64 * (256 - u));
                lanes[u][k + 4] = qint16(64 * u);
            }
        }
    }
};
const CoverageTable g_coverage;

// One row of walkSteepInsideAvx2: the pixel pair of column ff (16.16) on the row at base.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void
steepRow(uchar *base, long long ff, __m128i colour4)
{
    uchar *p = base + (ff >> 16) * qsizetype(sizeof(QRgb));
    const __m128i cov = _mm_load_si128(reinterpret_cast<const __m128i *>(
        reinterpret_cast<const uchar *>(g_coverage.lanes) + ((ff >> 4) & 0xFF0)));
    const __m128i d = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
    const __m128i o =
        _mm_add_epi16(d, _mm_mulhi_epi16(_mm_sub_epi16(colour4, _mm_slli_epi16(d, 2)), cov));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(o, o));
}

// Two rows of it at once: the row at base with column f0, the next (ms bytes on) with f1,
// each in one half of the register.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void
steepRows(uchar *base, qsizetype ms, long long f0, long long f1, __m256i colour4)
{
    uchar *p0 = base + (f0 >> 16) * qsizetype(sizeof(QRgb));
    uchar *p1 = base + ms + (f1 >> 16) * qsizetype(sizeof(QRgb));
    const uchar *table = reinterpret_cast<const uchar *>(g_coverage.lanes);
    const __m256i cov = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i *>(table + ((f0 >> 4) & 0xFF0)))),
        _mm_load_si128(reinterpret_cast<const __m128i *>(table + ((f1 >> 4) & 0xFF0))), 1);
    const __m128i pixels = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p0))),
                     reinterpret_cast<const double *>(p1)));
    const __m256i d = _mm256_cvtepu8_epi16(pixels);
    const __m256i o = _mm256_add_epi16(
        d, _mm256_mulhi_epi16(_mm256_sub_epi16(colour4, _mm256_slli_epi16(d, 2)), cov));
    // Packing works per half: each half's low eight bytes are its row's two pixels.
    const __m256i out = _mm256_packus_epi16(o, o);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p0), _mm256_castsi256_si128(out));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p1), _mm256_extracti128_si256(out, 1));
}

// walkSteepInside for processors with AVX2: the same arithmetic two rows at a time, with
// the coverages of a row from a table instead of worked out and spread over the lanes,
// which took more of the vector unit than the blend itself.
__attribute__((target("avx2"))) void walkSteepInsideAvx2(const Walk &w)
{
    const __m128i colour4 = _mm_slli_epi16(w.color16, 2);
    const __m256i colour4x2 = _mm256_broadcastsi128_si256(colour4);
    const qsizetype ms = w.majorStride;
    const long long slope = w.slope;
    long long f = w.fixed;
    uchar *base = w.base;
    if (w.steps & 1) {
        steepRow(base, f, colour4);
        f += slope;
        base += ms;
    }
    for (long long i = w.steps >> 1; i > 0; --i, f += 2 * slope, base += 2 * ms)
        steepRows(base, ms, f, f + slope, colour4x2);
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

#if defined(DORVA_AVX2_WALK)
// walkShallowInside for processors with AVX2: eight columns a round. Each row the eight
// touch is blended eight pixels at once, the columns that do not reach it with a coverage
// of 0, which leaves a pixel as it is; so every pixel gets the very blend
// walkShallowInside gives it, and the rows run along memory.
__attribute__((target("avx2"))) void walkShallowInsideAvx2(const Walk &w)
{
    const qsizetype ms = w.majorStride;
    const qsizetype rs = w.minorStride;
    const bool forward = ms > 0;
    const __m256i colour4 = _mm256_slli_epi16(_mm256_broadcastsi128_si256(w.color16), 2);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(16384);
    const __m256i mask = _mm256_set1_epi32(0x3FC0);
    const __m256i one = _mm256_set1_epi32(1);
    // Lane j holds the j-th of the eight pixels in memory, and the step it is of the eight.
    const __m256i order = forward ? _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)
                                  : _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i offsets = _mm256_mullo_epi32(order, _mm256_set1_epi32(int(w.slope)));
    // A coverage in the low half of each 32-bit lane, spread over the four channels of its
    // pixel as unpacklo (pixels 0 and 1 of each half) and unpackhi (2 and 3) widen them.
    const __m256i spreadLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1,
                                              0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i spreadHi =
        _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9,
                         8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    const long long slope = w.slope;
    long long f = w.fixed;
    uchar *base = w.base;
    long long i = 0;
    for (; i + 7 < w.steps; i += 8, f += 8 * slope, base += 8 * ms) {
        const long long rowFirst = f >> 16;
        const long long rowLast = (f + 7 * slope) >> 16;
        const long long rowMin = std::min(rowFirst, rowLast);
        const int span = int(std::max(rowFirst, rowLast) - rowMin);
        // Minor coordinates relative to the top row, exact in 32 bits.
        const __m256i fk = _mm256_add_epi32(_mm256_set1_epi32(int(f - (rowMin << 16))), offsets);
        const __m256i rel = _mm256_srai_epi32(fk, 16);
        const __m256i relBelow = _mm256_add_epi32(rel, one);
        const __m256i lower = _mm256_and_si256(_mm256_srli_epi32(fk, 2), mask);
        const __m256i upper = _mm256_sub_epi32(full, lower);
        uchar *p = (forward ? base : base + 7 * ms) + rowMin * rs;
        for (int j = 0; j <= span + 1; ++j, p += rs) {
            const __m256i row = _mm256_set1_epi32(j);
            const __m256i cov =
                _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi32(rel, row), upper),
                                _mm256_and_si256(_mm256_cmpeq_epi32(relBelow, row), lower));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
            __m256i lo = _mm256_unpacklo_epi8(d, zero);
            __m256i hi = _mm256_unpackhi_epi8(d, zero);
            lo = _mm256_add_epi16(
                lo, _mm256_mulhi_epi16(_mm256_sub_epi16(colour4, _mm256_slli_epi16(lo, 2)),
                                       _mm256_shuffle_epi8(cov, spreadLo)));
            hi = _mm256_add_epi16(
                hi, _mm256_mulhi_epi16(_mm256_sub_epi16(colour4, _mm256_slli_epi16(hi, 2)),
                                       _mm256_shuffle_epi8(cov, spreadHi)));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm256_packus_epi16(lo, hi));
        }
    }
    Walk rest = w;
    rest.fixed = f;
    rest.base = base;
    rest.steps = w.steps - i;
    walkShallowInside(rest);
}
#endif

template <bool XMajor> void walkAxis(const Walk &w, bool antialiased, bool translucent)
{
#if defined(__SSE2__)
    if (antialiased && !translucent && w.steps > 0) {
        // A segment cut at the image's edges whose two pixels of every step lie inside
        // takes the road of one inside: most of a dense pane's pixels lie on segments that
        // run off its top or bottom. The minor coordinate only moves one way, so its ends
        // bound it.
        const long long first = (w.fixed >> 16) - w.minorLo;
        const long long last = ((w.fixed + w.slope * (w.steps - 1)) >> 16) - w.minorLo;
        const long long limit = (long long)w.minorLimit;
        if (std::min(first, last) >= 0 && std::max(first, last) + 1 < limit) {
#if defined(DORVA_AVX2_WALK)
            if (g_wideVectors.load(std::memory_order_relaxed) && cpu::hasAvx2()) {
                XMajor ? walkShallowInsideAvx2(w) : walkSteepInsideAvx2(w);
                return;
            }
#endif
            XMajor ? walkShallowInside(w) : walkSteepInside(w);
            return;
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
    m_clipY0 = 0;
    m_clipY1 = m_height;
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

void TLineRasterizer::setClipRows(int y0, int y1)
{
    m_clipY0 = std::clamp(y0, 0, m_height);
    m_clipY1 = std::clamp(y1, m_clipY0, m_height);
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
        const bool avx2 = g_wideVectors.load(std::memory_order_relaxed) && cpu::hasAvx2();
#endif
        for (int i = 1; i < count; ++i) {
            const int x0 = points[i - 1].x(), y0 = points[i - 1].y();
            const int x1 = points[i].x(), y1 = points[i].y();
            const bool last = i == count - 1;
            const int dx = x1 - x0, dy = y1 - y0;
            const int rows = std::abs(dy), columns = std::abs(dx);
            const bool inside = narrow && std::min(y0, y1) >= m_clipY0 &&
                                std::min(x0, x1) >= m_clipX0 && std::max(x0, x1) < m_clipX1 &&
                                std::max(y0, y1) < m_clipY1;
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
            if (inside && columns >= rows && columns > 0 && std::max(y0, y1) + 1 < m_clipY1) {
                w.fixed = (long long)y0 << 16;
                w.slope = (dy * 65536) / columns;
                w.base = m_bits + qsizetype(x0) * qsizetype(sizeof(QRgb));
                w.majorStride = dx > 0 ? qsizetype(sizeof(QRgb)) : -qsizetype(sizeof(QRgb));
                w.minorStride = m_stride;
                w.steps = columns + (last ? 1 : 0);
#if defined(DORVA_AVX2_WALK)
                if (avx2) {
                    walkShallowInsideAvx2(w);
                    continue;
                }
#endif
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
    const int top = std::max(m_clipY0, std::min(y0, y1));
    const int bottom = std::min(m_clipY1 - 1, std::max(y0, y1));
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
        (y0 < m_clipY0 && y1 < m_clipY0) || (y0 >= m_clipY1 && y1 >= m_clipY1))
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
    const long long lo = xMajor ? m_clipX0 : m_clipY0;
    const long long hi = (xMajor ? m_clipX1 : m_clipY1) - 1;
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
    w.minorLo = xMajor ? m_clipY0 : m_clipX0;
    w.minorLimit = unsigned(xMajor ? m_clipY1 - m_clipY0 : m_clipX1 - m_clipX0);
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
