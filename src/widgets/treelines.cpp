#include "widgets/treelines.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTreeView>

namespace {

// Draws the branch area of a tree: its own dotted lines where asked, and only the expand
// arrow of the program's style, whether or not that style has lines of its own.
class TTreeLineStyle : public QProxyStyle
{
public:
    explicit TTreeLineStyle(bool lines) : m_lines(lines) {}
    bool lines() const { return m_lines; }
    void setLines(bool on) { m_lines = on; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_IndicatorBranch) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        if (m_lines)
            drawLines(option, painter);
        if (!(option->state & State_Children))
            return;
        QStyleOption arrow(*option);
        arrow.state &= ~(State_Sibling | State_Item);
        QProxyStyle::drawPrimitive(element, &arrow, painter, widget);
    }

private:
    static void drawLines(const QStyleOption *option, QPainter *painter)
    {
        const QRect r = option->rect;
        const int midX = r.x() + r.width() / 2;
        const int midY = r.y() + r.height() / 2;
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Mid), 1, Qt::DotLine));
        if (option->state & State_Item) {
            if (option->direction == Qt::RightToLeft)
                painter->drawLine(r.left(), midY, midX, midY);
            else
                painter->drawLine(midX, midY, r.right(), midY);
        }
        if (option->state & State_Sibling)
            painter->drawLine(midX, r.top(), midX, r.bottom());
        else if (option->state & State_Item)
            painter->drawLine(midX, r.top(), midX, midY);
        painter->restore();
    }

    bool m_lines;
};

} // namespace

void SetTreeLines(QTreeView *tree, bool on)
{
    if (!tree)
        return;
    if (auto *style = dynamic_cast<TTreeLineStyle *>(tree->style())) {
        style->setLines(on);
    } else {
        auto *own = new TTreeLineStyle(on);
        own->setParent(tree);
        tree->setStyle(own);
    }
    tree->viewport()->update();
}

bool TreeLinesShown(const QTreeView *tree)
{
    const auto *style = tree ? dynamic_cast<const TTreeLineStyle *>(tree->style()) : nullptr;
    return style && style->lines();
}
