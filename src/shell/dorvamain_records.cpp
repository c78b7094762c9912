// The main window's record commands on the "&Edit" menu: new records and header templates.
#include "shell/dorvamain.h"

#include "model/newrecord.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/createrecorddialog.h"
#include "widgets/dialogparent.h"
#include "widgets/sharedwindows.h"
#include "workspace/headertemplatesdialog.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>

#include <chrono>
#include <random>

void TF_DORVAMain::createRecordActions()
{
    if (!ExecDialog) {
        ExecDialog = [](QDialog *dialog) {
            PrepareDialog(dialog);
            return dialog->exec();
        };
    }
    const auto add = [this](const char *name, const char *caption, auto run) {
        QAction *a = MI_Edit->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
    };
    add("A_EditHeaderTemplates", "Edit &Header templates",
        [this] { A_EditHeaderTemplatesExecute(); });
    add("A_CreateRecord", "C&reate record with random data", [this] { A_CreateRecordExecute(); });
    add("A_CreateEmptyRecord", "Create rec&ord manually", [this] { A_CreateEmptyRecordExecute(); });
}

void TF_DORVAMain::placeNewRecord(TF_Project *project, std::unique_ptr<TRecord> record, bool edit)
{
    TRecord *added = record.get();
    project->AddItem(project->Project()->Tree().GetInsertionPoint(), std::move(record));
    TF_RecordManager *recMan = project->RecMan;
    if (recMan)
        recMan->SelectNodeByRecord(added, true, true);
    project->projectChanged();
    if (edit && recMan)
        recMan->trigger(QStringLiteral("A_Properties"));
}

void TF_DORVAMain::A_CreateEmptyRecordExecute()
{
    if (TF_Project *project = ActiveProjectForm())
        placeNewRecord(project, NewEmptyRecord(), true);
}

void TF_DORVAMain::A_CreateRecordExecute()
{
    TF_Project *project = ActiveProjectForm();
    if (!project)
        return;
    std::unique_ptr<TF_CreateRecord> own;
    TF_CreateRecord *dialog = SharedWindowOrOwn(QStringLiteral("F_CreateRecord"), this, own);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    std::mt19937 generator(
        std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    placeNewRecord(project, NewRecordWithData(dialog->data(), generator),
                   dialog->CB_EditAfter->isChecked());
}

void TF_DORVAMain::A_EditHeaderTemplatesExecute()
{
    std::unique_ptr<TF_EditHeaderTemplates> own;
    TF_EditHeaderTemplates *editor =
        SharedWindowOrOwn(QStringLiteral("F_EditHeaderTemplates"), this, own);
    editor->Tag = 0;
    ExecDialog(editor);
}
