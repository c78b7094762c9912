#pragma once

#include "model/windowinterfaces.h"

class TProject;
class TRecord;


// The four operations that change a project's reference and sample. The two are never
// the same record; a sample remembers where it started (OriginalDate), and a dated
// sample whose date changed keeps its new date only when the user says so.
void SetProjectSample(TProject &project, IProjectWindow &window, TRecord *record);
void ClearProjectSample(TProject &project, IProjectWindow &window, bool askKeepDate);
void SetProjectReference(TProject &project, IProjectWindow &window, TRecord *record);
void ClearProjectReference(TProject &project, IProjectWindow &window);
// The record manager's exchange of reference and sample.
void ExchangeReferenceAndSample(TProject &project, IProjectWindow &window);
