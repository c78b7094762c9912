/*
 * Checks TRecordTreeModel against the record-manager fixture. The model must mirror the core tree
 * under a single project node while keeping Qt's item-model rules. Ticks must write through to
 * nodes behind an optional gate, and sorting must reorder the core tree itself. Icons and the
 * colour-box delegate must show each record's marks. Each test builds its own fixture and model,
 * so none depends on another's changes.
 */
#include "test_recordmanager_fixture.h"

#include "model/wincolor.h"
#include "widgets/recordtreemodel.h"
#include "widgets/recordtreemodeldelegate.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace recman;

namespace {

// Names a child by its keycode when it is a record and by its group name otherwise, so every child
// is taken to be one of the two.
QStringList childKeycodes(const TTreeNode *node)
{
    QStringList codes;
    for (const auto &c : node->children())
        codes.append(GetNodeObjectAs<TRecord>(c.get()) ? GetNodeObjectAs<TRecord>(c.get())->Keycode
                                                       : GetNodeObjectAs<TGroup>(c.get())->Name);
    return codes;
}

// Collects Qt warnings, where the model tester reports broken model rules.
struct WarningCatcher
{
    // The list is static because the handler is a captureless lambda passed as a plain function
    // pointer and cannot reach the instance. Making it inline lets the handler and the tests share
    // that one list.
    static inline QStringList warnings;
    QtMessageHandler previous;
    WarningCatcher()
    {
        warnings.clear();
        // Warning, critical and fatal messages are kept, while debug and info messages are
        // dropped. The previous handler is saved so that the destructor can put it back.
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &text) {
                if (type != QtDebugMsg && type != QtInfoMsg)
                    warnings.append(text);
            });
    }
    ~WarningCatcher() { qInstallMessageHandler(previous); }
};

} // namespace

TEST(RecordTreeModel, ShowsTheCoreTreeAndKeepsModelRules)
{
    Project f;
    // The catcher is declared before the tester. It therefore sees the checks the tester runs on
    // construction, and it is removed only after the tester is destroyed.
    WarningCatcher catcher;
    TRecordTreeModel model(&f.project);
    // In Warning mode the tester reports each broken rule through qWarning instead of aborting. It
    // goes on checking the model's later changes, including the refresh below, so the final check
    // covers them all.
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);

    ASSERT_EQ(model.rowCount(), 1); // the project node alone at the top
    const QModelIndex projectIndex = model.index(0, 0);
    EXPECT_EQ(model.nodeOf(projectIndex), f.tree.root());
    EXPECT_EQ(model.rowCount(projectIndex), 3);
    EXPECT_EQ(model.columnCount(), 34);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Site"));

    // Every node maps to an index and back, at its place in the core tree.
    f.tree.forEachNode([&](TTreeNode *node) {
        const QModelIndex index = model.indexOf(node, 1);
        EXPECT_EQ(model.nodeOf(index), node);
        EXPECT_EQ(model.nodeOf(index.parent()), node->parent());
        EXPECT_EQ(index.row(), node->row());
        return true;
    });
    EXPECT_EQ(model.data(model.indexOf(f.oak->Node, 1)).toString(), QStringLiteral("Oak"));
    EXPECT_EQ(model.data(model.indexOf(f.o1->Node, 3)).toString(), QStringLiteral("4"));
    EXPECT_EQ(model.data(model.indexOf(f.o1->Node, 2)).toString(), QStringLiteral("1903"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Object"));
    EXPECT_EQ(model.headerData(33, Qt::Horizontal).toString(), QStringLiteral("VC"));
    EXPECT_TRUE(model.headerData(0, Qt::Horizontal).toString().isEmpty());

    // Nodes added to the core tree show after a refresh.
    f.add(f.pine->Node, series(QStringLiteral("p2"), 1960, {1, 2}));
    model.refresh();
    EXPECT_EQ(model.rowCount(model.indexOf(f.pine->Node)), 2);
    EXPECT_TRUE(catcher.warnings.isEmpty()) << catcher.warnings.join('\n').toStdString();
}

TEST(RecordTreeModel, CheckBoxesFollowNodesAndOnlyRecordsTakeClicks)
{
    Project f;
    TRecordTreeModel model(&f.project);
    QList<TTreeNode *> checked;
    // Records every nodeChecked emission. This lets the test check that an accepted tick emits
    // once and a refused one emits nothing.
    QObject::connect(&model, &TRecordTreeModel::nodeChecked,
                     [&checked](TTreeNode *node) { checked.append(node); });
    const QModelIndex o1 = model.indexOf(f.o1->Node, 1);
    const QModelIndex oak = model.indexOf(f.oak->Node, 1);

    // Column 1 carries the check state. Column 0 has none, so its CheckStateRole gives an invalid
    // QVariant.
    EXPECT_EQ(model.data(o1, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model.data(model.indexOf(f.o1->Node, 0), Qt::CheckStateRole).isValid());
    EXPECT_TRUE(model.flags(o1) & Qt::ItemIsUserCheckable);
    // A new group shows its box before its first refresh but does not take clicks.
    EXPECT_TRUE(model.data(oak, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model.flags(oak) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.setData(oak, Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.flags(model.indexOf(f.tree.root(), 1)) & Qt::ItemIsUserCheckable);

    ASSERT_TRUE(model.setData(o1, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(f.o1->Node->checked);
    ASSERT_EQ(checked.count(), 1);
    EXPECT_EQ(checked.at(0), f.o1->Node);

    bool allow = false;
    // The gate is asked about the node before a tick is applied. Because `allow` is captured by
    // reference, flipping it later changes the gate's answer without installing a new gate.
    model.setCheckGate([&allow](TTreeNode *) { return allow; });
    // The tick is refused: the node stays ticked and no signal follows.
    EXPECT_FALSE(model.setData(o1, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(f.o1->Node->checked);
    EXPECT_EQ(checked.count(), 1);
    allow = true;
    EXPECT_TRUE(model.setData(o1, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(f.o1->Node->checked);
}

TEST(RecordTreeModel, SortReordersTheCoreTree)
{
    Project f;
    f.add(f.tree.root(), series(QStringLiteral("alpha"), 1700, {5}));
    FakeHost host;
    TRecordTreeModel model(&f.project);
    // The model reads this source when it sorts, so setting host.current later changes which group
    // the next sort reorders.
    model.setCurrentGroupSource([&host]() -> const TGroup * { return host.current; });
    // A persistent index, so it follows o2's node when sorting moves it. The checks below show it
    // landing on row 1.
    const QPersistentModelIndex o2(model.indexOf(f.o2->Node, 1));

    // By default only the current group's children are sorted; without one, nothing.
    model.sortByColumn(1, Qt::AscendingOrder);
    // No current group is set yet, so Oak keeps the fixture's order.
    EXPECT_EQ(childKeycodes(f.oak->Node), (QStringList{"o2", "o1", "o3"}));

    host.current = f.oak;
    model.sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(childKeycodes(f.oak->Node), (QStringList{"o1", "o2", "o3"}));
    // Sorting the current group leaves the top level alone, so alpha, added last, stays last.
    EXPECT_EQ(childKeycodes(f.tree.root()), (QStringList{"Oak", "Pine", "loose", "alpha"}));
    EXPECT_EQ(model.nodeOf(o2), f.o2->Node); // views keep their indexes on the nodes
    EXPECT_EQ(o2.row(), 1);

    // All groups: every sibling list, groups included, in either direction.
    model.sortByColumn(1, Qt::DescendingOrder, true);
    EXPECT_EQ(childKeycodes(f.oak->Node), (QStringList{"o3", "o2", "o1"}));
    EXPECT_EQ(childKeycodes(f.tree.root()), (QStringList{"loose", "alpha", "Pine", "Oak"}));
    // Equal keys keep their order: all four top nodes have no length.
    model.sortByColumn(3, Qt::AscendingOrder, true);
    EXPECT_EQ(childKeycodes(f.oak->Node), (QStringList{"o3", "o2", "o1"}));
    // o2 did not move in this sort, so the persistent index still reads row 1.
    EXPECT_EQ(o2.row(), 1);
}

TEST(RecordTreeModel, IconsForKindsAndMarks)
{
    Project f;
    f.project.Sample = f.o1;
    f.o2->DData()->Dated = true;
    TRecordTreeModel model(&f.project);
    // Reads the decoration of a node's cell. A null QIcon means the cell shows no picture.
    const auto icon = [&](const TTreeNode *node, int column) {
        return model.data(model.indexOf(node, column), Qt::DecorationRole).value<QIcon>();
    };
    EXPECT_FALSE(icon(f.tree.root(), 1).isNull());
    EXPECT_FALSE(icon(f.oak->Node, 1).isNull());
    EXPECT_FALSE(icon(f.o1->Node, 1).isNull());
    EXPECT_FALSE(icon(f.o1->Node, 0).isNull()); // the sample mark
    EXPECT_TRUE(icon(f.o2->Node, 0).isNull());
    EXPECT_FALSE(icon(f.o2->Node, 2).isNull()); // dated
    EXPECT_TRUE(icon(f.o1->Node, 2).isNull());
    // Several data versions mark the record's picture.
    f.o3->CreateVersionCopy();
    EXPECT_NE(icon(f.o3->Node, 1).pixmap(16).toImage(), icon(f.o2->Node, 1).pixmap(16).toImage());
    // A measurement imported with its image: the image file found, or missing.
    EXPECT_TRUE(icon(f.o1->Node, RecordColumn::ImageFile).isNull());
    f.o1->Imported = 1;
    f.o1->ImageFileExists = true;
    f.o2->Imported = 1;
    // Both imported records show a picture, and whether the image file exists decides which
    // picture appears.
    const QImage found = icon(f.o1->Node, RecordColumn::ImageFile).pixmap(16).toImage();
    const QImage missing = icon(f.o2->Node, RecordColumn::ImageFile).pixmap(16).toImage();
    EXPECT_FALSE(found.isNull());
    EXPECT_FALSE(missing.isNull());
    EXPECT_NE(found, missing);
}

TEST(RecordTreeModel, ColourBoxIsPaintedInItsColumn)
{
    Project f;
    f.o1->Color = wincolor::rgb(255, 0, 0);
    f.o2->Color = -1;
    TRecordTreeModel model(&f.project);
    QTreeView view;
    // The delegate is parented to the view, which therefore owns it.
    view.setItemDelegate(new TRecordColourBoxDelegate(&view));
    view.setModel(&model);
    view.expandAll();
    view.resize(1200, 300);
    // Columns 2 to 12 are hidden so that column 13 lies inside the 1200-pixel-wide view when the
    // viewport is grabbed.
    for (int c = 2; c < 13; ++c)
        view.setColumnHidden(c, true);
    view.setColumnWidth(13, 40);
    view.show();
    // The cell rectangles read afterwards are in viewport coordinates, the same ones as the
    // grabbed image, so they index it directly.
    const QImage image = view.viewport()->grab().toImage();
    const QRect withColour = view.visualRect(model.indexOf(f.o1->Node, 13));
    const QRect without = view.visualRect(model.indexOf(f.o2->Node, 13));
    ASSERT_TRUE(withColour.isValid());
    EXPECT_EQ(image.pixelColor(withColour.center()), QColor(255, 0, 0));
    // The black frame sits 4 pixels inside the cell's left edge.
    EXPECT_EQ(image.pixelColor(withColour.left() + 4, withColour.center().y()), QColor(Qt::black));
    // o2, with colour -1, gets neither the red fill nor the black frame.
    EXPECT_NE(image.pixelColor(without.center()), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(without.left() + 4, without.center().y()), QColor(Qt::black));
}
