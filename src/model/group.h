#pragma once

#include "model/tobject.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class TRecord;
class TTreeNode;
class QObject;

// A group of the project tree. Owns its mean-value record (a plain mean, a chronology
// or a median, by IsChrono / IsMedian).
class TGroup : public TObject
{
public:
    TGroup();
    ~TGroup() override;
    TGroup(const TGroup &) = delete;
    TGroup &operator=(const TGroup &) = delete;

    TGroup *Owner = nullptr;
    int OwnerGroupNumber = 0;
    QString Name;
    QString MVKeycode;
    QString MVSpecies;
    QString Notes;
    QString GUID;
    bool Visible = true;
    bool Fixed = false;
    bool Locked = false;
    bool Selected = false;
    bool Checked = false;
    bool IsChrono = false;
    bool Expanded = true;
    bool UseColor = true;
    bool UseWaldkante = true;
    bool HasMeanValue = false;
    bool MeanInfo = false;
    bool IsMedian = false;
    int Color = 0;
    int Quality = 0;
    QStringList Info;
    TTreeNode *Node = nullptr;
    QPointer<QObject> Editor;
    std::unique_ptr<TRecord> MeanValue;
    // Fingerprint of what the mean value was last built from and of what the build gave
    // (stats/meanrefresh.h); 0 until the first build. Not saved.
    quint64 MeanSignature = 0;

    // Key code of the mean value: MVKeycode when set (copied into the mean record first),
    // else the mean record's key code, else the group's name.
    QString MakeKeycode();
};

// Copies a group's properties (not its mean value); the copy is not in a tree yet.
void CopyGroupProperties(const TGroup *source, TGroup *target);
