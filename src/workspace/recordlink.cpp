/*
 * Resolves weak links to records held in project windows and acts on the pairs they name. A link
 * keeps a GUID and a guarded pointer to the window. record() looks the GUID up again through that
 * window's record manager on every call, so a closed window or a removed record yields null. The
 * two free functions resolve both links first and touch only windows whose records still resolve.
 */
#include "workspace/recordlink.h"

#include "model/record.h"
#include "stats/referencesample.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QMdiArea>
#include <QMdiSubWindow>

TRecordLink TRecordLink::of(const TRecord *copy)
{
    TRecordLink link;
    if (copy) {
        link.guid = copy->GUID;
        link.window = copy->Project;
    }
    return link;
}

TF_Project *TRecordLink::projectWindow() const
{
    // qobject_cast gives null when the guarded window is gone or is not a project window.
    return qobject_cast<TF_Project *>(window.data());
}

TRecord *TRecordLink::record() const
{
    TF_Project *w = projectWindow();
    // Without a window, a record manager or a GUID, no lookup is tried.
    if (!w || !w->RecMan || guid.isEmpty())
        return nullptr;
    return w->RecMan->GetRecordByGUID(guid);
}

namespace {

void focusProjectWindow(TF_Project *w)
{
    // Walks up to the nearest MDI sub-window and activates it in its area before focusing.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
            if (sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            break;
        }
    }
    w->setFocus();
}

} // namespace

void SelectLinkedPair(const TRecordLink &first, const TRecordLink &second, bool focus,
                      bool showSecond)
{
    TF_Project *w1 = first.record() ? first.projectWindow() : nullptr;
    TF_Project *w2 = second.record() ? second.projectWindow() : nullptr;
    // In one shared window, the first record resets the selection and the second is added, so both
    // end up selected.
    if (w1 && w1 == w2) {
        if (focus)
            focusProjectWindow(w1);
        w1->RecMan->SelectNodeByGUID(first.guid, true, false);
        w1->RecMan->SelectNodeByGUID(second.guid, false, true);
    } else {
        // In separate windows, each record resets its own window's selection and is scrolled into
        // view.
        if (w1)
            w1->RecMan->SelectNodeByGUID(first.guid, true, true);
        if (w2)
            w2->RecMan->SelectNodeByGUID(second.guid, true, true);
    }
    if (showSecond && w2) {
        w2->MakeVisible(second.record());
        w2->UpdateAll();
    }
}

void SetLinkedReferenceAndSample(const TRecordLink &reference, const TRecordLink &sample)
{
    TRecord *r = reference.record();
    TRecord *s = sample.record();
    TF_Project *wr = r ? reference.projectWindow() : nullptr;
    TF_Project *ws = s ? sample.projectWindow() : nullptr;
    if (wr)
        SetProjectReference(*wr->Project(), *wr, r);
    if (ws) {
        SetProjectSample(*ws->Project(), *ws, s);
        ws->RecMan->StatUpdate();
        ws->UpdateAll();
    }
    // A window holding both records was already redrawn above.
    if (wr && wr != ws)
        wr->UpdateAll();
}
