#include "base/progress.h"
#include "base/questions.h"
#include "model/catalogs.h"
#include "model/globals.h"
#include "storage/datafolder.h"
#include "storage/listfiles.h"
#include "storage/utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

TEST(DataFolder, PathsAndCreation)
{
    EXPECT_TRUE(GetDataFolder().endsWith(QStringLiteral("/DORVA5")));
    EXPECT_TRUE(GetDataFolder().startsWith(GetMyDocumentsFolder()));
    QTemporaryDir tmp;
    const QString data = tmp.path() + QStringLiteral("/docs/DORVA5");
    EXPECT_TRUE(EnsureDataFolders(data).isEmpty());
    EXPECT_TRUE(QDir(data + QStringLiteral("/Backup")).exists());
    EXPECT_TRUE(QDir(data + QStringLiteral("/Temporary files")).exists());

    // A file in the way of the data folder: every folder that fails is named.
    writeFile(tmp.path() + QStringLiteral("/blocked"), "x");
    const QStringList failed = EnsureDataFolders(tmp.path() + QStringLiteral("/blocked"));
    EXPECT_EQ(failed.size(), 3);
}

// A list file the settings name by default is the data folder's; on a first start the
// shipped copy is put there, writable by the user, whatever the installed copy's rights.
// The user's own file is never replaced, and files elsewhere are left alone.
TEST(DataFolder, ShippedListFilesReachTheDataFolder)
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("Documents/DORVA5"));
    ASSERT_TRUE(EnsureDataFolders(data).isEmpty());
    const QString shipped = tmp.filePath(QStringLiteral("share/dorva5"));
    ASSERT_TRUE(QDir().mkpath(shipped));
    const QByteArray list = "<?xml version=\"1.0\"?><LIST_OF_SPECIES/>";
    writeFile(shipped + QStringLiteral("/itrdb.xml"), list);
    QFile::setPermissions(shipped + QStringLiteral("/itrdb.xml"),
                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QStringList folders = {tmp.filePath(QStringLiteral("missing")), shipped};
    EXPECT_EQ(ShippedDataFile(QStringLiteral("itrdb.xml"), folders),
              shipped + QStringLiteral("/itrdb.xml"));

    const QString path = data + QStringLiteral("/itrdb.xml");
    QString message;
    EXPECT_TRUE(ProvideShippedFile(path, data, folders, &message)) << message.toStdString();
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite)) << "the user can change the list";
    EXPECT_EQ(copy.readAll(), list);
    copy.close();

    writeFile(path, "mine");
    EXPECT_TRUE(ProvideShippedFile(path, data, folders));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("mine"));

    const QString elsewhere = tmp.filePath(QStringLiteral("lab/itrdb.xml"));
    EXPECT_FALSE(ProvideShippedFile(elsewhere, data, folders));
    EXPECT_FALSE(QFile::exists(elsewhere));
    const QString notShipped = data + QStringLiteral("/keys_zuru30.xml");
    message.clear();
    EXPECT_FALSE(ProvideShippedFile(notShipped, data, folders, &message));
    EXPECT_FALSE(QFile::exists(notShipped));
    EXPECT_TRUE(message.contains(QStringLiteral("keys_zuru30.xml"))) << message.toStdString();
}

// The lists the program ships: a species list of the ITRDB's species codes and a key-field
// list, both readable as the lists they are, where the built program looks for them.
TEST(DataFolder, ShippedListsAreThereAndRead)
{
    const QStringList folders = {QStringLiteral(DORVA_SHIPPED_DATA_DIR)};
    const QString species = ShippedDataFile(QStringLiteral("itrdb.xml"), folders);
    ASSERT_FALSE(species.isEmpty());
    Globals().reset();
    EXPECT_GT(LoadSpeciesList(species), 250);
    const auto find = [](const QString &code) -> const TSpecies * {
        for (const auto &s : Globals().SpeciesCatalog)
            if (s->ShortName == code)
                return s.get();
        return nullptr;
    };
    for (const char *code : {"PCAB", "QURO", "QUPE", "PISY", "ABAL", "FASY", "LADE", "PSME"}) {
        const TSpecies *s = find(QLatin1String(code));
        ASSERT_NE(s, nullptr) << code;
        EXPECT_FALSE(s->LongName.isEmpty()) << code;
        EXPECT_EQ(s->Standard, QStringLiteral("ITRDB")) << code;
    }
    EXPECT_TRUE(find(QStringLiteral("PCAB"))->LongName.startsWith(QStringLiteral("Picea abies")));
    QStringList codes;
    for (const auto &s : Globals().SpeciesCatalog)
        codes << s->ShortName;
    EXPECT_EQ(codes.removeDuplicates(), 0);
    const QString keys = ShippedDataFile(QStringLiteral("keys_zuru30.xml"), folders);
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_GT(LoadKeyfieldList(keys), 5);
    Globals().reset();
}

TEST(DataFolder, BackupNamesKeepTheWholeFileName)
{
    const QDateTime stamp(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(BackupFileName(QStringLiteral("/d"), QStringLiteral("/x/my.site.v2.d4p"), stamp),
              QStringLiteral("/d/Backup/my.site.v2.d4p_20260102-030405.d4p"));
}

TEST(DataFolder, BackupInTheSameSecondNeverOverwrites)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + QStringLiteral("/DORVA5");
    ASSERT_TRUE(EnsureDataFolders(data).isEmpty());
    const QString project = tmp.path() + QStringLiteral("/p.d4p");
    writeFile(project, "first");
    const QDateTime stamp = QDateTime::currentDateTime();
    ASSERT_TRUE(BackupProjectFile(project, data, stamp));
    writeFile(project, "second");
    EXPECT_TRUE(BackupProjectFile(project, data, stamp));
    QFile backup(BackupFileName(data, project, stamp));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("first"));
    EXPECT_EQ(QDir(data + QStringLiteral("/Backup")).entryList(QDir::Files).size(), 1);
    // A later second makes a second copy.
    EXPECT_TRUE(BackupProjectFile(project, data, stamp.addSecs(1)));
    EXPECT_EQ(QDir(data + QStringLiteral("/Backup")).entryList(QDir::Files).size(), 2);
}

TEST(DataFolder, BackupFailureIsReported)
{
    QTemporaryDir tmp;
    // No Backup folder, and a missing source: both are failures, not successes.
    EXPECT_FALSE(BackupProjectFile(tmp.path() + QStringLiteral("/missing.d4p"), tmp.path(),
                                   QDateTime::currentDateTime()));
    writeFile(tmp.path() + QStringLiteral("/p.d4p"), "x");
    EXPECT_FALSE(BackupProjectFile(tmp.path() + QStringLiteral("/p.d4p"),
                                   tmp.path() + QStringLiteral("/nofolder"),
                                   QDateTime::currentDateTime()));
}

TEST(FileChecks, ExclusiveOpenAndWriteAccess)
{
    QTemporaryDir tmp;
    const QString file = tmp.path() + QStringLiteral("/p.d4p");
    EXPECT_FALSE(CanOpenFileExclusive(file));
    writeFile(file, "x");
    EXPECT_TRUE(CanOpenFileExclusive(file));
    EXPECT_TRUE(CheckWriteAccess(file, false));

    // Another holder of a lock makes both checks fail.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(CanOpenFileExclusive(file));
    EXPECT_FALSE(CheckWriteAccess(file, false));
    ::close(fd);
    EXPECT_TRUE(CanOpenFileExclusive(file));

    const QString fresh = tmp.path() + QStringLiteral("/new.d4p");
    EXPECT_TRUE(CheckWriteAccess(fresh, false));
    EXPECT_FALSE(QFile::exists(fresh)); // the probe leaves nothing behind

    testsupport::ScriptedQuestions answers;
    const TScriptedQuestions &questions = answers.questions;
    const QString nowhere = tmp.path() + QStringLiteral("/no/such/folder/x.d4p");
    EXPECT_FALSE(CheckWriteAccess(nowhere, true));
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_TRUE(questions.asked.first().startsWith(
        QStringLiteral("An error occured while saving to ") + nowhere));
    EXPECT_TRUE(questions.asked.first().endsWith(
        QStringLiteral("Please make sure you have write permissions for this file/folder.")));
}

TEST(CancelProtocol, AskAndGoOnOrStop)
{
    TSilentProgress progress;
    TScriptedQuestions questions;
    progress.Reset(QStringLiteral("Loading"), 0, 10);
    EXPECT_FALSE(CancelRequested(progress, questions, QStringLiteral("Cancel loading project?")));
    EXPECT_TRUE(questions.asked.isEmpty());

    progress.cancel();
    progress.cancel(); // twice before the loop polls: still one question
    questions.push(TModalResult::No);
    EXPECT_FALSE(CancelRequested(progress, questions, QStringLiteral("Cancel loading project?")));
    EXPECT_EQ(progress.Tag(), 0);
    EXPECT_EQ(questions.asked, QStringList{QStringLiteral("Cancel loading project?")});

    progress.cancel();
    questions.push(TModalResult::Yes);
    EXPECT_TRUE(CancelRequested(progress, questions, QStringLiteral("Cancel loading project?")));

    // A new operation does not inherit the cancel.
    progress.Reset(QStringLiteral("Again"), 0, 1);
    EXPECT_EQ(progress.Tag(), 0);
    progress.SetMinMax(0, 0, 0);
    EXPECT_EQ(progress.maximum(), 1);
}

TEST(Catalogues, CheckSpeciesAndLocation)
{
    Globals().reset();
    auto oak = std::make_unique<TSpecies>();
    oak->ShortName = QStringLiteral("QUSP");
    Globals().SpeciesCatalog.push_back(std::move(oak));

    testsupport::ScriptedQuestions answers;
    TScriptedQuestions &questions = answers.questions;
    EXPECT_TRUE(CheckSpeciesInList(QString(), true));
    EXPECT_TRUE(CheckSpeciesInList(QStringLiteral("qusp"), true));
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_FALSE(CheckSpeciesInList(QStringLiteral("PCAB"), false));
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_EQ(Globals().SpeciesCatalog.size(), 1u);

    questions.push(TModalResult::No);
    EXPECT_FALSE(CheckSpeciesInList(QStringLiteral("PCAB"), true));
    EXPECT_EQ(questions.asked.last(), QStringLiteral("Add PCAB to species list?"));
    EXPECT_EQ(Globals().SpeciesCatalog.size(), 1u);
    questions.push(TModalResult::Yes);
    EXPECT_FALSE(CheckSpeciesInList(QStringLiteral("PCAB"), true)); // still false
    ASSERT_EQ(Globals().SpeciesCatalog.size(), 2u);
    EXPECT_EQ(Globals().SpeciesCatalog.back()->ShortName, QStringLiteral("PCAB"));

    questions.push(TModalResult::Yes);
    EXPECT_FALSE(CheckLocationInList(QStringLiteral("Bern"), true));
    EXPECT_EQ(questions.asked.last(), QStringLiteral("Add Bern to location list?"));
    EXPECT_TRUE(CheckLocationInList(QStringLiteral("BERN"), true));
    Globals().reset();
}

// A species or location the user adds while editing a record is in its list file at once:
// the file the settings name, or the data folder's when they name none (which they then
// name). A file that holds no list of that kind is not written over: the entry stays in the
// list, marked unsaved, and the user is told.
TEST(Catalogues, AddedEntriesAreKeptInTheirListFiles)
{
    Globals().reset();
    QTemporaryDir tmp;
    Globals().DataFolderPath = tmp.path();
    const QString species = tmp.filePath(QStringLiteral("my species.xml"));
    auto oak = std::make_unique<TSpecies>();
    oak->ShortName = QStringLiteral("QUSP");
    Globals().SpeciesCatalog.push_back(std::move(oak));
    ASSERT_EQ(SaveSpeciesList(species, Globals().SpeciesCatalog, ListFileFormat::Xml), 0);
    Globals().Settings.SpeciesList = species;
    Globals().Settings.LocationList.clear();

    testsupport::ScriptedQuestions answers;
    TScriptedQuestions &questions = answers.questions;
    questions.push(TModalResult::Yes);
    EXPECT_FALSE(CheckSpeciesInList(QStringLiteral("PCAB"), true));
    EXPECT_FALSE(Globals().SpeciesCatalogModified);
    questions.push(TModalResult::Yes);
    EXPECT_FALSE(CheckLocationInList(QStringLiteral("Bern"), true));
    EXPECT_FALSE(Globals().LocationCatalogModified);
    const QString locations = tmp.filePath(QStringLiteral("locations.xml"));
    EXPECT_EQ(Globals().Settings.LocationList, locations);
    EXPECT_EQ(questions.asked.size(), 2);

    // What the next start reads.
    Globals().SpeciesCatalog.clear();
    Globals().LocationCatalog.clear();
    ASSERT_EQ(LoadSpeciesList(species), 2);
    EXPECT_EQ(Globals().SpeciesCatalog.back()->ShortName, QStringLiteral("PCAB"));
    ASSERT_EQ(LoadLocationList(locations), 1);
    EXPECT_EQ(Globals().LocationCatalog.front()->DisplayName, QStringLiteral("Bern"));

    const QString notSpecies = tmp.filePath(QStringLiteral("places.xml"));
    writeFile(notSpecies, "<?xml version=\"1.0\"?><LIST_OF_LOCATIONS/>");
    Globals().Settings.SpeciesList = notSpecies;
    questions.push(TModalResult::Yes);
    EXPECT_FALSE(CheckSpeciesInList(QStringLiteral("ABAL"), true));
    EXPECT_EQ(Globals().SpeciesCatalog.back()->ShortName, QStringLiteral("ABAL"));
    EXPECT_TRUE(Globals().SpeciesCatalogModified);
    ASSERT_EQ(questions.asked.size(), 4);
    EXPECT_TRUE(questions.asked.last().startsWith(QStringLiteral("Error saving species list to ") +
                                                  notSpecies))
        << questions.asked.last().toStdString();
    QFile kept(notSpecies);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("<?xml version=\"1.0\"?><LIST_OF_LOCATIONS/>"));
    Globals().reset();
}

TEST(DesktopOpen, RefusesWhatIsNoWebAddressOrFile)
{
    // Only http(s) addresses and existing files go to the desktop; nothing else starts.
    EXPECT_FALSE(OpenInWebBrowser(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(OpenInWebBrowser(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(OpenInWebBrowser(QStringLiteral("; rm -rf ~")));
    EXPECT_FALSE(OpenInWebBrowser(QStringLiteral("http://")));
    EXPECT_FALSE(OpenFileWithSystem(QStringLiteral("/no/such/file.pdf")));
    EXPECT_FALSE(OpenFileWithSystem(QDir::tempPath())); // a folder is no file
}

TEST(DesktopOpen, NoteLinksOpenOnlyWebAndMailAddresses)
{
    const struct
    {
        const char *link;
        const char *opened; // empty: refused
    } cases[] = {
        {"https://example.org/a?b=1", "https://example.org/a?b=1"},
        {" http://example.org ", "http://example.org"},
        {"www.example.org/x", "http://www.example.org/x"},
        {"mailto:lab@example.org", "mailto:lab@example.org"},
        {"MAILTO:lab@example.org", "mailto:lab@example.org"},
        {"mailto:", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"smb://server/share", ""},
        {"/usr/bin/xterm", ""},
        {"#bookmark", ""},
        {"http://", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        const QUrl url = NoteLinkUrl(QString::fromUtf8(c.link));
        EXPECT_EQ(url.toString(), QString::fromUtf8(c.opened)) << c.link;
        EXPECT_EQ(url.isValid(), *c.opened != 0) << c.link;
    }
}

TEST(UserAndVersion, Basics)
{
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
    TFileVersion v;
    EXPECT_FALSE(GetFileVersionNumbers(QStringLiteral("/bin/sh"), &v));
    EXPECT_TRUE(GetFileVersionNumbers(QCoreApplication::applicationFilePath(), &v));
    EXPECT_EQ(v.major, Globals().ProgramMajor);
}

TEST(DataFolder, TimedBackupNamesNeverCollide)
{
    const QStringList names = TimedBackupFileNames(
        QStringLiteral("/d"),
        {QString(), QStringLiteral("/a/site.d4p"), QString(), QStringLiteral("/b/site.d4p"),
         QStringLiteral("/c/other.d4p")},
        QStringLiteral("20260101-120000"));
    EXPECT_EQ(names, (QStringList{"/d/Backup/New project_20260101-120000.d4p",
                                  "/d/Backup/site.d4p_20260101-120000.d4p",
                                  "/d/Backup/New project (2)_20260101-120000.d4p",
                                  "/d/Backup/site.d4p (2)_20260101-120000.d4p",
                                  "/d/Backup/other.d4p_20260101-120000.d4p"}));
}
