#include "widgets/recordlistbox.h"

#include "widgets/recordlistactions.h"
#include "widgets/recordlistview.h"

#include <QVBoxLayout>

TRecordListBox::TRecordListBox(std::function<bool()> projectActive, QWidget *parent)
    : QGroupBox(QStringLiteral("Selected records"), parent)
{
    setObjectName(QStringLiteral("CP_Records"));
    auto *layout = new QVBoxLayout(this);
    list = new TRecordListView(this);
    layout->addWidget(list);
    actions = new TRecordListActions(list, std::move(projectActive));
}
