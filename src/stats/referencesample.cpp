/*
 * Assigns and clears a project's sample and reference records and keeps the window informed.
 * Before a record takes a role, it is cleared from the other role and the role's previous holder
 * is cleared, so the two roles never hold the same record. Choosing the record that already holds
 * a role clears that role. A new sample stores its current date as OriginalDate, and clearing it
 * settles that value against its date, for dated samples with a question to the user. Every change
 * ends with sendRefSamNotice.
 */
#include "stats/referencesample.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"

namespace {

// The warning with its "Show warning again?" box; the setting follows the box.
void warnOnce(bool &setting, const QString &text)
{
    // A false setting means the user has turned this warning off, so nothing is shown.
    if (!setting)
        return;
    const TCheckedAnswer a = Questions().warningWithCheckBox(
        QStringLiteral("Warning"), text, QStringLiteral("Show warning again?"));
    // Unticking the box stores false, and later calls return at once.
    setting = a.checked;
}

} // namespace

void SetProjectSample(TProject &project, IProjectWindow &window, TRecord *record)
{
    if (!record)
        return;
    // Choosing the current sample again deselects it.
    if (record == project.Sample) {
        ClearProjectSample(project, window, true);
        return;
    }
    if (record == project.Reference)
        ClearProjectReference(project, window);
    // The old sample is cleared first so that its date is settled before a new one is taken.
    if (project.Sample)
        ClearProjectSample(project, window, true);

    TGlobalSettings &s = Globals().Settings;
    // Both warnings only inform: the record becomes the sample anyway.
    if (record->DData()->Dated)
        warnOnce(s.WarnOnDatedSelected,
                 QStringLiteral("This record is dated and cannot be moved!"));
    if (window.isMeanValueMember(record))
        warnOnce(s.WarnOnCheckedSelected,
                 QStringLiteral("This record is member of a dynamic mean value and cannot "
                                "be moved!"));

    project.Sample = record;
    // ClearProjectSample compares the date against this value to see whether the sample was moved.
    record->DData()->OriginalDate = record->DData()->Date();
    window.showSampleDate(record->DData()->OriginalDate);
    if (window.followSample())
        window.MakeVisible(record);
    window.sendRefSamNotice();
}

void ClearProjectSample(TProject &project, IProjectWindow &window, bool askKeepDate)
{
    bool changed = false;
    if (TRecord *sample = project.Sample) {
        TDendroData *d = sample->DData();
        const int date = d->Date();
        const int offsetBefore = d->Offset;
        const int originalBefore = d->OriginalDate;
        // A sample that is not dated simply takes its current date as its new original.
        if (!d->Dated) {
            d->OriginalDate = date;
        } else if (Globals().Settings.AskForSampleDate && askKeepDate &&
                   date != d->OriginalDate) {
            // Asked only when the setting is on, the caller allows it and the date differs: with
            // original 1500 and date 1512, answering No calls SetDate(1500).
            const QString question = QStringLiteral("The date of record ") + sample->Keycode +
                                     QStringLiteral(" was changed!\nOriginal Date: ") +
                                     QString::number(d->OriginalDate) +
                                     QStringLiteral("\nNew Date: ") + QString::number(date) +
                                     QStringLiteral("\n\nKeep new date?");
            if (Questions().confirm(question))
                d->OriginalDate = date;
            else
                d->SetDate(d->OriginalDate); // moving leaves dated records alone; No restores it
        } else {
            d->OriginalDate = date;
        }
        // A date kept or a sample moved back is saved with the project.
        changed = d->Offset != offsetBefore || d->OriginalDate != originalBefore;
    }
    project.Sample = nullptr;
    window.syncClearSample();
    // Only a changed offset or original date goes through projectChanged; otherwise the window is
    // just updated.
    if (changed)
        window.projectChanged();
    else
        window.UpdateAll();
    window.sendRefSamNotice();
}

void SetProjectReference(TProject &project, IProjectWindow &window, TRecord *record)
{
    if (!record)
        return;
    if (record == project.Reference) {
        ClearProjectReference(project, window);
        return;
    }
    // A sample chosen as reference first gives up the sample role.
    if (record == project.Sample)
        ClearProjectSample(project, window, true);
    if (project.Reference)
        ClearProjectReference(project, window);
    project.Reference = record;
    window.UpdateAll();
    window.sendRefSamNotice();
}

void ClearProjectReference(TProject &project, IProjectWindow &window)
{
    project.Reference = nullptr;
    window.syncClearReference();
    window.UpdateAll();
    window.sendRefSamNotice();
}

void ExchangeReferenceAndSample(TProject &project, IProjectWindow &window)
{
    TRecord *reference = project.Reference;
    TRecord *sample = project.Sample;
    if (reference && sample) {
        // With askKeepDate false no question is asked, and a dated sample keeps whatever date it
        // now has.
        ClearProjectSample(project, window, false);
        ClearProjectReference(project, window);
        SetProjectSample(project, window, reference);
        SetProjectReference(project, window, sample);
        // closeSync is called only when the two records have swapped places.
        window.closeSync();
    } else if (reference) {
        // With only one role filled, the record moves to the other role and its old role stays
        // empty.
        ClearProjectReference(project, window);
        SetProjectSample(project, window, reference);
    } else if (sample) {
        ClearProjectSample(project, window, false);
        SetProjectReference(project, window, sample);
    }
}
