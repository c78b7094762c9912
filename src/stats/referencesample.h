#pragma once

class TProject;
class TRecord;

// What changing the reference/sample pair needs of the project's window: redrawing,
// scrolling, the Sync window, the companion program and moving a record in time.
class IProjectWindow
{
public:
    virtual ~IProjectWindow() = default;
    virtual void UpdateAll() = 0;
    virtual void MakeVisible(TRecord *record) = 0;
    // True while the record manager's "follow sample" toggle is on.
    virtual bool followSample() const = 0;
    // The record manager's sample-date field.
    virtual void showSampleDate(int year) = 0;
    // The Sync window forgets its sample / reference.
    virtual void syncClearSample() = 0;
    virtual void syncClearReference() = 0;
    // The reference/sample notice for the companion program.
    virtual void sendRefSamNotice() = 0;
    // Moves a record so that its active version ends on the shown year.
    virtual void moveRecordTo(TRecord *record, int date) = 0;
    // Closes the Sync window (after the pair was exchanged).
    virtual void closeSync() {}
    // True when the record's node is checked (a member of a dynamic mean value).
    virtual bool isCheckedMember(const TRecord *record) const = 0;
    // True when the record counts in a group's dynamic mean value: its node is checked
    // and the group above it has a mean value.
    virtual bool isMeanValueMember(const TRecord *record) const { return isCheckedMember(record); }
};

// The four operations that change a project's reference and sample. The two are never
// the same record; a sample remembers where it started (OriginalDate), and a dated
// sample whose date changed keeps its new date only when the user says so.
void SetProjectSample(TProject &project, IProjectWindow &window, TRecord *record);
void ClearProjectSample(TProject &project, IProjectWindow &window, bool askKeepDate);
void SetProjectReference(TProject &project, IProjectWindow &window, TRecord *record);
void ClearProjectReference(TProject &project, IProjectWindow &window);
// The record manager's exchange of reference and sample.
void ExchangeReferenceAndSample(TProject &project, IProjectWindow &window);
