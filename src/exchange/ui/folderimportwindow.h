#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class IProjectWindow;
class QComboBox;
class QSplitter;
class TExtRegistry;
class TFolderTreeView;

// What an import window keeps under its prefix: place and size ("_X1", "_Y1", "_X2",
// "_Y2"), last path ("_LastPath", the data folder at first), the folder panel's width
// (under its own name) and the filter entry ("_LastFileType").
struct TImportWindowValues
{
    QString prefix;
    QString dirWidthName;
    int width = 640;
    int height = 480;
    int dirWidth = -1; // a share of the window
};

// An import window that works on one file at a time: the folder tree over its file-type
// filter on the left, the window's own view of the selected file on the right. It takes
// the project window to import into when it is shown, and keeps its values when closed.
class TFolderImportWindow : public QWidget
{
    Q_OBJECT
public:
    ~TFolderImportWindow() override;

    TFolderTreeView *VET = nullptr;
    QComboBox *FCB_Mask = nullptr;

    // Where the project window comes from when the window is shown.
    void setTargetSource(std::function<IProjectWindow *()> source);
    // The project window taken when the window was shown; null once it is gone.
    IProjectWindow *target() const;

    // Selects a file in the folder tree, as a click does (and so reads it).
    void selectPath(const QString &path);
    QString selectedPath() const;

protected:
    // filter: "Label|*.a;*.b|All files|*.*"; a file shows when the mask is "*.*" or when
    // `shown` accepts its upper-cased name.
    TFolderImportWindow(const TImportWindowValues &values, const QString &filter,
                        std::function<bool(const QString &upperName)> shown, QWidget *parent);

    // The splitter whose second pane the window fills.
    QSplitter *splitter() const { return m_splitter; }
    // Called when the selection of the folder tree changes.
    virtual void folderSelectionChanged() = 0;
    // The window's own values besides the shared ones.
    virtual void readOptions(TExtRegistry & /*store*/) {}
    virtual void writeOptions(TExtRegistry & /*store*/) {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TImportWindowValues m_values;
    QSplitter *m_splitter = nullptr;
    std::function<IProjectWindow *()> m_targetSource;
    QPointer<QObject> m_target;
    IProjectWindow *m_targetWindow = nullptr;
    QString m_lastPath;
    bool m_settingsRead = false;
};
