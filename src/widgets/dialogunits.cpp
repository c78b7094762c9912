#include "widgets/dialogunits.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextOption>

#include <algorithm>

namespace {

// The stops of one text box, placed again in pixels whenever its font changes.
class TDialogUnitTabStops : public QObject
{
public:
    explicit TDialogUnitTabStops(QPlainTextEdit *memo) : QObject(memo), m_memo(memo)
    {
        setObjectName(QStringLiteral("DialogUnitTabStops"));
        memo->installEventFilter(this);
    }

    void set(const QList<int> &units, int repeatUnits)
    {
        m_units = units;
        m_repeatUnits = repeatUnits;
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_memo && event->type() == QEvent::FontChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        const QFont &font = m_memo->font();
        QList<QTextOption::Tab> tabs;
        for (int u : m_units)
            tabs.append(QTextOption::Tab(DialogUnitsToPixels(u, font), QTextOption::LeftTab));
        QTextOption option = m_memo->document()->defaultTextOption();
        option.setTabs(tabs);
        if (m_repeatUnits > 0)
            option.setTabStopDistance(DialogUnitsToPixels(m_repeatUnits, font));
        m_memo->document()->setDefaultTextOption(option);
    }

    QPlainTextEdit *m_memo;
    QList<int> m_units;
    int m_repeatUnits = 0;
};

} // namespace

int HorizontalDialogBaseUnit()
{
    return std::max(1, QFontMetrics(QApplication::font()).averageCharWidth());
}

qreal DialogUnitsToPixels(qreal units, const QFont &font)
{
    return units * QFontMetricsF(font).averageCharWidth() / 4;
}

void SetTabStopsInDialogUnits(QPlainTextEdit *memo, const QList<int> &units, int repeatUnits)
{
    // Only this file names a child so.
    auto *stops = static_cast<TDialogUnitTabStops *>(memo->findChild<QObject *>(
        QStringLiteral("DialogUnitTabStops"), Qt::FindDirectChildrenOnly));
    if (!stops)
        stops = new TDialogUnitTabStops(memo);
    stops->set(units, repeatUnits);
}
