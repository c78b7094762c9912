#pragma once

class IProjectWindow;
class QAbstractItemView;
class QTreeView;

// The look the record tree gives every list of records and groups: its font and header
// height, its tree lines, and the selection bar and text colours from the settings.
enum class RecordListLook {
    Full,          // font, header height, tree lines and selection colours
    FontAndColors, // font, header height and selection colours (flat lists)
    ColorsOnly,    // selection colours only (lists that keep their own font)
};
void ApplyRecordListLook(QAbstractItemView *view, RecordListLook look = RecordListLook::Full);
// Applies the look now, whenever the list is shown again and whenever the settings dialog
// applies new values: lists of long-lived windows call this when they are built (a later
// call replaces the look kept).
void KeepRecordListLook(QAbstractItemView *view, RecordListLook look);
// Only the selection colours: the bar in `VSTSelectionBarColor`, focused or not, its text
// in `VSTSelectionFontColor`.
void ApplyRecordListSelectionColors(QAbstractItemView *view);
// Only the record tree's font and the header height that goes with it (font size + 10).
void ApplyRecordListFont(QAbstractItemView *view);
// Gives the target the columns of the source by column index: shown or hidden, width and
// position (the target has at least the source's columns).
void CopyTreeColumns(const QTreeView *source, QTreeView *target);
// The columns of the project window's record tree (nothing changes without one).
void CopyTreeColumns(const IProjectWindow *project, QTreeView *target);
