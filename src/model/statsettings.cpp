#include "model/statsettings.h"

#include "model/globals.h"

TStatSettings TStatSettings::current()
{
    const TGlobalSettings &g = Globals().Settings;
    TStatSettings s;
    s.UseYearZero = g.UseYearZero;
    s.UnbiasedSkew = g.UnbiasedSkew;
    s.UnbiasedKurtosis = g.UnbiasedKurtosis;
    s.ExactTTestBP = g.ExactTTestBP;
    s.TTestClassic = g.TTestClassic;
    s.WeiserMinimalPercentage = g.WeiserMinimalPercentage;
    s.CCLogTrans = g.clampedCCLogTrans();
    s.CCPearson = g.CCPearson;
    s.SlotTest = g.clampedSlotTest();
    return s;
}
