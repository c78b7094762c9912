#pragma once

#include "stats/ewlwseries.h"

#include <QPointer>
#include <QWidget>

#include <array>

class IProjectWindow;
class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TRecordListView;

// The window that derives earlywood, latewood and ratio series from records dragged in
// from a project's record tree, as new versions of the records or as new records beside
// them, and logs every result.
class TF_EWLW : public QWidget
{
    Q_OBJECT
public:
    explicit TF_EWLW(QWidget *parent = nullptr);
    ~TF_EWLW() override;

    // The project window the window was opened for (redrawn after a derivation).
    void setProjectWindow(IProjectWindow *window);
    IProjectWindow *projectWindow() const;

    TRecordListView *VST_Records = nullptr;
    QTreeWidget *VST_Log = nullptr;
    // By kind: earlywood, latewood, EW/LW factor, LW/EW factor.
    std::array<QCheckBox *, 4> CB_Create{};
    std::array<QLineEdit *, 4> E_Identification{};
    QDoubleSpinBox *FE_EW = nullptr;
    QDoubleSpinBox *FE_LW = nullptr;
    QRadioButton *RB_VersionCopy = nullptr;
    QRadioButton *RB_NewRecord = nullptr;
    QCheckBox *CB_Prefix = nullptr;
    QCheckBox *CB_Suffix = nullptr;
    QPushButton *B_Derive = nullptr;
    QPushButton *B_Close = nullptr;
    QAction *A_SelectAll = nullptr;
    QAction *A_Delete = nullptr;
    QAction *A_FindRecords = nullptr;

    // "Derive series" on every listed record.
    void Derive();
    TEWLWOptions options() const;
    void AddLog(const TLogMessage &message);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void readSettings();
    void writeSettings();
    void updateActions();

    QPointer<QObject> m_projectWindow;
    bool m_settingsRead = false;
};
