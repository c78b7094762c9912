#include "stats/multisynclags.h"

#include "stats/crossdateseries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Complex = std::complex<double>;

// In-place radix-2 transform; `inverse` without the 1/n scaling. The twiddle factors of
// each stage lie side by side, and products are written out: the library's complex
// product guards against infinities at a cost this loop cannot carry.
void fft(std::vector<Complex> &a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    thread_local std::vector<double> twRe, twIm;
    thread_local size_t twSize = 0;
    if (twSize != n) {
        // Stage with blocks of `len` starts at index len / 2 - 1.
        twRe.assign(n, 0.0);
        twIm.assign(n, 0.0);
        for (size_t len = 2; len <= n; len <<= 1) {
            for (size_t k = 0; k < len / 2; ++k) {
                const double angle = -2.0 * std::numbers::pi * double(k) / double(len);
                twRe[len / 2 - 1 + k] = std::cos(angle);
                twIm[len / 2 - 1 + k] = std::sin(angle);
            }
        }
        twSize = n;
    }
    const double sign = inverse ? -1.0 : 1.0;
    double *d = reinterpret_cast<double *>(a.data());
    // The first two stages need no products: twiddles 1 and -i (+i inverse).
    if (n >= 4) {
        for (size_t i = 0; i < n; i += 4) {
            double *x = d + 2 * i;
            const double a0r = x[0] + x[2], a0i = x[1] + x[3];
            const double a1r = x[0] - x[2], a1i = x[1] - x[3];
            const double a2r = x[4] + x[6], a2i = x[5] + x[7];
            const double a3r = x[4] - x[6], a3i = x[5] - x[7];
            // a3 * (-i * sign): (a3r, a3i) -> (sign * a3i, -sign * a3r)
            const double b3r = sign * a3i, b3i = -sign * a3r;
            x[0] = a0r + a2r;
            x[1] = a0i + a2i;
            x[4] = a0r - a2r;
            x[5] = a0i - a2i;
            x[2] = a1r + b3r;
            x[3] = a1i + b3i;
            x[6] = a1r - b3r;
            x[7] = a1i - b3i;
        }
    }
    for (size_t len = n >= 4 ? 8 : 2; len <= n; len <<= 1) {
        const size_t half = len / 2;
        const double *wr = twRe.data() + half - 1;
        const double *wi = twIm.data() + half - 1;
        for (size_t i = 0; i < n; i += len) {
            double *u = d + 2 * i;
            double *v = d + 2 * (i + half);
            for (size_t k = 0; k < half; ++k) {
                const double cr = wr[k];
                const double ci = sign * wi[k];
                const double vr = v[2 * k] * cr - v[2 * k + 1] * ci;
                const double vi = v[2 * k] * ci + v[2 * k + 1] * cr;
                const double ur = u[2 * k];
                const double ui = u[2 * k + 1];
                u[2 * k] = ur + vr;
                u[2 * k + 1] = ui + vi;
                v[2 * k] = ur - vr;
                v[2 * k + 1] = ui - vi;
            }
        }
    }
}

// The spectra of the two real sequences packed into one complex one, at bin k.
struct TPair
{
    Complex a, b;
};
inline TPair unpackAt(const Complex *z, size_t k, size_t mask)
{
    const Complex zk = z[k];
    const Complex zm = z[(0 - k) & mask];
    // a = (z[k] + conj z[n-k]) / 2, b = (z[k] - conj z[n-k]) / 2i.
    return {Complex(0.5 * (zk.real() + zm.real()), 0.5 * (zk.imag() - zm.imag())),
            Complex(0.5 * (zk.imag() + zm.imag()), -0.5 * (zk.real() - zm.real()))};
}

// conj(x) * y, written out.
inline Complex conjMul(Complex x, Complex y)
{
    return Complex(x.real() * y.real() + x.imag() * y.imag(),
                   x.real() * y.imag() - x.imag() * y.real());
}

// Two real results travel through one inverse transform as real and imaginary part.
inline Complex both(Complex p1, Complex p2)
{
    return Complex(p1.real() - p2.imag(), p1.imag() + p2.real());
}

void split(const std::vector<Complex> &p, std::vector<double> &c1, std::vector<double> *c2)
{
    const size_t n = p.size();
    c1.resize(n);
    if (c2)
        c2->resize(n);
    for (size_t k = 0; k < n; ++k) {
        c1[k] = p[k].real() / double(n);
        if (c2)
            (*c2)[k] = p[k].imag() / double(n);
    }
}

// Values inside the evaluated rings, zero elsewhere and in the padding.
void packed(std::vector<Complex> &z, const TCrossdateSeries &s, const double *re, const double *im,
            size_t n)
{
    z.assign(n, Complex());
    for (int i = s.evalFirst; i < s.evalEnd; ++i)
        z[size_t(i)] = Complex(re ? re[i] : 0.0, im ? im[i] : 0.0);
}

void prefix(std::vector<double> &p, const TCrossdateSeries &s, const double *x, bool square)
{
    p.assign(size_t(s.length()) + 1, 0.0);
    for (int i = 0; i < s.length(); ++i)
        p[size_t(i) + 1] = p[size_t(i)] + (square ? x[i] * x[i] : x[i]);
}

double span(const std::vector<double> &p, int a, int n)
{
    return p[size_t(a + n)] - p[size_t(a)];
}

double tValue(double r, int n)
{
    return r * std::sqrt(double(n - 2)) / std::sqrt(1.0 - r * r);
}

} // namespace

bool TLaggedTTests::build(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                          bool withHO)
{
    m_withHO = withHO;
    m_s = &sample;
    m_r = &reference;
    const int need = sample.length() + reference.length();
    if (sample.length() == 0 || reference.length() == 0 || need > (1 << 22))
        return false;
    size_t n = 1;
    while (n < size_t(need))
        n <<= 1;
    m_size = int(n);

    std::vector<Complex> &zs = m_zs, &zr = m_zr, &zh = m_zh;
    packed(zs, sample, sample.bpLog.data(), sample.bpLogMask.data(), n);
    packed(zr, reference, reference.bpLog.data(), reference.bpLogMask.data(), n);
    if (withHO) {
        zh.assign(n, Complex());
        for (int i = sample.evalFirst; i < sample.evalEnd; ++i)
            zh[size_t(i)].real(sample.hollstein.value(i));
        for (int i = reference.evalFirst; i < reference.evalEnd; ++i)
            zh[size_t(i)].imag(reference.hollstein.value(i));
        fft(zh, false);
    }
    fft(zs, false);
    fft(zr, false);
    // Products of the spectra, bin by bin, straight from the packed transforms.
    std::vector<Complex> &p1 = m_p1, &p2 = m_p2, &p3 = m_p3;
    p1.resize(n);
    p2.resize(n);
    p3.resize(n);
    const size_t mask = n - 1;
    for (size_t k = 0; k < n; ++k) {
        const TPair s = unpackAt(zs.data(), k, mask); // bpLog, mask of the sample
        const TPair r = unpackAt(zr.data(), k, mask); // the same of the reference
        p1[k] = both(conjMul(s.a, r.a), conjMul(s.a, r.b));
        p2[k] = both(conjMul(s.b, r.a), conjMul(s.b, r.b));
        if (withHO) {
            const TPair h = unpackAt(zh.data(), k, mask); // Hollstein values of both
            p3[k] = conjMul(h.a, h.b);
        }
    }
    fft(p1, true);
    fft(p2, true);
    split(p1, m_usur, &m_usvr);
    split(p2, m_vsur, &m_vsvr);
    if (withHO) {
        fft(p3, true);
        split(p3, m_hshr, nullptr);
    }

    prefix(m_us2, sample, sample.bpLog.data(), true);
    prefix(m_ur2, reference, reference.bpLog.data(), true);
    prefix(m_vs, sample, sample.bpLogMask.data(), false);
    prefix(m_vr, reference, reference.bpLogMask.data(), false);
    prefix(m_hs2, sample, sample.hollstein.data(), true);
    prefix(m_hr2, reference, reference.hollstein.data(), true);
    return true;
}

double TLaggedTTests::lagged(const std::vector<double> &c, int lag) const
{
    return c[size_t(lag < 0 ? lag + m_size : lag)];
}

bool TLaggedTTests::tTests(int sampleOffset, double &tbp, double &tho) const
{
    const TCrossdateSeries &S = *m_s;
    const TCrossdateSeries &R = *m_r;
    const int first = std::max(sampleOffset + S.evalFirst, R.offset + R.evalFirst);
    const int end = std::min(sampleOffset + S.evalEnd, R.offset + R.evalEnd);
    const int n = end - first;
    if (n < 6)
        return false;
    const int a = first - sampleOffset;
    const int b = first - R.offset;
    if (S.bpLog.constant(a, n) || R.bpLog.constant(b, n) || S.hollstein.constant(a, n) ||
        R.hollstein.constant(b, n))
        return false;
    // Ring a + k of the sample meets ring b + k of the reference.
    const int lag = b - a;
    const double mus = S.bpLog.sum(a, n) / n;
    const double mur = R.bpLog.sum(b, n) / n;
    const double mhs = S.hollstein.sum(a, n) / n;
    const double mhr = R.hollstein.sum(b, n) / n;
    const double usr = lagged(m_usur, lag) - mur * lagged(m_usvr, lag) - mus * lagged(m_vsur, lag) +
                       mus * mur * lagged(m_vsvr, lag);
    const double us2 = span(m_us2, a, n), ur2 = span(m_ur2, b, n);
    const double uss = us2 - 2 * mus * S.bpLog.sum(a, n) + mus * mus * span(m_vs, a, n);
    const double urr = ur2 - 2 * mur * R.bpLog.sum(b, n) + mur * mur * span(m_vr, b, n);
    const double hs2 = span(m_hs2, a, n), hr2 = span(m_hr2, b, n);
    const double hss = hs2 - n * mhs * mhs;
    const double hrr = hr2 - n * mhr * mhr;
    // Sums that cancel almost to nothing carry too much rounding. The Hollstein spreads
    // are checked even when its t-value is not wanted: without spread both values fail.
    constexpr double tiny = 1e-7;
    if (!(uss > tiny * us2 && urr > tiny * ur2 && hss > tiny * hs2 && hrr > tiny * hr2))
        return false;
    const double rbp = usr / std::sqrt(uss * urr);
    if (1.0 - rbp * rbp < 1e-6)
        return false;
    tbp = std::clamp(tValue(rbp, n), 0.0, 100.0);
    tho = std::numeric_limits<double>::quiet_NaN();
    if (m_withHO) {
        const double hsr = lagged(m_hshr, lag) - n * mhs * mhr;
        const double rho = hsr / std::sqrt(hss * hrr);
        if (1.0 - rho * rho < 1e-6)
            return false;
        tho = std::clamp(tValue(rho, n), 0.0, 100.0);
    }
    return true;
}
