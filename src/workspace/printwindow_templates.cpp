// The print window's templates: the file, the list and its actions.
#include "workspace/printwindow.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "model/globals.h"
#include "widgets/dialogparent.h"
#include "workspace/graphactions.h"

#include <QAction>
#include <QListWidget>
#include <QSignalBlocker>

namespace {

QString templatesPath(const QString &fileName)
{
    return fileName.isEmpty() ? PrintTemplatesFileName(Globals().DataFolderPath) : fileName;
}

} // namespace

void TF_PrintEx::LoadTemplates(const QString &fileName)
{
    const QString path = templatesPath(fileName);
    QString error;
    m_templatesUnreadable = !Templates.LoadFromFile(path, &error);
    m_templatesChanged = false;
    if (m_templatesUnreadable)
        AddLogEntry(TLogType::Error,
                    QStringLiteral("The print templates could not be read: ") + error);
    RefillTemplateList();
}

void TF_PrintEx::SaveTemplates(const QString &fileName)
{
    TDialogCaller caller(this);
    // A file that could not be read stays as it is until the templates change, so that
    // what it holds can still be mended by hand.
    if (m_templatesUnreadable && !m_templatesChanged)
        return;
    QString error;
    if (!Templates.SaveToFile(templatesPath(fileName), &error)) {
        Questions().error(QStringLiteral("The print templates could not be saved: ") + error);
        return;
    }
    m_templatesUnreadable = false;
    m_templatesChanged = false;
}

int TF_PrintEx::StoreTemplate(int row)
{
    if (row < 0 || row >= Templates.Items.size()) {
        TTemplate fresh;
        fresh.Name = QStringLiteral("New template %1").arg(Templates.Items.size() + 1);
        Templates.Items.append(fresh);
        row = int(Templates.Items.size()) - 1;
    }
    TTemplate &t = Templates.Items[row];
    t.Left = float(PrintGraph.Left());
    t.Top = float(PrintGraph.Top());
    t.Width = float(PrintGraph.Width());
    t.Height = float(PrintGraph.Height());
    const TGraphSettings &g = PrintGraph.Graph;
    t.GraphType = uint8_t(std::clamp(g.GraphType, 0, 4));
    const TCoordinateSystem &cs = g.current();
    t.OrdinateType = cs.logarithmic;
    t.DisplayKeycode = cs.DisplayKeycode;
    t.DisplayDate = cs.DisplayDate;
    t.DisplayMinima = cs.DisplayMinima;
    t.DisplayMeanLine = cs.DisplayMeanLine;
    t.HGrid = g.DS.DisplayHorGrid;
    t.VGrid = g.DS.DisplayVerGrid;
    t.DisplayPoints = g.DS.DisplayPoints;
    t.BlackWhite = PrintBlackWhite;
    m_templatesChanged = true;
    return row;
}

void TF_PrintEx::ApplyTemplate(const TTemplate &t)
{
    PrintGraph.setLeft(t.Left);
    PrintGraph.setTop(t.Top);
    PrintGraph.setWidth(t.Width);
    PrintGraph.setHeight(t.Height);
    TGraphSettings &g = PrintGraph.Graph;
    // A file may hold any byte: the types are kept to those there are.
    g.GraphType = std::clamp<int>(t.GraphType, 0, 4);
    TCoordinateSystem &cs = g.current();
    cs.logarithmic = uint8_t(std::clamp<int>(t.OrdinateType, 0, 2));
    cs.DisplayKeycode = t.DisplayKeycode;
    cs.DisplayDate = t.DisplayDate;
    cs.DisplayMinima = t.DisplayMinima;
    cs.DisplayMeanLine = t.DisplayMeanLine;
    g.DS.DisplayHorGrid = t.HGrid;
    g.DS.DisplayVerGrid = t.VGrid;
    g.DS.DisplayPoints = t.DisplayPoints;
    PrintBlackWhite = t.BlackWhite;
    {
        const QSignalBlocker quiet(action(QStringLiteral("A_BlackWhite")));
        action(QStringLiteral("A_BlackWhite"))->setChecked(t.BlackWhite);
    }
    followRecords();
    updateTypeControls();
    RefreshPreview();
}

void TF_PrintEx::RefillTemplateList(int selectRow)
{
    const QSignalBlocker quiet(VST_Templates);
    VST_Templates->clear();
    for (const TTemplate &t : Templates.Items) {
        auto *item = new QListWidgetItem(t.Name, VST_Templates);
        const int type = std::clamp<int>(t.GraphType, 0, 4);
        item->setIcon(action(QLatin1String(graphactions::kGraphTypes[type].name))->icon());
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (selectRow >= 0 && selectRow < VST_Templates->count()) {
        VST_Templates->setCurrentRow(selectRow);
        VST_Templates->scrollToItem(VST_Templates->item(selectRow));
    }
    updateTemplateActions();
}

int TF_PrintEx::selectedTemplateRow() const
{
    const QList<QListWidgetItem *> items = VST_Templates->selectedItems();
    return items.size() == 1 ? VST_Templates->row(items.first()) : -1;
}

void TF_PrintEx::updateTemplateActions()
{
    const bool one = selectedTemplateRow() >= 0;
    for (const char *n : {"A_SetTemplate", "A_RemoveTemplate", "A_UpdateTemplate",
                          "A_RenameTemplate"})
        action(QLatin1String(n))->setEnabled(one);
}

void TF_PrintEx::setSelectedTemplate()
{
    TDialogCaller caller(this);
    const int row = selectedTemplateRow();
    if (row < 0 || row >= Templates.Items.size())
        return;
    if (Questions().confirm(QStringLiteral("Do you want to set template %1?")
                                .arg(Templates.Items[row].Name)))
        ApplyTemplate(Templates.Items[row]);
}

void TF_PrintEx::createTemplate()
{
    const int row = StoreTemplate(-1);
    RefillTemplateList(row);
    VST_Templates->editItem(VST_Templates->item(row));
}

void TF_PrintEx::removeSelectedTemplate()
{
    TDialogCaller caller(this);
    const int row = selectedTemplateRow();
    if (row < 0 || row >= Templates.Items.size())
        return;
    if (!Questions().confirm(
            QStringLiteral("Remove template %1?").arg(Templates.Items[row].Name)))
        return;
    Templates.Items.removeAt(row);
    m_templatesChanged = true;
    RefillTemplateList();
}

void TF_PrintEx::updateSelectedTemplate()
{
    TDialogCaller caller(this);
    const int row = selectedTemplateRow();
    if (row < 0 || row >= Templates.Items.size())
        return;
    if (!Questions().confirm(QStringLiteral("Update template %1 with the current settings?")
                                 .arg(Templates.Items[row].Name)))
        return;
    StoreTemplate(row);
    RefillTemplateList(row);
}

void TF_PrintEx::renameSelectedTemplate()
{
    const int row = selectedTemplateRow();
    if (row >= 0)
        VST_Templates->editItem(VST_Templates->item(row));
}
