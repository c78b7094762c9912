// The measuring-table window offscreen, against a simulated counter chip that answers the
// polling thread report by report.
#include "../fakecounterchip.h"
#include "acquisitiontestsupport.h"

#include "devices/counterprotocol.h"
#include "devices/ui/recordnoteswindow.h"
#include "devices/ui/ringlistmodel.h"
#include "devices/ui/vantrelwindow.h"
#include "devices/usbpelmor.h"
#include "model/globals.h"
#include "shell/setupdialog.h"
#include "widgets/settingsopener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using acquisitiontest::waitFor;

namespace {

struct VantrelFixture : ::testing::Test
{
    acquisitiontest::Environment env;
    acquisitiontest::Project project;
    std::shared_ptr<fakechip::State> chip = std::make_shared<fakechip::State>();
    std::unique_ptr<TF_Vantrel> window;

    void open()
    {
        window = std::make_unique<TF_Vantrel>(&project.window, project.record, nullptr,
                                              std::make_unique<fakechip::Finder>(chip));
        window->USBPelmor->setWaitState(0);
        window->show();
        // Connected, and the first tick of the hardware timer (which initialises the chip
        // and presets the ring's start again) is behind us.
        ASSERT_TRUE(waitFor([&] { return window->I_On->isVisible(); }));
        settle();
    }

    // Waits for the hardware timer's tick that initialises the chip and presets the ring's
    // start. The tick only asks for the rescan, initialisation and preset: the polling
    // thread serves them (a turn each) before the table may move, or they would undo it.
    void settle()
    {
        ASSERT_TRUE(waitFor([&] { return !window->WarmStart; }));
        ASSERT_TRUE(window->USBPelmor->waitForTurns(4, 10000));
        ASSERT_TRUE(waitFor([&] { return window->RValue == window->LastValue; }));
    }

    int rings() const { return window->series().count(); }

    // The table moves to a count; the window shows the reading.
    void moveTo(int count)
    {
        chip->setCount(count);
        ASSERT_TRUE(waitFor([&] { return window->RValue == count; })) << std::hex << count;
    }

    // Sounds of added or refused rings.
    int ringSounds() const
    {
        return env.count(TAcquisitionSound::Low) + env.count(TAcquisitionSound::High) +
               env.count(TAcquisitionSound::Error);
    }

    // The table's trigger button, pressed and let go.
    void pressTrigger()
    {
        const int before = ringSounds();
        chip->setTrigger(true);
        ASSERT_TRUE(waitFor([&] { return ringSounds() == before + 1; }));
        chip->setTrigger(false);
        ASSERT_TRUE(waitFor([&] { return !window->USBPelmor->Trigger(); }));
    }

    // Measures one ring of `hundredths` (pitch 5 mm, 1000 counts a turn: 2 counts each;
    // with the direction off, a ring is the count going down).
    void measure(int hundredths)
    {
        moveTo(window->LastValue - 2 * hundredths);
        pressTrigger();
    }
};

TEST_F(VantrelFixture, TwentyTriggeredRingsGoIntoTheRecord)
{
    open();
    EXPECT_TRUE(window->L_Com->text().startsWith(QStringLiteral("µPelmor v3 Serial #42")));
    EXPECT_TRUE(window->L_Com->text().endsWith(QStringLiteral(" x1")));
    QList<double> expected;
    for (int i = 1; i <= 20; ++i) {
        const int width = 80 + (i * 37) % 150;
        expected.append(width);
        measure(width);
        ASSERT_EQ(rings(), i);
        EXPECT_EQ(window->series().rings().back().RingWidth, width);
    }
    EXPECT_EQ(window->LCD_Ring->intValue(), 21);
    // Every tenth ring sounds high, the others low.
    EXPECT_EQ(env.count(TAcquisitionSound::High), 2);
    EXPECT_EQ(env.count(TAcquisitionSound::Low), 18);
    EXPECT_EQ(env.count(TAcquisitionSound::Error), 0);

    // Sapwood from ring 15 on.
    window->VSTM->selectRow(14);
    window->B_SapwoodStart->click();
    env.answers.questions.push(TModalResult::Yes);
    const QDateTime before = QDateTime::currentDateTime();
    window->B_Ok->click();
    const QDateTime after = QDateTime::currentDateTime();

    EXPECT_EQ(window->result(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(env.answers.questions.asked.last(),
              QStringLiteral("Finish data aquisition and save measurements?"));
    EXPECT_EQ(project.widths(), expected);
    const TRecord &r = *project.record;
    EXPECT_EQ(r.versionCount(), 1);
    EXPECT_EQ(r.DData()->Descriptor, QStringLiteral("Original Data"));
    EXPECT_EQ(r.DData()->SapWood, 6);
    EXPECT_EQ(r.Header.filter(QStringLiteral("DAQ=")), QStringList{QStringLiteral("DAQ=Vantrel x1")});
    // The time of OK, in the system's short date and long time.
    const QStringList dates = r.Header.filter(QStringLiteral("MeasuringDate="));
    ASSERT_EQ(dates.size(), 1);
    QStringList times;
    for (QDateTime t = before.addMSecs(-before.time().msec()); t <= after; t = t.addSecs(1))
        times.append(QStringLiteral("MeasuringDate=") + MeasuringDateText(t));
    EXPECT_TRUE(times.contains(dates.first())) << dates.first().toStdString();
    EXPECT_TRUE(project.window.Changed);
}

TEST_F(VantrelFixture, HeldTriggerAndRepeatedCtrlAddOneRingEach)
{
    open();
    moveTo(window->LastValue - 100);
    chip->setTrigger(true);
    ASSERT_TRUE(waitFor([&] { return rings() == 1; }));
    // Held down through many readings, and moved meanwhile: still one ring.
    moveTo(window->LastValue - 60);
    ASSERT_TRUE(window->USBPelmor->waitForTurns(10, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(rings(), 1);
    chip->setTrigger(false);
    ASSERT_TRUE(waitFor([&] { return !window->USBPelmor->Trigger(); }));

    // The Ctrl key: its press adds the current width, its repeats add nothing.
    QWidget *focus = window->E_Info;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(focus, &press);
    EXPECT_EQ(rings(), 2);
    EXPECT_EQ(window->series().rings().back().RingWidth, 30);
    moveTo(window->LastValue - 40);
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, QString(), true);
        QApplication::sendEvent(focus, &repeat);
    }
    EXPECT_EQ(rings(), 2);
    // A width of 0 is refused with the error sound.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(focus, &again);
    QKeyEvent zero(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(focus, &zero);
    EXPECT_EQ(rings(), 3);
    EXPECT_EQ(env.count(TAcquisitionSound::Error), 1);
}

TEST_F(VantrelFixture, ClosingMidSeriesAsksAndLosesNothingConfirmed)
{
    open();
    for (int w : {100, 120, 140})
        measure(w);

    // Closed before OK: the question to discard; No keeps the window with its rings.
    env.answers.questions.push(TModalResult::No);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(env.answers.questions.asked.last(),
              QStringLiteral("Cancel data aquisition and discard measurements?"));
    EXPECT_EQ(rings(), 3);
    EXPECT_TRUE(project.widths().isEmpty());

    // OK writes the record; No to the finish question stays.
    env.answers.questions.push(TModalResult::No);
    window->B_Ok->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(project.widths(), (QList<double>{100, 120, 140}));

    // Rings measured after OK are kept when the window is closed with Yes.
    measure(90);
    measure(110);
    env.answers.questions.push(TModalResult::Yes);
    window->B_Cancel->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), 1);
    EXPECT_EQ(env.answers.questions.asked.last(),
              QStringLiteral("Finish data aquisition and save measurements?"));
    EXPECT_EQ(project.widths(), (QList<double>{100, 120, 140, 90, 110}));
    EXPECT_EQ(project.record->Header.filter(QStringLiteral("DAQ=")).size(), 1);
    EXPECT_EQ(project.record->Header.filter(QStringLiteral("MeasuringDate=")).size(), 1);
}

// The sapwood start is one for every measuring-table window of the run: set in a window
// whose record was discarded, it goes on into the next one, which shows it on its row and
// counts the record's sapwood from it, until "Reset Sapwood" ends it. The QuadraCheck
// windows keep a start of their own.
TEST_F(VantrelFixture, DiscardingEndsWithTwoAndTheSapwoodStartGoesOnIntoTheNextWindow)
{
    open();
    measure(100);
    measure(100);
    for (int i = 0; i < 6; ++i)
        window->B_AddMissingRing->click();
    window->VSTM->selectRow(7);
    window->B_SapwoodStart->click();
    EXPECT_EQ(window->series().SapwoodStart(), 8);
    env.answers.questions.push(TModalResult::Yes);
    window->B_Cancel->click();
    EXPECT_EQ(window->result(), 2);
    EXPECT_TRUE(project.widths().isEmpty());
    EXPECT_EQ(Globals().QuadraCheckSapwoodStart, -1);

    window.reset();
    open();
    EXPECT_EQ(window->series().SapwoodStart(), 8);
    for (int i = 0; i < 12; ++i)
        window->B_AddMissingRing->click();
    const QAbstractItemModel *list = window->VSTM->model();
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(list->index(row, 0).data(TRingListModel::SapwoodStartRole).toBool(), row == 7)
            << row;
    env.answers.questions.push(TModalResult::Yes);
    window->B_Ok->click();
    EXPECT_EQ(project.record->DData()->SapWood, 5);

    window.reset();
    open();
    env.answers.questions.push(TModalResult::Yes);
    window->B_ResetSapwood->click();
    EXPECT_EQ(env.answers.questions.asked.last(), QStringLiteral("Reset Sapwood border?"));
    EXPECT_EQ(window->series().SapwoodStart(), -1);
    window.reset();
    open();
    EXPECT_EQ(window->series().SapwoodStart(), -1);
}

TEST_F(VantrelFixture, EarlyAndLatewoodOkWaitsForWholeRings)
{
    open();
    ASSERT_TRUE(window->T_SearchHardware->isActive());
    window->CB_VantrelDensity->setChecked(true);
    EXPECT_TRUE(window->P_Density->isVisible());
    // The hardware timer stops with every change of the mode.
    EXPECT_FALSE(window->T_SearchHardware->isActive());
    measure(40);
    EXPECT_FALSE(window->B_Ok->isEnabled());
    EXPECT_EQ(window->P_Density->text(), QStringLiteral("Latewood"));
    measure(10);
    EXPECT_TRUE(window->B_Ok->isEnabled());
    EXPECT_EQ(window->P_Density->text(), QStringLiteral("Earlywood"));

    // Switching back with rings asks first; No keeps them and the mode.
    env.answers.questions.push(TModalResult::No);
    window->CB_VantrelDensity->setChecked(false);
    EXPECT_TRUE(window->CB_VantrelDensity->isChecked());
    EXPECT_EQ(rings(), 1);

    env.answers.questions.push(TModalResult::Yes);
    window->B_Ok->click();
    EXPECT_EQ(project.widths(), QList<double>{50});
    EXPECT_EQ(project.record->DData()->LateWood[0], 4.0f);
}

TEST_F(VantrelFixture, RoundingOffShowsOneDecimalWithAPoint)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    store.WriteBool(QStringLiteral("VantrelRoundValues"), false);
    store.Flush();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    open();
    moveTo(window->LastValue - 3); // 1.5 hundredths
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FLOAT_EQ(window->MValue, 1.5f);
    EXPECT_DOUBLE_EQ(window->LCD_Val->value(), 1.5);
}

TEST_F(VantrelFixture, AnUnpluggedInterfaceKeepsTheRingsAndStartsTheRingAnewWhenBack)
{
    open();
    measure(100);
    measure(120);
    chip->setPlugged(false);
    ASSERT_TRUE(waitFor([&] { return window->L_Com->text() == QStringLiteral("n/c"); }));
    EXPECT_TRUE(window->I_Off->isVisible());
    EXPECT_EQ(rings(), 2);
    EXPECT_EQ(env.count(TAcquisitionSound::DeviceDisconnect), 1);

    // Plugged in again: the hardware timer finds it, the counter starts from the middle.
    chip->setPlugged(true);
    ASSERT_TRUE(waitFor([&] { return window->I_On->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return window->LastValue == window->RValue; }));
    measure(70);
    EXPECT_EQ(window->series().rings().back().RingWidth, 70);
    EXPECT_EQ(rings(), 3);
}

TEST_F(VantrelFixture, AnInterfaceThatCannotBeOpenedSaysWhy)
{
    chip->openProblem = QStringLiteral("The USB interface /dev/usb/iowarrior0 is there, but this "
                                       "user may not open it (Permission denied).");
    window = std::make_unique<TF_Vantrel>(&project.window, project.record, nullptr,
                                          std::make_unique<fakechip::Finder>(chip));
    window->show();
    ASSERT_TRUE(waitFor([&] { return window->L_DeviceProblem->isVisible(); }));
    EXPECT_TRUE(window->L_DeviceProblem->text().contains(QStringLiteral("Permission denied")));
    EXPECT_EQ(window->L_Com->text(), QStringLiteral("n/c"));
    // The missing-ring button works without an interface.
    window->B_AddMissingRing->click();
    EXPECT_EQ(rings(), 1);
    EXPECT_EQ(window->series().rings().front().RingWidth, 0);
}

TEST_F(VantrelFixture, NotesNoteHistoryAndSettingsSurviveTheWindow)
{
    project.record->Notes = QStringLiteral("{\\rtf1\\ansi First line\\par}");
    open();
    ASSERT_NE(window->NotesWindow, nullptr);
    EXPECT_EQ(window->NotesWindow->RTFEditor->toPlainText().trimmed(), QStringLiteral("First line"));
    window->E_Info->setEditText(QStringLiteral("crack"));
    measure(100);
    EXPECT_EQ(window->series().rings().back().Info, QStringLiteral("crack"));
    EXPECT_EQ(window->E_Info->currentText(), QString());
    EXPECT_GE(window->E_Info->findText(QStringLiteral("crack")), 0);
    // Unchanged notes stay byte for byte.
    env.answers.questions.push(TModalResult::Yes);
    window->B_Ok->click();
    EXPECT_EQ(project.record->Notes, QStringLiteral("{\\rtf1\\ansi First line\\par}"));

    TExtRegistry store;
    store.OpenKey(QString(), true);
    EXPECT_EQ(store.ReadString(QStringLiteral("VantrelInfoHistory"), QString()),
              QStringLiteral("crack"));
    EXPECT_TRUE(store.ReadBool(QStringLiteral("VantrelActive"), false));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("VantrelQuadMode"), 0), 1);
}

} // namespace

namespace {

TEST_F(VantrelFixture, SetupOpensTheSettingsOnTheMeasuringTablePageAndTakesItsValues)
{
    open();
    // The program's settings dialog, opened on the page the window asks for; the user sets
    // x4, 1 mm a turn and early/late-wood measuring there and applies.
    QStringList pages;
    bool apply = false;
    SettingsPageOpener() = [&](const QString &page) {
        pages.append(page);
        EXPECT_FALSE(window->T_SearchHardware->isActive());
        TF_Setup setup;
        setup.ActivePage = TF_Setup::pageByName(page);
        setup.show();
        EXPECT_EQ(setup.PCE->currentIndex(), int(spVantrel));
        auto *mode = setup.findChild<QComboBox *>(QStringLiteral("CB_VantrelQuadmode"));
        auto *pitch = setup.findChild<QDoubleSpinBox *>(QStringLiteral("FE_VantrelSpinHub"));
        auto *density = setup.findChild<QCheckBox *>(QStringLiteral("CB_VantrelDensity"));
        ASSERT_TRUE(mode && pitch && density);
        // It shows what the window uses.
        EXPECT_EQ(mode->currentIndex(), 0);
        EXPECT_DOUBLE_EQ(pitch->value(), 5);
        EXPECT_FALSE(density->isChecked());
        mode->setCurrentIndex(2);
        pitch->setValue(1);
        density->setChecked(true);
        if (apply) {
            EXPECT_TRUE(setup.B_ApplyClick());
        }
    };
    const auto restore = qScopeGuard([] { SettingsPageOpener() = nullptr; });
    // Closed without applying: nothing changes.
    window->A_Setup->trigger();
    EXPECT_DOUBLE_EQ(window->VantrelSpinHub, 5);
    EXPECT_FALSE(window->CB_VantrelDensity->isChecked());
    settle();
    EXPECT_TRUE(window->L_Com->text().endsWith(QStringLiteral(" x1")));
    apply = true;
    window->A_Setup->trigger();
    EXPECT_EQ(pages, QStringList({QStringLiteral("spVantrel"), QStringLiteral("spVantrel")}));
    EXPECT_TRUE(window->CB_VantrelDensity->isChecked());
    EXPECT_TRUE(window->T_SearchHardware->isActive());
    settle();
    ASSERT_TRUE(waitFor([&] { return window->L_Com->text().endsWith(QStringLiteral(" x4")); }));
    {
        std::lock_guard lock(chip->mutex);
        EXPECT_EQ(chip->quadMode, 3);
    }
    // 1 mm a turn, 1000 counts: ten counts a hundredth; earlywood 40, latewood 10.
    moveTo(window->LastValue - 400);
    pressTrigger();
    moveTo(window->LastValue - 100);
    pressTrigger();
    ASSERT_EQ(rings(), 1);
    env.answers.questions.push(TModalResult::Yes);
    window->B_Ok->click();
    EXPECT_EQ(project.widths(), QList<double>{50});
    EXPECT_EQ(GetHeaderValue(project.record->Header, QStringLiteral("DAQ")),
              QStringLiteral("Vantrel x4"));
}

} // namespace
