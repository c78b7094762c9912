#pragma once

#include <QList>
#include <QString>

#include <optional>

class TGroup;
class TRecord;
class TRecordTree;

// What the group editor sets on the groups it edits.
struct TGroupProperties
{
    QString name;
    int color = -1; // picked colour (0x00BBGGRR); the default series colour is kept as -1
    int quality = 0;
    bool visible = true;
    bool isChrono = false;
    bool isMedian = false;
    bool useWaldkante = true;
    bool meanInfo = false;
    std::optional<QString> notes; // nothing: the notes stay as they were
};

// The properties of one group as the editor starts from them.
TGroupProperties GroupPropertiesOf(const TGroup &group);

// Renames a group; its mean value's key code (and the stored one) follows when it was the
// group's old name, so that a mean value with a key code of its own keeps it.
void RenameGroup(TGroup &group, const QString &name);

// One group: every property. A mean value whose key code is the group's old name follows
// the rename. The mean value takes the group's kind of mean.
void ApplyGroupProperties(TGroup &group, const TGroupProperties &properties);

// Several groups at once: colour, quality, visibility, ring infos and the kind of mean;
// names, notes and waney-edge use stay. Each group and its mean value take the kind.
void ApplyGroupPropertiesToMany(const QList<TGroup *> &groups,
                                const TGroupProperties &properties);

// The records directly under the group's node (its mean value's node when it has one).
// `checked` receives how many of them are mean-value members. -1 when the node is missing.
int CountGroupRecords(const TRecordTree &tree, const TGroup *group, int *checked = nullptr);
int ListGroupRecords(const TRecordTree &tree, const TGroup *group, QList<TRecord *> *list,
                     QList<bool> *checkedStates = nullptr);
