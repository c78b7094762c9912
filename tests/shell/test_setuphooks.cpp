// What the main window hands to windows that open the settings dialog or test its values:
// "Test log in" on the Tellervo page, against a small Tellervo service on 127.0.0.1 (the
// real client runs to its end), and the segmented correlation's "Stat. Settings".
#include "tellervotestserver.h"

#include "model/globals.h"
#include "shell/dorvamain.h"
#include "shell/setupdialog.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "storage/secrets.h"

#include <gtest/gtest.h>

#include "scriptedanswers.h"

TEST(TellervoLoginTest, RightAndWrongPasswordsAndNoService)
{
    Globals().reset();
    testsupport::ScriptedQuestions answers;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    ASSERT_TRUE(bool(TF_Setup::TellervoLoginTester()));

    testsupport::TellervoTestServer server;
    TGlobalSettings &s = Globals().Settings;
    s.TellervoHost = server.host();
    s.TellervoUsername = server.user;
    StoreSecret(TSecret::TellervoPassword, server.password);
    QString error;
    EXPECT_TRUE(TF_Setup::TellervoLoginTester()(&error)) << error.toStdString();

    StoreSecret(TSecret::TellervoPassword, QStringLiteral("wrong-secret"));
    EXPECT_FALSE(TF_Setup::TellervoLoginTester()(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("wrong-secret"))) << "the password is never shown";

    // Nobody listening: the client's time-out ends the wait with a message.
    s.TellervoHost = QStringLiteral("http://127.0.0.1:1/tellervo/");
    error.clear();
    EXPECT_FALSE(TF_Setup::TellervoLoginTester()(&error));
    EXPECT_FALSE(error.isEmpty());
    Globals().reset();
}

TEST(SetupHooksTest, SegmentedCorrelationOpensTheStatisticsPage)
{
    Globals().reset();
    testsupport::ScriptedQuestions answers;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    ASSERT_TRUE(bool(TF_QualAss::statisticsSettings()));
    int shownPage = -1;
    window.ExecDialog = [&shownPage](QDialog *dialog) {
        shownPage = static_cast<TF_Setup *>(dialog)->ActivePage;
        return int(QDialog::Rejected);
    };
    TF_QualAss::statisticsSettings()(&window);
    EXPECT_EQ(shownPage, int(spStatistics1));
    Globals().reset();
}
