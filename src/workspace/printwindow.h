#pragma once

#include "model/printgraph.h"
#include "storage/printtemplates.h"
#include "widgets/wheelnotches.h"
#include "workspace/printwindowsettings.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QToolBar;
class TF_Project;
class TRecord;
class TRecordListView;

// The print window: one graph of chosen records laid out on a page. Records are dragged
// in from a project's record tree as copies; the graph is placed and sized on the page in
// centimetres, drawn as the controls say, previewed, printed (to a PDF file where no
// printer is installed), saved as SVG or PDF and copied to the clipboard as SVG and PNG.
// Layouts are kept as named templates in the data folder's "PrintTemplates.xml".
//
// The window holds a hidden project window of its own: the record copies are drawn in its
// context, and the timed backup leaves it out.
class TF_PrintEx : public QMainWindow
{
    Q_OBJECT
public:
    explicit TF_PrintEx(QWidget *parent = nullptr);
    ~TF_PrintEx() override;

    // The hidden project window (IsPrintProject set).
    TF_Project *PF = nullptr;
    // Copies of the list chosen for the Gleichläufigkeit bars.
    TRecord *Sample = nullptr;
    TRecord *Reference = nullptr;
    TTemplates Templates;
    // Closes without asking (the main window's shutdown).
    bool ForceClose = false;
    // Set while the controls are filled from the graph.
    bool Updating = false;
    // Set while printing, copying or saving: the graph is drawn without its preview frame.
    bool PrintingNow = false;
    // "Black && White".
    bool PrintBlackWhite = false;
    // Index of the printer in use among the installed ones; -1 when there is none.
    int SelectedPrinter = -1;
    TPrintGraph PrintGraph;
    TPrintWindowSettings Settings;

    TRecordListView *VST = nullptr;
    QListWidget *VST_Templates = nullptr;
    QPrintPreviewWidget *PP = nullptr;
    QSpinBox *SE_HX = nullptr;
    QSpinBox *SE_VX = nullptr;
    QSpinBox *SE_Spc = nullptr;
    QSpinBox *SE_VShift = nullptr;
    QScrollBar *SB_XPos = nullptr;
    QLineEdit *E_XPos = nullptr;
    QDoubleSpinBox *E_Left = nullptr;
    QDoubleSpinBox *E_Top = nullptr;
    QDoubleSpinBox *E_Width = nullptr;
    QDoubleSpinBox *E_Height = nullptr;
    QPushButton *B_PageMax = nullptr;
    QPushButton *B_AutoHX = nullptr;
    QPushButton *B_AutoXPos = nullptr;
    QGroupBox *CP_Templates = nullptr;
    QGroupBox *CP_GraphControls = nullptr;
    QGroupBox *CP_Size = nullptr;
    QGroupBox *CP_Records = nullptr;
    QGroupBox *GB_HX = nullptr;
    QGroupBox *GB_VX = nullptr;
    QGroupBox *GB_Distance = nullptr;
    QGroupBox *GB_Horizontal = nullptr;
    QGroupBox *GB_Vertical = nullptr;

    // The project window whose record tree the window opens beside the first time, while
    // it keeps no place of its own (records are dragged in from there).
    void setActiveProjectSource(std::function<TF_Project *()> source);

    // The window's actions by their object names.
    QAction *action(const QString &name) const;
    QPrinter *printer() const { return m_printer.get(); }
    // One of the two status-bar panels.
    QLabel *statusPanel(int index) const;

    // The dialogs the window opens, replaceable by tests: the print dialog, the printer
    // setup, a font dialog (true on OK, the font changed in place) and the colour picker
    // (the colour picked, or -100 when none was).
    std::function<bool(QPrinter *)> RunPrintDialog;
    std::function<bool(QPrinter *)> RunPrinterSetup;
    std::function<bool(QFont &)> RunFontDialog;
    std::function<int(int color, QPoint at)> PickColor;

    // Templates: the file (the data folder's when no name is given), and the layout.
    void LoadTemplates(const QString &fileName = QString());
    void SaveTemplates(const QString &fileName = QString());
    // Copies the current layout into the template, or into a new one ("New template %d")
    // when none is given; returns the template's row.
    int StoreTemplate(int row = -1);
    void ApplyTemplate(const TTemplate &t);
    void RefillTemplateList(int selectRow = -1);

    // Renders the graph and rebuilds the preview page, the status bar and the caption.
    void RefreshPreview();
    // The controls from the graph (with Updating set), and the graph from the controls.
    void UpdateGraphControls();
    void ControlsToGraph();
    // "Page max.": the graph fills the paper less a centimetre all round.
    void PageMax();
    void setGraphType(int type);
    void changeGraphType();
    void setOrdinateType(int type);
    // The position edits into the graph (an invalid entry is ignored).
    void ApplyPositionEdits();

    // "Print": once, however many copies the printer makes of it; to a PDF file (asked
    // for) when no printer is installed. True when a page was printed.
    bool A_PrintExecute();
    // "Save graph": the graph alone as SVG or PDF (by the name's suffix); true when written.
    bool SaveGraphToFile(const QString &fileName);
    void A_SaveGraphExecute();
    // "Copy graph ": SVG and PNG on the clipboard.
    void A_CopyGraphExecute();
    void SetPageOrientation(bool landscape);

    // The record list: moving the selected records (Alt with Up, Down, Home or End), the
    // print sample and reference, the colours.
    void MoveSelectedRecords(int key);
    void A_SelectAsSampleExecute();
    void A_SelectAsReferenceExecute();
    void A_DisplayRecordExecute();
    void A_SetColorsExecute();
    void A_RemoveRecordsExecute();
    // After every change of the list: the start-year range, the caption, the preview.
    void RecordsChanged();

    // What the graph draws now.
    TPrintGraphContent content() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createPanels();
    void createMenus();
    QWidget *createGraphControls(QWidget *parent);
    void paintPage(QPrinter *printer);
    void updateTemplateActions();
    void updateRecordActions();
    void updateTypeControls();
    void updateStatus();
    void readSettings();
    void writeSettings();
    // The printer of that name becomes the one in use (none: the first installed one).
    void selectPrinter(const QString &name);
    void chooseFont(bool coordinateSystem);
    void previewMouse(QObject *watched, QEvent *event);
    // The wheel over a control of the panels: it takes it only when the user gave it the
    // keyboard (a click, a key, Tab), else the panel scrolls. The focus the mouse gives a
    // panel's first control on its way over it does not count.
    void watchWheel(QWidget *control);
    // The watched control (or its inner edit) that decides on the wheel, or null.
    QWidget *wheelControl(QObject *watched) const;
    bool wheelEventFilter(QWidget *control, QEvent *event);
    bool wheelOnControls(QWidget *control, QWheelEvent *event);
    // Records dragged from a record tree and dropped on the preview join the list.
    bool previewDrop(QEvent *event);
    // Template actions of the list's pop-up menu.
    void setSelectedTemplate();
    void createTemplate();
    void removeSelectedTemplate();
    void updateSelectedTemplate();
    void renameSelectedTemplate();
    int selectedTemplateRow() const;
    // While the layout is the program's: the graph is laid out again for its records.
    void followRecords();
    // The first selected record becomes the print sample or reference, or stops being it.
    void toggleListMark(TRecord *&mark);

    std::unique_ptr<QPrinter> m_printer;
    QHash<QString, QAction *> m_actions;
    QActionGroup *m_typeGroup = nullptr;
    QActionGroup *m_ordinateGroup = nullptr;
    QList<QLabel *> m_status;
    QPoint m_mouse;        // last mouse position over the preview (mx, my)
    QPointF m_mousePage;   // and on the paper, in the printer's dots
    bool m_dragging = false;
    bool m_shownOnce = false;
    std::function<TF_Project *()> m_activeProject;
    // The record list held nothing at its last change.
    bool m_listEmpty = true;
    // The program, not the user, has set the graph's zoom, shift and first year: the graph
    // follows its records, its size, fonts and ordinate (followRecords).
    bool m_autoLayout = false;
    QList<QWidget *> m_wheelControls;
    // Of them, those the user chose: they take the wheel while they keep the keyboard.
    QSet<const QWidget *> m_wheelChosen;
    // The control the wheel turned last, and the steps towards its next whole notch.
    const QWidget *m_wheelControl = nullptr;
    TWheelNotches m_wheelNotches;
    // The templates file could not be read: it is not written over until the templates
    // change, so that a damaged file can still be mended by hand.
    bool m_templatesUnreadable = false;
    bool m_templatesChanged = false;
};

// The one print window of this run (created by the main window's "Print"), or null.
TF_PrintEx *PrintWindow();
// Creates it when there is none (its pop-up parent `mainWindow`) and shows it; opened the
// first time, it leaves the record tree of the active project in sight.
TF_PrintEx *ShowPrintWindow(QWidget *mainWindow,
                            std::function<TF_Project *()> activeProject = {});
