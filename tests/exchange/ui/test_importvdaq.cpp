// The VIASDAQ import window: the series, description and picture of the selected file,
// importing the checked series, and the window's values.
#include "../workbooktestutil.h"
#include "exchangeuitestutil.h"
#include "testsupport.h"

#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importvdaqwindow.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "storage/extregistry.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using exchangeui::series;

namespace {

// mill.vdaq is copied into each test's temporary folder before use.
QString millFixture()
{
    return QDir(testsupport::testDataDir()).filePath(QStringLiteral("formats/vdaq/mill.vdaq"));
}

// Each row becomes "column 0|column 1", with "|x" added when the row is checked, so one string
// comparison also checks the check marks.
QStringList rowsOf(const QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        out.append(row->text(0) + QLatin1Char('|') + row->text(1) +
                   (row->checkState(0) == Qt::Checked ? QStringLiteral("|x") : QString()));
    }
    return out;
}

QStringList keycodesOf(const TF_Project &w)
{
    QStringList out;
    for (const TRecord *r : w.Project()->Tree().allRecords())
        out.append(r->Keycode);
    return out;
}

// The window's target lambda captures `this`; `window` is declared last, so it is destroyed before
// the target it points to.
struct VdaqFixture
{
    VdaqFixture()
    {
        Globals().reset();
        target.AddItem(nullptr, series(QStringLiteral("MILL01"), 1950, {100, 110}));
        // Adding MILL01 marks the project changed; clearing the flag lets a test see that an
        // import sets it again.
        target.Changed = false;
        window.setTargetSource([this] { return static_cast<IProjectWindow *>(&target); });
    }
    QTemporaryDir dir;
    exchangeui::Answers answers;
    TF_Project target{1};
    TF_ImportVDAQ window;
};

} // namespace

TEST(ImportVdaq, TheSelectedFileShowsItsSeriesDescriptionAndPicture)
{
    VdaqFixture f;
    const QString mill = workbooktest::copyInto(f.dir, millFixture(), "mill.vdaq");
    const QString other = workbooktest::writeBytes(f.dir.filePath("notes.txt"), "MILL01 12 13\n");
    const QString bare = workbooktest::writeBytes(
        f.dir.filePath("bare.vdaq"),
        "<V><SERIES Name=\"S1\"><MEASUREMENT RW=\"1\"/></SERIES>\n"
        "<SERIES Name=\"S2\"><MEASUREMENT RW=\"zwei\"/></SERIES></V>");
    f.window.show();
    // All three series of mill.vdaq come up checked, and the picture area shows instead of the
    // no-image picture.
    f.window.selectPath(mill);
    EXPECT_EQ(rowsOf(f.window.VSTP), (QStringList{"MILL01|4|x", "MILL02|3|x", "MILL03|2|x"}));
    EXPECT_EQ(f.window.M_Description->toPlainText(), "Beams of the old mill, measured in 2019");
    EXPECT_TRUE(f.window.SC->isVisible());
    EXPECT_FALSE(f.window.I_NoIMage->isVisible());
    EXPECT_EQ(f.window.Img->pixmap().size(), QSize(24, 8));
    EXPECT_TRUE(f.window.BB_Import->isEnabled());
    EXPECT_FALSE(f.window.L_Problems->isVisible());

    // Another kind of file (shown with all files) empties the window.
    f.window.FCB_Mask->setCurrentIndex(1);
    // With all files shown, selecting a file of another kind empties the series, description and
    // picture, and disables Import.
    f.window.selectPath(other);
    EXPECT_EQ(f.window.VSTP->topLevelItemCount(), 0);
    EXPECT_TRUE(f.window.M_Description->toPlainText().isEmpty());
    EXPECT_TRUE(f.window.I_NoIMage->isVisible());
    EXPECT_FALSE(f.window.SC->isVisible());
    EXPECT_FALSE(f.window.BB_Import->isEnabled());

    // A file without a picture shows the no-image picture; a broken one says why and
    // keeps the series before the fault.
    f.window.selectPath(bare);
    EXPECT_EQ(rowsOf(f.window.VSTP), QStringList{"S1|1|x"});
    EXPECT_TRUE(f.window.I_NoIMage->isVisible());
    EXPECT_EQ(f.window.L_Problems->text().toStdString(),
              "bare.vdaq, line 2: Series \"S2\": The measurement's RW value \"zwei\" is no "
              "number.");
    f.window.close();
}

TEST(ImportVdaq, ImportAddsTheCheckedSeriesAndMarksTheProjectChanged)
{
    VdaqFixture f;
    f.window.show();
    const QString mill = workbooktest::copyInto(f.dir, millFixture(), "mill.vdaq");
    f.window.selectPath(mill);
    // Row 2 is MILL03, so MILL01 and MILL02 are imported.
    f.window.VSTP->topLevelItem(2)->setCheckState(0, Qt::Unchecked);

    QTest::mouseClick(f.window.BB_Import, Qt::LeftButton);
    // MILL01 is in the project already: it comes in again without a question.
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());
    // The fixture's MILL01 comes first, then the imported MILL01 and MILL02 in checked order;
    // unlike the Heidelberg window, no duplicate question is asked.
    EXPECT_EQ(keycodesOf(f.target), (QStringList{"MILL01", "MILL01", "MILL02"}));
    EXPECT_TRUE(f.target.Changed);
    const QList<TRecord *> records = f.target.Project()->Tree().allRecords();
    // records[1] is the imported MILL01, whose header names the source as "Import_VDAQ " followed
    // by the path.
    const TRecord *mill1 = records[1];
    EXPECT_EQ(mill1->Header, QStringList{"Import_VDAQ " + mill});
    EXPECT_EQ(mill1->DData()->SapWood, 12);
    EXPECT_TRUE(mill1->DData()->Pith);
    EXPECT_EQ(mill1->DData()->Info, (QStringList{"", "crack", "", ""}));
    EXPECT_EQ(records[2]->DData()->Data.values(), (std::vector<double>{60, 35, 42.5}));
    EXPECT_EQ(records[2]->DData()->LateWood.values()[0], 2);
    // The window stays open.
    EXPECT_TRUE(f.window.isVisible());

    // Without ring infos every ring gets an empty one.
    f.window.CB_ImportRingInfos->setChecked(false);
    // Only MILL01 stays checked, so Import adds one record, and with ring infos off its four rings
    // get empty infos.
    f.window.VSTP->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(f.window.Import(f.window.target()), 1);
    EXPECT_EQ(f.target.Project()->Tree().allRecords().last()->DData()->Info,
              (QStringList{"", "", "", ""}));

    // Nothing checked: nothing to import.
    f.window.VSTP->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // With no row checked, the button is disabled and a direct Import call adds nothing.
    EXPECT_FALSE(f.window.BB_Import->isEnabled());
    EXPECT_EQ(f.window.Import(f.window.target()), 0);
    f.window.close();
}

TEST(ImportVdaq, WithoutAProjectWindowNothingIsImported)
{
    Globals().reset();
    exchangeui::Answers answers;
    QTemporaryDir dir;
    auto target = std::make_unique<TF_Project>(1);
    TF_ImportVDAQ window;
    // The lambda captures the unique_ptr by reference, so after reset() it yields nullptr and
    // target() reports no window.
    window.setTargetSource([&target] { return static_cast<IProjectWindow *>(target.get()); });
    window.show();
    window.selectPath(workbooktest::copyInto(dir, millFixture(), "mill.vdaq"));
    // The project window taken at show goes away.
    target.reset();
    EXPECT_EQ(window.target(), nullptr);
    // With no target, clicking Import adds nothing, and neither does an Import call with nullptr.
    QTest::mouseClick(window.BB_Import, Qt::LeftButton);
    EXPECT_EQ(window.Import(nullptr), 0);
    window.close();
}

TEST(ImportVdaq, DraggingThePictureScrollsIt)
{
    VdaqFixture f;
    // A 1600 × 900 picture in a 700 × 500 window needs both scroll bars, which leaves room to
    // scroll by 300 each way.
    QImage image(1600, 900, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    const QString file = workbooktest::writeBytes(f.dir.filePath("big.vdaq"),
                                   "<V><IMAGE><![CDATA[" + jpeg.toBase64() + "]]></IMAGE></V>");
    f.window.resize(700, 500);
    f.window.show();
    f.window.selectPath(file);
    ASSERT_TRUE(f.window.SC->isVisible());
    QScrollBar *h = f.window.SC->horizontalScrollBar();
    QScrollBar *v = f.window.SC->verticalScrollBar();
    h->setValue(300);
    v->setValue(300);
    QTest::mousePress(f.window.Img, Qt::LeftButton, {}, QPoint(400, 400));
    // The move is built by hand so that it reports the left button as held while the mouse moves.
    QMouseEvent move(QEvent::MouseMove, QPointF(450, 380), f.window.Img->mapToGlobal(QPointF(450, 380)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.window.Img, &move);
    QTest::mouseRelease(f.window.Img, Qt::LeftButton, {}, QPoint(450, 380));
    // The picture moves with the mouse: 50 to the right, 20 up.
    EXPECT_EQ(h->value(), 250);
    EXPECT_EQ(v->value(), 320);
    f.window.close();
}

TEST(ImportVdaq, TheLastPathAndTheWindowsPlaceAreKept)
{
    VdaqFixture f;
    const QString mill = workbooktest::copyInto(f.dir, millFixture(), "mill.vdaq");
    f.window.show();
    f.window.selectPath(mill);
    // Closing the window stores the last path, the tree's width and the window's size.
    f.window.close();
    TExtRegistry store;
    store.OpenKey(QString(), true);
    EXPECT_EQ(store.ReadString("VDAQImport_LastPath", QString()), mill);
    EXPECT_GT(store.ReadInteger("VDAQImportImport_DirWidth", 0), 0);
    EXPECT_EQ(store.ReadInteger("VDAQImport_X2", 0), f.window.width());
    store.CloseKey();
    // A new window opens its tree at the stored file but does not read it, so the preview stays
    // empty.
    TF_ImportVDAQ again;
    again.show();
    // The tree opens at the last file, which is not read until the user picks it.
    EXPECT_EQ(again.selectedPath(), mill);
    EXPECT_EQ(again.VSTP->topLevelItemCount(), 0);
    again.close();
}
