// The main window's record search, header replace, cut and monitoring actions.
#include "shell/dorvamain.h"

#include "base/questions.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/ui/monitoringwindow.h"
#include "widgets/dialogparent.h"
#include "widgets/toolwindowkeys.h"
#include "workspace/cutrecorddialog.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "workspace/searchrecordswindow.h"
#include "workspace/searchreplacedialog.h"

#include <QAction>
#include <QMenu>

void TF_DORVAMain::addSearchActions(QMenu *edit)
{
    const auto add = [this, edit](const char *name, const QString &caption, auto slot) {
        QAction *a = edit->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    add("A_SearchRecords", QStringLiteral("&Find records"), [this] { A_SearchRecordsExecute(); });
    add("A_SearchReplace", QStringLiteral("&Search and replace header values"),
        [this] { A_SearchReplaceExecute(); });
    add("A_CutRecord", QStringLiteral("&Cut record"), [this] { A_CutRecordExecute(); });
}

void TF_DORVAMain::addMonitoringAction(QMenu *assistants)
{
    QAction *a = assistants->addAction(QStringLiteral("M&onitor statistical tests"));
    a->setObjectName(QStringLiteral("A_Monitoring"));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this](bool checked) {
        // Unticking leaves the window open: the tick follows the window again at the
        // next update of the rules.
        if (!checked)
            return;
        ShowActivated(MonitoringWindow());
    });
}

void TF_DORVAMain::updateSearchActions()
{
    // Their enabling follows the main window's table of rules; only the check mark is left.
    if (QAction *a = ruleAction(QStringLiteral("A_Monitoring")))
        a->setChecked(MonitoringWindow()->isVisible());
}

void TF_DORVAMain::A_SearchRecordsExecute()
{
    OpenSearchRecords(ActiveProjectForm());
}

void TF_DORVAMain::A_SearchReplaceExecute()
{
    TF_Project *p = ActiveProjectForm();
    if (!p)
        return;
    TF_SearchRecords *search = SearchRecordsWindow();
    if (search->isVisible()) {
        search->A_SearchReplaceExecute();
        return;
    }
    // An open editor holds the old values and would write them back over the replacement.
    if (p->HasOpenEditors && p->HasOpenEditors()) {
        const TDialogCaller caller(this);
        Questions().warning(QStringLiteral("Please close all editor windows before proceeding!"));
        return;
    }
    TF_SearchReplace dialog(this, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    p->SearchReplace(dialog.fieldName(), dialog.E_Search->text(), dialog.E_Replace->text(),
                     dialog.caseSensitive(), dialog.selectedOnly(), dialog.dontCare());
}

void TF_DORVAMain::A_CutRecordExecute()
{
    TF_Project *p = ActiveProjectForm();
    if (!p || !p->RecMan)
        return;
    const QList<TTreeNode *> selection = p->RecMan->selectedNodes();
    TRecord *record = selection.isEmpty() ? nullptr : GetNodeObjectAs<TRecord>(selection.first());
    if (!record || record->IsMeanValue)
        return;
    if (record->Editor) {
        const TDialogCaller caller(this);
        Questions().information(QStringLiteral("Please close the editor before proceeding!"));
        return;
    }
    TF_CutRecord dialog(p, record, this);
    dialog.exec();
    p->UpdateAll();
}
