#pragma once

#include "model/dendrodata.h"
#include "model/statresults.h"
#include "model/tobject.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class TGroup;
class TTreeNode;
class QObject;

// One tree-ring series: a measured record or a group's mean value. Owns its header and
// its data versions; refers to (does not own) its group, the members of a mean value,
// the record it was copied from, its tree nodes and any window open on it.
class TRecord : public TObject
{
public:
    TRecord();
    ~TRecord() override;
    TRecord(const TRecord &) = delete;
    TRecord &operator=(const TRecord &) = delete;

    TGroup *Group = nullptr;
    int OwnerGroupNumber = 0;
    QString Location;
    QString Species;
    QString GUID;
    QString Waldkante;
    QString Keycode;
    QString ImportLink;
    QString Notes;
    double Lat = 0;
    double Lng = 0;
    double Elevation = 0;
    int Quality = 0;
    int ActiveData = 0;
    int Imported = 0;
    int Color = -1;
    int ValidVersionCopy = 0;
    int FirstDraggedRing = -1;
    int LastDraggedRing = -1;
    int MVPosition = 0;
    TSyncResult SyncResult;
    QStringList Header;
    std::vector<std::unique_ptr<TDendroData>> DataList;
    QList<TRecord *> MemberList;
    TRecord *CopiedFrom = nullptr;
    bool Checked = false;
    bool Selected = false;
    bool Locked = false;
    bool Expanded = false;
    bool IsChrono = false;
    bool IsMedian = false;
    bool ImageFileExists = false;
    bool IsMeanValue = false;
    bool Visible = true;
    bool ValidMV = false;
    bool Precision = false;
    bool IsVisible = false;
    TTreeNode *Node = nullptr;
    TTreeNode *ParentNode = nullptr;
    QPointer<QObject> Editor;
    QPointer<QObject> Project;
    std::array<QRect, 6> BoundsRect{};
    std::array<int, 7> PosInGraph{};

    // The active data version. ActiveData is kept in range by every operation here; a
    // value set from outside that is out of range raises EListError.
    TDendroData *DData() const;
    TDendroData *version(int index) const;
    int versionCount() const { return int(DataList.size()); }

    int StartYear() const { return GetStartYear(); }
    int EndYear() const { return GetEndYear(); }
    int GetStartYear() const;
    int GetEndYear() const;
    int GetDate() const;
    int GetDate(int index) const;

    // Ring value at a shown year, or -9999 outside the series.
    double GetRingValueAtYear(int year) const;
    double GetRingValueAtYear(int year, bool useYearZero) const;
    // Ring index of a shown year clamped to 0..length (length itself can come back).
    int GetIndexAtYear(int year) const;
    // Ring index of a shown year; -1 below 0 and above length.
    int GetAbsoluteIndexAtYear(int year) const;

    void AddYear(float ringWidth, int members, int ascending, float lateWood,
                 const QString &info, bool updateStatistics);
    void DeleteYear(int index, bool updateStatistics);
    // -1: frees every version and leaves one new empty one; else empties that version.
    void ClearData(int index);
    // Copies the active version into a new active version named " Modified".
    int CreateVersionCopy();
    // Appends a new empty version that belongs to this record; returns it.
    TDendroData *addVersion(const QString &descriptor);

private:
    int rawIndexAtYear(int year, bool useYearZero) const;
};

// Value returned for a year outside a series.
inline constexpr double OutsideSeriesValue = -9999;
