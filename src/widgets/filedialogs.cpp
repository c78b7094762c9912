#include "widgets/filedialogs.h"

#include <QFileDialog>

namespace {

class TSystemFileDialogs : public IFileDialogs
{
public:
    QString openFile(QWidget *parent, const TFileDialogRequest &request) override
    {
        return QFileDialog::getOpenFileName(parent, request.caption, request.start,
                                            request.filter);
    }
    QString saveFile(QWidget *parent, const TFileDialogRequest &request) override
    {
        QFileDialog dialog(parent, request.caption, request.start, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(request.defaultSuffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    }
};

IFileDialogs *g_dialogs = nullptr;

QString nextAnswer(TScriptedFileDialogs &d, const TFileDialogRequest &request)
{
    d.asked.push_back(request);
    if (d.answers.empty())
        return QString();
    QString a = d.answers.front();
    d.answers.pop_front();
    return a;
}

} // namespace

IFileDialogs &FileDialogs()
{
    static TSystemFileDialogs system;
    return g_dialogs ? *g_dialogs : system;
}

void SetFileDialogs(IFileDialogs *dialogs)
{
    g_dialogs = dialogs;
}

QString TScriptedFileDialogs::openFile(QWidget *, const TFileDialogRequest &request)
{
    return nextAnswer(*this, request);
}

QString TScriptedFileDialogs::saveFile(QWidget *, const TFileDialogRequest &request)
{
    return nextAnswer(*this, request);
}
