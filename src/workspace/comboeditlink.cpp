/*
 * Builds, shows and reads back an in-place cell editor on a tree view's viewport. PrepareEdit
 * picks the control by column and creates it hidden. SetBounds places it over the cell, and
 * BeginEdit shows and focuses it. The event filter turns Enter, Escape and focus leaving the
 * control into finished(), after which EndEdit hides the control while text() and chosenIndex()
 * still read it. FEdit is deleted by the next PrepareEdit and by the destructor.
 */
#include "workspace/comboeditlink.h"

#include "storage/recordcolumns.h"
#include "widgets/recordtreemodelicons.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

namespace {

bool isLineColumn(int column)
{
    // The Object column and every header column from first to last inclusive are edited as a plain
    // line.
    return column == RecordColumn::Object ||
           (column >= RecordColumn::FirstHeaderColumn && column <= RecordColumn::LastHeaderColumn);
}

} // namespace

TComboEditLink::TComboEditLink(QObject *parent) : QObject(parent) {}

TComboEditLink::~TComboEditLink()
{
    delete FEdit;
}

bool TComboEditLink::PrepareEdit(QTreeView *tree, TTreeNode *node, int column, const QString &text,
                                 const QStringList &choices, int selected)
{
    FTree = tree;
    FNode = node;
    FColumn = column;
    // Any earlier editor is deleted first. For an unhandled column FEdit stays null and BeginEdit
    // returns false.
    delete FEdit;
    FEdit = nullptr;
    QWidget *host = tree->viewport();
    if (isLineColumn(column)) {
        auto *edit = new QLineEdit(text, host);
        FEdit = edit;
    } else if (column == RecordColumn::Location || column == RecordColumn::Species) {
        auto *combo = new QComboBox(host);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(choices);
        combo->setEditText(text);
        FEdit = combo;
    } else if (column == RecordColumn::QualityFlag) {
        auto *combo = new QComboBox(host);
        for (int k = 0; k <= 8; ++k) {
            combo->addItem(TRecordTreeIcons::icon({TRecordImageList::Records, 13 + k}), QString());
            combo->setItemData(k, k);
        }
        // Quality has nine entries, 0 to 8, each holding its own number as data. An out-of-range
        // value is clamped: 12 becomes 8 and -1 becomes 0.
        combo->setCurrentIndex(std::clamp(selected, 0, 8));
        FEdit = combo;
    } else if (column == RecordColumn::Version) {
        auto *combo = new QComboBox(host);
        combo->addItems(choices);
        combo->addItem(editEntry());
        // With three version names the entries are 0 to 2 and [Edit] is 3. A selected value of 5
        // is clamped to 3, which is [Edit].
        combo->setCurrentIndex(std::clamp(selected, 0, int(choices.size())));
        // Picking a version is the whole edit.
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            combo->setCurrentIndex(index);
            emit finished(true);
        });
        FEdit = combo;
    } else {
        return false;
    }
    FEdit->setObjectName(QStringLiteral("FEdit"));
    FEdit->hide();
    FEdit->installEventFilter(this);
    if (auto *combo = qobject_cast<QComboBox *>(FEdit); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    return true;
}

bool TComboEditLink::BeginEdit()
{
    if (!FEdit)
        return false;
    FEdit->show();
    FEdit->raise();
    if (auto *edit = qobject_cast<QLineEdit *>(FEdit); edit && FColumn == RecordColumn::Object)
        edit->selectAll();
    FEdit->setFocus();
    // Location and Version open their list at once; Species and quality wait for the arrow.
    if (FColumn == RecordColumn::Location || FColumn == RecordColumn::Version) {
        if (auto *combo = qobject_cast<QComboBox *>(FEdit))
            combo->showPopup();
    }
    return true;
}

bool TComboEditLink::EndEdit()
{
    if (FEdit) {
        if (auto *combo = qobject_cast<QComboBox *>(FEdit))
            combo->hidePopup();
        FEdit->hide();
    }
    // Focus returns to the tree so that its keys work again once the editor is hidden.
    if (FTree)
        FTree->setFocus();
    return true;
}

bool TComboEditLink::CancelEdit()
{
    // Cancelling hides the control the same way as ending; whether the text is used is up to the
    // caller.
    return EndEdit();
}

void TComboEditLink::SetBounds(QRect r)
{
    if (!FEdit || !FTree)
        return;
    const QHeaderView *header = FTree->header();
    const int left = header->sectionViewportPosition(FColumn);
    const int right = left + header->sectionSize(FColumn);
    // Column 0 and the quality column start at the section's left edge, while other columns keep
    // r's left. The right edge is the section's last pixel: a section at 100, 80 wide, ends at
    // 179.
    if (FColumn == 0 || FColumn == RecordColumn::QualityFlag)
        r.setLeft(left);
    r.setRight(right - 1);
    FEdit->setGeometry(r);
}

QRect TComboEditLink::GetBounds() const
{
    return FEdit ? FEdit->geometry() : QRect();
}

QString TComboEditLink::text() const
{
    if (auto *edit = qobject_cast<QLineEdit *>(FEdit))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(FEdit)) {
        // Quality returns its entry number, because its items have no text.
        if (FColumn == RecordColumn::QualityFlag)
            return QString::number(combo->currentIndex());
        return combo->currentText();
    }
    return QString();
}

int TComboEditLink::chosenIndex() const
{
    if (auto *combo = qobject_cast<QComboBox *>(FEdit);
        combo && (FColumn == RecordColumn::QualityFlag || FColumn == RecordColumn::Version))
        return combo->currentIndex();
    return -1;
}

bool TComboEditLink::eventFilter(QObject *watched, QEvent *event)
{
    // Clicking elsewhere keeps what was typed, as Enter would; a combo's own list taking
    // the focus does not end the edit.
    if (event->type() == QEvent::FocusOut && FEdit && FEdit->isVisible() &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // The combo's list is a window of its own, so the walk crosses window borders.
        QWidget *focus = QApplication::focusWidget();
        // Walks up from the widget that now has focus. Reaching FEdit means focus only moved
        // inside the control.
        while (focus && focus != FEdit)
            focus = focus->parentWidget();
        if (!focus)
            emit finished(true);
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit finished(true);
            // Enter and Escape are consumed, so neither reaches the control or the tree.
            return true;
        }
        if (key == Qt::Key_Escape) {
            emit finished(false);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
