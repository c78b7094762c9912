#pragma once

#include "exchange/qrvfiles.h"

#include <QDialog>

#include <functional>

class IProjectWindow;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QSplitter;
class QTreeWidget;
class QVBoxLayout;
class TExtRegistry;
class TFolderTreeView;

// What the two windows on the companion program's files share: a folder tree with the
// file filter, the information list of the file clicked, and the resolution the widths are
// computed at ("Set DPI value"). They keep their bounds and folder under "QRVImport_".
class TQRVFileWindow : public QDialog
{
    Q_OBJECT
public:
    ~TQRVFileWindow() override;

    TFolderTreeView *VET = nullptr;
    QComboBox *FCB_Mask = nullptr;
    QTreeWidget *LV_Info = nullptr;
    QCheckBox *CB_DPI = nullptr;
    QSpinBox *FE_DPI = nullptr;

    // The project window the window works on (the main window's active one).
    void setTargetSource(std::function<IProjectWindow *()> source);
    IProjectWindow *target() const;

    // Selects files or folders in the tree, as the user would (and so examines them).
    void selectPaths(const QStringList &paths);
    // The selected items of the tree, files and folders, in selection order.
    QStringList selectedPaths() const;
    // Reads the clicked file and lists what it holds.
    void Examine();

    // The resolution a file's widths are computed at: the one set in the window, else
    // the file's own, else (a file that names none) the one in the window.
    int resolutionFor(int fileDpi) const;

    // What the last examined file held.
    const TQRV4Project &examinedProject() const { return m_project; }
    const TQRVMeasuringFile &examinedMeasuringFile() const { return m_measured; }

protected:
    TQRVFileWindow(const QString &caption, QWidget *parent);

    // The window's own part beside the information list, and its buttons.
    QVBoxLayout *rightLayout() const { return m_right; }
    QLayout *buttonLayout() const { return m_buttons; }
    // The lists of the window follow an examination: cleared first, then the paths.
    virtual void clearExamination() {}
    virtual void showPaths(const TQRV4Project & /*project*/) {}
    virtual void showNotes(const QString & /*notes*/) {}
    virtual void readOptions(TExtRegistry & /*store*/) {}
    virtual void writeOptions(TExtRegistry & /*store*/) {}

    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    // Called when the window's work (set m_working meanwhile) has ended: a selection that
    // changed meanwhile is examined now.
    void workEnded();

    // The window's import runs; its progress lets events run, and nothing is examined.
    bool m_working = false;

private:
    void addInfo(const QString &name, const QString &value);
    void showResolution(int fileDpi);

    QSplitter *m_splitter = nullptr;
    QVBoxLayout *m_right = nullptr;
    QLayout *m_buttons = nullptr;
    std::function<IProjectWindow *()> m_target;
    TQRV4Project m_project;
    TQRVMeasuringFile m_measured;
    QString m_lastPath;
    bool m_settingsRead = false;
    bool m_examineAgain = false;
};

// Asks the user for the resolution of a file that names none; 0 when cancelled. Tests
// replace it.
using TQRVResolutionAsker = std::function<int(const QString &file)>;
TQRVResolutionAsker &QRVResolutionAsker();
