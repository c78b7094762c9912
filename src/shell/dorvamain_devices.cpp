// The main window's measuring launchers: the measuring table, the Mitutoyo DMX interface
// and the QuadraCheck QC readout, on the "&Import" menu.
#include "shell/dorvamain.h"

#include "devices/iowarriorchip.h"
#include "devices/ui/mitutoyowindow.h"
#include "devices/ui/quadracheckwindow.h"
#include "devices/ui/vantrelwindow.h"
#include "model/newrecord.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "workspace/projectwindow.h"
#include "workspace/recordeditor.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <memory>

void TF_DORVAMain::createMeasuringActions()
{
    auto *import = menuBar()->findChild<QMenu *>(QStringLiteral("MI_Import"));
    if (!import)
        return;
    const auto make = [this](const char *name, const QString &caption, TMeasuringDevice device) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, device] { MeasureNewRecord(device); });
        return action;
    };
    // The measuring table after the ring-width formats, the serial readouts at the end.
    QAction *vantrel = make("A_Vantrel", QStringLiteral("Vantrel"), TMeasuringDevice::Vantrel);
    const QList<QAction *> entries = import->actions();
    QAction *before = entries.size() > 2 ? entries.at(2) : nullptr;
    import->insertAction(before, vantrel);
    import->addSeparator();
    import->addAction(make("A_Mitutoyo", QStringLiteral("Mituto&yo DMX Serial interface"),
                           TMeasuringDevice::Mitutoyo));
    import->addAction(make("A_QuadraCheck", QStringLiteral("Qu&adraCheck QC Series"),
                           TMeasuringDevice::QuadraCheck));
    connect(import, &QMenu::aboutToShow, this, &TF_DORVAMain::updateMeasuringActions);
}

void TF_DORVAMain::updateMeasuringActions()
{
    // The serial readouts are always offered (they do nothing without a project); the
    // measuring table needs its USB interface's driver support and a project.
    if (QAction *a = ruleAction(QStringLiteral("A_Vantrel")))
        a->setEnabled(CounterInterfaceSupported() && ActiveProjectForm() != nullptr);
}

void TF_DORVAMain::MeasureNewRecord(TMeasuringDevice device)
{
    TF_Project *project = ActiveProjectForm();
    if (!project)
        return;
    std::unique_ptr<TRecord> owned = NewEmptyRecord();
    TRecord *record = owned.get();
    TF_EditRecord *editor =
        TF_EditRecord::Create(project, {record}, TF_EditRecord::HeaderPages, this);
    // A launch given up leaves the project as it found it: changed only when it was.
    const bool wasChanged = project->Changed;
    TTreeNode *node =
        project->AddItem(project->Project()->Tree().GetInsertionPoint(), std::move(owned));
    const auto takeOut = [project, node, wasChanged] {
        if (project->RecMan)
            project->RecMan->TakeOutNodes({node});
        project->Changed = wasChanged;
        project->UpdateAll();
    };
    QPointer<TF_EditRecord> editing(editor);
    const int edited = ExecDialog(editor);
    // Closed, it waits to be freed and until then still holds the record.
    delete editing.data();
    if (edited != QDialog::Accepted) {
        takeOut();
        return;
    }
    project->UpdateAll();
    std::unique_ptr<QDialog> window;
    switch (device) {
    case TMeasuringDevice::Vantrel:
        window = std::make_unique<TF_Vantrel>(project, record, this);
        break;
    case TMeasuringDevice::Mitutoyo:
        window = std::make_unique<TF_Mitutoyo>(project, record, this);
        break;
    case TMeasuringDevice::QuadraCheck:
        window = std::make_unique<TF_QuadraCheck>(project, record, this);
        break;
    }
    const int result = ExecDialog(window.get());
    window.reset();
    if (result != 1) {
        takeOut();
        return;
    }
    if (project->RecMan)
        project->RecMan->SelectNodeByRecord(record, true, true);
    project->UpdateAll();
}
