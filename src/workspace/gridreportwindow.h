#pragma once

#include "workspace/recordlink.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class TRecordListBox;
class QPushButton;
class QSlider;
class QTimer;
class IProgress;
class TF_Project;
class TF_SetRefSam;
class TGridEngine;
class TGridReportModel;
class TGridReportView;
class TGridThresholdsPanel;
class TRecordListActions;
class TRecordListView;

// The grid report: every record of a list dragged in from the record trees compared with
// every other one where they stand, as a lower-triangular matrix of their cross-dating
// statistics with the pairs that pass the thresholds in yellow. The matrix is computed
// once per change of the list, on workers over snapshots; the thresholds and the shown
// statistics only recolour it. It can be saved (SVG, PDF, PNG, CSV, HTML) or copied, and a
// Ctrl+click on a pair offers it as reference and sample.
class TF_GridReport : public QWidget
{
    Q_OBJECT
public:
    explicit TF_GridReport(QWidget *parent = nullptr);
    ~TF_GridReport() override;

    // The progress sink of the computation (the shared progress window when none is set).
    void setProgress(IProgress *progress) { m_progress = progress; }
    // Where the window finds the active project window ("Find records").
    void setActiveProjectSource(std::function<TF_Project *()> source);

    // Computes the matrix of the list anew (after every change of the list).
    void BuildGrid();
    bool Calculating() const { return m_running; }
    // Blocks (processing events) until the computation has ended.
    void waitForGrid();

    // Writes the grid to a file, the format by its suffix (.pdf, .png, .csv, .html, else
    // SVG); true when written. A failure is told to the user and leaves an older file whole.
    bool SaveToFile(const QString &path);
    // "&Save": asks for the file first.
    bool Save();
    // "Copy": the grid as SVG and PNG on the clipboard.
    void Copy();
    // A Ctrl+click on a shown cell.
    void pickCell(int row, int column, const QPoint &globalPos);

    TGridReportModel *gridModel() const { return m_model; }

    TRecordListView *VST_Records = nullptr;
    TRecordListActions *listActions = nullptr;
    TRecordListBox *CP_Records = nullptr;
    QGroupBox *CP_Settings = nullptr;
    QCheckBox *CB_ExportDynMeanContent = nullptr;
    TGridThresholdsPanel *P_Thresholds = nullptr;
    TGridReportView *VST_Grid = nullptr;
    QSlider *TB_Zoom = nullptr;
    QPushButton *B_Save = nullptr;
    QPushButton *B_Close = nullptr;
    QAction *A_Copy = nullptr;
    TF_SetRefSam *F_SetRefSam = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void pollGrid();
    void finishGrid();
    void stopGrid();
    void readSettings();
    void writeSettings();
    IProgress &progressSink();

    TGridReportModel *m_model = nullptr;
    std::unique_ptr<TGridEngine> m_engine;
    QTimer *m_poll = nullptr;
    IProgress *m_progress = nullptr;
    std::function<TF_Project *()> m_activeProject;
    // The list as it was computed: the originals' links and key codes, in list order.
    std::vector<TRecordLink> m_links;
    QStringList m_codes;
    bool m_running = false;
    bool m_aborted = false;
    bool m_settingsRead = false;
};
