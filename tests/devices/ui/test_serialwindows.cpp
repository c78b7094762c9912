// The Mitutoyo and QuadraCheck windows offscreen, each on a real pseudo-terminal pair that
// plays the readout: readings split across writes, joined in one write, garbage between
// frames, and the readout unplugged in the middle of a series.
#include "../ptypair.h"
#include "acquisitiontestsupport.h"

#include "devices/quadracheck.h"
#include "devices/ui/mitutoyowindow.h"
#include "devices/ui/quadracheckwindow.h"
#include "devices/ui/serialsettingspanel.h"

#include <QApplication>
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

using acquisitiontest::waitFor;
using ptytest::PtyPair;

namespace {

void storeSetting(const QString &name, const QString &value)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    store.WriteString(name, value);
    store.Flush();
}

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

struct QuadraCheckFixture : ::testing::Test
{
    acquisitiontest::Environment env;
    acquisitiontest::Project project;
    PtyPair pty;
    std::unique_ptr<TF_QuadraCheck> window;

    void open()
    {
        ASSERT_TRUE(pty.ok());
        TSerialSettings settings;
        settings.port = pty.path();
        settings.baudRate = QStringLiteral("9600");
        TF_QuadraCheck::WritePortSettings(settings);
        window = std::make_unique<TF_QuadraCheck>(&project.window, project.record);
        window->show();
        ASSERT_TRUE(window->CP->isOpen());
        EXPECT_EQ(window->L_Com->text(), pty.path());
    }

    int rings() const { return window->series().count(); }

    // Ctrl asks the readout, which answers with its value.
    void trigger(const QByteArray &answer)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(window->E_Info, &press);
        EXPECT_EQ(pty.receive(4), QuadraCheckSendValue);
        const size_t before = env.sounds.size();
        pty.send(answer);
        ASSERT_TRUE(waitFor([&] { return env.sounds.size() > before; }));
    }
};

TEST_F(QuadraCheckFixture, RingsAreTheTravelBetweenReadingsNothingLostInBetween)
{
    open();
    trigger("1,234\r\n");
    EXPECT_EQ(window->series().rings().back().RingWidth, 123);
    // The table went on after the reading: that travel belongs to the next ring.
    trigger("2.50\n");
    EXPECT_EQ(window->series().rings().back().RingWidth, 127);
    // A reading of no width is refused with the error sound; the next ring starts there.
    trigger("2.504\n");
    EXPECT_EQ(env.count(TAcquisitionSound::Error), 1);
    EXPECT_EQ(rings(), 2);
    trigger("3.00\n");
    EXPECT_EQ(window->series().rings().back().RingWidth, 50);
    // The readout was never zeroed between rings.
    EXPECT_TRUE(pty.receive(1, 200).isEmpty());
    // Garbage lines are ignored.
    pty.send("E\r\n--\n");
    trigger("3.5\n");
    EXPECT_EQ(window->series().rings().back().RingWidth, 50);
    EXPECT_EQ(rings(), 4);

    env.answers.questions.push(TModalResult::Yes);
    window->B_Ok->click();
    EXPECT_EQ(window->result(), 1);
    EXPECT_EQ(project.widths(), (QList<double>{123, 127, 50, 50}));
    EXPECT_EQ(GetHeaderValue(project.record->Header, QStringLiteral("DAQ")),
              QStringLiteral("QuadraCheck QC Series"));
}

TEST_F(QuadraCheckFixture, ClosedPortMissingRingsAndResetting)
{
    open();
    // "Add Missing Ring" adds a ring of 0 at once, without asking the readout.
    window->B_AddMissingRing->click();
    EXPECT_EQ(rings(), 1);
    EXPECT_TRUE(pty.receive(1, 200).isEmpty());
    // Resetting the ring width zeroes the readout.
    env.answers.questions.push(TModalResult::Yes);
    window->A_ResetRingWidth->trigger();
    EXPECT_EQ(pty.receive(3), QuadraCheckZero);
    trigger("0.75\n");
    EXPECT_EQ(window->series().rings().back().RingWidth, 75);

    // With the port closed Ctrl sends nothing and adds nothing.
    window->CP->close();
    EXPECT_EQ(window->L_Com->text(), QStringLiteral("n/c"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(window->E_Info, &press);
    EXPECT_EQ(rings(), 2);
    EXPECT_TRUE(pty.receive(1, 200).isEmpty());
}

TEST_F(QuadraCheckFixture, UnpluggedMidSeriesKeepsTheRingsAndSaysSo)
{
    open();
    trigger("1.00\n");
    trigger("2.10\n");
    pty.unplug();
    ASSERT_TRUE(waitFor([&] { return !env.answers.questions.asked.isEmpty(); }));
    EXPECT_TRUE(env.answers.questions.asked.last().contains(QStringLiteral("was lost")));
    EXPECT_EQ(window->L_Com->text(), QStringLiteral("n/c"));
    EXPECT_EQ(rings(), 2);
    env.answers.questions.push(TModalResult::Yes);
    window->B_Ok->click();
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
    window->A_Setup->trigger();
    TF_QuadraCheck::PortDialog() = saved;
    EXPECT_TRUE(window->CP->isOpen());
    trigger("0.42\n");
    EXPECT_EQ(window->series().rings().back().RingWidth, 42);
}

} // namespace
