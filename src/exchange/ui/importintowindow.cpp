#include "exchange/ui/importintowindow.h"

#include "base/questions.h"
#include "model/graphsettings.h"
#include "model/project.h"
#include "model/windowinterfaces.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>

namespace {

// Whether a pane shows the records in rows (stacked or as bars): scrolling to a record
// there needs the rows of the records, which drawing gives them.
bool panesInRows(const TProject &project)
{
    return std::any_of(project.Graphs.begin(), project.Graphs.end(),
                       [](const TGraphSettings &g) { return g.GraphType == 1 || g.GraphType == 2; });
}

} // namespace

TRecordImportResult ImportIntoWindow(IProjectWindow &target,
                                     const std::vector<const TRecord *> &sources,
                                     TRecordImport import, IProgress &progress)
{
    // The project window may go while questions and progress let events run.
    QObject *targetObject = dynamic_cast<QObject *>(&target);
    const QPointer<QObject> guard(targetObject);
    const auto targetAlive = [&guard, targetObject] { return !targetObject || !guard.isNull(); };
    import.keepGoing = [&targetAlive] {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return targetAlive();
    };
    TRecordImportResult result = ImportRecords(target, sources, import, Questions(), progress);
    if (!targetAlive()) {
        result.targetGone = true;
        return result;
    }
    if (result.imported > 0) {
        // The close question asks only for changed projects; imported records count. The
        // panes are drawn below, once.
        target.announceTreeChange();
        target.projectChanged(TProjectChange::withoutRedraw());
        // Drawing gives the new records their rows, which stacked panes scroll to; panes
        // that only move in time are drawn once, below (each drawing paints every record).
        if (panesInRows(*target.Project()))
            target.Draw();
        target.MakeVisible(result.earliest);
    }
    target.Draw();
    return result;
}
