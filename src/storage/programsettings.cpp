#include "storage/programsettings.h"

#include "model/coordinatesystem.h"
#include "model/displaysettings.h"

#include "base/messagelog.h"
#include "base/texttools.h"
#include "model/globals.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace {

const QString HeaderTemplateLineBreak = QStringLiteral("\r\n");

bool haveGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

TSettingEntry makeEntry(const QString &name, TSettingKind kind,
                        std::function<QVariant(const TGlobals &)> get,
                        std::function<void(TGlobals &, const QVariant &)> set,
                        std::function<QVariant(const TGlobals &)> defaultValue)
{
    return TSettingEntry{name, kind, std::move(get), std::move(set), std::move(defaultValue)};
}

// The run's data folder; before the main window has set it, the user's.
QString dataFolderOf(const TGlobals &g)
{
    return g.DataFolderPath.isEmpty() ? GetDataFolder() : g.DataFolderPath;
}

template <typename T>
TSettingEntry fieldEntry(const QString &name, TSettingKind kind, T TGlobalSettings::*field)
{
    static const TGlobalSettings initial;
    const T start = initial.*field;
    std::function<QVariant(const TGlobals &)> defaultValue;
    if (kind == TSettingKind::FontName) {
        defaultValue = [](const TGlobals &g) { return QVariant(g.DefaultFontName); };
    } else if constexpr (std::is_same_v<T, QString>) {
        if (kind == TSettingKind::DataFile) {
            defaultValue = [start](const TGlobals &g) {
                return QVariant(QDir(dataFolderOf(g)).filePath(start));
            };
        }
    }
    if (!defaultValue) {
        defaultValue = [start](const TGlobals &) { return QVariant(start); };
    }
    return makeEntry(
        name, kind, [field](const TGlobals &g) { return QVariant(g.Settings.*field); },
        [field](TGlobals &g, const QVariant &v) { g.Settings.*field = v.value<T>(); },
        std::move(defaultValue));
}

// One field of a threshold set.
template <typename T>
TSettingEntry thresholdEntry(const QString &name, TSettingKind kind, TThresholds TGlobals::*set,
                             T TThresholds::*field, T start)
{
    return makeEntry(
        name, kind, [set, field](const TGlobals &g) { return QVariant((g.*set).*field); },
        [set, field](TGlobals &g, const QVariant &v) { (g.*set).*field = v.value<T>(); },
        [start](const TGlobals &) { return QVariant(start); });
}

void addThresholdSet(std::vector<TSettingEntry> &list, const QString &prefix,
                     TThresholds TGlobals::*set, const QString &slotSwitch, bool switchesOn)
{
    using K = TSettingKind;
    const QString t = prefix + QStringLiteral("Threshold");
    list.push_back(
        thresholdEntry(t + QStringLiteral("BP"), K::Real, set, &TThresholds::Thres_TTestBP, 3.5));
    list.push_back(
        thresholdEntry(t + QStringLiteral("HO"), K::Real, set, &TThresholds::Thres_TTestHO, 3.5));
    list.push_back(
        thresholdEntry(t + QStringLiteral("Gl"), K::Real, set, &TThresholds::Thres_GL, 75.0));
    list.push_back(
        thresholdEntry(t + QStringLiteral("CC"), K::Real, set, &TThresholds::Thres_CC, 0.99));
    list.push_back(
        thresholdEntry(t + QStringLiteral("OL"), K::Integer, set, &TThresholds::Thres_Olap, 20));
    for (int i = 0; i < 10; ++i) {
        list.push_back(makeEntry(
            t + QStringLiteral("Slot") + QString::number(i), K::Real,
            [set, i](const TGlobals &g) { return QVariant((g.*set).Thres_Slot[size_t(i)]); },
            [set, i](TGlobals &g, const QVariant &v) {
                (g.*set).Thres_Slot[size_t(i)] = v.toDouble();
            },
            [](const TGlobals &) { return QVariant(0.0); }));
    }
    const QString u = prefix + QStringLiteral("ThresholdsUse");
    const std::pair<const char *, bool TThresholds::*> switches[] = {
        {"BP", &TThresholds::ActiveBP}, {"HO", &TThresholds::ActiveHO},
        {"GL", &TThresholds::ActiveGL}, {nullptr, &TThresholds::ActiveSLOT},
        {"OL", &TThresholds::ActiveOL}, {"CC", &TThresholds::ActiveCC}};
    for (const auto &[suffix, field] : switches) {
        const QString name = u + (suffix ? QString::fromLatin1(suffix) : slotSwitch);
        list.push_back(thresholdEntry(name, K::Boolean, set, field, switchesOn));
    }
}

int screenSize(bool width)
{
    if (!haveGuiApplication() || !QGuiApplication::primaryScreen())
        return 0;
    const QRect r = QGuiApplication::primaryScreen()->geometry();
    return width ? r.width() : r.height();
}

// The five template coordinate systems and the display template carry the graph settings
// from run to run.
void addGraphTemplates(std::vector<TSettingEntry> &list)
{
    using K = TSettingKind;
    using CS = TCoordinateSystem;
    const auto intField = [&list](const QString &name, int index, int CS::*field, int def) {
        list.push_back(makeEntry(
            name, K::Integer,
            [index, field](const TGlobals &g) {
                return QVariant(g.TemplateCoordinateSystems[size_t(index)].*field);
            },
            [index, field](TGlobals &g, const QVariant &v) {
                g.TemplateCoordinateSystems[size_t(index)].*field = v.toInt();
            },
            [def](const TGlobals &) { return QVariant(def); }));
    };
    const auto boolField = [&list](const QString &name, int index, bool CS::*field, bool def) {
        list.push_back(makeEntry(
            name, K::Boolean,
            [index, field](const TGlobals &g) {
                return QVariant(g.TemplateCoordinateSystems[size_t(index)].*field);
            },
            [index, field](TGlobals &g, const QVariant &v) {
                g.TemplateCoordinateSystems[size_t(index)].*field = v.toBool();
            },
            [def](const TGlobals &) { return QVariant(def); }));
    };
    const auto mulField = [&list](const QString &name, int index, std::array<int, 5> CS::*field,
                                  int entry) {
        list.push_back(makeEntry(
            name, K::Integer,
            [index, field, entry](const TGlobals &g) {
                return QVariant((g.TemplateCoordinateSystems[size_t(index)].*field)[size_t(entry)]);
            },
            [index, field, entry](TGlobals &g, const QVariant &v) {
                (g.TemplateCoordinateSystems[size_t(index)].*field)[size_t(entry)] = v.toInt();
            },
            [](const TGlobals &) { return QVariant(50); }));
    };

    for (int i = 0; i < CS::GraphTypeCount; ++i) {
        const QString n = QString::number(i);
        for (int k = 0; k < 3; ++k)
            mulField(QStringLiteral("CS") + n + QStringLiteral("XMul") + QString::number(k), i,
                     &CS::XMul, k);
        for (int k = 0; k < 3; ++k)
            mulField(QStringLiteral("CS") + n + QStringLiteral("YMul") + QString::number(k), i,
                     &CS::YMul, k);
        intField(QStringLiteral("XPos") + n, i, &CS::XPos, 0);
        intField(QStringLiteral("YPos") + n, i, &CS::YPos, 0);
        list.push_back(makeEntry(
            QStringLiteral("Log") + n, K::Integer,
            [i](const TGlobals &g) {
                return QVariant(int(g.TemplateCoordinateSystems[size_t(i)].logarithmic));
            },
            [i](TGlobals &g, const QVariant &v) {
                g.TemplateCoordinateSystems[size_t(i)].logarithmic = uint8_t(std::clamp(v.toInt(), 0, 2));
            },
            [](const TGlobals &) { return QVariant(1); }));
        boolField(QStringLiteral("DisplayKeycode") + n, i, &CS::DisplayKeycode, true);
        boolField(QStringLiteral("DisplayInfo") + n, i, &CS::DisplayInfo, true);
        boolField(QStringLiteral("DisplayInfoText") + n, i, &CS::DisplayInfoText, true);
        boolField(QStringLiteral("DisplayDate") + n, i, &CS::DisplayDate, true);
        boolField(QStringLiteral("DisplayWeiser") + n, i, &CS::DisplayWeiser, true);
        boolField(QStringLiteral("DisplayMeanLine") + n, i, &CS::DisplayMeanLine, true);
        boolField(QStringLiteral("DisplayMinima") + n, i, &CS::DisplayMinima, true);
        boolField(QStringLiteral("DisplayPith") + n, i, &CS::DisplayPith, false);
        boolField(QStringLiteral("DisplaySapwood") + n, i, &CS::DisplaySapwood, false);
        intField(QStringLiteral("StackSpace") + n, i, &CS::StackSpace, 20);
    }
    // Three switches carry no index: one stored value serves all five systems (the last
    // system's value is the one kept).
    for (const auto &entry : {std::pair{QStringLiteral("DF_RefSam"), &CS::DF_RefSam},
                              std::pair{QStringLiteral("DF_Checked"), &CS::DF_checked},
                              std::pair{QStringLiteral("DF_CurGrp"), &CS::DF_CurGrp}}) {
        const QString &name = entry.first;
        bool CS::*const field = entry.second;
        list.push_back(makeEntry(
            name, K::Boolean,
            [field](const TGlobals &g) {
                return QVariant(g.TemplateCoordinateSystems[CS::GraphTypeCount - 1].*field);
            },
            [field](TGlobals &g, const QVariant &v) {
                for (CS &c : g.TemplateCoordinateSystems)
                    c.*field = v.toBool();
            },
            [](const TGlobals &) { return QVariant(false); }));
    }

    using DSet = TDisplaySettings;
    for (const auto &entry :
         {std::tuple{QStringLiteral("DisplayHGrid"), &DSet::DisplayHorGrid, false},
          std::tuple{QStringLiteral("DisplayVGrid"), &DSet::DisplayVerGrid, true},
          std::tuple{QStringLiteral("DisplayPoints"), &DSet::DisplayPoints, false},
          std::tuple{QStringLiteral("DisplayYearCursor"), &DSet::DisplayYearCursor, true},
          std::tuple{QStringLiteral("DisplayGLBars"), &DSet::DisplayGLBars, true},
          std::tuple{QStringLiteral("HLock"), &DSet::HLock, false},
          std::tuple{QStringLiteral("VLock"), &DSet::VLock, false}}) {
        const QString &name = std::get<0>(entry);
        bool DSet::*const field = std::get<1>(entry);
        const bool d = std::get<2>(entry);
        list.push_back(makeEntry(
            name, K::Boolean,
            [field](const TGlobals &g) { return QVariant(g.TemplateDisplaySettings.*field); },
            [field](TGlobals &g, const QVariant &v) { g.TemplateDisplaySettings.*field = v.toBool(); },
            [d](const TGlobals &) { return QVariant(d); }));
    }
}

std::vector<TSettingEntry> buildEntries()
{
    using K = TSettingKind;
    std::vector<TSettingEntry> list;

#define DORVA_SETTING_ENTRY(kind, name, def)                                                       \
    list.push_back(fieldEntry(QStringLiteral(#name), K::kind, &TGlobalSettings::name));
    DORVA_GLOBAL_SETTINGS(DORVA_SETTING_ENTRY)
#undef DORVA_SETTING_ENTRY

    // The window is centred for the size just read, so its position follows x2 and y2.
    const auto afterSize = list.begin() + 2;
    list.insert(
        afterSize,
        {makeEntry(
             QStringLiteral("x1"), K::Integer,
             [](const TGlobals &g) { return QVariant(g.Settings.x1); },
             [](TGlobals &g, const QVariant &v) { g.Settings.x1 = v.toInt(); },
             [](const TGlobals &g) { return QVariant((screenSize(true) - g.Settings.x2) / 2); }),
         makeEntry(
             QStringLiteral("y1"), K::Integer,
             [](const TGlobals &g) { return QVariant(g.Settings.y1); },
             [](TGlobals &g, const QVariant &v) { g.Settings.y1 = v.toInt(); },
             [](const TGlobals &g) { return QVariant((screenSize(false) - g.Settings.y2) / 2); })});

    // A colour missing from the store keeps the colour the program has.
    for (int i = 0; i < ProgramColorCount; ++i) {
        list.push_back(makeEntry(
            QStringLiteral("Color") + QString::number(i), K::Integer,
            [i](const TGlobals &g) { return QVariant(g.ProgramColors[size_t(i)]); },
            [i](TGlobals &g, const QVariant &v) { g.ProgramColors[size_t(i)] = v.toInt(); },
            [i](const TGlobals &g) { return QVariant(g.ProgramColors[size_t(i)]); }));
    }

    // The index function last chosen in the index dialog.
    list.push_back(makeEntry(
        QStringLiteral("LastIndexFunction_Index"), K::Integer,
        [](const TGlobals &g) { return QVariant(g.LastFilterSetting.FilterIndex); },
        [](TGlobals &g, const QVariant &v) { g.LastFilterSetting.FilterIndex = v.toInt(); },
        [](const TGlobals &) { return QVariant(0); }));
    list.push_back(makeEntry(
        QStringLiteral("LastIndexfunction_s1"), K::Real,
        [](const TGlobals &g) { return QVariant(double(g.LastFilterSetting.s1)); },
        [](TGlobals &g, const QVariant &v) { g.LastFilterSetting.s1 = float(v.toDouble()); },
        [](const TGlobals &) { return QVariant(100.0); }));
    list.push_back(makeEntry(
        QStringLiteral("LastIndexfunction_s2"), K::Real,
        [](const TGlobals &g) { return QVariant(double(g.LastFilterSetting.s2)); },
        [](TGlobals &g, const QVariant &v) { g.LastFilterSetting.s2 = float(v.toDouble()); },
        [](const TGlobals &) { return QVariant(1.0); }));
    list.push_back(makeEntry(
        QStringLiteral("LastIndexfunction_b1"), K::Boolean,
        [](const TGlobals &g) { return QVariant(g.LastFilterSetting.b1); },
        [](TGlobals &g, const QVariant &v) { g.LastFilterSetting.b1 = v.toBool(); },
        [](const TGlobals &) { return QVariant(false); }));
    list.push_back(makeEntry(
        QStringLiteral("LastIndexfunction_w1"), K::Text,
        [](const TGlobals &g) { return QVariant(g.LastFilterSetting.Weigth); },
        [](TGlobals &g, const QVariant &v) { g.LastFilterSetting.Weigth = v.toString(); },
        [](const TGlobals &) { return QVariant(QStringLiteral("0,25 0,50 0,25")); }));
    list.push_back(makeEntry(
        QStringLiteral("LastIndexfunction_permanent"), K::Boolean,
        [](const TGlobals &g) { return QVariant(g.LastFilterSetting.permanently); },
        [](TGlobals &g, const QVariant &v) { g.LastFilterSetting.permanently = v.toBool(); },
        [](const TGlobals &) { return QVariant(false); }));

    addThresholdSet(list, QString(), &TGlobals::SyncThresholdSet, QStringLiteral("SLOT"), true);
    addThresholdSet(list, QStringLiteral("MultiSync"), &TGlobals::MultiSyncThresholdSet,
                    QStringLiteral("Slot"), false);

    // Five of the record tree's additional columns are kept from run to run.
    for (int i = 0; i < 5; ++i) {
        list.push_back(makeEntry(
            QStringLiteral("AdditionalColumn") + QString::number(i), K::Text,
            [i](const TGlobals &g) { return QVariant(g.AdditionalColumnNames.value(i)); },
            [i](TGlobals &g, const QVariant &v) {
                while (g.AdditionalColumnNames.size() <= i)
                    g.AdditionalColumnNames.append(QString());
                g.AdditionalColumnNames[i] = v.toString();
            },
            [](const TGlobals &) { return QVariant(QString()); }));
    }
    addGraphTemplates(list);
    return list;
}

QVariant readValue(TExtRegistry &store, const QString &name, TSettingKind kind,
                   const QVariant &defaultValue)
{
    switch (kind) {
    case TSettingKind::Integer:
        return store.ReadInteger(name, defaultValue.toInt());
    case TSettingKind::Boolean:
        return store.ReadBool(name, defaultValue.toBool());
    case TSettingKind::Real:
        return store.ReadFloat(name, defaultValue.toDouble());
    case TSettingKind::Text:
    case TSettingKind::FontName:
    case TSettingKind::DataFile:
        break;
    }
    return store.ReadString(name, defaultValue.toString());
}

// Writes a value unless it is the stand-in for a stored value that could not be read:
// that value stays in the store until the program has a value of its own for it.
void writeValue(TExtRegistry &store, TGlobals &g, const QString &name, TSettingKind kind,
                const QVariant &value)
{
    auto &unreadable = g.Settings.UnreadableValues;
    const auto it = unreadable.find(name.toLower());
    if (it != unreadable.end()) {
        if (it.value() == value)
            return;
        unreadable.erase(it);
    }
    switch (kind) {
    case TSettingKind::Integer:
        store.WriteInteger(name, value.toInt());
        return;
    case TSettingKind::Boolean:
        store.WriteBool(name, value.toBool());
        return;
    case TSettingKind::Real:
        store.WriteFloat(name, value.toDouble());
        return;
    case TSettingKind::Text:
    case TSettingKind::FontName:
    case TSettingKind::DataFile:
        break;
    }
    store.WriteString(name, value.toString());
}

QVariant readRemembering(TExtRegistry &store, TGlobals &g, const QString &name, TSettingKind kind,
                         const QVariant &defaultValue, int *failures)
{
    const QVariant v = readValue(store, name, kind, defaultValue);
    if (store.lastReadFailed()) {
        g.Settings.UnreadableValues.insert(name.toLower(), v);
        ++*failures;
    }
    return v;
}

const QString TellervoPasswordName = QStringLiteral("TellervoPassword");
const QString TellervoProxyPasswordName = QStringLiteral("TellervoProxyPassword");
const QString CompanionTokenName = QStringLiteral("QRVRewire_Token");

int loadHeaderTemplates(TExtRegistry &store, TGlobals &g)
{
    int failures = 0;
    int count = readRemembering(store, g, QStringLiteral("HeaderTemplateCount"),
                                TSettingKind::Integer, 0, &failures)
                    .toInt();
    // Each template needs stored values, so a count beyond them is no real count.
    count = std::clamp(count, 0, int(store.GetValueNames().size()));
    g.HeaderTemplateCatalog.clear();
    for (int i = 0; i < count; ++i) {
        auto t = std::make_unique<THeaderTemplate>();
        const QString n = QString::number(i);
        t->Name = store.ReadString(QStringLiteral("HeaderTemplateName") + n, QString());
        const QString lines = store.ReadString(QStringLiteral("HeaderTemplate") + n, QString());
        if (!lines.isEmpty())
            SplitToList(t->NameValues, lines, HeaderTemplateLineBreak);
        g.HeaderTemplateCatalog.push_back(std::move(t));
    }
    return failures;
}

// Earlier versions named the list files in the program's folder, which an installed program
// cannot write and where nothing is installed now; such a value means the default file.
bool namesProgramFolderCopy(const QString &stored, const QVariant &defaultValue)
{
    if (stored.isEmpty() || !QCoreApplication::instance())
        return false;
    const QString name = QFileInfo(defaultValue.toString()).fileName();
    return QDir::cleanPath(stored) ==
           QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(name));
}

} // namespace

const std::vector<TSettingEntry> &GlobalSettingEntries()
{
    static const std::vector<TSettingEntry> entries = buildEntries();
    return entries;
}

QString InstalledFontOrArial(const QString &name)
{
    // Without a GUI application there is no font list to ask; keep the name.
    if (!haveGuiApplication() || QFontDatabase::hasFamily(name))
        return name;
    return QStringLiteral("Arial");
}

int LoadProgramSettings(TExtRegistry &store, TGlobals &g)
{
    store.OpenKey(QString(), true);
    g.Settings.UnreadableValues.clear();
    int failures = 0;
    if (store.HasFormatError()) {
        // The next save rewrites the file from what could be read; keep the original.
        const QString copy = store.KeepCopyOfFile();
        AddLogEntry(TLogType::Error,
                    QStringLiteral("Settings: the file %1 is damaged; what could be read is used%2")
                        .arg(store.fileName(),
                             copy.isEmpty() ? QString()
                                            : QStringLiteral(", the original is kept as ") + copy));
        ++failures;
    }
    for (const TSettingEntry &e : GlobalSettingEntries()) {
        QVariant v = readRemembering(store, g, e.Name, e.Kind, e.Default(g), &failures);
        if (e.Kind == TSettingKind::DataFile && namesProgramFolderCopy(v.toString(), e.Default(g)))
            v = e.Default(g);
        e.Set(g, v);
    }

    g.Settings.LastRunBuild = readRemembering(store, g, QStringLiteral("LastRunBuild"),
                                              TSettingKind::Integer, g.ProgramBuild, &failures)
                                  .toInt();
    // The group-mean check switch is chosen anew in every run.
    g.Settings.AutoCGMV = false;
    g.Settings.CS_FontName = InstalledFontOrArial(g.Settings.CS_FontName);
    g.Settings.Draw_FontName = InstalledFontOrArial(g.Settings.Draw_FontName);
    failures += loadHeaderTemplates(store, g);
    store.CloseKey();
    return failures;
}

void LoadHeaderTemplates(TExtRegistry &store, TGlobals &g)
{
    store.OpenKey(QString(), true);
    loadHeaderTemplates(store, g);
    store.CloseKey();
}

void SaveHeaderTemplates(TExtRegistry &store, TGlobals &g)
{
    store.OpenKey(QString(), true);
    const int count = int(g.HeaderTemplateCatalog.size());
    writeValue(store, g, QStringLiteral("HeaderTemplateCount"), TSettingKind::Integer, count);
    // Templates beyond the count stay in the store unread.
    for (int i = 0; i < count; ++i) {
        const THeaderTemplate &t = *g.HeaderTemplateCatalog[size_t(i)];
        const QString n = QString::number(i);
        store.WriteString(QStringLiteral("HeaderTemplateName") + n, t.Name);
        store.WriteString(QStringLiteral("HeaderTemplate") + n,
                          t.NameValues.join(HeaderTemplateLineBreak));
    }
    store.CloseKey();
}

bool SaveProgramSettings(TExtRegistry &store, TGlobals &g)
{
    store.OpenKey(QString(), true);
    for (const TSettingEntry &e : GlobalSettingEntries())
        writeValue(store, g, e.Name, e.Kind, e.Get(g));
    store.WriteInteger(QStringLiteral("LastRunBuild"), g.ProgramBuild);
    store.WriteBool(QStringLiteral("AutoCGMV"), g.Settings.AutoCGMV);
    // Passwords live only in memory; a copy that reached the file by other means goes.
    store.DeleteValue(TellervoPasswordName);
    store.DeleteValue(TellervoProxyPasswordName);
    store.DeleteValue(CompanionTokenName);
    SaveHeaderTemplates(store, g);
    return store.Flush();
}

int LoadProgramSettings()
{
    TExtRegistry store;
    return LoadProgramSettings(store, Globals());
}

bool SaveProgramSettings()
{
    TExtRegistry store;
    return SaveProgramSettings(store, Globals());
}

void DeleteAllSettings()
{
    TExtRegistry store;
    store.DeleteAll();
}
