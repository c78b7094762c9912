/*
 * Shows the records and groups held by a TRecordClipboard as a two-column tree in a tool window
 * that stays on top. Every operation changes the buffer first and then calls refresh, which
 * rebuilds the whole model from the buffer's root. In undo mode a hidden window only marks itself
 * stale, and showEvent rebuilds it when it appears.
 */
#include "workspace/clipboardwindow.h"

#include "widgets/altletters.h"
#include "widgets/ruleupdates.h"
#include "widgets/sharedwindows.h"
#include "widgets/windowbounds.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/record.h"
#include "storage/recordcolumns.h"
#include "widgets/recordtreemodelicons.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowhelpers.h"

#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// One row per copy: the record tree's icon column, then "Object" with its icon, text and
// check box.
void addNode(QStandardItem *parent, const TTreeNode *node, const TRecordColumnContext &ctx)
{
    // Column 0 shows the check-column icon of the record tree. Child rows are appended to this
    // first-column item, because a QStandardItem tree hangs children there.
    auto *icons = new QStandardItem(
        TRecordTreeIcons::icon(RecordTreeGetImageIndex(ctx, node, RecordColumn::Check)),
        QString());
    icons->setEditable(false);
    auto *item = new QStandardItem(
        TRecordTreeIcons::icon(RecordTreeGetImageIndex(ctx, node, RecordColumn::Object)),
        RecordTreeGetText(ctx, node, RecordColumn::Object));
    item->setEditable(false);
    if (node->hasCheckBox) {
        item->setCheckable(true);
        item->setCheckState(node->checked ? Qt::Checked : Qt::Unchecked);
        // The check marks are what was copied; they cannot be changed here.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
    parent->appendRow({icons, item});
    for (const auto &child : node->children())
        addNode(icons, child.get(), ctx);
}

} // namespace

TF_Clipboard::TF_Clipboard(TRecordClipboard::Mode mode, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_buffer(mode)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    const bool undo = mode == TRecordClipboard::Mode::Undo;
    setObjectName(undo ? QStringLiteral("F_Undo") : QStringLiteral("F_Clipboard"));
    setWindowTitle(undo ? QStringLiteral("Undo") : QStringLiteral("Clipboard"));
    resize(300, 400);
    PlaceOnFirstShow(this);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({QString(), QStringLiteral("Object")});
    VST_Clipboard = new QTreeView(this);
    VST_Clipboard->setObjectName(undo ? QStringLiteral("VST_Undo") : QStringLiteral("VST_Clipboard"));
    VST_Clipboard->setModel(m_model);
    VST_Clipboard->setContextMenuPolicy(Qt::CustomContextMenu);
    VST_Clipboard->setFont(QFont(RecManFontFamily()));
    VST_Clipboard->header()->setStretchLastSection(true);
    // 48 pixels for the icon column; the Object column takes the rest through the stretched last
    // section.
    VST_Clipboard->header()->resizeSection(0, 48);

    PM_Clipboard = new QMenu(this);
    // Clear from the menu passes deleteObjects as true.
    PM_Clipboard->addAction(QStringLiteral("&Clear"), this, [this] { Clear(true); });
    if (!undo)
        PM_Clipboard->addAction(QStringLiteral("&Ok"), this, &QWidget::close);
    connect(VST_Clipboard, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The requested position is in viewport coordinates, so it is mapped from the viewport
        // rather than from the tree.
        PM_Clipboard->popup(VST_Clipboard->viewport()->mapToGlobal(p));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(VST_Clipboard);
}

void TF_Clipboard::refresh()
{
    // Paste and Undo are offered by what the buffer holds.
    RequestRuleUpdate();
    // A project's undo buffer is kept at every delete or move and seldom looked at: its
    // tree is shown when its window is.
    m_stale = m_buffer.mode() == TRecordClipboard::Mode::Undo && !isVisible();
    // The rule update above runs even when the rebuild is put off, because it follows the buffer,
    // not the tree.
    if (m_stale)
        return;
    // Every row is dropped and the buffer's tree is walked again with a fresh column context, then
    // fully expanded.
    m_model->removeRows(0, m_model->rowCount());
    TRecordColumnContext ctx;
    for (const auto &child : m_buffer.root()->children())
        addNode(m_model->invisibleRootItem(), child.get(), ctx);
    VST_Clipboard->expandAll();
}

void TF_Clipboard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // During its show event the window already counts as visible, so refresh now rebuilds instead
    // of marking it stale again.
    if (m_stale)
        refresh();
}

// Each operation that changes the buffer ends in refresh, so the tree and the rule updates follow
// every change.
void TF_Clipboard::Copy(const TProject *source, const QList<const TTreeNode *> &nodes)
{
    m_buffer.Copy(source, nodes);
    refresh();
}

void TF_Clipboard::CopyAll(const TProject *source)
{
    m_buffer.CopyAll(source);
    refresh();
}

TRecordClipboard::PasteResult TF_Clipboard::Paste(TProject *target, TTreeNode *anchor,
                                                  bool targetIsActive)
{
    // The paste result is kept across the refresh and returned unchanged.
    TRecordClipboard::PasteResult r = m_buffer.Paste(target, anchor, targetIsActive);
    refresh();
    return r;
}

void TF_Clipboard::Clear(bool deleteObjects)
{
    m_buffer.Clear(deleteObjects);
    refresh();
}

TF_Clipboard *ProgramClipboard()
{
    return SharedWindow<TF_Clipboard>(QStringLiteral("F_Clipboard"));
}
