/*
 * Applies index functions to records. The raw values in BackupData are copied to Data and, when a
 * filter is set, replaced by the indexed series. DoIndexFunction runs over an edit list built by
 * IndexEditList: it writes each record's setting and applies it through ApplyIndexFunction. When
 * that fails, it puts back the state saved before the record was touched.
 */
#include "stats/indexapply.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/indexfunctions.h"

#include <functional>

namespace {

bool showsPreview(int index)
{
    // Only these function numbers fill the preview; other functions leave it as it was.
    return index == 7 || index == 8 || index == 9 || index == 11;
}

// Two versions' settings as the record trees compare them; a version without a function
// counts as function -1 whatever its stored number.
bool sameSetting(const TDendroData *a, const TDendroData *b)
{
    const int ia = a->HasFilter ? a->Filters.FilterIndex : -1;
    const int ib = b->HasFilter ? b->Filters.FilterIndex : -1;
    // Example: two versions without a filter but stored numbers 3 and 5 count as the same
    // function, yet their weights and parameters must still match.
    return a->HasFilter == b->HasFilter && ia == ib && a->Filters.Weigth == b->Filters.Weigth &&
           a->Filters.b1 == b->Filters.b1 && a->Filters.s1 == b->Filters.s1 &&
           a->Filters.s2 == b->Filters.s2 && a->Filters.s3 == b->Filters.s3;
}

// What a failed application puts back.
struct VersionState
{
    int activeData = 0;
    int versionCount = 0;
    bool hasFilter = false;
    TFilterSetting filters;
    std::vector<double> data;
    std::vector<double> backup;
    bool isChrono = false;
};

VersionState saveState(const TRecord *record)
{
    // Only the active version is saved. The version count is saved too, so a copy made later can
    // be dropped again.
    const TDendroData *v = record->DData();
    return {record->ActiveData, record->versionCount(), v->HasFilter,    v->Filters,
            v->Data.values(),   v->BackupData.values(), record->IsChrono};
}

void restoreState(TRecord *record, const VersionState &s)
{
    // Shrinking to the saved count drops a version copy made during the run. ActiveData is set
    // only after this, so it points at the original version again.
    record->DataList.resize(size_t(s.versionCount));
    record->ActiveData = s.activeData;
    TDendroData *v = record->DData();
    v->HasFilter = s.hasFilter;
    v->Filters = s.filters;
    v->Data.values() = s.data;
    v->BackupData.values() = s.backup;
    record->IsChrono = s.isChrono;
}

} // namespace

bool ApplyIndexFunction(TRecord *record, QString *error, QList<QPointF> *preview, QString *note)
{
    if (note)
        note->clear();
    if (!record)
        return false;
    TDendroData *v = record->DData();
    // Data is reset to the raw values first, so a second application never indexes values that are
    // already indexed.
    v->Data.values() = v->BackupData.values();
    bool ok = true;
    // Function 0 counts as none, so Data stays the raw values.
    if (v->HasFilter && v->Filters.FilterIndex != 0) {
        // The statistics the functions scale by are those of the raw values.
        const TIndexResult r =
            IndexSeries(v->BackupData.values(), v->Filters, RawSeriesMoments(*v));
        if (r.ok) {
            v->Data.values() = r.values;
            if (note)
                *note = r.note;
            if (v->Filters.FilterIndex == 2)
                record->IsChrono = false;
            if (preview && showsPreview(v->Filters.FilterIndex)) {
                preview->clear();
                // Each x is the version's offset plus the position, so the curve lines up in
                // internal years with the series.
                for (size_t i = 0; i < r.curve.size(); ++i)
                    preview->append(QPointF(v->Offset + double(i), r.curve[i]));
            }
        } else {
            // The raw values stay; the version must not claim a function it does not hold.
            v->HasFilter = false;
            if (error)
                *error = r.error;
            ok = false;
        }
    }
    // Statistics are recalculated in both outcomes, because Data was reset even when the function
    // failed.
    RecalcStatistics(record);
    return ok;
}

void GetIndexFunctionCode(const TRecord *record, QString &text)
{
    if (!record)
        return;
    const TDendroData *v = record->DData();
    if (!v->HasFilter) {
        text = QString();
        return;
    }
    const QString code = IndexFunctionCode(v->Filters.FilterIndex);
    // A null code means the function number is unknown, and then text keeps its value.
    if (!code.isNull())
        text = code;
}

int GetCommonIndexFunction(const QList<TRecord *> &records)
{
    // Fewer than two records give 0 without looking at any setting, even when the single record
    // has a function.
    if (records.size() < 2)
        return 0;
    const TDendroData *first = records.first()->DData();
    for (qsizetype i = 1; i < records.size(); ++i)
        if (!sameSetting(first, records[i]->DData()))
            return -1;
    return first->HasFilter ? first->Filters.FilterIndex : 0;
}

QList<TRecord *> IndexEditList(const QList<TRecord *> &selected)
{
    QList<TRecord *> list;
    QList<const TRecord *> expanded;
    // A member can be the mean value of a group below: it stands for its own members.
    const std::function<void(TRecord *)> add = [&](TRecord *record) {
        if (!record)
            return;
        if (record->IsMeanValue) {
            if (expanded.contains(record))
                return;
            expanded.append(record);
            for (TRecord *member : std::as_const(record->MemberList))
                add(member);
        } else if (!list.contains(record)) {
            list.append(record);
        }
    };
    for (TRecord *record : selected)
        add(record);
    return list;
}

bool DoIndexFunction(const QList<TRecord *> &editList, const TIndexRun &run, IProgress &progress,
                     IQuestions &questions, QStringList *failures, int *changed)
{
    if (changed)
        *changed = 0;
    // Weights are parsed only for function 10. A refusal returns before progress starts, so no
    // record has changed.
    if (run.Index == 10) {
        std::vector<double> weights;
        QString error;
        if (!ParseWeights(run.Weights, weights, error)) {
            questions.error(error);
            return false;
        }
    }
    QString name;
    GetIndexFunctionName(run.Index, name);
    progress.Reset(QStringLiteral("Applying index function %1").arg(name), 0, int(editList.size()));
    QStringList failed;
    bool finished = true;
    for (TRecord *record : editList) {
        progress.StepInfo(record->Keycode, 1);
        if (CancelRequested(progress, questions,
                            QStringLiteral("Cancel applying index function?"))) {
            finished = false;
            break;
        }
        // Mean values passed in directly are skipped; their members are expected in the list
        // instead.
        if (record->IsMeanValue)
            continue;
        // The state is saved before a version copy is made, so a failure can drop that copy.
        const VersionState before = saveState(record);
        if (run.Permanently && run.CreateVersionCopy && run.Index > 0) {
            record->CreateVersionCopy();
            record->DData()->Descriptor = QStringLiteral("Indexed ") + IndexFunctionCode(run.Index);
        }
        TDendroData *v = record->DData();
        // Numbers of 0 or less clear the filter, but all the parameters are still written.
        v->HasFilter = run.Index > 0;
        v->Filters.FilterIndex = run.Index;
        v->Filters.s1 = run.s1;
        v->Filters.s2 = run.s2;
        v->Filters.b1 = run.b1;
        v->Filters.Weigth = run.Weights;
        if (run.Index < 1) {
            v->Data.values() = v->BackupData.values();
            RecalcStatistics(record);
            if (changed)
                ++*changed;
            continue;
        }
        QString error;
        QString note;
        if (!ApplyIndexFunction(record, &error, nullptr, &note)) {
            // Both the values and the setting go back, and the statistics are recalculated for the
            // restored data.
            restoreState(record, before);
            RecalcStatistics(record);
            failed << QStringLiteral("%1: %2").arg(record->Keycode, error);
            continue;
        }
        if (!note.isEmpty())
            AddLogEntry(TLogType::Notice,
                        QStringLiteral("Index function %1 on %2: %3").arg(name, record->Keycode, note));
        if (run.Permanently) {
            v->HasFilter = false;
            // The indexed values become the new raw values and the filter is dropped, so later
            // functions start from them.
            v->BackupData.values() = v->Data.values();
        }
        if (changed)
            ++*changed;
    }
    progress.Finish();
    // Failures collected so far are reported once, after a cancel as well.
    if (!failed.isEmpty()) {
        for (const QString &line : failed)
            AddLogEntry(TLogType::Error,
                        QStringLiteral("Index function %1 not applied to %2").arg(name, line));
        questions.warning(QStringLiteral("The index function \"%1\" could not be applied to:\n%2")
                              .arg(name, failed.join(QLatin1Char('\n'))));
    }
    if (failures)
        *failures = failed;
    // Only a cancel makes the result false here; failed records alone still give true.
    return finished;
}

void RememberLastFilterSetting(const TIndexRun &run)
{
    TFilterSetting &last = Globals().LastFilterSetting;
    // Only these fields are written; the others, such as s3 and HasFilter, keep their earlier
    // values.
    last.FilterIndex = run.Index;
    last.s1 = run.s1;
    last.s2 = run.s2;
    last.b1 = run.b1;
    last.Weigth = run.Weights;
    last.permanently = run.Permanently;
}
