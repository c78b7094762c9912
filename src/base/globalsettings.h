/*
 * Declares every scalar setting once, in an X-macro list, and expands that list into the fields of
 * TGlobalSettings, each typed by its kind and set to its default. Beside them are fields held for
 * the current run only, the stored values that could not be read, and clamped accessors. The
 * accessors return a bounded copy of numbers used for threads, timers, ports, sizes and choices,
 * and leave the stored field untouched. The struct itself neither reads nor writes any file; that
 * is left to the settings store.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <algorithm>

// How a stored setting is read and written. FontName is a text whose default is the
// program's default font; DataFile a text whose default is the named file in the data
// folder, where the program puts the shipped file of that name on a first start.
enum class TSettingKind { Integer, Boolean, Real, Text, FontName, DataFile };

using TSettingInteger = int;
using TSettingBoolean = bool;
using TSettingReal = double;
using TSettingText = QString;
using TSettingFontName = QString;
using TSettingDataFile = QString;

// Every scalar setting, declared once: kind, value name (= field name) and default. The
// struct below and the store's table are both generated from this list, so reading and
// writing cannot drift apart. Settings that belong to other program-wide objects (colours,
// threshold sets, index-dialog inputs, additional columns, header templates) are listed by
// the settings store itself.
#define DORVA_GLOBAL_SETTINGS(X)                                                           \
    /* main window and the tool windows' bounds */                                          \
    X(Integer, x2, 1024)                                                                    \
    X(Integer, y2, 768)                                                                     \
    X(Boolean, ExtendedLog, false)                                                          \
    X(Integer, ActiveCS, 0)                                                                 \
    X(Integer, RecordManagerWidth, 300)                                                     \
    X(Integer, RecordManagerStatBarWidth, 52)                                               \
    X(Boolean, DisplayFrameSpeed, false)                                                    \
    X(Text, ITRDBURL, QStringLiteral("https://www.ncei.noaa.gov/access/paleo-search/"))     \
    /* the data bank's folder of ring-width files, listed by the data-bank window */        \
    X(Text, ITRDBFilesURL,                                                                  \
      QStringLiteral("https://www.ncei.noaa.gov/pub/data/paleo/treering/measurements/"))    \
    /* the maker's web server, which holds the version file of the update check */          \
    X(Text, UpdateServer, QStringLiteral("https://www.quilmet.de"))                         \
    /* the maker's page that holds the data bank's current search address ("Get URL") */    \
    X(Text, ITRDBURLSource,                                                                 \
      QStringLiteral("https://www.quilmet.de/downloads/ITRDBURL.txt"))                      \
    X(Boolean, QRVRewire_Active, true)                                                      \
    X(Integer, QRVRewire_TCPPort, 13000)                                                    \
    X(Boolean, QRVRewire_AllowAnyIP, false)                                                 \
    X(Integer, EditNotesX1, 100)                                                            \
    X(Integer, EditNotesY1, 100)                                                            \
    X(Integer, EditNotesX2, 600)                                                            \
    X(Integer, EditNotesY2, 250)                                                            \
    X(FontName, EditNotesFontName, QString())                                               \
    X(Integer, EditNotesFontSize, 10)                                                       \
    X(Integer, EditNotesFontColor, 0)                                                       \
    X(Boolean, EditNotesVisible, true)                                                      \
    X(Boolean, EditNotesDocked, true)                                                       \
    /* Tellervo web service (the passwords are kept for the run only) */                    \
    X(Text, TellervoHost, QStringLiteral("http://localhost/tellervo/"))                     \
    X(Text, TellervoUsername, QString())                                                    \
    X(Boolean, TellervoProxyAuthentication, false)                                          \
    X(Text, TellervoProxyServer, QString())                                                 \
    X(Integer, TellervoProxyPort, 80)                                                       \
    X(Text, TellervoProxyUsername, QString())                                               \
    X(Integer, TellervoConnectionTimeout, 2000)                                             \
    X(Integer, TellervoReadingTimeout, 2000)                                                \
    /* drawing and appearance */                                                            \
    X(Integer, ApplyLightColor, 60)                                                         \
    X(Integer, AntiAliasing, 2)                                                             \
    X(FontName, CS_FontName, QString())                                                     \
    X(Integer, CS_FontSize, 9)                                                              \
    X(FontName, Draw_FontName, QString())                                                   \
    X(Integer, Draw_FontSize, 9)                                                            \
    X(Boolean, FineGridH, true)                                                             \
    X(Boolean, FineGridV, true)                                                             \
    X(Boolean, BlackWhite, false)                                                           \
    X(Boolean, CopyGraphsBW, false)                                                         \
    X(Boolean, LinkAllGraphTypes, false)                                                    \
    X(Boolean, UseYearZero, false)                                                          \
    X(Integer, DisplayLimitLeft, -9999)                                                     \
    X(Integer, DisplayLimitRight, 9999)                                                     \
    X(Boolean, FastYTDraw, false)                                                           \
    X(Boolean, MinimaTransparency, true)                                                    \
    X(Boolean, Ext_DrawMissingMarker, true)                                                 \
    X(Boolean, Bar_DrawMissingMarker, true)                                                 \
    X(Boolean, Bar_DrawTransparent, true)                                                   \
    X(Boolean, BarGraphAdjustFontSize, true)                                                \
    X(Boolean, AlternateSelection_Stack, false)                                             \
    X(Boolean, AlternateSelection_Bar, false)                                               \
    X(Boolean, DrawDuplicateSample, false)                                                  \
    X(Integer, RingInfoAngle, 45)                                                           \
    X(Integer, ExtendedYearCursor, 0)                                                       \
    X(Integer, SkeletonThreshold1, 75)                                                      \
    X(Integer, SkeletonThreshold2, 75)                                                      \
    X(Integer, SkeletonType, 0)                                                             \
    X(Integer, SkeletonBarWidth, 5)                                                         \
    X(Boolean, SkeletonUseColors, true)                                                     \
    X(Boolean, SkeletonDrawBackground, true)                                                \
    X(Boolean, ReplicationDrawFilled, false)                                                \
    X(Boolean, HideGraphControls, false)                                                    \
    X(Boolean, GestureScroll, true)                                                         \
    /* record tree, record manager and editors */                                           \
    X(FontName, RecManFontname, QString())                                                  \
    X(Integer, RecManFontSize, 9)                                                           \
    X(Boolean, RecManUseColors, false)                                                      \
    X(Integer, VSTSelectionBarColor, 15780518)                                              \
    X(Integer, VSTSelectionFontColor, 0)                                                    \
    X(Integer, VSTHighlightColor, 37119)                                                    \
    X(Boolean, DisplayTreelines, true)                                                      \
    X(Boolean, DisplayProjectFilename, true)                                                \
    X(Boolean, DisplayRecordHints, true)                                                    \
    X(Boolean, ExtendedRecordScrolling, true)                                               \
    X(Integer, RepeatSampleScrollInterval, 150)                                             \
    X(Boolean, AutoCurrentGroup, false)                                                     \
    X(Boolean, AutoEdit, false)                                                             \
    X(Boolean, AutoStartSync, true)                                                         \
    X(Boolean, AskForSampleDate, true)                                                      \
    X(Boolean, WarnOnCheckedSelected, true)                                                 \
    X(Boolean, WarnOnDatedSelected, true)                                                   \
    X(Boolean, RecManSortActiveGroupOnly, true)                                             \
    X(Boolean, RecManSortDateAutomatically, true)                                           \
    X(Boolean, MoveOnlyMarkedRecords, true)                                                 \
    X(Integer, DefaultMeanvalueType, 2)                                                     \
    X(Text, RebuildProjectStructure, QStringLiteral("ABCD"))                                \
    X(Boolean, OnDropGetDynMeanContent, true)                                               \
    X(Boolean, OnDropDynMeanAbove, true)                                                    \
    X(Boolean, OnDropAcceptMeanvalues, true)                                                \
    X(Boolean, AutoCompleteKeycode, false)                                                  \
    X(Boolean, AutoCompleteSpecies, false)                                                  \
    X(Boolean, AutoCompleteLocation, false)                                                 \
    X(Text, WaneyEdges, QString())                                                          \
    X(Text, PasteSuffixWithin, QStringLiteral("Copy of "))                                  \
    X(Text, PasteSuffixWithOut, QString())                                                  \
    X(Integer, LastSortCriteria, -1)                                                        \
    X(Boolean, LastSortAscending, true)                                                     \
    X(Boolean, LastSortAllGroups, true)                                                     \
    /* statistics and cross-dating */                                                       \
    X(Boolean, ThresholdsUseInSync, false)                                                  \
    X(Integer, MultiSyncSelectBestFit, 0)                                                   \
    X(Boolean, MulitSyncUseThresholds, true)                                                \
    X(Integer, SyncStartYear, -9999)                                                        \
    X(Integer, SyncEndYear, 9999)                                                           \
    X(Boolean, SyncFollowSample, true)                                                      \
    X(Boolean, TestHighLighting, true)                                                      \
    X(Boolean, ColorSyncResult, true)                                                       \
    X(Boolean, CCPearson, true)                                                             \
    X(Integer, CCLogTrans, 0)                                                               \
    X(Boolean, TTestClassic, true)                                                          \
    X(Boolean, ExactTTestBP, true)                                                          \
    X(Boolean, UnbiasedSkew, true)                                                          \
    X(Boolean, UnbiasedKurtosis, true)                                                      \
    X(Integer, SlotTest, 0)                                                                 \
    X(Boolean, AllowSparseMV, false)                                                        \
    X(Integer, WeiserMinimalReplication, 4)                                                 \
    X(Real, WeiserMinimalPercentage, 75)                                                    \
    X(Integer, ThreadMaxCount, 4)                                                           \
    X(Integer, ThreadPriority, 2)                                                           \
    /* last inputs of the index dialog (the index function's own go to LastFilterSetting) */ \
    X(Real, LastNewMeanvalue, 100)                                                          \
    X(Real, LastAddValue, 0)                                                                \
    X(Real, LastSubValue, 0)                                                                \
    X(Real, LastDivValue, 1)                                                                \
    X(Real, LastMulValue, 1)                                                                \
    X(Text, LastWeight, QStringLiteral("0,25 0,50 0,25"))                                   \
    X(Integer, LastCutoffvalue, 65)                                                         \
    /* start-up, files and backups */                                                       \
    X(Boolean, CreateProjectOnStartup, true)                                                \
    X(Boolean, OpenProjectsMaximized, true)                                                 \
    X(Boolean, SaveAlwaysAsk, false)                                                        \
    X(Boolean, AutoCheckUpdates, true)                                                      \
    X(Boolean, XMLWhiteSpace, false)                                                        \
    X(Boolean, EnableStartupBackupProject, true)                                            \
    X(Integer, BackupTimer, 0)                                                              \
    X(Boolean, BackupHistory, false)                                                        \
    X(DataFile, SpeciesList, QStringLiteral("itrdb.xml"))                                   \
    X(Text, LocationList, QString())                                                        \
    X(DataFile, KeyfieldList, QStringLiteral("keys_zuru30.xml"))                            \
    /* the companion program's files */                                                     \
    X(Integer, QRVUsePathName, 0)                                                           \
    X(Text, QRVPathSuffix, QString())                                                       \
    X(Boolean, QRVRoundDistances, false)                                                    \
    X(Integer, QRVDPI, 1200)                                                                \
    /* window bounds of dialogs and tool windows */                                         \
    X(Integer, SetupX1, 200)                                                                \
    X(Integer, SetupY1, 150)                                                                \
    X(Integer, EditRecordTop, 100)                                                          \
    X(Integer, EditRecordLeft, 100)                                                         \
    X(Integer, EditRecordWidth, 450)                                                        \
    X(Integer, EditRecordHeight, 500)                                                       \
    X(Integer, SyncTop, 100)                                                                \
    X(Integer, SyncLeft, 100)                                                               \
    X(Integer, SyncWidth, 610)                                                              \
    X(Integer, SyncHeight, 306)                                                             \
    X(Integer, SyncSortColumn, 1)                                                           \
    X(Integer, CGMVTop, 100)                                                                \
    X(Integer, CGMVLeft, 100)                                                               \
    X(Integer, CGMVWidth, 600)                                                              \
    X(Integer, CGMVHeight, 400)                                                             \
    X(Boolean, CGMVDisplayAllRecords, true)                                                 \
    X(Integer, MSyncTop, 100)                                                               \
    X(Integer, MSyncLeft, 100)                                                              \
    X(Integer, MSyncWidth, 840)                                                             \
    X(Integer, MSyncHeight, 400)                                                            \
    X(Integer, MonitoringTop, 100)                                                          \
    X(Integer, MonitoringLeft, 100)                                                         \
    X(Integer, MonitoringWidth, 500)                                                        \
    X(Integer, MonitoringHeight, 400)

// The program's global settings, read once at start-up and written when the settings
// dialog or the main window closes. Code that must not trust a stored number (it sizes,
// divides, indexes or times something) reads it through the clamped accessors, so a
// hand-edited store cannot hang or crash the program while the stored value itself
// survives unchanged.
struct TGlobalSettings
{
// The kind is pasted onto TSetting to pick the field's type. So X(Integer, x2, 1024) becomes
// "TSettingInteger x2 = 1024;", which is an int. Adding a kind to the list also needs a matching
// TSetting alias above, or the expansion names a type that does not exist.
#define DORVA_SETTING_FIELD(kind, name, def) TSetting##kind name = def;
    // The helper macro is undefined right after this expansion, which leaves the name free for
    // other expansions of the same list.
    DORVA_GLOBAL_SETTINGS(DORVA_SETTING_FIELD)
#undef DORVA_SETTING_FIELD

    // Main window position; read after its size, centred on the screen by default.
    int x1 = 0;
    int y1 = 0;
    // Build number of the previous run (the store always receives this run's).
    int LastRunBuild = 0;
    // Set by the settings dialog for the current run only; never taken from the store.
    bool AutoCGMV = false;
    // Held for the current run only: never written to the settings file.
    QString TellervoPassword;
    QString TellervoProxyPassword;
    // What clients of the companion link from other machines send first when every address
    // is allowed; a secret like the passwords.
    QString QRVRewire_Token;

    // Values that were stored but could not be read (lower-case name -> the default used
    // instead). Saving leaves such a value alone until the program has a new one for it.
    QHash<QString, QVariant> UnreadableValues;

    // ThreadMaxCount is kept within 0 to 128. A stored 1000 gives 128, and −3 gives 0. A value of
    // 0 passes through unchanged.
    int clampedThreadMaxCount() const { return std::clamp(ThreadMaxCount, 0, 128); }
    // ThreadPriority is kept within 0 to 5, so a hand-edited 9 reads as 5.
    int clampedThreadPriority() const { return std::clamp(ThreadPriority, 0, 5); }
    // RepeatSampleScrollInterval has a lower bound of 20 and no upper bound. A stored 0 gives 20,
    // and the default 150 is unchanged.
    int clampedRepeatSampleScrollInterval() const
    {
        return std::max(RepeatSampleScrollInterval, 20);
    }
    // The backup timer's interval in ms; 0 when timed backups are off.
    int backupIntervalMs() const
    {
        // Beyond this many minutes the interval in ms no longer fits an int.
        constexpr int maxMinutes = 35791;
        // Zero or negative minutes turn timed backups off. For example, 10 minutes gives 600000.
        // The cap of 35791 gives 2147460000, just under INT_MAX, while 35792 would overflow.
        return BackupTimer <= 0 ? 0 : std::min(BackupTimer, maxMinutes) * 60000;
    }
    // Only a lower bound applies: anything below 100 reads as 100, and the default of 2000 passes
    // unchanged.
    int clampedTellervoConnectionTimeout() const
    {
        return std::max(TellervoConnectionTimeout, 100);
    }
    // The reading timeout follows the same rule as the connection timeout: it is at least 100,
    // with no upper bound.
    int clampedTellervoReadingTimeout() const { return std::max(TellervoReadingTimeout, 100); }
    // A port outside 1 to 65535 falls back to 80 rather than to the nearest bound. So 0 and 70000
    // both give 80.
    int clampedTellervoProxyPort() const
    {
        return (TellervoProxyPort >= 1 && TellervoProxyPort <= 65535) ? TellervoProxyPort : 80;
    }
    // Any out-of-range port falls back to the default 13000 rather than to the nearest bound. So a
    // stored 0 or 99999 both give 13000.
    int clampedQRVRewireTCPPort() const
    {
        return (QRVRewire_TCPPort >= 1 && QRVRewire_TCPPort <= 65535) ? QRVRewire_TCPPort
                                                                       : 13000;
    }
    // A DPI below 1 falls back to 1200 and would never reach a division as 0. Large values pass
    // through unchanged.
    int clampedQRVDPI() const { return QRVDPI >= 1 ? QRVDPI : 1200; }
    // ApplyLightColor is kept within 0 to 100. A stored 150 gives 100.
    int clampedApplyLightColor() const { return std::clamp(ApplyLightColor, 0, 100); }
    // AntiAliasing is kept within 0 to 5.
    int clampedAntiAliasing() const { return std::clamp(AntiAliasing, 0, 5); }
    // SlotTest is kept within 0 to 2. Here and below, every std::clamp has its lower bound under
    // its upper bound, as std::clamp requires.
    int clampedSlotTest() const { return std::clamp(SlotTest, 0, 2); }
    // CCLogTrans is kept within 0 to 2.
    int clampedCCLogTrans() const { return std::clamp(CCLogTrans, 0, 2); }
    // SkeletonType reads as 0 or 1 only. Any negative value gives 0, and anything above 1 gives 1.
    int clampedSkeletonType() const { return std::clamp(SkeletonType, 0, 1); }
    // The bar width is at least 1 and has no upper bound.
    int clampedSkeletonBarWidth() const { return std::max(SkeletonBarWidth, 1); }
    // MultiSyncSelectBestFit is kept within 0 to 3.
    int clampedMultiSyncSelectBestFit() const { return std::clamp(MultiSyncSelectBestFit, 0, 3); }
    // QRVUsePathName is kept within 0 to 2.
    int clampedQRVUsePathName() const { return std::clamp(QRVUsePathName, 0, 2); }
    // Unlike the others, this range starts at 1, so a stored 0 reads as 1.
    int clampedDefaultMeanvalueType() const { return std::clamp(DefaultMeanvalueType, 1, 3); }
    // The minimal replication is at least 1. A stored 0 or a negative value gives 1.
    int clampedWeiserMinimalReplication() const { return std::max(WeiserMinimalReplication, 1); }
    // All four font-size accessors go through clampedFontSize, so they share the range 1 to 200.
    int clampedCSFontSize() const { return clampedFontSize(CS_FontSize); }
    int clampedDrawFontSize() const { return clampedFontSize(Draw_FontSize); }
    int clampedRecManFontSize() const { return clampedFontSize(RecManFontSize); }
    int clampedEditNotesFontSize() const { return clampedFontSize(EditNotesFontSize); }

    // Static, so the same bound applies to any size and not only to a field. A stored 0 gives 1,
    // and 500 gives 200.
    static int clampedFontSize(int size) { return std::clamp(size, 1, 200); }
};
