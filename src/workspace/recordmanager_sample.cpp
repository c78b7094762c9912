// Moving the sample in time from the record manager: the two step buttons with their
// repeat timer and the sample's date field; moving records and their vertical shift.
#include "workspace/recordmanager.h"

#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordmove.h"
#include "model/recordtree.h"
#include "widgets/recordtreemodel.h"
#include "workspace/recordmanagerhost.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <utility>

void TF_RecordManager::buildSampleControls(QWidget *parent)
{
    auto *row = qobject_cast<QHBoxLayout *>(parent->layout());
    BB_Left = new QToolButton(parent);
    BB_Left->setObjectName(QStringLiteral("BB_Left"));
    BB_Left->setText(QStringLiteral("\u25C0"));
    BB_Left->setToolTip(QStringLiteral("Move sample left"));
    FE_Sample = new QLineEdit(parent);
    FE_Sample->setObjectName(QStringLiteral("FE_Sample"));
    FE_Sample->setMaximumWidth(70);
    FE_Sample->setAlignment(Qt::AlignRight);
    BB_Right = new QToolButton(parent);
    BB_Right->setObjectName(QStringLiteral("BB_Right"));
    BB_Right->setText(QStringLiteral("\u25B6"));
    BB_Right->setToolTip(QStringLiteral("Move sample right"));
    if (row) {
        row->addWidget(BB_Left);
        row->addWidget(FE_Sample);
        row->addWidget(BB_Right);
    }
    T_AutoShift = new QTimer(this);
    T_AutoShift->setObjectName(QStringLiteral("T_AutoShift"));
    connect(T_AutoShift, &QTimer::timeout, this, &TF_RecordManager::T_AutoShiftTimer);
    connect(BB_Left, &QToolButton::pressed, this, &TF_RecordManager::BB_LeftMouseDown);
    connect(BB_Right, &QToolButton::pressed, this, &TF_RecordManager::BB_RightMouseDown);
    connect(BB_Left, &QToolButton::released, this, &TF_RecordManager::BB_MouseUp);
    connect(BB_Right, &QToolButton::released, this, &TF_RecordManager::BB_MouseUp);
    connect(FE_Sample, &QLineEdit::returnPressed, this, &TF_RecordManager::FE_SampleEnter);
}

void TF_RecordManager::MoveRecord(TRecord *record, int delta, int newDate)
{
    ::MoveRecord(*m_project, record, delta, newDate, Globals().Settings.UseYearZero);
    resortByDate();
}

void TF_RecordManager::resortByDate()
{
    // A tree kept sorted by date is sorted again, so that the moved records find their
    // place; the sort keeps the direction and scope it was made with.
    if (Globals().Settings.RecManSortDateAutomatically && m_sortColumn == RecordColumn::Date)
        sortNow(m_sortColumn, m_sortOrder, m_sortActiveGroupOnly);
}

void TF_RecordManager::sortNow(int column, Qt::SortOrder order, bool activeGroupOnly)
{
    bool &activeOnly = Globals().Settings.RecManSortActiveGroupOnly;
    const bool stored = std::exchange(activeOnly, activeGroupOnly);
    const bool wasActive = std::exchange(SortActive, true);
    const auto restore = qScopeGuard([&] {
        activeOnly = stored;
        SortActive = wasActive;
    });
    m_model->sortByColumn(column, order);
    refreshTree();
}

void TF_RecordManager::SortTree(int column, Qt::SortOrder order, bool activeGroupOnly)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    m_sortActiveGroupOnly = activeGroupOnly;
    m_headerOrder = order;
    QHeaderView *header = VST_Records->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
    sortNow(column, order, activeGroupOnly);
}

void TF_RecordManager::clearSortColumn()
{
    m_sortColumn = -1;
    QHeaderView *header = VST_Records->header();
    header->setSortIndicator(-1, header->sortIndicatorOrder());
}

void TF_RecordManager::ChangeVerticalShift(int key)
{
    const bool stacked = PF && PF->currentGraphType() == 1;
    const auto shift = [stacked](TRecord *r) -> int & {
        return stacked ? r->DData()->VerticalShiftStacked : r->DData()->VerticalShift;
    };
    if (key != 0 && key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    tree().forEachNode([&](TTreeNode *node) {
        TRecord *r = GetNodeObjectAs<TRecord>(node);
        if (!r || !r->DData())
            return true;
        if (key == 0)
            shift(r) = 0;
        else if (node->selected)
            shift(r) += key == Qt::Key_Up ? -5 : 5;
        return true;
    });
    // The shifts are saved with the project.
    projectChanged();
}

void TF_RecordManager::showSampleDate(int year)
{
    FE_Sample->setText(QString::number(year));
}

bool TF_RecordManager::sampleIsMember() const
{
    const TRecord *sample = m_project->Sample;
    const TTreeNode *node = !sample ? nullptr : sample->Node ? sample->Node : tree().GetNode(sample);
    return node && node->hasCheckBox && node->checked;
}

bool TF_RecordManager::sampleMovable() const
{
    const TRecord *sample = m_project->Sample;
    if (!sample || !sample->DData() || sample->DData()->Dated)
        return false;
    return !sampleIsMember();
}

void TF_RecordManager::BB_LeftMouseDown()
{
    startAutoShift(true);
}

void TF_RecordManager::BB_RightMouseDown()
{
    startAutoShift(false);
}

void TF_RecordManager::startAutoShift(bool left)
{
    if (!sampleMovable())
        return;
    (left ? AutoShiftLeft : AutoShiftRight) = true;
    sampleStep();
    T_AutoShift->start(Globals().Settings.clampedRepeatSampleScrollInterval());
}

void TF_RecordManager::BB_MouseUp()
{
    T_AutoShift->stop();
    AutoShiftLeft = false;
    AutoShiftRight = false;
}

void TF_RecordManager::T_AutoShiftTimer()
{
    T_AutoShift->stop();
    if (!AutoShiftLeft && !AutoShiftRight)
        return;
    sampleStep();
    // The button may have been let go while the window was redrawn.
    if (AutoShiftLeft || AutoShiftRight)
        T_AutoShift->start(Globals().Settings.clampedRepeatSampleScrollInterval());
}

void TF_RecordManager::sampleStep()
{
    TRecord *sample = m_project->Sample;
    if (!sample)
        return;
    MoveRecord(sample, AutoShiftLeft ? -1 : 1, 0);
    showSampleDate(sample->DData()->Date());
    // The sample's place is saved with the project.
    projectChanged();
}

void TF_RecordManager::FE_SampleEnter()
{
    TRecord *sample = m_project->Sample;
    if (!sample)
        return;
    const bool movable = sampleMovable();
    if (movable) {
        bool ok = false;
        const double value = FE_Sample->text().trimmed().toDouble(&ok);
        // Out of the field's range or not a number: the sample stays where it is.
        if (ok && std::isfinite(value) && std::abs(value) <= 999999)
            MoveRecord(sample, 0, int(std::nearbyint(value)));
    }
    showSampleDate(sample->DData()->Date());
    FE_Sample->selectAll();
    if (movable)
        projectChanged();
}
