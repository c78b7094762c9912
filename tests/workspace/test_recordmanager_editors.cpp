// The record manager's "Properties" and "Set colors".
#include "model/wincolor.h"
#include "widgets/selectcolor.h"
#include "workspace/recordeditor.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include "test_recordmanager_window_fixture.h"

using namespace recwin;

TEST(RecordManagerEditors, PropertiesOpensOneEditorPerRecord)
{
    Environment env;
    Window f;
    f.select({f.node(f.o2)});
    ASSERT_TRUE(f.run("A_Properties"));
    QPointer<TF_EditRecord> editor = TF_EditRecord::EditorOf(f.o2);
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isModal());
    EXPECT_EQ(editor->Tag, TF_EditRecord::AllPages);
    EXPECT_TRUE(f.rm->HasEditors);
    EXPECT_TRUE(f.rm->CheckForEditor());
    // A second "Properties" brings the same editor back.
    ASSERT_TRUE(f.run("A_Properties"));
    EXPECT_EQ(f.w.findChildren<TF_EditRecord *>().size(), 1);
    // Records with an open editor cannot be deleted.
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_Delete"));
    EXPECT_EQ(f.node(f.o2)->parent(), f.oak->Node);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_FALSE(f.rm->HasEditors);
    EXPECT_EQ(f.o2->Editor, nullptr);
}

TEST(RecordManagerEditors, SetColorsOnRecordsMeanValuesAndGroups)
{
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o1, f.o2});
    const int defaultColor = Globals().ProgramColors[ColorRole::DefaultSeries];
    QList<int> offered;
    int answer = 0;
    f.rm->PickColor = [&](int start) {
        offered.append(start);
        return answer;
    };
    const int red = wincolor::rgb(255, 0, 0);
    f.o3->Color = wincolor::rgb(0, 0, 255);
    // Picking: a colour is stored; the default colour and "No Color" store -1; closing the
    // picker changes nothing.
    f.select({f.node(f.o3)});
    answer = red;
    ASSERT_TRUE(f.run("A_Colors"));
    EXPECT_EQ(offered.last(), wincolor::rgb(0, 0, 255));
    EXPECT_EQ(f.o3->Color, red);
    EXPECT_TRUE(f.w.Changed);
    answer = TF_SelectColor::NoColorPicked;
    ASSERT_TRUE(f.run("A_Colors"));
    EXPECT_EQ(f.o3->Color, red);
    answer = defaultColor;
    ASSERT_TRUE(f.run("A_Colors"));
    EXPECT_EQ(f.o3->Color, -1);
    answer = red;
    ASSERT_TRUE(f.run("A_Colors"));
    answer = -1;
    ASSERT_TRUE(f.run("A_Colors"));
    EXPECT_EQ(f.o3->Color, -1);
    // A record without a colour offers the default one.
    ASSERT_TRUE(f.run("A_Colors"));
    EXPECT_EQ(offered.last(), defaultColor);

    // A mean value colours its group too; a group alone.
    answer = red;
    f.select({f.oak->Node});
    ASSERT_TRUE(f.run("A_Colors"));
    EXPECT_EQ(f.oak->MeanValue->Color, red);
    EXPECT_EQ(f.oak->Color, red);
    f.select({f.pine->Node});
    ASSERT_TRUE(f.run("A_Colors"));
    EXPECT_EQ(f.pine->Color, red);
}
