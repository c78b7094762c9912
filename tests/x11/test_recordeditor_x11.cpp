// The record editor stays above its project window, and its questions come above it.
#include "x11questions.h"

#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "workspace/projectwindow.h"
#include "workspace/recordeditor.h"
#include "workspace/recordmanager.h"

#include <QTabWidget>
#include <QToolButton>

TEST(X11RecordEditor, AQuestionOfTheEditorIsTheActiveWindowAboveIt)
{
    Globals().reset();
    x11::RealQuestions real;
    TF_Project w(1);
    w.setGeometry(100, 100, 900, 700);
    auto record = std::make_unique<TRecord>();
    record->Keycode = QStringLiteral("R1");
    for (int i = 0; i < 40; ++i)
        record->AddYear(float(50 + i), 1, 0, 0, QString(), true);
    TRecord *r = record.get();
    w.AddItem(w.Project()->Tree().root(), std::move(record));
    ASSERT_TRUE(x11::showActive(&w));

    w.RecMan->SelectNodeByRecord(r, true, true);
    ASSERT_TRUE(w.RecMan->trigger(QStringLiteral("A_Properties")));
    QPointer<TF_EditRecord> editor = TF_EditRecord::EditorOf(r);
    ASSERT_FALSE(editor.isNull());
    editor->setGeometry(150, 150, 500, 560);
    editor->PCE_Edit->setCurrentWidget(editor->TS_Data);
    ASSERT_TRUE(x11::waitFor([&] { return editor->SB_EditData->isVisible(); }));

    // The user works in the project window; the editor stays visible above it.
    ASSERT_TRUE(x11::showActive(&w));
    const x11::BoxOutcome outcome =
        x11::answerByClick([&] { ASSERT_TRUE(x11::clickCentre(editor->SB_EditData)); });
    EXPECT_EQ(outcome.parent, editor.data());
    EXPECT_TRUE(outcome.active);
    EXPECT_TRUE(outcome.closedByClick);
    ASSERT_FALSE(editor.isNull());
    editor->close();
    x11::waitFor([&] { return editor.isNull(); });
    EXPECT_EQ(r->Editor, nullptr);
}
