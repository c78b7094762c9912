#include "exchange/ui/assigntoqrvwindow.h"

#include "base/questions.h"
#include "exchange/qrvrecords.h"
#include "exchange/ui/foldertreeview.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/windowinterfaces.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TF_AssignToQRV::TF_AssignToQRV(QWidget *parent)
    : TQRVFileWindow(QStringLiteral("Import QRV measuring files"), parent)
{
    setObjectName(QStringLiteral("F_AssignToQRV"));
    CB_DPI->setText(QStringLiteral("&DPI"));
    LB_Paths = new QListWidget(this);
    LB_Paths->setObjectName(QStringLiteral("LB_Paths"));
    LB_Paths->setMaximumHeight(120);
    rightLayout()->insertWidget(1, LB_Paths);
    BB_Assign = new QPushButton(QStringLiteral("&Assign"), this);
    BB_Assign->setObjectName(QStringLiteral("BB_Assign"));
    B_Cancel = new QPushButton(QStringLiteral("&Close"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    buttonLayout()->addWidget(BB_Assign);
    buttonLayout()->addWidget(B_Cancel);
    static_cast<QBoxLayout *>(buttonLayout())->addStretch();
    BB_Assign->setAutoDefault(false);
    B_Cancel->setAutoDefault(false);
    connect(BB_Assign, &QPushButton::clicked, this, &TF_AssignToQRV::Assign);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_AssignToQRV::clearExamination()
{
    LB_Paths->clear();
}

void TF_AssignToQRV::showPaths(const TQRV4Project &project)
{
    for (const TQRVXPath &path : project.paths)
        LB_Paths->addItem(path.Name);
    if (LB_Paths->count() > 0)
        LB_Paths->setCurrentRow(0);
}

bool TF_AssignToQRV::Assign()
{
    // The file of letters typed a moment ago is examined before its path is chosen.
    VET->settleTyping();
    IProjectWindow *pw = target();
    const QStringList paths = selectedPaths();
    const int row = LB_Paths->currentRow();
    if (!pw || !SelectedRecord || paths.size() != 1 || !IsQRV4ProjectFile(paths.first()) ||
        row < 0 || LB_Paths->selectedItems().isEmpty())
        return false;
    const QString file = QFileInfo(paths.first()).absoluteFilePath();
    // The file as it is now, not as it was when it was clicked.
    const TQRV4Project project = ReadQRV4Project(file);
    if (row >= int(project.paths.size()))
        return false;
    const TQRVXPath &path = project.paths[size_t(row)];
    if (path.GUID.isEmpty()) {
        Questions().error(
            QStringLiteral("The path %1 has no GUID: it cannot be found again in the file.")
                .arg(path.Name));
        return false;
    }
    // The path's GUID, unless another record of the project holds it (then the record keeps
    // its own, and the path's beside it).
    const TRecordTree &tree = pw->Project()->Tree();
    TRecord *record = SelectedRecord;
    LinkQRVRecordToPath(*record, path.GUID, [&tree, record](const QString &guid) {
        const TRecord *holder = tree.GetRecordByGUID(guid);
        return holder && holder != record;
    });
    SelectedRecord->Imported = 1;
    SetHeaderValue(SelectedRecord->Header, QStringLiteral("ImageFile"), file);
    SetHeaderValue(SelectedRecord->Header, QStringLiteral("QRV4_Path"), path.Name);
    pw->projectChanged();
    accept();
    return true;
}
