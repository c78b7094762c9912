#pragma once

#include "base/numberformat.h"

#include <QList>
#include <QRect>
#include <QString>

class TGroup;
class TProject;
class TRecord;
class TRecordTree;
class TTreeNode;

// The one column scheme of every tree and list of records: 34 columns whose text, sort
// key, icon and colour box come from these functions, whatever tree shows them.
namespace RecordColumn {
enum : int {
    Check = 0,
    Object = 1,
    Date = 2,
    Length = 3,
    SyncQuality = 4,
    TBP = 5,
    THO = 6,
    GL = 7,
    GLSig = 8,
    Location = 9,
    Species = 10,
    IndexFunction = 11,
    QualityFlag = 12,
    Colour = 13,
    ImageFile = 14,
    FirstHeaderColumn = 15,
    LastHeaderColumn = 20,
    GUID = 21,
    Start = 22,
    CheckState = 23,
    LockState = 24,
    MinVal = 25,
    MaxVal = 26,
    Mean = 27,
    StdDev = 28,
    AutoCorr = 29,
    MS1 = 30,
    MS2 = 31,
    CC = 32,
    Version = 33,
    Count = 34,
};
}

// What the column functions need to know of the tree they serve.
struct TRecordColumnContext
{
    // The project whose record tree this is; null for lists outside a project.
    const TProject *project = nullptr;
    // The tree holding the nodes (for the group of a record); null for flat lists.
    const TRecordTree *tree = nullptr;
    const TGroup *currentGroup = nullptr;
    bool displayProjectFilename = false;
    QString rebuildProjectStructure = QStringLiteral("ABCD");
    bool sortActiveGroupOnly = false;
    // While the group-mean check sorts its list: the group that stands for the current
    // group, whatever sortActiveGroupOnly says.
    const TGroup *checkWindowGroup = nullptr;

    // A context with the display and sort settings of the program's global settings.
    static TRecordColumnContext fromSettings(const TProject *project, const TRecordTree *tree,
                                             const TGroup *currentGroup);
};

// The image lists the icons come from.
enum class TRecordImageList { Records, Normal, DropDown, DropDownOri };

struct TRecordImage
{
    TRecordImageList list = TRecordImageList::Records;
    int index = -1; // -1: no icon
};

QString RecordTreeGetText(const TRecordColumnContext &ctx, const TTreeNode *node, int column);
// -1, 0 or 1: node 1 before, equal to or after node 2 in the column's order.
int RecordTreeCompareNodes(const TRecordColumnContext &ctx, const TTreeNode *node1,
                           const TTreeNode *node2, int column);
TRecordImage RecordTreeGetImageIndex(const TRecordColumnContext &ctx, const TTreeNode *node,
                                     int column);
// The colour box of column 13 inside a cell, or an empty rectangle when the node gets
// none; `color` receives the colour (0x00BBGGRR).
QRect RecordTreeColourBox(const TTreeNode *node, const QRect &cell, int *color);

// Node kind order of column 24 from the RebuildProjectStructure letters.
int NodeKindOrder(const TTreeNode *node, const QString &structure);

// First and last year of the records of the nodes; 50000, -50000 and true when none.
struct TYearSpan
{
    int first = 50000;
    int last = -50000;
    bool empty = true;
};
TYearSpan GetTreeYearSpan(const QList<const TTreeNode *> &nodes);
