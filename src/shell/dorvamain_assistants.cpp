// The main window's "&Assistants" menu: the tool windows that work on the active project
// window, with their enabling rules.
#include "shell/dorvamain.h"

#include "base/questions.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/missingringswindow.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

void TF_DORVAMain::createAssistantsMenu()
{
    MI_Assistants = menuBar()->addMenu(QStringLiteral("&Assistants"));
    MI_Assistants->setObjectName(QStringLiteral("MI_Assistants"));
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
    connect(MI_Assistants, &QMenu::aboutToShow, this, &TF_DORVAMain::updateAssistantActions);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TF_DORVAMain::updateAssistantActions);
    updateAssistantActions();
}

QAction *TF_DORVAMain::assistantAction(const QString &name) const
{
    return MI_Assistants ? MI_Assistants->findChild<QAction *>(name) : nullptr;
}

void TF_DORVAMain::updateAssistantActions()
{
    TF_Project *p = ActiveProjectForm();
    TF_RecordManager *rm = p ? p->RecMan : nullptr;
    if (QAction *a = assistantAction(QStringLiteral("A_CGMV")))
        a->setEnabled(p != nullptr);
    if (QAction *a = assistantAction(QStringLiteral("A_QualAss"))) {
        if (rm)
            rm->AM_RecManUpdate();
        a->setEnabled(rm && rm->action(QStringLiteral("A_QualAss"))->isVisible());
    }
    if (QAction *a = assistantAction(QStringLiteral("A_EditMissingRings")))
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
    cgmv->show();
    cgmv->SetGroup(p, p->CurrentGroup);
    cgmv->raise();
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
        Questions().error(QStringLiteral("One or more of the selected records is currently being "
                                         "edited.\r\nPlease close all editors before proceeding!"));
        return;
    }
    editor->setProject(p);
    editor->show();
    editor->raise();
}
