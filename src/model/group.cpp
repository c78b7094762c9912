/*
 * Each group owns its mean-value record from construction on, linked back to the group and marked
 * as a mean, with the kind of mean taken from the program's default setting; CopyGroupProperties
 * duplicates the editable fields into another group without the record or its tree position.
 */
#include "model/group.h"

#include "model/globals.h"
#include "model/record.h"
#include "model/recordtools.h"

TGroup::TGroup()
    : Color(Globals().ProgramColors[0]), MeanValue(std::make_unique<TRecord>())
{
    MeanValue->Group = this;
    MeanValue->IsMeanValue = true;
    MeanValue->Keycode = MakeKeycode();
    EnsureRecordGUID(MeanValue.get());
    // A setting of 2 makes the mean a chronology and 3 a median; 1 or any other value leaves both
    // flags false, which is a plain mean.
    switch (Globals().Settings.DefaultMeanvalueType) {
    case 1:
        break;
    case 2:
        IsChrono = true;
        break;
    case 3:
        IsMedian = true;
        break;
    default:
        break;
    }
}

TGroup::~TGroup() = default;

QString TGroup::MakeKeycode()
{
    // A stored MVKeycode is written into the mean record before anything is returned, so each call
    // also brings the record back in line with the group.
    if (!MVKeycode.isEmpty())
        MeanValue->Keycode = MVKeycode;
    if (!MeanValue->Keycode.isEmpty())
        return MeanValue->Keycode;
    return Name;
}

void CopyGroupProperties(const TGroup *source, TGroup *target)
{
    target->Name = source->Name;
    target->Notes = source->Notes;
    target->MVKeycode = source->MVKeycode;
    target->MVSpecies = source->MVSpecies;
    target->GUID = source->GUID;
    target->Visible = source->Visible;
    target->Fixed = source->Fixed;
    target->Locked = source->Locked;
    target->Checked = source->Checked;
    target->IsChrono = source->IsChrono;
    target->UseColor = source->UseColor;
    target->HasMeanValue = source->HasMeanValue;
    target->MeanInfo = source->MeanInfo;
    target->IsMedian = source->IsMedian;
    target->Color = source->Color;
    target->Quality = source->Quality;
    target->Info = source->Info;
    // The GUID is copied as well, so source and target share it; fields not assigned here, such as
    // Owner or the mean record, keep the target's own values.
    target->Node = nullptr;
}
