/*
 * Supplies the record tree view's per-column content: cell text, sort comparison, icon choice and
 * colour box, plus the year span of a node selection. Each function takes a TRecordColumnContext
 * that fromSettings fills from the global settings and the current project, tree and group, so
 * results follow the settings at the time of the call. Nodes are told apart by the object they
 * hold: a project, a group, or a record, where a mean value is a record flagged IsMeanValue.
 * Sync-result columns show values only for checked members of a group that has a mean value.
 */
#include "storage/recordcolumns.h"

#include "base/numeric.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "stats/indexapply.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {

const TRecord *recordOf(const TTreeNode *node)
{
    return GetNodeObjectAs<TRecord>(node);
}

const TGroup *groupOf(const TTreeNode *node)
{
    return GetNodeObjectAs<TGroup>(node);
}

// The group a record belongs to in the tree (its parent's group).
const TGroup *groupOfRecord(const TRecordColumnContext &ctx, const TRecord *r)
{
    // With a tree, the group is looked up from the tree; without one, the record's own Group
    // pointer is used.
    if (ctx.tree)
        return ctx.tree->GetGroup(r);
    return r->Group;
}

// A checked member: a checked record whose group has a mean value and a valid result.
bool isCheckedMember(const TRecordColumnContext &ctx, const TTreeNode *node)
{
    const TRecord *r = recordOf(node);
    if (!r || !node->checked)
        return false;
    const TGroup *g = groupOfRecord(ctx, r);
    return g && g->HasMeanValue && r->SyncResult.valid;
}

QString positiveOrZeros(double value)
{
    // Zero and negative values show as "0.00" rather than being formatted, so a TTBP of -1 shows
    // "0.00".
    return value > 0 ? formatGeneral3(value) : QStringLiteral("0.00");
}

// 1-based position of a letter in the structure text; 0 when missing.
int letterPosition(const QString &structure, QChar letter)
{
    // indexOf gives -1 for a missing letter, which the +1 turns into 0; in "DABC" the letter 'A'
    // is at 2.
    return int(structure.indexOf(letter)) + 1;
}

template <typename T>
int compareValues(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareTexts(const QString &a, const QString &b)
{
    // QString::compare returns any negative or positive number, so it is cut down to -1, 0 or 1
    // like compareValues.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool sameParentOfCurrentGroup(const TRecordColumnContext &ctx, const TTreeNode *a,
                              const TTreeNode *b)
{
    // A check window's group takes precedence over the current group; without either, no pair
    // counts as siblings.
    const TGroup *g = ctx.checkWindowGroup ? ctx.checkWindowGroup : ctx.currentGroup;
    if (!g || !g->Node)
        return false;
    return a->parent() == g->Node && b->parent() == g->Node;
}

} // namespace

// Copies the display and sort settings once; checkWindowGroup is not set here.
TRecordColumnContext TRecordColumnContext::fromSettings(const TProject *project,
                                                       const TRecordTree *tree,
                                                       const TGroup *currentGroup)
{
    const TGlobalSettings &s = Globals().Settings;
    TRecordColumnContext ctx;
    ctx.project = project;
    ctx.tree = tree;
    ctx.currentGroup = currentGroup;
    ctx.displayProjectFilename = s.DisplayProjectFilename;
    ctx.rebuildProjectStructure = s.RebuildProjectStructure;
    ctx.sortActiveGroupOnly = s.RecManSortActiveGroupOnly;
    return ctx;
}

QString RecordTreeGetText(const TRecordColumnContext &ctx, const TTreeNode *node, int column)
{
    if (!node)
        return QString();
    const TObject *object = GetNodeObject(node);
    const TRecord *r = recordOf(node);
    const TGroup *g = groupOf(node);
    const auto *project = dynamic_cast<const TProject *>(object);

    switch (column) {
    case RecordColumn::Object:
        if (project) {
            // With DisplayProjectFilename on and a saved file, the project node shows the file
            // name without its folder, so "/data/oak.d4p" gives "oak.d4p".
            if (ctx.displayProjectFilename && !project->Filename.isEmpty())
                return QFileInfo(project->Filename).fileName();
            return project->Name;
        }
        if (r)
            return r->Keycode;
        if (g)
            return g->Name;
        return QString();
    case RecordColumn::Date:
        return r ? QString::number(r->DData()->Date()) : QString();
    case RecordColumn::Length:
        return r ? QString::number(r->DData()->length()) : QString();
    case RecordColumn::TBP:
        // Unchecked records, groups, and records of a group without a mean value or with no valid
        // result leave these columns empty.
        return isCheckedMember(ctx, node) ? positiveOrZeros(r->SyncResult.TTBP) : QString();
    case RecordColumn::THO:
        return isCheckedMember(ctx, node) ? positiveOrZeros(r->SyncResult.TTHO) : QString();
    case RecordColumn::GL:
        return isCheckedMember(ctx, node) ? formatGeneral3(r->SyncResult.GL) : QString();
    case RecordColumn::GLSig:
        return isCheckedMember(ctx, node) ? r->SyncResult.SGrad : QString();
    case RecordColumn::CC:
        return isCheckedMember(ctx, node) ? positiveOrZeros(r->SyncResult.CC) : QString();
    case RecordColumn::Location:
        return r ? r->Location : QString();
    case RecordColumn::Species:
        return r ? r->Species : QString();
    case RecordColumn::IndexFunction: {
        if (!r)
            return QString();
        QString code;
        if (r->IsMeanValue) {
            // A mean value shows a code only when its members share one index function (a positive
            // common value), and takes it from the first member. A plain record shows its own only
            // when its data carries a filter.
            if (!r->MemberList.isEmpty() && GetCommonIndexFunction(r->MemberList) > 0)
                GetIndexFunctionCode(r->MemberList.first(), code);
        } else if (r->DData()->HasFilter) {
            GetIndexFunctionCode(r, code);
        }
        return code;
    }
    case RecordColumn::GUID:
        return r ? r->GUID : QString();
    case RecordColumn::Start:
        return r ? QString::number(r->DData()->GetStartYear()) : QString();
    case RecordColumn::MinVal:
        return r ? formatSignificant(r->DData()->MinVal, 1) : QString();
    case RecordColumn::MaxVal:
        return r ? formatSignificant(r->DData()->MaxVal, 1) : QString();
    case RecordColumn::Mean:
        return r ? formatSignificant(r->DData()->MeanValue, 1) : QString();
    case RecordColumn::StdDev:
        return r ? formatSignificant(r->DData()->StdDev, 1) : QString();
    case RecordColumn::AutoCorr:
        return r ? formatSignificant(r->DData()->AutoCorr, 2) : QString();
    case RecordColumn::MS1:
        return r ? formatSignificant(r->DData()->MeanSensitivity.MS1, 2) : QString();
    case RecordColumn::MS2:
        return r ? formatSignificant(r->DData()->MeanSensitivity.MS2, 2) : QString();
    case RecordColumn::Version:
        return r ? r->DData()->Descriptor : QString();
    default:
        break;
    }
    // Header columns map by offset to AdditionalColumnNames: FirstHeaderColumn+2 reads the third
    // name. A missing name or a non-record node gives empty text.
    if (column >= RecordColumn::FirstHeaderColumn && column <= RecordColumn::LastHeaderColumn) {
        const QString key =
            Globals().AdditionalColumnNames.value(column - RecordColumn::FirstHeaderColumn);
        if (r && !key.isEmpty())
            return GetHeaderValue(r->Header, key);
    }
    return QString();
}

// Ranks a node by where its kind's letter stands in the structure text, times ten: A for groups, C
// for mean values of locked groups, B for other mean values, D for records. A checked node with a
// check box adds one. With "ABCD", a group ranks 10 and a checked record 41. A letter missing from
// the text gives 0 (or 1 if checked), and a node holding neither a group nor a record gives 0.
int NodeKindOrder(const TTreeNode *node, const QString &structure)
{
    if (groupOf(node))
        return 10 * letterPosition(structure, QLatin1Char('A'));
    const TRecord *r = recordOf(node);
    if (!r)
        return 0;
    int order;
    if (r->IsMeanValue)
        order = 10 * letterPosition(structure, (r->Group && r->Group->Locked)
                                                   ? QLatin1Char('C')
                                                   : QLatin1Char('B'));
    else
        order = 10 * letterPosition(structure, QLatin1Char('D'));
    if (node->hasCheckBox && node->checked)
        order += 1;
    return order;
}

int RecordTreeCompareNodes(const TRecordColumnContext &ctx, const TTreeNode *node1,
                           const TTreeNode *node2, int column)
{
    if (!node1 || !node2)
        return 0;
    // When sorting is limited to the active group, or a check window is open, only direct children
    // of that group's node are ordered; every other pair compares as equal.
    if ((ctx.project && ctx.sortActiveGroupOnly) || ctx.checkWindowGroup) {
        if (!sameParentOfCurrentGroup(ctx, node1, node2))
            return 0;
    }
    // rebuildProjectStructure serves as the structure text for the kind order.
    if (column == RecordColumn::LockState)
        return compareValues(NodeKindOrder(node1, ctx.rebuildProjectStructure),
                             NodeKindOrder(node2, ctx.rebuildProjectStructure));
    if (column == RecordColumn::Object)
        return compareTexts(RecordTreeGetText(ctx, node1, column),
                            RecordTreeGetText(ctx, node2, column));
    // In the Check column groups sort after records, and two groups compare as equal.
    if (column == RecordColumn::Check && (groupOf(node1) || groupOf(node2))) {
        const bool g1 = groupOf(node1);
        const bool g2 = groupOf(node2);
        return g1 == g2 ? 0 : (g1 ? 1 : -1);
    }
    const TRecord *a = recordOf(node1);
    const TRecord *b = recordOf(node2);
    // The remaining columns compare records only; a pair involving any other node compares as
    // equal.
    if (!a || !b)
        return 0;
    // A record without a valid result counts as -1, below every value greater than -1.
    const auto syncValue = [&](const TTreeNode *n, const TRecord *r, float TSyncResult::*field) {
        return r->SyncResult.valid ? r->SyncResult.*field : -1.0f;
    };
    switch (column) {
    case RecordColumn::Check:
    case RecordColumn::CheckState:
        return compareValues(int(node1->checked), int(node2->checked));
    case RecordColumn::Date:
        return compareValues(a->DData()->Date(), b->DData()->Date());
    case RecordColumn::Length:
        return compareValues(a->DData()->length(), b->DData()->length());
    case RecordColumn::SyncQuality:
        // An invalid result counts as quality 100, so such records sort after valid ones of lower
        // quality.
        return compareValues(a->SyncResult.valid ? a->SyncResult.Quality : 100,
                             b->SyncResult.valid ? b->SyncResult.Quality : 100);
    case RecordColumn::TBP:
        return compareValues(syncValue(node1, a, &TSyncResult::TTBP),
                             syncValue(node2, b, &TSyncResult::TTBP));
    case RecordColumn::THO:
        return compareValues(syncValue(node1, a, &TSyncResult::TTHO),
                             syncValue(node2, b, &TSyncResult::TTHO));
    case RecordColumn::GL:
        return compareValues(syncValue(node1, a, &TSyncResult::GL),
                             syncValue(node2, b, &TSyncResult::GL));
    case RecordColumn::CC:
        return compareValues(syncValue(node1, a, &TSyncResult::CC),
                             syncValue(node2, b, &TSyncResult::CC));
    case RecordColumn::GLSig:
        return compareTexts(a->SyncResult.valid ? a->SyncResult.SGrad : QString(),
                            b->SyncResult.valid ? b->SyncResult.SGrad : QString());
    case RecordColumn::Location:
        return compareTexts(a->Location, b->Location);
    case RecordColumn::Species:
        return compareTexts(a->Species, b->Species);
    case RecordColumn::Colour:
        return compareValues(a->Color, b->Color);
    case RecordColumn::GUID:
        return compareTexts(a->GUID, b->GUID);
    case RecordColumn::Start:
        return compareValues(a->DData()->GetStartYear(), b->DData()->GetStartYear());
    case RecordColumn::MinVal:
        return compareValues(a->DData()->MinVal, b->DData()->MinVal);
    case RecordColumn::MaxVal:
        return compareValues(a->DData()->MaxVal, b->DData()->MaxVal);
    case RecordColumn::Mean:
        return compareValues(a->DData()->MeanValue, b->DData()->MeanValue);
    case RecordColumn::StdDev:
        return compareValues(a->DData()->StdDev, b->DData()->StdDev);
    case RecordColumn::AutoCorr:
        return compareValues(a->DData()->AutoCorr, b->DData()->AutoCorr);
    case RecordColumn::MS1:
        return compareValues(a->DData()->MeanSensitivity.MS1, b->DData()->MeanSensitivity.MS1);
    case RecordColumn::MS2:
        return compareValues(a->DData()->MeanSensitivity.MS2, b->DData()->MeanSensitivity.MS2);
    case RecordColumn::Version:
        return compareTexts(a->DData()->Descriptor, b->DData()->Descriptor);
    default:
        return 0;
    }
}

// Later tests in the Check column override earlier ones. A record that is both being edited and
// the project's Sample gets 2, and the Reference's index wins over all the others.
TRecordImage RecordTreeGetImageIndex(const TRecordColumnContext &ctx, const TTreeNode *node,
                                     int column)
{
    TRecordImage image;
    if (!node)
        return image;
    const TObject *object = GetNodeObject(node);
    const TRecord *r = recordOf(node);
    const TGroup *g = groupOf(node);
    switch (column) {
    case RecordColumn::Check:
        if (r) {
            if (r->IsMeanValue && r->Group && r->Group->Locked)
                image.index = 9;
            if (r->Editor)
                image.index = 27;
            if (ctx.project && r == ctx.project->Sample)
                image.index = 2;
            if (ctx.project && r == ctx.project->Reference)
                image.index = 3;
        }
        break;
    case RecordColumn::Object:
        if (dynamic_cast<const TProject *>(object)) {
            image.index = 4;
        } else if (g) {
            // The current group gets its own index, apart from that of every other group.
            image.index = (ctx.currentGroup == g) ? 28 : 1;
        } else if (r) {
            if (r->versionCount() > 1)
                image.list = r->ActiveData == 0 ? TRecordImageList::DropDownOri
                                                : TRecordImageList::DropDown;
            else
                image.list = TRecordImageList::Normal;
            // Chronologies start at 1 and medians at 2, with the median winning when both flags
            // are set. Mean values add 8 for the current group and 4 for any other, so a median
            // mean value of the current group gets 10. A record with more than one version uses a
            // drop-down list, DropDownOri while version 0 is active.
            int index = 0;
            if (r->IsChrono)
                index = 1;
            if (r->IsMedian)
                index = 2;
            if (r->IsMeanValue)
                index += (ctx.currentGroup && r->Group == ctx.currentGroup) ? 8 : 4;
            image.index = index;
        }
        break;
    case RecordColumn::Date:
        if (r && r->DData()->Dated)
            image.index = 31;
        break;
    case RecordColumn::SyncQuality:
        // The quality is added to a base of 24, so each quality value picks its own image.
        if (isCheckedMember(ctx, node))
            image.index = 24 + r->SyncResult.Quality;
        break;
    case RecordColumn::IndexFunction:
        if (r) {
            if (r->IsMeanValue) {
                // A positive common index function gives one icon and a negative one another; zero
                // gives none.
                const int common = GetCommonIndexFunction(r->MemberList);
                if (common > 0)
                    image.index = 30;
                else if (common < 0)
                    image.index = 36;
            } else if (r->DData()->HasFilter) {
                image.index = 30;
            }
        }
        break;
    case RecordColumn::QualityFlag:
        if (r)
            image.index = 13 + r->Quality;
        else if (g)
            image.index = 13 + g->Quality;
        break;
    case RecordColumn::ImageFile:
        // Only records whose Imported equals 1 show a file icon, and which one depends on whether
        // the image file exists.
        if (r && r->Imported == 1)
            image.index = r->ImageFileExists ? 34 : 35;
        break;
    default:
        break;
    }
    return image;
}

// A colour of -1 means no box, and then the output stays untouched. Otherwise the cell is inset by
// 4 px at each side and 5 px at top and bottom, so a 40×20 cell gives a 32×10 box; color may be
// null.
QRect RecordTreeColourBox(const TTreeNode *node, const QRect &cell, int *color)
{
    int c = -1;
    if (const TRecord *r = recordOf(node))
        c = r->Color;
    else if (const TGroup *g = groupOf(node))
        c = g->Color;
    if (c == -1)
        return QRect();
    if (color)
        *color = c;
    return cell.adjusted(4, 5, -4, -5);
}

// Only record nodes widen the span, taking the earliest start and the latest end; empty stays true
// when no node holds a record.
TYearSpan GetTreeYearSpan(const QList<const TTreeNode *> &nodes)
{
    TYearSpan span;
    for (const TTreeNode *n : nodes) {
        const TRecord *r = recordOf(n);
        if (!r)
            continue;
        span.first = std::min(span.first, r->DData()->GetStartYear());
        span.last = std::max(span.last, r->DData()->GetEndYear());
        span.empty = false;
    }
    return span;
}
