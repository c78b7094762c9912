/*
 * Drives the settings dialog and its list pages through gtest cases, each built on a fresh
 * SetupFixture that points the dialog at a settings file in a temporary directory and at an
 * in-memory keyring. Questions, messages and file dialogs come from scripts (Answers,
 * FileAnswers), so a test pushes its answers before the step that asks and afterwards reads what
 * was asked. Most tests find controls by object name, change them, press Apply or Close, and then
 * check Globals(), the settings file reread through TExtRegistry and LoadProgramSettings, or the
 * keyring. Globals() is shared by every test; the fixture resets it when it is built and again
 * when it is destroyed, so tests fill catalogs and settings only after constructing it.
 */
#include "model/globals.h"
#include "shell/secretstore.h"
#include "shell/setupdialog.h"
#include "shell/setuplistpages.h"
#include "storage/extregistry.h"
#include "storage/listfiles.h"
#include "storage/programsettings.h"
#include "storage/utilities.h"
#include "widgets/busywindow.h"
#include "widgets/filedialogs.h"
#include "widgets/sharedwindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "localhttpserver.h"
#include "memorykeyring.h"
#include "scriptedanswers.h"

namespace {

using Answers = testsupport::ScriptedQuestions;

// Installs its scripted file dialogs for as long as it lives and uninstalls them when destroyed; a
// test pushes the paths a save or open dialog should return into dialogs.answers before the call
// that asks for one.
struct FileAnswers
{
    FileAnswers() { SetFileDialogs(&dialogs); }
    ~FileAnswers() { SetFileDialogs(nullptr); }
    TScriptedFileDialogs dialogs;
};

// A settings dialog over a settings file of its own and a test keyring.
struct SetupFixture
{
    // Holds settings.ini, the share directory and any list files a test writes, and all of them
    // are removed with the fixture.
    QTemporaryDir dir;
    // Receives the passwords and tokens the dialog stores; setting its answers flag to false makes
    // it refuse them, which the session-only test relies on.
    testsupport::MemoryKeyring keyring;
    // Declared after dir and keyring, so it is built after them and destroyed before them, and the
    // keyring pointer it holds never outlives the keyring.
    TF_Setup dialog;
    SetupFixture()
    {
        // Drops whatever catalogs and settings an earlier test left behind, so every test starts
        // from the defaults.
        Globals().reset();
        dialog.SettingsFile = dir.filePath(QStringLiteral("settings.ini"));
        dialog.Secrets = &keyring;
        // No desktop is asked in tests.
        dialog.Association.dataHome = dir.filePath(QStringLiteral("share"));
    }
    // Resets again on the way out so the next test, or one without a fixture, finds no leftover
    // state.
    ~SetupFixture() { Globals().reset(); }
    // ActivePage is set before show() because the tests expect PCE to open on that page, not on
    // the one shown last.
    void show(TSetupPage page = spCommon)
    {
        dialog.ActivePage = page;
        dialog.show();
    }
    // Looks a child widget up by object name and type; a wrong name or type fails the test through
    // EXPECT_NE, which does not stop it, so the null is still handed to the caller.
    template <typename T> T *control(const char *name)
    {
        T *w = dialog.findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Reads the file as raw text so tests can check that a secret never landed in it; a file that
    // cannot be opened gives an empty string.
    QString settingsText() const
    {
        QFile f(dialog.SettingsFile);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

} // namespace

// One control per settings page is changed, a single Close stores them all, and each value must
// come back after Globals() is reset and reloaded from the file alone.
TEST(SetupDialog, OneChangePerPageSurvivesTheStore)
{
    SetupFixture f;
    f.show();
    // page only labels a failed check; change alters one control and back tells whether the
    // reloaded globals hold that value.
    struct Case
    {
        const char *page;
        std::function<void(SetupFixture &)> change;
        std::function<bool(const TGlobals &)> back;
    };
    // Controls of every page are found by name while only the Common page is shown, so one pass
    // through the table sets them all.
    const std::vector<Case> cases = {
        {"Common",
         [](SetupFixture &s) { s.control<QCheckBox>("CB_XMLWhiteSpace")->setChecked(true); },
         [](const TGlobals &g) { return g.Settings.XMLWhiteSpace; }},
        {"Record manager",
         [](SetupFixture &s) {
             // Checked back as exactly 70, so the spin box range must allow that value.
             s.control<QSpinBox>("SE_RepeatSampleScrollInterval")->setValue(70);
         },
         [](const TGlobals &g) { return g.Settings.RepeatSampleScrollInterval == 70; }},
        {"Clipboard",
         [](SetupFixture &s) {
             // The trailing space is part of the expected value, so the store and the reload must
             // keep it.
             s.control<QLineEdit>("E_SuffixWithin")->setText(QStringLiteral("Dup "));
         },
         [](const TGlobals &g) { return g.Settings.PasteSuffixWithin == QLatin1String("Dup "); }},
        {"Statistics 1",
         [](SetupFixture &s) { s.control<QDoubleSpinBox>("FE_TBP")->setValue(4.25); },
         [](const TGlobals &g) { return g.SyncThresholdSet.Thres_TTestBP == 4.25; }},
        {"Statistics 2",
         [](SetupFixture &s) { s.control<QComboBox>("CB_CCLogTrans")->setCurrentIndex(2); },
         [](const TGlobals &g) { return g.Settings.CCLogTrans == 2; }},
        {"Multithreading",
         [](SetupFixture &s) { s.control<QSpinBox>("SE_ThreadCount")->setValue(7); },
         [](const TGlobals &g) { return g.Settings.ThreadMaxCount == 7; }},
        {"Appearance",
         [](SetupFixture &s) { s.control<QSpinBox>("FE_DisplayLimitLeft")->setValue(1000); },
         [](const TGlobals &g) { return g.Settings.DisplayLimitLeft == 1000; }},
        {"Std. Graphs",
         [](SetupFixture &s) { s.control<QCheckBox>("CB_FastYTDraw")->setChecked(true); },
         [](const TGlobals &g) { return g.Settings.FastYTDraw; }},
        {"Add. Graphs",
         [](SetupFixture &s) { s.control<QRadioButton>("RB_SkeletonA2")->setChecked(true); },
         [](const TGlobals &g) { return g.Settings.SkeletonType == 1; }},
        {"QRV Interaction",
         [](SetupFixture &s) { s.control<QSpinBox>("FE_RewireServerPort")->setValue(14001); },
         [](const TGlobals &g) { return g.Settings.QRVRewire_TCPPort == 14001; }},
        {"Tellervo",
         [](SetupFixture &s) {
             s.control<QLineEdit>("E_TellervoUsername")->setText(QStringLiteral("anna"));
         },
         [](const TGlobals &g) { return g.Settings.TellervoUsername == QLatin1String("anna"); }},
    };
    // All eleven changes come before the Close, so a single write of the file has to carry every
    // page.
    for (const Case &c : cases)
        c.change(f);
    // This value is not among the table's checks; it is read back below directly from the store,
    // under a name that differs from the control's.
    f.control<QDoubleSpinBox>("FE_VantrelSpinHub")->setValue(2.5);
    // The password is set here and followed separately, since it must end up in the keyring and
    // not in the file.
    f.control<QLineEdit>("E_TellervoPassword")->setText(QStringLiteral("s3cret-pw"));
    // Any of these changes has to enable Apply.
    EXPECT_TRUE(f.dialog.B_Apply->isEnabled());
    // B_CloseClick returns true when the dialog may close; here it also writes the settings, since
    // everything below reads them from the file.
    ASSERT_TRUE(f.dialog.B_CloseClick());
    EXPECT_FALSE(f.dialog.isVisible());

    // A fresh start from the file.
    Globals().reset();
    // Reads the same file the dialog wrote, into globals that were just reset.
    TExtRegistry store(f.dialog.SettingsFile);
    LoadProgramSettings(store, Globals());
    for (const Case &c : cases)
        EXPECT_TRUE(c.back(Globals())) << c.page;
    // The spindle hub value sits at the top-level key, so the store is opened there before reading
    // it.
    store.OpenKey(QString(), false);
    EXPECT_DOUBLE_EQ(store.ReadFloat(QStringLiteral("VantrelSpindleHub"), 0), 2.5);
    store.CloseKey();
    // The password went to the keyring, never to the file.
    EXPECT_EQ(f.keyring.entries[QStringLiteral("TellervoPassword")], QStringLiteral("s3cret-pw"));
    EXPECT_FALSE(f.settingsText().contains(QStringLiteral("s3cret-pw")));
    // The keyring is the only place the password was written, so loading from it must give the
    // typed value back.
    LoadPasswords(f.keyring, Globals().Settings);
    EXPECT_EQ(Globals().Settings.TellervoPassword, QStringLiteral("s3cret-pw"));
    // The label on the dialog tells the user where passwords are kept; with a keyring that accepts
    // them it names the keyring.
    EXPECT_TRUE(f.dialog.L_PasswordStorage->text().contains(QStringLiteral("keyring")));
}

// With a keyring that refuses, Apply still puts the proxy password into Globals() for the running
// program, but the keyring stays empty, the file never gets it and the label says so.
TEST(SetupDialog, WithoutKeyringThePasswordIsKeptForTheSessionAndTheDialogSaysSo)
{
    SetupFixture f;
    // Makes the keyring refuse every store.
    f.keyring.answers = false;
    f.show(spTellervo);
    f.control<QLineEdit>("E_TellervoProxypassword")->setText(QStringLiteral("proxy-pw"));
    ASSERT_TRUE(f.dialog.B_ApplyClick());
    EXPECT_EQ(Globals().Settings.TellervoProxyPassword, QStringLiteral("proxy-pw"));
    EXPECT_TRUE(f.keyring.entries.empty());
    EXPECT_TRUE(f.dialog.L_PasswordStorage->text().contains(QStringLiteral("session only")));
    ASSERT_TRUE(f.dialog.B_CloseClick());
    EXPECT_FALSE(f.settingsText().contains(QStringLiteral("proxy-pw")));
}

// The companion token is a secret like a password: Apply reports the link as changed and puts the
// token in Globals(), and after Close it is in the keyring but not in the file.
TEST(SetupDialog, CompanionTokenGoesToTheKeyringAndReopensTheLink)
{
    SetupFixture f;
    // Keeps the last change report the dialog emitted with applied.
    TSetupApplied last;
    QObject::connect(&f.dialog, &TF_Setup::applied,
                     [&last](const TSetupApplied &changes) { last = changes; });
    f.show(spQRVRewire);
    f.control<QLineEdit>("E_RewireToken")->setText(QStringLiteral("t0ken-xyz"));
    ASSERT_TRUE(f.dialog.B_ApplyClick());
    // A new token counts as a link change, so the listener knows to reopen the link.
    EXPECT_TRUE(last.companionLinkChanged) << "clients must now send the new token";
    EXPECT_EQ(Globals().Settings.QRVRewire_Token, QStringLiteral("t0ken-xyz"));
    ASSERT_TRUE(f.dialog.B_CloseClick());
    EXPECT_EQ(f.keyring.entries[QStringLiteral("QRVRewire_Token")], QStringLiteral("t0ken-xyz"));
    EXPECT_FALSE(f.settingsText().contains(QStringLiteral("t0ken-xyz")));
}

// The data bank is browsed over http and https alike: a lab's own mirror on plain http is
// taken with the rest of Apply. What is no web address at all is refused, and the whole
// Apply with it, on the Common page.
TEST(SetupDialog, ApplyPutsDisplayLimitsRightAndTakesAnyWebAddressForTheDataBank)
{
    // Records every question or message shown; nothing is asked until the refused addresses
    // further down.
    Answers answers;
    SetupFixture f;
    f.show(spAppearance);
    f.control<QSpinBox>("FE_DisplayLimitLeft")->setValue(2000);
    f.control<QSpinBox>("FE_DisplayLimitRight")->setValue(1500);
    ASSERT_TRUE(f.dialog.B_ApplyClick());
    // Left 2000 against right 1500 is an inverted range, and Apply replaces both with the widest
    // limits, -9999 and 9999, and writes the left one back into its control too.
    EXPECT_EQ(Globals().Settings.DisplayLimitLeft, -9999);
    EXPECT_EQ(Globals().Settings.DisplayLimitRight, 9999);
    EXPECT_EQ(f.control<QSpinBox>("FE_DisplayLimitLeft")->value(), -9999);

    // A plain http address of a lab mirror, which Apply must accept just like https.
    const QString mirror = QStringLiteral("http://dendro.lab.example/itrdb/search");
    f.control<QLineEdit>("E_ITRDB")->setText(mirror);
    // Changed together with the address so the refused cases below can show that a refused Apply
    // keeps no other change either.
    f.control<QCheckBox>("CB_FastYTDraw")->setChecked(true);
    EXPECT_TRUE(f.dialog.B_ApplyClick());
    EXPECT_EQ(Globals().Settings.ITRDBURL, mirror);
    EXPECT_TRUE(Globals().Settings.FastYTDraw);
    EXPECT_TRUE(answers.questions.asked.isEmpty());

    // The page tree on the left; selecting an item in it switches PCE to that page.
    QTreeWidget *pages = f.dialog.TV_Select;
    // Four refused cases: two other schemes, a script address and an http address with no host at
    // all.
    for (const char *refused : {"ftp://dendro.lab.example/itrdb/", "file:///tmp/search.html",
                                "javascript:alert(1)", "http://"}) {
        SCOPED_TRACE(refused);
        answers.questions.asked.clear();
        // Going back to Appearance each time lets the check below see that the refusal itself
        // switches to the Common page.
        pages->setCurrentItem(
            pages->findItems(QStringLiteral("Appearance"), Qt::MatchExactly | Qt::MatchRecursive)
                .value(0));
        ASSERT_EQ(f.dialog.PCE->currentIndex(), int(spAppearance));
        f.control<QLineEdit>("E_ITRDB")->setText(QLatin1String(refused));
        f.control<QCheckBox>("CB_FastYTDraw")->setChecked(false);
        // B_ApplyClick returns false when anything is refused, and then nothing of this Apply is
        // taken.
        EXPECT_FALSE(f.dialog.B_ApplyClick());
        // FastYTDraw was unchecked in this round but stays true in Globals(), proving the whole
        // Apply was dropped.
        EXPECT_TRUE(Globals().Settings.FastYTDraw);
        EXPECT_EQ(Globals().Settings.ITRDBURL, mirror);
        EXPECT_EQ(f.dialog.PCE->currentIndex(), int(spCommon));
        // Exactly one message per refusal, with the text checked word for word below.
        ASSERT_EQ(answers.questions.asked.size(), 1);
        EXPECT_EQ(answers.questions.asked.first(),
                  QStringLiteral("The ITRDB URL must be an http or https address!"));
    }
}

// The applied signal reports companionLinkChanged only when an Apply changes the address or port
// the link listens on; a declined switch to any IP counts as no change.
TEST(SetupDialog, CompanionLinkIsReopenedOnlyWhenItsAddressOrPortChanged)
{
    Answers answers;
    SetupFixture f;
    f.show(spQRVRewire);
    // One entry per Apply, in order, holding whether the link had to be reopened.
    std::vector<bool> reopened;
    QObject::connect(&f.dialog, &TF_Setup::applied,
                     [&](const TSetupApplied &c) { reopened.push_back(c.companionLinkChanged); });
    // A change that has nothing to do with the link.
    f.control<QCheckBox>("CB_FastYTDraw")->setChecked(true);
    ASSERT_TRUE(f.dialog.B_ApplyClick());
    // A new port: the second Apply must report the link as changed.
    f.control<QSpinBox>("FE_RewireServerPort")->setValue(13500);
    ASSERT_TRUE(f.dialog.B_ApplyClick());
    // Any IP needs a yes; a no keeps the local machine only and nothing changes.
    answers.questions.push(TModalResult::No);
    // The No is pushed before the Apply that asks, since the scripted answers are taken in order.
    f.control<QRadioButton>("RB_RewireAnyIP")->setChecked(true);
    ASSERT_TRUE(f.dialog.B_ApplyClick());
    EXPECT_FALSE(Globals().Settings.QRVRewire_AllowAnyIP);
    // After the No, the dialog puts its radio buttons back to the local-machine choice.
    EXPECT_TRUE(f.control<QRadioButton>("RB_RewireLocalHost")->isChecked());
    answers.questions.push(TModalResult::Yes);
    f.control<QRadioButton>("RB_RewireAnyIP")->setChecked(true);
    ASSERT_TRUE(f.dialog.B_ApplyClick());
    EXPECT_TRUE(Globals().Settings.QRVRewire_AllowAnyIP);
    // Four Applies give four reports: unrelated change, new port, declined any-IP, accepted
    // any-IP.
    EXPECT_EQ(reopened, (std::vector<bool>{false, true, false, true}));
}

// The dialog opens on the page it is given, with the page's name as title, and the header items
// list is usable only once ActiveColumnShown is set.
TEST(SetupDialog, OpensOnThePageAskedForAndTheHeaderItemsNeedAProject)
{
    SetupFixture f;
    f.show(spKeyfields);
    EXPECT_EQ(f.dialog.PCE->currentIndex(), int(spKeyfields));
    EXPECT_EQ(f.dialog.L_Title->text(), QStringLiteral(" Key fields"));
    // With no ActiveColumnShown callback yet, the header items list is disabled.
    EXPECT_FALSE(f.dialog.CLB_HeaderItems->isEnabled());
    ASSERT_TRUE(f.dialog.B_CloseClick());

    // Reports column 10 as the only shown one and returns true for every column.
    f.dialog.ActiveColumnShown = [](int column, bool *shown) {
        *shown = column == 10;
        return true;
    };
    // Set before show(), so the dialog fills its radio buttons from this value; 1 maps to
    // RB_SkeletonA2, as in the first test.
    Globals().Settings.SkeletonType = 1;
    f.show(spCommon);
    EXPECT_EQ(f.dialog.PCE->currentIndex(), int(spCommon));
    EXPECT_TRUE(f.dialog.CLB_HeaderItems->isEnabled());
    // Column 10 is the only one reported shown; item 3 comes out checked and item 0 not, which
    // ties item 3 to that column.
    EXPECT_EQ(f.dialog.CLB_HeaderItems->item(3)->checkState(), Qt::Checked); // "Species"
    EXPECT_EQ(f.dialog.CLB_HeaderItems->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(f.control<QRadioButton>("RB_SkeletonA2")->isChecked());
    // Filling the controls from the stored settings is not a user change, so Apply stays disabled.
    EXPECT_FALSE(f.dialog.B_Apply->isEnabled());
}

// ---- the list pages ----

TEST(SetupListPages, InsertIntoAnEmptySpeciesListAppendsAndDeletingAsksFirst)
{
    Answers answers;
    SetupFixture f;
    f.show(spSpecies);
    // The object behind the species, location and key field pages.
    TSetupListPages *lists = f.dialog.Lists;
    // List entries can only be inserted and edited with the page's edit button pressed.
    f.control<QToolButton>("SB_EditSpecies")->setChecked(true);
    // The species catalog is empty here, so the new entry is appended as the first.
    lists->insertSpecies();
    ASSERT_EQ(Globals().SpeciesCatalog.size(), 1u);
    // A new species starts with StandardID -1.
    EXPECT_EQ(Globals().SpeciesCatalog[0]->StandardID, -1);
    EXPECT_TRUE(Globals().SpeciesCatalogModified);
    // The count label is refreshed by the insert.
    EXPECT_EQ(lists->L_SpeciesCount->text(), QStringLiteral("1 species records"));

    // Four locations, L0 to L3, added after the page was shown.
    for (int i = 0; i < 4; ++i) {
        auto l = std::make_unique<TLocation>();
        l->DisplayName = QStringLiteral("L%1").arg(i);
        Globals().LocationCatalog.push_back(std::move(l));
    }
    // fill rebuilds the page views from the catalogs, so the locations added above show up in the
    // tree.
    lists->fill();
    QTreeView *tree = lists->VST_Locations;
    // Rows 0, 2 and 3 are selected, which leaves only L1 unselected.
    for (int row : {0, 2, 3})
        tree->selectionModel()->select(tree->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The No answers the "delete?" question; nothing is removed and the list stays unmodified.
    answers.questions.push(TModalResult::No);
    lists->deleteSelected(tree);
    EXPECT_EQ(Globals().LocationCatalog.size(), 4u);
    EXPECT_FALSE(Globals().LocationCatalogModified);
    // With Yes the three selected rows go and only L1 remains, now marked modified.
    answers.questions.push(TModalResult::Yes);
    lists->deleteSelected(tree);
    ASSERT_EQ(Globals().LocationCatalog.size(), 1u);
    EXPECT_EQ(Globals().LocationCatalog[0]->DisplayName, QStringLiteral("L1"));
    EXPECT_TRUE(Globals().LocationCatalogModified);
}

// The keyboard road through a new species: Insert, the short name, Tab, the long name. Tab
// goes on to the next cell of the same row (never to the next species, whose name the long
// name would replace), and what is typed is kept, also when the list is saved straight away.
TEST(SetupListPages, TabMovesAlongTheRowAndTypedTextIsKept)
{
    // Answers the save dialog with a path in the temporary directory.
    FileAnswers files;
    SetupFixture f;
    for (const char *name : {"QURO", "ABAL"}) {
        auto sp = std::make_unique<TSpecies>();
        sp->ShortName = QLatin1String(name);
        Globals().SpeciesCatalog.push_back(std::move(sp));
    }
    f.show(spSpecies);
    // Key events below go to QApplication::focusWidget(), which needs the dialog to be the active
    // window.
    QApplication::setActiveWindow(&f.dialog);
    TSetupListPages *lists = f.dialog.Lists;
    QTreeView *tree = lists->VST_Species;
    f.control<QToolButton>("SB_EditSpecies")->setChecked(true);
    // Types into whatever has the focus, which must be a line editor; an ASSERT inside a lambda
    // returns only from the lambda, so the test goes on after a failure.
    const auto type = [](const QString &text) {
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QLineEdit *>(editor), nullptr);
        QTest::keyClicks(editor, text);
    };
    const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };

    // Between two species: after the first one.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    // The current row is 0, so the new species goes in after QURO, at index 1, before ABAL.
    lists->insertSpecies();
    type(QStringLiteral("QUPE"));
    key(Qt::Key_Tab);
    type(QStringLiteral("Quercus petraea"));
    // Return closes the editor of the long name.
    key(Qt::Key_Return);
    // The editor hands its text over once the key is through.
    QCoreApplication::processEvents();
    // Three species now: QURO, the new QUPE and ABAL, in that order.
    ASSERT_EQ(Globals().SpeciesCatalog.size(), 3u);
    EXPECT_EQ(Globals().SpeciesCatalog[1]->ShortName, QStringLiteral("QUPE"));
    EXPECT_EQ(Globals().SpeciesCatalog[1]->LongName, QStringLiteral("Quercus petraea"));
    EXPECT_EQ(Globals().SpeciesCatalog[2]->ShortName, QStringLiteral("ABAL"));
    // ABAL's long name is still empty, so Tab did not move to the next row and the long name was
    // not typed over it.
    EXPECT_TRUE(Globals().SpeciesCatalog[2]->LongName.isEmpty());

    // At the end, saved while the long name is still being typed.
    tree->setCurrentIndex(tree->model()->index(2, 0));
    lists->insertSpecies();
    type(QStringLiteral("PCAB"));
    key(Qt::Key_Tab);
    // The long name's editor is still open when the list is saved.
    type(QStringLiteral("Picea abies"));
    const QString path = f.dir.filePath(QStringLiteral("species.xml"));
    // The scripted save dialog returns this path.
    files.dialogs.answers.push_back(path);
    // The save has to take the text of the open editor along, since it is checked in the reloaded
    // file below.
    ASSERT_TRUE(lists->saveSpeciesList());
    Globals().SpeciesCatalog.clear();
    // LoadSpeciesList returns the number of entries read, four here.
    ASSERT_EQ(LoadSpeciesList(path), 4);
    EXPECT_EQ(Globals().SpeciesCatalog[1]->LongName, QStringLiteral("Quercus petraea"));
    EXPECT_EQ(Globals().SpeciesCatalog[3]->ShortName, QStringLiteral("PCAB"));
    EXPECT_EQ(Globals().SpeciesCatalog[3]->LongName, QStringLiteral("Picea abies"));
}

// The keys of a list page in edit mode, on the species and the location page. While a cell
// is edited, Tab and Shift+Tab go round the cells of that row that can be edited (after the
// last one back to the first), always with an editor open there. Letters typed while no cell
// is edited only look for an entry: "ZZ" finds the row whose text begins with Z, but never
// types into it.
TEST(SetupListPages, TabGoesRoundTheRowAndTypingOutsideAnEditorChangesNoText)
{
    // One case per list page with an edit button.
    struct Case
    {
        TSetupPage page;
        const char *editButton;
        std::vector<int> editable; // the columns Tab visits, in order
        int textColumn;            // a column where an edit ends, and the letters are typed
    };
    // Species edit columns 0 and 1; locations edit columns 0 to 6, and column 4 is where the
    // letters are typed.
    const Case cases[] = {
        {spSpecies, "SB_EditSpecies", {0, 1}, 1},
        {spLocation, "SB_EditLocation", {0, 1, 2, 3, 4, 5, 6}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.editButton);
        SetupFixture f;
        // Each pair is added to both catalogs, so either page shows two rows, with the Z entry
        // second.
        for (const auto &[code, name] :
             {std::pair{"QURO", "Quercus robur"},
              std::pair{"ZETU", "Zeyheria tuberculosa (Vell.) Bureau ex Verl."}}) {
            auto sp = std::make_unique<TSpecies>();
            sp->ShortName = QLatin1String(code);
            sp->LongName = QLatin1String(name);
            Globals().SpeciesCatalog.push_back(std::move(sp));
            auto l = std::make_unique<TLocation>();
            l->DisplayName = QLatin1String(name);
            // Every editable location column gets text, so no cell is empty in either row.
            l->Address1 = l->Address2 = l->Address3 = l->Comment = QLatin1String(code);
            Globals().LocationCatalog.push_back(std::move(l));
        }
        f.show(c.page);
        QApplication::setActiveWindow(&f.dialog);
        QTreeView *tree =
            c.page == spSpecies ? f.dialog.Lists->VST_Species : f.dialog.Lists->VST_Locations;
        f.control<QToolButton>(c.editButton)->setChecked(true);
        // Snapshot of every cell's text, row after row, to show at the end that the keys changed
        // nothing.
        const auto texts = [tree] {
            QStringList out;
            for (int row = 0; row < tree->model()->rowCount(); ++row)
                for (int column = 0; column < tree->model()->columnCount(); ++column)
                    out << tree->model()->index(row, column).data().toString();
            return out.join(QLatin1Char('|')).toStdString();
        };
        const std::string before = texts();
        // Checks that the current cell is in row 0 at the given column and that the focused widget
        // is a line editor that is that cell's index widget.
        const auto editing = [tree](int column) {
            EXPECT_EQ(tree->currentIndex(), tree->model()->index(0, column));
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr) << "no editor in column " << column;
            EXPECT_EQ(editor, tree->indexWidget(tree->currentIndex()));
        };
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), k, m);
        };

        // In edit mode, making a cell current opens its editor, as editing() then checks.
        tree->setCurrentIndex(tree->model()->index(0, c.editable.front()));
        editing(c.editable.front());
        // i runs one past the last column so i % size wraps to the first: for species, i = 1 lands
        // on column 1 and i = 2 back on column 0.
        for (size_t i = 1; i <= c.editable.size(); ++i) {
            key(Qt::Key_Tab);
            editing(c.editable[i % c.editable.size()]);
        }
        // From the first column, Shift+Tab wraps back to the last editable one.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        editing(c.editable.back());
        // Out of an editor; the letters only look for an entry.
        tree->setFocus();
        // Making the cell current opens an editor again; the Return after it closes that editor
        // and leaves the focus on the tree.
        tree->setCurrentIndex(tree->model()->index(0, c.textColumn));
        key(Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), tree);
        // Each key goes where the keyboard is at that moment, as the user's would.
        for (const char letter : {'Z', 'Z'})
            QTest::keyClick(QApplication::focusWidget(), letter);
        // Both letters together only moved the current cell to row 1, the Z entry, in the same
        // column.
        EXPECT_EQ(tree->currentIndex(), tree->model()->index(1, c.textColumn));
        EXPECT_EQ(QApplication::focusWidget(), tree);
        // A Return on the tree must not alter any text either.
        key(Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(texts(), before);
        EXPECT_FALSE(Globals().SpeciesCatalogModified);
        EXPECT_FALSE(Globals().LocationCatalogModified);
    }
}

// After the long name header is clicked twice the species are in ascending long name order, and
// the CSV is written in that shown order.
TEST(SetupListPages, SortedSpeciesSaveAsCsvInTheShownOrder)
{
    FileAnswers files;
    SetupFixture f;
    for (const auto &[s, l] : {std::pair{"QURO", "Quercus robur"}, std::pair{"ABAL", "Abies alba"},
                               std::pair{"PCAB", "Picea abies"}}) {
        auto sp = std::make_unique<TSpecies>();
        sp->ShortName = QLatin1String(s);
        sp->LongName = QLatin1String(l);
        Globals().SpeciesCatalog.push_back(std::move(sp));
    }
    f.show(spSpecies);
    TSetupListPages *lists = f.dialog.Lists;
    // The header starts ascending: the first click sorts descending, the second ascending.
    emit lists->VST_Species->header()->sectionClicked(1);
    emit lists->VST_Species->header()->sectionClicked(1);
    // The file gets a .csv name, and the text read back is checked for commas below.
    const QString path = f.dir.filePath(QStringLiteral("species.csv"));
    files.dialogs.answers.push_back(path);
    ASSERT_TRUE(lists->saveSpeciesList());
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    // Ascending by long name: Abies alba, then Picea abies, then Quercus robur.
    const qsizetype abies = text.indexOf(QStringLiteral("Abies alba"));
    const qsizetype picea = text.indexOf(QStringLiteral("Picea abies"));
    const qsizetype quercus = text.indexOf(QStringLiteral("Quercus robur"));
    ASSERT_GE(abies, 0);
    EXPECT_LT(abies, picea);
    EXPECT_LT(picea, quercus);
    EXPECT_TRUE(text.contains(QLatin1Char(',')));
    // Sorting reorders the catalog itself, so ABAL is now its first entry.
    EXPECT_EQ(Globals().SpeciesCatalog[0]->ShortName, QStringLiteral("ABAL"));
    // Neither the sorting nor the save leaves the catalog marked modified.
    EXPECT_FALSE(Globals().SpeciesCatalogModified);
}

// Every click on a list page's header turns the one direction of that header around, on
// whichever column: descending at the first click, ascending at the second, descending at
// the third; a click on another column goes on from there.
TEST(SetupListPages, EachHeaderClickTurnsTheOrderAround)
{
    SetupFixture f;
    // Short and long names are in opposite orders: sorted by short name C, B, A descending; by
    // long name alpha(C), beta(B), gamma(A).
    for (const auto &[code, name] : {std::pair{"B", "beta"}, std::pair{"A", "gamma"},
                                     std::pair{"C", "alpha"}}) {
        auto sp = std::make_unique<TSpecies>();
        sp->ShortName = QLatin1String(code);
        sp->LongName = QLatin1String(name);
        Globals().SpeciesCatalog.push_back(std::move(sp));
    }
    // Longitude is 50 minus latitude, so longitudes 20, 30 and 10 run opposite to the latitudes.
    for (const double lat : {30.0, 20.0, 40.0}) {
        auto l = std::make_unique<TLocation>();
        l->DisplayName = QString::number(lat);
        l->Lat = lat;
        l->Lng = 50.0 - lat;
        Globals().LocationCatalog.push_back(std::move(l));
    }
    // Types 2, 1 and 3, so sorting by type puts the names in an order different from the
    // alphabetical one.
    for (const auto &[name, type] : {std::pair{"Count", 2}, std::pair{"Site", 1},
                                     std::pair{"Bark", 3}}) {
        auto k = std::make_unique<THeaderProperty>();
        k->Name = QLatin1String(name);
        k->AType = quint8(type);
        Globals().KeyfieldCatalog.push_back(std::move(k));
    }
    f.show(spSpecies);
    TSetupListPages *lists = f.dialog.Lists;
    // The text of one column, top to bottom.
    const auto column = [](QTreeView *tree, int c) {
        QStringList texts;
        for (int row = 0; row < tree->model()->rowCount(); ++row)
            texts << tree->model()->index(row, c).data().toString();
        return texts;
    };
    // Locations: by latitude (column 5) descending 40, 30, 20, then ascending by longitude (column
    // 6) gives 40 (lng 10), 30, 20. Key fields: by type descending Bark (3), Count (2), Site (1),
    // then by name ascending.
    const struct
    {
        const char *page;
        QTreeView *tree;
        int first;  // the column clicked three times
        int second; // then this one
        QStringList descending, ascending, secondAscending;
    } cases[] = {
        {"species", lists->VST_Species, 0, 1, {"C", "B", "A"}, {"A", "B", "C"}, {"C", "B", "A"}},
        {"locations", lists->VST_Locations, 5, 6, {"40", "30", "20"}, {"20", "30", "40"},
         {"40", "30", "20"}},
        {"key fields", lists->VST_Keyfields, 1, 0, {"Bark", "Count", "Site"},
         {"Site", "Count", "Bark"}, {"Bark", "Count", "Site"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        QHeaderView *header = c.tree->header();
        // Species and locations are read by their first column, key fields by their name.
        const int shown = 0;
        emit header->sectionClicked(c.first);
        EXPECT_EQ(column(c.tree, shown), c.descending);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        emit header->sectionClicked(c.first);
        EXPECT_EQ(column(c.tree, shown), c.ascending);
        emit header->sectionClicked(c.first);
        EXPECT_EQ(column(c.tree, shown), c.descending);
        // The fourth click, on another column, sorts ascending by that one.
        emit header->sectionClicked(c.second);
        EXPECT_EQ(column(c.tree, shown), c.secondAscending);
        EXPECT_EQ(header->sortIndicatorSection(), c.second);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    // A column without a sort key keeps the order, but the click still turns the direction;
    // the header's mark stays where the rows are sorted.
    QHeaderView *species = lists->VST_Species->header();
    // A real mouse click needs the window shown on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.dialog));
    // Clicks inside section 4, a species column without a sort key.
    QTest::mouseClick(species->viewport(), Qt::LeftButton, {},
                      QPoint(species->sectionViewportPosition(4) + 4, species->height() / 2));
    // The order stays that of column 1 ascending, and the mark stays on column 1.
    EXPECT_EQ(column(lists->VST_Species, 0), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(species->sortIndicatorSection(), 1);
    // The click on section 4 turned the direction to descending, so this one turns it back to
    // ascending: A, B, C.
    emit species->sectionClicked(0);
    EXPECT_EQ(column(lists->VST_Species, 0), (QStringList{"A", "B", "C"}));
}

// The map address writes coordinates with a decimal point even while the default locale uses a
// comma.
TEST(SetupListPages, MapAddressUsesAPointWhateverTheLocale)
{
    const QLocale before;
    // German writes decimals with a comma, the case that must not reach the address.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TLocation l;
    l.Lat = 47.5;
    l.Lng = 9.25;
    const QUrl url = TSetupListPages::LocationMapUrl(l);
    // The locale is restored before the checks, so a failing check leaves no German default behind
    // for other tests.
    QLocale::setDefault(before);
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    // 47.5 and 9.25 each with a point, joined by a comma between latitude and longitude.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("destination")),
              QStringLiteral("47.5,9.25"));
}

// Coordinates typed in the list take the user's decimal separator, and text that is no number is
// refused.
TEST(SetupListPages, LocationCoordinatesAreTypedWithTheUsersSeparator)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SetupFixture f;
    Globals().LocationCatalog.push_back(std::make_unique<TLocation>());
    f.show(spLocation);
    QAbstractItemModel *model = f.dialog.Lists->VST_Locations->model();
    // Column 5 is the latitude; "47,5" read with the German comma becomes 47.5.
    EXPECT_TRUE(model->setData(model->index(0, 5), QStringLiteral("47,5")));
    // Column 6 is the longitude; a word is refused and the value stays 0.
    EXPECT_FALSE(model->setData(model->index(0, 6), QStringLiteral("east")));
    QLocale::setDefault(before);
    EXPECT_DOUBLE_EQ(Globals().LocationCatalog[0]->Lat, 47.5);
    EXPECT_DOUBLE_EQ(Globals().LocationCatalog[0]->Lng, 0.0);
}

// A file that is not a species list is refused with a message, and the settings keep the old list
// path.
TEST(SetupListPages, LoadingANonListKeepsTheListAndSaysSo)
{
    Answers answers;
    FileAnswers files;
    SetupFixture f;
    f.show(spSpecies);
    const QString bad = f.dir.filePath(QStringLiteral("not-a-list.xml"));
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A root element that does not belong to a species list.
    out.write("<PROJECT/>");
    out.close();
    files.dialogs.answers.push_back(bad);
    f.dialog.Lists->loadSpeciesList();
    ASSERT_EQ(answers.questions.asked.size(), 1);
    EXPECT_EQ(answers.questions.asked[0], QStringLiteral("Error loading species list!"));
    // The refused path is not taken as the species list.
    EXPECT_NE(Globals().Settings.SpeciesList, bad);
}

TEST(SetupListPages, KeyfieldsInsertAndPropertiesThroughTheEditor)
{
    SetupFixture f;
    f.show(spKeyfields);
    TSetupListPages *lists = f.dialog.Lists;
    // An empty name becomes "SITE", any other gets "2" appended; type 2 is set and true returned,
    // as if the user pressed OK.
    lists->EditKeyfield = [](QString *name, int *type) {
        *name = name->isEmpty() ? QStringLiteral("SITE") : *name + QStringLiteral("2");
        *type = 2;
        return true;
    };
    // Enabled first so the check below can see the insert turn it off.
    f.dialog.B_Apply->setEnabled(true);
    lists->insertKeyfield();
    ASSERT_EQ(Globals().KeyfieldCatalog.size(), 1u);
    EXPECT_EQ(Globals().KeyfieldCatalog[0]->AType, 2);
    // Inserting a key field turns Apply off again.
    EXPECT_FALSE(f.dialog.B_Apply->isEnabled());
    lists->VST_Keyfields->setCurrentIndex(lists->VST_Keyfields->model()->index(0, 0));
    // Opens the editor for the current key field; the callback turns "SITE" into "SITE2".
    lists->keyfieldProperties();
    EXPECT_EQ(Globals().KeyfieldCatalog[0]->Name, QStringLiteral("SITE2"));
    // Type 2 is shown as "Number" in the type column.
    EXPECT_EQ(lists->VST_Keyfields->model()->index(0, 1).data().toString(),
              QStringLiteral("Number"));
}

// Close asks about each unsaved list in turn; Cancel stops the close, and No goes on to the next
// list.
TEST(SetupListPages, ClosingAsksForEachUnsavedListInTurn)
{
    Answers answers;
    SetupFixture f;
    f.show(spCommon);
    // Two lists marked unsaved, so a full Close asks two questions.
    Globals().LocationCatalogModified = true;
    Globals().KeyfieldCatalogModified = true;
    // Cancel keeps the dialog; No goes on to the next list.
    answers.questions.push(TModalResult::Cancel);
    // Cancel on the first question keeps the dialog open and asks nothing more.
    EXPECT_FALSE(f.dialog.B_CloseClick());
    EXPECT_TRUE(f.dialog.isVisible());
    answers.questions.push(TModalResult::No);
    answers.questions.push(TModalResult::No);
    EXPECT_TRUE(f.dialog.B_CloseClick());
    // The location question comes once for each Close, then the key field question once.
    EXPECT_EQ(answers.questions.asked,
              (QStringList{QStringLiteral("The location list is not saved!\r\nSave now?"),
                           QStringLiteral("The location list is not saved!\r\nSave now?"),
                           QStringLiteral("The list of key fields is not saved!\r\nSave now?")}));
}

// A species or location added through "Add ... to species list?" goes into the list file
// alone: an entry the user deleted in the settings dialog, declining "Save now?", stays in
// the file; adding back an entry the file still holds does not write it twice.
TEST(SetupListPages, AnEntryAddedLaterLeavesDeclinedEditsOutOfTheFile)
{
    struct Case
    {
        TSetupPage page;
        // Member pointers let one loop body work on either page, its catalog, its settings path,
        // its load and check functions and its modified flag.
        QTreeView *TSetupListPages::*tree;
        const char *file; // two entries, the first is deleted
        QString TGlobalSettings::*setting;
        // Loads the list file into the catalog and returns the number of entries read.
        int (*load)(const QString &, QString *);
        bool TGlobals::*modified;
        bool (*check)(const QString &, bool);
        const char *deleted;
        const char *kept; // the file's names, in order
    };
    // Each file holds two entries; the first one is deleted in the dialog.
    const Case cases[] = {
        {spSpecies, &TSetupListPages::VST_Species,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LIST_OF_SPECIES>"
         "<SPECIES><NUMBER>1</NUMBER><NAME>QURO</NAME><LONGNAME>Quercus robur</LONGNAME></SPECIES>"
         "<SPECIES><NUMBER>2</NUMBER><NAME>ABAL</NAME></SPECIES></LIST_OF_SPECIES>",
         &TGlobalSettings::SpeciesList, &LoadSpeciesList, &TGlobals::SpeciesCatalogModified,
         &CheckSpeciesInList, "QURO", "QURO,ABAL"},
        {spLocation, &TSetupListPages::VST_Locations,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LIST_OF_LOCATIONS>"
         "<LOCATION><NUMBER>1</NUMBER><NAME>Bern</NAME><LATITUDE>46.95</LATITUDE></LOCATION>"
         "<LOCATION><NUMBER>2</NUMBER><NAME>Thun</NAME></LOCATION></LIST_OF_LOCATIONS>",
         &TGlobalSettings::LocationList, &LoadLocationList, &TGlobals::LocationCatalogModified,
         &CheckLocationInList, "Bern", "Bern,Thun"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kept);
        Answers answers;
        // The scripted questions, pushed before each step and read back through asked.
        TScriptedQuestions &questions = answers.questions;
        SetupFixture f;
        const QString path = f.dir.filePath(QStringLiteral("list.xml"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.file);
        out.close();
        // The NAME texts of the file in their order, joined by commas.
        const auto namesInFile = [&path] {
            QFile in(path);
            EXPECT_TRUE(in.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(in.readAll());
            QStringList names;
            auto it = QRegularExpression(QStringLiteral("<NAME>([^<]*)</NAME>")).globalMatch(text);
            while (it.hasNext())
                names << it.next().captured(1);
            return names.join(QLatin1Char(',')).toStdString();
        };
        // The settings point at the file, so later additions go to it.
        Globals().Settings.*c.setting = path;
        // Two entries read, and the dialog below shows them.
        ASSERT_EQ(c.load(path, nullptr), 2);

        f.show(c.page);
        QTreeView *tree = f.dialog.Lists->*c.tree;
        tree->selectionModel()->select(tree->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        questions.push(TModalResult::Yes); // "Delete selected items?"
        f.dialog.Lists->deleteSelected(tree);
        questions.push(TModalResult::No); // "... not saved! Save now?"
        ASSERT_TRUE(f.dialog.B_CloseClick());
        // Two questions: the delete and the "Save now?" at Close.
        ASSERT_EQ(questions.asked.size(), 2);
        EXPECT_TRUE(questions.asked[1].endsWith(QStringLiteral("Save now?")));
        // With the save declined, the file still holds both entries.
        EXPECT_EQ(namesInFile(), c.kept);

        // Yes to the question about adding the name to the list.
        questions.push(TModalResult::Yes);
        // A name not in the catalog makes the check return false; after the Yes it is appended to
        // the file, and only it.
        EXPECT_FALSE(c.check(QStringLiteral("NEW"), true));
        const std::string withNew = c.kept + std::string(",NEW");
        EXPECT_EQ(namesInFile(), withNew);
        // The deletion is still not saved.
        EXPECT_TRUE(Globals().*c.modified);
        // One remaining entry plus NEW, since the deletion still holds in memory.
        EXPECT_EQ(tree->model()->rowCount(), 2);

        // The deleted entry again: in memory once more, in the file still once.
        questions.push(TModalResult::Yes);
        EXPECT_FALSE(c.check(QLatin1String(c.deleted), true));
        // Four questions so far: delete, save, and one for each add.
        EXPECT_EQ(questions.asked.size(), 4);
        EXPECT_EQ(namesInFile(), withNew);
        // The settings still point at the same list file.
        EXPECT_EQ(Globals().Settings.*c.setting, path);
    }
}

// "Get URL" asks the page of ITRDBURLSource (here a server on this machine) and offers the
// https address it names; anything else is refused with a message.
TEST(SetupDialog, GetUrlOffersTheAddressTheMakersPageNames)
{
    // Each case gives the server's answer, the answer to the question (None when only a message
    // comes), the address in the field afterwards and the start of what was said.
    struct Case
    {
        const char *what;
        testsupport::HttpResponse response;
        TModalResult answer;
        QString field; // the ITRDB URL afterwards
        QString said;  // the start of the question or message
    };
    const QString start = QStringLiteral("https://start.example/search");
    const QString offered = QStringLiteral("https://paleo.example/search/");
    // A response whose body is the given bytes; other fields keep their defaults.
    const auto ok = [](const QByteArray &body) {
        testsupport::HttpResponse r;
        r.body = body;
        return r;
    };
    testsupport::HttpResponse missing;
    missing.status = 404;
    // The first case ends its body with CRLF, which must not reach the field. The last one expects
    // an empty start, which any text matches, so only the single message is checked.
    const Case cases[] = {
        {"taken", ok(offered.toUtf8() + "\r\n"), TModalResult::Yes, offered,
         QStringLiteral("Use retrieved URL\r\n") + offered + QStringLiteral("?")},
        {"declined", ok(offered.toUtf8()), TModalResult::No, start,
         QStringLiteral("Use retrieved URL")},
        {"plain http", ok("http://paleo.example/"), TModalResult::None, start,
         QStringLiteral("The retrieved ITRDB URL is no https address")},
        {"page missing", missing, TModalResult::None, start,
         QStringLiteral("The server answered with status 404.")},
        {"far too long", ok(QByteArray(100000, 'x')), TModalResult::None, start, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answers answers;
        SetupFixture f;
        // Answers every request with this case's response.
        testsupport::LocalHttpServer server(
            [&c](const testsupport::HttpRequest &) { return c.response; });
        ASSERT_TRUE(server.listening());
        Globals().Settings.ITRDBURL = start;
        // Points the source of the address at the local server.
        Globals().Settings.ITRDBURLSource = server.address() + QStringLiteral("/ITRDBURL.txt");
        f.show(spCommon);
        // No answer is pushed for cases that only show a message.
        if (c.answer != TModalResult::None)
            answers.questions.push(c.answer);
        auto *button = f.control<QPushButton>("BB_GetITRDB");
        button->click();
        EXPECT_FALSE(button->isEnabled()); // one request at a time
        // Waits up to 10 seconds for the request to finish and the button to come back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 10000));
        ASSERT_EQ(answers.questions.asked.size(), 1);
        EXPECT_TRUE(answers.questions.asked.first().startsWith(c.said))
            << answers.questions.asked.first().toStdString();
        EXPECT_EQ(f.control<QLineEdit>("E_ITRDB")->text(), c.field);
        // Exactly one request per click.
        EXPECT_EQ(server.requests.size(), 1);
    }
}

// A source address on plain http is refused with a message before any request is made, and the
// button stays usable.
TEST(SetupDialog, GetUrlAsksOnlyAnHttpsPage)
{
    Answers answers;
    SetupFixture f;
    Globals().Settings.ITRDBURLSource = QStringLiteral("http://www.example.org/ITRDBURL.txt");
    f.show(spCommon);
    f.control<QPushButton>("BB_GetITRDB")->click();
    ASSERT_EQ(answers.questions.asked.size(), 1);
    EXPECT_TRUE(answers.questions.asked.first().contains(QStringLiteral("https://")));
    EXPECT_TRUE(f.control<QPushButton>("BB_GetITRDB")->isEnabled());
}

// "Test log in" shows the busy box with the service's address while it waits.
TEST(SetupDialog, TestLoginShowsTheBusyBoxWhileItWaits)
{
    Answers answers;
    SetupFixture f;
    // Shared windows with a busy box the test can watch.
    TSharedWindows shared;
    TF_Progress2 busy;
    shared.progress2 = &busy;
    SetSharedWindows(&shared);
    QString shownText;
    bool shownWhileAsking = false;
    // Kept so the global tester can be put back once the click is done.
    const auto saved = TF_Setup::TellervoLoginTester();
    // Records whether the busy box is visible, and its text, at the moment the login is tried,
    // then fails with "refused".
    TF_Setup::TellervoLoginTester() = [&](QString *error) {
        shownWhileAsking = busy.isVisible();
        shownText = busy.L_Info->text();
        *error = QStringLiteral("refused");
        return false;
    };
    f.show(spTellervo);
    f.control<QLineEdit>("E_TellervoHost")->setText(QStringLiteral("https://dendro.example/ws/"));
    f.control<QPushButton>("BB_TestLogin")->click();
    // Restored before the checks so a failing check does not leave the replacement in place for
    // other tests.
    TF_Setup::TellervoLoginTester() = saved;
    SetSharedWindows(nullptr);
    EXPECT_TRUE(shownWhileAsking);
    // The busy box names the address typed in the host field.
    EXPECT_EQ(shownText, QStringLiteral("Trying to connect to https://dendro.example/ws/"));
    // The busy box is gone once the attempt returns.
    EXPECT_FALSE(busy.isVisible());
    ASSERT_EQ(answers.questions.asked.size(), 1);
    // The failure message ends with the tester's error text.
    EXPECT_TRUE(answers.questions.asked.first().endsWith(QStringLiteral("refused")));
}

// The dialog opens where the user left it (SetupX1, SetupY1) and keeps its new place.
TEST(SetupDialog, OpensAtItsStoredPlaceAndKeepsTheNewOne)
{
    Answers answers;
    SetupFixture f;
    // Set after the fixture, so its reset does not undo them, and before show(), which places the
    // dialog.
    Globals().Settings.SetupX1 = 20;
    Globals().Settings.SetupY1 = 10;
    f.show(spCommon);
    // The test's screen is lower than the dialog, which is kept on it: only its left edge
    // stays where it was stored.
    EXPECT_EQ(f.dialog.x(), 20);
    // Moves the dialog so that Close has a new place to store.
    f.dialog.move(30, 25);
    ASSERT_TRUE(f.dialog.B_CloseClick());
    // Reloads from the file only, so the values below must have been written at Close.
    Globals().reset();
    TExtRegistry store(f.dialog.SettingsFile);
    LoadProgramSettings(store, Globals());
    EXPECT_EQ(Globals().Settings.SetupX1, 30);
    EXPECT_EQ(Globals().Settings.SetupY1, 25);
}
