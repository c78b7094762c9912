#include "stats/statpanel.h"

#include "base/numberformat.h"
#include "model/catalogs.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/statsettings.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"
#include "stats/crossdatestatistics.h"
#include "stats/leaveoneout.h"

namespace {

QString number(double v)
{
    return formatSignificant(v, 2);
}

QString slotName(int slotTest)
{
    return DatingIndexLongNames().value(std::clamp(slotTest, 0, 2));
}

} // namespace

TStatPanel ComputeStatPanel(const TProject &project)
{
    TStatPanel p;
    const TStatSettings settings = TStatSettings::current();
    TRecord *sample = project.Sample;
    TRecord *reference = project.Reference;
    if (!sample || !reference) {
        p.TBP.text = QStringLiteral("TBP: -----");
        p.THO.text = QStringLiteral("THO: -----");
        p.Olap.text = QStringLiteral("OLP: -----");
        p.GL.text = QStringLiteral("GL: -----");
        p.CC.text = QStringLiteral("CC: ----");
        p.GlSig.text = QStringLiteral("GlPtr: ----");
        p.Slot.text = slotName(settings.SlotTest) + QStringLiteral(": -----");
        return p;
    }
    TRecord *replaced = nullptr;
    const std::unique_ptr<TRecord> temp = LeaveOneOutMean(sample, reference, &replaced);
    const TRecord *s = replaced == sample ? temp.get() : sample;
    const TRecord *r = replaced == reference ? temp.get() : reference;

    // One pair of series and one scan serve the three evaluations at the current place.
    const TCrossdateSeries sampleSeries(s, settings);
    const TCrossdateSeries referenceSeries(r, settings);
    const TCrossdateScan scan(sampleSeries, referenceSeries, settings);
    const int at = sampleSeries.offset;
    const TTestResult tt = scan.tTests(at);
    const TCorResult cc = scan.correlation(at, settings.CCLogTrans);
    const TGleichlaufResult gl = scan.gleichlauf(at);
    const float slot = CalcDatingIndex(tt, gl, settings);

    const TThresholds &t = Globals().SyncThresholdSet;
    p.TBP = {QStringLiteral("TBP: ") + number(tt.TTestBP), tt.TTestBP >= t.Thres_TTestBP};
    p.THO = {QStringLiteral("THO: ") + number(tt.TTestHO), tt.TTestHO >= t.Thres_TTestHO};
    const float coefficient = settings.CCPearson ? cc.CCPearson : cc.CCSpearman;
    const float significance = settings.CCPearson ? cc.CCPearsonSig : cc.CCSpearmanSig;
    p.CC = {QStringLiteral("CC: ") + number(coefficient), significance >= t.Thres_CC};
    QString glText = QStringLiteral("GL: ") + number(gl.Gleichlauf);
    while (glText.size() <= 10)
        glText += QLatin1Char(' ');
    p.GL = {glText + gl.SGrad, gl.Gleichlauf >= t.Thres_GL};
    p.Olap = {QStringLiteral("OLP: ") + QString::number(tt.Overlap), false};
    p.GlSig = {QStringLiteral("GlPtr: ") + number(gl.GlWeiser) + QLatin1Char('/') +
                   QString::number(gl.NumWeiser),
               false};
    if (settings.SlotTest >= 1)
        p.Slot = {slotName(settings.SlotTest) + QStringLiteral(": ") + number(slot),
                  slot >= t.Thres_Slot[size_t(std::clamp(settings.SlotTest, 0, 9))]};
    return p;
}
