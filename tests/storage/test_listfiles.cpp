#include "model/globals.h"
#include "storage/listfiles.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString fixture(const char *name)
{
    return QDir(testsupport::testDataDir())
        .filePath(QStringLiteral("lists/") + QLatin1String(name));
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

std::unique_ptr<TSpecies> species(const QString &name, const QString &longName, int id, int cdi)
{
    auto s = std::make_unique<TSpecies>();
    s->ShortName = name;
    s->LongName = longName;
    s->Standard = QStringLiteral("ITRDB");
    s->StandardID = id;
    s->CDI = cdi;
    return s;
}

std::unique_ptr<TLocation> location(const QString &name, double lat, double lng)
{
    auto l = std::make_unique<TLocation>();
    l->DisplayName = name;
    l->Address1 = QStringLiteral("Am Hang 3");
    l->Address3 = QStringLiteral("Österreich");
    l->Comment = QStringLiteral("<Plot 7> & \"Süd\"");
    l->Lat = lat;
    l->Lng = lng;
    return l;
}

class ListFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Globals().reset();
    }
    void TearDown() override
    {
        Globals().reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ListFilesTest, LoadsASpeciesList)
{
    TGlobals &g = Globals();
    g.SpeciesCatalogModified = true;
    EXPECT_EQ(LoadSpeciesList(fixture("species.xml")), 9);
    EXPECT_FALSE(g.SpeciesCatalogModified);
    const TSpecies &fasy = *g.SpeciesCatalog[1];
    EXPECT_EQ(fasy.ShortName, QStringLiteral("FASY"));
    EXPECT_EQ(fasy.LongName, QStringLiteral("Fagus sylvatica"));
    EXPECT_EQ(fasy.Standard, QStringLiteral("ITRDB"));
    EXPECT_EQ(fasy.StandardID, 2);
    EXPECT_EQ(fasy.CDI, 3);
    // An entry without a long name and a CDI.
    const TSpecies &qusp = *g.SpeciesCatalog[7];
    EXPECT_EQ(qusp.ShortName, QStringLiteral("QUSP"));
    EXPECT_TRUE(qusp.LongName.isEmpty());
    EXPECT_EQ(qusp.CDI, 0);
    EXPECT_EQ(g.SpeciesCatalog[8]->LongName, QStringLiteral("Ulmus glabra (Bergulme)"));
}

TEST_F(ListFilesTest, LoadsALocationListInEitherDecimalSeparator)
{
    TGlobals &g = Globals();
    EXPECT_EQ(LoadLocationList(fixture("locations.xml")), 3);
    const TLocation &a = *g.LocationCatalog[0];
    EXPECT_EQ(a.DisplayName, QStringLiteral("Hohenheim Forst"));
    EXPECT_EQ(a.Address2, QStringLiteral("70599 Stuttgart"));
    EXPECT_EQ(a.Comment, QStringLiteral("Eichen-Altbestand & Buchen"));
    EXPECT_DOUBLE_EQ(a.Lat, 48.7117);
    EXPECT_DOUBLE_EQ(a.Lng, 9.2136);
    const TLocation &b = *g.LocationCatalog[1];
    EXPECT_EQ(b.DisplayName, QStringLiteral("Lötschental"));
    EXPECT_DOUBLE_EQ(b.Lat, 46.4203);
    EXPECT_DOUBLE_EQ(b.Lng, 7.8194);
    EXPECT_TRUE(b.Comment.isEmpty());
    // A coordinate that is no number reads as 0.
    EXPECT_EQ(g.LocationCatalog[2]->Lat, 0);
    EXPECT_DOUBLE_EQ(g.LocationCatalog[2]->Lng, -0.125);
}

TEST_F(ListFilesTest, LoadsAKeyFieldList)
{
    TGlobals &g = Globals();
    EXPECT_EQ(LoadKeyfieldList(fixture("keys.xml")), 6);
    const std::pair<const char *, int> expected[] = {
        {"Species", 1},  {"Bark", 3},   {"SapwoodRings", 2},
        {"Location", 1}, {"Client", 1}, {"Pith", 1}, // missing, no number, unknown: text
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(g.KeyfieldCatalog[i]->Name, QLatin1String(expected[i].first));
        EXPECT_EQ(g.KeyfieldCatalog[i]->AType, expected[i].second) << expected[i].first;
    }
}

TEST_F(ListFilesTest, ListsSurviveARoundTrip)
{
    TGlobals &g = Globals();
    g.SpeciesCatalog.push_back(
        species(QStringLiteral("QUPE"), QStringLiteral("Quercus petraea"), 6, 2));
    g.SpeciesCatalog.push_back(species(QStringLiteral("Ä&<x>"), QString(), -1, 0));
    g.LocationCatalog.push_back(location(QStringLiteral("Wienerwald"), 48.2082, -16.3738));
    g.LocationCatalog.push_back(location(QStringLiteral("Null"), 0, 1e-7));
    auto key = std::make_unique<THeaderProperty>();
    key->Name = QStringLiteral("Sapwood \"estimated\"");
    key->AType = 2;
    g.KeyfieldCatalog.push_back(std::move(key));
    g.SpeciesCatalogModified = g.LocationCatalogModified = g.KeyfieldCatalogModified = true;

    ASSERT_EQ(SaveSpeciesList(path("s.xml"), g.SpeciesCatalog, ListFileFormat::Xml), 0);
    ASSERT_EQ(SaveLocationList(path("l.xml"), g.LocationCatalog, ListFileFormat::Xml), 0);
    ASSERT_EQ(SaveKeyfieldList(path("k.xml"), g.KeyfieldCatalog), 0);
    EXPECT_FALSE(g.SpeciesCatalogModified || g.LocationCatalogModified ||
                 g.KeyfieldCatalogModified);

    g.reset();
    ASSERT_EQ(LoadSpeciesList(path("s.xml")), 2);
    ASSERT_EQ(LoadLocationList(path("l.xml")), 2);
    ASSERT_EQ(LoadKeyfieldList(path("k.xml")), 1);
    EXPECT_EQ(g.SpeciesCatalog[0]->LongName, QStringLiteral("Quercus petraea"));
    EXPECT_EQ(g.SpeciesCatalog[0]->CDI, 2);
    EXPECT_EQ(g.SpeciesCatalog[1]->ShortName, QStringLiteral("Ä&<x>"));
    EXPECT_EQ(g.SpeciesCatalog[1]->StandardID, -1);
    EXPECT_EQ(g.LocationCatalog[0]->Comment, QStringLiteral("<Plot 7> & \"Süd\""));
    EXPECT_EQ(g.LocationCatalog[0]->Address3, QStringLiteral("Österreich"));
    EXPECT_DOUBLE_EQ(g.LocationCatalog[0]->Lat, 48.2082);
    EXPECT_DOUBLE_EQ(g.LocationCatalog[0]->Lng, -16.3738);
    EXPECT_DOUBLE_EQ(g.LocationCatalog[1]->Lng, 1e-7);
    EXPECT_EQ(g.KeyfieldCatalog[0]->Name, QStringLiteral("Sapwood \"estimated\""));
    EXPECT_EQ(g.KeyfieldCatalog[0]->AType, 2);
}

TEST_F(ListFilesTest, WritesCompactNumberedXml)
{
    TSpeciesList list;
    list.push_back(species(QStringLiteral("ABAL"), QStringLiteral("Abies alba"), 1, 0));
    ASSERT_EQ(SaveSpeciesList(path("s.xml"), list, ListFileFormat::Xml), 0);
    EXPECT_EQ(fileBytes(path("s.xml")).toStdString(),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><LIST_OF_SPECIES><SPECIES>"
                          "<NUMBER>1</NUMBER><NAME>ABAL</NAME><LONGNAME>Abies alba</LONGNAME>"
                          "<STANDARD>ITRDB</STANDARD><STANDARDID>1</STANDARDID><CDI>0</CDI>"
                          "</SPECIES></LIST_OF_SPECIES>"));
    TKeyfieldList keys;
    keys.push_back(std::make_unique<THeaderProperty>());
    keys[0]->Name = QStringLiteral("Bark");
    keys[0]->AType = 3;
    ASSERT_EQ(SaveKeyfieldList(path("k.xml"), keys), 0);
    EXPECT_EQ(fileBytes(path("k.xml")).toStdString(),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><HEADER_PROPERTIES>"
                          "<PROPERTY Name=\"Bark\" Type=\"3\"/></HEADER_PROPERTIES>"));
}

// Reals in the files use the user's decimal separator; reading takes either.
TEST_F(ListFilesTest, CoordinatesUseTheUsersDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TLocationList list;
    list.push_back(location(QStringLiteral("Harz"), 51.75, 10.5));
    ASSERT_EQ(SaveLocationList(path("l.xml"), list, ListFileFormat::Xml), 0);
    EXPECT_TRUE(fileBytes(path("l.xml")).contains("<LATITUDE>51,75</LATITUDE>"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(LoadLocationList(path("l.xml")), 1);
    EXPECT_DOUBLE_EQ(Globals().LocationCatalog[0]->Lat, 51.75);
}

TEST_F(ListFilesTest, ExportsText)
{
    TSpeciesList sp;
    sp.push_back(species(QStringLiteral("QUPE"), QStringLiteral("Traubeneiche"), 6, 2));
    sp.push_back(species(QStringLiteral("ABAL"), QString(), 1, 0));
    TLocationList loc;
    loc.push_back(location(QStringLiteral("Wald"), 47.5, 8.25));
    loc[0]->Comment = QStringLiteral("süd");

    ASSERT_EQ(SaveSpeciesList(path("s.txt"), sp, ListFileFormat::TabSeparated), 0);
    EXPECT_EQ(fileBytes(path("s.txt")),
              QByteArray("QUPE\tTraubeneiche\tITRDB\t6\r\nABAL\t\tITRDB\t1\r\n"));
    ASSERT_EQ(SaveSpeciesList(path("s.csv"), sp, ListFileFormat::CommaSeparated), 0);
    EXPECT_EQ(fileBytes(path("s.csv")),
              QByteArray("QUPE,Traubeneiche,ITRDB,6\r\nABAL,,ITRDB,1\r\n"));
    ASSERT_EQ(SaveLocationList(path("l.txt"), loc, ListFileFormat::TabSeparated), 0);
    // Single-byte code page: the "ü" is one byte.
    EXPECT_EQ(fileBytes(path("l.txt")), QByteArray("Wald\tAm Hang 3\t\t\xD6sterreich\ts\xFC"
                                                   "d\t47.5\t8.25\r\n"));
    ASSERT_EQ(SaveLocationList(path("l.csv"), loc, ListFileFormat::CommaSeparated), 0);
    EXPECT_TRUE(fileBytes(path("l.csv")).startsWith("Wald,Am Hang 3,,"));

    QString message;
    EXPECT_EQ(SaveSpeciesList(path("s.x"), sp, 4, &message), -1);
    EXPECT_EQ(SaveLocationList(path("l.x"), loc, 0, &message), -1);
    EXPECT_FALSE(QFile::exists(path("s.x")) || QFile::exists(path("l.x")));
}

// A file that cannot be loaded leaves the list as it was and says why, naming the file.
TEST_F(ListFilesTest, ABadFileLeavesTheListUntouched)
{
    writeFile(path("empty.xml"), QByteArray());
    writeFile(path("trailing.xml"), fileBytes(fixture("species.xml")) + "<SPECIES>");
    writeFile(path("entities.xml"),
              "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
              "<LIST_OF_SPECIES><SPECIES><NAME>&e;</NAME></SPECIES></LIST_OF_SPECIES>");
    QDir().mkpath(path("folder.xml"));
    using Loader = std::function<int(const QString &, QString *)>;
    const Loader speciesLoader = LoadSpeciesList;
    const Loader keyLoader = LoadKeyfieldList;
    const struct
    {
        QString file;
        Loader load;
        const char *reason;
    } cases[] = {
        {path("missing.xml"), speciesLoader, "does not exist"},
        {path("folder.xml"), speciesLoader, "does not exist"},
        {fixture("locations.xml"), speciesLoader, "LIST_OF_LOCATIONS"},
        {fixture("species.xml"), keyLoader, "LIST_OF_SPECIES"},
        {fixture("species_broken.xml"), speciesLoader, "line"},
        {fixture("species_bad_id.xml"), speciesLoader, "zwei"},
        {path("empty.xml"), speciesLoader, "line"},
        {path("trailing.xml"), speciesLoader, "line"},
    };
    TGlobals &g = Globals();
    // An external entity is never fetched: the name stays empty.
    ASSERT_EQ(LoadSpeciesList(path("entities.xml")), 1);
    EXPECT_TRUE(g.SpeciesCatalog[0]->ShortName.isEmpty());
    for (const auto &c : cases) {
        g.SpeciesCatalog.clear();
        g.SpeciesCatalog.push_back(species(QStringLiteral("PCAB"), QString(), 4, 0));
        g.KeyfieldCatalog.clear();
        g.KeyfieldCatalog.push_back(std::make_unique<THeaderProperty>());
        g.SpeciesCatalogModified = g.KeyfieldCatalogModified = true;
        QString message;
        EXPECT_EQ(c.load(c.file, &message), -1) << c.file.toStdString();
        ASSERT_EQ(g.SpeciesCatalog.size(), 1u) << c.file.toStdString();
        EXPECT_EQ(g.SpeciesCatalog[0]->ShortName, QStringLiteral("PCAB"));
        EXPECT_EQ(g.KeyfieldCatalog.size(), 1u);
        EXPECT_TRUE(g.SpeciesCatalogModified && g.KeyfieldCatalogModified);
        EXPECT_TRUE(message.contains(c.file)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << message.toStdString();
    }
}

TEST_F(ListFilesTest, AFailedWriteKeepsTheOldFile)
{
    TSpeciesList list;
    list.push_back(species(QStringLiteral("ABAL"), QString(), 1, 0));
    QString message;
    const QString target = path("no/such/folder/s.xml");
    EXPECT_EQ(SaveSpeciesList(target, list, ListFileFormat::Xml, &message), -1);
    EXPECT_TRUE(message.contains(target)) << message.toStdString();

    // Writing over an existing file goes through a temporary file, so a read-only folder
    // refuses the save and the old list stays whole.
    QDir().mkpath(path("ro"));
    const QString old = path("ro/s.xml");
    writeFile(old, "old list");
    QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::ExeOwner);
    const bool writable = QFileInfo(path("ro")).isWritable(); // root ignores permissions
    if (!writable) {
        EXPECT_EQ(SaveSpeciesList(old, list, ListFileFormat::Xml, &message), -1);
        EXPECT_EQ(fileBytes(old), QByteArray("old list"));
    }
    QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
