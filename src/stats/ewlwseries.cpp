/*
 * Derives earlywood, latewood and ratio series from records whose rings carry a total width and a
 * late-wood value. derivedRing computes one ring, and DeriveSeries applies it to a whole active
 * version. DeriveEWLWSeries runs the whole job: for each listed copy it finds the original through
 * sourceOf. It then either adds one version per chosen kind to that original, or adds one new
 * record per kind right after it in the tree. Every outcome goes to the log callback, and each
 * touched project window is notified once at the end.
 */
#include "stats/ewlwseries.h"

#include "model/dendrodata.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/windowinterfaces.h"

#include <QObject>

#include <cmath>
#include <memory>
#include <vector>

namespace {

int kindSlot(TEWLWKind kind)
{
    // The enum starts at 1, so this gives the 0-based slot used in the option arrays: Earlywood 0
    // through LWEWFactor 3.
    return int(kind) - 1;
}

// The derived value of one ring with a width; false when the ring cannot give one.
bool derivedRing(double w, double f, TEWLWKind kind, const TEWLWWeights &weights, double &out)
{
    if (!std::isfinite(w) || !std::isfinite(f) || !(w > 0) || !(f > 0))
        return false;
    // e = w·f/(f+1). With w = 300 and f = 2, e is 200 and l is 100; with both weights at 1, the
    // EW/LW factor is 200 and the LW/EW factor is 50.
    const double e = w / (1 / f + 1);
    const double l = w - e;
    // Both parts are divided by in the factor series; a part of 0 would also read as a
    // missing ring in the earlywood or latewood series.
    if (!(e > 0) || !(l > 0))
        return false;
    switch (kind) {
    case TEWLWKind::Earlywood:
        out = e;
        break;
    case TEWLWKind::Latewood:
        out = l;
        break;
    case TEWLWKind::EWLWFactor:
        out = weights.lw * (weights.ew * e / l) * 100;
        break;
    case TEWLWKind::LWEWFactor:
        out = weights.ew * (weights.lw * l / e) * 100;
        break;
    }
    // A result of 0 (a weight of 0) would turn a measured ring into a missing one.
    return std::isfinite(out) && out > 0;
}

// Puts a node added last among its siblings right behind `after`.
void placeAfter(TRecordTree &tree, TTreeNode *node, const TTreeNode *after)
{
    TTreeNode *parent = node->parent();
    if (!parent || !after || after->parent() != parent)
        return;
    // The row is read before the node is taken out. The node sits after `after`, so removing it
    // does not shift that row.
    const int row = after->row() + 1;
    if (node->row() == row)
        return;
    tree.insertNode(parent, tree.takeNode(node), row);
}

} // namespace

QString EWLWKindName(TEWLWKind kind)
{
    switch (kind) {
    case TEWLWKind::Earlywood:
        return QStringLiteral("EW Series");
    case TEWLWKind::Latewood:
        return QStringLiteral("LW Series");
    case TEWLWKind::EWLWFactor:
        return QStringLiteral("EW/LW Factor Series");
    case TEWLWKind::LWEWFactor:
        return QStringLiteral("LW/EW Factor Series");
    }
    return QString();
}

bool HasEWLWData(const TRecord *record)
{
    if (!record)
        return false;
    const TDendroData *v = record->DData();
    bool any = false;
    for (int i = 0; i < v->length(); ++i) {
        if (isMissingRing(v->Data[i]))
            continue;
        // A single measured ring without a late-wood value rejects the whole record.
        if (v->LateWood[i] == 0)
            return false;
        any = true;
    }
    return any;
}

bool DeriveSeries(TRecord *record, TEWLWKind kind, const TEWLWWeights &weights)
{
    if (!record)
        return false;
    TDendroData *v = record->DData();
    const int n = v->length();
    // Results go into a local list, so a failing ring returns before the version is changed.
    std::vector<double> values(size_t(n), MissingRingValue);
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const double w = v->Data[i];
        if (isMissingRing(w))
            continue;
        if (!derivedRing(w, v->LateWood[i], kind, weights, values[size_t(i)]))
            return false;
        any = true;
    }
    if (!any)
        return false;
    // Both Data and BackupData get the series and LateWood is zeroed, so afterwards HasEWLWData
    // rejects this version.
    v->Data.values() = values;
    v->BackupData.values() = values;
    v->HasFilter = false;
    for (int i = 0; i < n; ++i)
        v->LateWood.PutItem(i, 0);
    RecalcStatistics(record);
    return true;
}

TEWLWSource OriginalOfCopy(const TRecord *copy)
{
    if (!copy || !copy->CopiedFrom || !copy->Project)
        return {};
    auto *window = dynamic_cast<IProjectWindow *>(copy->Project.data());
    if (!window || !window->Project())
        return {};
    // The original may have been deleted since it was dropped; the tree knows.
    if (!window->Project()->Tree().GetNode(copy->CopiedFrom))
        return {};
    return {copy->CopiedFrom, window};
}

QList<IProjectWindow *> DeriveEWLWSeries(const QList<TRecord *> &copies,
                                         const TEWLWOptions &options,
                                         const std::function<void(const TLogMessage &)> &log,
                                         const std::function<TEWLWSource(const TRecord *)> &sourceOf)
{
    QList<IProjectWindow *> changed;
    bool anyKind = false;
    for (bool on : options.create)
        anyKind = anyKind || on;
    if (!anyKind) {
        log({1, QString(), QStringLiteral("Nothing to do. Please select an action and try again!")});
        return changed;
    }
    // Successes are logged as type 2 and failures as type 0, each under the copy's key code.
    const auto report = [&log](const QString &keycode, TEWLWKind kind, bool ok) {
        if (ok)
            log({2, keycode, EWLWKindName(kind) + QStringLiteral(": Ok")});
        else
            log({0, keycode,
                 EWLWKindName(kind) + QStringLiteral(": Error deriving series. Check raw data!")});
    };

    for (const TRecord *copy : copies) {
        if (!HasEWLWData(copy))
            log({0, copy->Keycode,
                 QStringLiteral(
                     "Record does not contain EW/LW information and cannot be processed!")});
        const TEWLWSource source = sourceOf(copy);
        if (!source.record || !source.window) {
            log({0, copy->Keycode,
                 QStringLiteral("The original record is no longer in its project!")});
            continue;
        }
        TRecord *original = source.record;
        // A window is listed once even when several copies come from its project, so it is
        // notified once.
        if (!changed.contains(source.window))
            changed.append(source.window);

        if (!options.newRecord) {
            const int startActive = original->ActiveData;
            for (TEWLWKind kind : EWLWKinds) {
                if (!options.create[size_t(kindSlot(kind))])
                    continue;
                // Each series comes from the version that was active at the start.
                original->ActiveData = startActive;
                original->CreateVersionCopy();
                original->DData()->Descriptor = options.identification[size_t(kindSlot(kind))];
                const bool ok = DeriveSeries(original, kind, options.weights);
                if (!ok) {
                    // Drops the last entry of DataList, the version this kind added, and goes back
                    // to the starting version.
                    original->DataList.pop_back();
                    original->ActiveData = startActive;
                }
                report(copy->Keycode, kind, ok);
            }
            // Leaves the starting version active after all kinds, so the new versions are added
            // but not selected.
            original->ActiveData = startActive;
            continue;
        }

        // The new records follow the original in the order of the kinds.
        TRecordTree &tree = source.window->Project()->Tree();
        TTreeNode *after = tree.GetNode(original);
        for (TEWLWKind kind : EWLWKinds) {
            if (!options.create[size_t(kindSlot(kind))])
                continue;
            const QString &id = options.identification[size_t(kindSlot(kind))];
            auto record = std::make_unique<TRecord>();
            // The new record is filled from the original and its statistics recomputed before the
            // derivation replaces its rings.
            AssignRecord(original, record.get());
            // A record of its own: two records with one GUID would be taken for each other.
            record->GUID = NewGUIDString();
            RecalcStatistics(record.get());
            record->DData()->Descriptor = id;
            const bool ok = DeriveSeries(record.get(), kind, options.weights);
            if (ok) {
                TRecord *added = record.get();
                // AddItem receives the unique_ptr, so `added` keeps a raw pointer for renaming; a
                // failed record is destroyed when `record` leaves scope.
                TTreeNode *node =
                    source.window->AddItem(tree.GetNode(original), std::move(record), false);
                placeAfter(tree, node, after);
                // Each new record becomes the anchor for the next kind, so the records follow the
                // order of EWLWKinds.
                after = node;
                if (options.prefix)
                    added->Keycode = id + added->Keycode;
                // Prefix and suffix are independent; with both set, the identification appears at
                // both ends.
                if (options.suffix)
                    added->Keycode = added->Keycode + id;
            }
            report(copy->Keycode, kind, ok);
        }
    }
    for (IProjectWindow *window : std::as_const(changed)) {
        // Only new records change the tree's structure, but every touched window is told that its
        // project changed.
        if (options.newRecord)
            window->announceTreeChange();
        window->projectChanged();
    }
    return changed;
}
