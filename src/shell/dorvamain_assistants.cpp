// The main window's group-mean check, segmented correlation and missing-ring actions of
// the "&Assistants" menu, with their enabling rules.
#include "shell/dorvamain.h"

#include "base/questions.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/missingringswindow.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TF_DORVAMain::addCheckAssistants()
{
    const auto add = [this](const char *name, const QString &caption, auto run) {
        QAction *a = MI_Assistants->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    add("A_CGMV", QStringLiteral("C&heck group mean value"), [this] { A_CGMVExecute(); });
    add("A_QualAss", QStringLiteral("&Segmented correlation"), [this] {
        if (TF_Project *p = ActiveProjectForm(); p && p->RecMan)
            p->RecMan->trigger(QStringLiteral("A_QualAss"));
    });
    add("A_EditMissingRings", QStringLiteral("&Add/Delete missing rings"),
        [this] { A_EditMissingRingsExecute(); });
}

void TF_DORVAMain::updateCheckAssistants()
{
    // The record manager has actions of the same names; only the menu's own are meant.
    const auto menuAction = [this](const QString &name) {
        return MI_Assistants->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
    };
    TF_Project *p = ActiveProjectForm();
    TF_RecordManager *rm = p ? p->RecMan : nullptr;
    if (QAction *a = menuAction(QStringLiteral("A_CGMV")))
        a->setEnabled(p != nullptr);
    if (QAction *a = menuAction(QStringLiteral("A_QualAss"))) {
        // The record manager's rules ran just before (AM_MainUpdate).
        const QAction *own = rm ? rm->action(QStringLiteral("A_QualAss")) : nullptr;
        a->setEnabled(own && own->isVisible() && own->isEnabled());
    }
    if (QAction *a = menuAction(QStringLiteral("A_EditMissingRings")))
        a->setEnabled(rm && !rm->selectedNodes().isEmpty() && !p->multiSyncWindow());
}

void TF_DORVAMain::A_CGMVExecute()
{
    auto *cgmv = SharedWindow<TF_CGMV>(QStringLiteral("F_CGMV"));
    if (!cgmv)
        return;
    if (cgmv->isVisible()) {
        cgmv->hide();
        return;
    }
    TF_Project *p = ActiveProjectForm();
    if (!p)
        return;
    ShowActivated(cgmv);
    cgmv->SetGroup(p, p->CurrentGroup);
}

void TF_DORVAMain::A_EditMissingRingsExecute()
{
    TF_Project *p = ActiveProjectForm();
    auto *editor = SharedWindow<TF_MissingRings>(QStringLiteral("F_MissingRings"));
    if (!p || !editor)
        return;
    if (p->multiSyncWindow()) {
        Questions().error(
            QStringLiteral("Please close the MultiSync assistant before editing missing rings!"));
        return;
    }
    if (editor->isVisible()) {
        Questions().error(
            QStringLiteral("The Edit missing rings assistant can only be opened once!"));
        return;
    }
    if (p->RecMan && p->RecMan->CheckIfEditorIsOpenedOnSelected()) {
        Questions().error(EditorOpenWarning());
        return;
    }
    editor->setProject(p);
    ShowActivated(editor);
}
