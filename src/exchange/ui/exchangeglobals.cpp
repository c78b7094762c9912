/*
 * Links the exchange code to program-wide state: a snapshot of the current settings, and one
 * process-wide slot for the function that opens the record editor.
 */
#include "exchange/ui/exchangeglobals.h"

#include "model/globals.h"

TExchangeSettings CurrentExchangeSettings()
{
    TExchangeSettings settings;
    // Values are copied at call time; a settings change later is not seen by a settings object
    // already taken.
    settings.UseYearZero = Globals().Settings.UseYearZero;
    settings.WeiserMinimalReplication = Globals().Settings.clampedWeiserMinimalReplication();
    return settings;
}

namespace {

// A function-local static, built on first use; it holds an empty function until
// SetRecordEditorOpener is called.
TRecordEditorOpener &recordEditorOpenerSlot()
{
    static TRecordEditorOpener opener;
    return opener;
}

} // namespace

void SetRecordEditorOpener(TRecordEditorOpener opener)
{
    recordEditorOpenerSlot() = std::move(opener);
}

const TRecordEditorOpener &RecordEditorOpener()
{
    return recordEditorOpenerSlot();
}
