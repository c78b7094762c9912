#pragma once

#include "exchange/tridasdocument.h"
#include "exchange/ui/rowicons.h"

#include <QWidget>

#include <functional>

class IProgress;
class IProjectWindow;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TFolderTreeView;

// The TRiDaS import window: a folder tree on the left; on the right the entities of the
// selected TRiDaS 1.2.2 document (projects, objects, elements, samples, radii and their
// series, or with "Ignore file structure" only the series under their project), each
// series with a check box; Import adds the checked series to the active project window
// as records.
class TF_ImportTridas : public QWidget
{
    Q_OBJECT
public:
    explicit TF_ImportTridas(QWidget *parent = nullptr);
    ~TF_ImportTridas() override;

    TFolderTreeView *VET = nullptr;
    QComboBox *FCB_Mask = nullptr;
    QTreeWidget *VST = nullptr;
    QLabel *L_Problems = nullptr;
    QCheckBox *CB_IgnoreFileStructure = nullptr;
    QPushButton *BB_Import = nullptr;
    QPushButton *B_Close = nullptr;

    // The project window Import adds to (the main window's active one).
    void setTargetSource(std::function<IProjectWindow *()> source);
    void setProgress(IProgress *progress) { m_progress = progress; }

    // Selects a file in the folder tree, as a click does (and so reads it).
    void selectPath(const QString &path);
    QString selectedPath() const;
    // Reads the selected file into the content tree (empty when it is no TRiDaS document;
    // why goes to L_Problems).
    void VETChange();
    // Adds the checked series, in tree order, to the project window; returns how many.
    int Import(IProjectWindow *target);

    const TTridasDocument &document() const { return m_document; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fillTree();
    QTreeWidgetItem *addEntity(QTreeWidgetItem *parent, const TTridasEntity &entity);
    QTreeWidgetItem *addSeries(QTreeWidgetItem *parent, int index);
    void updateButtons();
    void readSettings();
    void writeSettings();

    QSplitter *m_splitter = nullptr;
    TTridasDocument m_document;
    QStringList m_problems;
    QString m_lastPath;
    std::function<IProjectWindow *()> m_target;
    IProgress *m_progress = nullptr;
    bool m_settingsRead = false;
    // The folder panel's width is none the user kept: it fits the opened folder.
    bool m_fitFolderPanel = false;
    bool m_importing = false;
    TRowIcons m_icons{this};
};
