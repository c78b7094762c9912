#include "altletterscheck.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "shell/projectbrowser.h"
#include "storage/extregistry.h"
#include "storage/projectfiletext.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

QString writeProject(const QTemporaryDir &dir, const QString &name, const QString &notes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("<DORVA_4_PROJECT_FILE><PROJECT Notes=\"" +
            projectfiletext::encodeBase64Text(notes).toLatin1() + "\"/></DORVA_4_PROJECT_FILE>");
    return path;
}

// The tree lists a folder's files once the model has read it.
bool listed(TF_LoadProject &b, const QString &folder, const QString &name)
{
    const QModelIndex parent = b.Files->index(folder);
    for (int i = 0; i < b.Files->rowCount(parent); ++i) {
        if (b.Files->fileName(b.Files->index(i, 0, parent)) == name)
            return true;
    }
    return false;
}

} // namespace

TEST(ProjectBrowser, ListsOnlyProjectFilesAndPreviewsTheirNotes)
{
    QTemporaryDir dir;
    const QString copy =
        writeProject(dir, QStringLiteral("site.d4p.bak"), QStringLiteral("Oak beams"));
    writeProject(dir, QStringLiteral("SITE2.D4P"), QStringLiteral("Spruce"));
    QFile(dir.filePath(QStringLiteral("readme.txt"))).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("sub"));

    for (const auto &[name, shown] : {std::pair{"site.d4p.bak", true}, std::pair{"SITE2.D4P", true},
                                      std::pair{"readme.txt", false}, std::pair{"a.d4", false}})
        EXPECT_EQ(TF_LoadProject::isProjectFileName(QLatin1String(name)), shown) << name;

    TF_LoadProject browser;
    browser.SettingsFile = dir.filePath(QStringLiteral("settings.ini"));
    browser.show();
    browser.selectPath(dir.path());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return listed(browser, dir.path(), QStringLiteral("sub")) &&
                   listed(browser, dir.path(), QStringLiteral("SITE2.D4P"));
        },
        10000));
    EXPECT_FALSE(listed(browser, dir.path(), QStringLiteral("readme.txt")));

    browser.selectPath(copy);
    EXPECT_TRUE(browser.RTFEditor->isReadOnly());
    EXPECT_EQ(browser.RTFEditor->toPlainText(), QStringLiteral("Oak beams"));

    // A folder does not end the dialog; a file does, with its path and the option.
    browser.selectPath(dir.filePath(QStringLiteral("sub")));
    browser.B_LoadClick();
    EXPECT_TRUE(browser.isVisible());
    browser.selectPath(copy);
    browser.RB_RecordsOnly->setChecked(true);
    browser.B_LoadClick();
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    EXPECT_EQ(browser.FileName, copy);
    EXPECT_TRUE(browser.recordsOnly());
}

TEST(ProjectBrowser, ABrokenFileIsReportedAndTheNextOpeningStartsInTheLastFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("old"));
    const QString broken = dir.filePath(QStringLiteral("old/broken.d4p"));
    QFile f(broken);
    f.open(QIODevice::WriteOnly);
    f.write("not xml at all");
    f.close();
    QStringList logged;
    SetLogHandler([&logged](TLogType, const QString &text) { logged.append(text); });
    {
        TF_LoadProject browser;
        browser.SettingsFile = dir.filePath(QStringLiteral("settings.ini"));
        browser.show();
        browser.RTFEditor->setPlainText(QStringLiteral("previous"));
        browser.selectPath(broken);
        EXPECT_TRUE(browser.RTFEditor->toPlainText().isEmpty());
        EXPECT_TRUE(browser.isVisible());
        QTest::keyClick(&browser, Qt::Key_Escape);
        EXPECT_EQ(browser.result(), QDialog::Rejected);
        EXPECT_TRUE(browser.FileName.isEmpty());
    }
    SetLogHandler({});
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(broken));
    TF_LoadProject again;
    again.SettingsFile = dir.filePath(QStringLiteral("settings.ini"));
    again.show();
    EXPECT_EQ(again.LastDirectory, dir.filePath(QStringLiteral("old")));
    EXPECT_EQ(again.selectedPath(), dir.filePath(QStringLiteral("old")));
}

// The dialog opens at the last folder, selected and in view once the folders above it are
// read, however far down the tree it lies; the path field goes to a typed folder and loads
// a typed project file.
TEST(ProjectBrowser, OpensAtTheLastFolderInViewAndTheTypedPathIsFollowed)
{
    QTemporaryDir dir;
    for (int i = 0; i < 60; ++i)
        QDir(dir.path()).mkdir(QStringLiteral("f%1").arg(i, 4, 10, QLatin1Char('0')));
    const QString last = dir.filePath(QStringLiteral("f0055/inner"));
    QDir(dir.path()).mkpath(last);
    const QString project = writeProject(dir, QStringLiteral("f0055/inner/site.d4p"), QString());
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    {
        TExtRegistry store(settings);
        store.OpenKey(QString(), true);
        store.WriteString(QStringLiteral("ImportD4P_LastPath"), last);
        store.Flush();
    }
    TF_LoadProject browser;
    browser.SettingsFile = settings;
    browser.resize(640, 480);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    const auto inView = [&browser](const QString &path) {
        const QModelIndex index = browser.Files->index(path);
        const QRect r = browser.VET->visualRect(index);
        return browser.selectedPath() == path && r.isValid() &&
               browser.VET->viewport()->rect().contains(r.center());
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return inView(last); }, 10000))
        << browser.selectedPath().toStdString();
    // Rows that arrive later (as from a slow disk, in batches) above the folder do not push
    // it out of sight.
    const QModelIndex parent = browser.Files->index(dir.path());
    for (int i = 0; i < 300; ++i)
        browser.Files->mkdir(parent, QStringLiteral("e%1").arg(i, 4, 10, QLatin1Char('0')));
    // Once sorted in, they stand above it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return browser.Files->index(last).parent().row() == 355; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inView(last); }, 10000))
        << browser.VET->visualRect(browser.Files->index(last)).y();
    EXPECT_EQ(QDir::fromNativeSeparators(browser.E_Path->text()), last);

    // A typed folder is opened and shown; the dialog stays.
    const QString other = dir.filePath(QStringLiteral("f0002"));
    browser.E_Path->setText(QDir::toNativeSeparators(other));
    QTest::keyClick(browser.E_Path, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inView(other); }, 10000));
    EXPECT_TRUE(browser.isVisible());
    // A path that is not there changes nothing.
    browser.E_Path->setText(dir.filePath(QStringLiteral("missing")));
    QTest::keyClick(browser.E_Path, Qt::Key_Return);
    EXPECT_EQ(browser.selectedPath(), other);
    EXPECT_TRUE(browser.isVisible());
    // A typed project file is loaded.
    browser.E_Path->setText(QDir::toNativeSeparators(project));
    QTest::keyClick(browser.E_Path, Qt::Key_Return);
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    EXPECT_EQ(browser.FileName, project);
}

// A path typed into the path field and followed by a click on "Load" (not Enter) is what the
// user means: a project file is loaded, a folder is opened, and a path that is not there is
// said so; nothing is loaded from the tree's old selection meanwhile.
TEST(ProjectBrowser, LoadFollowsATypedPath)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString other = writeProject(dir, QStringLiteral("other.d4p"), QString());
    const QString typed = writeProject(dir, QStringLiteral("sub/typed.d4p"), QString());
    TScriptedQuestions questions;
    SetQuestions(&questions);
    TF_LoadProject browser;
    browser.SettingsFile = dir.filePath(QStringLiteral("settings.ini"));
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    browser.selectPath(other);
    ASSERT_EQ(browser.selectedPath(), other);

    const auto typeAndLoad = [&](const QString &path) {
        browser.E_Path->clear();
        QTest::keyClicks(browser.E_Path, QDir::toNativeSeparators(path));
        QTest::mouseClick(browser.B_Load, Qt::LeftButton);
    };
    // Not there: said, and the dialog stays with what it showed.
    const QString missing = dir.filePath(QStringLiteral("missing.d4p"));
    typeAndLoad(missing);
    EXPECT_TRUE(browser.isVisible());
    EXPECT_TRUE(browser.FileName.isEmpty());
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_EQ(questions.asked[0], QStringLiteral("File ") + QDir::toNativeSeparators(missing) +
                                      QStringLiteral(" cannot be located!"));
    // A folder is opened and the dialog stays.
    typeAndLoad(dir.filePath(QStringLiteral("sub")));
    EXPECT_TRUE(browser.isVisible());
    EXPECT_EQ(browser.selectedPath(), dir.filePath(QStringLiteral("sub")));
    // A project file is loaded.
    typeAndLoad(typed);
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    EXPECT_EQ(browser.FileName, typed);
    SetQuestions(nullptr);
}

// By keys: every button and option has an Alt letter of its own, "Load" among them, so that
// a picked file loads without tabbing to the button; Return in the tree still closes.
TEST(ProjectBrowser, LoadAndTheOptionsHaveAltLettersAndReturnStillCloses)
{
    QTemporaryDir dir;
    const QString file = writeProject(dir, QStringLiteral("site.d4p"), QStringLiteral("Oak"));
    TF_LoadProject browser;
    browser.SettingsFile = dir.filePath(QStringLiteral("settings.ini"));
    const auto open = [&] {
        browser.show();
        browser.activateWindow();
        return QTest::qWaitForWindowActive(&browser);
    };
    ASSERT_TRUE(open());
    altletters::checkAltLetters(&browser);

    browser.selectPath(file);
    browser.VET->setFocus();
    QTest::keyClick(browser.VET, Qt::Key_Return);
    EXPECT_EQ(browser.result(), QDialog::Rejected);
    EXPECT_FALSE(browser.isVisible());

    ASSERT_TRUE(open());
    browser.selectPath(file);
    browser.VET->setFocus();
    // A letter presses its button as a click does, which lets go a moment later.
    const auto typeLetterOf = [&](const QAbstractButton *b) {
        const QKeySequence letter = QKeySequence::mnemonic(b->text());
        ASSERT_FALSE(letter.isEmpty()) << b->text().toStdString();
        QTest::keyClick(browser.VET, Qt::Key(letter[0].key()), Qt::AltModifier);
    };
    typeLetterOf(browser.RB_RecordsOnly);
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.recordsOnly(); }));
    typeLetterOf(browser.B_Load);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !browser.isVisible(); }));
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    EXPECT_EQ(browser.FileName, file);
}
