#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/windowinterfaces.h"
#include "stats/ewlwseries.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A record measured with earlywood and latewood: rings of (earlywood, latewood) widths,
// kept as the total width with the ratio EW/LW; (0, 0) is a missing ring.
std::unique_ptr<TRecord> measured(const QString &key,
                                  const std::vector<std::pair<double, double>> &rings)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = key;
    r->GUID = QStringLiteral("{G-") + key + QStringLiteral("}");
    for (const auto &[ew, lw] : rings) {
        const bool missing = ew == 0 || lw == 0;
        r->DData()->appendRing(missing ? 0 : ew + lw, 1, 0, missing ? 0 : ew / lw);
    }
    r->DData()->Offset = 1900;
    r->DData()->Descriptor = QStringLiteral("Original Data");
    return r;
}

std::vector<double> dataOf(const TRecord *r, int version = -1)
{
    return (version < 0 ? r->DData() : r->version(version))->Data.values();
}

void expectValues(const std::vector<double> &got, const std::vector<double> &expected,
                  const char *what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9) << what << ", ring " << i;
}

// The project window of a small project, as the derivation sees one.
class ProjectWindowStub : public QObject, public IProjectWindow
{
public:
    ProjectWindowStub() { project.Form = this; }
    TProject project;
    int updates = 0;
    int treeChanges = 0;
    bool changed = false;

    TRecord *add(std::unique_ptr<TRecord> r, TTreeNode *under = nullptr)
    {
        TRecord *raw = r.get();
        project.Tree().AddItem(under, std::move(r));
        project.RecordList.append(raw);
        return raw;
    }
    // A copy as a tool window's list holds it.
    std::unique_ptr<TRecord> copyOf(TRecord *original)
    {
        auto copy = std::make_unique<TRecord>();
        AssignRecord(original, copy.get());
        copy->CopiedFrom = original;
        copy->Project = this;
        return copy;
    }

    void UpdateAll() override { ++updates; }
    void MakeVisible(TRecord *) override {}
    bool followSample() const override { return false; }
    void showSampleDate(int) override {}
    void syncClearSample() override {}
    void syncClearReference() override {}
    void sendRefSamNotice() override {}
    void moveRecordTo(TRecord *, int) override {}
    bool isCheckedMember(const TRecord *) const override { return false; }
    TProject *Project() const override { return const_cast<TProject *>(&project); }
    IRecordManager *recordManager() const override { return nullptr; }
    void Draw() override {}
    void projectChanged(const TProjectChange &) override { changed = true; }
    TTreeNode *AddItem(TTreeNode *at, std::unique_ptr<TRecord> record, bool) override
    {
        TRecord *raw = record.get();
        TTreeNode *node = project.Tree().AddItem(at, std::move(record));
        project.RecordList.append(raw);
        return node;
    }
    void announceTreeChange() override { ++treeChanges; }
};

QStringList childCodes(const TTreeNode *parent)
{
    QStringList codes;
    for (const auto &c : parent->children())
        if (const TRecord *r = GetNodeObjectAs<TRecord>(c.get()))
            codes << r->Keycode;
    return codes;
}

TEWLWOptions optionsFor(std::initializer_list<TEWLWKind> kinds)
{
    TEWLWOptions o;
    o.identification = {QStringLiteral("Earlywood"), QStringLiteral("Latewood"),
                        QStringLiteral("EW/LW Factor"), QStringLiteral("LW/EW Factor")};
    for (TEWLWKind k : kinds)
        o.create[size_t(int(k) - 1)] = true;
    return o;
}

} // namespace

class EarlywoodLatewood : public ::testing::Test
{
protected:
    void SetUp() override { Globals().reset(); }
};

// Each kind on rings of known parts, against hand-computed values; a missing ring stays
// missing in every kind.
TEST_F(EarlywoodLatewood, DerivedSeries)
{
    // Rings (EW, LW): (40, 10), (30, 30), missing, (12, 36).
    const std::vector<std::pair<double, double>> rings{{40, 10}, {30, 30}, {0, 0}, {12, 36}};
    struct Case
    {
        TEWLWKind kind;
        TEWLWWeights weights;
        std::vector<double> expected;
    };
    const std::vector<Case> cases{
        {TEWLWKind::Earlywood, {}, {40, 30, 0, 12}},
        {TEWLWKind::Latewood, {}, {10, 30, 0, 36}},
        // 100 · e / l, and its reciprocal times 10000.
        {TEWLWKind::EWLWFactor, {}, {400, 100, 0, 100.0 / 3}},
        {TEWLWKind::LWEWFactor, {}, {25, 100, 0, 300}},
        // lw · (ew · e / l) · 100 and ew · (lw · l / e) · 100 with ew 2, lw 0.5.
        {TEWLWKind::EWLWFactor, {2, 0.5}, {400, 100, 0, 100.0 / 3}},
        {TEWLWKind::LWEWFactor, {2, 0.5}, {25, 100, 0, 300}},
        {TEWLWKind::EWLWFactor, {1.5, 1}, {600, 150, 0, 50}},
    };
    for (const Case &c : cases) {
        auto r = measured("A", rings);
        ASSERT_TRUE(DeriveSeries(r.get(), c.kind, c.weights)) << EWLWKindName(c.kind).toStdString();
        expectValues(dataOf(r.get()), c.expected, EWLWKindName(c.kind).toUtf8().constData());
        EXPECT_EQ(r->DData()->BackupData.values(), dataOf(r.get()));
        EXPECT_EQ(r->DData()->LateWood.values(), (std::vector<double>{0, 0, 0, 0}));
        EXPECT_EQ(r->DData()->DataLength, 3); // the missing ring is not counted as data
    }
}

// A ring with a width that cannot be split fails the derivation and leaves the version
// as it was; so does a weight that would make measured rings read as missing.
TEST_F(EarlywoodLatewood, RingsThatCannotBeSplit)
{
    struct Case
    {
        const char *name;
        std::vector<double> widths;
        std::vector<double> lateWood;
        TEWLWKind kind;
        TEWLWWeights weights;
    };
    const std::vector<Case> cases{
        {"width without late-wood value", {50, 60}, {4, 0}, TEWLWKind::Earlywood, {}},
        {"negative late-wood value", {50, 60}, {4, -2}, TEWLWKind::Latewood, {}},
        {"negative width", {-50, 60}, {4, 2}, TEWLWKind::Earlywood, {}},
        {"only missing rings", {0, 0}, {0, 0}, TEWLWKind::Earlywood, {}},
        {"weight 0", {50, 60}, {4, 2}, TEWLWKind::EWLWFactor, {0, 1}},
        // The earlywood part underflows: e is 0 and cannot be divided by.
        {"vanishing earlywood", {50, 60}, {1e-320, 2}, TEWLWKind::LWEWFactor, {}},
    };
    for (const Case &c : cases) {
        TRecord r;
        for (size_t i = 0; i < c.widths.size(); ++i)
            r.DData()->appendRing(c.widths[i], 1, 0, c.lateWood[i]);
        EXPECT_FALSE(DeriveSeries(&r, c.kind, c.weights)) << c.name;
        EXPECT_EQ(dataOf(&r), c.widths) << c.name;
        EXPECT_EQ(r.DData()->LateWood.values(), c.lateWood) << c.name;
    }

    auto ok = measured("A", {{40, 10}, {0, 0}});
    EXPECT_TRUE(HasEWLWData(ok.get()));
    TRecord none;
    none.DData()->appendRing(50, 1, 0, 0);
    EXPECT_FALSE(HasEWLWData(&none));
    TRecord empty;
    EXPECT_FALSE(HasEWLWData(&empty));
}

// "New version copy": each kind becomes a version of the original, derived from the
// version active at the start, which stays active; a failed kind leaves no version.
TEST_F(EarlywoodLatewood, NewVersionCopies)
{
    ProjectWindowStub window;
    TRecord *a = window.add(measured("A", {{40, 10}, {30, 30}}));
    a->addVersion(QStringLiteral("Other"));
    a->ActiveData = 0;
    TRecord *noInfo = window.add(std::make_unique<TRecord>());
    noInfo->Keycode = QStringLiteral("B");
    noInfo->DData()->appendRing(50, 1, 0, 0);

    auto copyA = window.copyOf(a);
    auto copyB = window.copyOf(noInfo);
    QList<TLogMessage> log;
    TEWLWOptions o = optionsFor({TEWLWKind::Earlywood, TEWLWKind::LWEWFactor});
    const auto changed = DeriveEWLWSeries({copyA.get(), copyB.get()}, o,
                                          [&log](const TLogMessage &m) { log.append(m); });
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(window.changed);

    ASSERT_EQ(a->versionCount(), 4);
    EXPECT_EQ(a->ActiveData, 0);
    EXPECT_EQ(dataOf(a, 0), (std::vector<double>{50, 60}));
    EXPECT_EQ(a->version(2)->Descriptor, "Earlywood");
    expectValues(dataOf(a, 2), {40, 30}, "earlywood version");
    EXPECT_EQ(a->version(3)->Descriptor, "LW/EW Factor");
    expectValues(dataOf(a, 3), {25, 100}, "factor version");
    EXPECT_EQ(noInfo->versionCount(), 1);
    EXPECT_EQ(noInfo->ActiveData, 0);

    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[0].AType, 2);
    EXPECT_EQ(log[0].AAction, "A");
    EXPECT_EQ(log[0].AMessage, "EW Series: Ok");
    EXPECT_EQ(log[1].AMessage, "LW/EW Factor Series: Ok");
    EXPECT_EQ(log[2].AType, 0);
    EXPECT_EQ(log[2].AAction, "B");
    EXPECT_EQ(log[2].AMessage,
              "Record does not contain EW/LW information and cannot be processed!");
    EXPECT_EQ(log[3].AMessage, "EW Series: Error deriving series. Check raw data!");
    EXPECT_EQ(log[4].AMessage, "LW/EW Factor Series: Error deriving series. Check raw data!");
}

// "New record": each kind becomes a record of its own right after the original, with its
// own GUID and the identification as prefix and/or suffix of its key code.
TEST_F(EarlywoodLatewood, NewRecords)
{
    ProjectWindowStub window;
    TRecord *a = window.add(measured("A", {{40, 10}, {0, 0}, {30, 30}}));
    window.add(measured("Z", {{1, 1}}));
    auto copy = window.copyOf(a);
    QList<TLogMessage> log;
    TEWLWOptions o = optionsFor({TEWLWKind::Latewood, TEWLWKind::EWLWFactor});
    o.newRecord = true;
    o.prefix = true;
    o.suffix = true;
    DeriveEWLWSeries({copy.get()}, o, [&log](const TLogMessage &m) { log.append(m); });

    EXPECT_EQ(childCodes(window.project.Tree().root()),
              (QStringList{"A", "LatewoodALatewood", "EW/LW FactorAEW/LW Factor", "Z"}));
    EXPECT_EQ(window.treeChanges, 1);
    const TRecord *lw = GetNodeObjectAs<TRecord>(window.project.Tree().root()->child(1));
    expectValues(dataOf(lw), {10, 0, 30}, "latewood record");
    EXPECT_EQ(lw->DData()->Descriptor, "Latewood");
    EXPECT_NE(lw->GUID, a->GUID);
    EXPECT_TRUE(window.project.Tree().root()->child(1)->hasCheckBox);
    EXPECT_FALSE(window.project.Tree().root()->child(1)->checked);
    EXPECT_EQ(dataOf(a), (std::vector<double>{50, 0, 60}));
    EXPECT_EQ(log.size(), 2);

    // Only the suffix (the default), and nothing chosen at all.
    o = optionsFor({TEWLWKind::Earlywood});
    o.newRecord = true;
    log.clear();
    DeriveEWLWSeries({copy.get()}, o, [&log](const TLogMessage &m) { log.append(m); });
    EXPECT_EQ(childCodes(window.project.Tree().root()).at(1), "AEarlywood");
    log.clear();
    DeriveEWLWSeries({copy.get()}, optionsFor({}), [&log](const TLogMessage &m) { log.append(m); });
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].AType, 1);
    EXPECT_EQ(log[0].AMessage, "Nothing to do. Please select an action and try again!");
}

// A copy whose original was deleted, or whose project window is gone, touches nothing.
TEST_F(EarlywoodLatewood, OriginalGone)
{
    auto window = std::make_unique<ProjectWindowStub>();
    TRecord *a = window->add(measured("A", {{40, 10}}));
    auto copy = window->copyOf(a);
    EXPECT_EQ(OriginalOfCopy(copy.get()).record, a);
    window->project.Tree().ClearProject();
    EXPECT_EQ(OriginalOfCopy(copy.get()).record, nullptr);
    window.reset();
    EXPECT_EQ(OriginalOfCopy(copy.get()).record, nullptr);
    QList<TLogMessage> log;
    EXPECT_TRUE(DeriveEWLWSeries({copy.get()}, optionsFor({TEWLWKind::Earlywood}),
                                 [&log](const TLogMessage &m) { log.append(m); })
                    .isEmpty());
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].AType, 0);
}
