#include "base/messagelog.h"
#include "model/globals.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "storage/programsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const TSettingEntry &entry(const QString &name)
{
    for (const TSettingEntry &e : GlobalSettingEntries()) {
        if (e.Name == name)
            return e;
    }
    ADD_FAILURE() << "no setting " << name.toStdString();
    static const TSettingEntry none;
    return none;
}

QVariant valueOf(const QString &name)
{
    return entry(name).Get(Globals());
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A font that the test machine has, so that the graph fonts are not replaced on loading.
QString installedFont()
{
    const QStringList families = QFontDatabase::families();
    return families.isEmpty() ? QStringLiteral("Arial") : families.first();
}

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("DORVA5.ini"));
        Globals().reset();
        SetLogHandler([this](TLogType type, const QString &text) {
            if (type == TLogType::Error)
                m_errors << text;
        });
    }
    void TearDown() override
    {
        SetLogHandler(nullptr);
        Globals().reset();
    }

    int load()
    {
        TExtRegistry store(m_path);
        return LoadProgramSettings(store, Globals());
    }
    void save()
    {
        TExtRegistry store(m_path);
        ASSERT_TRUE(SaveProgramSettings(store, Globals()));
    }
    QString storedText(const QString &name)
    {
        QSettings s(m_path, QSettings::IniFormat);
        return s.value(name).toString();
    }

    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_errors;
};

} // namespace

TEST_F(SettingsTest, EmptyStoreGivesEveryDefault)
{
    EXPECT_EQ(load(), 0);
    TGlobals &g = Globals();
    for (const TSettingEntry &e : GlobalSettingEntries()) {
        QVariant expected = e.Default(g);
        if (e.Name == QLatin1String("CS_FontName") || e.Name == QLatin1String("Draw_FontName"))
            expected = InstalledFontOrArial(g.DefaultFontName);
        EXPECT_EQ(e.Get(g), expected) << e.Name.toStdString();
    }

    // Values as the program's users know them, independent of the table.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(g.Settings.x2, 1024);
    EXPECT_EQ(g.Settings.y2, 768);
    EXPECT_EQ(g.Settings.x1, (screen.width() - 1024) / 2);
    EXPECT_EQ(g.Settings.y1, (screen.height() - 768) / 2);
    const std::pair<const char *, QVariant> known[] = {
        {"EditRecordHeight", 500},
        {"MSyncLeft", 100},
        {"VSTSelectionBarColor", 15780518},
        {"VSTHighlightColor", 37119},
        {"RebuildProjectStructure", QStringLiteral("ABCD")},
        {"PasteSuffixWithin", QStringLiteral("Copy of ")},
        {"LastWeight", QStringLiteral("0,25 0,50 0,25")},
        {"LastIndexfunction_w1", QStringLiteral("0,25 0,50 0,25")},
        {"LastIndexfunction_s1", 100.0},
        {"LastDivValue", 1.0},
        {"ThresholdGl", 75.0},
        {"ThresholdCC", 0.99},
        {"ThresholdOL", 20},
        {"ThresholdsUseSLOT", true},
        {"MultiSyncThresholdsUseSlot", false},
        {"MultiSyncThresholdBP", 3.5},
        {"ThreadMaxCount", 4},
        {"ThreadPriority", 2},
        {"QRVRewire_TCPPort", 13000},
        {"QRVDPI", 1200},
        {"TellervoReadingTimeout", 2000},
        {"LastSortCriteria", -1},
        {"DisplayLimitLeft", -9999},
        {"Color1", 255},
        {"Color2", 16711680},
        {"Color10", 15790320},
        {"EditNotesFontName", g.DefaultFontName},
    };
    for (const auto &[name, value] : known)
        EXPECT_EQ(valueOf(QLatin1String(name)), value) << name;
    EXPECT_TRUE(g.Settings.LocationList.isEmpty());
    EXPECT_EQ(g.Settings.LastRunBuild, g.ProgramBuild);
    EXPECT_EQ(g.Settings.backupIntervalMs(), 0);
    EXPECT_TRUE(g.HeaderTemplateCatalog.empty());
    EXPECT_TRUE(m_errors.isEmpty());
}

// The list files the settings name by default are the data folder's, which the user can
// write (an installed program's folder cannot be). A setting stored with the program folder's
// file, the default of earlier versions, names the data folder's file again.
TEST_F(SettingsTest, DefaultListFilesLiveInTheDataFolder)
{
    TGlobals &g = Globals();
    g.DataFolderPath = m_dir.filePath(QStringLiteral("Documents/DORVA5"));
    load();
    EXPECT_EQ(g.Settings.SpeciesList, g.DataFolderPath + QStringLiteral("/itrdb.xml"));
    EXPECT_EQ(g.Settings.KeyfieldList, g.DataFolderPath + QStringLiteral("/keys_zuru30.xml"));
    EXPECT_TRUE(g.Settings.LocationList.isEmpty());

    const QDir program(QCoreApplication::applicationDirPath());
    const QString mine = m_dir.filePath(QStringLiteral("lab/species.xml"));
    {
        TExtRegistry store(m_path);
        store.OpenKey(QString(), true);
        store.WriteString(QStringLiteral("SpeciesList"), mine);
        store.WriteString(QStringLiteral("KeyfieldList"),
                          program.filePath(QStringLiteral("keys_zuru30.xml")));
        store.CloseKey();
        ASSERT_TRUE(store.Flush());
    }
    g.reset();
    g.DataFolderPath = m_dir.filePath(QStringLiteral("Documents/DORVA5"));
    load();
    EXPECT_EQ(g.Settings.SpeciesList, mine);
    EXPECT_EQ(g.Settings.KeyfieldList, g.DataFolderPath + QStringLiteral("/keys_zuru30.xml"));
    // Without a data folder of the run yet, the user's is meant.
    g.reset();
    TExtRegistry empty(m_dir.filePath(QStringLiteral("empty.ini")));
    LoadProgramSettings(empty, g);
    EXPECT_TRUE(g.Settings.SpeciesList.startsWith(GetDataFolder() + QLatin1Char('/')));
}

// The names other installations and the windows use, with their kinds and defaults.
TEST_F(SettingsTest, FamiliesKeepTheirNamesKindsAndDefaults)
{
    using K = TSettingKind;
    std::vector<std::tuple<QString, K, QVariant>> expected;
    for (const QString &prefix : {QString(), QStringLiteral("MultiSync")}) {
        const bool on = prefix.isEmpty();
        const QString t = prefix + QStringLiteral("Threshold");
        expected.insert(expected.end(), {{t + "BP", K::Real, 3.5},
                                         {t + "HO", K::Real, 3.5},
                                         {t + "Gl", K::Real, 75.0},
                                         {t + "CC", K::Real, 0.99},
                                         {t + "OL", K::Integer, 20}});
        for (int i = 0; i < 10; ++i)
            expected.emplace_back(t + "Slot" + QString::number(i), K::Real, 0.0);
        for (const char *u : {"BP", "HO", "GL", "OL", "CC"})
            expected.emplace_back(t + "sUse" + u, K::Boolean, on);
        expected.emplace_back(t + (on ? "sUseSLOT" : "sUseSlot"), K::Boolean, on);
    }
    for (int i = 0; i <= 20; ++i)
        expected.emplace_back("Color" + QString::number(i), K::Integer,
                              TGlobals::defaultProgramColors()[size_t(i)]);
    for (int i = 0; i < 5; ++i)
        expected.emplace_back("AdditionalColumn" + QString::number(i), K::Text, QString());
    expected.insert(expected.end(),
                    {{"LastIndexFunction_Index", K::Integer, 0},
                     {"LastIndexfunction_s1", K::Real, 100.0},
                     {"LastIndexfunction_s2", K::Real, 1.0},
                     {"LastIndexfunction_b1", K::Boolean, false},
                     {"LastIndexfunction_w1", K::Text, QStringLiteral("0,25 0,50 0,25")},
                     {"LastIndexfunction_permanent", K::Boolean, false}});
    for (const auto &[name, kind, value] : expected) {
        const TSettingEntry &e = entry(name);
        EXPECT_EQ(e.Kind, kind) << name.toStdString();
        if (e.Default) {
            EXPECT_EQ(e.Default(Globals()), value) << name.toStdString();
        }
    }

    // The store ignores letter case, so no two entries may differ only in it.
    const QStringList special{"LastRunBuild", "AutoCGMV", "HeaderTemplateCount", "TellervoPassword",
                              "TellervoProxyPassword"};
    QSet<QString> names;
    for (const QString &n : special)
        names.insert(n.toLower());
    for (const TSettingEntry &e : GlobalSettingEntries())
        names.insert(e.Name.toLower());
    EXPECT_EQ(names.size(), qsizetype(GlobalSettingEntries().size()) + special.size());
}

TEST_F(SettingsTest, EverySettingSurvivesSaveAndLoad)
{
    TGlobals &g = Globals();
    ASSERT_EQ(load(), 0);
    // A value other than the default in every entry.
    std::vector<QVariant> written;
    int n = 0;
    for (const TSettingEntry &e : GlobalSettingEntries()) {
        const QVariant d = e.Default(g);
        QVariant v;
        switch (e.Kind) {
        case TSettingKind::Integer:
            v = d.toInt() - 1000 - n;
            break;
        case TSettingKind::Boolean:
            v = !d.toBool();
            break;
        case TSettingKind::Real:
            v = d.toDouble() + 0.25 + n; // exact in a float, as two of them are
            break;
        case TSettingKind::FontName:
            v = installedFont();
            break;
        case TSettingKind::Text:
        case TSettingKind::DataFile:
            v = QStringLiteral("@Wert, \"%1\"; Größe=ä\\x").arg(n);
            break;
        }
        e.Set(g, v);
        written.push_back(e.Get(g));
        ++n;
    }
    auto t1 = std::make_unique<THeaderTemplate>();
    t1->Name = QStringLiteral("Oak, Franconia");
    t1->NameValues = {QStringLiteral("SPECIES=QUPE"), QString(), QStringLiteral("PITH=+")};
    g.HeaderTemplateCatalog.push_back(std::move(t1));
    auto t2 = std::make_unique<THeaderTemplate>();
    t2->Name = QStringLiteral("Empty");
    g.HeaderTemplateCatalog.push_back(std::move(t2));
    g.Settings.AutoCGMV = true;
    save();

    g.reset();
    EXPECT_EQ(load(), 0);
    n = 0;
    for (const TSettingEntry &e : GlobalSettingEntries())
        EXPECT_EQ(e.Get(g), written[size_t(n++)]) << e.Name.toStdString();
    ASSERT_EQ(g.HeaderTemplateCatalog.size(), 2u);
    EXPECT_EQ(g.HeaderTemplateCatalog[0]->Name, QStringLiteral("Oak, Franconia"));
    EXPECT_EQ(g.HeaderTemplateCatalog[0]->NameValues,
              QStringList({QStringLiteral("SPECIES=QUPE"), QString(), QStringLiteral("PITH=+")}));
    EXPECT_TRUE(g.HeaderTemplateCatalog[1]->NameValues.isEmpty());
    // Chosen anew in every run, and the build is always this program's.
    EXPECT_FALSE(g.Settings.AutoCGMV);
    EXPECT_EQ(storedText(QStringLiteral("LastRunBuild")), QString::number(g.ProgramBuild));
    // Booleans are stored as 1 and 0.
    EXPECT_EQ(storedText(QStringLiteral("UseYearZero")), QStringLiteral("1"));
}

TEST_F(SettingsTest, ValueNamesIgnoreLetterCase)
{
    writeFile(m_path, "[General]\nTHREADMAXCOUNT=7\nuseyearzero=1\ncolor3=255\n"
                      "multisyncthresholdbp=4.25\n\n[histlist]\nItem0=/tmp/a.d4p\n");
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(Globals().Settings.ThreadMaxCount, 7);
    EXPECT_TRUE(Globals().Settings.UseYearZero);
    EXPECT_EQ(Globals().ProgramColors[3], 255);
    EXPECT_DOUBLE_EQ(Globals().MultiSyncThresholdSet.Thres_TTestBP, 4.25);

    Globals().Settings.ThreadMaxCount = 9;
    save();
    // The stored spelling is kept; no second value appears beside it.
    const QByteArray ini = fileBytes(m_path);
    EXPECT_TRUE(ini.contains("THREADMAXCOUNT=9"));
    EXPECT_FALSE(ini.contains("ThreadMaxCount"));

    TExtRegistry store(m_path);
    ASSERT_TRUE(store.OpenKey(QStringLiteral("HistList"), false));
    EXPECT_EQ(store.ReadString(QStringLiteral("ITEM0"), QString()), QStringLiteral("/tmp/a.d4p"));
    EXPECT_FALSE(store.OpenKey(QStringLiteral("QuadraCheck"), false));
}

// A value of the wrong kind costs that value alone: it is logged, takes its default, and
// stays in the store until the program has a value of its own for it.
TEST_F(SettingsTest, BrokenValueCostsOnlyItself)
{
    writeFile(m_path, "[General]\nThreadMaxCount=many\nSyncTop=77\nColor3=green\n"
                      "ThresholdBP=3.5.1\nUseYearZero=perhaps\nThresholdGl=\"80,5\"\n"
                      "LastNewMeanvalue=nan\nSyncHeight=321\n");
    EXPECT_EQ(load(), 5);
    TGlobals &g = Globals();
    EXPECT_EQ(g.Settings.ThreadMaxCount, 4);
    EXPECT_EQ(g.ProgramColors[3], TGlobals::defaultProgramColors()[3]);
    EXPECT_DOUBLE_EQ(g.SyncThresholdSet.Thres_TTestBP, 3.5);
    EXPECT_FALSE(g.Settings.UseYearZero);
    EXPECT_DOUBLE_EQ(g.Settings.LastNewMeanvalue, 100);
    // The readable values around them come in, a decimal comma included.
    EXPECT_EQ(g.Settings.SyncTop, 77);
    EXPECT_EQ(g.Settings.SyncHeight, 321);
    EXPECT_DOUBLE_EQ(g.SyncThresholdSet.Thres_GL, 80.5);
    ASSERT_EQ(m_errors.size(), 5);
    EXPECT_EQ(m_errors.filter(QStringLiteral("\"ThreadMaxCount\"")).size(), 1);

    save();
    EXPECT_EQ(storedText(QStringLiteral("ThreadMaxCount")), QStringLiteral("many"));
    EXPECT_EQ(storedText(QStringLiteral("Color3")), QStringLiteral("green"));
    EXPECT_EQ(storedText(QStringLiteral("SyncTop")), QStringLiteral("77"));

    // Once the user picks a value, it replaces the broken one.
    g.Settings.ThreadMaxCount = 6;
    save();
    EXPECT_EQ(storedText(QStringLiteral("ThreadMaxCount")), QStringLiteral("6"));
    EXPECT_EQ(storedText(QStringLiteral("UseYearZero")), QStringLiteral("perhaps"));
}

// A file that cannot be parsed as a whole is copied aside before it is ever rewritten.
TEST_F(SettingsTest, DamagedFileIsKeptAside)
{
    const QByteArray damaged("[General\nSyncTop=77\n\x01\x02\xff garbage\n=\n");
    writeFile(m_path, damaged);
    EXPECT_GE(load(), 1);
    EXPECT_EQ(Globals().Settings.SyncTop, 77);
    ASSERT_EQ(m_errors.size(), 1);
    const QStringList copies =
        QDir(m_dir.path()).entryList({QStringLiteral("DORVA5.ini.*.unreadable")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(fileBytes(m_dir.filePath(copies[0])), damaged);
    EXPECT_TRUE(m_errors[0].contains(copies[0]));
    save();
    EXPECT_EQ(fileBytes(m_dir.filePath(copies[0])), damaged);
}

TEST_F(SettingsTest, HeaderTemplatesFollowTheirCount)
{
    writeFile(m_path, "[General]\nHeaderTemplateCount=2\n"
                      "HeaderTemplateName0=Oak\nHeaderTemplate0=SPECIES=QUPE\\r\\nPITH=+\n"
                      "HeaderTemplateName1=Fir\nHeaderTemplate1=SPECIES=ABAL\n"
                      "HeaderTemplateName2=Beech\nHeaderTemplate2=SPECIES=FASY\n");
    load();
    TGlobals &g = Globals();
    ASSERT_EQ(g.HeaderTemplateCatalog.size(), 2u);
    EXPECT_EQ(g.HeaderTemplateCatalog[0]->NameValues,
              QStringList({QStringLiteral("SPECIES=QUPE"), QStringLiteral("PITH=+")}));
    EXPECT_EQ(g.HeaderTemplateCatalog[1]->Name, QStringLiteral("Fir"));

    // Shrinking the catalogue leaves the templates beyond it in the store, unread.
    g.HeaderTemplateCatalog.pop_back();
    save();
    EXPECT_EQ(storedText(QStringLiteral("HeaderTemplateCount")), QStringLiteral("1"));
    EXPECT_EQ(storedText(QStringLiteral("HeaderTemplateName2")), QStringLiteral("Beech"));
    load();
    EXPECT_EQ(g.HeaderTemplateCatalog.size(), 1u);
}

TEST_F(SettingsTest, ImpossibleTemplateCountsAreBounded)
{
    const std::pair<const char *, size_t> cases[] = {
        {"HeaderTemplateCount=-5\n", 0},
        {"HeaderTemplateCount=2000000000\nHeaderTemplateName0=Oak\n", 2},
    };
    for (const auto &[ini, expected] : cases) {
        writeFile(m_path, QByteArray("[General]\n") + ini);
        load();
        EXPECT_EQ(Globals().HeaderTemplateCatalog.size(), expected) << ini;
    }
}

TEST_F(SettingsTest, PasswordsNeverReachTheFile)
{
    writeFile(m_path, "[General]\nTellervoPassword=c2VjcmV0\nSyncTop=5\n");
    load();
    TGlobals &g = Globals();
    EXPECT_TRUE(g.Settings.TellervoPassword.isEmpty());
    g.Settings.TellervoPassword = QStringLiteral("Kiefer-2024");
    g.Settings.TellervoProxyPassword = QStringLiteral("proxy-pw");
    g.Settings.TellervoUsername = QStringLiteral("dendro");
    save();
    const QByteArray ini = fileBytes(m_path);
    EXPECT_FALSE(ini.contains("Kiefer"));
    EXPECT_FALSE(ini.contains(QByteArray("Kiefer-2024").toBase64()));
    EXPECT_FALSE(ini.contains("proxy-pw"));
    EXPECT_FALSE(ini.contains(QByteArray("proxy-pw").toBase64()));
    EXPECT_FALSE(ini.contains("c2VjcmV0"));
    EXPECT_FALSE(ini.toLower().contains("password"));
    EXPECT_TRUE(ini.contains("TellervoUsername=dendro"));
    // Kept for the rest of the run.
    EXPECT_EQ(g.Settings.TellervoPassword, QStringLiteral("Kiefer-2024"));
}

TEST_F(SettingsTest, GraphFontsMustBeInstalled)
{
    const QString font = installedFont();
    writeFile(m_path, QStringLiteral("[General]\nDraw_FontName=No Such Font 123\nCS_FontName=%1\n")
                          .arg(font)
                          .toUtf8());
    load();
    EXPECT_EQ(Globals().Settings.Draw_FontName, QStringLiteral("Arial"));
    EXPECT_EQ(Globals().Settings.CS_FontName, font);
}

TEST_F(SettingsTest, ResetMakesTheNextStartAFirstStart)
{
    // The program's own store in the user's config folder (a temporary HOME here).
    TGlobals &g = Globals();
    LoadProgramSettings();
    g.Settings.SyncTop = 123;
    g.ProgramColors[0] = 4242;
    ASSERT_TRUE(SaveProgramSettings());
    {
        TExtRegistry store;
        ASSERT_TRUE(store.OpenKey(QStringLiteral("HistList"), true));
        store.WriteString(QStringLiteral("Item0"), QStringLiteral("/tmp/a.d4p"));
        ASSERT_TRUE(store.Flush());
        EXPECT_TRUE(store.fileName().endsWith(QLatin1String("QUILMET/DORVA5.ini")));
        EXPECT_TRUE(QFile::exists(store.fileName()));
    }
    g.reset();
    LoadProgramSettings();
    EXPECT_EQ(g.Settings.SyncTop, 123);
    EXPECT_EQ(g.ProgramColors[0], 4242);

    DeleteAllSettings();
    g.reset();
    EXPECT_EQ(LoadProgramSettings(), 0);
    EXPECT_EQ(g.Settings.SyncTop, 100);
    EXPECT_EQ(g.ProgramColors[0], 0);
    TExtRegistry store;
    EXPECT_FALSE(store.KeyExists(QStringLiteral("HistList")));
    EXPECT_TRUE(store.GetValueNames().isEmpty());
}

// Stored numbers that would hang or crash the program later are clamped where they are
// used; the stored value itself is kept.
TEST(GlobalSettingsAccessors, UnsafeNumbersAreClamped)
{
    TGlobalSettings s;
    s.ThreadMaxCount = -3;
    s.ThreadPriority = 9;
    s.RepeatSampleScrollInterval = 0;
    s.BackupTimer = 1000000;
    s.TellervoConnectionTimeout = 0;
    s.TellervoProxyPort = 70000;
    s.QRVRewire_TCPPort = -1;
    s.QRVDPI = 0;
    s.SlotTest = 5;
    s.AntiAliasing = -1;
    s.DefaultMeanvalueType = 0;
    s.CS_FontSize = 0;
    EXPECT_EQ(s.clampedThreadMaxCount(), 0);
    EXPECT_EQ(s.clampedThreadPriority(), 5);
    EXPECT_GE(s.clampedRepeatSampleScrollInterval(), 20);
    EXPECT_GT(s.backupIntervalMs(), 0);
    EXPECT_GT(s.clampedTellervoConnectionTimeout(), 0);
    EXPECT_EQ(s.clampedTellervoProxyPort(), 80);
    EXPECT_EQ(s.clampedQRVRewireTCPPort(), 13000);
    EXPECT_EQ(s.clampedQRVDPI(), 1200);
    EXPECT_EQ(s.clampedSlotTest(), 2);
    EXPECT_EQ(s.clampedAntiAliasing(), 0);
    EXPECT_EQ(s.clampedDefaultMeanvalueType(), 1);
    EXPECT_EQ(s.clampedCSFontSize(), 1);
    EXPECT_EQ(s.ThreadMaxCount, -3);

    s.BackupTimer = -5;
    EXPECT_EQ(s.backupIntervalMs(), 0);
    s.BackupTimer = 15;
    EXPECT_EQ(s.backupIntervalMs(), 15 * 60000);
}
