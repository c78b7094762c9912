#pragma once

#include "stats/missingrings.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class IProjectWindow;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeView;
class TGroup;
class TRecord;
class TRecordNodeRowsModel;

// The missing-ring editor ("Edit ring width data"): inserts a missing ring into, or
// removes a ring from, every listed record at one year, each step on new version copies
// that can be undone. One window for the whole run, opened for the records selected in a
// project window's record tree.
class TF_MissingRings : public QWidget
{
    Q_OBJECT
public:
    explicit TF_MissingRings(QWidget *parent = nullptr);
    ~TF_MissingRings() override;

    // The project window the editor works for (set before it is shown; null once gone).
    void setProject(IProjectWindow *project);
    IProjectWindow *project() const;
    // Shown for that project window.
    bool shownFor(const IProjectWindow *project) const;

    // The year taken from a graph (Alt+click) or typed; the cursor is set.
    void setEditYear(int shownYear);
    int editYear() const;
    bool CursorSet = false;
    bool RecordsChanged = false;
    int ApplyButtonClickCount() const { return m_session ? m_session->steps() : 0; }
    const QString &guid() const { return m_guid; }

    // The listed records still in the project, in list order.
    QList<TRecord *> listedRecords() const;

    void Apply();
    void Undo();
    // "Close": with more than one step asks whether to keep the intermediary versions;
    // false when the user cancelled.
    bool CloseEditor();
    // The project window closes: the steps are kept as they are and the window goes,
    // without a question.
    void closeForProject();

    QLabel *L_Title = nullptr;
    QSpinBox *FE_EditPos = nullptr;
    QRadioButton *RB_AddRing = nullptr;
    QRadioButton *RB_RemoveRing = nullptr;
    QRadioButton *RB_KeepStart = nullptr;
    QRadioButton *RB_KeepEnd = nullptr;
    QPushButton *B_Apply = nullptr;
    QPushButton *B_Undo = nullptr;
    QPushButton *B_Close = nullptr;
    QTreeView *VST_Records = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void updateButtons();
    void afterChange();
    void FinishEditingMarks();
    // The question of "Close" after more than one step, and the merge its No asks for;
    // false when the user cancelled.
    bool settleSteps(int steps);
    void storeBounds();
    void mirrorSelection();
    void connectTree();

    IProjectWindow *m_pf = nullptr;
    QPointer<QObject> m_pfObject;
    QString m_guid;
    std::unique_ptr<TMissingRingSession> m_session;
    TRecordNodeRowsModel *m_model = nullptr;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_closingSilently = false;
};
