// The grid report window: records dropped from a project's tree, the matrix shown and
// coloured, saved in every format, copied, and a picked pair made reference and sample.
#include "test_reportwindows_fixture.h"

#include "stats/gridreport.h"
#include "storage/extregistry.h"
#include "widgets/recordlistactions.h"
#include "widgets/recordlistbox.h"
#include "workspace/gridreportmodel.h"
#include "workspace/gridreportpainter.h"
#include "workspace/gridreportview.h"
#include "workspace/gridreportwindow.h"
#include "workspace/gridthresholdspanel.h"
#include "workspace/setrefsamwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include "localeguard.h"
#include "wheelevents.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

// A grid report over the project's records, computed to the end.
struct GridFixture
{
    // The C locale makes decimals in cell texts such as "BP=18.99" come out with a point.
    GridFixture()
    {
        QLocale::setDefault(QLocale::c());
        // The environment's progress is attached before any drop starts a computation.
        grid.setProgress(&env.progress);
    }
    // Drops the records into the list the way a drag would. It returns false if the drop is
    // refused, and otherwise waits for the grid so that the model is complete when read.
    bool fill(const QList<TRecord *> &records)
    {
        if (!dropRecords(p, grid.VST_Records, records))
            return false;
        grid.waitForGrid();
        return true;
    }
    // text() and the two-argument fill() read a cell's text and colour from the model. The
    // one-argument fill() drops records.
    TGridReportModel &model() { return *grid.gridModel(); }
    QString text(int row, int column) { return model().cellText(row, column); }
    QColor fill(int row, int column) { return model().cellFill(row, column); }

    // Members are built in order, so env and p exist before grid and outlive it.
    Environment env;
    Project p;
    TF_GridReport grid;
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so checks with startsWith or contains fail rather
    // than crash.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The centre of a cell on the screen.
QPoint cellCentre(TGridReportView *view, int row, int column)
{
    // visualRect is in viewport coordinates, which is where the tests send their mouse clicks.
    return view->visualRect(view->model()->index(row, column)).center();
}

} // namespace

TEST(GridReport, ThreeRecordsShowTheHandComputedMatrix)
{
    GridFixture f;
    ASSERT_TRUE(f.fill(f.p.records));
    EXPECT_EQ(f.grid.CP_Records->title(), QStringLiteral("Selected records [3]"));
    // Three records give two rows and two columns: A and B as references, B and C as samples.
    ASSERT_EQ(f.model().rowCount(), 2);
    ASSERT_EQ(f.model().columnCount(), 2);
    // Columns name the references, rows the samples.
    EXPECT_EQ(f.model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
    EXPECT_EQ(f.model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("B"));
    EXPECT_EQ(f.model().headerData(0, Qt::Vertical).toString(), QStringLiteral("B"));
    EXPECT_EQ(f.model().headerData(1, Qt::Vertical).toString(), QStringLiteral("C"));

    EXPECT_EQ(f.text(0, 0), QStringLiteral(" BP=18.99\n HO=7.92\n GL=92.86"));
    EXPECT_EQ(f.text(1, 0), QString()) << "five years are too few for the t-test";
    EXPECT_EQ(f.text(1, 1), QStringLiteral(" BP=6.11\n HO=2.49\n GL=93.75"));
    using Kind = TGridReportModel::CellKind;
    // A cell whose column is past its row, here sample B against reference B, lies above the
    // staircase and holds no pair.
    EXPECT_EQ(f.model().kindAt(0, 1), Kind::Staircase);
    EXPECT_EQ(f.model().kindAt(1, 1), Kind::Shown);

    // The Sync thresholds (3.5, 3.5, 75; BP, HO and GL combined by AND): only A-B passes.
    EXPECT_EQ(f.fill(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(f.fill(1, 1), QColor(Qt::white));
    EXPECT_EQ(f.fill(1, 0), QColor(Qt::white));
}

TEST(GridReport, ThresholdsAndShownStatisticsOnlyRecolour)
{
    GridFixture f;
    ASSERT_TRUE(f.fill(f.p.records));
    // Counts model resets. Zero at the end shows that the threshold changes only recoloured the
    // cells and relabelled them.
    QSignalSpy resets(&f.model(), &QAbstractItemModel::modelReset);
    TGridThresholdsPanel *t = f.grid.P_Thresholds;

    // Without THO, B-C passes too; the cell no longer shows HO.
    t->CB_THO->click();
    EXPECT_EQ(f.fill(1, 1), QColor(Qt::yellow));
    EXPECT_EQ(f.text(1, 1), QStringLiteral(" BP=6.11\n GL=93.75"));
    // A threshold equal to the value passes; a hair above fails.
    t->FE_TBP->setValue(6.11);
    EXPECT_EQ(f.fill(1, 1), QColor(Qt::yellow));
    t->FE_TBP->setValue(6.12);
    EXPECT_EQ(f.fill(1, 1), QColor(Qt::white));

    // Nothing checked: AND colours every shown cell (the empty one too), OR none.
    for (QCheckBox *box : {t->CB_TBP, t->CB_GL})
        box->click();
    // Only the lower triangle, column up to row, holds shown cells. That includes the empty A-C
    // cell at row 1, column 0.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c <= r; ++c) {
            EXPECT_EQ(f.fill(r, c), QColor(Qt::yellow)) << r << c;
        }
    // Index 1 combines by OR, as the saved combineOr in the settings test confirms.
    t->CB_Combine->setCurrentIndex(1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c <= r; ++c) {
            EXPECT_EQ(f.fill(r, c), QColor(Qt::white)) << r << c;
        }
    // With no statistic checked, the A-B cell has no text left.
    EXPECT_EQ(f.text(0, 0), QString());

    // The overlap line comes last, without decimals.
    t->CB_Olap->click();
    // Checking CC and the overlap gives B-C the lines CC=0.94 and OL=8, with the overlap last.
    t->CB_CC->click();
    EXPECT_EQ(f.text(1, 1), QStringLiteral(" CC=0.94\n OL=8"));
    EXPECT_EQ(resets.size(), 0) << "the matrix was not computed again";
    EXPECT_FALSE(f.grid.Calculating());
}

TEST(GridReport, ListChangesComputeTheMatrixAgain)
{
    GridFixture f;
    // A single record makes no pair, so there are no rows and Save is disabled.
    ASSERT_TRUE(f.fill({f.p.records[0]}));
    EXPECT_EQ(f.grid.CP_Records->title(), QStringLiteral("Selected records [1]"));
    EXPECT_EQ(f.model().rowCount(), 0) << "one record makes no grid";
    EXPECT_FALSE(f.grid.B_Save->isEnabled());

    // The second drop adds C to A, giving one cell and enabling Save.
    ASSERT_TRUE(f.fill({f.p.records[2]}));
    ASSERT_EQ(f.model().rowCount(), 1) << "two records: one cell";
    EXPECT_EQ(f.text(0, 0), QString()); // A-C
    EXPECT_TRUE(f.grid.B_Save->isEnabled());

    // Sorting the list by key code, descending: C before A; the cell is the same pair.
    f.grid.VST_Records->ToggleSortColumn(RecordColumn::Object);
    // Sorting the list recomputes the grid, so the test waits before reading the headers.
    f.grid.waitForGrid();
    ASSERT_EQ(f.model().rowCount(), 1);
    EXPECT_EQ(f.model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("C"));
    EXPECT_EQ(f.model().headerData(0, Qt::Vertical).toString(), QStringLiteral("A"));

    // Removing a record after the question.
    f.grid.VST_Records->selectAll();
    // The Yes is queued before A_Delete triggers, so it answers "Remove selected record?".
    f.env.answers.questions.push(TModalResult::Yes);
    f.grid.listActions->A_Delete->trigger();
    f.grid.waitForGrid();
    EXPECT_EQ(f.env.answers.questions.asked.last(), QStringLiteral("Remove selected record?"));
    EXPECT_EQ(f.grid.VST_Records->count(), 0);
    EXPECT_EQ(f.grid.CP_Records->title(), QStringLiteral("Selected records [0]"));
}

// The list has the active project's record-tree columns, and a click on one of them
// orders the list and so the grid.
TEST(GridReport, ListShowsTheRecordTreeColumnsAndItsOrderOrdersTheGrid)
{
    GridFixture f;
    // The list takes its columns from the active project's record tree. The window must be shown
    // before they are compared.
    arrangeTreeColumns(f.p);
    f.grid.setActiveProjectSource([&f] { return &f.p.w; });
    f.grid.show();
    expectTreeColumns(f.grid.VST_Records, f.p.w.RecMan->VST_Records);

    ASSERT_TRUE(f.fill(f.p.records));
    EXPECT_EQ(f.model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
    // Mean ring widths: A 107, B 55.7, C 252.5; the first click sorts downwards.
    clickHeader(f.grid.VST_Records, RecordColumn::Mean);
    f.grid.waitForGrid();
    ASSERT_EQ(f.model().rowCount(), 2);
    // Descending by mean gives the order C (252.5), A (107), B (55.7). The first two name the
    // columns and the last two the rows.
    EXPECT_EQ(f.model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("C"));
    EXPECT_EQ(f.model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("A"));
    EXPECT_EQ(f.model().headerData(0, Qt::Vertical).toString(), QStringLiteral("A"));
    EXPECT_EQ(f.model().headerData(1, Qt::Vertical).toString(), QStringLiteral("B"));
    // The pair C-A where C is the reference now: the same statistics as A-C, an empty cell.
    EXPECT_EQ(f.text(0, 0), QString());
    // A second click on the same header reverses the order to B, A, C.
    clickHeader(f.grid.VST_Records, RecordColumn::Mean);
    f.grid.waitForGrid();
    EXPECT_EQ(f.model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("B"));
    EXPECT_EQ(f.model().headerData(1, Qt::Vertical).toString(), QStringLiteral("C"));

    expectListFollowsTree(&f.grid, f.grid.VST_Records, f.p.w.RecMan->VST_Records);
}

namespace {

// Progress whose Cancel the user pressed at once.
class PressedCancel : public TSilentProgress
{
public:
    void Reset(const QString &action, int min, int max) override
    {
        // The base reset runs first and the cancel follows at once, so the workers see a cancel
        // from the start of the computation.
        TSilentProgress::Reset(action, min, max);
        cancel();
    }
};

} // namespace

TEST(GridReport, ACancelledComputationShowsWhatItFinished)
{
    GridFixture f;
    // Enough records that the workers are still busy when the cancel is seen.
    QList<TRecord *> many;
    // 400 series of 200 values each. Their start years run from 1700 to 1849 by i modulo 150, and
    // their values are 50 plus (k*37 + i*11) modulo 90, so i=1, k=2 gives 50 + 85 = 135.
    for (int i = 0; i < 400; ++i) {
        std::vector<float> values;
        for (int k = 0; k < 200; ++k)
            values.push_back(float(50 + (k * 37 + i * 11) % 90));
        auto r = gridfixture::makeSeries(QStringLiteral("R%1").arg(i), 1700 + i % 150, values);
        many << GetNodeObjectAs<TRecord>(f.p.w.AddItem(nullptr, std::move(r)));
    }
    f.p.w.RecMan->refreshTree();
    PressedCancel progress;
    f.grid.setProgress(&progress);
    // The Yes confirms "Cancel grid calculation?".
    f.env.answers.questions.push(TModalResult::Yes);
    ASSERT_TRUE(dropRecords(f.p, f.grid.VST_Records, many));
    f.grid.waitForGrid();
    EXPECT_EQ(f.env.answers.questions.asked,
              QStringList{QStringLiteral("Cancel grid calculation?")});
    EXPECT_FALSE(f.grid.Calculating());
    EXPECT_EQ(progress.action(), QStringLiteral("Create grid..."));
    // Even cancelled, 400 records give the full 399 rows.
    ASSERT_EQ(f.model().rowCount(), 399);
    // The pairs that were not reached are empty cells.
    int empty = 0;
    for (int r = 0; r < 399; ++r)
        for (int c = 0; c <= r; ++c)
            empty += f.model().pairAt(r, c)->error;
    EXPECT_GT(empty, 0);
}

TEST(GridReport, ANameWithoutExtensionIsSavedAsTheTypeTheUserPicked)
{
    GridFixture f;
    ASSERT_TRUE(f.fill(f.p.records));
    QTemporaryDir dir;
    struct Case
    {
        const char *filter;
        const char *written;
        // The first bytes expected in the written file of each format.
        QByteArray start;
    };
    const Case cases[] = {
        {"PDF document (*.pdf)", "grid.pdf", "%PDF"},
        {"CSV table (*.csv)", "grid.csv", ",A,B"},
        {"PNG image (*.png)", "grid.png", QByteArray("\x89PNG")},
        {"HTML table (*.html)", "grid.html", "<"},
        {"SVG image (*.svg)", "grid.svg", "<?xml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        // grid.svg is removed before each case, so the check below sees only what this case wrote.
        // The SVG case skips that check.
        QFile::remove(dir.filePath(QStringLiteral("grid.svg")));
        // The answer has no suffix, so the filter picked with it decides the extension.
        f.env.answers.files.answers.push_back(dir.filePath(QStringLiteral("grid")));
        f.env.answers.files.chosenFilters.push_back(QLatin1String(c.filter));
        ASSERT_TRUE(f.grid.Save());
        const QString written = dir.filePath(QLatin1String(c.written));
        ASSERT_TRUE(QFileInfo::exists(written));
        if (QLatin1String(c.written) != QLatin1String("grid.svg")) {
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("grid.svg"))));
        }
        // No file is ever written under the bare name "grid".
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("grid"))));
        EXPECT_TRUE(fileBytes(written).startsWith(c.start));
    }
}

TEST(GridReport, SavesEveryFormatAndTellsOfAFailure)
{
    GridFixture f;
    // A key code with a non-ASCII letter and angle brackets tests encoding in PDF and CSV and
    // escaping in HTML.
    f.p.records[2]->Keycode = QStringLiteral("\u010cepel <C>");
    ASSERT_TRUE(f.fill(f.p.records));
    QTemporaryDir dir;
    const auto path = [&dir](const char *name) { return dir.filePath(QLatin1String(name)); };

    // The dialog's answer decides the format by its suffix.
    f.env.answers.files.answers.push_back(path("grid.svg"));
    ASSERT_TRUE(f.grid.Save());
    EXPECT_EQ(f.env.answers.files.asked.front().caption, QStringLiteral("Export graph"));
    EXPECT_EQ(f.env.answers.files.asked.front().defaultSuffix, QStringLiteral("svg"));
    // The picture's size at the view's zoom and font is the size the SVG view box and the PNG must
    // have.
    const QSize size =
        TGridPicture(f.model(), f.grid.VST_Grid->zoom(), f.grid.VST_Grid->font()).size();
    QSvgRenderer svg(path("grid.svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBoxF(), QRectF(QPointF(0, 0), QSizeF(size)));
    EXPECT_TRUE(fileBytes(path("grid.svg")).contains("BP=18.99"));

    ASSERT_TRUE(f.grid.SaveToFile(path("grid.pdf")));
    EXPECT_TRUE(fileBytes(path("grid.pdf")).startsWith("%PDF"));
    // Without pdftotext the test records a failure instead of silently skipping the text check.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {path("grid.pdf"), QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const char *expected : {"BP=18.99", "HO=7.92", "GL=93.75", "\u010cepel <C>"}) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        }
    } else {
        ADD_FAILURE() << "pdftotext (poppler-utils) is missing: scripts/install-deps installs it";
    }

    ASSERT_TRUE(f.grid.SaveToFile(path("grid.png")));
    const QImage png(path("grid.png"));
    ASSERT_EQ(png.size(), size);
    // A-B passes the thresholds: yellow inside its cell, white inside B-C.
    const int zoom = f.grid.VST_Grid->zoom();
    // The two rows of cells end at the bottom of the picture, each zoom pixels high. A-B spans
    // RowHeaderWidth to RowHeaderWidth+zoom and starts at top. Each pixel checked lies 5 pixels
    // inside a cell's lower right corner.
    const int top = size.height() - 2 * zoom;
    EXPECT_EQ(png.pixelColor(TGridPicture::RowHeaderWidth + zoom - 5, top + zoom - 5),
              QColor(Qt::yellow));
    EXPECT_EQ(png.pixelColor(TGridPicture::RowHeaderWidth + 2 * zoom - 5, top + 2 * zoom - 5),
              QColor(Qt::white));

    ASSERT_TRUE(f.grid.SaveToFile(path("grid.csv")));
    const QByteArray csv = fileBytes(path("grid.csv"));
    // C's row begins with its name and the empty A-C cell.
    EXPECT_TRUE(csv.contains(QStringLiteral("\u010cepel <C>,,").toUtf8()));
    // The header row starts with an empty corner cell and ends with CRLF. A multi-line cell text
    // is quoted.
    EXPECT_TRUE(csv.startsWith(",A,B\r\nB,\" BP=18.99"));

    ASSERT_TRUE(f.grid.SaveToFile(path("grid.html")));
    const QByteArray html = fileBytes(path("grid.html"));
    EXPECT_TRUE(html.contains(QStringLiteral("\u010cepel &lt;C&gt;").toUtf8()));
    EXPECT_FALSE(html.contains("<C>"));

    // A file that cannot be written is told about; the grid stays.
    QFile blocker(path("plain"));
    // A plain file where a directory is expected makes the path below unwritable.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(f.grid.SaveToFile(path("plain") + QStringLiteral("/grid.svg")));
    EXPECT_TRUE(f.env.answers.questions.asked.last().startsWith(
        QStringLiteral("Could not write the file ")));
    EXPECT_EQ(f.model().rowCount(), 2);
}

TEST(GridReport, CopyPutsSvgAndAPictureOnTheClipboard)
{
    GridFixture f;
    ASSERT_TRUE(f.fill(f.p.records));
    // The clipboard is cleared, so the data checked can only come from this copy.
    QApplication::clipboard()->clear();
    f.grid.A_Copy->trigger();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const QByteArray svg = mime->data(QStringLiteral("image/svg+xml"));
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
    ASSERT_TRUE(mime->hasImage());
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    EXPECT_EQ(image.size(),
              TGridPicture(f.model(), f.grid.VST_Grid->zoom(), f.grid.VST_Grid->font()).size());
}

TEST(GridReport, CtrlClicksPickCellsAndRowsAndSetMakesThePairReferenceAndSample)
{
    GridFixture f;
    ASSERT_TRUE(f.fill(f.p.records));
    f.grid.show();
    TGridReportView *view = f.grid.VST_Grid;

    // A click on a cell of the first row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cellCentre(view, 0, 0));
    EXPECT_EQ(f.model().selectedRow(), 0);
    EXPECT_EQ(f.model().selectedColumn(), 0);
    EXPECT_TRUE(f.model().headerHighlighted(Qt::Horizontal, 0));
    EXPECT_TRUE(f.model().headerHighlighted(Qt::Vertical, 0));
    EXPECT_EQ(f.model().cellFill(0, 0), QColor(Qt::yellow)) << "yellow wins";
    // Picking a cell also selects its two records in the project's tree.
    EXPECT_EQ(f.p.selectedCodes(), (QStringList{"A", "B"}));
    ASSERT_TRUE(f.grid.F_SetRefSam->isVisible());
    EXPECT_EQ(f.grid.F_SetRefSam->L_Info->text(),
              QStringLiteral("Ref = A\nSam = B\nTBP = 18.99\nTHO = 7.92\nGL =  92.86\n"
                             "CC =  0.99\nOL = 7.00"));
    // Set makes the column's record the reference and the row's record the sample.
    f.grid.F_SetRefSam->B_Set->click();
    TProject *project = f.p.w.Project();
    EXPECT_EQ(project->Reference, f.p.records[0]);
    EXPECT_EQ(project->Sample, f.p.records[1]);

    // The empty cell of B-C's neighbour is still a cell: the window names its pair.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cellCentre(view, 1, 1));
    // B-C does not pass the thresholds, so it shows the selection colour instead of yellow.
    EXPECT_EQ(f.model().cellFill(1, 1), QColor(QStringLiteral("#B7DBFF")));
    EXPECT_TRUE(f.grid.F_SetRefSam->L_Info->text().startsWith(QStringLiteral("Ref = B\nSam = C")));
    // Above the staircase: no selection; on a row header: that row alone.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cellCentre(view, 0, 1));
    EXPECT_EQ(f.model().selectedRow(), -1);
    // The click lands 10 pixels inside row section 1 of the vertical header.
    QTest::mouseClick(view->verticalHeader()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(10, view->verticalHeader()->sectionViewportPosition(1) + 10));
    EXPECT_EQ(f.model().selectedRow(), 1);
    EXPECT_EQ(f.model().selectedColumn(), -1);
    EXPECT_TRUE(f.model().headerHighlighted(Qt::Vertical, 1));

    // An original deleted meanwhile drops out: "Set" leaves its side alone.
    f.grid.pickCell(1, 1, QPoint(0, 0)); // B-C
    // C is deleted from the project, so the grid list's entry for it no longer resolves by GUID.
    f.p.w.RecMan->selectNodes({f.p.node(f.p.records[2])}, false);
    f.env.answers.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.p.w.RecMan->trigger(QStringLiteral("A_Delete")));
    ASSERT_EQ(f.p.w.Project()->Tree().GetRecordByGUID(f.grid.VST_Records->records()[2]->GUID),
              nullptr);
    f.grid.F_SetRefSam->B_Set->click();
    // Only the surviving side is set: B becomes the reference, and the sample is not made B.
    EXPECT_EQ(project->Reference, f.p.records[1]);
    EXPECT_NE(project->Sample, f.p.records[1]);
}

TEST(GridReport, RecordsOfTwoProjectWindowsAreSetInTheirOwnWindows)
{
    GridFixture f;
    Project other;
    ASSERT_TRUE(f.fill({f.p.records[0]}));
    // A comes from this project and B from the other one, so the single cell pairs records of two
    // windows.
    ASSERT_TRUE(dropRecords(other, f.grid.VST_Records, {other.records[1]}));
    f.grid.waitForGrid();
    ASSERT_EQ(f.model().rowCount(), 1);
    f.grid.pickCell(0, 0, QPoint(0, 0));
    EXPECT_EQ(f.p.selectedCodes(), QStringList{"A"});
    EXPECT_EQ(other.selectedCodes(), QStringList{"B"});
    f.grid.F_SetRefSam->B_Set->click();
    EXPECT_EQ(f.p.w.Project()->Reference, f.p.records[0]);
    // Each project receives only the side whose record it owns. The other side stays null.
    EXPECT_EQ(f.p.w.Project()->Sample, nullptr);
    EXPECT_EQ(other.w.Project()->Sample, other.records[1]);
    EXPECT_EQ(other.w.Project()->Reference, nullptr);
}

// A long overlap and a large t-value read as one number each in every locale.
TEST(GridReport, PickedPairShowsNumbersWithoutThousandsSeparators)
{
    // The guard restores the default locale when the test ends.
    const testsupport::LocaleGuard locale;
    TF_SetRefSam window;
    TGridResult pair;
    pair.BP = 1234.5f;
    pair.HO = 12.25f;
    pair.GL = 75.5f;
    pair.CC = 0.5f;
    // 1200 and 1234.5 are large enough for a group separator, yet both cases expect none.
    pair.OL = 1200;
    pair.error = false;
    const struct
    {
        QLocale locale;
        const char *text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates),
         "Ref = A\nSam = B\nTBP = 1234.50\nTHO = 12.25\nGL =  75.50\nCC =  0.50\nOL = 1200.00"},
        {QLocale(QLocale::German, QLocale::Germany),
         "Ref = A\nSam = B\nTBP = 1234,50\nTHO = 12,25\nGL =  75,50\nCC =  0,50\nOL = 1200,00"},
    };
    for (const auto &c : cases) {
        QLocale::setDefault(c.locale);
        window.showPair(pair, QStringLiteral("A"), QStringLiteral("B"), {}, {}, QPoint(10, 10));
        EXPECT_EQ(window.L_Info->text().toStdString(), c.text);
    }
    window.hide();
}

// Return and Enter close the report after "Close report?", as Escape does, from wherever the
// keyboard is; No keeps it. A threshold field keeps the key: it takes the typed value,
// recolours the grid and leaves the text selected for the next one.
TEST(GridReport, EnterClosesTheReportAfterItsQuestion)
{
    GridFixture f;
    ASSERT_TRUE(f.fill(f.p.records));
    TF_GridReport &grid = f.grid;
    TGridThresholdsPanel *t = grid.P_Thresholds;
    auto &questions = f.env.answers.questions;
    // Focus places in the window itself, its list and grid, a checkbox, the combine box, the zoom
    // box and the Close button.
    const QList<QWidget *> places = {&grid,         grid.VST_Records, grid.VST_Grid, t->CB_GL,
                                     t->CB_Combine, grid.TB_Zoom,     grid.B_Close};
    for (QWidget *place : places) {
        SCOPED_TRACE(place->metaObject()->className());
        grid.show();
        place->setFocus();
        questions.asked.clear();
        // No keeps the window visible. Yes with keypad Enter then closes it, and it is shown again
        // for the next place.
        questions.push(TModalResult::No);
        QTest::keyClick(place, Qt::Key_Return);
        EXPECT_EQ(questions.asked, QStringList{QStringLiteral("Close report?")});
        EXPECT_TRUE(grid.isVisible());
        questions.push(TModalResult::Yes);
        QTest::keyClick(place, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_FALSE(grid.isVisible());
    }

    // Without THO, B-C (BP 6.11) passes until the BP threshold goes above it.
    grid.show();
    questions.asked.clear();
    t->CB_THO->click();
    ASSERT_EQ(f.fill(1, 1), QColor(Qt::yellow));
    QDoubleSpinBox *field = t->FE_TBP;
    field->setFocus();
    // Selecting everything makes the typed text replace the old value.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("6.12"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(grid.isVisible());
    EXPECT_TRUE(questions.asked.isEmpty());
    // 6.12 is above B-C's BP of 6.11, so that cell turns white without any question being asked.
    EXPECT_EQ(field->value(), 6.12);
    EXPECT_EQ(f.fill(1, 1), QColor(Qt::white));
    EXPECT_EQ(field->findChild<QLineEdit *>()->selectedText(), QStringLiteral("6.12"));
}

TEST(GridReport, ZoomAndSettingsFromRunToRun)
{
    // The environment outlives the first window, so the settings it writes on closing can be read
    // after the block.
    Environment env;
    Project p;
    {
        TF_GridReport grid;
        grid.setProgress(&env.progress);
        grid.show();
        EXPECT_EQ(grid.TB_Zoom->value(), 100);
        EXPECT_TRUE(grid.CB_ExportDynMeanContent->isChecked());
        ASSERT_TRUE(dropRecords(p, grid.VST_Records, p.records));
        grid.waitForGrid();
        // Ctrl with the wheel: one zoom step a notch; a touchpad's small steps add up.
        testsupport::ctrlWheel(grid.VST_Grid->viewport(), {240});
        EXPECT_EQ(grid.TB_Zoom->value(), 102);
        testsupport::ctrlWheel(grid.VST_Grid->viewport(), {40, 40});
        EXPECT_EQ(grid.TB_Zoom->value(), 102);
        // Turning back discards the forward rest of 80, so -60 alone does not step. The second -60
        // makes a full notch, and zoom goes down to 101.
        testsupport::ctrlWheel(grid.VST_Grid->viewport(), {-60});
        EXPECT_EQ(grid.TB_Zoom->value(), 102) << "turning back drops the forward rest";
        testsupport::ctrlWheel(grid.VST_Grid->viewport(), {-60});
        EXPECT_EQ(grid.TB_Zoom->value(), 101);
        grid.TB_Zoom->setValue(40);
        // At zoom 40 every section is 40 pixels.
        EXPECT_EQ(grid.VST_Grid->horizontalHeader()->sectionSize(0), 40);
        EXPECT_EQ(grid.VST_Grid->verticalHeader()->sectionSize(1), 40);

        grid.P_Thresholds->FE_GL->setValue(80);
        grid.P_Thresholds->CB_CC->click();
        grid.P_Thresholds->CB_Combine->setCurrentIndex(1);
        grid.CB_ExportDynMeanContent->setChecked(false);
        // The position is stored on closing and read back below as Print_X1 = 130.
        grid.move(130, 140);
        // "Close report?" No keeps the window; Yes closes it and keeps the settings.
        env.answers.questions.push(TModalResult::No);
        EXPECT_FALSE(grid.close());
        EXPECT_TRUE(grid.isVisible());
        env.answers.questions.push(TModalResult::Yes);
        EXPECT_TRUE(grid.close());
    }
    TExtRegistry store;
    store.OpenKey(QString(), false);
    EXPECT_EQ(store.ReadFloat(QStringLiteral("gridreport_gl"), 0), 80.0);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Print_X1"), 0), 130);
    store.CloseKey();
    TF_GridReport again;
    again.show();
    EXPECT_EQ(again.P_Thresholds->FE_GL->value(), 80.0);
    EXPECT_TRUE(again.P_Thresholds->CB_CC->isChecked());
    EXPECT_EQ(again.P_Thresholds->CB_Combine->currentIndex(), 1);
    EXPECT_FALSE(again.CB_ExportDynMeanContent->isChecked());
    EXPECT_TRUE(again.gridModel()->thresholds().DisplayCC);
    EXPECT_TRUE(again.gridModel()->thresholds().combineOr);

    // "Reset to system thresholds" after the question.
    Globals().SyncThresholdSet.Thres_GL = 66;
    env.answers.questions.push(TModalResult::Yes);
    again.P_Thresholds->B_ResetThresholds->click();
    EXPECT_EQ(env.answers.questions.asked.last(),
              QStringLiteral("Reset thresholds to system defaults?"));
    EXPECT_EQ(again.P_Thresholds->FE_GL->value(), 66.0);
}

// "Save" stands at half the window's width less twice its own width and 50 pixels, "Close"
// at half the width plus 50, whatever the width; the zoom keeps to the room before "Save".
TEST(GridReport, SaveAndCloseStandEitherSideOfTheMiddle)
{
    GridFixture f;
    TF_GridReport &grid = f.grid;
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // For example, at width 900 with Save w pixels wide, Save must stand at 450 - 2w - 50 and
    // Close at 500.
    for (const int width : {680, 900, 1300}) {
        SCOPED_TRACE(width);
        grid.resize(width, 650);
        // Processing events lets the resize reach the layout before positions are read.
        QCoreApplication::processEvents();
        const auto inWindow = [&grid](QWidget *w) {
            return QRect(w->mapTo(&grid, QPoint(0, 0)), w->size());
        };
        const QRect save = inWindow(grid.B_Save);
        const QRect close = inWindow(grid.B_Close);
        EXPECT_EQ(save.x(), grid.width() / 2 - 2 * save.width() - 50);
        EXPECT_EQ(close.x(), grid.width() / 2 + 50);
        EXPECT_LE(close.right(), grid.width());
        EXPECT_TRUE(grid.B_Save->isVisible() && grid.B_Close->isVisible());
        const QRect zoom = inWindow(grid.TB_Zoom);
        EXPECT_LT(zoom.right(), save.left());
        EXPECT_GT(zoom.width(), 40);
    }
    grid.hide();
}
