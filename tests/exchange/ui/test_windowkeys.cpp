// The import and export windows from the keyboard: every button and option carries an Alt
// letter of its own within its window.
#include "exchangeuitestutil.h"

#include "altletterscheck.h"

#include "exchange/ui/assigntoqrvwindow.h"
#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporthemmenhofenwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "exchange/ui/importcatraswindow.h"
#include "exchange/ui/importexcelwindow.h"
#include "exchange/ui/importfhwindow.h"
#include "exchange/ui/importhemmenhofenwindow.h"
#include "exchange/ui/importitrdbwindow.h"
#include "exchange/ui/importqrvwindow.h"
#include "exchange/ui/importrawwindow.h"
#include "exchange/ui/importtellervowindow.h"
#include "exchange/ui/importtridaswindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "exchange/ui/importvdaqwindow.h"
#include "exchange/ui/importwindendrowindow.h"
#include "exchange/ui/multiimportwindow.h"
#include "model/globals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Pairs a name for failure traces with a factory, so each window is built only when its turn in
// the loop comes.
struct Window
{
    const char *name;
    // Returns a new window that the caller owns; the loop wraps it in a unique_ptr.
    std::function<QWidget *()> make;
};

} // namespace

TEST(WindowKeys, EveryButtonOfTheImportAndExportWindowsHasAnAltLetterOfItsOwn)
{
    // Resets the shared global state first, so settings left by earlier tests do not shape the
    // windows built below.
    Globals().reset();
    // Declared outside the loop, so it exists while every window is built and checked.
    exchangeui::Answers answers;
    // There are nineteen windows, imports first and then exports; a new window needs a line here
    // and its header included above.
    const Window windows[] = {
        {"Heidelberg import", [] { return new TF_ImportFH; }},
        {"Tucson import", [] { return new TF_ImportTucson; }},
        {"CATRAS import", [] { return new TF_ImportCatras; }},
        {"WinDendro import", [] { return new TF_ImportWinDendro; }},
        {"Hemmenhofen import", [] { return new TF_ImportHemmenhofen; }},
        {"raw ASCII import", [] { return new TF_ImportRaw; }},
        {"VIASDAQ import", [] { return new TF_ImportVDAQ; }},
        {"spreadsheet import", [] { return new TF_ImportExcel; }},
        {"TRiDaS import", [] { return new TF_ImportTridas; }},
        {"Tellervo import", [] { return new TF_ImportTellervo; }},
        {"data bank import", [] { return new TF_ImportITRDB; }},
        {"QRV import", [] { return new TF_ImportQRV; }},
        {"QRV assignment", [] { return new TF_AssignToQRV; }},
        {"multi-file import", [] { return new TF_MultiImport; }},
        {"Heidelberg export", [] { return new TF_ExportFH; }},
        {"Tucson export", [] { return new TF_ExportTucson; }},
        {"Hemmenhofen export", [] { return new TF_ExportHemmenhofen; }},
        {"spreadsheet export", [] { return new TF_ExportExcel; }},
        {"TRiDaS export", [] { return new TF_ExportTridas; }},
    };
    for (const Window &w : windows) {
        // Adds the window's name to every failure reported in this iteration, so a failure says
        // which window it came from.
        SCOPED_TRACE(w.name);
        // Each window is deleted at the end of its iteration, before the next one is made.
        std::unique_ptr<QWidget> window(w.make());
        // Both checks get a borrowed pointer; ownership stays with the unique_ptr.
        altletters::checkEveryPage(window.get());
        altletters::checkEveryMenu(window.get());
    }
}
