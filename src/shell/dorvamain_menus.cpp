// The main window's "&Edit" and "&Assistants" menus with their enabling rules.
#include "shell/dorvamain.h"

#include "base/questions.h"
#include "model/project.h"
#include "widgets/dialogparent.h"
#include "stats/ui/ewlwwindow.h"
#include "workspace/projectdatamanager.h"
#include "workspace/projecteditor.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// The one earlywood/latewood window of the run, while it is open.
QPointer<TF_EWLW> &ewlwWindow()
{
    static QPointer<TF_EWLW> window;
    return window;
}

} // namespace

void TF_DORVAMain::createEditMenu()
{
    MI_Edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    MI_Edit->setObjectName(QStringLiteral("MI_Edit"));
    addSearchActions(MI_Edit);
    QAction *transform = MI_Edit->addAction(QStringLiteral("Tr&ansform records"));
    transform->setObjectName(QStringLiteral("A_TransformRecords"));
    connect(transform, &QAction::triggered, this, [this] {
        if (TF_Project *p = ActiveProjectForm(); p && p->RecMan)
            p->RecMan->trigger(QStringLiteral("A_Index"));
    });
    QAction *editProject = MI_Edit->addAction(QStringLiteral("Edi&t project"));
    editProject->setObjectName(QStringLiteral("A_EditProject"));
    connect(editProject, &QAction::triggered, this, [this] {
        if (TF_Project *p = ActiveProjectForm())
            p->showProjectEditor();
    });
    TF_EditProject::SaveProjectAs() = [this](IProjectWindow *window) {
        if (auto *p = dynamic_cast<TF_Project *>(window); p && !p->Project()->Locked)
            SaveProjectAs(p);
    };
}

void TF_DORVAMain::createAssistantsMenu()
{
    QMenu *windows = mainMenu("MI_Window", QStringLiteral("&Window"));
    QAction *manage = windows->addAction(QStringLiteral("M&anage project data"));
    manage->setObjectName(QStringLiteral("A_RecComm"));
    connect(manage, &QAction::triggered, this, [this] {
        TF_Project *p = ActiveProjectForm();
        if (!p)
            return;
        TF_ProcComm window(p, DialogParent(this));
        PrepareDialog(&window);
        window.exec();
    });
    MI_Assistants = menuBar()->addMenu(QStringLiteral("&Assistants"));
    MI_Assistants->setObjectName(QStringLiteral("MI_Assistants"));
    addCheckAssistants();
    QAction *ewlw = MI_Assistants->addAction(QStringLiteral("D&erive Early/Latewood series"));
    ewlw->setObjectName(QStringLiteral("A_DeriveEWLW"));
    connect(ewlw, &QAction::triggered, this, &TF_DORVAMain::A_DeriveEWLWExecute);
    addMonitoringAction(MI_Assistants);
}

void TF_DORVAMain::AM_MainUpdate()
{
    // Some commands follow the active record manager's own.
    TF_Project *p = ActiveProjectForm();
    if (p && p->RecMan)
        p->RecMan->AM_RecManUpdate();
    if (QAction *a = ruleAction(QStringLiteral("A_TransformRecords"))) {
        const QAction *index = p && p->RecMan ? p->RecMan->action(QStringLiteral("A_Index")) : nullptr;
        a->setEnabled(index && index->isEnabled());
    }
    applyMainActionRules();
    updateCheckAssistants();
    updateSearchActions();
    updateMeasuringActions();
}

void TF_DORVAMain::A_DeriveEWLWExecute()
{
    TF_Project *p = ActiveProjectForm();
    if (!p)
        return;
    if (p->multiSyncWindow()) {
        Questions().information(
            QStringLiteral("Please close the MultiSync assistant before using this assistant!"));
        return;
    }
    if (p->RecMan && p->RecMan->CheckIfEditorIsOpenedOnSelected()) {
        Questions().information(EditorOpenWarning());
        return;
    }
    QPointer<TF_EWLW> &window = ewlwWindow();
    if (!window) {
        window = new TF_EWLW(this);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->setProjectWindow(p);
    window->show();
    window->raise();
    window->activateWindow();
}
