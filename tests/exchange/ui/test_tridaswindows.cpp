// The TRiDaS import and export windows: the content tree of a document, importing the
// checked series, and exporting dragged records to a file the schema accepts and the
// import reads back the same.
#include "exchangeuitestutil.h"
#include "testsupport.h"

#include "base/progress.h"
#include "exchange/tridasreader.h"
#include "exchange/tridasrecords.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/importtridaswindow.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "storage/extregistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using exchangeui::dragFromTree;
using exchangeui::dropOn;
using exchangeui::selectInTree;
using exchangeui::series;

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Reference files live under the tridas folder of the shared reference data directory.
QString referenceFile(const QString &name)
{
    return QDir(testsupport::referenceDataDir()).filePath(QStringLiteral("tridas/") + name);
}

// The written path is returned so a call can sit inside an expression; if the file cannot be
// opened, the result is an empty string.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

// Rows of the content tree as "indent title | length | date | species", in tree order.
QStringList rowsOf(const QTreeWidget *tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        // One leading space per ancestor, found by walking up the parents, gives the indent of
        // each row.
        int depth = 0;
        for (const QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        QString row = QString(depth, QLatin1Char(' ')) + (*it)->text(0);
        // Only columns 1 to 3 are read, and empty ones are skipped with their separator, so "B | 2
        // | Quercus robur" has no date column at all.
        for (int c = 1; c < 4; ++c) {
            if (!(*it)->text(c).isEmpty())
                row += QStringLiteral(" | ") + (*it)->text(c);
        }
        out.append(row);
    }
    return out;
}

// The first row with that title in tree order is returned, or nullptr; callers use the result
// without checking it.
QTreeWidgetItem *rowTitled(QTreeWidget *tree, const QString &title)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == title)
            return *it;
    }
    return nullptr;
}

// xmllint checks the file against the reference schema; --nonet keeps it from loading anything
// over the network. An empty result means valid. If xmllint cannot start or does not finish within
// 60 seconds, a non-empty text comes back, so the comparison with an empty string fails rather
// than passing.
QString schemaProblems(const QString &path)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                referenceFile(QStringLiteral("schema/tridas.xsd")), path});
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not run");
    return lint.exitCode() == 0 ? QString() : QString::fromUtf8(lint.readAllStandardError());
}

// Two elements of different taxa; the second holds a series whose values are no numbers.
QByteArray twoElementDocument()
{
    // The date column shows each series' last year: C starts in 1901 AD and has two values, so it
    // shows 1901 + 2 - 1 = 1902, while A ends in 3 BC and shows -3. A's values are in micrometres,
    // 1000, 1100 and 1200, and come in as 100, 110 and 120. B has no identifier, and C's
    // identifier is not taken as its GUID.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<tridas xmlns="http://www.tridas.org/1.2.2"><project><title>Site</title>
<object><title>Barn</title>
 <element><title>Post</title><taxon>Quercus robur</taxon><sample><title>P-s</title>
  <radius><title>P-r</title>
   <measurementSeries><title>A</title><identifier domain="lab">{GUID-A}</identifier>
    <interpretation><lastYear suffix="BC">3</lastYear></interpretation>
    <values><variable normalTridas="ring width"/><unit normalTridas="micrometres"/>
     <value value="1000"/><value value="1100"/><value value="1200"/></values></measurementSeries>
   <measurementSeries><title>B</title>
    <values><variable normalTridas="ring width"/><unitless/><value value="5"/><value value="6"/></values></measurementSeries>
  </radius></sample></element>
 <element><title>Beam</title><taxon normal="Abies"/><sample><title>B-s</title>
  <radius><title>B-r</title>
   <measurementSeries><title>C</title><identifier domain="DORVA5Export">C</identifier>
    <interpretation><firstYear suffix="AD">1901</firstYear></interpretation>
    <values><variable normalTridas="ring width"/><unitless/><value value="7"/><value value="8"/></values></measurementSeries>
   <measurementSeries><title>BAD</title>
    <values><variable normalTridas="ring width"/><unitless/><value value="7"/><value value="x"/></values></measurementSeries>
  </radius></sample></element>
</object></project></tridas>
)";
}

// The target already holds a record keyed A, the same key code as the first series of the test
// document, so imports meet a duplicate key code.
struct ImportTridasFixture
{
    ImportTridasFixture()
    {
        Globals().reset();
        window.setProgress(&progress);
        target.AddItem(nullptr, series(QStringLiteral("A"), 1950, {100, 110}));
    }
    QTemporaryDir dir;
    exchangeui::Answers answers;
    TSilentProgress progress;
    TF_Project target{1};
    TF_ImportTridas window;
};

// Key codes come back in tree order, the record already present first.
QStringList keycodesOf(const TF_Project &w)
{
    QStringList out;
    for (const TRecord *r : w.Project()->Tree().allRecords())
        out.append(r->Keycode);
    return out;
}

} // namespace

TEST(ImportTridas, ContentTreeWithAndWithoutTheFileStructure)
{
    ImportTridasFixture f;
    const QString file = writeFile(f.dir.filePath("site.xml"), twoElementDocument());
    f.window.selectPath(file);
    // The selected path is kept exactly as given.
    EXPECT_EQ(f.window.selectedPath(), file);
    // Records only: the project and its series; a refused series shows without a box.
    EXPECT_EQ(rowsOf(f.window.VST),
              (QStringList{"Site", " A | 3 | -3 | Quercus robur", " B | 2 | Quercus robur",
                           " C | 2 | 1902 | Abies", " BAD"}));
    EXPECT_TRUE(f.window.BB_Import->isEnabled());
    const QTreeWidgetItem *bad = rowTitled(f.window.VST, "BAD");
    // The refused series has no check box at all: it is not user-checkable and carries no check
    // state data, not even Unchecked.
    EXPECT_FALSE(bad->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(bad->data(0, Qt::CheckStateRole), QVariant());
    EXPECT_EQ(rowTitled(f.window.VST, "A")->checkState(0), Qt::Checked);
    EXPECT_TRUE(f.window.L_Problems->isVisibleTo(&f.window));
    EXPECT_EQ(f.window.L_Problems->text(),
              "site.xml, line 19: The series \"BAD\" holds the ring value \"x\", which is not a "
              "number.");

    // The whole structure, read again when the box is clicked.
    f.window.CB_IgnoreFileStructure->click();
    EXPECT_EQ(rowsOf(f.window.VST),
              (QStringList{"Site", " Barn", "  Post | Quercus robur", "   P-s", "    P-r",
                           "     A | 3 | -3 | Quercus robur", "     B | 2 | Quercus robur",
                           "  Beam | Abies", "   B-s", "    B-r", "     C | 2 | 1902 | Abies",
                           "     BAD"}));

    // With a year 0 the dates follow.
    Globals().Settings.UseYearZero = true;
    // VETChange redraws the tree with the new setting: with a year 0, 3 BC counts as -2, since 1
    // BC becomes year 0.
    f.window.VETChange();
    EXPECT_EQ(rowTitled(f.window.VST, "A")->text(2), "-2");
}

TEST(ImportTridas, DocumentsThatAreNoTridas122LeaveTheTreeEmptyWithAMessage)
{
    ImportTridasFixture f;
    // Each case pairs a document the window must refuse with the exact message it shows.
    struct Case
    {
        QString path;
        QString message;
    };
    const std::vector<Case> cases{
        {referenceFile("dfio-1.2.3.xml"), "dfio-1.2.3.xml, line 1: The document is written in "
                                          "TRiDaS 1.2.3 (namespace http://www.tridas.org/1.2.3); "
                                          "only TRiDaS 1.2.2 documents are read."},
        {writeFile(f.dir.filePath("notes.xml"), "<notes><a/></notes>"),
         "notes.xml, line 1: The document is no TRiDaS document: its root element is <notes>."},
    };
    for (const Case &c : cases) {
        f.window.selectPath(c.path);
        EXPECT_EQ(f.window.VST->topLevelItemCount(), 0);
        EXPECT_FALSE(f.window.BB_Import->isEnabled());
        EXPECT_EQ(f.window.L_Problems->text(), c.message);
        // Import on a refused document returns 0, the number of records it adds.
        EXPECT_EQ(f.window.Import(&f.target), 0);
    }
    // A good document afterwards clears the message.
    f.window.selectPath(referenceFile("dfio-Tridas2.xml"));
    EXPECT_EQ(f.window.VST->topLevelItemCount(), 1);
    EXPECT_FALSE(f.window.L_Problems->isVisibleTo(&f.window));
}

TEST(ImportTridas, CheckedSeriesBecomeRecordsWithTheirElementsTaxon)
{
    ImportTridasFixture f;
    const QString file = writeFile(f.dir.filePath("site.xml"), twoElementDocument());
    // Unchecking the box before the file is selected shows the whole structure from the first
    // read.
    f.window.CB_IgnoreFileStructure->setChecked(false);
    f.window.selectPath(file);
    rowTitled(f.window.VST, "B")->setCheckState(0, Qt::Unchecked);

    // Without a target project nothing is imported and the result is 0.
    EXPECT_EQ(f.window.Import(nullptr), 0);
    // A and C come in; B was unchecked and BAD cannot be checked, so 2 records.
    EXPECT_EQ(f.window.Import(&f.target), 2);
    // No question for the key code A the project holds already.
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());
    // The existing A stays first, followed by the imported A and C in document order.
    EXPECT_EQ(keycodesOf(f.target), (QStringList{"A", "A", "C"}));
    const QList<TRecord *> records = f.target.Project()->Tree().allRecords();
    const TRecord *a = records[1];
    const TRecord *c = records[2];
    EXPECT_EQ(a->Species, "Quercus robur");
    EXPECT_EQ(c->Species, "Abies");
    EXPECT_EQ(a->GUID, "{GUID-A}");
    // C's identifier is not used as its GUID, so C gets a new non-empty one.
    EXPECT_FALSE(c->GUID.isEmpty());
    EXPECT_NE(c->GUID, "C");
    // Date(false) reads the end year without a year 0, matching the -3 shown in the tree.
    EXPECT_EQ(a->DData()->Date(false), -3);
    EXPECT_EQ(a->DData()->Data.values(), (std::vector<double>{100, 110, 120}));
    EXPECT_TRUE(a->Precision);
    EXPECT_EQ(c->DData()->Date(false), 1902);
    EXPECT_TRUE(a->Header.isEmpty());
    // Imported records come in with colour -1 and an empty header.
    EXPECT_EQ(a->Color, -1);
    EXPECT_TRUE(f.target.Changed);
    EXPECT_EQ(f.progress.action(), "Importing records from TRiDaS file...");

    // In the records-only view every series still takes its own element's taxon.
    f.window.CB_IgnoreFileStructure->click();
    rowTitled(f.window.VST, "A")->setCheckState(0, Qt::Unchecked);
    rowTitled(f.window.VST, "B")->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(f.window.Import(&f.target), 1);
    // C's species comes from its own element even though element rows are not shown in this view.
    EXPECT_EQ(f.target.Project()->Tree().allRecords().last()->Species, "Abies");
}

TEST(ImportTridas, LastFolderAndFilterAreKept)
{
    ImportTridasFixture f;
    const QString file = writeFile(f.dir.filePath("site.xml"), twoElementDocument());
    f.window.show();
    // Filter index 1 and the chosen path are written to the registry when the window closes.
    f.window.FCB_Mask->setCurrentIndex(1);
    f.window.selectPath(file);
    f.window.close();
    TExtRegistry store;
    store.OpenKey(QString(), true);
    EXPECT_EQ(store.ReadString("TridasImport_LastPath", QString()), file);
    EXPECT_EQ(store.ReadInteger("TridasImport_LastFileType", 0), 1);
    store.CloseKey();
    // A new window takes the filter back but does not read the last path by itself.
    TF_ImportTridas again;
    again.show();
    EXPECT_EQ(again.FCB_Mask->currentIndex(), 1);
    // Nothing is read until the user picks a file.
    EXPECT_EQ(again.VST->topLevelItemCount(), 0);
    again.close();
}

namespace {

// A starts in year -2 with pith, B has its species cleared; the tree is refreshed after these
// changes, before the window sees the records.
struct ExportTridasFixture
{
    ExportTridasFixture()
    {
        Globals().reset();
        a = GetNodeObjectAs<TRecord>(
            project.AddItem(nullptr, series(QStringLiteral("ALPHA1"), -2, {100, 120.5, 90})));
        a->DData()->Pith = true;
        b = GetNodeObjectAs<TRecord>(
            project.AddItem(nullptr, series(QStringLiteral("BETA22"), 1960, {80, 85, 95, 70})));
        b->Species.clear();
        project.RecMan->refreshTree();
        window.setProgress(&progress);
    }
    QTemporaryDir dir;
    exchangeui::Answers answers;
    TSilentProgress progress;
    TF_Project project{1};
    TRecord *a = nullptr;
    TRecord *b = nullptr;
    TF_ExportTridas window;
};

// Progress whose user presses Cancel at the first step.
class CancelAtOnce : public TSilentProgress
{
public:
    // Step runs the normal step first and then cancels, so whatever the first step did stays in
    // the result.
    void Step(int delta) override
    {
        TSilentProgress::Step(delta);
        cancel();
    }
};

} // namespace

TEST(ExportTridas, DraggedRecordsAreSavedAsAValidDocumentThatImportsTheSame)
{
    ExportTridasFixture f;
    f.window.show();
    EXPECT_EQ(f.window.Pages->currentWidget(), f.window.TS1);
    // The two records go to the window by a drag from the project tree and a drop on the record
    // list, as a user would do it.
    selectInTree(f.project, {f.a->Node, f.b->Node});
    auto data = dragFromTree(f.project);
    ASSERT_TRUE(dropOn(f.window.VST_Records, data.get()));
    ASSERT_EQ(f.window.VST_Records->count(), 2);

    QTest::mouseClick(f.window.BB1_N, Qt::LeftButton);
    EXPECT_EQ(f.window.Pages->currentWidget(), f.window.TS2);
    // The project fields start with default values, and Save stays disabled until a document is
    // built.
    EXPECT_EQ(f.window.LE_P_Title->text(), "DORVA5 Export project");
    EXPECT_EQ(f.window.CB_P_Category->currentText(), "Unknown");
    f.window.LE_P_Title->setText("Bridge");
    f.window.M_P_File->setPlainText("a.pdf\nb.pdf\n\nc d.jpg\n");
    f.window.LE_P_LabAcronym->setText("LB");
    EXPECT_FALSE(f.window.BB_Save->isEnabled());
    // Next on the second page builds the document and shows it as text on the third page.
    QTest::mouseClick(f.window.BB2_N, Qt::LeftButton);
    EXPECT_EQ(f.window.Pages->currentWidget(), f.window.TS3);
    EXPECT_EQ(f.progress.action(), "Creating TriDaS file structure...");
    const QString text = f.window.M_File->toPlainText();
    EXPECT_TRUE(text.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"));
    EXPECT_EQ(text.count("<file "), 3);
    // No description element is written.
    EXPECT_FALSE(text.contains("<description"));
    EXPECT_TRUE(f.window.BB_Save->isEnabled());

    const QString path = f.dir.filePath("export.xml");
    // The queued path answers the save dialog, and the dialog is asked with xml as its default
    // suffix.
    f.answers.files.answers.push_back(path);
    ASSERT_TRUE(f.window.Save());
    EXPECT_EQ(f.answers.files.asked.front().defaultSuffix, "xml");
    // The folder of the saved file becomes the window's last folder.
    EXPECT_EQ(f.window.lastFolder(), f.dir.path());
    EXPECT_EQ(schemaProblems(path), QString());

    // Reading the saved file back and converting each series to a record must give the same key
    // code, offset, values (120.5 included) and pith flag; a record without a species comes back
    // as "UNKN".
    TTridasDocument doc;
    ASSERT_TRUE(ReadTridasFile(path, doc, nullptr));
    ASSERT_EQ(doc.series.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const TRecord &original = *(i == 0 ? f.a : f.b);
        const auto back = TridasSeriesToRecord(doc.series[i], doc.series[i].taxon, {});
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Keycode, original.Keycode);
        EXPECT_EQ(back->Species, original.Species.isEmpty() ? "UNKN" : original.Species);
        EXPECT_EQ(back->DData()->Offset, original.DData()->Offset);
        EXPECT_EQ(back->DData()->Data.values(), original.DData()->Data.values());
        EXPECT_EQ(back->DData()->Pith, original.DData()->Pith);
    }

    // Back to the fields and on again builds the document afresh.
    QTest::mouseClick(f.window.BB3_P, Qt::LeftButton);
    EXPECT_EQ(f.window.Pages->currentWidget(), f.window.TS2);
    QTest::mouseClick(f.window.BB2_P, Qt::LeftButton);
    EXPECT_EQ(f.window.Pages->currentWidget(), f.window.TS1);
}

// Return moves on as "Next" does, page by page, and on the last page it saves: on each page
// the button that moves on is the default one. A button with the keyboard takes Return itself.
TEST(ExportTridas, ReturnPressesTheButtonThatMovesOnOfEachPage)
{
    ExportTridasFixture f;
    // The record is added directly to the list, so no drag is needed.
    f.window.VST_Records->AddRecordCopyToList(f.a, &f.project);
    f.window.show();
    f.window.activateWindow();
    // Key clicks reach the widgets only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));

    EXPECT_TRUE(f.window.BB1_N->isDefault());
    f.window.VST_Records->setFocus();
    // The list does not take Return, so the default button BB1_N does, moving on to the second
    // page.
    QTest::keyClick(f.window.VST_Records, Qt::Key_Return);
    ASSERT_EQ(f.window.Pages->currentWidget(), f.window.TS2);

    EXPECT_TRUE(f.window.BB2_N->isDefault());
    // A button that has the keyboard focus takes Return itself, so BB2_P moves back instead of the
    // default moving on.
    f.window.BB2_P->setFocus();
    QTest::keyClick(f.window.BB2_P, Qt::Key_Return);
    ASSERT_EQ(f.window.Pages->currentWidget(), f.window.TS1);
    QTest::keyClick(f.window.VST_Records, Qt::Key_Return);
    ASSERT_EQ(f.window.Pages->currentWidget(), f.window.TS2);
    f.window.LE_P_Title->setFocus();
    // In a line edit Return goes to the default button, which builds the document.
    QTest::keyClick(f.window.LE_P_Title, Qt::Key_Return);
    ASSERT_EQ(f.window.Pages->currentWidget(), f.window.TS3);
    EXPECT_TRUE(f.window.M_File->toPlainText().contains("ALPHA1"));

    // In the text Return is a new line; elsewhere on the page it saves.
    EXPECT_TRUE(f.window.BB_Save->isDefault());
    const QString path = f.dir.filePath("byreturn.xml");
    f.answers.files.answers.push_back(path);
    // Focus moves off the text, where Return would only add a new line.
    f.window.setFocus();
    QTest::keyClick(&f.window, Qt::Key_Return);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(ExportTridas, TheTextIsSavedAsEditedInUtf8)
{
    ExportTridasFixture f;
    f.window.VST_Records->AddRecordCopyToList(f.a, &f.project);
    // BuildDocument fills the text directly, without going through the pages.
    f.window.BuildDocument();
    QString text = f.window.M_File->toPlainText();
    // The text is edited by hand before saving; Save writes the edited text, not a newly built
    // document.
    text.replace("<title>ALPHA1</title>", QStringLiteral("<title>Äpfel</title>"));
    f.window.M_File->setPlainText(text);
    const QString path = f.dir.filePath("edited.xml");
    f.answers.files.answers.push_back(path);
    ASSERT_TRUE(f.window.Save());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The edited title is in the file as UTF-8 bytes, and the file still passes the schema.
    EXPECT_TRUE(bytes.contains("<title>\xc3\x84pfel</title>"));
    EXPECT_EQ(schemaProblems(path), QString());

    // A cancelled save writes nothing.
    f.answers.files.answers.push_back(QString());
    EXPECT_FALSE(f.window.Save());
}

TEST(ExportTridas, CancelShowsTheDocumentBuiltSoFar)
{
    ExportTridasFixture f;
    CancelAtOnce progress;
    f.window.setProgress(&progress);
    f.window.VST_Records->AddRecordCopyToList(f.a, &f.project);
    f.window.VST_Records->AddRecordCopyToList(f.b, &f.project);
    // The progress cancels after the first step; the document built so far is still shown on the
    // third page.
    f.window.BuildDocument();
    EXPECT_EQ(f.window.Pages->currentWidget(), f.window.TS3);
    const QString text = f.window.M_File->toPlainText();
    // No series from the records is in the text, yet the document is closed with </tridas>.
    EXPECT_FALSE(text.contains("ALPHA1"));
    EXPECT_TRUE(text.contains("</tridas>"));
}

TEST(ExportTridas, DynamicMeanOptionIsKept)
{
    // The fixture is only used for its global reset; the windows made here are separate ones.
    ExportTridasFixture f;
    {
        TF_ExportTridas window;
        window.show();
        // The option is stored when the window closes and read again by the next window that is
        // shown.
        window.CB_ExportDynMeanContent->setChecked(true);
        window.close();
    }
    TF_ExportTridas again;
    again.show();
    EXPECT_TRUE(again.CB_ExportDynMeanContent->isChecked());
    again.close();
}

TEST(TridasMenus, EachActionOpensANewWindowFreedWhenClosed)
{
    Globals().reset();
    exchangeui::Answers answers;
    TF_DORVAMain main;
    // LoadSettingsOnShow is turned off before the menu actions are used.
    main.LoadSettingsOnShow = false;
    auto *importAction = main.findChild<QAction *>(QStringLiteral("A_ImportTridas"));
    auto *exportAction = main.findChild<QAction *>(QStringLiteral("A_ExportTridas"));
    ASSERT_TRUE(importAction && exportAction);
    EXPECT_EQ(importAction->text(), "Tri&DaS data");
    EXPECT_EQ(exportAction->text(), "T&ridas file format");
    importAction->trigger();
    const QList<TF_ImportTridas *> imports = main.findChildren<TF_ImportTridas *>();
    ASSERT_EQ(imports.size(), 1);
    // The import window opens modal; each trigger of the export action opens one more export
    // window, two in all here.
    EXPECT_TRUE(imports[0]->isModal());
    EXPECT_TRUE(imports[0]->isVisible());
    imports[0]->close();
    exportAction->trigger();
    exportAction->trigger();
    EXPECT_EQ(main.findChildren<TF_ExportTridas *>().size(), 2);
    for (TF_ExportTridas *w : main.findChildren<TF_ExportTridas *>())
        w->close();
    // Closed windows are deleted later; delivering the deferred-delete events now frees them, so
    // no window of either kind remains as a child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.findChildren<TF_ImportTridas *>().isEmpty());
    EXPECT_TRUE(main.findChildren<TF_ExportTridas *>().isEmpty());
}
