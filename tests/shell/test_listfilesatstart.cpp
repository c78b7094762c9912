// The species, location and key-field lists the user saves on the settings pages are the
// ones the next start loads; a list file that is missing at start is said, not hidden.
#include "base/messagelog.h"
#include "model/globals.h"
#include "shell/dorvamain.h"
#include "shell/secretstore.h"
#include "shell/setupdialog.h"
#include "shell/setuplistpages.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "storage/programsettings.h"
#include "widgets/filedialogs.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "memorykeyring.h"
#include "scriptedanswers.h"

namespace {

// The log, the file dialogs and the settings store of one test; the store is emptied again.
struct StartEnv
{
    StartEnv()
    {
        DeleteAllSettings();
        Globals().reset();
        // The companion link stays closed: its port is not this test's.
        TExtRegistry store;
        store.OpenKey(QString(), true);
        store.WriteBool(QStringLiteral("QRVRewire_Active"), false);
        store.CloseKey();
        store.Flush();
        SetFileDialogs(&files);
        SetLogHandler([this](TLogType, const QString &text) { log.append(text); });
    }
    ~StartEnv()
    {
        SetLogHandler(nullptr);
        SetFileDialogs(nullptr);
        DeleteAllSettings();
        Globals().reset();
    }
    int logged(const QString &part) const
    {
        return int(std::count_if(log.begin(), log.end(),
                                 [&](const QString &t) { return t.contains(part); }));
    }
    testsupport::ScriptedQuestions answers;
    TScriptedFileDialogs files;
    QStringList log;
    QTemporaryDir dir;
    testsupport::MemoryKeyring keyring;
};

} // namespace

// A first start finds the species list of the ITRDB's codes and the key-field list in the
// data folder, copied there from the program's shipped files, and says nothing of missing
// files; the key-field list there is the user's to change.
TEST(ListFilesAtStart, AFirstStartHasTheShippedListsInTheDataFolder)
{
    StartEnv env;
    for (const char *name : {"itrdb.xml", "keys_zuru30.xml"})
        QFile::remove(GetDataFolder() + QLatin1Char('/') + QLatin1String(name));
    TF_DORVAMain first;
    first.show();
    const TGlobalSettings &s = Globals().Settings;
    EXPECT_EQ(s.SpeciesList, Globals().DataFolderPath + QStringLiteral("/itrdb.xml"));
    EXPECT_EQ(s.KeyfieldList, Globals().DataFolderPath + QStringLiteral("/keys_zuru30.xml"));
    EXPECT_GT(Globals().SpeciesCatalog.size(), 250u);
    EXPECT_GT(Globals().KeyfieldCatalog.size(), 5u);
    EXPECT_EQ(env.logged(QStringLiteral("was not found")), 0)
        << env.log.join(QLatin1Char('\n')).toStdString();
    QFile keys(s.KeyfieldList);
    EXPECT_TRUE(keys.open(QIODevice::ReadWrite));
    EXPECT_TRUE(first.close());
}

TEST(ListFilesAtStart, SavedListsAreLoadedNextTimeAndMissingOnesAreSaid)
{
    StartEnv env;
    const QString missing = env.dir.filePath(QStringLiteral("gone/places.xml"));
    {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        store.WriteString(QStringLiteral("LocationList"), missing);
        store.CloseKey();
        store.Flush();
    }
    {
        TF_DORVAMain first;
        first.show();
        // A file the settings name that is not there is said once.
        EXPECT_EQ(env.logged(missing), 1);

        TF_Setup setup;
        setup.Secrets = &env.keyring;
        setup.ActivePage = spLocation;
        setup.show();
        // ... and on its page.
        const auto *note = setup.findChild<QLabel *>(QStringLiteral("L_LocationFileNote"));
        ASSERT_TRUE(note);
        EXPECT_FALSE(note->isHidden());
        EXPECT_TRUE(note->text().contains(missing));

        Globals().SpeciesCatalog.clear();
        Globals().KeyfieldCatalog.clear();
        auto species = std::make_unique<TSpecies>();
        species->ShortName = QStringLiteral("QUPE");
        species->LongName = QStringLiteral("Quercus petraea");
        Globals().SpeciesCatalog.push_back(std::move(species));
        auto location = std::make_unique<TLocation>();
        location->DisplayName = QStringLiteral("Hillside");
        Globals().LocationCatalog.push_back(std::move(location));
        auto key = std::make_unique<THeaderProperty>();
        key->Name = QStringLiteral("Site");
        key->AType = 1;
        Globals().KeyfieldCatalog.push_back(std::move(key));
        Globals().SpeciesCatalogModified = true;
        Globals().LocationCatalogModified = true;
        Globals().KeyfieldCatalogModified = true;
        setup.Lists->fill();

        for (const char *name : {"species.xml", "locations.xml", "keys.xml"})
            env.files.answers.push_back(env.dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(setup.Lists->saveSpeciesList());
        ASSERT_TRUE(setup.Lists->saveLocationList());
        ASSERT_TRUE(setup.Lists->saveKeyfieldList());
        EXPECT_TRUE(note->isHidden());
        ASSERT_TRUE(setup.B_CloseClick());
        EXPECT_TRUE(first.close());
    }

    Globals().reset();
    env.log.clear();
    TF_DORVAMain second;
    second.show();
    ASSERT_EQ(Globals().SpeciesCatalog.size(), 1u);
    EXPECT_EQ(Globals().SpeciesCatalog.front()->LongName, QStringLiteral("Quercus petraea"));
    ASSERT_EQ(Globals().LocationCatalog.size(), 1u);
    EXPECT_EQ(Globals().LocationCatalog.front()->DisplayName, QStringLiteral("Hillside"));
    ASSERT_EQ(Globals().KeyfieldCatalog.size(), 1u);
    EXPECT_EQ(Globals().KeyfieldCatalog.front()->Name, QStringLiteral("Site"));
    EXPECT_EQ(env.logged(QStringLiteral("was not found")), 0)
        << env.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(second.close());
}
