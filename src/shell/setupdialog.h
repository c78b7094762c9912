#pragma once

#include "storage/fileassociation.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <vector>

class ISecretStore;
class QNetworkAccessManager;
class TNetworkCall;
class QDoubleSpinBox;
class QFont;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TExtRegistry;
class TSetupListPages;

// Pages of the settings dialog; page n of the page control belongs to value n. Printing
// has no page.
enum TSetupPage : int {
    spCommon,
    spRecMan,
    spClipboard,
    spStatistics1,
    spStatistics2,
    spMultiSync,
    spVantrel,
    spAppearance,
    spGraphs,
    spSkeletonGraph,
    spLists,
    spSpecies,
    spLocation,
    spKeyfields,
    spQRVRewire,
    spTellervo,
    spPrinting
};

// What Apply changed that the windows around the dialog act on.
struct TSetupApplied
{
    // Record-tree column -> shown, from the header-item list (empty while it was disabled).
    QHash<int, bool> shownColumns;
    // The companion link's address, port or switch changed: its server is opened anew.
    bool companionLinkChanged = false;
};

// "Setup": the program-wide settings on sixteen pages chosen from a tree. Apply writes the
// controls to the settings and tells the windows (applied()); closing applies, asks to
// save changed lists and writes all settings to the store.
class TF_Setup : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Setup(QWidget *parent = nullptr);
    ~TF_Setup() override;

    TSetupPage ActivePage = spCommon;
    // The page named like the enumeration ("spKeyfields"); spCommon for unknown names.
    static TSetupPage pageByName(const QString &name);

    QTreeWidget *TV_Select = nullptr;
    QStackedWidget *PCE = nullptr;
    QLabel *L_Title = nullptr;
    QPushButton *B_Close = nullptr;
    QPushButton *B_Apply = nullptr;
    QLabel *GIF = nullptr;
    QListWidget *CLB_HeaderItems = nullptr;
    QListWidget *LB_RewireConnections = nullptr;
    QLabel *L_PasswordStorage = nullptr;
    TSetupListPages *Lists = nullptr;

    // Where settings are written on close (empty: the user's settings file).
    QString SettingsFile;
    // The keyring for the passwords (default: the program's).
    ISecretStore *Secrets = nullptr;
    // The project-file association the Common page sets and resets.
    TFileAssociation Association;

    // Filled by the main window: whether a project window is active and, for it, whether
    // a record-tree column is shown.
    std::function<bool(int column, bool *shown)> ActiveColumnShown;
    // The remote addresses of the companion link's open connections.
    static std::function<QStringList()> &CompanionConnections();
    // Logs in to the Tellervo service with the dialog's values; false with the service's
    // error text. Unset until the Tellervo client is present.
    static std::function<bool(QString *error)> &TellervoLoginTester();
    // Picks a colour (0x00BBGGRR) or returns -1; picks a font. Tests replace them.
    std::function<int(int start)> PickColor;
    std::function<bool(QFont *font)> PickFont;

    // Apply: the controls to the settings, then applied(). False when a value was refused
    // (the user was told) and nothing was applied.
    bool B_ApplyClick();
    // Close: apply, then the questions for unsaved lists; true when the dialog closed.
    bool B_CloseClick();
    void B_SetExtensionClick();
    void B_ResetAssociationClick();
    void BB_RewireUpdateClick();
    void BB_TestLoginClick();
    // "Get URL": asks the page of ITRDBURLSource for the data bank's current address and
    // offers it for the ITRDB URL field.
    void BB_GetITRDBClick();
    QPushButton *BB_GetITRDB = nullptr;
    // Shows the page of a node (the first when none).
    void TV_SelectChange();
    // Sets every control from the settings (done when the dialog is shown).
    void loadControls();

signals:
    void applied(const TSetupApplied &changes);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    struct Binding
    {
        std::function<void()> load;
        std::function<void()> apply;
    };
    friend class TSetupPageBuilder;

    void FormShow();
    void FormClose();
    void buildPages();
    QWidget *addPage(TSetupPage page, const QString &text, QTreeWidgetItem *parentNode);
    void enableApply();
    void readVantrelValues(TExtRegistry &store);
    void writeVantrelValues(TExtRegistry &store);
    void updatePasswordNote();
    void itrdbAddressArrived();
    bool validate();

    std::vector<Binding> m_bindings;
    std::vector<Binding> m_vantrel;
    QList<QTreeWidgetItem *> m_nodes;
    QDoubleSpinBox *m_slotEdit = nullptr;
    bool m_closing = false;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<TNetworkCall> m_itrdbCall;
};
