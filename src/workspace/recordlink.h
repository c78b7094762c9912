#pragma once

#include <QPointer>
#include <QString>

class TF_Project;
class TRecord;

// Where a record copy of a report's list came from: the GUID of the original and the
// project window that holds it. The report keeps only this, so an original that was
// deleted meanwhile, or whose window was closed, simply drops out: it resolves to nothing.
struct TRecordLink
{
    QString guid;
    QPointer<QObject> window;

    static TRecordLink of(const TRecord *copy);
    TF_Project *projectWindow() const;
    // The original, or null when it or its window is gone.
    TRecord *record() const;
};

// Selects the originals of a pair in the record trees of their project windows: in one
// window the first with the selection reset and the second added (scrolled into view);
// in two windows each in its own. `focus` brings a window shared by both to the front;
// `showSecond` also shows the second record in its window's graph and redraws it.
void SelectLinkedPair(const TRecordLink &first, const TRecordLink &second, bool focus,
                      bool showSecond);

// The first original becomes the reference of its project window, the second the sample
// of its own; the sample's statistics panel follows and both windows redraw. Originals
// that are gone are left out.
void SetLinkedReferenceAndSample(const TRecordLink &reference, const TRecordLink &sample);
