#pragma once

class QTreeView;

// The look the record tree gives every list of records and groups: its font and header
// height, its tree lines, and the selection bar and text colours from the settings. Lists
// call it when they are built and again after the settings change.
enum class RecordListLook { Full, ColorsOnly };
void ApplyRecordListLook(QTreeView *view, RecordListLook look = RecordListLook::Full);
// Only the selection colours (for lists that keep their own font).
void ApplyRecordListSelectionColors(QTreeView *view);
// Only the record tree's font and the header height that goes with it.
void ApplyRecordListFont(QTreeView *view);
