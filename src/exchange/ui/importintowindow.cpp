#include "exchange/ui/importintowindow.h"

#include "base/questions.h"
#include "model/windowinterfaces.h"

#include <QApplication>
#include <QPointer>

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
    // The close question asks only for changed projects; imported records count.
    target.markChanged();
    target.announceTreeChange();
    // Drawing gives the new records their rows, which the stacked panes scroll to.
    target.Draw();
    target.MakeVisible(result.earliest);
}
target.Draw();
return result;
}
