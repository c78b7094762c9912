// The Mitutoyo and QuadraCheck windows offscreen, each on a real pseudo-terminal pair that
// plays the readout: readings split across writes, joined in one write, garbage between
// frames, and the readout unplugged in the middle of a series.
#include "../ptypair.h"
#include "acquisitiontestsupport.h"
#include "settingsstore.h"

#include "devices/quadracheck.h"
#include "devices/ui/mitutoyowindow.h"
#include "devices/ui/quadracheckwindow.h"
#include "devices/ui/serialsettingspanel.h"

#include <QApplication>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using acquisitiontest::waitFor;
using ptytest::PtyPair;
using testsupport::storeSetting;

namespace {

struct MitutoyoFixture : ::testing::Test
{
    acquisitiontest::Environment env;
    acquisitiontest::Project project;
    PtyPair pty;
    std::unique_ptr<TF_Mitutoyo> window;

    void open()
    {
        ASSERT_TRUE(pty.ok());
        storeSetting(QStringLiteral("MitutoyoPort"), pty.path());
        window = std::make_unique<TF_Mitutoyo>(&project.window, project.record);
        window->show();
        ASSERT_EQ(window->PCE->currentWidget(), window->TS_Measurements);
        ASSERT_TRUE(window->I_On->isVisible());
        EXPECT_EQ(window->L_Com->text(), pty.path() + QStringLiteral(" connected"));
    }

    int ringCount() const { return window->series().ringCount(); }
    QList<double> listedWidths() const
    {
        QList<double> out;
        for (const TMyMeasurement &m : window->series().rows()) {
            if (!m.IsStart)
                out.append(m.RingWidth);
        }
        return out;
    }
};

TEST_F(MitutoyoFixture, ReadingsHoweverTheyArriveBecomeRings)
{
    open();
    window->BB_SetStartClick();
    pty.send("01A+00010.00\r");
    ASSERT_TRUE(waitFor([&] { return !window->series().waitingForStart(); }));
    // Split across writes.
    pty.send("01A+000");
    QCoreApplication::processEvents();
    pty.send("12.50\r");
    ASSERT_TRUE(waitFor([&] { return ringCount() == 1; }));
    // Two joined in one write, the second split again.
    pty.send("01A+00015.00\r01A+00017.");
    pty.send("5\r");
    ASSERT_TRUE(waitFor([&] { return ringCount() == 3; }));
    // Garbage between frames, and a reading with thousandths.
    pty.send(QByteArray("\x11#~\r", 4) + "noise01A+00020.125\r");
    ASSERT_TRUE(waitFor([&] { return ringCount() == 4; }));
    EXPECT_EQ(listedWidths(), (QList<double>{250, 250, 250, 262.5}));
    EXPECT_EQ(env.count(TAcquisitionSound::Low), 4);
    EXPECT_TRUE(env.answers.questions.asked.isEmpty());

    window->B_Ok->click();
    EXPECT_EQ(window->result(), 1);
    EXPECT_EQ(project.widths(), (QList<double>{250, 250, 250, 262.5}));
    EXPECT_EQ(GetHeaderValue(project.record->Header, QStringLiteral("DAQ")),
              QStringLiteral("Mitutoyo DMX"));
    EXPECT_TRUE(project.window.Changed);
}

TEST_F(MitutoyoFixture, UnpluggedMidSeriesKeepsTheRingsAndSaysSo)
{
    open();
    window->BB_SetStartClick();
    pty.send("01A+00000.00\r01A+00001.00\r01A+00002.50\r");
    ASSERT_TRUE(waitFor([&] { return ringCount() == 2; }));
    pty.unplug();
    ASSERT_TRUE(waitFor([&] { return !env.answers.questions.asked.isEmpty(); }));
    EXPECT_TRUE(env.answers.questions.asked.last().contains(QStringLiteral("was lost")));
    EXPECT_EQ(window->L_Com->text(), QStringLiteral("n/c"));
    EXPECT_TRUE(window->I_Off->isVisible());
    EXPECT_EQ(listedWidths(), (QList<double>{100, 150}));
    window->B_Ok->click();
    EXPECT_EQ(project.widths(), (QList<double>{100, 150}));
}

TEST_F(MitutoyoFixture, WrongDirectionAndNoStartAreRefused)
{
    open();
    pty.send("01A+00001.00\r");
    ASSERT_TRUE(waitFor([&] { return !env.answers.questions.asked.isEmpty(); }));
    EXPECT_EQ(env.answers.questions.asked.last(), QStringLiteral("You must set a start position first!"));
    window->BB_SetStartClick();
    pty.send("01A+00000.00\r01A-00001.00\r");
    ASSERT_TRUE(waitFor([&] { return env.answers.questions.asked.size() == 2; }));
    EXPECT_TRUE(env.answers.questions.asked.last().contains(
        QStringLiteral("a position smaller than the last position")));
    EXPECT_EQ(ringCount(), 0);
    EXPECT_EQ(env.count(TAcquisitionSound::Error), 2);

    // With audio off nothing sounds, errors included.
    window->CB_EnableAudio->setChecked(false);
    const size_t heard = env.sounds.size();
    pty.send("01A-00002.00\r01A+00003.00\r");
    ASSERT_TRUE(waitFor([&] { return ringCount() == 1 && env.answers.questions.asked.size() == 3; }));
    EXPECT_EQ(env.sounds.size(), heard);
}

TEST_F(MitutoyoFixture, ATypedPortPathOpensAndTestModeShowsRawReadings)
{
    ASSERT_TRUE(pty.ok());
    window = std::make_unique<TF_Mitutoyo>(&project.window, project.record);
    window->show();
    // Pseudo-terminals are not listed: the settings page waits for the path.
    ASSERT_EQ(window->PCE->currentWidget(), window->TS_Settings);
    EXPECT_FALSE(window->B_Ok->isEnabled());
    window->Interface->CCB_Port->setEditText(pty.path());
    window->SB_Test->setChecked(true);
    EXPECT_TRUE(window->L_Test->isVisible());
    pty.send("01A+00004.00\r");
    ASSERT_TRUE(waitFor([&] { return !window->M_Test->toPlainText().isEmpty(); }));
    EXPECT_EQ(window->M_Test->toPlainText(), QStringLiteral("01A+00004.00"));
    window->B_SetClick();
    EXPECT_EQ(env.answers.questions.asked.last(),
              QStringLiteral("Please stop Test mode before activating settings!"));
    window->SB_Test->setChecked(false);
    window->B_SetClick();
    EXPECT_EQ(window->PCE->currentWidget(), window->TS_Measurements);
    EXPECT_TRUE(window->B_Ok->isEnabled());

    // Cancelling asks, ends with 2 and keeps the typed port for the next time.
    env.answers.questions.push(TModalResult::Yes);
    window->B_Cancel->click();
    EXPECT_EQ(window->result(), 2);
    TExtRegistry store;
    store.OpenKey(QString(), true);
    EXPECT_EQ(store.ReadString(QStringLiteral("MitutoyoPort"), QString()), pty.path());
}

TEST_F(MitutoyoFixture, DeletingRenumbersAndEscEndsTheWaiting)
{
    open();
    window->BB_SetStartClick();
    pty.send("01A+00010.00\r01A+00011.00\r01A+00012.00\r01A+00013.50\r");
    ASSERT_TRUE(waitFor([&] { return ringCount() == 3; }));
    env.answers.questions.push(TModalResult::Yes);
    window->deleteMeasurement(2);
    EXPECT_EQ(env.answers.questions.asked.last(), QStringLiteral("Delete measurement 2?"));
    EXPECT_EQ(listedWidths(), (QList<double>{100, 250}));
    EXPECT_EQ(window->series().rows().back().index, 2);

    window->BB_SetStartClick();
    EXPECT_TRUE(window->series().waitingForStart());
    EXPECT_TRUE(window->Timer1->isActive());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &esc);
    EXPECT_FALSE(window->series().waitingForStart());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->series().rowCount(), 3);

    // A double click edits a ring's note.
    window->InputQuery = [](const QString &caption, const QString &, const QString &, bool *ok) {
        EXPECT_EQ(caption, QStringLiteral("Edit ring information"));
        *ok = true;
        return QStringLiteral("scar");
    };
    emit window->VSTM->doubleClicked(window->VSTM->model()->index(1, 0));
    EXPECT_EQ(window->series().rows()[1].Info, QStringLiteral("scar"));
}

// Answers from its script, but while each box is open the interface sends readings and the
// event loop runs until the window's port has delivered them.
struct AskerWhileReadingsCome : TScriptedQuestions
{
    std::function<void()> whileOpen;

    void information(const QString &message) override
    {
        TScriptedQuestions::information(message);
        boxOpen();
    }
    bool confirm(const QString &message) override
    {
        boxOpen();
        return TScriptedQuestions::confirm(message);
    }

private:
    void boxOpen()
    {
        if (const auto f = std::exchange(whileOpen, nullptr))
            f();
    }
};

TEST_F(MitutoyoFixture, ReadingsThatComeWhileABoxIsOpenAreTakenWhenItCloses)
{
    open();
    AskerWhileReadingsCome asker;
    SetQuestions(&asker);
    const auto restore = qScopeGuard([&] { SetQuestions(&env.answers.questions); });
    int delivered = 0;
    QObject::connect(window->CP, &TSerialReadout::frameReceived, [&] { ++delivered; });
    window->BB_SetStartClick();
    pty.send("01A+00010.00\r01A+00012.50\r");
    ASSERT_TRUE(waitFor([&] { return ringCount() == 1; }));
    // A reading in the wrong direction opens a message; two come while it is open. The
    // port holds them back until the reading's handler has returned.
    asker.whileOpen = [&] {
        pty.send("01A+00015.00\r01A+00017.50\r");
        EXPECT_TRUE(waitFor([&] { return window->CP->unreadBytes() >= 26; }));
    };
    pty.send("01A+00011.00\r");
    ASSERT_TRUE(waitFor([&] { return ringCount() == 3; }));
    EXPECT_EQ(listedWidths(), (QList<double>{250, 250, 250}));
    ASSERT_EQ(asker.asked.size(), 1);
    EXPECT_TRUE(asker.asked[0].contains(QStringLiteral("a position smaller")));

    // While "Delete all" is asked a reading comes: it waits, and is taken after the
    // deletion, where it has no start position, and the window says so.
    asker.push(TModalResult::Yes);
    asker.whileOpen = [&] {
        const int target = delivered + 1;
        pty.send("01A+00020.00\r");
        EXPECT_TRUE(waitFor([&] { return delivered >= target; }));
        EXPECT_EQ(ringCount(), 3);
    };
    window->A_DeleteAllExecute();
    EXPECT_EQ(window->series().rowCount(), 0);
    ASSERT_EQ(asker.asked.size(), 3);
    EXPECT_EQ(asker.asked[2], QStringLiteral("You must set a start position first!"));
    EXPECT_EQ(env.count(TAcquisitionSound::Error), 2);
}

// The QuadraCheck QC readout on the device side of the pseudo-terminal: it counts the
// table's travel, answers "@16" with it and sets it to zero on "@3". The readout lives
// longer than one measuring window, as the real one does.
struct QuadraCheckReadout
{
    explicit QuadraCheckReadout(PtyPair &device) : pty(device) {}

    PtyPair &pty;
    double travel = 0;
    int zeroings = 0;
    QList<QByteArray> commands;
    // Sent instead of the travel for the next "@16".
    QByteArray nextAnswer;

    void pump()
    {
        m_pending += pty.takeAvailable();
        for (qsizetype eol = m_pending.indexOf('\n'); eol >= 0; eol = m_pending.indexOf('\n')) {
            const QByteArray command = m_pending.left(eol);
            m_pending.remove(0, eol + 1);
            commands.append(command);
            if (command == "@16") {
                pty.send(nextAnswer.isEmpty() ? QByteArray::number(travel, 'f', 3) + "\r\n"
                                              : nextAnswer);
                nextAnswer.clear();
            } else if (command == "@3") {
                travel = 0;
                ++zeroings;
            }
        }
    }

    // The readout was zeroed once more than before.
    bool zeroedAfter(int before)
    {
        return waitFor(
            [&] {
                pump();
                return zeroings > before;
            },
            3000);
    }

private:
    QByteArray m_pending;
};

struct QuadraCheckFixture : ::testing::Test
{
    acquisitiontest::Environment env;
    acquisitiontest::Project project;
    PtyPair pty;
    QuadraCheckReadout readout{pty};
    std::unique_ptr<TF_QuadraCheck> window;

    void open(acquisitiontest::Project &target)
    {
        ASSERT_TRUE(pty.ok());
        TSerialSettings settings;
        settings.port = pty.path();
        settings.baudRate = QStringLiteral("9600");
        TF_QuadraCheck::WritePortSettings(settings);
        const int zeroed = readout.zeroings;
        window = std::make_unique<TF_QuadraCheck>(&target.window, target.record);
        window->show();
        ASSERT_TRUE(window->CP->isOpen());
        EXPECT_EQ(window->L_Com->text(), pty.path());
        // Measuring starts from zero, whatever the readout held.
        EXPECT_TRUE(readout.zeroedAfter(zeroed));
    }
    void open() { open(project); }

    int rings() const { return window->series().count(); }
    double lastWidth() const { return window->series().rings().back().RingWidth; }

    // Ctrl asks the readout, which answers; the window zeroes it for the next ring, also
    // after a width it refuses.
    void measure(double millimetres)
    {
        readout.travel += millimetres;
        const size_t heard = env.sounds.size();
        const int zeroed = readout.zeroings;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(window->E_Info, &press);
        ASSERT_TRUE(waitFor([&] {
            readout.pump();
            return env.sounds.size() > heard;
        }));
        EXPECT_TRUE(readout.zeroedAfter(zeroed));
    }

    // Nothing reaches the readout for a while.
    bool readoutQuiet()
    {
        const qsizetype before = readout.commands.size();
        waitFor(
            [&] {
                readout.pump();
                return readout.commands.size() > before;
            },
            200);
        return readout.commands.size() == before;
    }

    void finishWithOk()
    {
        env.answers.questions.push(TModalResult::Yes);
        window->B_Ok->click();
        EXPECT_EQ(window->result(), 1);
    }
};

TEST_F(QuadraCheckFixture, EachValueIsOneRingAndTheReadoutIsZeroedAfterIt)
{
    open();
    readout.nextAnswer = "1,234\r\n";
    measure(1.234);
    EXPECT_EQ(lastWidth(), 123);
    measure(1.27);
    EXPECT_EQ(lastWidth(), 127);
    // Held in single precision, 2.005 lies above the half.
    measure(2.005);
    EXPECT_EQ(lastWidth(), 201);
    // A value of no width is refused with the error sound, and zeroed all the same.
    measure(0.004);
    EXPECT_EQ(env.count(TAcquisitionSound::Error), 1);
    EXPECT_EQ(rings(), 3);
    // Garbage lines are ignored.
    pty.send("E\r\n--\n");
    measure(0.5);
    EXPECT_EQ(lastWidth(), 50);
    EXPECT_EQ(rings(), 4);

    finishWithOk();
    EXPECT_EQ(project.widths(), (QList<double>{123, 127, 201, 50}));
    EXPECT_EQ(GetHeaderValue(project.record->Header, QStringLiteral("DAQ")),
              QStringLiteral("QuadraCheck QC Series"));
}

TEST_F(QuadraCheckFixture, TwoRecordsInARowEachStartFromZero)
{
    // Travel from placing the first sample, before the window opened.
    readout.travel = 3.0;
    open();
    measure(1.00);
    measure(0.50);
    finishWithOk();
    EXPECT_EQ(project.widths(), (QList<double>{100, 50}));

    // The next record of the session, with the same readout.
    acquisitiontest::Project second;
    readout.travel += 0.3;
    open(second);
    measure(0.80);
    measure(0.25);
    finishWithOk();
    EXPECT_EQ(second.widths(), (QList<double>{80, 25}));
}

// The QuadraCheck windows keep one sapwood start for the run, apart from the measuring
// table's: a second record of 12 rings after a first with the start on ring 4 gets 9
// sapwood rings, until "Reset Sapwood" ends the start.
TEST_F(QuadraCheckFixture, TheSapwoodStartGoesOnIntoTheNextWindowUntilReset)
{
    open();
    for (int i = 0; i < 4; ++i)
        window->B_AddMissingRing->click();
    window->VSTM->selectRow(3);
    window->B_SapwoodStart->click();
    finishWithOk();
    EXPECT_EQ(project.record->DData()->SapWood, 1);
    EXPECT_EQ(Globals().VantrelSapwoodStart, -1);

    acquisitiontest::Project second;
    open(second);
    EXPECT_EQ(window->series().SapwoodStart(), 4);
    for (int i = 0; i < 12; ++i)
        window->B_AddMissingRing->click();
    finishWithOk();
    EXPECT_EQ(second.record->DData()->SapWood, 9);

    acquisitiontest::Project third;
    open(third);
    env.answers.questions.push(TModalResult::Yes);
    window->B_ResetSapwood->click();
    env.answers.questions.push(TModalResult::Yes);
    window->B_Cancel->click();
    EXPECT_EQ(window->result(), 2);
    acquisitiontest::Project fourth;
    open(fourth);
    EXPECT_EQ(window->series().SapwoodStart(), -1);
}

TEST_F(QuadraCheckFixture, ClosedPortMissingRingsAndResetting)
{
    open();
    // "Add Missing Ring" adds a ring of 0 at once, without asking the readout.
    window->B_AddMissingRing->click();
    EXPECT_EQ(rings(), 1);
    EXPECT_TRUE(readoutQuiet());
    // Resetting the ring width zeroes the readout.
    readout.travel = 0.4;
    env.answers.questions.push(TModalResult::Yes);
    const int zeroed = readout.zeroings;
    window->A_ResetRingWidth->trigger();
    EXPECT_TRUE(readout.zeroedAfter(zeroed));
    measure(0.75);
    EXPECT_EQ(lastWidth(), 75);

    // With the port closed Ctrl sends nothing and adds nothing.
    window->CP->close();
    EXPECT_EQ(window->L_Com->text(), QStringLiteral("n/c"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(window->E_Info, &press);
    EXPECT_EQ(rings(), 2);
    EXPECT_TRUE(readoutQuiet());
}

TEST_F(QuadraCheckFixture, UnpluggedMidSeriesKeepsTheRingsAndSaysSo)
{
    open();
    measure(1.00);
    measure(1.10);
    pty.unplug();
    ASSERT_TRUE(waitFor([&] { return !env.answers.questions.asked.isEmpty(); }));
    EXPECT_TRUE(env.answers.questions.asked.last().contains(QStringLiteral("was lost")));
    EXPECT_EQ(window->L_Com->text(), QStringLiteral("n/c"));
    EXPECT_EQ(rings(), 2);
    finishWithOk();
    EXPECT_EQ(project.widths(), (QList<double>{100, 110}));
    // The port settings stay in their own group.
    TSerialSettings stored;
    EXPECT_TRUE(TF_QuadraCheck::ReadPortSettings(stored));
    EXPECT_EQ(stored.port, pty.path());
    EXPECT_EQ(stored.baudRate, QStringLiteral("9600"));
}

TEST_F(QuadraCheckFixture, WithoutStoredSettingsThePortWaitsForSetup)
{
    ASSERT_TRUE(pty.ok());
    window = std::make_unique<TF_QuadraCheck>(&project.window, project.record);
    window->show();
    EXPECT_FALSE(window->CP->isOpen());
    EXPECT_EQ(window->L_Com->text(), QStringLiteral("n/c"));
    const auto saved = TF_QuadraCheck::PortDialog();
    const QString path = pty.path();
    TF_QuadraCheck::PortDialog() = [path](TSerialSettings &s) {
        s.port = path;
        return true;
    };
    readout.travel = 2.0;
    window->A_Setup->trigger();
    TF_QuadraCheck::PortDialog() = saved;
    EXPECT_TRUE(window->CP->isOpen());
    EXPECT_TRUE(readout.zeroedAfter(0));
    measure(0.42);
    EXPECT_EQ(lastWidth(), 42);
}

} // namespace
