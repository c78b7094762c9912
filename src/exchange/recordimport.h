#pragma once

#include "base/questions.h"

#include <QString>

#include <functional>
#include <vector>

class IProgress;
class IProjectWindow;
class IQuestions;
class TRecord;

// One import of records read from a file into a project.
struct TRecordImport
{
    // The file they come from; each copy gets the header line "<headerKey>=<path>" (none
    // without a key).
    QString path;
    QString headerKey;      // "Import_FH"
    // Whether a key code the project already holds asks what to do (else it is loaded).
    bool askDuplicates = true;
    // A record imported here counts at once as one the project holds, so that a later one
    // with its key code asks too; else only the key codes the project held before count.
    bool keycodesGrow = false;
    QString progressTitle;  // first line of the progress window
    QString progressFormat; // its count line, %1 the count
    // Called for each copy after the source was copied into it.
    std::function<void(const TRecord &source, TRecord &copy)> prepare;
    // The header line of each copy, when it is more than "<headerKey>=<path>".
    std::function<QString(const TRecord &source)> headerLine;
    // Where the answer given with "Apply to all future issues" is kept when it is to last
    // beyond this import (for the life of a window); else it lasts for this import.
    TModalResult *remembered = nullptr;
    // Lets the user interface breathe between records; false when the target window went
    // away meanwhile (the import stops).
    std::function<bool()> keepGoing;
};

struct TRecordImportResult
{
    int imported = 0;
    // The imported record that starts first: the panes go there afterwards.
    TRecord *earliest = nullptr;
    // The user chose "Cancel" at a duplicate key code: the preview should be read again.
    bool readAgain = false;
    // The target window went away while the import ran.
    bool targetGone = false;
};

// Adds copies of the source records to the project window's record tree at its insertion
// point, in order. A key code the project already holds asks "Load anyway" / "Skip record"
// / "Cancel", with "Apply to all future issues" for the rest of this import. Each copy gets
// a GUID (a new one when the project already holds the source's) and fresh statistics.
// The progress can be cancelled between records (after asking "Cancel importing data?").
// The caller marks the project changed and redraws.
TRecordImportResult ImportRecords(IProjectWindow &target, const std::vector<const TRecord *> &sources,
                                  const TRecordImport &import, IQuestions &questions,
                                  IProgress &progress);
