#include "widgets/filedialogs.h"

#include "widgets/dialogparent.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// The filters of a request ("Text files (*.txt);;Any files (*)") one by one.
QStringList filtersOf(const QString &filter)
{
    return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
}

// The extensions a filter offers, without "*." ("PDF document (*.pdf)" gives "pdf"; "*"
// gives none).
QStringList extensionsOf(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9_]+))"));
    QStringList out;
    for (auto it = pattern.globalMatch(filter); it.hasNext();)
        out.append(it.next().captured(1).toLower());
    return out;
}

class TSystemFileDialogs : public IFileDialogs
{
public:
    QString openFile(QWidget *parent, const TFileDialogRequest &request) override
    {
        QFileDialog dialog(DialogParent(parent), request.caption, request.start, request.filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return run(dialog);
    }
    TSaveFileAnswer saveFileAs(QWidget *parent, const TFileDialogRequest &request) override
    {
        QFileDialog dialog(DialogParent(parent), request.caption, request.start, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(request.defaultSuffix);
        // A name without an extension gets the one of the type the user picks, not the
        // first type's.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &request](const QString &filter) {
                             const QStringList ext = extensionsOf(filter);
                             dialog.setDefaultSuffix(ext.isEmpty() ? request.defaultSuffix
                                                                   : ext.first());
                         });
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        const QString path = run(dialog);
        return {path, path.isEmpty() ? QString() : dialog.selectedNameFilter()};
    }

private:
    static QString run(QFileDialog &dialog)
    {
        PrepareDialog(&dialog);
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

TSaveFileAnswer TScriptedFileDialogs::saveFileAs(QWidget *, const TFileDialogRequest &request)
{
    TSaveFileAnswer answer;
    answer.path = nextAnswer(*this, request);
    if (!chosenFilters.empty()) {
        answer.filter = chosenFilters.front();
        chosenFilters.pop_front();
    } else {
        answer.filter = filtersOf(request.filter).value(0);
    }
    return answer;
}

TSaveFileChoice SaveFileChoice(const TFileDialogRequest &request, const TSaveFileAnswer &answer)
{
    TSaveFileChoice choice;
    if (answer.path.isEmpty())
        return choice;
    choice.path = answer.path;
    const QStringList filters = filtersOf(request.filter);
    const QString suffix = QFileInfo(answer.path).suffix().toLower();
    for (int i = 0; i < filters.size(); ++i)
        if (!suffix.isEmpty() && extensionsOf(filters.at(i)).contains(suffix)) {
            choice.type = i;
            return choice;
        }
    choice.type = std::max(0, int(filters.indexOf(answer.filter)));
    const QStringList ext = extensionsOf(filters.value(choice.type));
    if (!ext.isEmpty())
        choice.path += QLatin1Char('.') + ext.first();
    return choice;
}

TSaveFileChoice AskSaveFileOfType(QWidget *parent, const TFileDialogRequest &request)
{
    return SaveFileChoice(request, FileDialogs().saveFileAs(parent, request));
}
