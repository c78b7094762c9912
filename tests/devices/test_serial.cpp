// Serial readouts: the framing of readings at their terminator, the Mitutoyo and QuadraCheck
// values, and the readout on a real pseudo-terminal pair.
#include "ptypair.h"

#include "devices/mitutoyoseries.h"
#include "devices/quadracheck.h"
#include "devices/serialframing.h"
#include "devices/serialreadout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using ptytest::PtyPair;
using devicetest::waitFor;

namespace {

TEST(LineFramer, FramesAtTheTerminatorHoweverTheBytesArrive)
{
    TLineFramer framer('\r');
    // No terminator has arrived yet, so the feed returns no frames and "01A+000" stays pending.
    EXPECT_TRUE(framer.feed("01A+000").isEmpty());
    // The pending "01A+000" joins the new "12.50" into the first frame. The second frame completes
    // in the same feed, and the trailing "01A" waits for the next one.
    EXPECT_EQ(framer.feed("12.50\r01A+00015.00\r01A"),
              (QList<QByteArray>{"01A+00012.50", "01A+00015.00"}));
    EXPECT_EQ(framer.pending(), QByteArray("01A"));
    // Empty frames (CR CR) are no frames.
    EXPECT_EQ(framer.feed("+00001.00\r\r\r"), QList<QByteArray>{"01A+00001.00"});

    // LF-terminated lines with a CR before the LF.
    TLineFramer lines('\n', "\r");
    // The second constructor argument is "\r", and the CR before the LF does not appear in the
    // frame, so "1,234\r\n" yields "1,234".
    EXPECT_EQ(lines.feed("1,234\r\n0.5\n"), (QList<QByteArray>{"1,234", "0.5"}));

    // Endless noise keeps only a bounded tail, which the next reading still follows.
    TLineFramer noisy('\r', QByteArray(), 32);
    // Ten thousand bytes with no terminator would grow pending without limit if the third
    // argument, 32, did not cap it.
    noisy.feed(QByteArray(10000, 'x'));
    EXPECT_LE(noisy.pending().size(), 32);
    // The frame may still start with leftover 'x' bytes. The parse below gets 200 anyway, as the
    // "garbage01A" case in the next test also shows.
    const QList<QByteArray> frames = noisy.feed("01A+00002.00\r");
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(ParseMitutoyoPosition(frames.first()), 200.0);
}

TEST(Mitutoyo, PositionsTakeTheirDecimalsFromTheReading)
{
    struct Case
    {
        const char *frame;
        // The expected position is in hundredths, and nullopt means rejected. For example,
        // "01A+0012.345" is 12.345 × 100 = 1234.5.
        std::optional<double> hundredths;
    };
    const Case cases[] = {
        {"01A+00012.50", 1250},
        {"01A-00001.00", -100},
        {"01A+00000.00", 0},
        {"01A+0012.345", 1234.5}, // a readout with thousandths
        {"01A+00012.5", 1250},
        {"01A+00012", 1200},
        {"01A+00012.53", 1253}, // exactly, not 1252.9999
        {"\x13\x11garbage01A+00015.00", 1500},
        {"01A+00012.50 \n", 1250},
        // Only '+' is positive: any other sign character is negative.
        {"01A 00012.50", -1250},
        {"01A*00001.00", -100},
        {"01A\x01" "00003.25", -325},
        {"01A+", std::nullopt},
        {"01A+12.3.4", std::nullopt},
        {"+00012.50", std::nullopt},
        {"", std::nullopt},
        {"01A+1234567890123456", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<double> got = ParseMitutoyoPosition(QByteArray(c.frame));
        // A presence mismatch ends the test here, so the dereference below only runs when both
        // values exist.
        ASSERT_EQ(got.has_value(), c.hundredths.has_value()) << c.frame;
        if (got) {
            // EXPECT_EQ compares the doubles exactly, with no tolerance.
            EXPECT_EQ(*got, *c.hundredths) << c.frame;
        }
    }
}

TEST(QuadraCheck, ValuesReadWithEitherSeparator)
{
    struct Case
    {
        const char *line;
        std::optional<double> mm;
    };
    // A comma or a period is the decimal separator, but a line holding both, like "1,2.3", is
    // rejected. Non-finite and too-large values are rejected as well.
    const Case cases[] = {
        {"1,234", 1.234},     {"1.234", 1.234}, {" 0.004\r", 0.004}, {"-2.5", -2.5},
        {"12", 12},           {"abc", std::nullopt}, {"", std::nullopt},
        {"1,2.3", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"2000000", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<double> got = ParseQuadraCheckValue(QByteArray(c.line));
        ASSERT_EQ(got.has_value(), c.mm.has_value()) << c.line;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.mm) << c.line;
        }
    }
}

TEST(QuadraCheck, WidthsAreWholeHundredthsHalvesToEven)
{
    // Ties go to the even hundredth: 0.125 gives 12.5, which becomes 12, while 0.375 gives 37.5,
    // which becomes 38. 0.004 gives 0.4, which rounds to 0.
    const std::pair<double, int> cases[] = {
        {1.234, 123}, {0.004, 0}, {0.125, 12}, {0.375, 38}, {-2.5, -250}, {999999.0, 99999900},
        // Held in single precision, 2.005 lies just above the half and 0.015 just below.
        {2.005, 201}, {0.015, 1},
    };
    for (const auto &[mm, hundredths] : cases)
        EXPECT_EQ(QuadraCheckHundredths(mm), hundredths) << mm;
}

// The readout on a real pseudo-terminal.
struct SerialFixture : ::testing::Test
{
    PtyPair pty;
    TSerialReadout readout{'\r'};
    // Frames are appended in the order frameReceived emits them.
    QList<QByteArray> frames;
    QStringList lost;

    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body.
        ASSERT_TRUE(pty.ok());
        QObject::connect(&readout, &TSerialReadout::frameReceived,
                         [this](const QByteArray &f) { frames.append(f); });
        QObject::connect(&readout, &TSerialReadout::lost,
                         [this](const QString &m) { lost.append(m); });
        TSerialSettings settings;
        settings.port = pty.path();
        settings.baudRate = QStringLiteral("9600");
        QString error;
        ASSERT_TRUE(readout.open(settings, &error)) << error.toStdString();
    }
};

TEST_F(SerialFixture, ReadingsSplitJoinedAndBetweenGarbage)
{
    // Split across writes.
    pty.send("01A+000");
    // Running the event loop between writes lets the readout see "01A+000" on its own, so a frame
    // has to be carried over across reads.
    QCoreApplication::processEvents();
    pty.send("12.");
    pty.send("50\r");
    // The test fails if waitFor returns false, that is, if the frame never arrives.
    ASSERT_TRUE(waitFor([&] { return frames.size() == 1; }));
    EXPECT_EQ(frames[0], QByteArray("01A+00012.50"));
    // Joined in one write.
    pty.send("01A+00013.00\r01A+00014.25\r");
    ASSERT_TRUE(waitFor([&] { return frames.size() == 3; }));
    EXPECT_EQ(ParseMitutoyoPosition(frames[1]), 1300.0);
    EXPECT_EQ(ParseMitutoyoPosition(frames[2]), 1425.0);
    // Garbage between frames costs no reading.
    pty.send(QByteArray("\x00\xff#?\r", 5) + "noise01A+00015.00\r" + "~~\r01A+00016.00\r");
    // The garbage frames parse to nullopt and are skipped, so five positions come from seven
    // frames.
    const auto positions = [&] {
        QList<double> out;
        for (const QByteArray &f : frames) {
            if (const auto p = ParseMitutoyoPosition(f))
                out.append(*p);
        }
        return out;
    };
    ASSERT_TRUE(waitFor([&] { return positions().size() == 5; }));
    EXPECT_EQ(positions(), (QList<double>{1250, 1300, 1425, 1500, 1600}));
}

TEST_F(SerialFixture, CommandsReachTheDevice)
{
    ASSERT_TRUE(readout.send(QuadraCheckSendValue));
    ASSERT_TRUE(readout.send(QuadraCheckZero));
    // "@16\n" is 4 bytes and "@3\n" is 3, which makes 7 bytes for both commands.
    EXPECT_EQ(pty.receive(7), QByteArray("@16\n@3\n"));
}

TEST_F(SerialFixture, UnpluggingClosesThePortAndSaysSo)
{
    pty.send("01A+00001.00\r");
    ASSERT_TRUE(waitFor([&] { return frames.size() == 1; }));
    pty.unplug();
    ASSERT_TRUE(waitFor([&] { return !lost.isEmpty(); }));
    EXPECT_FALSE(readout.isOpen());
    EXPECT_FALSE(lost.first().isEmpty());
    // Once the port is lost, send reports failure instead of writing.
    EXPECT_FALSE(readout.send("@16\n"));
}

TEST(SerialReadout, APortThatCannotBeOpenedSaysWhy)
{
    TSerialReadout readout('\r');
    TSerialSettings settings;
    settings.port = QStringLiteral("/dev/no-such-serial-port");
    QString error;
    EXPECT_FALSE(readout.open(settings, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(readout.isOpen());
    // An empty port name fails too.
    settings.port.clear();
    EXPECT_FALSE(readout.open(settings, &error));
}

} // namespace
