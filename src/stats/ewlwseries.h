#pragma once

#include <QList>
#include <QString>

#include <array>
#include <functional>

class IProjectWindow;
class TRecord;

// Earlywood, latewood and their ratio series, derived from records measured with
// earlywood and latewood: each ring holds its total width in Data and the ratio of its
// earlywood to its latewood width in LateWood.

enum class TEWLWKind { Earlywood = 1, Latewood = 2, EWLWFactor = 3, LWEWFactor = 4 };
inline constexpr std::array<TEWLWKind, 4> EWLWKinds{TEWLWKind::Earlywood, TEWLWKind::Latewood,
                                                    TEWLWKind::EWLWFactor,
                                                    TEWLWKind::LWEWFactor};

// "EW Series", "LW Series", "EW/LW Factor Series", "LW/EW Factor Series".
QString EWLWKindName(TEWLWKind kind);

// True when the active version has rings and every ring with a width has a late-wood
// value (a missing ring has none and needs none).
bool HasEWLWData(const TRecord *record);

struct TEWLWWeights
{
    double ew = 1;
    double lw = 1;
};

// Replaces the active version's rings by one derived series: with w the width and f the
// late-wood value of a ring, the earlywood width e = w / (1/f + 1) and the latewood width
// l = w - e; the factor series are lw · (ew · e / l) · 100 and ew · (lw · l / e) · 100.
// A missing ring stays missing in every series. A ring with a width whose late-wood value
// or parts are not above 0, or whose result is not a positive number, fails the whole
// derivation: the version is then left as it was and the result is false. On success the
// series is the version's raw data (an index function cannot restore the total widths
// over it), the late-wood values are 0 and the statistics are recomputed.
bool DeriveSeries(TRecord *record, TEWLWKind kind, const TEWLWWeights &weights);

// One line of the derivation's action log.
struct TLogMessage
{
    int AType = 0;   // 0 error, 1 note, 2 success
    QString AAction; // the key code concerned, or empty
    QString AMessage;
};

struct TEWLWOptions
{
    std::array<bool, 4> create{};          // by kind, in the order of EWLWKinds
    std::array<QString, 4> identification; // version descriptors and key-code parts
    TEWLWWeights weights;
    bool newRecord = false; // else a new version of each original
    bool prefix = false;
    bool suffix = true;
};

// The original of a listed copy and the window of its project; nulls once either is gone.
struct TEWLWSource
{
    TRecord *record = nullptr;
    IProjectWindow *window = nullptr;
};
// The copy's original while its project window still exists and still holds it.
TEWLWSource OriginalOfCopy(const TRecord *copy);

// Derives the chosen series for every listed copy, in list order, on its original: as new
// versions of the original (the version active before stays active) or as new records
// placed right after it in its project's tree. Every result goes to the log. Returns the
// project windows whose records changed.
QList<IProjectWindow *> DeriveEWLWSeries(
    const QList<TRecord *> &copies, const TEWLWOptions &options,
    const std::function<void(const TLogMessage &)> &log,
    const std::function<TEWLWSource(const TRecord *)> &sourceOf = &OriginalOfCopy);
