// The print window as a user meets it with real records: the page it prints and the
// preview it shows, checked on their rendered pixels and on the words of the PDF.
#include "base/progress.h"
#include "exchange/tucsonreader.h"
#include "model/coordinatesystem.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "storage/extregistry.h"
#include "widgets/recordlistmodel.h"
#include "widgets/recordlistview.h"
#include "widgets/recordtreemodel.h"
#include "workspace/printwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "scriptedanswersui.h"
#include "testsupport.h"

namespace {

// The three Campito Mountain records the user dragged, each given a colour of its own so
// that its pixels can be told from the others' and from the axes.
struct Picked
{
    const char *code;
    int firstYear;
    int lastYear;
    int color; // 0x00BBGGRR
};
const Picked kPicked[] = {
    {"CAM011", 1530, 1983, 0x0000FF}, // red
    {"CAM021", 1433, 1983, 0x00A000}, // green
    {"CAM121", 1000, 1983, 0xFF0000}, // blue
};

// Which of the picked records a pixel shows: its colour, lightened as the print draws it
// and perhaps blended with the white paper, still leans clearly to one primary.
int recordOfPixel(QRgb p)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    if (r > g + 60 && r > b + 60)
        return 0;
    if (g > r + 50 && g > b + 50)
        return 1;
    if (b > r + 60 && b > g + 60)
        return 2;
    return -1;
}

struct Word
{
    QString text;
    QRectF box; // PDF points from the page's top-left corner
};

// The words of a PDF page with their boxes (pdftotext -bbox); empty without poppler.
QList<Word> pdfWords(const QString &pdf)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.append(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// The first page of a PDF rendered at the given resolution; null without poppler.
QImage renderPdf(const QString &pdf, int dpi, const QString &stem)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                            QStringLiteral("-singlefile"), pdf, stem});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QImage(stem + QStringLiteral(".png"));
}

// Where the graph's drawing area (inside its axes) and the whole graph lie, in the graph's
// own pixels, after the window last drew it.
struct GraphGeometry
{
    QRect graph;
    QRect plot;
};

GraphGeometry geometryOf(const TF_PrintEx &window)
{
    const TCoordinateSystem &cs = window.PrintGraph.Graph.current();
    const QSize size = window.PrintGraph.pixelSize();
    GraphGeometry g;
    g.graph = QRect(QPoint(0, 0), size);
    g.plot = QRect(QPoint(cs.LeftMargin, cs.TopMargin),
                   QPoint(size.width() - cs.RightMargin, size.height() - cs.BottomMargin));
    return g;
}

// What the preview shows of the records: per record the number of its pixels that lie
// inside the graph's axes, and the number of record pixels anywhere else.
struct PreviewRecords
{
    int inside[3] = {0, 0, 0};
    int outside = 0;
};

PreviewRecords previewRecords(TF_PrintEx &window)
{
    auto *view = window.PP->findChild<QGraphicsView *>();
    PreviewRecords seen;
    if (!view || !view->scene())
        return seen;
    const QImage shot = view->viewport()->grab().toImage();
    const GraphGeometry g = geometryOf(window);
    const double dpi = window.printer()->resolution();
    // One pixel of the view (1 / m11 printer dots) spans a few pixels of the graph.
    const double zoom = view->transform().m11();
    const double slack = zoom > 0 ? std::max(2.0, 96.0 / (dpi * zoom) + 1) : 2.0;
    const QRectF plot = QRectF(g.plot).adjusted(-slack, -slack, slack, slack);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const int rec = recordOfPixel(shot.pixel(x, y));
            if (rec < 0)
                continue;
            const QPointF scenePos = view->mapToScene(QPoint(x, y));
            const QList<QGraphicsItem *> items = view->scene()->items(scenePos);
            if (items.isEmpty()) {
                ++seen.outside;
                continue;
            }
            // Printer dots from the paper's corner, then the graph's pixels.
            const QPointF dots = items.last()->mapFromScene(scenePos);
            const QPointF inGraph((dots.x() / dpi * 254 - window.PrintGraph.fx) * 96 / 254,
                                  (dots.y() / dpi * 254 - window.PrintGraph.fy) * 96 / 254);
            if (plot.contains(inGraph))
                ++seen.inside[rec];
            else
                ++seen.outside;
        }
    }
    return seen;
}

// A project window holding every series of the public Campito Mountain file, as the
// Tucson import gives them, with a print window beside it.
class PrintPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Globals().reset();
        Globals().DataFolderPath = dir.path();
        TExtRegistry().DeleteAll();
        TRecordList read;
        TSilentProgress progress;
        ASSERT_EQ(ReadTucsonFile(testsupport::referenceDataDir() +
                                     QStringLiteral("/tucson/dplpy-ca533.rwl"),
                                 &read, progress),
                  0);
        for (auto &r : read) {
            const QString code = r->Keycode;
            TRecord *added = GetNodeObjectAs<TRecord>(project.AddItem(nullptr, std::move(r)));
            for (const Picked &p : kPicked) {
                if (code == QLatin1String(p.code)) {
                    added->Color = p.color;
                    picked.append(added);
                }
            }
        }
        ASSERT_EQ(picked.size(), 3);
        project.RecMan->refreshTree();
    }
    void TearDown() override
    {
        TExtRegistry().DeleteAll();
        Globals().reset();
    }

    // What a drag of the picked records (or of others) out of the record tree carries.
    std::unique_ptr<QMimeData> dragData() { return dragData(picked); }
    std::unique_ptr<QMimeData> dragData(const QList<TRecord *> &records)
    {
        QTreeView *view = project.RecMan->VST_Records;
        view->clearSelection();
        for (const TRecord *r : records)
            view->selectionModel()->select(project.RecMan->model()->indexOf(r->Node, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return std::unique_ptr<QMimeData>(
            project.RecMan->model()->mimeData(view->selectionModel()->selectedIndexes()));
    }
    // The project's records of these key codes, in this order.
    QList<TRecord *> recordsCoded(std::initializer_list<const char *> codes)
    {
        QList<TRecord *> found;
        for (const char *code : codes) {
            for (TRecord *r : project.Project()->RecordList) {
                if (r->Keycode == QLatin1String(code))
                    found.append(r);
            }
        }
        return found;
    }
    void closeWindow(TF_PrintEx &window)
    {
        window.ForceClose = true;
        window.close();
    }

    QTemporaryDir dir;
    testsupport::ScriptedAnswers answers;
    TF_Project project{1};
    QList<TRecord *> picked;
};

} // namespace

TEST_F(PrintPageTest, DefaultPrintShowsTheRecordsYearsInsideTheAxesAndItsLabelsApart)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    TF_PrintEx window;
    window.show();
    const int startBefore = window.SB_XPos->value();
    {
        const auto data = dragData();
        ASSERT_EQ(window.VST->AddSelectedRecordsToList(data.get()), 3);
    }
    // The first year shown moves to the records, not to the far end of the scroll range.
    EXPECT_NE(window.SB_XPos->value(), startBefore);
    EXPECT_LE(window.SB_XPos->value(), 1000);
    EXPECT_GE(window.SB_XPos->value(), 1000 - 300);
    EXPECT_EQ(window.PrintGraph.Graph.current().XPos, window.SB_XPos->value());

    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    answers.files.answers.push_back(pdf);
    window.RunPrintDialog = [&](QPrinter *p) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return true;
    };
    ASSERT_TRUE(window.A_PrintExecute());

    const GraphGeometry g = geometryOf(window);
    const TCoordinateSystem &cs = window.PrintGraph.Graph.current();
    // Every year of the records lies between the axes.
    EXPECT_GE(cs.xOffset(1000), g.plot.left());
    EXPECT_LE(cs.xOffset(1983), g.plot.right());

    // The page at 200 dpi: graph pixels (96 an inch) placed at the graph's corner.
    constexpr int kDpi = 200;
    const QImage page = renderPdf(pdf, kDpi, dir.filePath(QStringLiteral("page")));
    ASSERT_FALSE(page.isNull());
    const double scale = kDpi / 96.0;
    const QPointF corner(window.PrintGraph.fx / 254.0 * kDpi, window.PrintGraph.fy / 254.0 * kDpi);
    const auto toPage = [&](QPointF graphPoint) { return corner + graphPoint * scale; };
    const QRectF plotOnPage(toPage(g.plot.topLeft()), toPage(g.plot.bottomRight()));
    const QRectF tolerance = plotOnPage.adjusted(-3, -3, 3, 3);

    int outside = 0;
    QPoint firstOutside;
    int inside[3] = {0, 0, 0};
    // Per record: pixels near the column of its first year and of its last year.
    int atFirst[3] = {0, 0, 0}, atLast[3] = {0, 0, 0};
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const int rec = recordOfPixel(page.pixel(x, y));
            if (rec < 0)
                continue;
            if (!tolerance.contains(QPointF(x, y))) {
                if (outside++ == 0)
                    firstOutside = QPoint(x, y);
                continue;
            }
            ++inside[rec];
            const double first = toPage(QPointF(cs.xOffset(kPicked[rec].firstYear), 0)).x();
            const double last = toPage(QPointF(cs.xOffset(kPicked[rec].lastYear), 0)).x();
            if (std::abs(x - first) <= 3)
                ++atFirst[rec];
            if (std::abs(x - last) <= 3)
                ++atLast[rec];
        }
    }
    EXPECT_EQ(outside, 0) << "a record's pixel at " << firstOutside.x() << "," << firstOutside.y()
                          << " lies outside the axes";
    for (int rec = 0; rec < 3; ++rec) {
        EXPECT_GT(inside[rec], 200) << kPicked[rec].code;
        EXPECT_GT(atFirst[rec], 0) << kPicked[rec].code << " is not drawn from its first year";
        EXPECT_GT(atLast[rec], 0) << kPicked[rec].code << " is not drawn to its last year";
    }

    // The words on the page: key codes and end years within the axes, no two words over
    // each other (boxes shrunk by a few hundredths of a point, as glyph boxes of
    // neighbouring lines may touch).
    const QList<Word> words = pdfWords(pdf);
    const double toPoints = 72.0 / kDpi;
    const QRectF plotPoints(plotOnPage.topLeft() * toPoints, plotOnPage.bottomRight() * toPoints);
    for (const Picked &p : kPicked) {
        const auto it = std::find_if(words.begin(), words.end(), [&](const Word &w) {
            return w.text == QLatin1String(p.code);
        });
        ASSERT_NE(it, words.end()) << p.code;
        EXPECT_TRUE(plotPoints.contains(it->box)) << p.code << " lies outside the axes";
    }
    EXPECT_EQ(std::count_if(words.begin(), words.end(),
                            [](const Word &w) { return w.text == QLatin1String("1983"); }),
              3);
    for (qsizetype i = 0; i < words.size(); ++i) {
        for (qsizetype j = i + 1; j < words.size(); ++j) {
            const QRectF a = words[i].box.adjusted(0.05, 0.05, -0.05, -0.05);
            const QRectF b = words[j].box.adjusted(0.05, 0.05, -0.05, -0.05);
            EXPECT_FALSE(a.intersects(b))
                << "\"" << words[i].text.toStdString() << "\" lies over \""
                << words[j].text.toStdString() << "\"";
        }
    }
    closeWindow(window);
}

// The print window as "Print" opens it, after a run that kept a graph of 15 x 10 cm: the
// graph fills the page, so real series get their years labelled at least every hundred years
// on the printed page, not once, in the YT and the stacked graph: five series over some four
// and a half centuries, and thirteen over a millennium (977 to 1983), whose zoom once labelled
// only every five hundred years.
TEST_F(PrintPageTest, ADefaultPrintFillsThePageAndLabelsTheCenturies)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    struct Case
    {
        const char *name;
        QList<TRecord *> records;
        int firstYear;
        int lastYear;
        int graphType;
    };
    const QList<TRecord *> five = recordsCoded({"CAM011", "CAM042", "CAM062", "CAM092", "CAM041"});
    const QList<TRecord *> thirteen =
        recordsCoded({"CAM082", "CAM121", "CAM122", "CAM071", "CAM081", "CAM072", "CAM051",
                      "CAM061", "CAM031", "CAM011", "CAM021", "CAM032", "CAM042"});
    ASSERT_EQ(five.size(), 5);
    ASSERT_EQ(thirteen.size(), 13);
    const Case cases[] = {
        {"five series, YT graph", five, 1525, 1983, 0},
        {"thirteen series, YT graph", thirteen, 977, 1983, 0},
        {"thirteen series, stacked graph", thirteen, 977, 1983, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            TExtRegistry store;
            store.OpenKey(QString(), true);
            store.WriteFloat(QStringLiteral("PrintGraph_Width"), 15);
            store.WriteFloat(QStringLiteral("PrintGraph_Height"), 10);
            store.WriteInteger(QStringLiteral("PrintGraph_Type"), c.graphType);
            store.CloseKey();
        }
        QPointer<TF_PrintEx> window = ShowPrintWindow(&project);
        ASSERT_TRUE(window);
        const auto forget = qScopeGuard([&] {
            if (window)
                closeWindow(*window);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        ASSERT_EQ(window->PrintGraph.Graph.GraphType, c.graphType);
        // The paper less a centimetre all round, in the preview's (landscape) orientation.
        QSizeF paper = window->printer()->pageLayout().pageSize().size(QPageSize::Millimeter);
        if (paper.width() < paper.height())
            paper.transpose();
        EXPECT_EQ(window->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_NEAR(window->PrintGraph.Left(), 1, 1e-9);
        EXPECT_NEAR(window->PrintGraph.Top(), 1, 1e-9);
        EXPECT_NEAR(window->PrintGraph.Width(), paper.width() / 10 - 2, 0.011);
        EXPECT_NEAR(window->PrintGraph.Height(), paper.height() / 10 - 2, 0.011);

        {
            const auto data = dragData(c.records);
            ASSERT_EQ(window->VST->AddSelectedRecordsToList(data.get()), c.records.size());
        }
        ASSERT_EQ(PrintYearSpan(window->VST->records()).first, c.firstYear);
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        window->RunPrintDialog = [&](QPrinter *p) {
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return true;
        };
        answers.files.answers.push_back(pdf);
        ASSERT_TRUE(window->A_PrintExecute());

        // The year labels: the numbers written below the graph's drawing area.
        const GraphGeometry g = geometryOf(*window);
        const double belowPlot =
            (window->PrintGraph.fy / 254.0 + g.plot.bottom() / 96.0) * 72.0; // PDF points
        QList<int> years;
        for (const Word &w : pdfWords(pdf)) {
            bool isNumber = false;
            const int year = w.text.toInt(&isNumber);
            if (isNumber && w.box.top() > belowPlot)
                years.append(year);
        }
        std::sort(years.begin(), years.end());
        ASSERT_GE(years.size(), 2) << "year labels: " << years.size();
        for (qsizetype i = 1; i < years.size(); ++i)
            EXPECT_LE(years[i] - years[i - 1], 100) << years[i - 1] << " then " << years[i];
        // They run along the records' years.
        EXPECT_LE(years.first(), c.firstYear + 100);
        EXPECT_GE(years.last(), c.lastYear - 100);
    }
}

// Four real series dropped on the page and shown as a stacked graph or a bar graph, on
// each ordinate: the first drop lays the rows out over the graph's height as it does the
// YT graph's curves, every row between the axes, the values in the controls' ranges.
TEST_F(PrintPageTest, StackedAndBarGraphsSpreadTheirRowsOverTheHeight)
{
    TF_PrintEx window;
    window.show();
    // The fourth in black: its pixels are told by its bounds alone.
    QList<TRecord *> four = picked;
    four.append(recordsCoded({"CAM041"}));
    ASSERT_EQ(four.size(), 4);
    four.last()->Color = 0;
    {
        const auto data = dragData(four);
        ASSERT_EQ(window.VST->AddSelectedRecordsToList(data.get()), 4);
    }
    struct Case
    {
        int type;
        const char *ordinate; // the ordinate action
    };
    for (const Case &c : {Case{1, "A_Ordinate1"}, Case{1, "A_Ordinate0"}, Case{1, "A_Ordinate2"},
                          Case{2, "A_Ordinate1"}, Case{2, "A_Ordinate0"}}) {
        const std::string what = "type " + std::to_string(c.type) + " " + c.ordinate;
        window.setGraphType(c.type);
        window.action(QLatin1String(c.ordinate))->trigger();
        const TCoordinateSystem &cs = window.PrintGraph.Graph.current();
        // What the controls show is what the graph uses, within their ranges.
        EXPECT_EQ(window.SE_VX->value(), cs.yMul()) << what;
        EXPECT_EQ(window.SE_Spc->value(), cs.StackSpace) << what;
        EXPECT_GE(cs.yMul(), 2) << what;
        EXPECT_LE(cs.yMul(), 100) << what;
        EXPECT_GE(cs.StackSpace, 0) << what;
        EXPECT_LE(cs.StackSpace, 200) << what;
        if (c.type == 1) {
            EXPECT_EQ(window.SE_VShift->value(), cs.OrdinateOffset) << what;
            EXPECT_GE(cs.OrdinateOffset, 2) << what;
            EXPECT_LE(cs.OrdinateOffset, 1000) << what;
        }

        const QSize size = window.PrintGraph.pixelSize();
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            window.PrintGraph.render(painter, window.content());
        }
        const QRect plot = geometryOf(window).plot;
        // Every row between the axes, in list order from the top.
        const QList<TRecord *> listed = window.VST->records();
        int previousTop = -1;
        for (const TRecord *r : listed) {
            const QRect b = r->BoundsRect[c.type];
            EXPECT_GE(b.top(), plot.top()) << what << " " << r->Keycode.toStdString();
            EXPECT_LE(b.bottom(), plot.bottom()) << what << " " << r->Keycode.toStdString();
            EXPECT_GT(b.top(), previousTop) << what << " " << r->Keycode.toStdString();
            previousTop = b.top();
        }
        // The coloured records' pixels: all between the axes, and together reaching from
        // the upper to the lower part of the height.
        int top = size.height(), bottom = -1, outside = 0;
        int seen[3] = {0, 0, 0};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int rec = recordOfPixel(image.pixel(x, y));
                if (rec < 0)
                    continue;
                ++seen[rec];
                if (!plot.adjusted(-1, -1, 1, 1).contains(x, y))
                    ++outside;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        for (int rec = 0; rec < 3; ++rec)
            EXPECT_GT(seen[rec], 100) << what << " " << kPicked[rec].code;
        EXPECT_EQ(outside, 0) << what;
        // Spread over the height: record pixels in its upper quarter and below its middle,
        // and the last row reaching into its lower quarter.
        EXPECT_LT(top - plot.top(), plot.height() / 4) << what;
        EXPECT_GT(bottom - plot.top(), plot.height() / 2) << what;
        const QRect last = listed.last()->BoundsRect[c.type];
        EXPECT_GT(last.bottom() - plot.top(), plot.height() * 3 / 4) << what;
    }
    closeWindow(window);
}

TEST_F(PrintPageTest, PreviewShowsTheDroppedRecordsInsideTheAxes)
{
    TF_PrintEx window;
    window.resize(1100, 750);
    window.show();
    window.action(QStringLiteral("A_FullPage"))->trigger();
    {
        const auto data = dragData();
        ASSERT_EQ(window.VST->AddSelectedRecordsToList(data.get()), 3);
    }
    QCoreApplication::processEvents();
    const PreviewRecords seen = previewRecords(window);
    for (int rec = 0; rec < 3; ++rec)
        EXPECT_GT(seen.inside[rec], 20) << kPicked[rec].code;
    EXPECT_EQ(seen.outside, 0);
    closeWindow(window);
}

TEST_F(PrintPageTest, RecordsDroppedOnThePreviewJoinTheList)
{
    TF_PrintEx window;
    window.resize(1100, 750);
    window.show();
    auto *view = window.PP->findChild<QGraphicsView *>();
    ASSERT_TRUE(view);
    QWidget *target = view->viewport();
    const QPoint at = target->rect().center();
    const auto data = dragData();

    // A drag that carries no records is refused.
    QMimeData text;
    text.setText(QStringLiteral("CAM011"));
    QDragEnterEvent foreign(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &foreign);
    EXPECT_FALSE(foreign.isAccepted());

    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction); // copies: the tree keeps its records
    ASSERT_EQ(window.VST->count(), 3);
    EXPECT_EQ(window.VST->records().first()->CopiedFrom, picked.first());
    EXPECT_EQ(window.CP_Records->title(), QStringLiteral("Selected records [3]"));
    EXPECT_EQ(project.Project()->RecordList.size(), 34);

    // And the graph is laid out for them, as after a drop on the list.
    QCoreApplication::processEvents();
    const PreviewRecords seen = previewRecords(window);
    EXPECT_GT(seen.inside[2], 20);
    EXPECT_EQ(seen.outside, 0);
    closeWindow(window);
}

TEST_F(PrintPageTest, LayoutFollowsTheRecordsAndTheGraphSizeUntilTheUserSetsIt)
{
    TF_PrintEx window;
    window.show();
    // Whether the records, lowest and highest rings included, lie between the axes.
    const auto recordsFit = [&](const char *when) {
        window.RefreshPreview(); // the axes measure their margins as they draw
        const GraphGeometry g = geometryOf(window);
        const TCoordinateSystem &cs = window.PrintGraph.Graph.current();
        const int H = g.graph.height();
        const int first = PrintYearSpan(window.VST->records()).first;
        EXPECT_GT(cs.xOffset(first), g.plot.left()) << when;
        EXPECT_LE(cs.xOffset(1983), g.plot.right()) << when;
        EXPECT_LE(cs.yOffset(3, H), g.plot.bottom()) << when; // CAM121's narrowest ring
        EXPECT_GE(cs.yOffset(136, H), g.plot.top()) << when;  // CAM011's widest
        return cs;
    };
    // A small graph first (the window opens with the page filled).
    window.E_Width->setValue(15);
    window.E_Height->setValue(6);
    {
        const auto data = dragData();
        ASSERT_EQ(window.VST->AddSelectedRecordsToList(data.get()), 3);
    }
    const TCoordinateSystem small = recordsFit("after the drop");
    window.B_PageMax->click();
    const TCoordinateSystem large = recordsFit("on the whole page");
    EXPECT_GT(large.xMul(), small.xMul());
    EXPECT_GT(large.yMul(), small.yMul());
    window.action(QStringLiteral("A_Ordinate0"))->trigger(); // linear
    recordsFit("on a linear ordinate");
    window.action(QStringLiteral("A_Ordinate1"))->trigger();

    // One record less: the graph follows.
    window.VST->selectionModel()->select(window.VST->listModel()->index(2, 0),
                                         QItemSelectionModel::ClearAndSelect |
                                             QItemSelectionModel::Rows);
    answers.questions.push(TModalResult::Yes);
    window.action(QStringLiteral("A_RemoveRecords"))->trigger();
    ASSERT_EQ(window.VST->count(), 2);
    EXPECT_GT(window.PrintGraph.Graph.current().XPos, 1000); // CAM121 went
    recordsFit("after a record went");

    // The user sets the zoom: it stays through a new size.
    window.SE_HX->setValue(window.SE_HX->value() + 3);
    const int zoom = window.PrintGraph.Graph.current().xMul();
    window.E_Width->setValue(12);
    EXPECT_EQ(window.PrintGraph.Graph.current().xMul(), zoom);
    EXPECT_EQ(window.SE_HX->value(), zoom);
    closeWindow(window);
}
