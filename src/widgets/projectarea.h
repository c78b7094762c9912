#pragma once

#include <QMdiArea>

// The main window's area of project windows. Its Ctrl+Tab and Ctrl+Shift+Tab switch the
// project windows only for keys typed in the main window: the tool windows of a project
// (Sync, MultiSync, the group check, ...) are its children, and their keys would otherwise
// switch the projects underneath them.
class TProjectArea : public QMdiArea
{
    Q_OBJECT
public:
    explicit TProjectArea(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
