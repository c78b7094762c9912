#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class IProjectWindow;
struct TWindowBoundsFields;
class QAction;
class QCheckBox;
class QChartView;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeView;
class TKeyfieldModel;
class TRecord;
class TRecordEditorGraph;
class TRecordNotesPage;
class TRingTableModel;

// The record editor ("Edit record %s"): edits one record of a project window — its
// identification, key fields and free header lines, colour, quality marker, notes and
// position, and (unless it is dated) its ring data and data versions.
//
// Opening it, from any window of the workspace or above:
//
//     TF_EditRecord *editor = TF_EditRecord::Create(projectWindow, {record},
//                                                   TF_EditRecord::AllPages, over);
//     editor->show();          // without waiting; it frees itself when closed
//     int r = editor->exec();  // waiting: QDialog::Accepted after "&Save changes"
//                              // (it frees itself here too: do not touch it afterwards)
//
// Windows of the layers below reach it through IProjectWindow::editRecord. `Tag` chooses
// the pages: AllPages (the record manager's "Properties"), HeaderPages (new records: no ring
// data and no statistics) or NoRingData (record search: everything but the ring data).
// While the editor is open every record of its edit list has `Editor` pointing to it, and
// the project window refuses to close.
//
// The ring data are edited in the record itself, at once: the table writes every change
// into the record's active version, and the project window draws it. Header, notes and
// position reach the record on "&Save changes" only. "&Cancel" (also Esc and the window's
// close button) puts back every data version as it was when the editor was opened.
class TF_EditRecord : public QDialog
{
    Q_OBJECT
public:
    enum : int { AllPages = 0, HeaderPages = 1, NoRingData = 858 };

    explicit TF_EditRecord(QWidget *parent = nullptr);
    ~TF_EditRecord() override;

    // A new editor on the first record of `records` (the others only count as edited here),
    // parented to `over` (the main window when null), not shown yet.
    static TF_EditRecord *Create(IProjectWindow *pf, const QList<TRecord *> &records, int tag,
                                 QWidget *over = nullptr);
    // The editor open on a record, or null.
    static TF_EditRecord *EditorOf(const TRecord *record);

    // Set by the opener before showing.
    IProjectWindow *PF = nullptr;
    QList<TRecord *> EditList;
    int Tag = AllPages;

    // Copies of the record taken when the editor is shown: the data versions to put back,
    // and the copy whose header the key-field list edits.
    std::unique_ptr<TRecord> BackupRecord;
    std::unique_ptr<TRecord> DummyRecord;
    bool DataChanged = false;
    int CreatedCopy = -1;
    int FirstSelectedYear = 0;
    int LastSelectedYear = 0;

    TF_EditRecord *IsRecordEditedHere(const TRecord *record);
    bool MeanValueInEditList() const;
    // The edited record (the first of EditList), or null.
    TRecord *record() const;

    // Hooks of the program (shell) for the windows this editor opens but cannot know: the
    // settings dialog on a page ("spKeyfields", "spLocation", "spSpecies"), and the notes
    // editor, told after a save that a record's notes may have changed. The buttons that
    // need the settings dialog are hidden while no opener is set.
    static std::function<void(const QString &page)> &SettingsPageOpener();
    static std::function<void(TRecord *record)> &NotesUpdater();

    // How the editor shows its modal dialogs (ring, version, colour, Hemmenhofen header,
    // template editor); tests replace it and answer them.
    std::function<int(QDialog *dialog)> ExecDialog;
    // Asks for a line of text (the import link); tests replace it.
    std::function<QString(const QString &caption, const QString &prompt, const QString &text,
                          bool *ok)>
        InputQuery;
    // The text last put on the system clipboard (tests read it here).
    QString LastClipboardText;

    // Pages.
    QTabWidget *PCE_Edit = nullptr;
    QWidget *TS_Header = nullptr;
    QWidget *TS_Data = nullptr;
    QWidget *TS_Notes = nullptr;
    QWidget *TS_Info = nullptr;
    QWidget *TS_Position = nullptr;

    // "Header".
    QComboBox *CB_Keycode = nullptr;
    QComboBox *CB_Location = nullptr;
    QComboBox *CB_Species = nullptr;
    QCheckBox *CB_AutoComplete = nullptr;
    QCheckBox *CB_LocationAutoComplete = nullptr;
    QCheckBox *CB_SpeciesAutoComplete = nullptr;
    QToolButton *SB_EditLocations = nullptr;
    QToolButton *SB_EditSpecies = nullptr;
    QCheckBox *CB_Pith = nullptr;
    QDoubleSpinBox *FE_Sapwood = nullptr;
    QComboBox *CB_WaneyEdge = nullptr;
    QToolButton *SB_ClearWaneyEdges = nullptr;
    QLineEdit *E_GUID = nullptr;
    QToolButton *SB_CreateGUID = nullptr;
    QToolButton *L_Link = nullptr;
    QToolButton *SB_EditLink = nullptr;
    QPlainTextEdit *M_AddHeader = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QLabel *L_SelSpec = nullptr;
    QComboBox *CB_Quality = nullptr;
    QToolButton *OCB_Color = nullptr;
    QComboBox *CB_HeaderTemplates = nullptr;
    QToolButton *SB_ApplyHeaderTemplate = nullptr;
    QToolButton *SB_EditHeaderTemplates = nullptr;
    QTreeView *VST_AddHeader = nullptr;
    QPushButton *SB_EditKeyfields = nullptr;
    QMenu *PM_AddHeader = nullptr;

    // "Ring width data".
    QLabel *L_NumRings = nullptr;
    QToolButton *SB_EditData = nullptr;
    QCheckBox *CB_Integers = nullptr;
    QPushButton *B_ResetDataChanges = nullptr;
    QComboBox *CB_VersionList = nullptr;
    QToolButton *SB_VersionListAdd = nullptr;
    QToolButton *SB_VersionListDelete = nullptr;
    QLabel *P_Warning = nullptr;
    QTableView *VST_Data = nullptr;
    TRecordEditorGraph *Image = nullptr;
    QSplitter *Splitter = nullptr;
    QMenu *PM_Data = nullptr;

    // "Notes", "Info", "GIS data".
    TRecordNotesPage *RTFEditor = nullptr;
    QPlainTextEdit *M_Info = nullptr;
    QChartView *C_Histo = nullptr;
    QDoubleSpinBox *FE_Lat = nullptr;
    QDoubleSpinBox *FE_Lng = nullptr;
    QDoubleSpinBox *FE_Elevation = nullptr;
    QToolButton *SB_GMaps = nullptr;

    QPushButton *B_Close = nullptr;  // "&Save changes"
    QPushButton *B_Cancel = nullptr; // "&Cancel"

    TRingTableModel *ringModel() const { return m_rings; }
    TKeyfieldModel *keyfieldModel() const { return m_keyfields; }
    // The colour the colour button shows (0x00BBGGRR).
    int chosenColor() const { return m_color; }
    QAction *action(const QString &name) const;
    // Runs an action of the ring table by its name when it is enabled.
    bool trigger(const QString &name);

    void B_CloseClick();
    void B_CancelClick();

    // Ring data and versions (recordeditor_data.cpp).
    void SB_EditDataClick(bool down);
    // Also used on an editor that is never shown, to make a version copy of its record.
    void SB_VersionListAddClick();
    void SB_VersionListDeleteClick();
    void CB_VersionListChange(int index);
    void B_ResetDataChangesClick();
    // Enabling of the ring table's actions.
    void updateDataActions();
    // The selected rows of the ring table, in order.
    QList<int> selectedRings() const;
    void selectRings(int first, int last);
    void VST_DataDblClick();

    // Header controls (recordeditor_header.cpp).
    void SB_ApplyHeaderTemplateClick();
    void SB_EditHeaderTemplatesClick();
    void SB_CreateGUIDClick();
    void SB_ClearWaneyEdgesClick();
    void L_LinkClick();
    void SB_EditLinkClick();
    void SB_GMapsClick();
    void BitBtn1Click();
    void OCB_ColorClick();
    void CB_SpeciesEnter();
    void CB_LocationEnter();
    void clearSelectedKeyfields();
    void copyKeyfieldsToClipboard();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static TWindowBoundsFields boundsFields();
    void buildControls();
    QWidget *buildHeaderPage();
    QWidget *buildDataPage();
    QWidget *buildInfoPage();
    QWidget *buildPositionPage();
    void createDataActions();
    void FormShow();
    void fillDropDowns();
    void fillTemplates(int choose);
    void fillVersionList();
    void showHeaderControls();
    void showInfo();
    void applyLookup(QComboBox *box, bool on);
    void setColorButton(int color);
    void updateDatedState();
    void releaseEditMode();
    void showRingCount();
    void ringSelectionChanged();
    // After the version's rings changed: table, statistics, project window, graph.
    void ringsChanged(bool refillTable);
    void ringEdited(int row, int column);
    void insertRing(bool after);
    void addMultipleRings();
    void deleteRings();
    void markerAction(const QString &name);
    void copyRings();
    void createRecordFromSelection();
    void putOnClipboard(const QString &text);
    int execDialog(QDialog *dialog);
    // The project window while it is still there.
    IProjectWindow *projectWindow() const;
    void restoreVersions();

    TRingTableModel *m_rings = nullptr;
    TKeyfieldModel *m_keyfields = nullptr;
    QPointer<QObject> m_projectObject;
    QHash<QString, QAction *> m_actions;
    int m_color = 0;
    bool m_shown = false;
    bool m_finished = false;
    bool m_restored = false;
};
