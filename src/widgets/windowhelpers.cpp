/*
 * Helpers for the program's top-level windows: fitting a window into its screen's available area,
 * hiding and restoring the title bar through window flags, asking about the keyboard and which
 * program is in front, reading an optional spin box value, estimating the width a title needs,
 * choosing the record manager's font and building a dialog's button row. Each function stands
 * alone, and none keeps state between calls.
 */
#include "widgets/windowhelpers.h"

#include "base/geometry.h"
#include "model/globals.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <QSpinBox>
#include <QWidget>

void FitFormToDesktop(QWidget *form)
{
    // A window not yet placed on a screen may report none, so the primary screen is used then;
    // with no screen at all the window is left as it is.
    const QScreen *screen = form->screen() ? form->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    form->setGeometry(fitRectToDesktop(form->geometry(), screen->availableGeometry()));
}

void HideFormCaption(QWidget *form)
{
    const Qt::WindowFlags flags = form->windowFlags();
    if (flags.testFlag(Qt::FramelessWindowHint))
        return;
    if (flags.testFlag(Qt::CustomizeWindowHint) && !flags.testFlag(Qt::WindowTitleHint))
        return; // no caption already
    // Changing the window flags hides a shown window in Qt, so the window is shown again only when
    // it was visible before.
    const bool wasVisible = form->isVisible();
    form->setWindowFlags((flags | Qt::CustomizeWindowHint) & ~Qt::WindowTitleHint);
    if (wasVisible)
        form->show();
}

void ShowFormCaption(QWidget *form)
{
    const Qt::WindowFlags flags = form->windowFlags();
    // Only a caption removed the way HideFormCaption removes it is given back; a window without
    // CustomizeWindowHint already has its title.
    if (!flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowTitleHint))
        return;
    const bool wasVisible = form->isVisible();
    form->setWindowFlags(flags | Qt::WindowTitleHint);
    if (wasVisible)
        form->show();
}

bool IsCtrlDown()
{
    return QApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool IsOwnWindowForeground()
{
    // activeWindow is null while a window of another program has the focus.
    return QApplication::activeWindow() != nullptr;
}

bool SpinEditHasValue(const QSpinBox *edit)
{
    bool ok = false;
    const int v = edit->cleanText().toInt(&ok);
    return ok && v != -999999;
}

int TitleBarWidth(const QString &title)
{
    // Window managers draw titles bold, often a point or two above the program's own text.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    // A font given in pixels reports a point size of -1, and then it keeps its size.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 2);
    const QFontMetrics metrics(font);
    // The icon at the left and three buttons at the right, each about as wide as the bar
    // is high, and the bar's margins and gaps, about two more.
    const int button = metrics.height() + 12;
    // With a metrics height of 16, each button counts as 28, so 168 pixels are added to the
    // title's width.
    return metrics.horizontalAdvance(title) + 6 * button;
}

QString RecManFontFamily()
{
    const QString &name = Globals().Settings.RecManFontname;
    return QFontDatabase::hasFamily(name) ? name : QStringLiteral("Lucida Console");
}

TDialogButtons MakeDialogButtons(QDialog *dialog, const QString &okCaption,
                                 const QString &cancelCaption, const QString &okName)
{
    TDialogButtons b;
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.ok = new QPushButton(okCaption, dialog);
    b.ok->setObjectName(okName);
    b.ok->setDefault(true);
    b.row->addWidget(b.ok);
    if (!cancelCaption.isEmpty()) {
        b.cancel = new QPushButton(cancelCaption, dialog);
        b.cancel->setObjectName(QStringLiteral("B_Cancel"));
        b.row->addWidget(b.cancel);
        QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    return b;
}
