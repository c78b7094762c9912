#pragma once

#include "exchange/tellervoclient.h"
#include "exchange/tellervoprotocol.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class IProgress;
class IProjectWindow;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TRecord;

// The browser of a Tellervo web service: it logs in, lists the service's top-level objects
// with their numbers of series and the series of the object clicked, imports the checked
// series into the active project window, and creates or edits objects on the service.
// Every request runs in the background: the window stays usable, its line at the bottom
// tells what is going on, and Cancel there ends the request.
class TF_ImportTellervo : public QWidget
{
    Q_OBJECT
public:
    explicit TF_ImportTellervo(QWidget *parent = nullptr);
    ~TF_ImportTellervo() override;

    QTreeWidget *VST = nullptr;
    QTreeWidget *VST_Series = nullptr;
    QPushButton *BB_Refresh = nullptr;
    QPushButton *BB_Import = nullptr;
    QPushButton *B_Close = nullptr;
    QAction *A_New = nullptr;
    QAction *A_Edit = nullptr;
    QMenu *PM_Objects = nullptr;
    // What the window is waiting for, with its Cancel.
    QLabel *L_State = nullptr;
    QProgressBar *PB_Busy = nullptr;
    QPushButton *B_CancelRequest = nullptr;

    // The project window Import adds to (the main window's active one).
    void setTargetSource(std::function<IProjectWindow *()> source);
    void setProgress(IProgress *progress) { m_progress = progress; }

    // Logs in (with the connection of the settings), reads the vocabularies and lists the
    // objects.
    void Refresh();
    // Lists the series of the object of that row.
    void selectObject(int row);
    // Reads the checked series one after the other and adds them to the project window.
    void Import(IProjectWindow *target);
    void newObject();
    void editObject(int row);
    // True while a request runs.
    bool busy() const;
    void cancelRequest();

    const std::vector<TTellervoObject> &objects() const { return m_objects; }
    const TTellervoVocabularies &vocabularies() const { return m_vocabularies; }
    TTellervoClient *client() const { return m_client; }

    static QString baseCaption() { return QStringLiteral("Tellervo web service import"); }

signals:
    // A request or a chain of them ended (tests wait for it).
    void idle();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setBusy(const QString &text);
    void setIdle(const QString &text = QString());
    // Tells of a call that did not succeed: the service's refusal in an error box, any other
    // failure in the log and the state line.
    void report(const TTellervoReply &reply);
    void fillObjects();
    void addSeriesRow(const TTellervoSeries &series);
    void updateButtons();
    void saveObject(const TTellervoObject &object, bool create, int row);
    void importNext();
    void pollImportCancel();
    void finishImport();
    void readSettings();
    void writeSettings();

    TTellervoClient *m_client = nullptr;
    std::vector<TTellervoObject> m_objects;
    std::vector<TTellervoSeries> m_series;
    TTellervoVocabularies m_vocabularies;
    std::function<IProjectWindow *()> m_target;
    IProgress *m_progress = nullptr;
    bool m_busy = false;
    bool m_settingsRead = false;

    // A running import.
    struct ImportRun;
    std::unique_ptr<ImportRun> m_import;
    QTimer *m_importPoll = nullptr;
};
