#pragma once

#include "exchange/recordimport.h"

#include <vector>

class IProgress;
class IProjectWindow;
class TRecord;

// Imports copies of the records into the project window as the import windows do: events
// run between records (the window may close meanwhile, which ends the import), and the
// window then shows what came in: the project is marked changed, the record tree and the
// panes follow, and the panes scroll to the earliest new record.
TRecordImportResult ImportIntoWindow(IProjectWindow &target,
                                     const std::vector<const TRecord *> &sources,
                                     TRecordImport import, IProgress &progress);
