#pragma once

#include "model/tobject.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class TGroup;
class TRecord;
class TTreeNode;
class QObject;

// The data of one project. Its group and record lists only index the groups and
// records of the record tree; they own none of them.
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
    QString Password;
    QString CreationDate;
    QString EditDate;
    bool Saved = false;
    bool Locked = false;
    QString Notes;
    QStringList info;
    TTreeNode *Node = nullptr;
};
