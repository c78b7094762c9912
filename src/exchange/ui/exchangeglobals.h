#pragma once

#include "exchange/exchangesettings.h"

#include <functional>

class IProjectWindow;
class TRecord;

// The exchange settings as the program's global settings have them now.
TExchangeSettings CurrentExchangeSettings();

// How the import windows open the record editor on a record: the whole record, or only
// its header (the header template of a WinDendro import).
enum class TRecordEditorMode { Whole, HeaderOnly };

// Opens the record editor modally on the record for the project window; true when it was
// closed with OK. The program sets it once at start; while none is set the import windows
// offer no editing of headers.
using TRecordEditorOpener =
    std::function<bool(TRecord &record, IProjectWindow *project, TRecordEditorMode mode)>;
void SetRecordEditorOpener(TRecordEditorOpener opener);
const TRecordEditorOpener &RecordEditorOpener();
