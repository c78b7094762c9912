#pragma once

// Answers the program's colour picker in window tests.

#include "widgets/selectcolor.h"

#include <QApplication>
#include <QPoint>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace colourpicking {

struct Answer
{
    int start = 0;             // the colour the picker started from
    QWidget *parent = nullptr; // the window it opened over
    QPoint at;                 // where it showed (global)
};

// Runs `open`, which shows the picker modally, and picks `colour` in it (closes it for
// NoColorPicked). Another dialog in its place is a failure, and is closed.
inline Answer pickWith(QObject *context, const std::function<void()> &open, int colour)
{
    Answer answer;
    QTimer::singleShot(0, context, [&answer, colour] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *picker = qobject_cast<TF_SelectColor *>(modal);
        if (!picker) {
            ADD_FAILURE() << "not the program's colour picker";
            if (modal)
                modal->close();
            return;
        }
        answer.parent = picker->parentWidget();
        answer.start = picker->startColor();
        answer.at = picker->pos();
        if (colour == TF_SelectColor::NoColorPicked)
            picker->reject();
        else
            picker->pick(colour);
    });
    open();
    return answer;
}

} // namespace colourpicking
