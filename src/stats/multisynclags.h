#pragma once

#include <complex>
#include <vector>

class TCrossdateSeries;

// The classic t-values of a sample at every position along a reference at once. The sums
// of products that each position needs are cross-correlations of the two series, which a
// fast Fourier transform gives for all positions together; the sums of single series come
// from prefix sums. Rounding makes these values close to, not identical with, the direct
// ones, so a scan uses them only to pass over positions that clearly cannot matter and
// computes the others directly (`sure` is false where the values are too delicate, e.g.
// a stretch with almost no spread).
class TLaggedTTests
{
public:
    // False when the series are too long for the transform (the scan then goes directly).
    // Without `withHO` only the Baillie-Pilcher value is given (`tho` is then NaN).
    bool build(const TCrossdateSeries &sample, const TCrossdateSeries &reference, bool withHO);

    // t-values (negative ones as 0, at most 100) of the sample with its first ring on the
    // internal year `sampleOffset`; false when they must be computed directly.
    bool tTests(int sampleOffset, double &tbp, double &tho) const;

private:
    double lagged(const std::vector<double> &c, int lag) const;

    const TCrossdateSeries *m_s = nullptr;
    const TCrossdateSeries *m_r = nullptr;
    int m_size = 0;
    bool m_withHO = true;
    // Cross-correlations by lag (reference ring - sample ring), wrapped into m_size.
    std::vector<double> m_usur, m_usvr, m_vsur, m_vsvr, m_hshr;
    // Transform buffers, kept from pair to pair.
    std::vector<std::complex<double>> m_zs, m_zr, m_zh, m_p1, m_p2, m_p3;
    // Prefix sums of squares and of the masks.
    std::vector<double> m_us2, m_ur2, m_vs, m_vr, m_hs2, m_hr2;
};
