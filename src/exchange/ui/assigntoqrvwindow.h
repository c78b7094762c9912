#pragma once

#include "exchange/ui/qrvfilewindow.h"

class QListWidget;
class QPushButton;
class TRecord;

// "Import QRV measurements": binds a record of the project to one path of a companion
// project file, so that the record's rings can be read again from that path later.
class TF_AssignToQRV : public TQRVFileWindow
{
    Q_OBJECT
public:
    explicit TF_AssignToQRV(QWidget *parent = nullptr);

    QListWidget *LB_Paths = nullptr;
    QPushButton *BB_Assign = nullptr;
    QPushButton *B_Cancel = nullptr;

    // The record to bind; set before the window is shown, for that showing.
    TRecord *SelectedRecord = nullptr;

    // Binds the record to the path selected in the list; closes the window with Accepted.
    // Nothing happens without a project window, a record, a project file or a selected
    // path. True when the record was bound.
    bool Assign();

protected:
    void clearExamination() override;
    void showPaths(const TQRV4Project &project) override;
};
