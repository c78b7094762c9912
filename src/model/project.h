#pragma once

#include "model/graphsettings.h"
#include "model/projectlock.h"
#include "model/tobject.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class TGroup;
class TRecord;
class TTreeNode;
class TRecordTree;
class QObject;

// The data of one project with its record tree. The group and record lists only index
// the groups and records; the tree owns them.
class TProject : public TObject
{
public:
    TProject();
    ~TProject() override;

    QPointer<QObject> Form;
    TRecord *Reference = nullptr;
    TRecord *Sample = nullptr;
    QList<TGroup *> GroupList;
    QList<TRecord *> RecordList;
    QString Name;
    QString Filename;
    QString Creator;
    // The session's lock: a digest only; Locked says whether it holds now.
    TProjectLock Password;
    QString CreationDate;
    QString EditDate;
    bool Saved = false;
    bool Locked = false;
    QString Notes;
    QStringList info;
    // The project node of the record tree (its first node).
    TTreeNode *Node = nullptr;
    // The graph panes in display order (one to three), as the project file keeps them.
    std::vector<TGraphSettings> Graphs;
    // Where the window docks its record manager: 0 left, 1 top, 2 right, -1 floating.
    int DockedAt = 0;
    // The panes share their horizontal position and zoom.
    bool LinkedAbszissa = true;
    // The record tree; it owns the project's groups and records.
    TRecordTree &Tree() const { return *m_tree; }
    // The name the user knows the project by: its file's name without folder when the
    // file name is to be shown and there is one, else the project name.
    QString ShownName(bool displayFilename) const;

private:
    std::unique_ptr<TRecordTree> m_tree;
};
