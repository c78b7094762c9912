// The counter chip's operations, the decoding of its readings and the polling component,
// against a simulated chip that answers report by report.
#include "fakecounterchip.h"

#include "devices/counterprotocol.h"
#include "devices/usbpelmor.h"

#include <gtest/gtest.h>

#include <algorithm>

using devicetest::waitFor;

namespace {

// The chip and the test share one State: the test changes the simulated chip by writing to it and
// reads back the command bytes the bus sent.
struct BusFixture : ::testing::Test
{
    std::shared_ptr<fakechip::State> state = std::make_shared<fakechip::State>();
    fakechip::Chip chip{state};
    TCounterBus bus{chip, 0};
};

TEST_F(BusFixture, InitialisationResetsSetsTheModeAndPresetsTheMiddle)
{
    struct Case
    {
        int mode;
        std::uint8_t quadratureCommand;
    };
    // Modes outside x1..x4 would set other register bits: they are held to the range.
    for (const Case c : {Case{1, 0xC1}, Case{2, 0xC2}, Case{3, 0xC3}, Case{0, 0xC1},
                         Case{7, 0xC3}}) {
        // Clearing the commands keeps only this initialisation's bytes; the count of 12345 shows
        // the preset by changing to CounterPresetCount.
        state->commands.clear();
        state->count = 12345;
        ASSERT_TRUE(bus.initialize(c.mode));
        const std::vector<std::uint8_t> expected{0x20, 0x68, 0xA0, c.quadratureCommand,
                                                 0x01, 0x08};
        EXPECT_EQ(state->commands, expected) << "mode " << c.mode;
        EXPECT_EQ(state->count, CounterPresetCount);
    }
}

TEST_F(BusFixture, PresetAndReadRoundTripEveryByte)
{
    // Covers each of the three bytes set alone plus all ones; 0x123456, for example, reads back as
    // RAW_A 0x56, RAW_B 0x34, RAW_C 0x12.
    for (int count : {0x000001, 0x0000FF, 0x000100, 0x00FF00, 0x010000, 0x123456, 0x7F0000,
                      0xFFFFFF}) {
        ASSERT_TRUE(bus.preset(count));
        EXPECT_EQ(state->count, count);
        TDatagram d;
        ASSERT_TRUE(bus.read(d, false));
        EXPECT_EQ(d.RawValue, count) << std::hex << count;
        EXPECT_EQ(d.RAW_A, count & 0xFF);
        EXPECT_EQ(d.RAW_B, (count >> 8) & 0xFF);
        EXPECT_EQ(d.RAW_C, (count >> 16) & 0xFF);
        EXPECT_FALSE(d.NoData);
    }
    // Only the counter's 24 bits are written.
    ASSERT_TRUE(bus.preset(0x1ABCDEF));
    // 0x1ABCDEF exceeds 24 bits; the leading 1 is dropped, leaving 0xABCDEF.
    EXPECT_EQ(state->count, 0xABCDEF);
}

TEST_F(BusFixture, TriggerComesFromPortOneBitSevenAndACountOfZeroKeepsIt)
{
    TDatagram d;
    state->count = 0x7F0010;
    state->trigger = true;
    ASSERT_TRUE(bus.read(d, false));
    EXPECT_TRUE(d.Trigger);
    state->trigger = false;
    ASSERT_TRUE(bus.read(d, true));
    EXPECT_FALSE(d.Trigger);
    // With a count of 0 the trigger follows the second argument of read instead of the chip: true
    // keeps it, false clears it.
    state->count = 0;
    ASSERT_TRUE(bus.read(d, true));
    EXPECT_TRUE(d.Trigger);
    ASSERT_TRUE(bus.read(d, false));
    EXPECT_FALSE(d.Trigger);
}

TEST_F(BusFixture, UnansweredOrFloatingReadingsAreNoReading)
{
    TDatagram d;
    state->count = 0x7F0000;
    // No answer at all gives NoData; a floating bus answers 0xFFFFFF, which is data but not valid.
    state->answers = false;
    ASSERT_TRUE(bus.read(d, false));
    EXPECT_TRUE(d.NoData);
    EXPECT_FALSE(DatagramValid(d));

    state->answers = true;
    state->floating = true;
    ASSERT_TRUE(bus.read(d, false));
    EXPECT_FALSE(d.NoData);
    EXPECT_EQ(d.RawValue, 0xFFFFFF);
    EXPECT_FALSE(DatagramValid(d));

    state->floating = false;
    ASSERT_TRUE(bus.read(d, false));
    EXPECT_TRUE(DatagramValid(d));
}

TEST_F(BusFixture, ALateAnswerDoesNotShiftTheBytes)
{
    state->count = 0x563412;
    // A leftover byte queued before the read must not be taken as the low byte, which would shift
    // 0x12, 0x34, 0x56 by one place.
    chip.queueStaleAnswer(0x99);
    TDatagram d;
    ASSERT_TRUE(bus.read(d, false));
    EXPECT_EQ(d.RawValue, 0x563412);
}

TEST_F(BusFixture, AnUnpluggedChipFailsTheAccess)
{
    // With the chip unplugged, each of read, preset and initialize returns false.
    state->plugged = false;
    TDatagram d;
    EXPECT_FALSE(bus.read(d, false));
    EXPECT_FALSE(bus.preset(5));
    EXPECT_FALSE(bus.initialize(1));
}

TEST(CounterDecode, PinReportsAssembleTheCount)
{
    // Byte 0 is 0xFF, bytes 1 and 2 carry ports 0 and 1; the rest stay zero.
    const auto report = [](std::uint8_t port0, std::uint8_t port1) {
        TChipReport r{};
        r[0] = 0xFF;
        r[1] = port0;
        r[2] = port1;
        return r;
    };
    // The bytes come from the middle reading of each three; the others may hold anything.
    TCounterPinReadings readings;
    const std::uint8_t bytes[3] = {0x34, 0x12, 0x7F};
    // Each byte gets three readings and only the middle one's port 0 holds it, so 0x34, 0x12, 0x7F
    // assemble low to high into 0x7F1234; port 1's bit 7 is set only in the first reading of the
    // last group, and that sets Trigger.
    for (int b = 0; b < 3; ++b) {
        readings[size_t(b * 3)] = PinReadingFromReport(report(0xAA, b == 2 ? 0x81 : 0x01));
        readings[size_t(b * 3 + 1)] = PinReadingFromReport(report(bytes[b], 0x01));
        readings[size_t(b * 3 + 2)] = PinReadingFromReport(report(0x55, 0x01));
    }
    TDatagram d = DecodeCounterReading(readings, false);
    EXPECT_EQ(d.RawValue, 0x7F1234);
    EXPECT_TRUE(d.Trigger);
    EXPECT_TRUE(DatagramValid(d));

    // A report whose bytes 1 to 5 are all 0xFF is no answer, wherever it stands.
    TChipReport silent;
    silent.fill(0xFF);
    EXPECT_TRUE(PinReadingFromReport(silent).noData);
    // An outer reading, not a middle one, is silenced, yet the whole result becomes NoData.
    readings[2] = PinReadingFromReport(silent);
    d = DecodeCounterReading(readings, false);
    EXPECT_TRUE(d.NoData);
    EXPECT_FALSE(DatagramValid(d));
    // Port values of 0xFF alone are an answer.
    EXPECT_FALSE(PinReadingFromReport(report(0xFF, 0xFF)).noData);
}

TEST(CounterDecode, DifferencesGoTheShortWayThroughTheWrap)
{
    struct Case
    {
        int from, to, expected;
    };
    // Counts wrap at 24 bits: 0xFFFFF0 to 0x000010 is 0x10 up to the wrap plus 0x10 after it, so
    // +0x20 is shorter than going back.
    for (const Case c : {Case{0x7F0000, 0x7F00C8, 200}, Case{0x7F00C8, 0x7F0000, -200},
                         Case{0xFFFFF0, 0x000010, 0x20}, Case{0x000010, 0xFFFFF0, -0x20},
                         Case{0x123456, 0x123456, 0}}) {
        EXPECT_EQ(CounterDifference(c.from, c.to), c.expected)
            << std::hex << c.from << " -> " << c.to;
    }
}

// The polling component on the simulated chip, the way the window uses it.
struct PelmorFixture : ::testing::Test
{
    std::shared_ptr<fakechip::State> state = std::make_shared<fakechip::State>();
    std::unique_ptr<TXUSBPelmor> pelmor;
    std::vector<TCounterReading> readings;
    std::vector<bool> stateChanges;

    void create()
    {
        // The finder shares the fixture's State, so plugging, counts and triggers set in the test
        // reach the polling component.
        pelmor = std::make_unique<TXUSBPelmor>(std::make_unique<fakechip::Finder>(state));
        pelmor->setWaitState(0);
        QObject::connect(pelmor.get(), &TXUSBPelmor::OnInData,
                         [this](const TCounterReading &r) { readings.push_back(r); });
        QObject::connect(pelmor.get(), &TXUSBPelmor::OnStateChange,
                         [this](bool active) { stateChanges.push_back(active); });
    }

    // Lets the polling thread finish a few turns and delivers what it read.
    void settle(int turns = 4)
    {
        // Fails the test if the polling thread does not finish the turns within 10 s.
        ASSERT_TRUE(pelmor->waitForTurns(turns, 10000));
        QCoreApplication::processEvents();
    }

    int noDeviceNotices() const
    {
        return int(std::count_if(readings.begin(), readings.end(),
                                 [](const TCounterReading &r) { return !r.Connected; }));
    }
    int edges() const
    {
        return int(std::count_if(readings.begin(), readings.end(),
                                 [](const TCounterReading &r) { return r.TriggerEdge; }));
    }
};

TEST_F(PelmorFixture, FindsTheChipNamesItAndReadsThePresetCount)
{
    create();
    // The first valid reading shows that the chip was found, opened and initialised.
    ASSERT_TRUE(waitFor([&] { return !readings.empty() && readings.back().Valid; }));
    EXPECT_TRUE(pelmor->Active());
    EXPECT_EQ(pelmor->PelmorType(), 3);
    EXPECT_EQ(pelmor->GetLastError(), 0);
    EXPECT_EQ(pelmor->FriendlyName(), QStringLiteral("µPelmor v3 Serial #42 [%1bit]")
                                          .arg(QSysInfo::WordSize));
    EXPECT_EQ(readings.back().Value, CounterPresetCount);
    EXPECT_EQ(pelmor->RawValue(), CounterPresetCount);
    EXPECT_EQ(pelmor->RawC(), 0x7F);
    // The first initialisation ran on the polling thread with the mode set.
    const auto commands = state->commandsSoFar();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[3], 0xC1);
}

TEST_F(PelmorFixture, ModeChangesOnlyThroughInitialize)
{
    create();
    settle();
    // Setting the mode alone leaves the chip at mode 1 until Initialize sends it.
    pelmor->setQuadmode(3);
    settle();
    {
        // The polling thread writes to the state, so reads from the test take its mutex.
        std::lock_guard lock(state->mutex);
        EXPECT_EQ(state->quadMode, 1);
    }
    pelmor->Initialize(3);
    settle();
    std::lock_guard lock(state->mutex);
    EXPECT_EQ(state->quadMode, 3);
    EXPECT_NE(std::find(state->commands.begin(), state->commands.end(), 0xC3),
              state->commands.end());
}

TEST_F(PelmorFixture, APresetTakesEffectBeforeTheNextReadingAndMakesNoClick)
{
    create();
    pelmor->setClickSounds(true);
    settle();
    // A changed count on the chip shows up in a reading and clicks; after the preset, readings
    // taken before it took effect are cleared so that only later ones are checked.
    state->setCount(0x7F0100);
    ASSERT_TRUE(waitFor([&] { return !readings.empty() && readings.back().Value == 0x7F0100; }));
    EXPECT_TRUE(std::any_of(readings.begin(), readings.end(),
                            [](const TCounterReading &r) { return r.Click; }));
    pelmor->setValue(CounterPresetCount);
    settle();
    readings.clear();
    settle();
    ASSERT_FALSE(readings.empty());
    for (const TCounterReading &r : readings) {
        EXPECT_EQ(r.Value, CounterPresetCount);
        EXPECT_FALSE(r.Click);
    }
    EXPECT_EQ(pelmor->Value(), CounterPresetCount);
}

TEST_F(PelmorFixture, TheTriggerActsOnItsEdge)
{
    create();
    settle();
    readings.clear();
    state->setTrigger(true);
    // edges() counts TriggerEdge readings; held for 20 turns it stays one edge while Triggered
    // stays true, and releasing it for 6 turns lets the next press count again.
    ASSERT_TRUE(waitFor([&] { return edges() == 1; }));
    // Held down, it stays one press.
    settle(20);
    EXPECT_EQ(edges(), 1);
    EXPECT_TRUE(readings.back().Triggered);
    state->setTrigger(false);
    settle(6);
    state->setTrigger(true);
    ASSERT_TRUE(waitFor([&] { return edges() == 2; }));
}

TEST_F(PelmorFixture, ABusReadingAllOnesIsDeliveredAsNoReading)
{
    create();
    settle();
    {
        std::lock_guard lock(state->mutex);
        // Delivered as connected but invalid, with the raw all-ones value kept.
        state->floating = true;
    }
    settle();
    readings.clear();
    settle();
    ASSERT_FALSE(readings.empty());
    EXPECT_TRUE(readings.back().Connected);
    EXPECT_FALSE(readings.back().Valid);
    EXPECT_EQ(readings.back().Value, 0xFFFFFF);
}

TEST_F(PelmorFixture, WithoutAnInterfaceOneNoticeUntilFoundAndLostAgain)
{
    state->plugged = false;
    create();
    settle(3);
    // Three turns without a chip give one notice, not one per turn.
    EXPECT_EQ(noDeviceNotices(), 1);
    EXPECT_FALSE(pelmor->Active());
    EXPECT_EQ(pelmor->GetLastError(), -1);
    EXPECT_EQ(pelmor->FriendlyName(), QStringLiteral("n/c"));

    // Found by a rescan: it is initialised and read.
    state->setPlugged(true);
    // The rescan finds the chip, reports the state once and initialises it back to the preset
    // count.
    pelmor->DoCheck();
    ASSERT_TRUE(waitFor([&] { return !readings.empty() && readings.back().Valid; }));
    EXPECT_EQ(stateChanges, std::vector<bool>{true});
    EXPECT_EQ(readings.back().Value, CounterPresetCount);

    // Unplugged while reading: the state changes and one notice follows.
    state->setPlugged(false);
    // The count of notices rises to two and stays there for four more turns.
    ASSERT_TRUE(waitFor([&] { return noDeviceNotices() == 2; }));
    settle(4);
    EXPECT_EQ(noDeviceNotices(), 2);
    EXPECT_EQ(stateChanges, (std::vector<bool>{true, false}));
    EXPECT_FALSE(pelmor->Active());
}

TEST_F(PelmorFixture, ARefusedDeviceIsNamedWithTheReason)
{
    // The finder's reason for refusing reaches lastProblem unchanged.
    state->openProblem = QStringLiteral("The USB interface /dev/usb/iowarrior0 is there, but "
                                        "this user may not open it (Permission denied).");
    create();
    settle();
    EXPECT_FALSE(pelmor->Active());
    EXPECT_TRUE(pelmor->lastProblem().contains(QStringLiteral("Permission denied")));
    EXPECT_EQ(noDeviceNotices(), 1);
}

TEST_F(PelmorFixture, TotalResetScansAndInitialisesAgain)
{
    create();
    settle();
    const int openedBefore = state->opened;
    pelmor->TotalReset();
    ASSERT_TRUE(waitFor([&] { return !readings.empty() && readings.back().Valid; }));
    settle();
    // The reset opened the chip exactly once more.
    EXPECT_EQ(state->opened, openedBefore + 1);
    EXPECT_TRUE(pelmor->Active());
    // A priority outside 0..2 is kept and changes nothing.
    pelmor->setPriority(7);
    EXPECT_EQ(pelmor->Priority(), 7);
    // Polling still completes turns after the priority is set.
    settle();
}

} // namespace
