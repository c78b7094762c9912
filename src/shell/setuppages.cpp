// The settings dialog's pages: each control is bound once to its setting, so showing the
// dialog and Apply walk the same list.
#include "shell/setupdialog.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/wincolor.h"
#include "shell/selectkeyfieldsdialog.h"
#include "shell/setuplistpages.h"
#include "storage/extregistry.h"
#include "widgets/dialogparent.h"
#include "widgets/selectcolor.h"
#include "widgets/windowhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

using TSettingsBool = bool TGlobalSettings::*;
using TSettingsInt = int TGlobalSettings::*;
using TSettingsText = QString TGlobalSettings::*;

// Builds one page: places the controls and binds each to its setting.
class TSetupPageBuilder
{
public:
    TSetupPageBuilder(TF_Setup *dialog, QWidget *page)
        : d(dialog), m_page(page), m_pageLayout(new QVBoxLayout(page)), m_layout(m_pageLayout)
    {
    }
    ~TSetupPageBuilder() { m_pageLayout->addStretch(); }

    void bind(std::function<void()> load, std::function<void()> apply)
    {
        d->m_bindings.push_back({std::move(load), std::move(apply)});
    }
    template <typename W, typename Signal> void notify(W *w, Signal signal)
    {
        TF_Setup *dialog = d;
        QObject::connect(w, signal, d, [dialog] { dialog->enableApply(); });
    }

    QGroupBox *group(const QString &caption)
    {
        auto *box = new QGroupBox(caption, m_page);
        m_pageLayout->addWidget(box);
        m_layout = new QVBoxLayout(box);
        return box;
    }
    void endGroup() { m_layout = m_pageLayout; }
    void add(QWidget *w) { m_layout->addWidget(w); }
    QLabel *note(const QString &text)
    {
        auto *label = new QLabel(text, m_page);
        label->setWordWrap(true);
        add(label);
        return label;
    }
    // A label and a control in one line.
    template <typename W> W *labelled(W *w, const QString &label)
    {
        auto *row = new QWidget(m_page);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        if (!label.isEmpty())
            h->addWidget(new QLabel(label, row));
        h->addWidget(w);
        h->addStretch();
        add(row);
        return w;
    }

    QCheckBox *check(const char *name, const QString &caption, TSettingsBool field)
    {
        QCheckBox *c = plainCheck(name, caption);
        bind([c, field] { c->setChecked(Globals().Settings.*field); },
             [c, field] { Globals().Settings.*field = c->isChecked(); });
        return c;
    }
    QCheckBox *plainCheck(const char *name, const QString &caption)
    {
        auto *c = new QCheckBox(caption, m_page);
        c->setObjectName(QLatin1String(name));
        notify(c, &QCheckBox::toggled);
        add(c);
        return c;
    }
    QSpinBox *spin(const char *name, const QString &label, int low, int high, int step = 1)
    {
        auto *e = new QSpinBox(m_page);
        e->setObjectName(QLatin1String(name));
        e->setRange(low, high);
        e->setSingleStep(step);
        notify(e, &QSpinBox::valueChanged);
        return labelled(e, label);
    }
    QSpinBox *spin(const char *name, const QString &label, TSettingsInt field, int low, int high,
                   int step = 1)
    {
        QSpinBox *e = spin(name, label, low, high, step);
        bind([e, field] { e->setValue(Globals().Settings.*field); },
             [e, field] { Globals().Settings.*field = e->value(); });
        return e;
    }
    QDoubleSpinBox *real(const char *name, const QString &label, int decimals, double low,
                         double high)
    {
        auto *e = new QDoubleSpinBox(m_page);
        e->setObjectName(QLatin1String(name));
        e->setDecimals(decimals);
        e->setRange(low, high);
        notify(e, &QDoubleSpinBox::valueChanged);
        return labelled(e, label);
    }
    QDoubleSpinBox *real(const char *name, const QString &label, double &value, int decimals,
                         double low, double high)
    {
        QDoubleSpinBox *e = real(name, label, decimals, low, high);
        double *target = &value;
        bind([e, target] { e->setValue(*target); }, [e, target] { *target = e->value(); });
        return e;
    }
    QLineEdit *text(const char *name, const QString &label, TSettingsText field)
    {
        auto *e = new QLineEdit(m_page);
        e->setObjectName(QLatin1String(name));
        notify(e, &QLineEdit::textEdited);
        bind([e, field] { e->setText(Globals().Settings.*field); },
             [e, field] { Globals().Settings.*field = e->text(); });
        if (label.isEmpty())
            add(e);
        else
            labelled(e, label);
        e->setMinimumWidth(260);
        return e;
    }
    // A list whose item i stands for the value i + offset.
    QComboBox *combo(const char *name, const QString &label, const QStringList &items,
                     TSettingsInt field, int offset)
    {
        auto *c = plainCombo(name, label, items);
        bind(
            [c, field, offset] {
                c->setCurrentIndex(
                    std::clamp(Globals().Settings.*field - offset, 0, int(c->count()) - 1));
            },
            [c, field, offset] { Globals().Settings.*field = c->currentIndex() + offset; });
        return c;
    }
    QComboBox *plainCombo(const char *name, const QString &label, const QStringList &items)
    {
        auto *c = new QComboBox(m_page);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        notify(c, &QComboBox::currentIndexChanged);
        return labelled(c, label);
    }
    // Radio buttons that stand for the values of one setting.
    void radios(const std::vector<std::tuple<const char *, QString, int>> &choices,
                std::function<int &()> setting)
    {
        std::vector<std::pair<QRadioButton *, int>> buttons;
        auto *holder = new QWidget(m_page);
        auto *v = new QVBoxLayout(holder);
        v->setContentsMargins(0, 0, 0, 0);
        for (const auto &[name, caption, value] : choices) {
            auto *r = new QRadioButton(caption, holder);
            r->setObjectName(QLatin1String(name));
            notify(r, &QRadioButton::toggled);
            v->addWidget(r);
            buttons.emplace_back(r, value);
        }
        add(holder);
        bind(
            [buttons, setting] {
                for (const auto &[r, value] : buttons)
                    r->setChecked(setting() == value);
            },
            [buttons, setting] {
                for (const auto &[r, value] : buttons) {
                    if (r->isChecked())
                        setting() = value;
                }
            });
    }
    // A colour button: the pending colour lives in the button until Apply.
    QToolButton *color(const char *name, const QString &caption, std::function<int &()> entry)
    {
        auto *b = new QToolButton(m_page);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(180);
        const auto show = [b](int c) {
            b->setProperty("colorValue", c);
            QPixmap swatch(24, 14);
            swatch.fill(wincolor::toQColor(c));
            b->setIcon(QIcon(swatch));
        };
        QObject::connect(b, &QToolButton::clicked, d, [d = d, b, show] {
            const int start = b->property("colorValue").toInt();
            const int picked = d->PickColor ? d->PickColor(start) : TF_SelectColor::Pick(b, start);
            if (picked < 0)
                return;
            show(picked);
            d->enableApply();
        });
        bind([entry, show] { show(entry()); },
             [b, entry] { entry() = b->property("colorValue").toInt(); });
        add(b);
        return b;
    }
    // A font button for a family and a size setting (sizes above `maxSize` are kept as
    // maxSize + 1).
    QPushButton *font(const char *name, TSettingsText family, TSettingsInt size, int maxSize)
    {
        auto *b = new QPushButton(QStringLiteral("Font"), m_page);
        b->setObjectName(QLatin1String(name));
        auto pending = std::make_shared<QFont>();
        const auto show = [b, pending] {
            b->setToolTip(pending->family() + QStringLiteral(", ") +
                          QString::number(pending->pointSize()));
        };
        QObject::connect(b, &QPushButton::clicked, d, [d = d, pending, show, b] {
            QFont f = *pending;
            bool ok = false;
            if (d->PickFont)
                ok = d->PickFont(&f);
            else
                f = QFontDialog::getFont(&ok, *pending, b);
            if (!ok)
                return;
            *pending = f;
            show();
            d->enableApply();
        });
        bind(
            [pending, family, size, show] {
                const TGlobalSettings &s = Globals().Settings;
                *pending = QFont(s.*family);
                pending->setPointSize(TGlobalSettings::clampedFontSize(s.*size));
                show();
            },
            [pending, family, size, maxSize] {
                TGlobalSettings &s = Globals().Settings;
                s.*family = pending->family();
                s.*size = std::min(pending->pointSize(), maxSize + 1);
            });
        add(b);
        return b;
    }
    QPushButton *button(const char *name, const QString &caption)
    {
        auto *b = new QPushButton(caption, m_page);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        add(b);
        return b;
    }

    // A threshold: its switch and its value.
    void threshold(const char *checkName, const char *editName, const QString &caption,
                   bool TThresholds::*active, double TThresholds::*value, int decimals, double low,
                   double high)
    {
        auto *row = new QWidget(m_page);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *c = new QCheckBox(caption, row);
        c->setObjectName(QLatin1String(checkName));
        auto *e = new QDoubleSpinBox(row);
        e->setObjectName(QLatin1String(editName));
        e->setDecimals(decimals);
        e->setRange(low, high);
        h->addWidget(c);
        h->addWidget(e);
        h->addStretch();
        notify(c, &QCheckBox::toggled);
        notify(e, &QDoubleSpinBox::valueChanged);
        add(row);
        bind(
            [c, e, active, value] {
                c->setChecked(Globals().SyncThresholdSet.*active);
                if (value)
                    e->setValue(Globals().SyncThresholdSet.*value);
            },
            [c, e, active, value] {
                Globals().SyncThresholdSet.*active = c->isChecked();
                if (value)
                    Globals().SyncThresholdSet.*value = e->value();
            });
        m_lastThresholdEdit = e;
    }
    QDoubleSpinBox *m_lastThresholdEdit = nullptr;

private:
    TF_Setup *d;
    QWidget *m_page;
    QVBoxLayout *m_pageLayout;
    QVBoxLayout *m_layout;
};

namespace {

int &programColor(int index)
{
    return Globals().ProgramColors[size_t(index)];
}

std::function<int &()> colorEntry(int index)
{
    return [index]() -> int & { return programColor(index); };
}

std::function<int &()> settingRef(TSettingsInt field)
{
    return [field]() -> int & { return Globals().Settings.*field; };
}

// The record-tree columns the header-item list shows or hides.
const std::vector<std::pair<int, const char *>> &headerItemColumns()
{
    static const std::vector<std::pair<int, const char *>> items{
        {3, "Length"},
        {22, "Start"},
        {9, "Location"},
        {10, "Species"},
        {11, "Index function"},
        {12, "Quality flag"},
        {13, "User definable flag"},
        {14, "QRV state"},
        {21, "GUID"},
        {25, "Minimum value"},
        {26, "Maximum value"},
        {27, "Mean value"},
        {28, "Standard Deviation"},
        {29, "1st order Autocorrelation Coefficient"},
        {30, "Mean sensitivity 1"},
        {31, "Mean sensitivity 2"},
        {33, "Version copy"}};
    return items;
}

// Settings of the Vantrel measuring table, read and written by the dialog itself.
struct TVantrelValues
{
    int quadMode = 1;
    double encoderResolution = 1000;
    double spindleHub = 5;
    bool roundValues = true;
    bool clickSounds = false;
    bool useMMSystem = false;
    // The early/late-wood mode of a measuring window that opened this page.
    bool density = false;
};

TVantrelValues &vantrelValues()
{
    static TVantrelValues values;
    return values;
}

} // namespace

void TF_Setup::readVantrelValues(TExtRegistry &store)
{
    TVantrelValues &v = vantrelValues();
    store.OpenKey(QString(), true);
    v.quadMode = std::clamp(store.ReadInteger(QStringLiteral("VantrelQuadMode"), 1), 1, 3);
    v.encoderResolution =
        std::max(store.ReadFloat(QStringLiteral("VantrelEncoderResolution"), 1000), 0.1);
    v.spindleHub = std::max(store.ReadFloat(QStringLiteral("VantrelSpindleHub"), 5), 0.1);
    v.roundValues = store.ReadBool(QStringLiteral("VantrelRoundValues"), true);
    v.clickSounds = store.ReadBool(QStringLiteral("VantrelClickSounds"), false);
    v.useMMSystem = store.ReadBool(QStringLiteral("VantrelUseMMSystem"), false);
    v.density = store.ReadBool(QStringLiteral("VantrelDensity"), false);
    store.CloseKey();
    for (const Binding &b : m_vantrel)
        b.load();
}

void TF_Setup::writeVantrelValues(TExtRegistry &store)
{
    for (const Binding &b : m_vantrel)
        b.apply();
    const TVantrelValues &v = vantrelValues();
    store.OpenKey(QString(), true);
    store.WriteInteger(QStringLiteral("VantrelQuadMode"), v.quadMode);
    store.WriteFloat(QStringLiteral("VantrelEncoderResolution"), v.encoderResolution);
    store.WriteFloat(QStringLiteral("VantrelSpindleHub"), v.spindleHub);
    store.WriteBool(QStringLiteral("VantrelRoundValues"), v.roundValues);
    store.WriteBool(QStringLiteral("VantrelClickSounds"), v.clickSounds);
    store.WriteBool(QStringLiteral("VantrelUseMMSystem"), v.useMMSystem);
    store.WriteBool(QStringLiteral("VantrelDensity"), v.density);
    store.CloseKey();
}

bool TF_Setup::validate()
{
    // The data bank's pages are browsed over http and https alike (a lab's own mirror may
    // serve plain http); only the page that "Get URL" asks must be https.
    const auto *itrdb = findChild<QLineEdit *>(QStringLiteral("E_ITRDB"));
    const QUrl url(itrdb->text().trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        Questions().error(QStringLiteral("The ITRDB URL must be an http or https address!"));
        TV_Select->setCurrentItem(m_nodes.value(spCommon));
        return false;
    }
    auto *anyIP = findChild<QRadioButton *>(QStringLiteral("RB_RewireAnyIP"));
    if (anyIP->isChecked() && !Globals().Settings.QRVRewire_AllowAnyIP &&
        !Questions().confirm(QStringLiteral("Connections from any IP let every computer that "
                                            "reaches this one on the network talk to DORVA.\r\n"
                                            "Allow connections from any IP?"))) {
        findChild<QRadioButton *>(QStringLiteral("RB_RewireLocalHost"))->setChecked(true);
    }
    return true;
}

void TF_Setup::buildPages()
{
    using G = TGlobalSettings;

    // Common
    {
        TSetupPageBuilder b(this, addPage(spCommon, QStringLiteral("Common"), nullptr));
        b.check("CB_CreateProjectOnStartup",
                QStringLiteral("Create empty project when starting DORVA"),
                &G::CreateProjectOnStartup);
        b.check("CB_OpenProjectsMaximized", QStringLiteral("Open project windows maximized"),
                &G::OpenProjectsMaximized);
        b.check("CB_GestureScroll", QStringLiteral("Enable gesture scrolling"), &G::GestureScroll);
        b.check("CB_HideGraphControls", QStringLiteral("Hide Graph controls automatically"),
                &G::HideGraphControls);
        b.check("CB_XMLWhiteSpace", QStringLiteral("Format project files (XML indentation)"),
                &G::XMLWhiteSpace);
        b.check("CB_ExtendedLog", QStringLiteral("Extended log"), &G::ExtendedLog);
        b.check("CB_DisplayFramespeed", QStringLiteral("Display frame speed"),
                &G::DisplayFrameSpeed);
        b.check("CB_AutoEdit", QStringLiteral("Automatically enable editors"), &G::AutoEdit);
        b.check("CB_AutoCheckUpdates",
                QStringLiteral("Check for updates each time the program is started"),
                &G::AutoCheckUpdates);
        b.check("CB_SaveAlwaysAsk", QStringLiteral("Always ask before saving project"),
                &G::SaveAlwaysAsk);
        b.group(QStringLiteral("File extension [.d4p]"));
        connect(b.button("B_SetExtension", QStringLiteral("Set")), &QPushButton::clicked, this,
                &TF_Setup::B_SetExtensionClick);
        connect(b.button("B_ResetAssociation", QStringLiteral("Reset")), &QPushButton::clicked,
                this, &TF_Setup::B_ResetAssociationClick);
        b.endGroup();
        b.group(QStringLiteral("Backup project files"));
        b.check("CB_EnableStartupBackupProject", QStringLiteral("Create copy when loading project"),
                &G::EnableStartupBackupProject);
        b.spin("SE_BackupTime", QStringLiteral("Create backup each"), &G::BackupTimer, 0, 300)
            ->setSuffix(QStringLiteral(" min."));
        b.check("CB_BackupKeepHistory", QStringLiteral("Multiple backups"), &G::BackupHistory);
        connect(b.button("BB_ViewFolder", QStringLiteral("Explore backup folder")),
                &QPushButton::clicked, this, [] {
                    const QString folder =
                        QDir(Globals().DataFolderPath).filePath(QStringLiteral("Backup"));
                    if (QDir(folder).exists())
                        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
                });
        b.endGroup();
        b.group(QStringLiteral("ITRDB URL"));
        b.text("E_ITRDB", QString(), &G::ITRDBURL);
        BB_GetITRDB = b.button("BB_GetITRDB", QStringLiteral("Get URL"));
        connect(BB_GetITRDB, &QPushButton::clicked, this, &TF_Setup::BB_GetITRDBClick);
        b.endGroup();
    }
    // Record manager
    {
        TSetupPageBuilder b(this, addPage(spRecMan, QStringLiteral("Record manager"), nullptr));
        b.group(QStringLiteral("Header items"));
        CLB_HeaderItems = new QListWidget(this);
        CLB_HeaderItems->setObjectName(QStringLiteral("CLB_HeaderItems"));
        for (const auto &[column, caption] : headerItemColumns()) {
            auto *item = new QListWidgetItem(QLatin1String(caption), CLB_HeaderItems);
            item->setData(Qt::UserRole, column);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        CLB_HeaderItems->setMaximumHeight(150);
        connect(CLB_HeaderItems, &QListWidget::itemChanged, this, [this] { enableApply(); });
        b.add(CLB_HeaderItems);
        connect(b.button("B_ManageKeyfields", QStringLiteral("Manage Keyfield columns")),
                &QPushButton::clicked, this, [this] {
                    TF_SelectKeyfields chooser(this);
                    PrepareDialog(&chooser);
                    if (chooser.exec() == QDialog::Accepted)
                        enableApply();
                });
        b.endGroup();
        b.check("CB_WarnOnCheckedSelected",
                QStringLiteral("Warn if a mean value member is selected as sample"),
                &G::WarnOnCheckedSelected);
        b.check("CB_WarnOnDatedSelected",
                QStringLiteral("Warn if a dated record is selected as sample"),
                &G::WarnOnDatedSelected);
        b.check("CB_MoveOnlyMarkedRecords", QStringLiteral("Move checked records only"),
                &G::MoveOnlyMarkedRecords);
        b.check("CB_RecManUseColors", QStringLiteral("Display records using their colors"),
                &G::RecManUseColors);
        b.check("CB_SortActiveGroupOnly", QStringLiteral("Sort active group only"),
                &G::RecManSortActiveGroupOnly);
        b.spin("SE_RepeatSampleScrollInterval", QStringLiteral("Sample scroll speed"),
               &G::RepeatSampleScrollInterval, 20, 200, 10);
        b.font("BB_RecManFont", &G::RecManFontname, &G::RecManFontSize, 15);
        b.check("CB_AskForSampleDate", QStringLiteral("Ask before dating a sample"),
                &G::AskForSampleDate);
        b.check("CB_SortDateAutomatically",
                QStringLiteral("Automatically sort record list if sample is moved"),
                &G::RecManSortDateAutomatically);
        b.check("CB_AutoCurrentGroup", QStringLiteral("Automatically set active group"),
                &G::AutoCurrentGroup);
        b.check("CB_DisplayProjectFilename", QStringLiteral("Display Project filename"),
                &G::DisplayProjectFilename);
        b.check("CB_DisplayTreeLines", QStringLiteral("Display tree lines"), &G::DisplayTreelines);
        b.check("CB_DisplayRecordHints", QStringLiteral("Display Record summary on mouse hovering"),
                &G::DisplayRecordHints);
        b.check("CB_ExtendedRecordMoving", QStringLiteral("Manual sample moving (LEFT/RIGHT KEY)"),
                &G::ExtendedRecordScrolling);
        b.group(QStringLiteral("Default mean value type"));
        b.radios({{"RB_NewGroupStd", QStringLiteral("Default series"), 1},
                  {"RB_NewGroupChrono", QStringLiteral("Chronology"), 2},
                  {"RB_NewGroupMedian", QStringLiteral("Median series"), 3}},
                 settingRef(&G::DefaultMeanvalueType));
        b.endGroup();
        b.group(QStringLiteral("List colors"));
        b.color("OCB_RecManSelectionBar", QStringLiteral("Selection bars"),
                settingRef(&G::VSTSelectionBarColor));
        b.color("OCB_RecManHighLighting", QStringLiteral("Highlighting font color"),
                settingRef(&G::VSTHighlightColor));
        b.color("OCB_RecManSelectionFont", QStringLiteral("Selection font color"),
                settingRef(&G::VSTSelectionFontColor));
        b.endGroup();
    }
    // Clipboard
    {
        TSetupPageBuilder b(this, addPage(spClipboard, QStringLiteral("Clipboard"), nullptr));
        b.note(QStringLiteral("Suffix for paste operations within the same project"));
        b.text("E_SuffixWithin", QString(), &G::PasteSuffixWithin);
        b.note(QStringLiteral("Suffix for paste operations between projects"));
        b.text("E_SuffixWithout", QString(), &G::PasteSuffixWithOut);
        b.check("CB_CopyAsBW", QStringLiteral("Copy Graphs black && white"), &G::CopyGraphsBW);
    }
    // Statistics - Main settings
    {
        TSetupPageBuilder b(
            this, addPage(spStatistics1, QStringLiteral("Statistics - Main settings"), nullptr));
        using T = TThresholds;
        b.threshold("CB_TBP", "FE_TBP", QStringLiteral("TTest BP"), &T::ActiveBP, &T::Thres_TTestBP,
                    2, 0, 100);
        b.threshold("CB_THO", "FE_THO", QStringLiteral("TTest HO"), &T::ActiveHO, &T::Thres_TTestHO,
                    2, 0, 100);
        b.threshold("CB_TGL", "FE_GL", QStringLiteral("Gleichlaufigkeit"), &T::ActiveGL,
                    &T::Thres_GL, 2, 0, 100);
        b.threshold("CB_TCC", "FE_ThresCC", QStringLiteral("Correlation coefficient Sig. Level"),
                    &T::ActiveCC, &T::Thres_CC, 3, 0.5, 0.999);
        b.threshold("CB_SLOT", "FE_SLOT", QStringLiteral("Slot Test"), &T::ActiveSLOT, nullptr, 2,
                    0, 100);
        QDoubleSpinBox *slot = b.m_lastThresholdEdit;
        b.threshold("CB_TOL", "FE_Olap", QStringLiteral("Min. Overlap"), &T::ActiveOL, nullptr, 0,
                    0, 100000);
        QDoubleSpinBox *olap = b.m_lastThresholdEdit;
        b.bind([olap] { olap->setValue(Globals().SyncThresholdSet.Thres_Olap); },
               [olap] { Globals().SyncThresholdSet.Thres_Olap = int(olap->value()); });
        b.check("CB_UseThresholds",
                QStringLiteral("Use thresholds to filter synchronization results"),
                &G::ThresholdsUseInSync);
        b.check("CB_ColorSyncResults", QStringLiteral("Color sync results if above threshold"),
                &G::ColorSyncResult);
        b.check("CB_SyncAutoStart",
                QStringLiteral("Auto start synchronization if new sample is selected"),
                &G::AutoStartSync);
        b.group(QStringLiteral("Sync interval limits"));
        b.spin("FE_SyncStart", QStringLiteral("Start year"), &G::SyncStartYear, -9999, 9999);
        b.spin("FE_SyncEnd", QStringLiteral("End year"), &G::SyncEndYear, -9999, 9999);
        b.endGroup();
        b.group(QStringLiteral("Pointer year calculation"));
        b.spin("FE_WeiserMinimalReplication", QStringLiteral("Minimal Replication"),
               &G::WeiserMinimalReplication, 1, 100000);
        b.real("FE_WeiserMinimalpercentage", QStringLiteral("Percentage"),
               Globals().Settings.WeiserMinimalPercentage, 1, 1, 100);
        b.endGroup();
        b.check("CB_AllowSparseMV", QStringLiteral("Allow empty segments"), &G::AllowSparseMV);
        // The slot threshold follows the slot test chosen on the next page; bound below.
        m_slotEdit = slot;
    }
    // Statistics - Detailed settings
    {
        TSetupPageBuilder b(
            this,
            addPage(spStatistics2, QStringLiteral("Statistics - Detailed settings"), nullptr));
        b.check("CB_SkewUnbiased", QStringLiteral("Skew: Calculate unbiased (MS Excel)"),
                &G::UnbiasedSkew);
        b.check("CB_KurtUnbiased", QStringLiteral("Kurtosis: Calculate unbiased (MS Excel)"),
                &G::UnbiasedKurtosis);
        b.group(QStringLiteral("TTest calculation"));
        auto classic = std::make_shared<int>();
        b.bind([classic] { *classic = Globals().Settings.TTestClassic ? 1 : 0; }, [] {});
        b.radios({{"RB_TTest1", QStringLiteral("Algorithm 1"), 1},
                  {"RB_TTest2", QStringLiteral("Algorithm 2"), 0}},
                 [classic]() -> int & { return *classic; });
        b.bind([] {}, [classic] { Globals().Settings.TTestClassic = *classic == 1; });
        b.endGroup();
        b.check("CB_ExactTTests", QStringLiteral("Exact Standardization [TBP]"), &G::ExactTTestBP);
        auto pearson = std::make_shared<int>();
        b.bind([pearson] { *pearson = Globals().Settings.CCPearson ? 1 : 0; }, [] {});
        b.radios({{"RB_Pearson", QStringLiteral("Pearson"), 1},
                  {"RB_Spearman", QStringLiteral("Spearman rank"), 0}},
                 [pearson]() -> int & { return *pearson; });
        b.bind([] {}, [pearson] { Globals().Settings.CCPearson = *pearson == 1; });
        b.combo("CB_CCLogTrans", QStringLiteral("Log transform"),
                {QStringLiteral("None"), QStringLiteral("Hollstein "), QStringLiteral("Cofecha")},
                &G::CCLogTrans, 0);
        QComboBox *slotTest =
            b.plainCombo("CB_SlotTest", QStringLiteral("Slot test"), DatingIndexLongNames());
        QDoubleSpinBox *slot = m_slotEdit;
        b.bind(
            [slotTest, slot] {
                const int i = Globals().Settings.clampedSlotTest();
                slotTest->setCurrentIndex(i);
                slot->setValue(Globals().SyncThresholdSet.Thres_Slot[size_t(i)]);
            },
            [slotTest, slot] {
                const int i = std::max(0, slotTest->currentIndex());
                Globals().Settings.SlotTest = i;
                Globals().SyncThresholdSet.Thres_Slot[size_t(i)] = slot->value();
            });
        connect(slotTest, &QComboBox::activated, this, [slotTest, slot] {
            slot->setValue(
                Globals()
                    .SyncThresholdSet.Thres_Slot[size_t(std::max(0, slotTest->currentIndex()))]);
        });
    }
    // Multithreading
    {
        TSetupPageBuilder b(this, addPage(spMultiSync, QStringLiteral("Multithreading"), nullptr));
        b.spin("SE_ThreadCount", QStringLiteral("Max. simultaneous Threads"), &G::ThreadMaxCount, 1,
               128);
        b.combo("CB_ThreadPriority", QStringLiteral("Thread priority"),
                {QStringLiteral("Idle"), QStringLiteral("Lowest"),
                 QStringLiteral("Normal (default)"), QStringLiteral("Higher"),
                 QStringLiteral("Highest"), QStringLiteral("Time critical")},
                &G::ThreadPriority, 0);
    }
    // Vantrel
    {
        TSetupPageBuilder b(this, addPage(spVantrel, QStringLiteral("Vantrel"), nullptr));
        const size_t before = m_bindings.size();
        QComboBox *quad =
            b.plainCombo("CB_VantrelQuadmode", QStringLiteral("Quad Mode"),
                         {QStringLiteral("x 1"), QStringLiteral("x 2"), QStringLiteral("x 4")});
        TVantrelValues &v = vantrelValues();
        b.bind([quad, &v] { quad->setCurrentIndex(v.quadMode - 1); },
               [quad, &v] { v.quadMode = quad->currentIndex() + 1; });
        QDoubleSpinBox *enc = b.real("FE_VantrelEncRes", QStringLiteral("Encoder resolution"),
                                     v.encoderResolution, 1, 0.1, 1e9);
        QDoubleSpinBox *hub =
            b.real("FE_VantrelSpinHub", QStringLiteral("Spindle hub"), v.spindleHub, 1, 0.1, 1e9);
        QCheckBox *round =
            b.plainCheck("CB_VantrelIntegers", QStringLiteral("Round values to integers"));
        QCheckBox *click =
            b.plainCheck("CB_VantrelClick", QStringLiteral("Click sounds when moving device"));
        QCheckBox *mm = b.plainCheck("CB_MMsystem", QStringLiteral("Use soundcard for beeps"));
        b.bind(
            [round, click, mm, &v] {
                round->setChecked(v.roundValues);
                click->setChecked(v.clickSounds);
                mm->setChecked(v.useMMSystem);
            },
            [round, click, mm, &v] {
                v.roundValues = round->isChecked();
                v.clickSounds = click->isChecked();
                v.useMMSystem = mm->isChecked();
            });
        QCheckBox *density =
            b.plainCheck("CB_VantrelDensity", QStringLiteral("Measure early/latewood series"));
        b.bind([density, &v] { density->setChecked(v.density); },
               [density, &v] { v.density = density->isChecked(); });
        connect(b.button("Button9", QStringLiteral("Set defaults for Vantrel M-Series")),
                &QPushButton::clicked, this, [quad, hub, enc] {
                    quad->setCurrentIndex(2);
                    hub->setValue(1);
                    enc->setValue(100);
                });
        // These values go to the store directly, not through the settings.
        m_vantrel.assign(m_bindings.begin() + std::ptrdiff_t(before), m_bindings.end());
        m_bindings.resize(before);
    }
    // Appearance
    QTreeWidgetItem *appearance = nullptr;
    {
        TSetupPageBuilder b(this, addPage(spAppearance, QStringLiteral("Appearance"), nullptr));
        appearance = m_nodes.last();
        b.group(QStringLiteral("Records"));
        // The captions follow the roles the graphs draw with.
        b.color("OCB_Standard", QStringLiteral("Standard"), colorEntry(ColorRole::DefaultSeries));
        b.color("OCB_Reference", QStringLiteral("Reference"), colorEntry(ColorRole::Reference));
        b.color("OCB_Sample", QStringLiteral("Sample"), colorEntry(ColorRole::Sample));
        b.color("OCB_Selected", QStringLiteral("Selected"), colorEntry(ColorRole::Selected));
        b.color("OCB_MeanValue", QStringLiteral("Mean value"), colorEntry(ColorRole::MeanValue));
        auto *light = new QSlider(Qt::Horizontal);
        light->setObjectName(QStringLiteral("TB_LightColor"));
        light->setRange(10, 99);
        b.notify(light, &QSlider::valueChanged);
        b.labelled(light, QStringLiteral("Lighter colors"));
        b.bind([light] { light->setValue(Globals().Settings.clampedApplyLightColor()); },
               [light] { Globals().Settings.ApplyLightColor = light->value(); });
        b.combo("CB_AntiAliasing", QStringLiteral("Line antialiasing"),
                {QStringLiteral("32 times (slow)"), QStringLiteral("16 times"),
                 QStringLiteral("8 times (default)"), QStringLiteral("4 times"),
                 QStringLiteral("2 times"), QStringLiteral("None (not recommended)")},
                &G::AntiAliasing, 0);
        b.font("B_DrawFont", &G::Draw_FontName, &G::Draw_FontSize, 200);
        b.endGroup();
        b.group(QStringLiteral("Coordinate Systems"));
        b.color("OCB_Workspace", QStringLiteral("Workspace"),
                colorEntry(ColorRole::MainWindowBackground));
        b.color("OCB_GLBars", QStringLiteral("GL Bars"), colorEntry(ColorRole::GleichlaufBars));
        b.color("OCB_GraphBackground", QStringLiteral("Graph background"),
                colorEntry(ColorRole::Background));
        b.color("OCB_AbsOrd", QStringLiteral("Graphs"), colorEntry(ColorRole::Axes));
        b.font("B_CSFont", &G::CS_FontName, &G::CS_FontSize, 200);
        b.endGroup();
        b.group(QStringLiteral("Display limits"));
        b.spin("FE_DisplayLimitLeft", QStringLiteral("Left limit"), &G::DisplayLimitLeft, -9999,
               9999);
        b.spin("FE_DisplayLimitRight", QStringLiteral("Right limit"), &G::DisplayLimitRight, -9999,
               9999);
        b.endGroup();
        b.check("CB_FineGridH", QStringLiteral("Horizontal fine grid"), &G::FineGridH);
        b.check("CB_FineGridV", QStringLiteral("Vertical fine grid"), &G::FineGridV);
        b.check("CB_BlackWhite", QStringLiteral("Draw Black/White"), &G::BlackWhite);
        b.check("CB_LinkAllGraphTypes", QStringLiteral("Link abszissa for all Graph types"),
                &G::LinkAllGraphTypes);
        b.group(QStringLiteral("Year 0"));
        b.note(QStringLiteral("Change this option only while no project is open."));
        b.check("CB_UseYearZero", QStringLiteral("Display Year 0"), &G::UseYearZero);
        b.endGroup();
    }
    {
        TSetupPageBuilder b(this, addPage(spGraphs, QStringLiteral("Std. Graphs"), appearance));
        b.check("CB_FastYTDraw",
                QStringLiteral("Fast drawing (no pointer years, pith and sapwood)"),
                &G::FastYTDraw);
        b.group(QStringLiteral("Stacked Graph"));
        b.check("CB_StackedMiminimaTransparency",
                QStringLiteral("Draw minima accentuation transparent"), &G::MinimaTransparency);
        b.check("CB_ExtDrawMissingmarker", QStringLiteral("Display markers for hidden records"),
                &G::Ext_DrawMissingMarker);
        b.check("CB_DrawDuplicateSample", QStringLiteral("Draw duplicate sample below reference"),
                &G::DrawDuplicateSample);
        b.check("CB_AlternateSelectionStack", QStringLiteral("Draw alternate selection"),
                &G::AlternateSelection_Stack);
        b.endGroup();
        b.group(QStringLiteral("Bar Graph"));
        b.check("CB_BarAdjustFontSize", QStringLiteral("Adjust font size to Bar height"),
                &G::BarGraphAdjustFontSize);
        b.check("CB_BarDrawMissingmarker", QStringLiteral("Display markers for hidden records"),
                &G::Bar_DrawMissingMarker);
        b.check("CB_AlternateSelectionBar", QStringLiteral("Draw alternate selection"),
                &G::AlternateSelection_Bar);
        b.check("CB_BarTransparent", QStringLiteral("Draw bars transparent"),
                &G::Bar_DrawTransparent);
        b.endGroup();
    }
    {
        TSetupPageBuilder b(this,
                            addPage(spSkeletonGraph, QStringLiteral("Add. Graphs"), appearance));
        b.radios({{"RB_SkeletonA1", QStringLiteral("Algorithm 1"), 0},
                  {"RB_SkeletonA2", QStringLiteral("Algorithm 2"), 1}},
                 settingRef(&G::SkeletonType));
        b.spin("SE_SkelSens1", QStringLiteral("Sensitivity"), &G::SkeletonThreshold1, 1, 10000);
        b.spin("SE_SkelSens2", QStringLiteral("Sensitivity"), &G::SkeletonThreshold2, 1, 10000);
        b.spin("SE_SkelBarWidth", QStringLiteral("Bar width"), &G::SkeletonBarWidth, 0, 50);
        b.check("CB_SkelUseColors", QStringLiteral("Use colors"), &G::SkeletonUseColors);
        b.check("CB_SkeletonDrawBackground", QStringLiteral("Draw background image"),
                &G::SkeletonDrawBackground);
        b.check("CB_ReplicationDrawFilled", QStringLiteral("Fill graphs"),
                &G::ReplicationDrawFilled);
    }
    // Lists
    QTreeWidgetItem *lists = nullptr;
    {
        TSetupPageBuilder b(this, addPage(spLists, QStringLiteral("Lists"), nullptr));
        lists = m_nodes.last();
    }
    Lists = new TSetupListPages(this);
    connect(Lists, &TSetupListPages::changed, this, [this] { enableApply(); });
    connect(Lists, &TSetupListPages::applyDisabled, this, [this] { B_Apply->setEnabled(false); });
    Lists->buildSpeciesPage(addPage(spSpecies, QStringLiteral("Species"), lists));
    Lists->buildLocationPage(addPage(spLocation, QStringLiteral("Locations"), lists));
    Lists->buildKeyfieldPage(addPage(spKeyfields, QStringLiteral("Key fields"), lists));
    // QRV Interaction
    {
        TSetupPageBuilder b(this, addPage(spQRVRewire, QStringLiteral("QRV Interaction"), nullptr));
        b.check("CB_RewireActive", QStringLiteral("Activate QRV rewire"), &G::QRVRewire_Active);
        b.group(QStringLiteral("Allow connections from"));
        auto anyIP = std::make_shared<int>();
        b.bind([anyIP] { *anyIP = Globals().Settings.QRVRewire_AllowAnyIP ? 1 : 0; }, [] {});
        b.radios({{"RB_RewireLocalHost", QStringLiteral("Local machine only (127.0.0.1)"), 0},
                  {"RB_RewireAnyIP", QStringLiteral("Any IP"), 1}},
                 [anyIP]() -> int & { return *anyIP; });
        b.bind([] {}, [anyIP] { Globals().Settings.QRVRewire_AllowAnyIP = *anyIP == 1; });
        b.endGroup();
        // Kept with the passwords, never in the settings file.
        b.text("E_RewireToken", QStringLiteral("Token of clients on other machines"),
               &G::QRVRewire_Token)
            ->setEchoMode(QLineEdit::Password);
        b.spin("FE_RewireServerPort", QStringLiteral("Listen on TCP port"), &G::QRVRewire_TCPPort,
               1, 65535);
        b.group(QStringLiteral("Current connections"));
        LB_RewireConnections = new QListWidget(this);
        LB_RewireConnections->setObjectName(QStringLiteral("LB_RewireConnections"));
        LB_RewireConnections->setMaximumHeight(90);
        b.add(LB_RewireConnections);
        connect(b.button("BB_RewireUpdate", QStringLiteral("Update")), &QPushButton::clicked, this,
                &TF_Setup::BB_RewireUpdateClick);
        b.endGroup();
        b.group(QStringLiteral("Keycode creation"));
        b.radios(
            {{"RB_QRVPathOption0", QStringLiteral("nothing else (allows for double keycodes)"), 0},
             {"RB_QRVPathOption1", QStringLiteral("QRV path names"), 1},
             {"RB_QRVPathOption2", QString(), 2}},
            settingRef(&G::QRVUsePathName));
        b.text("E_QRVPathSuffix", QString(), &G::QRVPathSuffix);
        b.endGroup();
    }
    // Tellervo web service
    {
        TSetupPageBuilder b(this,
                            addPage(spTellervo, QStringLiteral("Tellervo web service"), nullptr));
        b.text("E_TellervoHost", QStringLiteral("Tellervo web service location"), &G::TellervoHost);
        b.text("E_TellervoUsername", QStringLiteral("Username"), &G::TellervoUsername);
        b.text("E_TellervoPassword", QStringLiteral("Password"), &G::TellervoPassword)
            ->setEchoMode(QLineEdit::Password);
        b.group(QStringLiteral("Proxy"));
        b.text("E_TellervoProxyServer", QStringLiteral("Server"), &G::TellervoProxyServer);
        b.spin("FE_TellervoProxyPort", QStringLiteral("Port"), &G::TellervoProxyPort, 1, 65535);
        b.text("E_TellervoProxyUsername", QStringLiteral("Username"), &G::TellervoProxyUsername);
        b.text("E_TellervoProxypassword", QStringLiteral("Password"), &G::TellervoProxyPassword)
            ->setEchoMode(QLineEdit::Password);
        b.check("CB_TellervoProxyAuthentication", QStringLiteral("Basic authentication"),
                &G::TellervoProxyAuthentication);
        b.endGroup();
        L_PasswordStorage = b.note(QString());
        L_PasswordStorage->setObjectName(QStringLiteral("L_PasswordStorage"));
        b.group(QStringLiteral("Timeout settings [mS]"));
        b.spin("FE_ConnectionTimeout", QStringLiteral("Connection"), &G::TellervoConnectionTimeout,
               100, 600000);
        b.spin("FE_ReadingTimeout", QStringLiteral("Data access"), &G::TellervoReadingTimeout, 100,
               600000);
        b.endGroup();
        connect(b.button("BB_TestLogin", QStringLiteral("Test log in")), &QPushButton::clicked,
                this, &TF_Setup::BB_TestLoginClick);
    }
}
