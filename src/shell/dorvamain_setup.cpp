// The main window's way into the settings dialog, and what Apply changes in its windows.
#include "shell/dorvamain.h"

#include "base/settingsevents.h"
#include "devices/companionlink.h"
#include "exchange/tellervoclient.h"
#include "model/globals.h"
#include "model/wincolor.h"
#include "shell/setupdialog.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "widgets/settingsopener.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"
#include "workspace/recordeditor.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QEventLoop>
#include <QHeaderView>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

void TF_DORVAMain::createSetupActions()
{
    const auto add = [this](QMenu *menu, const char *name, const QString &caption,
                            TSetupPage page) {
        QAction *a = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, page] { ShowSetup(page); });
    };
    add(MI_Edit, "A_EditLocation", QStringLiteral("&Edit location list"), spLocation);
    add(MI_Edit, "A_EditSpecies", QStringLiteral("E&dit species list"), spSpecies);
    add(MI_Edit, "A_EditKeyList", QStringLiteral("Ed&it keyfield list"), spKeyfields);
    const auto open = [this](const QString &page) { ShowSetup(TF_Setup::pageByName(page)); };
    SettingsPageOpener() = open;
    TF_EditRecord::SettingsPageOpener() = open;
    TF_QualAss::statisticsSettings() = [this](QWidget *) { ShowSetup(spStatistics1); };
    // The companion link's current connections for the QRV page.
    TF_Setup::CompanionConnections() = [window = QPointer(this)] {
        return window && window->ServerSocket ? window->ServerSocket->connectionAddresses()
                                              : QStringList();
    };
    // "Test log in" of the Tellervo page: one login with what the settings hold now. The
    // client's own time-outs end the wait; the dialog's events go on meanwhile.
    TF_Setup::TellervoLoginTester() = [](QString *error) {
        TTellervoClient client;
        client.TellervoSetConnection(TellervoConnectionFromSettings());
        TTellervoReply reply;
        QEventLoop wait;
        client.TellervoLogin([&](const TTellervoReply &r) {
            reply = r;
            wait.quit();
        });
        wait.exec();
        if (!reply.ok() && error)
            *error = reply.text;
        return reply.ok();
    };
}

void TF_DORVAMain::createSetupMenuEntry()
{
    QAction *a = menuBar()->addAction(QStringLiteral("&Setup"));
    a->setObjectName(QStringLiteral("A_Setup"));
    connect(a, &QAction::triggered, this, [this] { ShowSetup(spCommon); });
}

void TF_DORVAMain::ShowSetup(int page)
{
    std::unique_ptr<TF_Setup> own;
    TF_Setup *setup = SharedWindowOrOwn(QStringLiteral("F_Setup"), this, own);
    setup->ActivePage = TSetupPage(page);
    m_lastSetupPage = page;
    setup->ActiveColumnShown = [this](int column, bool *shown) {
        TF_Project *p = ActiveProjectForm();
        if (!p || !p->RecMan)
            return false;
        *shown = !p->RecMan->VST_Records->header()->isSectionHidden(column);
        return true;
    };
    connect(setup, &TF_Setup::applied, this, &TF_DORVAMain::applySetup, Qt::UniqueConnection);
    // The list of connections follows clients coming and going while the dialog is open.
    connect(ServerSocket, &TCompanionLink::connectionsChanged, setup,
            &TF_Setup::BB_RewireUpdateClick, Qt::UniqueConnection);
    ExecDialog(setup);
}

void TF_DORVAMain::applySetup(const TSetupApplied &changes)
{
    const TGlobals &g = Globals();
    // A new interval restarts the backup timer; none stops it.
    T_Backup->stop();
    if (g.Settings.backupIntervalMs() > 0) {
        T_Backup->setInterval(g.Settings.backupIntervalMs());
        T_Backup->start();
    }
    m_mdi->setBackground(wincolor::toQColor(g.ProgramColors[ColorRole::MainWindowBackground]));
    for (TF_Project *p : projectWindows()) {
        if (p->RecMan)
            p->RecMan->ApplySetup(changes.shownColumns);
        p->UpdateAll();
    }
    emit SettingsEvents().settingsApplied();
    // The link keeps its clients unless its switch, address or port changed.
    if (changes.companionLinkChanged) {
        restartCompanionLink();
        emit SettingsEvents().companionLinkSettingsChanged();
    }
}
