#pragma once

#include <QString>

#include <deque>

class QWidget;

// What a file dialog is asked: caption, start folder or file, filters ("Text files
// (*.txt);;Any files (*)"), the default suffix, and whether to ask before overwriting.
struct TFileDialogRequest
{
    QString caption;
    QString start;
    QString filter;
    QString defaultSuffix;
    bool confirmOverwrite = true;
};

// Every file dialog of the program goes through this, so that tests can answer them.
// An empty result means the dialog was cancelled.
class IFileDialogs
{
public:
    virtual ~IFileDialogs() = default;
    virtual QString openFile(QWidget *parent, const TFileDialogRequest &request) = 0;
    virtual QString saveFile(QWidget *parent, const TFileDialogRequest &request) = 0;
};

// The dialogs in use: the real ones unless a test installed others.
IFileDialogs &FileDialogs();
void SetFileDialogs(IFileDialogs *dialogs);

// Answers file dialogs from a list, and records what they were asked.
class TScriptedFileDialogs : public IFileDialogs
{
public:
    std::deque<QString> answers;
    std::deque<TFileDialogRequest> asked;

    QString openFile(QWidget *parent, const TFileDialogRequest &request) override;
    QString saveFile(QWidget *parent, const TFileDialogRequest &request) override;
};
