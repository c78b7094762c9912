/*
 * Tests TRecentFiles: adding keeps the newest path first and at most six entries, a path already
 * listed under another letter case is refused without moving it, and the list survives a save and
 * load through a TExtRegistry ini file, where saving an empty list clears the stored entries.
 */
#include "storage/extregistry.h"
#include "storage/recentfiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(RecentFiles, NewestFirstSixAtMostKnownKeepTheirPlace)
{
    TRecentFiles list;
    for (int i = 1; i <= 7; ++i)
        EXPECT_TRUE(list.add(QStringLiteral("/p/%1.d4p").arg(i)));
    ASSERT_EQ(list.entries().size(), 6);
    EXPECT_EQ(list.entries().first(), QStringLiteral("/p/7.d4p"));
    EXPECT_EQ(list.entries().last(), QStringLiteral("/p/2.d4p"));
    // After adding 1 to 7 the list is 7, 6, 5, 4, 3, 2, so the refused case-variant of path 4 must
    // leave it at index 3.
    EXPECT_FALSE(list.add(QStringLiteral("/P/4.D4P")));
    EXPECT_EQ(list.entries().at(3), QStringLiteral("/p/4.d4p"));
}

TEST(RecentFiles, SurviveTheStore)
{
    QTemporaryDir tmp;
    const QString ini = tmp.path() + QStringLiteral("/s.ini");
    {
        TExtRegistry store(ini);
        TRecentFiles list;
        list.add(QStringLiteral("/a b/ä.d4p"));
        list.add(QStringLiteral("/c.d4p"));
        list.save(store);
    }
    TExtRegistry store(ini);
    TRecentFiles back;
    back.load(store);
    EXPECT_EQ(back.entries(), (QStringList{"/c.d4p", "/a b/ä.d4p"}));
    TRecentFiles empty;
    empty.save(store);
    back.load(store);
    EXPECT_TRUE(back.entries().isEmpty());
}
