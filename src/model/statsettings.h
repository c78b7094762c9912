#pragma once

// The settings that the statistics kernels read, copied once at the start of a run so that
// worker threads never touch the live settings while the user may be changing them.
struct TStatSettings
{
    bool UseYearZero = false;
    bool UnbiasedSkew = true;
    bool UnbiasedKurtosis = true;
    // Baillie-Pilcher: shortened windows at the series' end as well as at its start.
    bool ExactTTestBP = true;
    // t-values by the classic two-pass algorithm (true) or through correlated transforms.
    bool TTestClassic = true;
    // Pointer years of a chronology: share of rising members above which a year counts.
    double WeiserMinimalPercentage = 75;
    // Transformation before the correlation: 0 none, 1 Hollstein, 2 log10(x + mean/6).
    int CCLogTrans = 0;
    // The coefficient shown as "CC": Pearson (true) or Spearman (false).
    bool CCPearson = true;
    // Dating index: 0 none, 1 and 2 the two index variants.
    int SlotTest = 0;

    // The current program settings (on the user-interface thread, before a run).
    static TStatSettings current();
};
