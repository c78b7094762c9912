// The MultiSync window as a user first meets it on a 1366 x 768 laptop screen under a real
// window manager: opened from the record manager at its default size, its result list shows
// every column.
#include "x11program.h"
#include "x11support.h"

#include "model/globals.h"
#include "model/record.h"
#include "shell/dorvamain.h"
#include "stats/ui/multisyncwindow.h"
#include "storage/extregistry.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeView>

namespace {

// Forgets the MultiSync window's kept place and column widths: it opens as the first time.
void forgetMultiSyncLayout()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    for (const QString &name : store.GetValueNames())
        if (name.startsWith(QLatin1String("MSync"), Qt::CaseInsensitive))
            store.DeleteValue(name);
    store.Flush();
}

// Where the last shown column of the list ends, in its viewport.
int columnsRight(const QTreeView *view)
{
    const QHeaderView *header = view->header();
    int right = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            right = std::max(right, header->sectionViewportPosition(c) + header->sectionSize(c));
    return right;
}

} // namespace

// Three references and six samples with key codes of eight characters, all against all: more
// rows than the list shows at once, so its vertical scroll bar takes its share of the width.
// With the dating index's column shown or not, every column lies inside the list, "# Sig."
// at the right end included, and the window inside the screen.
TEST(MultiSyncLayoutX11, AtItsDefaultSizeTheResultsShowEveryColumn)
{
    x11::LaptopWorkArea laptop;
    ASSERT_TRUE(laptop.ok);
    for (const int slotTest : {0, 1}) {
        SCOPED_TRACE(slotTest);
        forgetMultiSyncLayout();
        x11::Program program;
        Globals().Settings.SlotTest = slotTest;
        program.main.resize(1300, 700);
        ASSERT_TRUE(x11::showActive(&program.main));
        TF_Project *project = program.main.NewProjectWindow();
        ASSERT_TRUE(project);
        QList<TRecord *> references;
        QList<TRecord *> samples;
        for (int i = 0; i < 9; ++i) {
            auto r = x11::series(QStringLiteral("UAKK05%1").arg(60 + i), 1700 + 13 * i,
                                 i < 3 ? 200 : 80);
            (i < 3 ? references : samples).append(r.get());
            project->AddItem(nullptr, std::move(r));
        }

        ASSERT_TRUE(project->RecMan->trigger(QStringLiteral("A_MultiSync")));
        QPointer<TF_Multisync> ms = project->multiSyncWindow();
        ASSERT_TRUE(ms);
        ASSERT_TRUE(x11::waitFor([&] { return x11::isActive(ms); })) << x11::where();
        ms->selectRecords(ms->VST_References, references);
        ms->selectRecords(ms->VST_Samples, samples);
        ms->Continue();
        ms->CB_UseThresholds->setChecked(false);
        ms->Continue();
        ms->waitForRun();
        ASSERT_EQ(ms->PCE->currentWidget(), ms->TS_MultiSync);
        ASSERT_EQ(ms->pairs().size(), 18u);

        QTreeView *list = ms->VST_MultiSync;
        EXPECT_TRUE(x11::waitFor([&] { return list->verticalScrollBar()->isVisible(); }));
        EXPECT_EQ(list->isColumnHidden(11), slotTest == 0);
        EXPECT_LE(columnsRight(list), list->viewport()->width())
            << "the list is " << list->viewport()->width() << " px wide, the window "
            << ms->width();
        EXPECT_TRUE(x11::LaptopWorkArea::Area.contains(x11::frameOf(ms)));
        ms->close();
        ASSERT_TRUE(x11::waitFor([&] { return ms.isNull() || !ms->isVisible(); }));
    }
}
