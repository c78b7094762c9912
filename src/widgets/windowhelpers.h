#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;
class QSpinBox;

// Helpers on top-level windows.

// Keeps a window inside the desktop: shrinks it to the desktop's size and moves it in.
void FitFormToDesktop(QWidget *form);
// Removes a window's title bar, keeping its border; ShowFormCaption brings it back.
void HideFormCaption(QWidget *form);
void ShowFormCaption(QWidget *form);
bool IsCtrlDown();
// True when the active window belongs to this program.
bool IsOwnWindowForeground();
// True when the spin box's text is an integer (-999999 counts as no value).
bool SpinEditHasValue(const QSpinBox *edit);
// The width a window needs for the window manager to show `title` whole in its title bar:
// the text in a bold title font and room for the bar's icon and buttons.
int TitleBarWidth(const QString &title);
// The record manager's font family from the settings, or Lucida Console where the system
// has no such font (the clipboard windows use it too).
QString RecManFontFamily();

// The button row of a small dialog, right-aligned: the default button (object name B_Ok
// unless given) and, with a caption, B_Cancel, which rejects the dialog. The caller connects
// the default button (most accept the dialog with it).
struct TDialogButtons
{
    QHBoxLayout *row = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};
TDialogButtons MakeDialogButtons(QDialog *dialog, const QString &okCaption,
                                 const QString &cancelCaption, const QString &okName);
