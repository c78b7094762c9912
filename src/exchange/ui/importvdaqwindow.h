#pragma once

#include "exchange/ui/folderimportwindow.h"
#include "exchange/ui/rowicons.h"
#include "exchange/vdaqproject.h"

#include <QPoint>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTreeWidget;

// The VIASDAQ import window: a folder tree on the left; on the right the project
// description of the selected file, its series with a check box each, and the picture of
// the sample it holds (dragged with the mouse to scroll). Import adds the checked series
// as records to the project window that was active when the window was shown.
class TF_ImportVDAQ : public TFolderImportWindow
{
    Q_OBJECT
public:
    explicit TF_ImportVDAQ(QWidget *parent = nullptr);
    ~TF_ImportVDAQ() override;

    QPlainTextEdit *M_Description = nullptr;
    QTreeWidget *VSTP = nullptr;
    QLabel *L_Problems = nullptr;
    QScrollArea *SC = nullptr;
    QLabel *Img = nullptr;
    QLabel *I_NoIMage = nullptr;
    QCheckBox *CB_ImportRingInfos = nullptr;
    QPushButton *BB_Import = nullptr;
    QPushButton *B_Close = nullptr;

    // Reads the selected file: a ".vdaq" file fills the lists and the picture, anything
    // else empties them.
    void VETClick();
    // Adds the checked series, in list order, to the project window; returns how many.
    int Import(IProjectWindow *target);

    const TVProject &project() const { return m_project; }

protected:
    void folderSelectionChanged() override { VETClick(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillPreview();
    void showImage();
    void updateButtons();

    TVProject m_project;
    QPoint m_dragFrom;
    bool m_importing = false;
    TRowIcons m_icons{this};
};
