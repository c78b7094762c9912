#include "workspace/gridreportview.h"

#include "widgets/windowhelpers.h"
#include "workspace/gridreportmodel.h"
#include "workspace/gridreportpainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// Draws a cell from the model's kind, fill and text.
class TGridCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const auto kind =
            TGridReportModel::CellKind(index.data(TGridReportModel::CellKindRole).toInt());
        painter->save();
        painter->setFont(option.font);
        gridpaint::paintCell(*painter, option.rect, kind, index.data(Qt::DisplayRole).toString(),
                             index.data(Qt::BackgroundRole).value<QColor>());
        painter->restore();
    }
};

} // namespace

TGridHeaderView::TGridHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(1);
}

QSize TGridHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (orientation() == Qt::Vertical)
        s.setWidth(TGridPicture::RowHeaderWidth);
    else
        s.setHeight(fontMetrics().height() + 8);
    return s;
}

void TGridHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const auto *grid = qobject_cast<const TGridReportModel *>(model());
    if (!grid)
        return;
    painter->save();
    gridpaint::paintHeader(*painter, rect, grid->headerData(logicalIndex, orientation()).toString(),
                           grid->headerHighlighted(orientation(), logicalIndex));
    painter->restore();
}

TGridReportView::TGridReportView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("VST_Grid"));
    setHorizontalHeader(new TGridHeaderView(Qt::Horizontal, this));
    setVerticalHeader(new TGridHeaderView(Qt::Vertical, this));
    setItemDelegate(new TGridCellDelegate(this));
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);
    setMouseTracking(true);
    setWordWrap(false);
    verticalHeader()->viewport()->installEventFilter(this);
    setZoom(100);
}

void TGridReportView::setGridModel(TGridReportModel *model)
{
    m_model = model;
    setModel(model);
}

void TGridReportView::setZoom(int zoom)
{
    m_zoom = std::max(zoom, 1);
    horizontalHeader()->setDefaultSectionSize(m_zoom);
    verticalHeader()->setDefaultSectionSize(m_zoom);
    verticalHeader()->setFixedWidth(TGridPicture::RowHeaderWidth);
}

void TGridReportView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && m_model &&
            m_model->kindAt(index.row(), index.column()) == TGridReportModel::CellKind::Shown)
            emit cellPicked(index.row(), index.column(), event->globalPosition().toPoint());
        else
            emit pickCleared();
        return;
    }
    m_dragFrom = event->position().toPoint();
    m_dragging = true;
}

void TGridReportView::mouseMoveEvent(QMouseEvent *event)
{
    if (!hasFocus() && IsOwnWindowForeground())
        setFocus();
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    const QPoint delta = at - m_dragFrom;
    m_dragFrom = at;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
}

void TGridReportView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QTableView::mouseReleaseEvent(event);
}

void TGridReportView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = m_notches.add(event);
        if (steps != 0)
            emit zoomStep(steps);
        event->accept();
        return;
    }
    QTableView::wheelEvent(event);
}

bool TGridReportView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == verticalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
            const int row = verticalHeader()->logicalIndexAt(mouse->position().toPoint());
            if (row >= 0)
                emit rowPicked(row);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}
