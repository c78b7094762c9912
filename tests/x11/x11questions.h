#pragma once

#include "x11support.h"

#include "base/questions.h"
#include "widgets/filedialogs.h"
#include "widgets/widgetquestions.h"
#include "widgets/yesnodadialog.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

// The program's real questions in the X11 tests, and answering a message box by a click
// through the X server.
namespace x11 {

// The program's own asker, with file dialogs answered from a script.
struct RealQuestions
{
    TF_YesNoDa shared;
    TWidgetQuestions questions{&shared};
    TScriptedFileDialogs files;
    RealQuestions()
    {
        SetQuestions(&questions);
        SetFileDialogs(&files);
    }
    ~RealQuestions()
    {
        SetQuestions(nullptr);
        SetFileDialogs(nullptr);
    }
};

// What became of the message box that `raise` opens: its parent, whether the window
// manager made it the active window, and whether a real click on its button (through the
// X server, so it lands on whatever window is topmost there) closed it.
struct BoxOutcome
{
    QWidget *parent = nullptr;
    bool active = false;
    bool closedByClick = false;
};

inline BoxOutcome answerByClick(const std::function<void()> &raise)
{
    BoxOutcome out;
    QPointer<QMessageBox> box;
    bool seen = false;
    QTimer poll;
    poll.setInterval(50);
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++ticks;
        auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (modal && !seen) {
            seen = true;
            box = modal;
            out.parent = modal->parentWidget();
            QObject::connect(modal, &QMessageBox::buttonClicked,
                             [&out] { out.closedByClick = true; });
        }
        if (!box)
            return;
        if (QApplication::activeWindow() == box && !out.active) {
            out.active = true;
            x11::clickCentre(box->buttons().value(0));
        }
        // Never hang: after a generous wait the box is closed without the click.
        if (ticks > 300 && box->isVisible())
            box->done(0);
    });
    poll.start();
    raise();
    x11::waitFor([&] { return seen && (box.isNull() || !box->isVisible()); }, 20000);
    poll.stop();
    return out;
}

} // namespace x11
