#include "shell/setupdialog.h"

#include "base/questions.h"
#include "model/globals.h"
#include "shell/secretstore.h"
#include "shell/setuplistpages.h"
#include "storage/extregistry.h"
#include "storage/programsettings.h"
#include "widgets/busywindow.h"
#include "widgets/sharedwindows.h"
#include "widgets/windowhelpers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

const QStringList &setupPageNames()
{
    static const QStringList names{
        QStringLiteral("spCommon"),      QStringLiteral("spRecMan"),
        QStringLiteral("spClipboard"),   QStringLiteral("spStatistics1"),
        QStringLiteral("spStatistics2"), QStringLiteral("spMultiSync"),
        QStringLiteral("spVantrel"),     QStringLiteral("spAppearance"),
        QStringLiteral("spGraphs"),      QStringLiteral("spSkeletonGraph"),
        QStringLiteral("spLists"),       QStringLiteral("spSpecies"),
        QStringLiteral("spLocation"),    QStringLiteral("spKeyfields"),
        QStringLiteral("spQRVRewire"),   QStringLiteral("spTellervo"),
        QStringLiteral("spPrinting")};
    return names;
}

std::unique_ptr<TExtRegistry> openSettingsStore(const QString &file)
{
    return file.isEmpty() ? std::make_unique<TExtRegistry>() : std::make_unique<TExtRegistry>(file);
}

} // namespace

TSetupPage TF_Setup::pageByName(const QString &name)
{
    const int i = int(setupPageNames().indexOf(name));
    return i < 0 ? spCommon : TSetupPage(i);
}

std::function<QStringList()> &TF_Setup::CompanionConnections()
{
    static std::function<QStringList()> connections;
    return connections;
}

std::function<bool(QString *)> &TF_Setup::TellervoLoginTester()
{
    static std::function<bool(QString *)> tester;
    return tester;
}

TF_Setup::TF_Setup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Setup"));
    setWindowTitle(QStringLiteral("Setup"));
    setModal(true);

    auto *top = new QLabel(this);
    top->setObjectName(QStringLiteral("P_Top"));
    L_Title = top;
    QFont titleFont = top->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 3);
    top->setFont(titleFont);

    TV_Select = new QTreeWidget(this);
    TV_Select->setObjectName(QStringLiteral("TV_Select"));
    TV_Select->setHeaderHidden(true);
    TV_Select->setMaximumWidth(220);
    PCE = new QStackedWidget(this);
    PCE->setObjectName(QStringLiteral("PCE"));

    B_Close = new QPushButton(QStringLiteral("Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    B_Apply = new QPushButton(QStringLiteral("Apply"), this);
    B_Apply->setObjectName(QStringLiteral("B_Apply"));
    B_Apply->setEnabled(false);
    B_Apply->setAutoDefault(false);
    B_Close->setAutoDefault(false);
    GIF = new QLabel(QStringLiteral("Applying..."), this);
    GIF->setObjectName(QStringLiteral("GIF"));
    GIF->hide();

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("P_Bottom"));
    bottom->addWidget(GIF);
    bottom->addStretch();
    bottom->addWidget(B_Apply);
    bottom->addWidget(B_Close);
    auto *middle = new QHBoxLayout;
    middle->addWidget(TV_Select);
    middle->addWidget(PCE, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    buildPages();
    TV_Select->expandAll();
    connect(TV_Select, &QTreeWidget::currentItemChanged, this, &TF_Setup::TV_SelectChange);
    connect(B_Apply, &QPushButton::clicked, this, [this] { B_ApplyClick(); });
    connect(B_Close, &QPushButton::clicked, this, [this] { B_CloseClick(); });
    resize(760, 560);
}

TF_Setup::~TF_Setup() = default;

QWidget *TF_Setup::addPage(TSetupPage page, const QString &text, QTreeWidgetItem *parentNode)
{
    auto *node = parentNode ? new QTreeWidgetItem(parentNode, {text})
                            : new QTreeWidgetItem(TV_Select, {text});
    node->setData(0, Qt::UserRole, int(page));
    m_nodes.append(node);
    auto *sheet = new QWidget;
    // Long pages scroll, so that the dialog fits a small screen.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(sheet);
    PCE->addWidget(scroll);
    return sheet;
}

void TF_Setup::enableApply()
{
    B_Apply->setEnabled(true);
}

void TF_Setup::TV_SelectChange()
{
    QTreeWidgetItem *node = TV_Select->currentItem();
    if (!node)
        node = m_nodes.value(0);
    if (!node)
        return;
    const int page = node->data(0, Qt::UserRole).toInt();
    PCE->setCurrentIndex(page);
    L_Title->setText(QLatin1Char(' ') + node->text(0));
}

void TF_Setup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TF_Setup::FormShow()
{
    m_closing = false;
    // Where the user left it last time, on the desktop.
    move(Globals().Settings.SetupX1, Globals().Settings.SetupY1);
    FitFormToDesktop(this);
    loadControls();
    const int page = std::clamp(int(ActivePage), 0, int(m_nodes.size()) - 1);
    TV_Select->setCurrentItem(m_nodes.value(page));
    TV_SelectChange();
}

void TF_Setup::loadControls()
{
    {
        const auto store = openSettingsStore(SettingsFile);
        readVantrelValues(*store);
    }
    for (const Binding &b : m_bindings)
        b.load();
    bool anyShown = false;
    bool dummy = false;
    const bool haveProject = ActiveColumnShown && ActiveColumnShown(0, &dummy);
    CLB_HeaderItems->setEnabled(haveProject);
    for (int i = 0; i < CLB_HeaderItems->count(); ++i) {
        QListWidgetItem *item = CLB_HeaderItems->item(i);
        bool shown = false;
        if (haveProject)
            ActiveColumnShown(item->data(Qt::UserRole).toInt(), &shown);
        anyShown = anyShown || shown;
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    Lists->fill();
    BB_RewireUpdateClick();
    updatePasswordNote();
    B_Apply->setEnabled(false);
}

void TF_Setup::updatePasswordNote()
{
    L_PasswordStorage->setText(
        PasswordsInKeyring()
            ? QStringLiteral("Passwords are kept in the system keyring.")
            : QStringLiteral("No system keyring answers: passwords are kept for this session "
                             "only."));
}

void TF_Setup::BB_RewireUpdateClick()
{
    LB_RewireConnections->clear();
    if (CompanionConnections())
        LB_RewireConnections->addItems(CompanionConnections()());
}

void TF_Setup::BB_TestLoginClick()
{
    if (!TellervoLoginTester()) {
        Questions().information(
            QStringLiteral("The Tellervo web service client is not available."));
        return;
    }
    // The service is asked with what the page shows now.
    if (!B_ApplyClick() && B_Apply->isEnabled())
        return;
    // The busy box while the service is asked.
    std::unique_ptr<TF_Progress2> own;
    TF_Progress2 *busy = SharedWindows() && SharedWindows()->progress2
                             ? SharedWindows()->progress2
                             : (own = std::make_unique<TF_Progress2>(this)).get();
    busy->L_Info->setText(QStringLiteral("Trying to connect to ") +
                          Globals().Settings.TellervoHost);
    busy->show();
    QString error;
    const bool connected = TellervoLoginTester()(&error);
    busy->hide();
    if (connected)
        Questions().information(QStringLiteral("Connection to web service established!"));
    else
        Questions().error(QStringLiteral("Error connecting to web service\r\nReported error "
                                         "message:\r\n\r\n") +
                          error);
}

void TF_Setup::B_SetExtensionClick()
{
    QString error;
    if (Association.RegisterFileAssociation(&error) && Association.IsFileAssociationSet())
        Questions().information(QStringLiteral("File association set successfully!"));
    else
        Questions().error(QStringLiteral("Error setting file association!") +
                          (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error));
}

void TF_Setup::B_ResetAssociationClick()
{
    QString error;
    if (Association.UnregisterFileAssociation(&error))
        Questions().information(QStringLiteral("File association reset successfully!"));
    else
        Questions().error(QStringLiteral("Error resetting file association!") +
                          (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error));
}

bool TF_Setup::B_ApplyClick()
{
    if (!validate())
        return false;
    GIF->show();
    TGlobalSettings &s = Globals().Settings;
    const bool linkActive = s.QRVRewire_Active;
    const bool linkAny = s.QRVRewire_AllowAnyIP;
    const int linkPort = s.QRVRewire_TCPPort;
    const QString linkToken = s.QRVRewire_Token;
    TSetupApplied changes;
    try {
        {
            const auto store = openSettingsStore(SettingsFile);
            writeVantrelValues(*store);
            store->Flush();
        }
        for (const Binding &b : m_bindings)
            b.apply();
        if (s.DisplayLimitLeft >= s.DisplayLimitRight) {
            s.DisplayLimitLeft = -9999;
            s.DisplayLimitRight = 9999;
        }
        if (CLB_HeaderItems->isEnabled()) {
            for (int i = 0; i < CLB_HeaderItems->count(); ++i) {
                const QListWidgetItem *item = CLB_HeaderItems->item(i);
                changes.shownColumns.insert(item->data(Qt::UserRole).toInt(),
                                            item->checkState() == Qt::Checked);
            }
        }
        Lists->applyOrder();
    } catch (const std::exception &) {
        GIF->hide();
        Questions().error(QStringLiteral("An Error occured while applying setup values!\r\n"
                                         "Please save your projects and restart the program."));
        return false;
    }
    changes.companionLinkChanged = linkActive != s.QRVRewire_Active ||
                                   linkAny != s.QRVRewire_AllowAnyIP ||
                                   linkPort != s.QRVRewire_TCPPort ||
                                   linkToken != s.QRVRewire_Token;
    QPointer<TF_Setup> self(this);
    SavePasswords(Secrets ? *Secrets : SecretStore(), s, [self](bool) {
        if (self)
            self->updatePasswordNote();
    });
    // The controls show what was applied (limits put right, for instance).
    for (const Binding &b : m_bindings)
        b.load();
    emit applied(changes);
    B_Apply->setEnabled(false);
    GIF->hide();
    return true;
}

bool TF_Setup::B_CloseClick()
{
    if (B_Apply->isEnabled() && !B_ApplyClick())
        return false;
    if (!Lists->askToSaveLists())
        return false;
    m_closing = true;
    FormClose();
    done(QDialog::Accepted);
    return true;
}

void TF_Setup::reject()
{
    B_CloseClick();
}

void TF_Setup::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    B_CloseClick();
}

void TF_Setup::FormClose()
{
    TV_Select->setCurrentItem(m_nodes.value(0));
    Globals().Settings.SetupX1 = x();
    Globals().Settings.SetupY1 = y();
    const auto store = openSettingsStore(SettingsFile);
    SaveProgramSettings(*store, Globals());
}
