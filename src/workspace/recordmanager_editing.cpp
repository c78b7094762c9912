// In-place editing of the record tree's cells: which cells may be edited, the editor
// placed over them, and writing the edited text back into records, groups and project.
#include "workspace/recordmanager.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "storage/utilities.h"
#include "widgets/recordtreemodel.h"
#include "workspace/comboeditlink.h"
#include "workspace/recordmanagerhost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <utility>

namespace {

// Both ends of the range count as header columns.
bool isHeaderColumn(int column)
{
    return column >= RecordColumn::FirstHeaderColumn && column <= RecordColumn::LastHeaderColumn;
}

// Notes how a left press began: whether it landed on a row that was selected before it
// (only a click on a selected row starts an edit, so that selecting a row never opens an
// editor) and which modifier keys were held.
class TEditClickFilter : public QObject
{
public:
    // The filter is parented to the view and writes through the two pointers on every press, so
    // they must live as long as the view.
    TEditClickFilter(QTreeView *view, bool *pressOnSelected, Qt::KeyboardModifiers *modifiers)
        : QObject(view), m_view(view), m_flag(pressOnSelected), m_modifiers(modifiers)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            // A filter on the viewport sees the press before the view handles it, so isSelected
            // below reports the selection as it was before this click.
            const QModelIndex index = m_view->indexAt(e->position().toPoint());
            *m_modifiers = e->button() == Qt::LeftButton
                               ? e->modifiers() & ~Qt::KeypadModifier
                               : Qt::KeyboardModifiers(Qt::MetaModifier | Qt::ShiftModifier |
                                                       Qt::ControlModifier | Qt::AltModifier);
            *m_flag = e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier &&
                      index.isValid() && m_view->selectionModel()->isSelected(index);
        }
        // Returning false lets the view handle the press as usual.
        return false;
    }

private:
    QTreeView *m_view;
    bool *m_flag;
    Qt::KeyboardModifiers *m_modifiers;
};

} // namespace

void TF_RecordManager::setupEditing()
{
    // The filter writes m_pressOnSelected and m_pressModifiers, which VST_RecordsClick reads on
    // the click that follows.
    VST_Records->viewport()->installEventFilter(
        new TEditClickFilter(VST_Records, &m_pressOnSelected, &m_pressModifiers));
    connect(VST_Records, &QTreeView::clicked, this, &TF_RecordManager::VST_RecordsClick);
    // Raising the ticket discards any delayed click action that is still waiting.
    connect(VST_Records, &QTreeView::doubleClicked, this, [this] { ++m_editTicket; });
    // The nodes behind the view are about to change: an open editor must not outlive its
    // node.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The ticket bump drops pending click actions, and endEdit(false) cancels an open editor
        // without writing its text.
        ++m_editTicket;
        endEdit(false);
    });
}

void TF_RecordManager::VST_RecordsClick(const QModelIndex &index)
{
    // std::exchange reads the flag and resets it, so each press counts for one click only.
    const bool onSelected = std::exchange(m_pressOnSelected, false);
    const Qt::KeyboardModifiers modifiers = m_pressModifiers;
    // A persistent index lets the delayed action check that the cell still exists after the model
    // has changed.
    const QPersistentModelIndex cell(index);
    // Each click takes a new ticket, and a delayed action runs only while its ticket is still the
    // latest. For example, a click takes ticket 5 and a double click raises it to 6; the timer
    // then sees 5 ≠ 6 and does nothing.
    const int ticket = ++m_editTicket;
    // Each click waits a moment: the second click of a double click (making sample or
    // reference) voids it.
    const auto later = [this, cell, ticket](int delay, auto &&run) {
        QTimer::singleShot(delay, this, [this, cell, ticket, run] {
            if (ticket == m_editTicket && cell.isValid() && !m_editLink)
                run(nodeAt(cell));
        });
    };
    TTreeNode *node = nodeAt(index);
    if (!node)
        return;
    // The modifiers must match exactly: Alt together with Shift triggers neither branch.
    if (modifiers == Qt::AltModifier && index.column() == RecordColumn::Object) {
        // Alt + click on a record's name: its version control ("Version control edit"
        // in the pop-up menu does the same where the desktop keeps Alt + click).
        later(QApplication::doubleClickInterval(), [this](TTreeNode *n) {
            const TRecord *r = GetNodeObjectAs<TRecord>(n);
            // A record that already has an editor open gets no version control window.
            if (r && !r->Editor)
                A_VersionControlExecute();
        });
    } else if (modifiers == Qt::NoModifier && index.column() == RecordColumn::Colour &&
               node != tree().root()) {
        // The colour picker opens after the double-click interval for any node except the project.
        later(QApplication::doubleClickInterval(), [this](TTreeNode *) { A_ColorsExecute(); });
    } else if (onSelected) {
        const int column = index.column();
        // An edit waits a fixed 150 ms rather than the double-click interval.
        later(150, [this, column](TTreeNode *n) { EditNode(n, column); });
    }
}

// Decides whether a cell may be edited. The checks run in order: a locked record refuses
// everything, and Version and QualityFlag stay editable even when the SB_Edit toggle is off. Every
// other column needs the toggle.
bool TF_RecordManager::VST_RecordsEditing(TTreeNode *node, int column)
{
    if (!node)
        return false;
    const bool isProject = node == tree().root();
    auto *record = GetNodeObjectAs<TRecord>(node);
    auto *group = GetNodeObjectAs<TGroup>(node);
    // A locked record takes no changes, from no cell.
    if (record && record->Locked)
        return false;
    if (column == RecordColumn::Version)
        return record && !record->IsMeanValue;
    if (column == RecordColumn::QualityFlag)
        return record || group;
    // Colours are changed only through the picker, never in place.
    if (column == RecordColumn::Colour || !SB_Edit->isChecked())
        return false;
    if (column == RecordColumn::Object) {
        if (isProject && Globals().Settings.DisplayProjectFilename) {
            Questions().information(QStringLiteral(
                "The option Display project filename is enabled.\r\nThe displayed value "
                "represents the filename and cannot be changed here.\r\n\r\nTo change the "
                "filename, use File/Save project as...  instead!"));
            return false;
        }
        // With filename display off, the project's name cell is editable, as are those of groups
        // and records.
        return isProject || record || group;
    }
    if (column == RecordColumn::Location || column == RecordColumn::Species ||
        isHeaderColumn(column))
        return record != nullptr;
    return false;
}

bool TF_RecordManager::EditNode(TTreeNode *node, int column)
{
    // Opening a new editor first ends the open one with its text accepted, so a click elsewhere
    // commits the earlier edit.
    if (m_editLink)
        endEdit(true);
    if (!VST_RecordsEditing(node, column))
        return false;
    const QModelIndex index = m_model->indexOf(node, column);
    if (!index.isValid())
        return false;
    // Location, Species and Version cells offer lists. QualityFlag starts at the current quality,
    // with no list. Other columns get plain text.
    QStringList choices;
    int selected = 0;
    auto *record = GetNodeObjectAs<TRecord>(node);
    if (column == RecordColumn::Location) {
        for (const auto &l : Globals().LocationCatalog)
            choices << l->DisplayName;
    } else if (column == RecordColumn::Species) {
        for (const auto &s : Globals().SpeciesCatalog)
            choices << s->ShortName;
    } else if (column == RecordColumn::QualityFlag) {
        if (record)
            selected = record->Quality;
        else if (auto *group = GetNodeObjectAs<TGroup>(node))
            selected = group->Quality;
    } else if (column == RecordColumn::Version && record) {
        for (int i = 0; i < record->versionCount(); ++i)
            choices << record->version(i)->Descriptor;
        selected = record->ActiveData;
    }
    VST_Records->scrollTo(index);
    auto link = std::make_unique<TComboEditLink>();
    // If PrepareEdit refuses, the link is dropped here and m_editLink stays empty.
    if (!link->PrepareEdit(VST_Records, node, column, m_model->data(index).toString(), choices,
                           selected))
        return false;
    link->SetBounds(VST_Records->visualRect(index));
    // The deferred call lets the link's own handler return before endEdit destroys the link.
    connect(link.get(), &TComboEditLink::finished, this, [this](bool accepted) {
        // Leaving the editor's own key handler before it goes.
        QTimer::singleShot(0, this, [this, accepted] { endEdit(accepted); });
    });
    // m_editLink is set before BeginEdit, so delayed clicks that check it already see an editor.
    m_editLink = std::move(link);
    m_editLink->BeginEdit();
    return true;
}

void TF_RecordManager::endEdit(bool accept)
{
    if (!m_editLink)
        return;
    // Moving the link out first means m_editLink is empty during the writes and refreshes below,
    // and any nested endEdit returns at once. The link itself is destroyed when this method
    // returns.
    std::unique_ptr<TComboEditLink> link = std::move(m_editLink);
    TTreeNode *node = link->FNode;
    const int column = link->FColumn;
    if (!accept) {
        link->CancelEdit();
        return;
    }
    link->EndEdit();
    if (column == RecordColumn::Version) {
        auto *record = GetNodeObjectAs<TRecord>(node);
        // A different, valid index becomes the active version. An index equal to versionCount asks
        // for version control instead. For example, with three versions, choosing 3 sets the
        // request; choosing the active index changes nothing.
        const int chosen = link->chosenIndex();
        if (record && chosen >= 0 && chosen < record->versionCount() &&
            chosen != record->ActiveData) {
            record->ActiveData = chosen;
            projectChanged();
        } else if (record && chosen == record->versionCount()) {
            m_versionControlRequested = true;
        }
    } else {
        VST_RecordsNewText(node, column, link->text());
    }
    // This runs after both the version path and the text path.
    VST_RecordsEdited(node, column);
    // Enter goes on with the next row.
    const QModelIndex current = m_model->indexOf(node, column);
    // The current cell moves to the same column one row down. On the last row it stays where it
    // is.
    const QModelIndex below = VST_Records->indexBelow(current);
    if (below.isValid())
        VST_Records->setCurrentIndex(below.siblingAtColumn(column));
    VST_Records->setFocus();
}

// Writes the edited text into the node's object. changed decides whether the project is marked
// modified.
void TF_RecordManager::VST_RecordsNewText(TTreeNode *node, int column, const QString &newText)
{
    if (!node)
        return;
    auto *record = GetNodeObjectAs<TRecord>(node);
    auto *group = GetNodeObjectAs<TGroup>(node);
    if (record && record->Locked)
        return;
    bool changed = true;
    switch (column) {
    case RecordColumn::Object:
        if (node == tree().root()) {
            if (Globals().Settings.DisplayProjectFilename) {
                Questions().information(QStringLiteral(
                    "The option \"Display Project filename\" is enabled.\r\nThe project name "
                    "can only be changed by saving the project to a differnt filename!"));
                changed = false;
            } else {
                m_project->Name = newText;
            }
        } else if (group) {
            group->Name = newText;
        } else if (record) {
            record->Keycode = newText;
            // A mean value's key code is also copied to its group's MVKeycode.
            if (record->IsMeanValue && record->Group)
                record->Group->MVKeycode = newText;
        }
        break;
    case RecordColumn::Location:
        if (record)
            record->Location = newText;
        break;
    case RecordColumn::Species:
        if (record)
            record->Species = newText;
        break;
    case RecordColumn::QualityFlag: {
        bool ok = false;
        // Text that is not a number stores 0: "abc" gives 0, while " 3 " gives 3. There is no
        // range check.
        const int quality = newText.trimmed().toInt(&ok);
        if (record)
            record->Quality = ok ? quality : 0;
        else if (group)
            group->Quality = ok ? quality : 0;
        break;
    }
    default:
        if (isHeaderColumn(column) && record) {
            const QStringList &names = Globals().AdditionalColumnNames;
            // The column's offset picks the header name. For example, FirstHeaderColumn + 2 uses
            // AdditionalColumnNames[2].
            const int i = column - RecordColumn::FirstHeaderColumn;
            // A column without a name has no header line to write.
            if (i < names.size() && !names[i].isEmpty())
                SetHeaderValue(record->Header, names[i], newText);
            else
                changed = false;
        } else {
            changed = false;
        }
        break;
    }
    // The node is refreshed even when nothing changed, so the cell shows the stored value again.
    m_model->refreshNode(node);
    if (changed)
        projectChanged();
}

void TF_RecordManager::VST_RecordsEdited(TTreeNode *node, int column)
{
    if (column == RecordColumn::Species) {
        if (auto *record = GetNodeObjectAs<TRecord>(node))
            CheckSpeciesInList(record->Species, true);
    }
    if (column == RecordColumn::Version && m_versionControlRequested) {
        // The request is cleared before VersionControlEdit runs, so the hook is called only once
        // per request.
        m_versionControlRequested = false;
        if (VersionControlEdit)
            VersionControlEdit();
    }
    if (PF)
        PF->UpdateAll();
}
