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

// What a save dialog answers: the name the user gave and the filter (file type) chosen with
// it. An empty path means the dialog was cancelled.
struct TSaveFileAnswer
{
    QString path;
    QString filter;
};

// Every file dialog of the program goes through this, so that tests can answer them.
// An empty result means the dialog was cancelled.
class IFileDialogs
{
public:
    virtual ~IFileDialogs() = default;
    virtual QString openFile(QWidget *parent, const TFileDialogRequest &request) = 0;
    virtual TSaveFileAnswer saveFileAs(QWidget *parent, const TFileDialogRequest &request) = 0;
    QString saveFile(QWidget *parent, const TFileDialogRequest &request)
    {
        return saveFileAs(parent, request).path;
    }
};

// The dialogs in use: the real ones unless a test installed others.
IFileDialogs &FileDialogs();
void SetFileDialogs(IFileDialogs *dialogs);

// A save dialog that offers several file types. The file type is the one whose extension
// the given name ends in; a name without one of the offered extensions gets the type of the
// filter the user chose, and that type's extension is added. `type` is the index of the type
// among the request's filters (-1 when cancelled).
struct TSaveFileChoice
{
    QString path;
    int type = -1;
};
TSaveFileChoice AskSaveFileOfType(QWidget *parent, const TFileDialogRequest &request);
// The same decision for a given answer (what the dialog returned).
TSaveFileChoice SaveFileChoice(const TFileDialogRequest &request, const TSaveFileAnswer &answer);

// Answers file dialogs from a list, and records what they were asked. A save answer comes
// with the filter in `chosenFilters` (its first entry, taken with the answer); without one
// the dialog answers with the request's first filter, as a dialog does that nobody touched.
class TScriptedFileDialogs : public IFileDialogs
{
public:
    std::deque<QString> answers;
    std::deque<QString> chosenFilters;
    std::deque<TFileDialogRequest> asked;

    QString openFile(QWidget *parent, const TFileDialogRequest &request) override;
    TSaveFileAnswer saveFileAs(QWidget *parent, const TFileDialogRequest &request) override;
};
