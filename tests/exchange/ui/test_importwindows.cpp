// The Tucson, CATRAS, WinDendro, Hemmenhofen and raw ASCII import windows and the
// Hemmenhofen export window, offscreen, on files written into a temporary folder.
#include "exchangeuitestutil.h"
#include "settingsstore.h"
#include "testsupport.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "exchange/hemmenhofenwriter.h"
#include "exchange/tucsonwriter.h"
#include "exchange/ui/exchangeglobals.h"
#include "exchange/ui/exporthemmenhofenwindow.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/importcatraswindow.h"
#include "exchange/ui/importfhwindow.h"
#include "exchange/ui/importhemmenhofenwindow.h"
#include "exchange/ui/importrawwindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "exchange/ui/importwindendrowindow.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "storage/extregistry.h"
#include "widgets/recordlistview.h"
#include "widgets/textviewer.h"
#include "workspace/projectwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <functional>

using exchangeui::series;

namespace {

QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

QString copyReference(const QTemporaryDir &dir, const QString &relative)
{
    const QString target = dir.filePath(QFileInfo(relative).fileName());
    QFile::copy(QDir(testsupport::referenceDataDir()).filePath(relative), target);
    return target;
}

QStringList keycodesOf(const TF_Project &w)
{
    QStringList out;
    for (const TRecord *r : w.Project()->Tree().allRecords())
        out.append(r->Keycode);
    return out;
}

const TRecord *byKeycode(const TF_Project &w, const QString &keycode)
{
    for (const TRecord *r : w.Project()->Tree().allRecords()) {
        if (r->Keycode == keycode)
            return r;
    }
    return nullptr;
}

QStringList rowTexts(const QTreeWidget *list, int column)
{
    QStringList out;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        out.append(list->topLevelItem(row)->text(column));
    return out;
}

// A project window holding the records A and B, and a window to import into it.
template <typename Window> struct Fixture
{
    Fixture()
    {
        Globals().reset();
        window.setProgress(&progress);
        window.setTargetSource([this]() -> IProjectWindow * { return &target; });
        target.AddItem(nullptr, series(QStringLiteral("A"), 1950, {100, 110}));
        target.AddItem(nullptr, series(QStringLiteral("B"), 1950, {100, 110}));
    }
    QTemporaryDir dir;
    exchangeui::Answers answers;
    TSilentProgress progress;
    TF_Project target{1};
    Window window;
};

// A Tucson ring-width file of the series with the given IDs.
QString writeTucson(const QString &path, const QStringList &ids)
{
    // The site name in characters 10-60, the species code from character 62 on.
    QStringList lines{"SITE01 1 " + QString("Somewhere in the hills").leftJustified(52) + "PISY",
                      "SITE01 2 Finland      Scots pine", "SITE01 3 A. Person"};
    for (const QString &id : ids) {
        auto r = series(id, 1959, {120, 130, 140, 150});
        WriteTucsonRecord(r.get(), id, lines, false);
    }
    return writeFile(path, lines.join("\r\n").toLatin1() + "\r\n");
}

// A Hemmenhofen file of the series with the given tree numbers at the location "Site".
QString writeHemmenhofen(const QString &path, const QStringList &trees)
{
    QStringList lines;
    for (const QString &tree : trees) {
        auto r = series(tree, 1959, {120, 130, 140, 150});
        r->Location = QStringLiteral("Site");
        WriteHemmenhofenRecord(r.get(), lines, false, false);
    }
    return writeFile(path, lines.join("\r\n").toLatin1() + "\r\n");
}

} // namespace

TEST(ImportTucson, PreviewOptionsAndTheImportOfTheCheckedRows)
{
    Fixture<TF_ImportTucson> f;
    f.target.AddItem(nullptr, series(QStringLiteral("SER001"), 1950, {100, 110}));
    const QString file = writeTucson(f.dir.filePath("site.rwl"), {"SER001", "SER002", "SER003"});
    f.window.selectPaths({file});
    EXPECT_EQ(rowTexts(f.window.VSTP, 2), (QStringList{"SER001", "SER002", "SER003"}));
    EXPECT_EQ(rowTexts(f.window.VSTP, 3), (QStringList{"4", "4", "4"}));
    EXPECT_EQ(rowTexts(f.window.VSTP, 4), (QStringList{"1959", "1959", "1959"}));
    EXPECT_EQ(f.window.L_Content->text(), " Content: 3 records found");
    // The head lines give the site only when asked for.
    EXPECT_EQ(rowTexts(f.window.VSTP, 6), (QStringList{"", "", ""}));
    f.window.CB_UseHeader->setChecked(true);
    EXPECT_EQ(rowTexts(f.window.VSTP, 6).value(0), "Somewhere in the hills");
    EXPECT_EQ(rowTexts(f.window.VSTP, 5).value(0), "PISY");

    f.window.VSTP->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    f.answers.questions.push(TModalResult::Yes); // load SER001 anyway
    EXPECT_EQ(f.window.Import(&f.target), 2);
    EXPECT_EQ(f.answers.questions.asked,
              QStringList{"A record with the keycode SER001 already exists!"});
    EXPECT_EQ(keycodesOf(f.target), (QStringList{"A", "B", "SER001", "SER001", "SER002"}));
    const TRecord *t2 = byKeycode(f.target, "SER002");
    ASSERT_NE(t2, nullptr);
    EXPECT_TRUE(t2->Header.contains("Import_Tucson=" + file));
    EXPECT_EQ(t2->Location, "Somewhere in the hills");
    EXPECT_GT(t2->DData()->MeanValue, 0);
    EXPECT_TRUE(f.target.Changed);
    EXPECT_EQ(f.progress.info(), "\r\n2 records imported.");
}

TEST(ImportTucson, ViewFileAndOptionsKeptFromRunToRun)
{
    {
        Fixture<TF_ImportTucson> f;
        const QString file = writeTucson(f.dir.filePath("site.rwl"), {"SER001"});
        f.window.show();
        f.window.selectPaths({file});
        f.window.BB_ViewFileClick();
        const auto viewers = f.window.findChildren<TF_Report *>();
        ASSERT_EQ(viewers.size(), 1);
        EXPECT_EQ(viewers[0]->FilePath, file);
        EXPECT_TRUE(viewers[0]->M_Info->toPlainText().startsWith("SITE01 1 Somewhere"));
        EXPECT_FALSE(viewers[0]->AskBeforeClose);
        f.window.CB_BCSeries->setChecked(true);
        f.window.CB_ForceChrono->setChecked(true);
        f.window.close();
    }
    TF_ImportTucson again;
    again.show();
    EXPECT_TRUE(again.CB_BCSeries->isChecked());
    EXPECT_TRUE(again.CB_ForceChrono->isChecked());
    again.close();
    TExtRegistry store;
    store.OpenKey(QString(), true);
    store.WriteBool("TucsonImport_BCSeries", false);
    store.WriteBool("TucsonImport_ForceChrono", false);
    store.Flush();
}

TEST(ImportCatras, OneSeriesReadAgainAndTheAnswerKeptForTheWindow)
{
    Fixture<TF_ImportCatras> f;
    const QString file = copyReference(f.dir, "catras/dfio-AKK00010.CAT");
    f.window.selectPaths({file});
    ASSERT_EQ(f.window.VSTP->topLevelItemCount(), 1);
    // One series, no check box: the window imports what it shows.
    EXPECT_EQ(f.window.VSTP->topLevelItem(0)->data(0, Qt::CheckStateRole), QVariant());
    EXPECT_EQ(rowTexts(f.window.VSTP, 1), QStringList{"AKK00010"});
    EXPECT_EQ(rowTexts(f.window.VSTP, 2), QStringList{"80"});
    EXPECT_EQ(rowTexts(f.window.VSTP, 3), QStringList{"1465"});
    EXPECT_TRUE(f.window.BB_Import->isEnabled());

    EXPECT_EQ(f.window.Import(&f.target), 1);
    const TRecord *akk = byKeycode(f.target, "AKK00010");
    ASSERT_NE(akk, nullptr);
    EXPECT_TRUE(akk->Header.contains("Import_Catras=" + file));
    EXPECT_EQ(akk->DData()->length(), 80);
    EXPECT_TRUE(f.target.Changed);
    // The preview is empty after the import.
    EXPECT_EQ(f.window.VSTP->topLevelItemCount(), 0);

    // Skipped for all future issues: a later import of the same file asks nothing.
    f.window.selectPaths({f.dir.path()});
    f.window.selectPaths({file});
    f.answers.questions.push(TModalResult::No, true);
    EXPECT_EQ(f.window.Import(&f.target), 0);
    f.window.selectPaths({f.dir.path()});
    f.window.selectPaths({file});
    EXPECT_EQ(f.window.Import(&f.target), 0);
    EXPECT_EQ(f.answers.questions.asked.size(), 1);
    EXPECT_EQ(f.target.Project()->RecordList.size(), 3);
}

TEST(ImportCatras, ADamagedFileIsNamedInThePreview)
{
    Fixture<TF_ImportCatras> f;
    const QString file = writeFile(f.dir.filePath("short.cat"), QByteArray(60, ' '));
    f.window.selectPaths({file});
    EXPECT_EQ(f.window.VSTP->topLevelItemCount(), 0);
    EXPECT_FALSE(f.window.L_Problems->isHidden());
    EXPECT_EQ(f.window.L_Problems->text(),
              "short.cat: The file is shorter than the 128 bytes of a CATRAS head.");
    EXPECT_EQ(f.window.Import(&f.target), 0);
}

TEST(ImportWinDendro, CheckedSeriesWithTheirIndexAndTheHeaderTemplate)
{
    Fixture<TF_ImportWinDendro> f;
    const QString file = copyReference(f.dir, "windendro/dfio-IRA1-5(Kelcey).TXT");
    f.window.show();
    // Without the record editor there is no header to edit.
    EXPECT_FALSE(f.window.CB_EditHeader->isEnabled());
    f.window.selectPaths({file});
    EXPECT_EQ(rowTexts(f.window.VSTP, 1), (QStringList{"3", "5", "1", "2b", "32", "4"}));
    EXPECT_EQ(rowTexts(f.window.VSTP, 2), (QStringList{"67", "58", "56", "52", "52", "44"}));
    f.window.VSTP->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(f.window.Import(&f.target), 5);
    EXPECT_EQ(keycodesOf(f.target), (QStringList{"A", "B", "3", "1", "2b", "32", "4"}));
    const TRecord *series32 = byKeycode(f.target, "32");
    ASSERT_NE(series32, nullptr);
    EXPECT_TRUE(series32->Header.contains("Import_WinDendro=" + file + " Index 4"));
    EXPECT_EQ(series32->DData()->Date(), 1997);
    EXPECT_TRUE(f.target.Changed);
    // The list is read again, every series checked.
    EXPECT_EQ(f.window.VSTP->topLevelItemCount(), 6);
    f.window.close();

    // With the record editor, the template it edits completes every series.
    QStringList edited;
    SetRecordEditorOpener([&edited](TRecord &record, IProjectWindow *, TRecordEditorMode mode) {
        edited.append(record.Keycode);
        EXPECT_EQ(mode, TRecordEditorMode::HeaderOnly);
        record.Location = "Elsewhere";
        record.Species = "PCAB";
        record.DData()->Pith = true;
        record.Header = QStringList{"Collector=K. Smith"};
        return true;
    });
    Fixture<TF_ImportWinDendro> g;
    g.window.show();
    ASSERT_TRUE(g.window.CB_EditHeader->isEnabled());
    g.window.CB_EditHeader->setChecked(true);
    g.window.selectPaths({file});
    g.window.PM_SelectNoneClick();
    g.window.VSTP->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(g.window.Import(&g.target), 1);
    SetRecordEditorOpener(nullptr);
    EXPECT_EQ(edited, QStringList{"WINDENDRO IMPORT DO NOT CHANGE THIS FIELD"});
    const TRecord *series3 = byKeycode(g.target, "3");
    ASSERT_NE(series3, nullptr);
    EXPECT_EQ(series3->Location, "IRA"); // the file's own site stays
    EXPECT_EQ(series3->Species, "PCAB");
    EXPECT_TRUE(series3->DData()->Pith);
    EXPECT_TRUE(series3->Header.contains("Collector=K. Smith"));
    g.window.close();
}

TEST(ImportHemmenhofen, SelectedFilesFoldersSkippedAndDuplicatesAsked)
{
    Fixture<TF_ImportHemmenhofen> f;
    const QString one = writeHemmenhofen(f.dir.filePath("one.m"), {"H1", "H2"});
    const QString two = writeHemmenhofen(f.dir.filePath("two.ref"), {"H3"});
    const QString text = writeFile(f.dir.filePath("notes.txt"), "just notes\r\n");
    QDir(f.dir.path()).mkdir("sub");
    f.window.FCB_Mask->setCurrentIndex(1); // all files
    f.window.selectPaths({one, f.dir.filePath("sub"), text, two});
    EXPECT_EQ(rowTexts(f.window.VSTP, 1), (QStringList{"Site H3", "Site H1", "Site H2"}));
    EXPECT_EQ(rowTexts(f.window.VSTP, 3), (QStringList{"1959", "1959", "1959"}));
    EXPECT_EQ(f.window.L_Content->text(), " Content");
    EXPECT_EQ(f.window.L_Problems->text(),
              "notes.txt: only files ending in .k, .m, .ref or .dg are read here.");

    EXPECT_EQ(f.window.Import(&f.target), 3);
    for (const QString keycode : {"Site H1", "Site H2", "Site H3"}) {
        const TRecord *r = byKeycode(f.target, keycode);
        ASSERT_NE(r, nullptr) << keycode.toStdString();
        EXPECT_TRUE(r->Header.contains("Import_Hemmenhofen=" + two));
    }
    EXPECT_TRUE(f.target.Changed);
    // A second import asks for each duplicate until one answer is given for all.
    f.answers.questions.push(TModalResult::No);
    f.answers.questions.push(TModalResult::No, true);
    EXPECT_EQ(f.window.Import(&f.target), 0);
    EXPECT_EQ(f.answers.questions.asked.size(), 2);
}

// Within one import, the Hemmenhofen window counts each record it has brought in as one the
// project holds: a second row with the same new key code asks (the Heidelberg window goes by
// the key codes the project held before the import, see its own tests).
TEST(ImportHemmenhofen, ARowWithAKeycodeImportedJustBeforeAsks)
{
    Fixture<TF_ImportHemmenhofen> f;
    f.window.selectPaths({writeHemmenhofen(f.dir.filePath("twice.m"), {"H1", "H1", "H2"})});
    ASSERT_EQ(rowTexts(f.window.VSTP, 1), (QStringList{"Site H1", "Site H1", "Site H2"}));
    f.answers.questions.push(TModalResult::No); // skip the second "Site H1"
    EXPECT_EQ(f.window.Import(&f.target), 2);
    EXPECT_EQ(f.answers.questions.asked,
              QStringList{"A record with the keycode Site H1 already exists!"});
    EXPECT_EQ(keycodesOf(f.target), (QStringList{"A", "B", "Site H1", "Site H2"}));
}

namespace {

// Opens a window of this type as an earlier session left it (stored filter entry and last
// path) and tells what it shows at once.
struct OpenedWith
{
    int filterIndex = -1;
    int rows = -1;
    QStringList selected;
};

template <typename Window>
OpenedWith openWith(const QString &prefix, int storedFilter, const QString &lastPath)
{
    testsupport::storeSetting(prefix + "_LastFileType", QString::number(storedFilter));
    testsupport::storeSetting(prefix + "_LastPath", lastPath);
    Window window;
    TSilentProgress progress;
    window.setProgress(&progress);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    // Whatever the window reads on opening, it has read once events have run.
    QTest::qWait(50);
    OpenedWith out;
    out.filterIndex = window.FCB_Mask->currentIndex();
    out.rows = window.VSTP->topLevelItemCount();
    for (const QModelIndex &index : window.VET->selectionModel()->selectedRows())
        out.selected.append(window.VET->folders()->filePath(index));
    window.close();
    testsupport::forgetSettings({prefix + "_LastFileType", prefix + "_LastPath"});
    return out;
}

} // namespace

// The Heidelberg and Hemmenhofen windows start with their first filter entry; the others
// with the one they were closed with (an entry they do not have falls back to the nearest).
TEST(ImportWindows, TheFilterTheWindowOpensWith)
{
    Globals().reset();
    QTemporaryDir dir;
    const struct
    {
        const char *window;
        std::function<OpenedWith(int)> open;
        int stored;
        int opensWith;
    } cases[] = {
        {"Heidelberg", [&](int i) { return openWith<TF_ImportFH>("FHImport", i, dir.path()); }, 1, 0},
        {"Hemmenhofen",
         [&](int i) { return openWith<TF_ImportHemmenhofen>("HemmenHofenImport", i, dir.path()); },
         1, 0},
        {"Tucson", [&](int i) { return openWith<TF_ImportTucson>("TucsonImport", i, dir.path()); },
         1, 1},
        {"Tucson, text files",
         [&](int i) { return openWith<TF_ImportTucson>("TucsonImport", i, dir.path()); }, 2, 2},
        {"CATRAS", [&](int i) { return openWith<TF_ImportCatras>("CatrasImport", i, dir.path()); },
         1, 1},
        {"WinDendro", [&](int i) { return openWith<TF_ImportWinDendro>("WDImport", i, dir.path()); },
         1, 1},
        {"raw ASCII", [&](int i) { return openWith<TF_ImportRaw>("RawImport", i, dir.path()); }, 1,
         1},
        {"raw ASCII, an entry it does not have",
         [&](int i) { return openWith<TF_ImportRaw>("RawImport", i, dir.path()); }, 5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(c.open(c.stored).filterIndex, c.opensWith);
    }
}

// Opened on the file last selected, the Tucson window selects it and reads it at once (the
// Heidelberg window reads nothing until the user selects, see its own tests).
TEST(ImportWindows, OpenedOnTheLastFileTheTucsonWindowReadsItAtOnce)
{
    Globals().reset();
    QTemporaryDir dir;
    const QString rwl = writeTucson(dir.filePath("site.rwl"), {"SER001", "SER002"});
    const OpenedWith tucson = openWith<TF_ImportTucson>("TucsonImport", 0, rwl);
    EXPECT_EQ(tucson.rows, 2);
    EXPECT_EQ(tucson.selected, QStringList{rwl});
    // On a folder there is nothing to read.
    const OpenedWith folder = openWith<TF_ImportTucson>("TucsonImport", 0, dir.path());
    EXPECT_EQ(folder.rows, 0);
    EXPECT_TRUE(folder.selected.isEmpty());
}

// Each fault of a Hemmenhofen file reaches the message log, with its series and year; the
// window names the first and how many more the log lists.
TEST(ImportHemmenhofen, EveryFaultOfAFileIsLogged)
{
    Fixture<TF_ImportHemmenhofen> f;
    QStringList lines;
    for (const QString tree : {"H1", "H2"}) {
        auto r = series(tree, 1959, {120, 130, 140, 150});
        r->Location = QStringLiteral("Site");
        WriteHemmenhofenRecord(r.get(), lines, false, false);
    }
    // The rings of H1 (1956-1959) become 120 -30 14o 150, those of H2 -12 130 140 150.
    lines[1].replace(QStringLiteral(" 130"), QStringLiteral(" -30"));
    lines[1].replace(QStringLiteral(" 140"), QStringLiteral(" 14o"));
    lines[3].replace(QStringLiteral(" 120"), QStringLiteral(" -12"));
    const QString file =
        writeFile(f.dir.filePath("faults.m"), lines.join("\r\n").toLatin1() + "\r\n");
    QStringList log;
    SetLogHandler([&log](TLogType, const QString &text) { log.append(text); });
    f.window.selectPaths({file});
    SetLogHandler(nullptr);
    EXPECT_EQ(rowTexts(f.window.VSTP, 1), (QStringList{"Site H1", "Site H2"}));
    const QStringList faults{
        "faults.m, line 2: The ring width -30 of Site H1 in the year 1957 is below 0 and is read "
        "as a missing ring.",
        "faults.m, line 2: The value \"14o\" of Site H1 in the year 1958 is not a number and is "
        "passed over.",
        "faults.m, line 4: The ring width -12 of Site H2 in the year 1956 is below 0 and is read "
        "as a missing ring."};
    EXPECT_EQ(log.join('\n').toStdString(), faults.join('\n').toStdString());
    EXPECT_EQ(f.window.L_Problems->text().toStdString(),
              (faults[0] + "\n2 more problems of faults.m are listed in the message log.").toStdString());
}

TEST(ImportRaw, TextImportedAsOneUndatedRecord)
{
    Fixture<TF_ImportRaw> f;
    f.window.show();
    const QString file = writeFile(f.dir.filePath("values.txt"), "12,5;13 14\r\n15\r\n");
    f.window.selectPaths({file});
    EXPECT_EQ(f.window.M_Raw->toPlainText(), "12,5;13 14\n15\n");
    EXPECT_TRUE(f.window.BB_Import->isEnabled());
    EXPECT_EQ(f.window.Import(&f.target), 1);
    const TRecord *raw = byKeycode(f.target, "RAW Import");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->DData()->Data.values(), (std::vector<double>{12.5, 13, 14, 15}));
    EXPECT_EQ(raw->DData()->Date(), 4);
    EXPECT_TRUE(raw->Header.contains("Import_RAW=" + file));
    EXPECT_FALSE(raw->GUID.isEmpty());
    EXPECT_TRUE(f.target.Changed);
    // Without the record editor nothing more is asked.
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());

    // A token that is no number stops the import and is named with its line.
    f.window.M_Raw->setPlainText("12 13\n14 n/a 15\n");
    EXPECT_EQ(f.window.Import(&f.target), 0);
    EXPECT_EQ(f.answers.questions.asked,
              QStringList{"Nothing was imported:\r\nLine 2: \"n/a\" is not a number."});
    EXPECT_EQ(f.target.Project()->RecordList.size(), 3);

    // With the record editor, the user may edit the header at once.
    int opened = 0;
    SetRecordEditorOpener([&opened](TRecord &record, IProjectWindow *, TRecordEditorMode mode) {
        EXPECT_EQ(record.Keycode, "RAW Import");
        EXPECT_EQ(mode, TRecordEditorMode::Whole);
        ++opened;
        return true;
    });
    f.answers.questions.asked.clear();
    f.answers.questions.push(TModalResult::Yes);
    f.window.M_Raw->setPlainText("1 2 3");
    EXPECT_EQ(f.window.Import(&f.target), 1);
    SetRecordEditorOpener(nullptr);
    EXPECT_EQ(f.answers.questions.asked,
              QStringList{"Data successfully imported!\r\nEdit header?"});
    EXPECT_EQ(opened, 1);
    f.window.close();
}

TEST(ImportRaw, SearchReplacePasteAndClear)
{
    Fixture<TF_ImportRaw> f;
    f.window.M_Raw->setPlainText("1,5 2,5\n3,5");
    f.window.SearchAndReplace();
    ASSERT_NE(f.window.replaceDialog(), nullptr);
    EXPECT_TRUE(f.window.replaceDialog()->isVisible());
    EXPECT_TRUE(f.window.FindNext(","));
    EXPECT_EQ(f.window.M_Raw->textCursor().selectionStart(), 1);
    EXPECT_TRUE(f.window.ReplaceNext(",", "."));
    EXPECT_EQ(f.window.M_Raw->toPlainText(), "1,5 2.5\n3,5");
    EXPECT_EQ(f.window.ReplaceAll(",", ";;"), 1);
    EXPECT_EQ(f.window.M_Raw->toPlainText(), "1,5 2.5\n3;;5");
    EXPECT_FALSE(f.window.FindNext("x"));
    EXPECT_EQ(f.answers.questions.asked, QStringList{"Could not find \"x\""});
    // A replacement that holds the text it replaces does not loop.
    f.window.M_Raw->setPlainText("a a");
    f.window.M_Raw->moveCursor(QTextCursor::Start);
    EXPECT_EQ(f.window.ReplaceAll("a", "aa"), 2);
    EXPECT_EQ(f.window.M_Raw->toPlainText(), "aa aa");

    QApplication::clipboard()->setText("7 8 9");
    f.window.PasteFromClipboard();
    EXPECT_EQ(f.window.M_Raw->toPlainText(), "7 8 9");
    f.answers.questions.push(TModalResult::No);
    f.window.ClearText();
    EXPECT_EQ(f.window.M_Raw->toPlainText(), "7 8 9");
    f.answers.questions.push(TModalResult::Yes);
    f.window.ClearText();
    EXPECT_TRUE(f.window.M_Raw->toPlainText().isEmpty());
    EXPECT_EQ(f.answers.questions.asked.mid(1), (QStringList{"Clear text?", "Clear text?"}));
}

TEST(ExportHemmenhofen, WrittenAndImportedBackTheSame)
{
    Fixture<TF_ImportHemmenhofen> f;
    auto chrono = series("MEAN", 1960, {100, 120, 110, 90});
    chrono->IsChrono = true;
    chrono->Location = "Site";
    auto tree = series("T1", -3, {50, 0, 70});
    tree->Location = "Site";
    TF_ExportHemmenhofen window;
    window.VST_Records->AddRecordCopyToList(chrono.get(), nullptr);
    window.VST_Records->AddRecordCopyToList(tree.get(), nullptr);
    window.BuildText();
    EXPECT_TRUE(window.TextBox->toPlainText().startsWith(".       Site       MEAN"));
    window.CB_ChronosAsChronos->setChecked(true);
    EXPECT_EQ(window.TextBox->toPlainText().mid(7, 1), "+");
    const QString path = f.dir.filePath("out.m");
    f.answers.files.answers.push_back(path);
    ASSERT_TRUE(window.Save());
    EXPECT_EQ(f.answers.files.asked.front().defaultSuffix, "m");

    f.window.selectPaths({path});
    ASSERT_EQ(f.window.previewRecords().size(), 2u);
    const TRecord &back = *f.window.previewRecords()[1];
    EXPECT_EQ(back.Keycode, "Site T1");
    EXPECT_EQ(back.DData()->Data.values(), tree->DData()->Data.values());
    EXPECT_EQ(back.DData()->Offset, tree->DData()->Offset);
    EXPECT_TRUE(f.window.previewRecords()[0]->IsChrono);
}

namespace {

// Shown at its first size, with no width of its own stored yet: the folder panel takes a
// fair share and grows with the window, and the preview shows every caption whole.
template <typename Window> void checkFirstLayout(const QString &prefix, const QString &dirWidth)
{
    testsupport::forgetSettings(
        {prefix + "_X1", prefix + "_Y1", prefix + "_X2", prefix + "_Y2", dirWidth});
    Window window;
    window.show();
    auto *splitter = window.template findChild<QSplitter *>();
    ASSERT_NE(splitter, nullptr);
    const int folders = splitter->sizes().value(0);
    EXPECT_GE(folders, splitter->width() / 4);
    window.resize(window.width() + 300, window.height());
    EXPECT_GE(splitter->sizes().value(0), folders + 60);
    QHeaderView *header = window.VSTP->header();
    for (int c = 1; c < header->count(); ++c) {
        const QString caption = window.VSTP->headerItem()->text(c);
        EXPECT_GE(header->sectionSize(c), window.VSTP->fontMetrics().horizontalAdvance(caption))
            << caption.toStdString();
    }
    window.close();
}

} // namespace

TEST(ImportWindows, FirstLayoutGivesTheFolderPanelAShareThatGrowsAndWholeCaptions)
{
    Globals().reset();
    {
        SCOPED_TRACE("Heidelberg");
        checkFirstLayout<TF_ImportFH>("FHImport", "FHImportImport_DirWidth");
    }
    {
        SCOPED_TRACE("Tucson");
        checkFirstLayout<TF_ImportTucson>("TucsonImport", "TucsonImport_DirWidth");
    }
}

TEST(ImportWindows, ImportIsEnabledOnlyWhenItWouldImportSomething)
{
    Fixture<TF_ImportTucson> f;
    const QString file = writeTucson(f.dir.filePath("site.rwl"), {"SER001", "SER002"});
    EXPECT_FALSE(f.window.BB_Import->isEnabled()); // nothing selected
    f.window.selectPaths({file});
    EXPECT_TRUE(f.window.BB_Import->isEnabled());
    f.window.PM_SelectNoneClick();
    EXPECT_FALSE(f.window.BB_Import->isEnabled());
    f.window.VSTP->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(f.window.BB_Import->isEnabled());
    // The file read, but the tree pointing at a folder: the import has no file to name.
    f.window.VET->selectionModel()->setCurrentIndex(f.window.VET->folders()->index(f.dir.path()),
                                                    QItemSelectionModel::Select);
    EXPECT_FALSE(f.window.BB_Import->isEnabled());
    EXPECT_EQ(f.window.Import(&f.target), 0);

    Fixture<TF_ImportRaw> raw;
    EXPECT_FALSE(raw.window.BB_Import->isEnabled());
    raw.window.M_Raw->setPlainText("12 13");
    EXPECT_TRUE(raw.window.BB_Import->isEnabled());
    raw.window.M_Raw->clear();
    EXPECT_FALSE(raw.window.BB_Import->isEnabled());
}

TEST(ImportTucson, RingLinesSkippedAsHeaderAreNamedAndCanBeRead)
{
    Fixture<TF_ImportTucson> f;
    // A file without head lines: the three lines skipped are the first rings of CAM011.
    const QString bare = copyReference(f.dir, "tucson/dplpy-ca533.rwl");
    f.window.selectPaths({bare});
    ASSERT_EQ(rowTexts(f.window.VSTP, 2).value(0), "CAM011");
    EXPECT_EQ(rowTexts(f.window.VSTP, 3).value(0), "424");
    EXPECT_TRUE(f.window.L_SkippedRings->isVisibleTo(&f.window));
    EXPECT_EQ(f.window.L_SkippedRings->text(),
              "3 of the 3 lines skipped as header look like ring lines (CAM011, 1530 to 1559) "
              "and are not in the preview.");
    f.window.BB_ReadSkipped->click();
    EXPECT_EQ(f.window.SE_IgnoreLines->value(), 0);
    EXPECT_EQ(rowTexts(f.window.VSTP, 3).value(0), "454");
    EXPECT_FALSE(f.window.L_SkippedRings->isVisibleTo(&f.window));

    // Real head lines say nothing.
    f.window.SE_IgnoreLines->setValue(3);
    f.window.selectPaths({writeTucson(f.dir.filePath("site.rwl"), {"SER001"})});
    EXPECT_EQ(rowTexts(f.window.VSTP, 2), QStringList{"SER001"});
    EXPECT_FALSE(f.window.L_SkippedRings->isVisibleTo(&f.window));
}

// The preview shows no statistics, so none are computed for it; the records imported get
// theirs, computed from their own rings.
TEST(ImportTucson, StatisticsForTheImportedRecordsOnly)
{
    Fixture<TF_ImportTucson> f;
    const QString file = writeTucson(f.dir.filePath("site.rwl"), {"SER001", "SER002"});
    f.window.selectPaths({file});
    ASSERT_EQ(f.window.previewRecords().size(), 2u);
    for (const auto &record : f.window.previewRecords()) {
        EXPECT_EQ(record->DData()->AbsLength, 0) << record->Keycode.toStdString();
        EXPECT_EQ(record->DData()->MeanValue, 0) << record->Keycode.toStdString();
    }
    EXPECT_EQ(f.window.Import(&f.target), 2);
    const TRecord *imported = byKeycode(f.target, "SER002");
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->DData()->AbsLength, 4);
    EXPECT_EQ(imported->DData()->DataLength, 4);
    EXPECT_FLOAT_EQ(imported->DData()->MeanValue, 135);
    EXPECT_FLOAT_EQ(imported->DData()->MinVal, 120);
    EXPECT_FLOAT_EQ(imported->DData()->MaxVal, 150);
}

// The preview holds each series' values alone, before and after an import; the records
// imported are whole, with the other per-ring lists of a plainly read series.
TEST(ImportTucson, ThePreviewHoldsValuesAloneAndTheImportIsWhole)
{
    Fixture<TF_ImportTucson> f;
    const QString file = writeTucson(f.dir.filePath("site.rwl"), {"SER001", "SER002"});
    f.window.selectPaths({file});
    ASSERT_EQ(f.window.previewRecords().size(), 2u);
    const auto valuesAlone = [&f] {
        for (const auto &record : f.window.previewRecords()) {
            const TDendroData *d = record->DData();
            EXPECT_EQ(d->Data.values(), (std::vector<double>{120, 130, 140, 150}));
            EXPECT_TRUE(d->BackupData.isEmpty() && d->LateWood.isEmpty() && d->Info.isEmpty())
                << record->Keycode.toStdString();
        }
    };
    valuesAlone();
    EXPECT_EQ(f.window.Import(&f.target), 2);
    valuesAlone();
    for (const QString keycode : {"SER001", "SER002"}) {
        SCOPED_TRACE(keycode.toStdString());
        const TRecord *imported = byKeycode(f.target, keycode);
        ASSERT_NE(imported, nullptr);
        const TDendroData *d = imported->DData();
        EXPECT_TRUE(d->listsConsistent());
        EXPECT_EQ(d->BackupData.values(), d->Data.values());
        EXPECT_EQ(d->Members.values(), std::vector<int32_t>(4, 1));
        EXPECT_EQ(d->LateWood.values(), std::vector<double>(4, 0.0));
    }
}

// Each column of the preview is as wide as its widest text or its caption, as the view
// itself would size it, wherever in the list that text is.
TEST(ImportTucson, PreviewColumnsAsWideAsTheirWidestText)
{
    Fixture<TF_ImportTucson> f;
    QStringList ids;
    for (int i = 0; i < 40; ++i)
        ids.append(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
    ids[27] = QStringLiteral("WWWWWW");
    ids[3] = QStringLiteral("iiii");
    f.window.show();
    f.window.CB_UseHeader->setChecked(true);
    f.window.selectPaths({writeTucson(f.dir.filePath("site.rwl"), ids)});
    ASSERT_EQ(f.window.VSTP->topLevelItemCount(), 40);
    QTreeWidget *list = f.window.VSTP;
    for (int c = 1; c < list->columnCount(); ++c) {
        const int shown = list->columnWidth(c);
        list->resizeColumnToContents(c);
        EXPECT_EQ(shown, list->columnWidth(c)) << "column " << c;
    }
    f.window.close();
}
