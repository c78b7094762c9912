#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/indexfunctions.h"
#include "stats/ui/indexdialog.h"
#include "stats/ui/weighteditor.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "stats/meanrefresh.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>
#include <QXYSeries>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {

std::unique_ptr<TRecord> series(const QString &code, const std::vector<double> &values)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (double v : values)
        r->AddYear(float(v), 1, 0, 0, QString(), true);
    r->DData()->Offset = 1900;
    return r;
}

std::vector<double> dataOf(const TRecord *r)
{
    return r->DData()->Data.values();
}

// A project window with the group Oak (members a and b checked, its mean built) and the
// loose record c.
struct IndexFixture
{
    testsupport::ScriptedQuestions answers;
    TF_Project w{1};
    TRecordTree &tree = w.Project()->Tree();
    TGroup *oak = nullptr;
    TRecord *a = nullptr;
    TRecord *b = nullptr;
    TRecord *c = nullptr;
    TSilentProgress progress;
    std::unique_ptr<TF_Index> dialog;

    IndexFixture()
    {
        auto g = std::make_unique<TGroup>();
        g->Name = QStringLiteral("Oak");
        g->HasMeanValue = true;
        oak = GetNodeObjectAs<TGroup>(tree.AddItem(tree.root(), std::move(g)));
        a = add(oak->Node, series(QStringLiteral("a"), {100, 200, 0, 400}));
        b = add(oak->Node, series(QStringLiteral("b"), {300, 100, 200, 200}));
        c = add(tree.root(), series(QStringLiteral("c"), {50, 60, 70}));
        for (TRecord *r : {a, b}) {
            tree.GetNode(r)->hasCheckBox = true;
            tree.GetNode(r)->checked = true;
        }
        w.RecMan->setProgress(&progress);
        RefreshMeanvalue(w.Project()->Tree(), oak);
        w.RecMan->refreshTree();
        w.RecMan->refreshTree();
    }
    TRecord *add(TTreeNode *under, std::unique_ptr<TRecord> r)
    {
        return GetNodeObjectAs<TRecord>(w.AddItem(under, std::move(r), false));
    }
    TF_Index &open(const QList<TRecord *> &list, bool equality = true)
    {
        dialog = std::make_unique<TF_Index>();
        dialog->EditList = list;
        dialog->PF = &w;
        dialog->FilterEquality = equality;
        dialog->setProgress(&progress);
        dialog->show();
        return *dialog;
    }
    void choose(int function)
    {
        dialog->CB_IndexFunction->setCurrentIndex(dialog->CB_IndexFunction->findData(function));
    }
    template <typename T>
    T *field(const char *name)
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    std::vector<double> meanOfOak() const { return oak->MeanValue->DData()->Data.values(); }
};

class IndexDialog : public ::testing::Test
{
protected:
    void SetUp() override { Globals().reset(); }
};

// Progress that presses Cancel when it reaches a given record.
class CancelAtProgress : public TSilentProgress
{
public:
    explicit CancelAtProgress(int at) : m_at(at) {}
    void StepInfo(const QString &text, int delta) override
    {
        TSilentProgress::StepInfo(text, delta);
        if (position() == m_at)
            cancel();
    }

private:
    int m_at;
};

} // namespace

// The preview works on a copy; "Cancel" leaves every record as it was, also a temporary
// index a record had before.
TEST_F(IndexDialog, PreviewAndCancelChangeNothing)
{
    IndexFixture f;
    TDendroData *vb = f.b->DData();
    vb->HasFilter = true;
    vb->Filters.FilterIndex = 14;
    vb->Filters.s1 = 2;
    vb->Data.values() = {600, 200, 400, 400};
    const std::vector<double> meanBefore = f.meanOfOak();

    TF_Index &d = f.open({f.a, f.b}, false);
    EXPECT_EQ(d.windowTitle(), "Edit record");
    // Different functions: the dialog opens on "no function"; the first record previewed.
    EXPECT_EQ(d.chosenFunction(), -1);
    EXPECT_EQ(d.CB_TestIndexRecord->count(), 2);
    EXPECT_EQ(d.CB_TestIndexRecord->currentText(), "a");
    EXPECT_TRUE(d.RB_ApplyTemporarily->isChecked());
    EXPECT_FALSE(d.CB_CreateCopy->isEnabled());
    // The log axis has no place for the missing ring.
    EXPECT_EQ(d.rawSeries()->count(), 3);
    EXPECT_EQ(d.processedSeries()->count(), 0);
    EXPECT_TRUE(d.M_Info->toPlainText().contains("a"));

    f.choose(6); // invert
    ASSERT_TRUE(d.IndexRecord);
    EXPECT_EQ(dataOf(d.IndexRecord.get()), (std::vector<double>{400, 0, 200, 100}));
    EXPECT_EQ(d.PCE_Parameter->currentIndex(), 6);
    EXPECT_EQ(d.processedSeries()->count(), 3);
    d.CB_TestIndexRecord->setCurrentIndex(1);
    EXPECT_EQ(dataOf(d.IndexRecord.get()), (std::vector<double>{200, 200, 100, 300}));

    QTest::mouseClick(d.B_Cancel, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.DataChanged);
    EXPECT_EQ(dataOf(f.a), (std::vector<double>{100, 200, 0, 400}));
    EXPECT_FALSE(f.a->DData()->HasFilter);
    EXPECT_EQ(dataOf(f.b), (std::vector<double>{600, 200, 400, 400}));
    EXPECT_EQ(f.b->DData()->Filters.FilterIndex, 14);
    EXPECT_EQ(f.a->versionCount(), 1);
    EXPECT_EQ(f.meanOfOak(), meanBefore);
    EXPECT_EQ(Globals().LastFilterSetting.FilterIndex, 0);
}

// "Ok" applies the function with the entered value to every record of the list, as
// temporary index values, and the group mean that holds them follows.
TEST_F(IndexDialog, OkAppliesAndRefreshesTheMean)
{
    IndexFixture f;
    const std::vector<double> meanBefore = f.meanOfOak();
    ASSERT_EQ(meanBefore.size(), 4u);
    TF_Index &d = f.open({f.b, f.a, f.c});
    f.choose(12); // add value
    EXPECT_EQ(d.PCE_Parameter->currentIndex(), 12);
    f.field<QDoubleSpinBox>("FE_Add")->setValue(10);
    EXPECT_EQ(Globals().Settings.LastAddValue, 10);
    EXPECT_EQ(dataOf(d.IndexRecord.get()), (std::vector<double>{310, 110, 210, 210}));
    EXPECT_EQ(dataOf(f.b), (std::vector<double>{300, 100, 200, 200}));

    QTest::mouseClick(d.B_Close, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.DataChanged);
    EXPECT_EQ(dataOf(f.a), (std::vector<double>{110, 210, 0, 410}));
    EXPECT_EQ(f.a->DData()->BackupData.values(), (std::vector<double>{100, 200, 0, 400}));
    EXPECT_EQ(dataOf(f.c), (std::vector<double>{60, 70, 80}));
    for (TRecord *r : {f.a, f.b, f.c}) {
        EXPECT_TRUE(r->DData()->HasFilter);
        EXPECT_EQ(r->DData()->Filters.FilterIndex, 12);
        EXPECT_EQ(r->DData()->Filters.s1, 10.0f);
    }
    const std::vector<double> meanAfter = f.meanOfOak();
    ASSERT_EQ(meanAfter.size(), meanBefore.size());
    for (size_t i = 0; i < meanAfter.size(); ++i)
        EXPECT_NEAR(meanAfter[i], meanBefore[i] + 10, 1e-4) << "year " << i;
    EXPECT_EQ(Globals().LastFilterSetting.FilterIndex, 12);
    EXPECT_EQ(Globals().LastFilterSetting.s1, 10.0f);
    EXPECT_FALSE(Globals().LastFilterSetting.permanently);
    EXPECT_TRUE(f.w.Changed);
}

// "permanently" with "Create version copy": the index values become the raw data of a new
// version named after the function; the original version keeps its raw values.
TEST_F(IndexDialog, PermanentlyAsVersionCopy)
{
    IndexFixture f;
    TF_Index &d = f.open({f.c});
    f.choose(14);
    f.field<QDoubleSpinBox>("FE_Mul")->setValue(2);
    d.RB_ApplyPermanently->setChecked(true);
    EXPECT_TRUE(d.CB_CreateCopy->isEnabled());
    EXPECT_TRUE(d.CB_CreateCopy->isChecked());
    d.RB_ApplyTemporarily->setChecked(true);
    EXPECT_FALSE(d.CB_CreateCopy->isEnabled());
    EXPECT_FALSE(d.CB_CreateCopy->isChecked());
    d.RB_ApplyPermanently->setChecked(true);
    ASSERT_TRUE(d.B_CloseClick());
    ASSERT_EQ(f.c->versionCount(), 2);
    EXPECT_EQ(f.c->ActiveData, 1);
    EXPECT_EQ(f.c->DData()->Descriptor, "Indexed Mul");
    EXPECT_EQ(f.c->DData()->BackupData.values(), (std::vector<double>{100, 120, 140}));
    EXPECT_FALSE(f.c->DData()->HasFilter);
    EXPECT_EQ(f.c->version(0)->Data.values(), (std::vector<double>{50, 60, 70}));
    EXPECT_TRUE(Globals().LastFilterSetting.permanently);
}

// A run the user cancels leaves the dialog open, with the records done so far changed: the
// group's mean is built again from them and the project counts as changed, so closing it
// asks to save. A cancel before the first record changes nothing and marks nothing.
TEST_F(IndexDialog, CancelledRunKeepsTheDialogOpenAndShowsWhatItDid)
{
    const struct
    {
        const char *name;
        bool permanently;
        int cancelAt;
        std::vector<double> a;
    } cases[] = {
        {"temporarily, cancelled at the second record", false, 2, {300, 600, 0, 1200}},
        {"permanently, cancelled at the second record", true, 2, {300, 600, 0, 1200}},
        {"cancelled at the first record", false, 1, {100, 200, 0, 400}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Globals().reset();
        IndexFixture f;
        const std::vector<double> meanBefore = f.meanOfOak();
        f.w.Changed = false;
        TF_Index &d = f.open({f.a, f.b, f.c});
        CancelAtProgress progress(c.cancelAt);
        d.setProgress(&progress);
        f.choose(14); // multiply
        f.field<QDoubleSpinBox>("FE_Mul")->setValue(3);
        d.RB_ApplyPermanently->setChecked(c.permanently);
        d.CB_CreateCopy->setChecked(false);
        f.answers.questions.push(TModalResult::Yes);
        EXPECT_FALSE(d.B_CloseClick());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(f.answers.questions.asked, QStringList{"Cancel applying index function?"});
        EXPECT_EQ(dataOf(f.a), c.a);
        EXPECT_EQ(dataOf(f.b), (std::vector<double>{300, 100, 200, 200}));
        EXPECT_EQ(Globals().LastFilterSetting.FilterIndex, 0);

        const bool done = c.cancelAt > 1;
        EXPECT_EQ(f.a->DData()->BackupData.values(),
                  c.permanently ? c.a : (std::vector<double>{100, 200, 0, 400}));
        EXPECT_EQ(d.DataChanged, done);
        EXPECT_EQ(f.w.Changed, done);
        // The mean follows a's new values (its ring 3 is missing, so that year is b's alone).
        const std::vector<double> mean = f.meanOfOak();
        ASSERT_EQ(mean.size(), meanBefore.size());
        const std::vector<double> b = dataOf(f.b);
        for (size_t i = 0; i < mean.size(); ++i) {
            const double expected = c.a[i] == 0 ? b[i] : (c.a[i] + b[i]) / 2;
            EXPECT_NEAR(mean[i], expected, 1e-3) << "year " << i;
        }
        if (!done)
            EXPECT_EQ(mean, meanBefore);
        // The preview (of a) starts from a's raw values as they are now.
        std::vector<double> shown;
        for (const QPointF &p : d.rawSeries()->points())
            shown.push_back(p.y());
        std::vector<double> raw;
        for (double v : f.a->DData()->BackupData.values())
            if (v > 0)
                raw.push_back(v);
        EXPECT_EQ(shown, raw);
    }
}

// Where the dialog opens, and the headings of the list.
TEST_F(IndexDialog, OpeningLineAndHeadings)
{
    IndexFixture f;
    for (TRecord *r : {f.a, f.b}) {
        r->DData()->HasFilter = true;
        r->DData()->Filters.FilterIndex = 7;
    }
    TF_Index &d = f.open({f.a, f.b});
    EXPECT_EQ(d.chosenFunction(), 7);
    EXPECT_EQ(d.CB_IndexFunction->count(), 17);
    EXPECT_EQ(d.CB_IndexFunction->itemText(0), "[NO INDEX FUNCTION SELECTED");
    // The regression's fitted curve is drawn; its page asks for the new mean value.
    EXPECT_EQ(d.curveSeries()->count(), 4);
    EXPECT_EQ(d.PCE_Parameter->currentIndex(), 7);
    d.CB_IndexFunction->setCurrentIndex(1); // "----- ARITHMETIC FUNCTIONS -----"
    EXPECT_EQ(d.CB_IndexFunction->currentIndex(), 0);
    EXPECT_EQ(d.curveSeries()->count(), 0);

    // A function the list does not offer (the 11-year moving average): the first line.
    for (TRecord *r : {f.a, f.b})
        r->DData()->Filters.FilterIndex = 4;
    TF_Index &again = f.open({f.a, f.b});
    EXPECT_EQ(again.CB_IndexFunction->currentIndex(), 0);
}

// The functions are reached with the arrow keys: Down and Up step over the headings, which
// cannot be chosen (in the drop-down list neither).
TEST_F(IndexDialog, ArrowKeysStepOverTheHeadings)
{
    IndexFixture f;
    TF_Index &d = f.open({f.a, f.b}, false);
    QComboBox *box = d.CB_IndexFunction;
    ASSERT_EQ(d.chosenFunction(), -1);
    box->setFocus();
    const auto press = [&](Qt::Key key, int times) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(box, key);
        return box->currentText().trimmed().toStdString();
    };
    EXPECT_EQ(press(Qt::Key_Down, 1), "Shift mean value");
    EXPECT_EQ(d.chosenFunction(), 1);
    EXPECT_EQ(d.PCE_Parameter->currentIndex(), 1); // its page, with its preview
    EXPECT_EQ(press(Qt::Key_Down, 5), "Divide by value");
    EXPECT_EQ(press(Qt::Key_Down, 1), "1st deviation");
    EXPECT_EQ(d.chosenFunction(), 2);
    EXPECT_EQ(press(Qt::Key_Up, 1), "Divide by value");
    EXPECT_EQ(press(Qt::Key_End, 1), "Smoothing cubic spline");
    EXPECT_EQ(press(Qt::Key_Home, 1), "[NO INDEX FUNCTION SELECTED");
    EXPECT_EQ(press(Qt::Key_Down, 17), "Smoothing cubic spline");
    EXPECT_EQ(press(Qt::Key_Up, 16), "[NO INDEX FUNCTION SELECTED");

    const auto *model = box->model();
    for (int row = 0; row < box->count(); ++row) {
        const bool heading = box->itemData(row).toInt() == 0;
        const Qt::ItemFlags flags = model->flags(model->index(row, 0));
        EXPECT_EQ(flags.testFlag(Qt::ItemIsEnabled), !heading) << row;
        EXPECT_EQ(flags.testFlag(Qt::ItemIsSelectable), !heading) << row;
    }
}

// A preview that cannot be computed says why; the records are not touched.
TEST_F(IndexDialog, PreviewOfAFunctionThatFails)
{
    IndexFixture f;
    TF_Index &d = f.open({f.c});
    f.choose(11); // cubic spline on 3 rings
    EXPECT_TRUE(d.M_Info->toPlainText().startsWith("The index function cannot be applied"));
    EXPECT_EQ(d.processedSeries()->count(), 0);
    EXPECT_EQ(dataOf(f.c), (std::vector<double>{50, 60, 70}));
}

// An exponential that could only stay positive by reaching 0 is replaced by a line, and the
// preview says so above the statistics.
TEST_F(IndexDialog, PreviewSaysWhenTheExponentialBecameALine)
{
    IndexFixture f;
    std::vector<double> collapse;
    for (int i = 0; i < 60; ++i)
        collapse.push_back(std::max(5.0, 300 - 4 * std::exp(0.08 * i)));
    TRecord *r = f.add(f.tree.root(), series(QStringLiteral("collapse"), collapse));
    TF_Index &d = f.open({r});
    f.choose(8);
    EXPECT_TRUE(d.M_Info->toPlainText().startsWith("No exponential curve stays positive"))
        << d.M_Info->toPlainText().toStdString();
    ASSERT_EQ(d.curveSeries()->count(), 60);
    for (const QPointF &p : d.curveSeries()->points())
        EXPECT_GT(p.y(), 0);
    f.choose(7); // the note belongs to the exponential only
    EXPECT_FALSE(d.M_Info->toPlainText().contains("No exponential curve"));
}

// The histogram's count axis and the plot's year axis label whole numbers, each once,
// however small the counts and short the series.
TEST_F(IndexDialog, CountsAndYearsAreLabelledOnce)
{
    IndexFixture f;
    TF_Index &d = f.open({f.a, f.b});
    for (int row : {0, 1}) {
        d.CB_TestIndexRecord->setCurrentIndex(row);
        const auto *counts =
            qobject_cast<QValueAxis *>(d.C_Histo->chart()->axes(Qt::Vertical).value(0));
        ASSERT_NE(counts, nullptr);
        double most = 0;
        const auto *series = qobject_cast<QXYSeries *>(d.C_Histo->chart()->series().value(0));
        ASSERT_NE(series, nullptr);
        for (const QPointF &p : series->points())
            most = std::max(most, p.y());
        ASSERT_EQ(most, row == 0 ? 1 : 2);
        EXPECT_EQ(counts->min(), 0);
        EXPECT_EQ(counts->max(), most);
        EXPECT_EQ(counts->tickCount(), int(most) + 1) << "one tick a count";
        EXPECT_EQ(counts->labelFormat(), "%d");

        // Four years, 1900 to 1903: a tick a year.
        const auto *years =
            qobject_cast<QValueAxis *>(d.Chart->chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(years, nullptr);
        EXPECT_EQ(years->min(), 1900);
        EXPECT_EQ(years->max(), 1903);
        EXPECT_EQ(years->tickType(), QValueAxis::TicksDynamic);
        EXPECT_EQ(years->tickAnchor(), 0);
        EXPECT_EQ(years->tickInterval(), 1);
        EXPECT_EQ(years->labelFormat(), "%d");
    }
}

// "Copy" of a chart puts it on the clipboard as SVG and as PNG.
TEST_F(IndexDialog, CopyChart)
{
    IndexFixture f;
    TF_Index &d = f.open({f.a});
    d.resize(1000, 650);
    QApplication::clipboard()->clear();
    for (QChartView *view : {d.Chart, d.C_Histo}) {
        auto *copy = view->findChild<QAction *>(QStringLiteral("A_CopyChart"));
        ASSERT_NE(copy, nullptr);
        copy->trigger();
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        EXPECT_TRUE(mime->hasFormat("image/png"));
        EXPECT_TRUE(mime->data("image/svg+xml").contains("<svg"));
        EXPECT_FALSE(qvariant_cast<QImage>(mime->imageData()).isNull());
        QApplication::clipboard()->clear();
    }
}

// The weights: "Edit" opens the editor on the field's text and takes its result.
TEST_F(IndexDialog, EditWeights)
{
    IndexFixture f;
    TF_Index &d = f.open({f.b});
    f.choose(10);
    EXPECT_EQ(d.E_Weight->text(), "0,25 0,50 0,25");
    // b = 300, 100, 200, 200: y = 250, 175, 175, 200 over their mean 200; 87.5 rounds
    // to the even 88.
    EXPECT_EQ(dataOf(d.IndexRecord.get()), (std::vector<double>{125, 88, 88, 100}));
    QTimer::singleShot(0, [] {
        auto *editor = qobject_cast<TF_WeightEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->SE_Depth->setValue(5);
        QTest::mouseClick(editor->B_Ok, Qt::LeftButton);
    });
    d.B_EditWeightsClick();
    std::vector<double> weights;
    QString error;
    ASSERT_TRUE(ReadWeightNumbers(d.E_Weight->text(), weights, error));
    EXPECT_EQ(weights, (std::vector<double>{0.2, 0.2, 0.2, 0.2, 0.2}));
    EXPECT_EQ(Globals().Settings.LastWeight, d.E_Weight->text());
    EXPECT_EQ(d.IndexRecord->DData()->Filters.Weigth, d.E_Weight->text());
}

TEST(WeightEditor, RowsDepthTemplatesAndResult)
{
    testsupport::ScriptedQuestions answers;
    TF_WeightEditor editor;
    editor.Weight = QStringLiteral("0,25 0,50 0,25");
    editor.show();
    QTreeWidget *rows = editor.VST_Weights;
    ASSERT_EQ(rows->topLevelItemCount(), 3);
    EXPECT_EQ(rows->topLevelItem(0)->text(0), "-1");
    EXPECT_EQ(rows->topLevelItem(2)->text(0), "1");
    EXPECT_TRUE(rows->topLevelItem(1)->font(0).bold());
    EXPECT_FALSE(rows->topLevelItem(0)->font(0).bold());
    EXPECT_EQ(editor.SE_Depth->value(), 3);
    EXPECT_EQ(editor.L_Sum->text(), "Sum=1");
    EXPECT_EQ(rows->currentItem(), rows->topLevelItem(0));
    EXPECT_DOUBLE_EQ(editor.FE_Weight->value(), 0.25);

    editor.SE_Depth->setValue(5);
    ASSERT_EQ(rows->topLevelItemCount(), 5);
    EXPECT_EQ(rows->topLevelItem(0)->text(0), "-2");
    EXPECT_EQ(rows->topLevelItem(4)->text(0), "2");
    EXPECT_EQ(editor.L_Sum->text(), "Sum=1");

    // Enter in the weight field stores into the selected row and moves on.
    rows->setCurrentItem(rows->topLevelItem(1));
    editor.FE_Weight->setValue(0.5);
    QTest::keyClick(editor.FE_Weight, Qt::Key_Return);
    EXPECT_EQ(rows->currentItem(), rows->topLevelItem(2));
    EXPECT_EQ(editor.L_Sum->text(), "Sum=1.3");
    std::vector<double> weights;
    QString error;
    ASSERT_TRUE(ReadWeightNumbers(editor.WeightsText(), weights, error));
    EXPECT_EQ(weights, (std::vector<double>{0.2, 0.5, 0.2, 0.2, 0.2}));

    // A template rebuilds the rows; a text that is no number is refused.
    QListWidgetItem *highPass = editor.LB_Templates->item(2);
    emit editor.LB_Templates->itemClicked(highPass);
    EXPECT_EQ(rows->topLevelItemCount(), 13);
    EXPECT_EQ(editor.SE_Depth->value(), 13);
    EXPECT_EQ(editor.L_Sum->text(), "Sum=0");
    EXPECT_FALSE(editor.SetWeights(QStringLiteral("1 x 1")));
    EXPECT_EQ(answers.questions.asked.size(), 1);
    EXPECT_EQ(rows->topLevelItemCount(), 13);

    // "Cancel" leaves the text as it was; "Ok" writes the rows.
    QTest::mouseClick(editor.B_Cancel, Qt::LeftButton);
    EXPECT_EQ(editor.Weight, "0,25 0,50 0,25");
    editor.show();
    editor.SE_Depth->setValue(7);
    QTest::mouseClick(editor.B_Ok, Qt::LeftButton);
    ASSERT_TRUE(ReadWeightNumbers(editor.Weight, weights, error));
    EXPECT_EQ(weights.size(), 7u);
    EXPECT_NEAR(weights[3], 1.0 / 7, 1e-6);
}

// The templates are reached by keyboard: arrows onto one and Return (or Enter) apply it; the
// editor stays open to take it with "Ok". A double click applies one as well.
TEST(WeightEditor, TemplatesAppliedByKeyboard)
{
    testsupport::ScriptedQuestions answers;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        TF_WeightEditor editor;
        editor.Weight = QStringLiteral("0,25 0,50 0,25");
        editor.show();
        QListWidget *templates = editor.LB_Templates;
        templates->setFocus();
        templates->setCurrentRow(0);
        QTest::keyClick(templates, Qt::Key_Down);
        QTest::keyClick(templates, Qt::Key_Down);
        ASSERT_EQ(templates->currentItem()->text(), "High Pass filter (13yr)");
        EXPECT_EQ(editor.VST_Weights->topLevelItemCount(), 3) << "arrows only move";
        QTest::keyClick(templates, key);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.result(), 0);
        EXPECT_EQ(editor.VST_Weights->topLevelItemCount(), 13);
        EXPECT_EQ(editor.SE_Depth->value(), 13);
        EXPECT_EQ(editor.L_Sum->text(), "Sum=0");
        QTest::mouseClick(editor.B_Ok, Qt::LeftButton);
        std::vector<double> weights;
        QString error;
        ASSERT_TRUE(ReadWeightNumbers(editor.Weight, weights, error));
        ASSERT_EQ(weights.size(), 13u);
        EXPECT_NEAR(weights[6], 0.7744, 1e-6);
    }
    TF_WeightEditor editor;
    editor.Weight = QStringLiteral("0,25 0,50 0,25");
    editor.show();
    QListWidget *templates = editor.LB_Templates;
    const QRect lowPass = templates->visualItemRect(templates->item(1));
    // A press, then the double click (the view takes a double click only on the row it was
    // pressed on).
    QTest::mousePress(templates->viewport(), Qt::LeftButton, {}, lowPass.center());
    QTest::mouseDClick(templates->viewport(), Qt::LeftButton, {}, lowPass.center());
    QTest::mouseRelease(templates->viewport(), Qt::LeftButton, {}, lowPass.center());
    EXPECT_EQ(editor.VST_Weights->topLevelItemCount(), 13);
    EXPECT_EQ(editor.L_Sum->text(), "Sum=1");
    EXPECT_TRUE(editor.isVisible());
}

// The depth keeps to odd numbers, typed ones too: an even number becomes the next odd one
// (the last one at the top) when Return is pressed or the box is left, and Return there
// does not close the editor.
TEST(WeightEditor, TypedDepthKeepsToOddNumbers)
{
    testsupport::ScriptedQuestions answers;
    const struct
    {
        const char *typed;
        Qt::Key key;
        int depth;
    } cases[] = {
        {"4", Qt::Key_Return, 5}, {"4", Qt::Key_Tab, 5},     {"20", Qt::Key_Enter, 21},
        {"7", Qt::Key_Return, 7}, {"10", Qt::Key_Tab, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.key == Qt::Key_Tab ? " Tab" : " Return"));
        TF_WeightEditor editor;
        editor.Weight = QStringLiteral("0,25 0,50 0,25");
        editor.show();
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        QSpinBox *depth = editor.SE_Depth;
        depth->setFocus();
        depth->selectAll();
        QTest::keyClicks(depth, QLatin1String(c.typed));
        QTest::keyClick(depth, c.key);
        EXPECT_EQ(depth->value(), c.depth);
        EXPECT_EQ(editor.VST_Weights->topLevelItemCount(), c.depth);
        EXPECT_EQ(editor.L_Sum->text(), "Sum=1");
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.result(), 0);
    }

    // An even weights text shows its rows and their count; a step from it goes to an odd one.
    for (const auto &[key, depth] : {std::pair{Qt::Key_Up, 5}, std::pair{Qt::Key_Down, 3}}) {
        TF_WeightEditor editor;
        editor.Weight = QStringLiteral("0,25 0,25 0,25 0,25");
        editor.show();
        ASSERT_EQ(editor.VST_Weights->topLevelItemCount(), 4);
        EXPECT_EQ(editor.SE_Depth->value(), 4);
        editor.SE_Depth->setFocus();
        QTest::keyClick(editor.SE_Depth, key);
        EXPECT_EQ(editor.SE_Depth->value(), depth);
        EXPECT_EQ(editor.VST_Weights->topLevelItemCount(), depth);
    }
}
