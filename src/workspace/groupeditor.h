#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class IProjectWindow;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeView;
class TGroup;
class TRecordListModel;
class TRecordNotesPage;

// "Edit group": name, colour, quality, visibility, notes and the kind of mean value of one
// or several groups, with a summary of the first group and its mean value's members. With
// several groups only colour, quality, visibility, ring infos and the kind of mean apply.
class TF_EditGroup : public QDialog
{
    Q_OBJECT
public:
    TF_EditGroup(IProjectWindow *projectWindow, const QList<TGroup *> &groups,
                 QWidget *parent = nullptr);
    ~TF_EditGroup() override;

    QList<TGroup *> EditList;
    IProjectWindow *PF = nullptr;

    QTabWidget *PCE = nullptr;
    QLineEdit *E_GroupName = nullptr;
    QToolButton *OCB_Groups = nullptr;
    QComboBox *CB_Quality = nullptr;
    QCheckBox *CB_Visible = nullptr;
    TRecordNotesPage *RTF_Editor = nullptr;
    QCheckBox *CB_AddRingInfoToMean = nullptr;
    QRadioButton *RB_Radii = nullptr;
    QRadioButton *RB_Chronos = nullptr;
    QRadioButton *RB_Median = nullptr;
    QPushButton *BB_RefreshMV = nullptr;
    QPushButton *B_EditHeader = nullptr;
    QCheckBox *CB_UseWaldkante = nullptr;
    QLabel *ST_MVMembers = nullptr;
    // The mean value's members (copies), in the record tree's columns.
    QTreeView *VST_Records = nullptr;
    TRecordListModel *members() const { return m_members; }
    QPlainTextEdit *M_GroupInfo = nullptr;
    QPushButton *B_Apply = nullptr;
    QPushButton *B_Close = nullptr;

    // The colour the colour button shows (0x00BBGGRR).
    int chosenColor() const { return m_color; }
    void setChosenColor(int color);
    // Picks a colour starting from one; TF_SelectColor::NoColorPicked when none. Tests
    // replace it.
    std::function<int(int startColor)> PickColor;

    void FormShow();
    // Writes the controls into the groups, rebuilds their mean values and redraws.
    void Apply();
    void B_ApplyClick();
    void BB_RefreshMVClick();
    void B_EditHeaderClick();

    // The font of the notes editor last used here (stored with the window's bounds).
    QString FontName;
    int FontSize = 3;
    int FontColor = 0;

protected:
    void showEvent(QShowEvent *event) override;
    // Save, Cancel and the title bar all close through here: the bounds and the notes
    // font are stored then.
    void done(int result) override;

private:
    void buildControls();
    void buildMembersList();
    void readStoredValues();
    void writeStoredValues();
    int m_color = 0;
    bool m_settingsRead = false;
    TRecordListModel *m_members = nullptr;
};
