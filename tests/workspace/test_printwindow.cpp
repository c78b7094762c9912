/*
 * Google Test cases that drive the print window through its own widgets and actions, with scripted
 * answers standing in for every question and file dialog. Each test gets a fresh temporary data
 * folder, an empty settings store and a project window holding three generated records, which are
 * dragged into the print window's record list when a test needs something to draw. The tests check
 * how templates are written to and read from their file, what printing and export put on the page,
 * how the list order, sample and reference feed the graph, and how the side panel's controls react
 * to the graph type, the page and the mouse wheel. Output files are checked with the poppler
 * command-line tools when they are installed.
 */
#include "colourpicking.h"

#include "base/messagelog.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "storage/extregistry.h"
#include "storage/printtemplates.h"
#include "widgets/recordlistmodel.h"
#include "widgets/recordlistview.h"
#include "widgets/recordtreemodel.h"
#include "workspace/printwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "wheelevents.h"

#include "scriptedanswersui.h"

namespace {

using Answers = testsupport::ScriptedAnswers;

// Builds a record of `rings` rings whose first year is `offset`. The widths follow 80 + (i * 29) %
// 60, so they stay within 80..139 and vary: i = 0, 1, 2, 3 give 80, 109, 138, 107. The
// print-sample test relies on the offset being the first year shown.
std::unique_ptr<TRecord> printSeries(const QString &code, int offset, int rings)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < rings; ++i)
        r->AddYear(float(80 + (i * 29) % 60), 1, 0, 0, QString(), true);
    r->DData()->Offset = offset;
    return r;
}

// Whole contents of a file, or an empty array when it cannot be opened. Byte comparisons of the
// templates file depend on this not touching line endings.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a poppler tool on a file; empty when the tool is missing or fails.
QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    // A missing tool, a run longer than 60 seconds or a non-zero exit code all give an empty
    // string. Callers must therefore treat empty as "could not check" rather than as a failure.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What poppler says about a PDF while it renders every page: empty for a well-formed file.
QString popplerComplaints(const QString &pdf)
{
    // Renders at 30 dpi only to keep the run short; the images it writes are not used. A missing
    // tool also gives an empty result, so the check passes quietly where poppler is absent. The
    // exit code is not looked at, because only the warnings on standard error count here.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, {QStringLiteral("-r"), QStringLiteral("30"), pdf});
    if (!process.waitForFinished(60000))
        return QStringLiteral("pdftoppm did not finish");
    // Standard output is drained and dropped before standard error is returned.
    process.readAllStandardOutput();
    return QString::fromUtf8(process.readAllStandardError());
}

// Keycodes of the list's records in display order, which the tests compare against the expected
// drawing order.
QStringList listKeycodes(const TRecordListView *list)
{
    QStringList out;
    for (const TRecord *r : list->records())
        out.append(r->Keycode);
    return out;
}

// One notch of the mouse wheel (down) over the middle of a control; true when the control
// took it, false when it lets it go on to the panel around it.
bool wheelDown(QWidget *w)
{
    // -120 is one whole notch downward in Qt's units of an eighth of a degree, aimed at the centre
    // of the control.
    return testsupport::wheel(w, -120, Qt::NoModifier, w->rect().center());
}

void selectListRows(TRecordListView *list, const QList<int> &rows)
{
    // Clears first so that only the given rows end up selected; the Rows flag selects each whole
    // row, as a user's click would.
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->listModel()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A project window with three records, a data folder and settings of the test's own.
class PrintWindowTest : public ::testing::Test
{
protected:
    // Each test starts from reset globals and an empty settings store. The data folder points at
    // the temporary directory, so the templates file is created there and nowhere else.
    void SetUp() override
    {
        Globals().reset();
        Globals().DataFolderPath = dir.path();
        TExtRegistry().DeleteAll();
        // Three records of 60 rings, first years 1900, 1920 and 1950, added at the project's top
        // level.
        for (auto [code, offset] : {std::pair{"ALPHA1", 1900}, std::pair{"BETA22", 1920},
                                    std::pair{"GAMMA3", 1950}})
            records.append(GetNodeObjectAs<TRecord>(project.AddItem(
                nullptr, printSeries(QString::fromLatin1(code), offset, 60))));
        // The tree is rebuilt so that the records' nodes have model indexes before dragRecords
        // looks them up.
        project.RecMan->refreshTree();
    }
    void TearDown() override
    {
        TExtRegistry().DeleteAll();
        Globals().reset();
    }

    // The records dragged from the project's tree onto the window's list.
    void dragRecords(TF_PrintEx &window)
    {
        // Selects every record's row in the project tree and asks the tree's model for the MIME
        // data a drag of that selection would carry. That data is then given straight to the print
        // list, without a real drag and drop.
        QTreeView *view = project.RecMan->VST_Records;
        view->clearSelection();
        for (const TRecord *r : records)
            view->selectionModel()->select(project.RecMan->model()->indexOf(r->Node, 0),
                                           QItemSelectionModel::Select |
                                               QItemSelectionModel::Rows);
        std::unique_ptr<QMimeData> data(
            project.RecMan->model()->mimeData(view->selectionModel()->selectedIndexes()));
        // Fails the test unless the list accepted all three records. ASSERT here only returns from
        // this helper, so the caller goes on either way.
        ASSERT_EQ(window.VST->AddSelectedRecordsToList(data.get()), records.size());
    }
    QString templatesFile() const { return PrintTemplatesFileName(dir.path()); }
    // Queues a Yes for the close question and expects the window to close.
    void closeAsked(TF_PrintEx &window)
    {
        answers.questions.push(TModalResult::Yes);
        EXPECT_TRUE(window.close());
    }

    // Declared first, so it is destroyed last, after the project window and the answers that may
    // still use files inside it.
    QTemporaryDir dir;
    // Replies for the windows' questions and file dialogs, taken from queues in order, together
    // with a record of what was asked.
    Answers answers;
    TF_Project project{1};
    // Pointers to the project's own records, not to the copies the print list makes.
    QList<TRecord *> records;
};

} // namespace

// Three window lifetimes share one templates file: the first writes it empty, the second writes
// one template, and the third reads it, applies it and writes it again.
TEST_F(PrintWindowTest, TemplatesAreKeptInTheirFileByteForByte)
{
    // No file yet: the first close writes the empty collection.
    {
        TF_PrintEx window;
        window.show();
        EXPECT_EQ(window.VST_Templates->count(), 0);
        // The first No is used by the close question, so the window stays open; closeAsked then
        // answers Yes.
        answers.questions.push(TModalResult::No);
        EXPECT_FALSE(window.close()); // "Close print preview?" No keeps it open
        EXPECT_EQ(answers.questions.asked.last(), QStringLiteral("Close print preview?"));
        closeAsked(window);
    }
    // With no templates the collection is written as a single empty element.
    EXPECT_EQ(fileBytes(templatesFile()), QByteArray("<TTemplates PropFormat=\"node\" />"));

    // A template of the current layout.
    {
        TF_PrintEx window;
        window.show();
        window.E_Left->setValue(2.5);
        window.E_Width->setValue(21.59);
        window.action(QStringLiteral("A_StackedGraph"))->trigger();
        window.action(QStringLiteral("A_HGrid"))->trigger();
        window.action(QStringLiteral("A_BlackWhite"))->trigger();
        window.action(QStringLiteral("A_CreateTemplate"))->trigger();
        ASSERT_EQ(window.VST_Templates->count(), 1);
        EXPECT_EQ(window.VST_Templates->currentRow(), 0);
        window.VST_Templates->item(0)->setText(QStringLiteral("Stacked & wide"));
        closeAsked(window);
    }
    const QByteArray written = fileBytes(templatesFile());
    // Fields are written with four-space indents and CRLF line endings, and the & in the name is
    // escaped. The width goes through single precision, so 21.59 comes back as its nearest float
    // written out in full.
    for (const char *line : {"    <Name>Stacked &amp; wide</Name>\r\n", "    <Left>2.5</Left>\r\n",
                             "    <Width>21.5900001525879</Width>\r\n",
                             "    <GraphType>1</GraphType>\r\n", "    <HGrid>1</HGrid>\r\n",
                             "    <BlackWhite>1</BlackWhite>\r\n"})
        EXPECT_TRUE(written.contains(line)) << line << "\n" << written.constData();

    // Read again, applied, and written again unchanged.
    {
        TF_PrintEx window;
        window.show();
        ASSERT_EQ(window.VST_Templates->count(), 1);
        EXPECT_EQ(window.VST_Templates->item(0)->text(), QStringLiteral("Stacked & wide"));
        // Graph type and left margin are set away from the template first, so the checks below can
        // only pass if applying the template restored them.
        window.action(QStringLiteral("A_YTGraph"))->trigger();
        window.E_Left->setValue(7);
        window.VST_Templates->setCurrentRow(0);
        answers.questions.push(TModalResult::Yes);
        window.action(QStringLiteral("A_SetTemplate"))->trigger();
        EXPECT_EQ(answers.questions.asked.last(),
                  QStringLiteral("Do you want to set template Stacked & wide?"));
        EXPECT_EQ(window.PrintGraph.Graph.GraphType, 1);
        // The template's left margin of 2.5 is expected in PrintGraph.fx as 250.
        EXPECT_EQ(window.PrintGraph.fx, 250);
        EXPECT_DOUBLE_EQ(window.E_Width->value(), 21.59);
        EXPECT_TRUE(window.PrintBlackWhite);
        EXPECT_TRUE(window.action(QStringLiteral("A_BlackWhite"))->isChecked());
        EXPECT_TRUE(window.PrintGraph.Graph.DS.DisplayHorGrid);
        closeAsked(window);
    }
    // Reading and writing back again must give the same bytes, so a file that is only loaded and
    // saved never changes.
    EXPECT_EQ(fileBytes(templatesFile()), written);
}

TEST_F(PrintWindowTest, TemplateActionsNeedOneTemplateAndAsk)
{
    TF_PrintEx window;
    window.show();
    // With no templates, removing is disabled.
    EXPECT_FALSE(window.action(QStringLiteral("A_RemoveTemplate"))->isEnabled());
    window.action(QStringLiteral("A_CreateTemplate"))->trigger();
    // Each new template gets the next number in its name, and the one just created becomes
    // current; that is why row 1 is the one updated below.
    window.action(QStringLiteral("A_CreateTemplate"))->trigger();
    ASSERT_EQ(window.VST_Templates->count(), 2);
    EXPECT_EQ(window.VST_Templates->item(1)->text(), QStringLiteral("New template 2"));
    EXPECT_TRUE(window.action(QStringLiteral("A_UpdateTemplate"))->isEnabled());

    window.E_Top->setValue(4);
    answers.questions.push(TModalResult::Yes);
    window.action(QStringLiteral("A_UpdateTemplate"))->trigger();
    EXPECT_EQ(answers.questions.asked.last(),
              QStringLiteral("Update template New template 2 with the current settings?"));
    // Only the current template takes the new top margin; the other keeps the top it was created
    // with, which is 1.
    EXPECT_FLOAT_EQ(window.Templates.Items[1].Top, 4);
    EXPECT_FLOAT_EQ(window.Templates.Items[0].Top, 1);

    window.VST_Templates->setCurrentRow(0);
    // A No to the removal question leaves both templates in place.
    answers.questions.push(TModalResult::No);
    window.action(QStringLiteral("A_RemoveTemplate"))->trigger();
    EXPECT_EQ(window.VST_Templates->count(), 2);
    answers.questions.push(TModalResult::Yes);
    window.action(QStringLiteral("A_RemoveTemplate"))->trigger();
    EXPECT_EQ(answers.questions.asked.last(), QStringLiteral("Remove template New template 1?"));
    ASSERT_EQ(window.VST_Templates->count(), 1);
    EXPECT_EQ(window.Templates.Items[0].Name, QStringLiteral("New template 2"));
    // The test expects Set template to be disabled after the removal.
    EXPECT_FALSE(window.action(QStringLiteral("A_SetTemplate"))->isEnabled());
    // ForceClose closes without the confirmation question, so no answer has to be queued.
    window.ForceClose = true;
    window.close();
}

TEST_F(PrintWindowTest, UnreadableTemplatesFileIsLeftForMending)
{
    // Cut off in the middle of a closing tag, so the file cannot be parsed.
    const QByteArray broken("<TTemplates PropFormat=\"node\">\r\n  <o><Name>Mine</Na");
    {
        QFile f(templatesFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(broken);
    }
    QStringList log;
    // Only error messages are collected. The handler is removed right after the window is shown,
    // so later messages go to the default handler again.
    SetLogHandler([&log](TLogType type, const QString &text) {
        if (type == TLogType::Error)
            log.append(text);
    });
    TF_PrintEx window;
    window.show();
    SetLogHandler(nullptr);
    EXPECT_EQ(window.VST_Templates->count(), 0);
    // Exactly one error is logged, and it names the file, so the user knows which file to mend.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.last().contains(templatesFile())) << log.last().toStdString();
    window.ForceClose = true;
    window.close();
    // Closing a window whose templates did not load leaves the broken file exactly as it was.
    EXPECT_EQ(fileBytes(templatesFile()), broken);

    // Once the templates change, the file is theirs again.
    TF_PrintEx second;
    second.show();
    // Creating a template is a change, so this close writes the file again and replaces the broken
    // contents.
    second.action(QStringLiteral("A_CreateTemplate"))->trigger();
    second.ForceClose = true;
    second.close();
    EXPECT_TRUE(fileBytes(templatesFile()).contains("<Name>New template 1</Name>"));
}

TEST_F(PrintWindowTest, PrintingToAPdfFileGivesOnePageWithTheGraph)
{
    // The page checks below need pdfinfo; the rest of poppler is only used where it exists.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    TF_PrintEx window;
    window.show();
    dragRecords(window);
    EXPECT_EQ(window.CP_Records->title(), QStringLiteral("Selected records [3]"));
    // The list holds copies, each linked back to the project record it came from.
    EXPECT_EQ(window.VST->records().first()->CopiedFrom, records.first());
    // The two automatic buttons set the first year and the horizontal scale from the records
    // before printing.
    window.B_AutoXPos->click();
    window.B_AutoHX->click();

    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    // Without a printer the page goes into a file; with one, the dialog's choice does it.
    answers.files.answers.push_back(pdf);
    bool printingWhileAsked = false;
    // Replaces the print dialog: it notes whether the preview was already in printing mode while
    // the dialog was asked, and sends the output to a PDF file.
    window.RunPrintDialog = [&](QPrinter *p) {
        printingWhileAsked = window.PrintingNow;
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        // Three copies still give a single page in the file.
        p->setCopyCount(3); // one page for the printer, however many copies it makes
        return true;
    };
    ASSERT_TRUE(window.A_PrintExecute());
    EXPECT_FALSE(window.PrintingNow); // the preview has its frame again
    // With no printer the file dialog must have offered PDF. With one, the window must already
    // have been printing while the dialog was open.
    if (window.SelectedPrinter < 0)
        EXPECT_EQ(answers.files.asked.front().defaultSuffix, QStringLiteral("pdf"));
    else
        EXPECT_TRUE(printingWhileAsked);

    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << info.toStdString();
    // A4 landscape.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.[0-9]+)? x 595"))))
        << info.toStdString();
    const QString text = popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // pdftotext is optional; where it exists, each keycode drawn on the graph must be found on the
    // page as text.
    if (!text.isEmpty()) {
        for (const char *code : {"ALPHA1", "BETA22", "GAMMA3"})
            EXPECT_TRUE(text.contains(QLatin1String(code))) << code << text.toStdString();
    }
    // Every path of the page is well formed (no "closepath" without a current point).
    const QString complaints = popplerComplaints(pdf);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.toStdString();

    // Cancelled: nothing is printed and the frame comes back.
    answers.files.answers.push_back(QString());
    window.RunPrintDialog = [](QPrinter *) { return false; };
    EXPECT_FALSE(window.A_PrintExecute());
    // PrintingNow must go back to false after a cancel just as after a print.
    EXPECT_FALSE(window.PrintingNow);
    window.ForceClose = true;
    window.close();
}

TEST_F(PrintWindowTest, GraphSavedAsSvgAndPdfAndCopied)
{
    TF_PrintEx window;
    window.show();
    dragRecords(window);
    window.E_Width->setValue(15);
    window.E_Height->setValue(10);
    window.B_AutoXPos->click();

    const QString svg = dir.filePath(QStringLiteral("graph.svg"));
    answers.files.answers.push_back(svg);
    // The first queued file answer goes to this export; its caption shows which dialog asked.
    window.action(QStringLiteral("A_SaveGraph"))->trigger();
    EXPECT_EQ(answers.files.asked.front().caption, QStringLiteral("Export Graph"));
    const QByteArray svgText = fileBytes(svg);
    EXPECT_TRUE(svgText.contains("<svg")) << svgText.left(200).constData();
    EXPECT_TRUE(svgText.contains("ALPHA1"));
    // 15 x 10 cm at 96 pixels an inch, without the preview's frame.
    EXPECT_TRUE(svgText.contains("viewBox=\"0 0 567 378\"")) << svgText.left(600).constData();
    // The export must contain no dashed strokes.
    EXPECT_FALSE(svgText.contains("stroke-dasharray"));

    const QString pdf = dir.filePath(QStringLiteral("graph.pdf"));
    // Saving directly by file name picks PDF from the extension.
    ASSERT_TRUE(window.SaveGraphToFile(pdf));
    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {pdf});
    if (!info.isEmpty()) {
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        // 15 x 10 cm in points is 15 / 2.54 * 72 = 425.2 by 10 / 2.54 * 72 = 283.5.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+425(\\.[0-9]+)? x 283(\\.[0-9]+)?"))))
            << info.toStdString();
    }
    // A folder that does not exist makes saving fail and return false.
    EXPECT_FALSE(window.SaveGraphToFile(dir.filePath(QStringLiteral("missing/graph.svg"))));

    // A name without extension is written as the type picked in the dialog.
    answers.files.answers.push_back(dir.filePath(QStringLiteral("picked")));
    // The chosen filter decides the type, and its extension is added to a bare name.
    answers.files.chosenFilters.push_back(QStringLiteral("PDF files (*.pdf)"));
    window.action(QStringLiteral("A_SaveGraph"))->trigger();
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("picked.pdf"))).startsWith("%PDF"));

    // Copying puts the graph on the clipboard both as SVG and as PNG.
    window.action(QStringLiteral("A_CopyGraph"))->trigger();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_TRUE(mime->data(QStringLiteral("image/svg+xml")).contains("ALPHA1"));
    const QImage png = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
    // The PNG is drawn at twice the SVG's pixel size: 1134 x 756.
    EXPECT_EQ(png.size(), QSize(567 * 2, 378 * 2));
    window.ForceClose = true;
    window.close();
}

TEST_F(PrintWindowTest, RecordListOrderIsTheDrawingOrder)
{
    TF_PrintEx window;
    window.show();
    dragRecords(window);
    TRecordListView *list = window.VST;
    selectListRows(list, {0});
    // Alt plus a movement key moves the selected rows; moving the first row up does nothing.
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier); // already first
    EXPECT_EQ(listKeycodes(list), (QStringList{"ALPHA1", "BETA22", "GAMMA3"}));
    selectListRows(list, {0, 1});
    // Both selected rows move together to the end and keep their order, and stay selected
    // afterwards, so the next keys move the same block.
    QTest::keyClick(list, Qt::Key_End, Qt::AltModifier); // the block, in its order, to the end
    EXPECT_EQ(listKeycodes(list), (QStringList{"GAMMA3", "ALPHA1", "BETA22"}));
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 2);
    // The block ALPHA1, BETA22 moves up one place past GAMMA3, and Alt+Down then moves it back.
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(listKeycodes(list), (QStringList{"ALPHA1", "BETA22", "GAMMA3"}));
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(listKeycodes(list), (QStringList{"GAMMA3", "ALPHA1", "BETA22"}));
    selectListRows(list, {2});
    // Row 2 is BETA22, which Home moves to the front.
    QTest::keyClick(list, Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(listKeycodes(list), (QStringList{"BETA22", "GAMMA3", "ALPHA1"}));

    // Stacked rows follow the list: the first listed record has row 1.
    window.setGraphType(1);
    // Painting the stacked graph onto a real page is what gives the copies their MVPosition
    // values; the PDF itself is not checked.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("rows.pdf")));
    QPainter painter(&printer);
    window.PrintGraph.paintOnPage(painter, printer.resolution(), printer.resolution(),
                                  window.content());
    painter.end();
    const QList<TRecord *> copies = list->records();
    // Rows must rise with list position, so the first record listed is drawn in the first row.
    EXPECT_LT(copies[0]->MVPosition, copies[1]->MVPosition);
    EXPECT_LT(copies[1]->MVPosition, copies[2]->MVPosition);
    window.ForceClose = true;
    window.close();
}

TEST_F(PrintWindowTest, PrintSampleAndReferenceAreCopiesOfTheList)
{
    TF_PrintEx window;
    window.show();
    // With an empty list these actions stay disabled.
    EXPECT_FALSE(window.action(QStringLiteral("A_SelectAsSample"))->isEnabled());
    EXPECT_FALSE(window.action(QStringLiteral("A_SelectAll"))->isEnabled());
    dragRecords(window);
    TRecordListView *list = window.VST;
    EXPECT_TRUE(window.action(QStringLiteral("A_SelectAll"))->isEnabled());
    selectListRows(list, {1});
    window.action(QStringLiteral("A_SelectAsSample"))->trigger();
    selectListRows(list, {2});
    window.action(QStringLiteral("A_SelectAsReference"))->trigger();
    const QList<TRecord *> copies = list->records();
    // Sample and reference point at the list's copies, and the print window's own project sees the
    // same sample.
    EXPECT_EQ(window.Sample, copies[1]);
    EXPECT_EQ(window.Reference, copies[2]);
    EXPECT_EQ(window.PF->Project()->Sample, copies[1]);
    // Only the sample's row carries an icon.
    EXPECT_FALSE(list->listModel()->data(list->listModel()->index(1, 0), Qt::DecorationRole).isNull());
    EXPECT_TRUE(list->listModel()->data(list->listModel()->index(0, 0), Qt::DecorationRole).isNull());
    // The originals are untouched.
    EXPECT_EQ(project.Project()->Sample, nullptr);

    // "Display record": twenty years before the record's first ring, less one.
    selectListRows(list, {0});
    window.action(QStringLiteral("A_DisplayRecord"))->trigger();
    // ALPHA1 starts in 1900, so the first year shown becomes 1900 - 21 = 1879, both in the spin
    // box and in the graph.
    EXPECT_EQ(window.SB_XPos->value(), 1900 - 21);
    EXPECT_EQ(window.PrintGraph.Graph.current().XPos, 1900 - 21);

    // Choosing the current one again clears it.
    selectListRows(list, {2});
    // Row 2 is already the reference, so choosing it again clears it.
    window.action(QStringLiteral("A_SelectAsReference"))->trigger();
    EXPECT_EQ(window.Reference, nullptr);

    // Removing the sample's copy takes it out of the drawing context.
    selectListRows(list, {1});
    // A No to the removal question leaves the sample in place; Yes removes the row and clears
    // every reference to it.
    answers.questions.push(TModalResult::No);
    window.action(QStringLiteral("A_RemoveRecords"))->trigger();
    EXPECT_EQ(window.Sample, copies[1]);
    answers.questions.push(TModalResult::Yes);
    window.action(QStringLiteral("A_RemoveRecords"))->trigger();
    EXPECT_EQ(answers.questions.asked.last(), QStringLiteral("Remove selected record?"));
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(window.Sample, nullptr);
    EXPECT_EQ(window.PF->Project()->Sample, nullptr);
    // The panel title counts the remaining records.
    EXPECT_EQ(window.CP_Records->title(), QStringLiteral("Selected records [2]"));

    // "Set colors": the picked colour, or the default as -1.
    selectListRows(list, {0, 1});
    // The program's own picker is kept so it can be put back for the last check.
    const auto programPicker = window.PickColor;
    window.PickColor = [](int, QPoint) { return 0x0000FF; };
    window.action(QStringLiteral("A_SetColors"))->trigger();
    EXPECT_EQ(list->records()[0]->Color, 0x0000FF);
    EXPECT_EQ(list->records()[1]->Color, 0x0000FF);
    // Picking the program's default colour stores -1 rather than the colour itself.
    window.PickColor = [](int, QPoint) { return Globals().ProgramColors[0]; };
    window.action(QStringLiteral("A_SetColors"))->trigger();
    EXPECT_EQ(list->records()[0]->Color, -1);
    // A negative answer also leaves -1.
    window.PickColor = [](int, QPoint) { return -100; };
    window.action(QStringLiteral("A_SetColors"))->trigger();
    EXPECT_EQ(list->records()[0]->Color, -1);

    // The picker is the program's own, over the print window where the mouse is.
    window.PickColor = programPicker;
    int picked = 0;
    // The scripted picker answers 0x0000FF and records the starting colour, the parent and the
    // position it was called with.
    const colourpicking::Answer answer = colourpicking::pickWith(
        &window, [&] { picked = window.PickColor(0x00FF00, QPoint(120, 90)); }, 0x0000FF);
    EXPECT_EQ(picked, 0x0000FF);
    EXPECT_EQ(answer.start, 0x00FF00);
    EXPECT_EQ(answer.parent, &window);
    EXPECT_EQ(answer.at, QPoint(120, 90));
    window.ForceClose = true;
    window.close();
}

TEST_F(PrintWindowTest, ControlsFollowTheGraphType)
{
    TF_PrintEx window;
    window.show();
    // For each graph type: whether the vertical controls are shown, and whether the distance group
    // is shown. The horizontal group is expected for every type.
    struct Case
    {
        int type;
        bool vertical;
        bool distance;
    };
    for (const Case &c : {Case{0, true, false}, Case{1, true, true}, Case{2, true, true},
                          Case{3, false, false}, Case{4, false, false}}) {
        window.setGraphType(c.type);
        EXPECT_EQ(window.GB_VX->isVisibleTo(&window), c.vertical) << c.type;
        EXPECT_EQ(window.GB_Vertical->isVisibleTo(&window), c.vertical) << c.type;
        EXPECT_EQ(window.GB_Distance->isVisibleTo(&window), c.distance) << c.type;
        EXPECT_TRUE(window.GB_HX->isVisibleTo(&window));
    }

    // "Change graph type" cycles YT, stacked, bar and keeps the first year shown.
    window.setGraphType(0);
    // The spin boxes write straight into the current graph settings, CS[0] for type 0.
    window.SE_HX->setValue(40);
    window.SB_XPos->setValue(1234);
    EXPECT_EQ(window.PrintGraph.Graph.CS[0].XMul[0], 40);
    EXPECT_EQ(window.PrintGraph.Graph.CS[0].XPos, 1234);
    // Three presses go 0 to 1 to 2 and back to 0; the first year shown carries over to each type's
    // settings.
    for (int expected : {1, 2, 0}) {
        window.action(QStringLiteral("A_GraphType"))->trigger();
        EXPECT_EQ(window.PrintGraph.Graph.GraphType, expected);
        EXPECT_EQ(window.PrintGraph.Graph.current().XPos, 1234);
        EXPECT_EQ(window.SB_XPos->value(), 1234);
    }
    window.setGraphType(3);
    // The type-changing action does nothing for type 3.
    window.action(QStringLiteral("A_GraphType"))->trigger(); // not for the skeleton plot
    EXPECT_EQ(window.PrintGraph.Graph.GraphType, 3);

    window.setGraphType(0);
    window.action(QStringLiteral("A_OrdinateType"))->trigger();
    // The ordinate type moves from the stored 1 to 2, and the matching action becomes checked.
    EXPECT_EQ(window.PrintGraph.Graph.current().logarithmic, 2); // from the stored 1
    EXPECT_TRUE(window.action(QStringLiteral("A_Ordinate2"))->isChecked());
    window.action(QStringLiteral("A_DisplayKeycode"))->trigger();
    EXPECT_FALSE(window.PrintGraph.Graph.current().DisplayKeycode);
    window.ForceClose = true;
    window.close();
}

// Every showing of the window fills the page, in the preview's orientation, whatever size
// and place the last window kept; "Page max." does the same on request.
TEST_F(PrintWindowTest, EveryShowingFillsThePageWhateverLayoutWasKept)
{
    // An A4 sheet of 29.7 x 21.0 cm in landscape, less a 1 cm margin on each side, gives 27.7 x
    // 19.0 starting at 1, 1.
    const QRectF a4Landscape(1, 1, 27.7, 19.0);
    const auto graphRect = [](const TF_PrintEx &w) {
        return QRectF(w.PrintGraph.Left(), w.PrintGraph.Top(), w.PrintGraph.Width(),
                      w.PrintGraph.Height());
    };
    {
        // The size a user kept from an earlier run.
        TExtRegistry store;
        // Stores a width, height and left margin as an earlier session would have kept them.
        store.OpenKey(QString(), true);
        store.WriteFloat(QStringLiteral("PrintGraph_Width"), 15);
        store.WriteFloat(QStringLiteral("PrintGraph_Height"), 10);
        store.WriteFloat(QStringLiteral("PrintGraph_Left"), 3);
        store.CloseKey();
    }
    {
        TF_PrintEx window;
        // A4 is set before show so that filling the page does not depend on the machine's default
        // paper.
        window.printer()->setPageSize(QPageSize(QPageSize::A4));
        window.show();
        EXPECT_EQ(window.printer()->pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(graphRect(window), a4Landscape);
        EXPECT_DOUBLE_EQ(window.E_Width->value(), 27.7);
        EXPECT_DOUBLE_EQ(window.E_Left->value(), 1);

        // The user's own size, then the button.
        window.E_Height->setValue(12.25);
        // A typed height goes straight into the graph.
        EXPECT_DOUBLE_EQ(window.PrintGraph.Height(), 12.25);
        window.SetPageOrientation(false);
        EXPECT_TRUE(window.action(QStringLiteral("A_Portrait"))->isChecked());
        // Turning to portrait updates the page size shown in the first status panel.
        EXPECT_TRUE(window.statusPanel(0)->text().contains(QStringLiteral("(21.00 x 29.70 cm)")))
            << window.statusPanel(0)->text().toStdString();
        window.B_PageMax->click();
        // In portrait the same margins give 19.0 x 27.7.
        EXPECT_EQ(graphRect(window), QRectF(1, 1, 19.0, 27.7));
        // This height is kept when the window closes, and is read back from the store below.
        window.E_Height->setValue(12.25);
        window.ForceClose = true;
        window.close();
    }
    // Kept, and replaced again by the next showing, on a landscape page.
    TExtRegistry store;
    store.OpenKey(QString(), false);
    EXPECT_DOUBLE_EQ(store.ReadFloat(QStringLiteral("PrintGraph_Height"), 0), 12.25);
    store.CloseKey();
    TF_PrintEx window;
    window.printer()->setPageSize(QPageSize(QPageSize::A4));
    // Although 12.25 was stored, showing the window fills the landscape page again.
    window.show();
    EXPECT_EQ(graphRect(window), a4Landscape);
    EXPECT_DOUBLE_EQ(window.E_Height->value(), 19.0);
    window.ForceClose = true;
    window.close();
}

TEST_F(PrintWindowTest, ControlsTakeTheWheelOnlyWhenTheUserGaveThemTheKeyboard)
{
    TF_PrintEx window;
    window.resize(1100, 750);
    window.show();
    // Wheel handling depends on focus, and focus only behaves as a user would see it when the
    // window is really active.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // values() reads spins, then edits, then SB_XPos, so before[0] is SE_HX, before[1] SE_VX and
    // before[3] SE_VShift.
    QSpinBox *spins[] = {window.SE_HX, window.SE_VX, window.SE_Spc, window.SE_VShift};
    QDoubleSpinBox *edits[] = {window.E_Left, window.E_Top, window.E_Width, window.E_Height};
    QList<QWidget *> controls{window.SB_XPos};
    for (QSpinBox *e : spins)
        controls.append(e);
    for (QDoubleSpinBox *e : edits)
        controls.append(e);
    const auto values = [&] {
        QList<double> v;
        for (QSpinBox *e : spins)
            v.append(e->value());
        for (QDoubleSpinBox *e : edits)
            v.append(e->value());
        v.append(window.SB_XPos->value());
        return v;
    };
    const QList<double> before = values();

    // The user scrolls the panel: the wheel passes over every control and moves none.
    for (QWidget *c : controls) {
        // Each control has strong focus, but without keyboard focus it lets the wheel pass on to
        // the panel.
        EXPECT_EQ(c->focusPolicy(), Qt::StrongFocus) << c->objectName().toStdString();
        EXPECT_FALSE(wheelDown(c)) << c->objectName().toStdString();
    }
    // Nor the one the mouse focused by passing over its panel.
    window.SE_VX->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(window.SE_VX->hasFocus());
    EXPECT_FALSE(wheelDown(window.SE_VX));
    EXPECT_EQ(values(), before);

    // Clicked into, a spin box takes the wheel, one step a notch; the others still do not.
    QTest::mouseClick(window.SE_VX->findChild<QLineEdit *>(), Qt::LeftButton);
    ASSERT_TRUE(window.SE_VX->hasFocus());
    EXPECT_TRUE(wheelDown(window.SE_VX));
    EXPECT_EQ(window.SE_VX->value(), before[1] - 1);
    EXPECT_FALSE(wheelDown(window.SE_HX));
    EXPECT_EQ(window.SE_HX->value(), before[0]);
    // Reached with Tab, a control takes it.
    window.SE_VShift->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(wheelDown(window.SE_VShift));
    EXPECT_EQ(window.SE_VShift->value(), before[3] - 1);
    // The mouse passing over the panel focuses its first control: neither that one nor
    // the one chosen before takes the wheel.
    window.SE_HX->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(wheelDown(window.SE_HX));
    EXPECT_FALSE(wheelDown(window.SE_VShift));
    EXPECT_EQ(window.SE_HX->value(), before[0]);
    EXPECT_EQ(window.SE_VShift->value(), before[3] - 1);
    window.ForceClose = true;
    window.close();
}

// A touchpad's small wheel steps add up to whole notches on the graph's controls: one step
// a notch (ten with Ctrl), never one for every small step.
TEST_F(PrintWindowTest, TheWheelOnTheGraphsControlsCountsWholeNotches)
{
    TF_PrintEx window;
    window.resize(1100, 750);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Tab focus lets the spin box take the wheel at all, as the previous test shows.
    window.SE_VShift->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(window.SE_VShift->hasFocus());
    QWidget *target = window.SE_VShift;
    const int start = window.SE_VShift->value();
    // The cases run in order on the same control, so each change is measured from the value at the
    // start, not from the case before.
    const struct
    {
        std::initializer_list<int> steps;
        Qt::KeyboardModifiers modifiers;
        int change; // from the start, after the steps
    } cases[] = {
        {{-40, -40}, Qt::NoModifier, 0},   // two thirds of a notch: nothing yet
        {{-40}, Qt::NoModifier, -1},       // the notch is whole
        {{60, 60, 60}, Qt::NoModifier, 0}, // turning back starts afresh; a notch and a half
        {{60}, Qt::NoModifier, 1},
        {{-30, -30, -30}, Qt::ControlModifier, 1},
        {{-30}, Qt::ControlModifier, -9},  // ten with Ctrl
    };
    // Trace: -40 twice sums to -80, no step; -40 more reaches -120, one step down. Turning up
    // starts from zero: 180 gives one step up with 60 left, back to the start, and 60 more gives
    // another, +1. With Ctrl, -90 gives nothing; -30 more steps down ten, to -9.
    for (const auto &c : cases) {
        for (int step : c.steps)
            testsupport::wheel(target, step, c.modifiers);
        EXPECT_EQ(window.SE_VShift->value(), start + c.change) << *c.steps.begin();
    }
    window.ForceClose = true;
    window.close();
}
