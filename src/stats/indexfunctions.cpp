#include "stats/indexfunctions.h"

#include "base/numeric.h"
#include "model/dendrodata.h"
#include "stats/regression.h"
#include "stats/spline.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct FunctionText
{
    const char *code;
    const char *name;
};

constexpr std::array<FunctionText, IndexFunctionCount> functionTexts{{
    {" ", "No Index function"},
    {"ShMv", "Shift Mean value"},
    {"1Dev", "1st Deviation"},
    {"3YM", "3 year moving average"},
    {"11YM", "11 year moving average"},
    {"21YM", "21 year moving average"},
    {"Inv", "Invert"},
    {"LinReg", "Linear Regression"},
    {"ExpReg", "Exponential Regression"},
    {"PolReg", "Polynomial Regression"},
    {"Wght", "Weighted moving average"},
    {"CSp", "Cubic spline"},
    {"Add", "Add value"},
    {"Sub", "Subtract value "},
    {"Mul", "Multiply with factor"},
    {"Div", "Divide by value"},
    {"SCSp", "Smoothing Cubic spline"},
}};

TIndexResult failure(const QString &message)
{
    TIndexResult r;
    r.error = message;
    return r;
}

// A degree, window or period given as a real: rounded (halves to even) and held to a
// range in which it can still mean something, so that no stored value overflows.
int roundedParameter(float value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp<long long>(roundHalfEven(value), -1000000, 1000000));
}

bool hasData(const std::vector<double> &x)
{
    return std::any_of(x.begin(), x.end(), [](double v) { return !isMissingRing(v); });
}

// Moving-average index with half-width h. A missing ring inside the window is a year
// without growth and adds 0. A window position outside the series stands for the centre
// ring, at the start as at the end: counting nothing there while still dividing by the
// whole window would push the average of the first rings down and their index up, so
// that even a flat series would start with a trend. A missing ring stays missing.
bool movingAverageIndex(const std::vector<double> &x, int h, double scale,
                        std::vector<double> &out)
{
    const int n = int(x.size());
    out.assign(x.size(), 0.0);
    for (int i = 0; i < n; ++i) {
        const double centre = x[size_t(i)];
        if (isMissingRing(centre))
            continue;
        double sum = 0;
        for (int j = -h; j <= h; ++j) {
            const int k = i - j;
            sum += k >= 0 && k < n ? x[size_t(k)] : centre;
        }
        const double average = sum / (2 * h + 1);
        if (average == 0)
            return false;
        out[size_t(i)] = scale * centre / average;
    }
    return true;
}

// Scales the series by a fitted curve: s1 · x / fit, or s1 where the fit is 0.
std::vector<double> divideByCurve(const std::vector<double> &x, const std::vector<double> &fit,
                                  double s1)
{
    std::vector<double> out(x.size(), 0.0);
    for (size_t i = 0; i < x.size(); ++i) {
        if (isMissingRing(x[i]))
            continue;
        out[i] = s1 * fit[i] != 0 ? s1 * x[i] / fit[i] : s1;
    }
    return out;
}

TIndexResult firstDeviation(const std::vector<double> &x, double f)
{
    if (f == 0)
        return failure(QStringLiteral("The series has no spread to scale the deviations by"));
    TIndexResult r;
    const size_t n = x.size();
    r.values.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        // A missing ring stays missing, also before a gap and as the last ring: giving it
        // f, as a ring without a successor gets, would make a measured ring of a year
        // without one.
        if (isMissingRing(x[i]))
            continue;
        if (i + 1 == n || isMissingRing(x[i + 1]))
            r.values[i] = f;
        else
            r.values[i] = double(roundHalfEven(f * x[i] / x[i + 1]));
    }
    r.ok = true;
    return r;
}

TIndexResult weightedMovingAverage(const std::vector<double> &x, const TFilterSetting &setting,
                                   double rawMean)
{
    std::vector<double> w;
    QString error;
    if (!ParseWeights(setting.Weigth, w, error))
        return failure(error);
    const int h = int(w.size()) / 2;
    const int n = int(x.size());
    std::vector<double> y(x.size(), 0.0);
    double minimum = 0;
    bool first = true;
    for (int i = 0; i < n; ++i) {
        // A missing ring stays missing; inside a window it is a year without growth.
        if (isMissingRing(x[size_t(i)]))
            continue;
        double sum = 0;
        for (int j = -h; j <= h; ++j)
            sum += x[size_t(std::clamp(i + j, 0, n - 1))] * w[size_t(j + h)];
        y[size_t(i)] = sum;
        minimum = first ? sum : std::min(minimum, sum);
        first = false;
    }
    // A filter with negative weights can swing below 0: lift it by the series' mean.
    const bool lift = minimum < 0;
    double total = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (isMissingRing(x[size_t(i)]))
            continue;
        if (lift)
            y[size_t(i)] += rawMean;
        total += y[size_t(i)];
        ++count;
    }
    // The scale is the mean of the series as it is divided, after the lift. Taken before
    // the lift it would be near 0 for a high-pass filter (its weights sum to 0), and the
    // index would explode.
    const double mean = count > 0 ? total / count : 0;
    if (mean == 0)
        return failure(QStringLiteral("The filtered series has a mean of 0"));
    TIndexResult r;
    r.values.assign(x.size(), 0.0);
    for (int i = 0; i < n; ++i)
        if (!isMissingRing(x[size_t(i)]))
            r.values[size_t(i)] = double(roundHalfEven(setting.s1 * y[size_t(i)] / mean));
    r.ok = true;
    return r;
}

TIndexResult fittedIndex(const std::vector<double> &x, const TFitCurve &fit, double s1)
{
    if (!fit.ok)
        return failure(fit.error);
    TIndexResult r;
    r.values = divideByCurve(x, fit.curve, s1);
    r.curve = fit.curve;
    r.note = fit.note;
    r.ok = true;
    return r;
}

TIndexResult smoothingSplineIndex(const std::vector<double> &x, int period, double s1)
{
    const TFitCurve fit = SmoothingSpline(x, period);
    if (!fit.ok)
        return failure(fit.error);
    TIndexResult r;
    r.values.assign(x.size(), 0.0);
    for (size_t i = 0; i < x.size(); ++i) {
        if (isMissingRing(x[i]))
            continue;
        const double z = fit.curve[i];
        const double v = s1 * z != 0 ? s1 * x[i] / z : s1;
        r.values[i] = v < 0 ? 0 : v;
    }
    r.curve = fit.curve;
    r.ok = true;
    return r;
}

TIndexResult compute(const std::vector<double> &x, const TFilterSetting &f, const TSeriesMoments &m)
{
    const double s1 = f.s1;
    const int index = f.FilterIndex;
    auto each = [&](auto op) {
        TIndexResult r;
        r.values.resize(x.size());
        std::transform(x.begin(), x.end(), r.values.begin(), op);
        r.ok = true;
        return r;
    };
    // Every function that scales by the series or fits it needs rings with data.
    const bool arithmetic = index == 0 || index == 6 || (index >= 12 && index <= 15);
    if (!arithmetic && !hasData(x))
        return failure(QStringLiteral("The series holds no ring values"));

    switch (index) {
    case 0:
        return each([](double v) { return v; });
    case 1:
        if (m.mean == 0)
            return each([](double v) { return v; });
        return each([&](double v) { return s1 * v / m.mean; });
    case 2:
        return firstDeviation(x, f.b1 ? m.mean : m.stdDev);
    case 3:
    case 4:
    case 5: {
        const int h = index == 3 ? 3 : index == 4 ? 11 : 21;
        TIndexResult r;
        if (!movingAverageIndex(x, h, s1 > 0 ? s1 : m.mean, r.values))
            return failure(QStringLiteral("The moving average of the series is 0"));
        r.ok = true;
        return r;
    }
    case 6: {
        TIndexResult r;
        r.values.assign(x.rbegin(), x.rend());
        r.ok = true;
        return r;
    }
    case 7:
        return fittedIndex(x, LineRegression(x), s1);
    case 8:
        return fittedIndex(x, ExpRegression(x), s1);
    case 9:
        return fittedIndex(x, PolyRegression(x, roundedParameter(f.s2)), s1);
    case 10:
        return weightedMovingAverage(x, f, m.mean);
    case 11:
        return fittedIndex(x, CubicSpline(x, roundedParameter(f.s2)), s1);
    case 12:
        // A missing ring stays missing: adding to it would make a measured ring of a year
        // without one.
        return each([&](double v) { return isMissingRing(v) ? v : v + s1; });
    case 13:
        return each([&](double v) {
            const double d = v - s1;
            return isMissingRing(v) || d <= 0 ? MissingRingValue : d;
        });
    case 14:
        return each([&](double v) { return v * s1; });
    case 15:
        if (s1 == 0)
            return each([](double v) { return v; });
        return each([&](double v) { return v / s1; });
    case 16:
        return smoothingSplineIndex(x, std::max(1, roundedParameter(f.s2)), s1);
    default:
        return failure(QStringLiteral("Unknown index function %1").arg(index));
    }
}

} // namespace

QString IndexFunctionCode(int number)
{
    if (number < 0 || number >= IndexFunctionCount)
        return QString();
    return QString::fromLatin1(functionTexts[size_t(number)].code);
}

QString IndexFunctionName(int number)
{
    if (number < 0 || number >= IndexFunctionCount)
        return QString();
    return QString::fromLatin1(functionTexts[size_t(number)].name);
}

void FillIndexFunctionList(QList<TIndexFunctionLine> &lines)
{
    lines = {
        {QStringLiteral("[NO INDEX FUNCTION SELECTED"), -1},
        {QStringLiteral("----- ARITHMETIC FUNCTIONS -----"), 0},
        {QStringLiteral("   Shift mean value"), 1},
        {QStringLiteral("   Invert"), 6},
        {QStringLiteral("   Add value"), 12},
        {QStringLiteral("   Subtract value"), 13},
        {QStringLiteral("   Multiply with value"), 14},
        {QStringLiteral("   Divide by value"), 15},
        {QStringLiteral("----- DETRENDING FUNCTIONS -----"), 0},
        {QStringLiteral("   1st deviation"), 2},
        {QStringLiteral("   Window smoothing"), 3},
        {QStringLiteral("   Linear regression"), 7},
        {QStringLiteral("   Exponential regression"), 8},
        {QStringLiteral("   Polynomial regression"), 9},
        {QStringLiteral("   Weighted mean value"), 10},
        {QStringLiteral("   Cubic spline"), 11},
        {QStringLiteral("   Smoothing cubic spline"), 16},
    };
}

void GetIndexFunctionName(int number, QString &text)
{
    if (number >= 0 && number < IndexFunctionCount)
        text = IndexFunctionName(number);
}

TSeriesMoments SeriesMoments(const std::vector<double> &values)
{
    TSeriesMoments m;
    double sum = 0;
    for (double v : values)
        if (!isMissingRing(v)) {
            sum += v;
            ++m.count;
        }
    if (m.count == 0)
        return m;
    m.mean = sum / m.count;
    if (m.count > 1) {
        double ss = 0;
        for (double v : values)
            if (!isMissingRing(v))
                ss += (v - m.mean) * (v - m.mean);
        m.stdDev = std::sqrt(ss / (m.count - 1));
    }
    return m;
}

TSeriesMoments RawSeriesMoments(const TDendroData &version)
{
    const std::vector<double> &raw = version.BackupData.values();
    int first = 0;
    int last = int(raw.size()) - 1;
    if (version.UseMarker) {
        if (version.FirstValidRing() > 0)
            first = version.FirstValidRing();
        if (version.LastValidRing() > 0)
            last = std::min(last, version.LastValidRing());
    }
    if (first > last)
        return {};
    return SeriesMoments(std::vector<double>(raw.begin() + first, raw.begin() + last + 1));
}

bool ReadWeightNumbers(const QString &text, std::vector<double> &weights, QString &error)
{
    weights.clear();
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // Stored texts carry the decimal comma of the locale they were written in; both
        // separators are read, so a setting moves between systems unchanged.
        QString number = part;
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double w = QLocale::c().toDouble(number, &ok);
        if (!ok || !std::isfinite(w)) {
            error = QStringLiteral("\"%1\" is not a valid weight").arg(part);
            weights.clear();
            return false;
        }
        weights.push_back(w);
    }
    return true;
}

bool ParseWeights(const QString &text, std::vector<double> &weights, QString &error)
{
    if (!ReadWeightNumbers(text, weights, error))
        return false;
    if (weights.empty()) {
        error = QStringLiteral("No weights are given for the weighted moving average");
        return false;
    }
    if (weights.size() % 2 == 0) {
        error = QStringLiteral("The weighted moving average needs an odd number of weights");
        weights.clear();
        return false;
    }
    return true;
}

TIndexResult IndexSeries(const std::vector<double> &raw, const TFilterSetting &setting,
                         const TSeriesMoments &moments)
{
    TIndexResult r = compute(raw, setting, moments);
    if (r.ok &&
        !std::all_of(r.values.begin(), r.values.end(), [](double v) { return std::isfinite(v); }))
        return failure(QStringLiteral("The index function gives no finite values for this series"));
    return r;
}
