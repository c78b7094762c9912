/*
 * Computes cross-dating statistics straight from a plain Series, as a reference for tests.
 * overlap() finds the shared span, and each statistic walks it, turning a position into each
 * series' index by subtracting that series' offset. val() reads 0 outside a series, so neighbours
 * past either end count as missing. tClassic and tCorrelated turn per-ring bpValue and hollstein
 * values into t-values capped at 100, gleichlauf compares trend signs, and correlationPairs
 * gathers transformed pairs. toRecord builds a TRecord from the same Series, so both sides start
 * from one input.
 */
#pragma once

// Plain, literal versions of the cross-dating statistics, written straight from their
// definitions with no precomputation, as the reference the fast kernels must match. They
// work on their own copy of a series so they share no code with the program.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "model/record.h"

namespace oracle {

// Test-case name for a table row: letters and digits kept, everything else '_'.
template <typename Info> std::string caseName(const Info &info)
{
    std::string n = info.param.name;
    // The cast to unsigned char keeps isalnum defined for bytes above 127; for example "a-b c"
    // becomes "a_b_c".
    for (char &c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

struct Series
{
    // A 0 here is treated as a missing ring by meanOfData and hollstein.
    std::vector<double> x;
    // Position of x[0] on the axis shared by both series; overlap adds indices to it.
    int offset = 0;
    // When set, overlap narrows the range to firstValid..lastValid, each applied only when above
    // 0.
    bool useMarker = false;
    int firstValid = 0;
    int lastValid = 0;
    bool chrono = false;
    // Read only when chrono is set, and only for indices it covers.
    std::vector<int> weiser;
    double mean = 0; // the stored mean of the rings that hold data
};

// Weiser entries beyond x.size() are dropped, and mean passes through float on the way in.
inline std::unique_ptr<TRecord> toRecord(const Series &s)
{
    auto r = std::make_unique<TRecord>();
    TDendroData *d = r->DData();
    for (size_t i = 0; i < s.x.size(); ++i) {
        d->appendRing(s.x[i]);
        if (i < s.weiser.size())
            d->Weiser.PutItem(int(i), s.weiser[i]);
    }
    d->Offset = s.offset;
    d->UseMarker = s.useMarker;
    d->SetFirstAndLastValidRing(s.firstValid, s.lastValid);
    d->MeanValue = float(s.mean);
    r->IsChrono = s.chrono;
    return r;
}

// Zeros are skipped as missing, so {2, 0, 4} gives 3; empty or all-zero input gives 0.
inline double meanOfData(const std::vector<double> &x)
{
    double sum = 0;
    int n = 0;
    for (double v : x)
        if (v != 0) {
            sum += v;
            ++n;
        }
    return n ? sum / n : 0;
}

inline double val(const Series &s, int i)
{
    return (i >= 0 && i < int(s.x.size())) ? s.x[size_t(i)] : 0.0;
}

struct Overlap
{
    int first = 0, end = 0, length = 0;
    bool error = false;
};

// Ranges are end-exclusive: offsets 1900 and 1905 with 10 rings each give first 1905, end 1910,
// length 5. Ranges that only touch give length 0 without error; lastValid is inclusive, hence the
// +1.
inline Overlap overlap(const Series &s, const Series &r)
{
    auto range = [](const Series &a, int &start, int &end) {
        start = a.offset;
        end = a.offset + int(a.x.size());
        if (a.useMarker) {
            if (a.lastValid > 0)
                end = a.offset + a.lastValid + 1;
            if (a.firstValid > 0)
                start = a.offset + a.firstValid;
        }
    };
    int s0, s1, r0, r1;
    range(s, s0, s1);
    range(r, r0, r1);
    Overlap o;
    o.first = std::max(s0, r0);
    o.end = std::min(s1, r1);
    if (o.end < o.first) {
        o.error = true;
        o.length = 0;
    } else {
        o.length = o.end - o.first;
    }
    return o;
}

// 7 for a rise, 3 for a fall, 5 for no change or the first ring.
inline int trend(const Series &s, int i)
{
    if (i == 0)
        return 5;
    if (val(s, i) > val(s, i - 1))
        return 7;
    if (val(s, i) == val(s, i - 1))
        return 5;
    return 3;
}

// A tie counts as a rise, so only index 0 yields 5.
inline int trendEqualUp(const Series &s, int i)
{
    if (i == 0)
        return 5;
    return val(s, i) >= val(s, i - 1) ? 7 : 3;
}

// Natural log of the ratio to the previous ring, e.g. 20 after 10 gives about 0.693; 0 when either
// ring is 0.
inline float hollstein(const Series &s, int i)
{
    if (i == 0 || val(s, i) == 0 || val(s, i - 1) == 0)
        return 0;
    return float(std::log(val(s, i) / val(s, i - 1)));
}

// Ring value over the mean of a centred window, times 100; f is 100 times the window size. Without
// exact, tail rings keep the 5-ring divisor with zeros past the end. The exact tail tests run
// first, so with 3 rings index 1 uses 400. Example: index 2 of {10,10,20,10,10} gives 500·20/60 ≈
// 166.7.
inline float bpValue(const Series &s, int i, bool exact)
{
    const int n = int(s.x.size());
    double f, sum;
    if (exact && i == n - 2) {
        f = 400;
        sum = val(s, i - 2) + val(s, i - 1) + val(s, i) + val(s, i + 1);
    } else if (exact && i == n - 1) {
        f = 300;
        sum = val(s, i - 2) + val(s, i - 1) + val(s, i);
    } else if (i == 0) {
        f = 300;
        sum = val(s, 0) + val(s, 1) + val(s, 2);
    } else if (i == 1) {
        f = 400;
        sum = val(s, 0) + val(s, 1) + val(s, 2) + val(s, 3);
    } else {
        f = 500;
        sum = val(s, i - 2) + val(s, i - 1) + val(s, i) + val(s, i + 1) + val(s, i + 2);
    }
    // Returning 1 makes the log in tClassic 0 for an all-zero window.
    if (sum == 0)
        return 1;
    return float(f * val(s, i) / sum);
}

struct TResult
{
    double bp = 0, ho = 0;
    int overlap = 0;
    bool error = false;
};

inline TResult tClassic(const Series &s, const Series &r, bool exact = true)
{
    TResult t;
    const Overlap o = overlap(s, r);
    t.overlap = std::max(o.length, 0);
    if (o.error) {
        t.overlap = 0;
        t.error = true;
        return t;
    }
    // Needs at least 6 rings; the overlap length is still reported with the error.
    if (o.length < 6) {
        t.error = true;
        return t;
    }
    double su_s = 0, su_r = 0, sh_s = 0, sh_r = 0;
    int n = 0;
    for (int y = o.first; y < o.end; ++y) {
        const int is = y - s.offset, ir = y - r.offset;
        const double bs = bpValue(s, is, exact), br = bpValue(r, ir, exact);
        // Non-positive values add nothing to the sum, yet n counts every ring, so they pull the
        // mean toward 0.
        if (bs > 0)
            su_s += std::log(bs);
        if (br > 0)
            su_r += std::log(br);
        sh_s += hollstein(s, is);
        sh_r += hollstein(r, ir);
        ++n;
    }
    const double mu_s = su_s / n, mu_r = su_r / n, mh_s = sh_s / n, mh_r = sh_r / n;
    double uss = 0, urr = 0, usr = 0, hss = 0, hrr = 0, hsr = 0;
    for (int y = o.first; y < o.end; ++y) {
        const int is = y - s.offset, ir = y - r.offset;
        const double bs = bpValue(s, is, exact), br = bpValue(r, ir, exact);
        const double dus = bs > 0 ? std::log(bs) - mu_s : 0;
        const double dur = br > 0 ? std::log(br) - mu_r : 0;
        const double dhs = hollstein(s, is) - mh_s, dhr = hollstein(r, ir) - mh_r;
        uss += dus * dus;
        urr += dur * dur;
        usr += dus * dur;
        hss += dhs * dhs;
        hrr += dhr * dhr;
        hsr += dhs * dhr;
    }
    // Population deviations over n, matching the n in the correlation denominators.
    const double sbs = std::sqrt(uss / n), sbr = std::sqrt(urr / n);
    const double shs = std::sqrt(hss / n), shr = std::sqrt(hrr / n);
    const double rbp = usr / (n * sbs * sbr);
    const double rho = hsr / (n * shs * shr);
    // t = r·√(n−2)/√(1−r²).
    t.bp = rbp * std::sqrt(n - 2.0) / std::sqrt(1 - rbp * rbp);
    t.ho = rho * std::sqrt(n - 2.0) / std::sqrt(1 - rho * rho);
    // A near-perfect correlation in either measure sets both t-values to 100.
    if (1 - rbp * rbp < 1e-8 || rho == 1 || 1 - rho * rho <= 0) {
        t.bp = 100;
        t.ho = 100;
    }
    t.bp = std::min(t.bp, 100.0);
    t.ho = std::min(t.ho, 100.0);
    return t;
}

inline double pearson(const std::vector<double> &a, const std::vector<double> &b)
{
    // b is read only up to a.size(), so it must be at least as long.
    const double n = double(a.size());
    const double ma = std::accumulate(a.begin(), a.end(), 0.0) / n;
    const double mb = std::accumulate(b.begin(), b.end(), 0.0) / n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt(saa * sbb);
}

// Ranks 1..n, ties sharing the mean of their ranks.
inline std::vector<double> ranks(const std::vector<double> &a)
{
    std::vector<double> r(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        double below = 0, equal = 0;
        for (double v : a) {
            below += v < a[i];
            equal += v == a[i];
        }
        // For {5, 3, 5}: each 5 has 1 below and 2 equal, giving 1 + 1.5 = 2.5; the 3 gets 1.
        r[i] = below + (equal + 1) / 2;
    }
    return r;
}

inline TResult tCorrelated(const Series &s, const Series &r, bool exact = true)
{
    TResult t;
    const Overlap o = overlap(s, r);
    // Unlike tClassic, 5 rings suffice, errors report −1 and overlap stays 0.
    if (o.error || o.length < 5) {
        t.bp = t.ho = -1;
        t.error = true;
        return t;
    }
    std::vector<double> bs, br, hs, hr;
    for (int y = o.first; y < o.end; ++y) {
        bs.push_back(bpValue(s, y - s.offset, exact));
        br.push_back(bpValue(r, y - r.offset, exact));
        hs.push_back(hollstein(s, y - s.offset));
        hr.push_back(hollstein(r, y - r.offset));
    }
    const int n = o.length;
    t.overlap = n;
    const double rb = pearson(bs, br), rh = pearson(hs, hr);
    // Raw values are correlated without logs; an r equal to 1 after float rounding gives 100.
    t.bp = float(rb) == 1 ? 100 : std::sqrt(n - 2.0) * rb / std::sqrt(1 - rb * rb);
    t.ho = float(rh) == 1 ? 100 : std::sqrt(n - 2.0) * rh / std::sqrt(1 - rh * rh);
    t.bp = std::min(t.bp, 100.0);
    t.ho = std::min(t.ho, 100.0);
    return t;
}

struct GResult
{
    double gl = 0, glWeiser = 0;
    int numWeiser = 0, overlap = 0;
    const char *marks = "";
    bool error = false;
};

inline GResult gleichlauf(const Series &s, const Series &r, double weiserMin = 75)
{
    GResult g;
    const Overlap o = overlap(s, r);
    g.overlap = std::max(o.length, 0);
    // Fewer than 3 rings is an error; overlap keeps the length unless the ranges are disjoint.
    if (o.error || o.length < 3) {
        if (o.error)
            g.overlap = 0;
        g.error = true;
        return g;
    }
    int agree = 0, ties = 0, dis = 0, sigAgree = 0;
    for (int y = o.first; y < o.end; ++y) {
        const int is = y - s.offset, ir = y - r.offset;
        // Counts only chrono reference rings whose weiser value is strictly above weiserMin.
        if (r.chrono && ir < int(r.weiser.size()) && r.weiser[size_t(ir)] > weiserMin) {
            ++g.numWeiser;
            if (trendEqualUp(s, is) == trendEqualUp(r, ir))
                ++sigAgree;
        }
        const int ts = trend(s, is), tr = trend(r, ir);
        // A 5 on one side only is a tie worth half an agreement: 4 agree, 2 ties, 0 disagree gives
        // (1+4)·100/6 ≈ 83.3.
        if (ts == tr)
            ++agree;
        else if (ts == 5 || tr == 5)
            ++ties;
        else
            ++dis;
    }
    const int n = agree + ties + dis;
    g.gl = (ties / 2.0 + agree) * 100 / n;
    g.glWeiser = g.numWeiser ? double(sigAgree) / g.numWeiser * 100 : 0;
    // Later tests overwrite earlier marks; with n 16 the thresholds are about 70.7, 79.1 and 88.6.
    if (g.gl >= 50 + 82.7f / std::sqrt(double(n)))
        g.marks = "  #";
    if (g.gl >= 50 + 116.3f / std::sqrt(double(n)))
        g.marks = " ##";
    if (g.gl >= 50 + 154.5f / std::sqrt(double(n)))
        g.marks = "###";
    return g;
}

// Values of both series over the overlap, transformed by the correlation mode.
inline void correlationPairs(const Series &s, const Series &r, int mode, std::vector<double> &a,
                             std::vector<double> &b)
{
    // Appends to a and b without clearing them.
    const Overlap o = overlap(s, r);
    auto tr = [mode](const Series &q, int i) {
        if (mode == 1)
            return double(hollstein(q, i));
        // A sixth of the mean keeps missing rings finite: value 0 with mean 60 gives log10(10) =
        // 1.
        if (mode == 2)
            return std::log10(val(q, i) + float(q.mean) / 6.0);
        return val(q, i);
    };
    for (int y = o.first; y < o.end; ++y) {
        a.push_back(tr(s, y - s.offset));
        b.push_back(tr(r, y - r.offset));
    }
}

} // namespace oracle
