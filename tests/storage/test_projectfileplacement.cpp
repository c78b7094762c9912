// What opening a project file makes of its groups and records: the tree they are hung into
// and what the progress window shows meanwhile.
#include "projectfixture.h"

#include "model/treenode.h"

#include <gtest/gtest.h>

using namespace projectfixture;

namespace {

QByteArray projectFile(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DORVA_4_PROJECT_FILE>"
           "<PROJECT Name=\"p.d4p\">D4Compatibility</PROJECT>" +
           body + "</DORVA_4_PROJECT_FILE>";
}

QByteArray group(const char *name, int owner)
{
    return QByteArray("<GROUP Name=\"") + name + "\" Owner=\"" + QByteArray::number(owner) +
           "\"><![CDATA[]]><MVRECORD><DUMMY/></MVRECORD></GROUP>";
}

QByteArray record(const char *keycode, int owner)
{
    return QByteArray("<RECORD Keycode=\"") + keycode + "\" Owner=\"" + QByteArray::number(owner) +
           "\"><![CDATA[]]><HEADER/><DATA Descriptor=\"Original Data\" Offset=\"1700\">"
           "<![CDATA[100\t1\t0\t0\t100\t\r\n120\t1\t0\t0\t120\t\r\n]]></DATA></RECORD>";
}

// The tree as nested text: "name{child child}".
QString shape(TTreeNode *node)
{
    QStringList parts;
    for (int i = 0; i < node->childCount(); ++i) {
        TTreeNode *child = node->child(i);
        QString name;
        if (TGroup *g = GroupOfNode(child); g && g->Node == child)
            name = g->Name;
        else if (const TRecord *r = GetNodeObjectAs<TRecord>(child))
            name = r->Keycode;
        if (child->childCount() > 0)
            name += QLatin1Char('{') + shape(child) + QLatin1Char('}');
        parts.append(name);
    }
    return parts.join(QLatin1Char(' '));
}

// Notes each change of the progress window's two text lines.
class TextLines : public TSilentProgress
{
public:
    QStringList lines;
    void Reset(const QString &action, int min, int max) override
    {
        TSilentProgress::Reset(action, min, max);
        lines.append(QStringLiteral("1: ") + action);
    }
    void Info(const QString &text) override
    {
        TSilentProgress::Info(text);
        lines.append(QStringLiteral("2: ") + text);
    }
    void StepInfo(const QString &text, int delta) override
    {
        TSilentProgress::StepInfo(text, delta);
        lines.append(QStringLiteral("2: ") + text);
    }
};

std::unique_ptr<Opened> open(const QByteArray &bytes, IProgress &progress)
{
    static QTemporaryDir dir;
    static int n = 0;
    const QString path = dir.filePath(QStringLiteral("placed%1.d4p").arg(++n));
    writeFile(path, bytes);
    auto opened = std::make_unique<Opened>();
    opened->result = OpenProjectFile(opened->project, path, progress, options());
    return opened;
}

} // namespace

// A group may stand in the file before its parent group; the groups under one parent keep
// the file's order all the same, at every depth.
TEST(ProjectFilePlacement, SiblingGroupsKeepTheFilesOrderWhereverTheirParentStands)
{
    const struct
    {
        const char *what;
        QByteArray body;
        const char *tree;
    } cases[] = {
        {"one child before its parent, one after",
         group("Child of B", 2) + group("Top A", -1) + group("Top B", -1) + group("Child2 of B", 2),
         "Top A Top B{Child of B Child2 of B}"},
        {"a chain written bottom up",
         group("Grandchild 1", 2) + group("Top", -1) + group("Child", 1) +
             group("Grandchild 2", 2) + group("Second top", -1),
         "Top{Child{Grandchild 1 Grandchild 2}} Second top"},
        {"records follow their groups",
         group("Late child", 1) + group("Top", -1) + group("Early child", 1) + record("r1", 1) +
             record("r0", -1) + record("r2", 0),
         "Top{Late child{r2} Early child r1} r0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        TSilentProgress progress;
        auto opened = open(projectFile(c.body), progress);
        ASSERT_EQ(opened->result, 0);
        EXPECT_EQ(shape(opened->project.Tree().root()).toStdString(), c.tree);
        EXPECT_TRUE(session.log.filter(QStringLiteral("cannot be placed")).isEmpty());
    }
}

// While the mean values are built, the first line says so and the second names the group
// whose means are being built; records at the root name nothing.
TEST(ProjectFilePlacement, ProgressNamesEachGroupWhileItsMeanValuesAreBuilt)
{
    Session session;
    TextLines progress;
    auto opened = open(projectFile(group("Sub", 1) + group("Site A", -1) + group("Site B", -1) +
                                   record("a1", 1) + record("loose", -1) + record("s1", 0)),
                       progress);
    ASSERT_EQ(opened->result, 0);
    const qsizetype from = progress.lines.indexOf(QStringLiteral("1: Updating mean values"));
    ASSERT_GE(from, 0) << progress.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(progress.lines.mid(from),
              (QStringList{"1: Updating mean values", "2: Site A", "2: Site B"}));
    EXPECT_FALSE(progress.visible());
}
