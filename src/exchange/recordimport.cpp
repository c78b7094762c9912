/*
 * Copies the given records into the target project at the tree's insertion point, asking about
 * duplicate key codes, giving each copy a GUID the project does not yet hold, and reporting
 * progress. The TRecordImport settings steer it: callbacks prepare each copy and add a header
 * line, keepGoing tells whether the target still exists, and remembered carries a ticked answer
 * across calls. The result counts the imported records, points to the one with the smallest
 * offset, and tells whether a lost target or a cancel answer stopped the loop.
 */
#include "exchange/recordimport.h"

#include "base/progress.h"
#include "base/questions.h"
#include "exchange/qrvrecords.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/windowinterfaces.h"

#include <QSet>
#include <QStringList>

#include <memory>

TRecordImportResult ImportRecords(IProjectWindow &target, const std::vector<const TRecord *> &sources,
                                  const TRecordImport &import, IQuestions &questions,
                                  IProgress &progress)
{
    TRecordImportResult result;
    TRecordTree &tree = target.Project()->Tree();
    QStringList keycodes;
    // Key codes are read once; copies made here count as duplicates of later sources only when
    // keycodesGrow appends them.
    tree.GetKeycodeList(&keycodes);
    TTreeNode *insertion = tree.GetInsertionPoint();
    // Records are found by their GUID: a copy whose GUID the project already holds (the
    // same preview record loaded again) gets a new one.
    QSet<QString> guids;
    // The set grows with each copy below, so two sources sharing a GUID in one import still end up
    // with different GUIDs.
    for (const TRecord *r : tree.allRecords())
        guids.insert(r->GUID);
    const auto keepGoing = [&import] { return !import.keepGoing || import.keepGoing(); };

    progress.Reset(import.progressTitle, 0, int(sources.size()));
    // The answer given with "Apply to all future issues" ticked.
    TModalResult thisImport = TModalResult::None;
    // Without import.remembered, a ticked answer lasts only for this call.
    TModalResult &remembered = import.remembered ? *import.remembered : thisImport;
    int position = 0;
    for (const TRecord *source : sources) {
        // A source counts as Yes unless askDuplicates finds its key code; a remembered answer is
        // then reused without asking.
        TModalResult answer = TModalResult::Yes;
        if (import.askDuplicates && keycodes.contains(source->Keycode)) {
            if (remembered != TModalResult::None) {
                answer = remembered;
            } else {
                TYesNoDaRequest question;
                question.message =
                    QStringLiteral("A record with the keycode %1 already exists!").arg(source->Keycode);
                question.b1Caption = QStringLiteral("Load anyway");
                question.b2Caption = QStringLiteral("Skip record");
                question.b3Caption = QStringLiteral("Cancel");
                question.checkCaption = QStringLiteral("Apply to all future issues");
                const TCheckedAnswer reply = questions.yesNoDa(question);
                answer = reply.result;
                if (reply.checked)
                    remembered = answer;
                // keepGoing is checked right after the question, so the loop stops before touching
                // a target that went away while the question was open.
                if (!keepGoing()) {
                    result.targetGone = true;
                    break;
                }
            }
        }
        if (answer == TModalResult::Yes) {
            auto record = std::make_unique<TRecord>();
            // Its statistics once, below, from the values as they are imported.
            AssignRecord(source, record.get(), CopyStatistics::LeaveToCaller);
            // A preview's record may hold its values alone: the copy is made whole (the
            // preview stays as small as it is).
            for (const auto &version : record->DataList)
                version->completeLists();
            // prepare runs before the header line and GUID checks, so header and GUID changes it
            // makes are what those steps read.
            if (import.prepare)
                import.prepare(*source, *record);
            // headerLine wins over headerKey; with neither, no line is added.
            if (import.headerLine)
                record->Header.append(import.headerLine(*source));
            else if (!import.headerKey.isEmpty())
                record->Header.append(import.headerKey + QLatin1Char('=') + import.path);
            // Only a GUID already held, or given earlier in this import, is changed; every other
            // copy keeps the source's GUID.
            if (guids.contains(record->GUID)) {
                // A record of a companion project file's path keeps the path it can be read
                // again from.
                if (!GetHeaderValue(record->Header, QStringLiteral("QRV4_Path")).isEmpty())
                    LinkQRVRecordToPath(*record, record->GUID, [&guids](const QString &guid) {
                        return guids.contains(guid);
                    });
                else
                    record->GUID.clear();
            }
            // This gives a GUID to a copy whose GUID was cleared above or that never had one.
            EnsureRecordGUID(record.get());
            guids.insert(record->GUID);
            RecalcStatistics(record.get());
            // On equal offsets the first copy stays as earliest.
            if (!result.earliest || record->DData()->Offset < result.earliest->DData()->Offset)
                result.earliest = record.get();
            if (import.keycodesGrow)
                keycodes.append(record->Keycode);
            // The pointer stored in result.earliest was taken before the move and refers to the
            // item the target now holds.
            target.AddItem(insertion, std::move(record), false);
            ++result.imported;
        } else if (answer != TModalResult::No) {
            result.readAgain = true;
            break;
        }
        ++position;
        // progressFormat takes the count of sources handled so far as its %1.
        if (import.progressFormat.isEmpty())
            progress.Step(1);
        else
            progress.StepInfo(QStringLiteral("\r\n") + import.progressFormat.arg(position), 1);
        if (!keepGoing()) {
            result.targetGone = true;
            break;
        }
        // The cancel question is asked only when the progress Tag is nonzero. Stopping here leaves
        // targetGone and readAgain false.
        if (progress.Tag() != 0 &&
            CancelRequested(progress, questions, QStringLiteral("Cancel importing data?")))
            break;
    }
    // Finish runs after every way out of the loop.
    progress.Finish();
    return result;
}
