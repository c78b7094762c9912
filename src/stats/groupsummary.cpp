/*
 * Builds the text lines of a group's information: the group's name, its records with a mark for
 * those checked for the mean value, whether there is a mean value, and whether the group is
 * locked. When there is a mean value, its statistics and its members' key codes follow.
 */
#include "stats/groupsummary.h"

#include "model/group.h"
#include "model/groupproperties.h"
#include "model/record.h"
#include "stats/statisticstext.h"

QStringList GroupSummary(const TRecordTree &tree, TGroup *group)
{
    QStringList lines;
    // A null group gives an empty list, without even the name line.
    if (!group)
        return lines;
    lines << QStringLiteral("Group") + QLatin1Char(' ') + group->Name;
    QList<TRecord *> records;
    QList<bool> checked;
    // A failed or empty listing ends the text after the "does not contain" line.
    if (ListGroupRecords(tree, group, &records, &checked) <= 0) {
        lines << QStringLiteral("does not contain any records!");
        return lines;
    }
    lines << QStringLiteral("Contains %1 records").arg(records.size())
          << QStringLiteral("thereof %1 marked for mean value creation.").arg(checked.count(true))
          << QStringLiteral("Records:");
    for (qsizetype i = 0; i < records.size(); ++i)
        lines << (checked[i] ? QStringLiteral("(x)") : QStringLiteral("( )")) +
                     QLatin1Char('\t') + records[i]->Keycode;
    // The mean value counts only when HasMeanValue is set, whatever the pointer holds.
    TRecord *mean = group->HasMeanValue ? group->MeanValue.get() : nullptr;
    lines << (mean ? QStringLiteral("Group has a mean value")
                   : QStringLiteral("Group has no mean value!"));
    lines << (group->Locked ? QStringLiteral("Group is locked!")
                            : QStringLiteral("Group is unlocked"));
    if (mean) {
        lines << QString() << QStringLiteral("Mean value");
        QStringList statistics;
        StatisticsToText(mean, mean->ActiveData, statistics, true, false);
        lines << statistics << QString()
              << QStringLiteral("Mean value members [%1 members]").arg(mean->MemberList.size());
        for (const TRecord *member : std::as_const(mean->MemberList))
            lines << member->Keycode;
    }
    return lines;
}
