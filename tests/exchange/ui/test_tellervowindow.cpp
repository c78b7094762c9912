// The Tellervo window and object editor against a small Tellervo service on 127.0.0.1:
// login and listings, importing checked series, a wrong password, a service that never
// answers (the window stays usable and the request can be cancelled), and creating and
// editing objects.
#include "eventwait.h"
#include "exchangeuitestutil.h"
#include "tellervotestserver.h"
#include "testsupport.h"

#include "base/progress.h"
#include "exchange/ui/edittellervowindow.h"
#include "exchange/ui/importtellervowindow.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "storage/secrets.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using testsupport::TellervoTestServer;
using testsupport::waitUntil;

// gtest looks for a PrintTo overload matching the argument type, so failing comparisons show
// QString values as quoted text instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The fixture gives each test a fresh global state aimed at the test server, the server's password
// as a stored secret, and an import window wired to a silent progress and one target project.
// Member order matters: server comes first so its host and user exist when the constructor body
// reads them, and window comes last so it is destroyed first, before the progress and target it
// points at.
struct TellervoWindowFixture
{
    // An empty password stands for the server's own one; any other text is stored instead.
    explicit TellervoWindowFixture(const QString &password = QString())
    {
        // Reset first so settings left by an earlier test do not reach this one.
        Globals().reset();
        Globals().Settings.TellervoHost = server.host();
        Globals().Settings.TellervoUsername = server.user;
        Globals().Settings.TellervoConnectionTimeout = 5000;
        Globals().Settings.TellervoReadingTimeout = 5000;
        // The password goes through the secret store rather than the settings; the destructor
        // stores an empty one so a wrong password set by one test does not carry over.
        StoreSecret(TSecret::TellervoPassword, password.isEmpty() ? server.password : password);
        window.setProgress(&progress);
        // The window asks for its target through this callback whenever it needs it; the lambda
        // captures this, so it is valid only while the fixture lives.
        window.setTargetSource([this]() -> IProjectWindow * { return &target; });
    }
    ~TellervoWindowFixture() { StoreSecret(TSecret::TellervoPassword, QString()); }

    // Refresh, to its end.
    void refresh()
    {
        // Refresh sends its requests without blocking, so the helper waits on busy() instead.
        // EXPECT rather than ASSERT lets the test go on and report what it finds even after a
        // timeout.
        window.Refresh();
        EXPECT_TRUE(waitUntil([this] { return !window.busy(); }));
    }
    // Selecting an object row starts the listing of that object's series, which is also
    // asynchronous.
    void selectObject(int row)
    {
        window.selectObject(row);
        EXPECT_TRUE(waitUntil([this] { return !window.busy(); }));
    }

    TellervoTestServer server;
    // Tests read the messages the window showed from answers.questions.asked and queue replies
    // with answers.questions.push.
    exchangeui::Answers answers;
    TSilentProgress progress;
    TF_Project target{1};
    TF_ImportTellervo window;
};

// Each top-level row becomes one string, its cells joined by '|'. Only trailing empty cells are
// dropped, so inner gaps stay visible: a row "BRN-B" with only its last column set reads
// "BRN-B|||||||||12", while "BRN - Old barn", "2", "" reads "BRN - Old barn|2".
QStringList rowsOf(const QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < tree->columnCount(); ++c)
            cells.append(tree->topLevelItem(i)->text(c));
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// The editor the window opened for A_New or A_Edit.
TF_EditTellervo *openEditor(TF_ImportTellervo &window)
{
    // If several editors are children at once, the last visible one found wins. When waitUntil
    // gives up the result stays nullptr, which every caller checks with ASSERT_TRUE.
    TF_EditTellervo *editor = nullptr;
    waitUntil([&] {
        // Editors closed before wait for their deletion.
        for (TF_EditTellervo *e : window.findChildren<TF_EditTellervo *>()) {
            if (e->isVisible())
                editor = e;
        }
        return editor != nullptr;
    });
    return editor;
}

} // namespace

TEST(TellervoWindow, ObjectsSeriesAndTheImportOfCheckedSeries)
{
    TellervoWindowFixture f;
    // The project already holds one record before the import, so the imported series ends up at
    // index 1 of allRecords.
    f.target.AddItem(nullptr, exchangeui::series(QStringLiteral("BRN-A"), 1950, {1, 2}));
    // Showing the window starts the first refresh by itself; no refresh() call is made here.
    f.window.show();
    // The object rows can appear before the remaining requests end, so the test waits for the rows
    // and then separately for busy() to drop.
    ASSERT_TRUE(waitUntil([&] { return f.window.VST->topLevelItemCount() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return !f.window.busy(); }));
    EXPECT_EQ(rowsOf(f.window.VST), QStringList({QStringLiteral("BRN - Old barn|2"),
                                                 QStringLiteral("LT - Lone tree|0")}));
    EXPECT_EQ(f.window.windowTitle(),
              QStringLiteral("Tellervo web service import [User anna connected to %1]")
                  .arg(f.server.host()));
    // Three object types here match the three entries of the Type combo box checked in the editor
    // test.
    EXPECT_EQ(f.window.vocabularies().objectTypes.size(), 3u);
    // A successful login shows no message at all.
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());

    f.selectObject(0);
    EXPECT_EQ(rowsOf(f.window.VST_Series),
              QStringList({QStringLiteral("BRN-A||||Quercus robur||2021-05-06|1700|1849|150"),
                           QStringLiteral("BRN-B|||||||||12")}));
    // The first series row starts out checked; the second is the one the server refuses when it is
    // read.
    EXPECT_EQ(f.window.VST_Series->topLevelItem(0)->checkState(0), Qt::Checked);
    // The series listing asked for the elements first.
    EXPECT_TRUE(f.server.documents.at(f.server.documents.size() - 2).contains("element"));

    // The second series cannot be read: its refusal is shown, the first comes in.
    f.window.BB_Import->click();
    // The import runs asynchronously like the listings, so the checks wait for busy() to drop
    // first.
    ASSERT_TRUE(waitUntil([&] { return !f.window.busy(); }));
    EXPECT_EQ(f.answers.questions.asked, QStringList({QStringLiteral("No series with that "
                                                                     "identifier")}));
    const QList<TRecord *> records = f.target.Project()->Tree().allRecords();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1]->Keycode, QStringLiteral("BRN-A"));
    EXPECT_EQ(records[1]->Species, QStringLiteral("Quercus robur"));
    EXPECT_EQ(records[1]->DData()->Data.values(), (std::vector<double>{120, 95, 101}));
    // The imported record comes in without header fields.
    EXPECT_TRUE(records[1]->Header.isEmpty());
    EXPECT_TRUE(f.target.Changed);
    EXPECT_EQ(f.progress.action(), QStringLiteral("Importing data..."));

    // Unchecked series stay where they are.
    f.answers.questions.asked.clear();
    f.window.VST_Series->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    f.window.VST_Series->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // With no series checked the Import button is disabled, so nothing can be imported.
    EXPECT_FALSE(f.window.BB_Import->isEnabled());
}

TEST(TellervoWindow, AWrongPasswordIsToldAndTheListsStay)
{
    TellervoWindowFixture f;
    // A first successful refresh fills the object list, so the later failure can be shown not to
    // empty it.
    f.refresh();
    ASSERT_EQ(f.window.VST->topLevelItemCount(), 2);
    // Only the stored secret changes; the user name and host stay as the fixture set them.
    StoreSecret(TSecret::TellervoPassword, QStringLiteral("not-the-password"));
    f.refresh();
    // A failed login shows exactly one message, built from a fixed text and the server's reported
    // error, and the title switches to the failure text.
    EXPECT_EQ(f.answers.questions.asked,
              QStringList({QStringLiteral("Error connecting to web service\r\nReported error "
                                          "message:\r\n\r\nAuthentication failed")}));
    EXPECT_EQ(f.window.windowTitle(),
              QStringLiteral("Tellervo web service import [Connection failed. Check settings]"));
    EXPECT_EQ(f.window.VST->topLevelItemCount(), 2);
    // The password shows nowhere in the window.
    for (const QLabel *label : f.window.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("password")));
}

TEST(TellervoWindow, AServiceThatNeverAnswersCanBeCancelledAndTimesOut)
{
    TellervoWindowFixture f;
    // In Silent behaviour the server takes the requests but sends no answer, so the window stays
    // busy until it is cancelled or times out.
    f.server.behaviour = TellervoTestServer::Behaviour::Silent;
    f.window.show();
    // Waiting for at least two requests makes sure the login is under way before the checks on the
    // busy state.
    ASSERT_TRUE(waitUntil([&] { return f.window.busy() && f.server.http.requests.size() >= 2; }));
    EXPECT_TRUE(f.window.B_CancelRequest->isVisible());
    EXPECT_FALSE(f.window.BB_Refresh->isEnabled());
    EXPECT_EQ(f.window.L_State->text(), QStringLiteral("Logging in..."));
    // The window goes on taking input while it waits.
    QTest::mouseClick(f.window.B_CancelRequest, Qt::LeftButton);
    // The second argument gives this wait its own limit, shorter than the reading timeout, so only
    // the cancel can end the busy state in time.
    ASSERT_TRUE(waitUntil([&] { return !f.window.busy(); }, 2000));
    // Cancelling is silent: no message is shown and Refresh is usable again.
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());
    EXPECT_TRUE(f.window.BB_Refresh->isEnabled());

    // A short reading timeout makes the next refresh fail quickly; exactly one message is shown
    // and it ends with the timeout text.
    Globals().Settings.TellervoReadingTimeout = 300;
    f.refresh();
    ASSERT_EQ(f.answers.questions.asked.size(), 1);
    EXPECT_TRUE(f.answers.questions.asked[0].endsWith(
        QStringLiteral("The server did not answer in time.")));
}

TEST(TellervoWindow, ACancelledImportKeepsWhatCameIn)
{
    TellervoWindowFixture f;
    f.refresh();
    f.selectObject(0);
    // Unchecking the second series leaves only the first to read, so the single silent read
    // request is the import.
    f.window.VST_Series->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // The test then waits until the last request body holds the word set in silentFor.
    f.server.silentFor = QStringLiteral("read");
    // The queued Yes answers the cancel question the window asks when the progress is cancelled.
    f.answers.questions.push(TModalResult::Yes);
    f.window.Import(&f.target);
    ASSERT_TRUE(waitUntil([&] {
        return f.server.documents.size() > 0 && f.server.http.requests.last().body.contains("read");
    }));
    // Cancelling through the progress, not a window button, is what triggers the question asked
    // below.
    f.progress.cancel();
    ASSERT_TRUE(waitUntil([&] { return !f.window.busy(); }));
    EXPECT_EQ(f.answers.questions.asked, QStringList({QStringLiteral("Cancel importing data?")}));
    // The fixture added no records in this test, so an empty tree means nothing from the pending
    // read was added.
    EXPECT_TRUE(f.target.Project()->Tree().allRecords().isEmpty());
}

TEST(TellervoWindow, NewAndEditedObjectsAreSentToTheService)
{
    TellervoWindowFixture f;
    f.refresh();
    // The server's nonce count serves as a login counter: each relisting after an editor closes
    // adds exactly one, as the waits below rely on.
    const int loginsBefore = int(f.server.nonces.size());

    // New, then Cancel: nothing is sent, and the list is read again.
    f.window.A_New->trigger();
    TF_EditTellervo *editor = openEditor(f.window);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Tellervo Object"));
    // For a new object only the first page of the editor is shown.
    EXPECT_TRUE(editor->PC_Pages->isTabVisible(0));
    EXPECT_FALSE(editor->PC_Pages->isTabVisible(1));
    editor->B_Cancel->click();
    // Even a cancelled editor makes the window list the objects again, which shows up as one more
    // login while nothing is saved.
    ASSERT_TRUE(waitUntil([&] { return int(f.server.nonces.size()) == loginsBefore + 1; }));
    ASSERT_TRUE(waitUntil([&] { return !f.window.busy(); }));
    EXPECT_TRUE(f.server.saved.isEmpty());

    // New, then OK: created with the chosen type, and the list is read again.
    f.window.A_New->trigger();
    editor = openEditor(f.window);
    ASSERT_TRUE(editor);
    qobject_cast<QLineEdit *>(editor->editorOf(QStringLiteral("Title")))->setText("Mill");
    qobject_cast<QLineEdit *>(editor->editorOf(QStringLiteral("Code")))->setText("ML");
    auto *type = qobject_cast<QComboBox *>(editor->editorOf(QStringLiteral("Type")));
    // The three entries come from the object type vocabulary read at login.
    ASSERT_EQ(type->count(), 3);
    type->setCurrentText(QStringLiteral("Shipwreck"));
    editor->B_Ok->click();
    ASSERT_TRUE(waitUntil([&] { return int(f.server.nonces.size()) == loginsBefore + 2; }));
    ASSERT_TRUE(waitUntil([&] { return !f.window.busy(); }));
    ASSERT_EQ(f.server.saved.size(), 1);
    auto saved = TellervoTestServer::attributesOf(f.server.saved[0]);
    EXPECT_EQ(saved.value(QStringLiteral("request.type")), QStringLiteral("create"));
    // The type goes by the vocabulary's own id, not by its place in the list.
    EXPECT_EQ(saved.value(QStringLiteral("type.normalId")), QStringLiteral("5"));
    EXPECT_TRUE(f.server.saved[0].contains(">Mill<"));
    // A create request carries no identifier element, unlike the update below.
    EXPECT_FALSE(f.server.saved[0].contains("identifier"));

    // Edit: the object's coverage blanked out leaves the coverage out of the update.
    f.window.VST->setCurrentItem(f.window.VST->topLevelItem(0));
    ASSERT_TRUE(waitUntil([&] { return !f.window.busy(); }));
    f.window.A_Edit->trigger();
    editor = openEditor(f.window);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->SB_Tellervo->text(), QStringLiteral("lab.example  OBJ-1"));
    // The creation date is shown but cannot be changed.
    EXPECT_TRUE(
        qobject_cast<QLineEdit *>(editor->editorOf(QStringLiteral("Created")))->isReadOnly());
    EXPECT_EQ(qobject_cast<QComboBox *>(editor->editorOf(QStringLiteral("Type")))->currentText(),
              QStringLiteral("Building"));
    auto *coverage =
        qobject_cast<QComboBox *>(editor->editorOf(QStringLiteral("Coverage temporal")));
    EXPECT_EQ(coverage->currentText(), QStringLiteral("Medieval"));
    // The blank entry of the combo box stands for no value, and a field left blank is left out of
    // the request.
    coverage->setCurrentText(TF_EditTellervo::blankEntry());
    qobject_cast<QLineEdit *>(editor->editorOf(QStringLiteral("Title")))
        ->setText("Old barn, north");
    editor->B_Ok->click();
    ASSERT_TRUE(waitUntil([&] { return f.server.saved.size() == 2 && !f.window.busy(); }));
    saved = TellervoTestServer::attributesOf(f.server.saved[1]);
    EXPECT_EQ(saved.value(QStringLiteral("request.type")), QStringLiteral("update"));
    EXPECT_EQ(saved.value(QStringLiteral("identifier.domain")), QStringLiteral("lab.example"));
    EXPECT_TRUE(f.server.saved[1].contains(">OBJ-1<"));
    // The type stays the object's own Building id, since only the title and coverage were changed.
    EXPECT_EQ(saved.value(QStringLiteral("type.normalId")), QStringLiteral("2"));
    EXPECT_FALSE(f.server.saved[1].contains("coverage"));
    // After the update the list is read again and shows the new title.
    EXPECT_EQ(f.window.VST->topLevelItem(0)->text(0), QStringLiteral("BRN - Old barn, north"));

    // Edit, then Cancel: nothing is sent.
    f.window.A_Edit->trigger();
    editor = openEditor(f.window);
    ASSERT_TRUE(editor);
    editor->B_Cancel->click();
    // Processing pending events gives any request a cancel might start a chance to go out before
    // the saved count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.server.saved.size(), 2);
}
