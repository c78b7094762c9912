#pragma once

#include "exchange/exchangesettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class IProgress;
class TFormatError;
class TRecord;

// Choices of the Tucson import: years before 0 in the chronology layout (BC), read the
// file as a chronology whatever it holds, take the site facts from the head lines, and
// the number of head lines at the top of the file (0 to 20).
struct TTucsonReadOptions
{
    bool BC = false;
    bool ForceChronology = false;
    bool UseHeader = false;
    int SkipLines = 0;
    // For a preview: each record holds its ring values alone (and the notes of the rings
    // that have one), not its other per-ring lists; TDendroData::completeLists() makes it
    // whole before it is used as a record.
    bool ValuesOnly = false;
};

// Results of the Tucson readers besides 0 (read).
namespace tucsonresult {
inline constexpr int FileMissing = 1;
inline constexpr int NoSuchSeries = 2;
inline constexpr int Unreadable = 3; // the error says why and where
inline constexpr int NoList = 255;
} // namespace tucsonresult

// The same for ring-width file contents already in memory.
int ReadTucsonData(const QByteArray &bytes, const QString &fileName, TRecordList *list,
                   IProgress &progress, const TTucsonReadOptions &options = {},
                   const TExchangeSettings &settings = {}, TFormatError *error = nullptr);

// What the head lines skipped by the options hold when they look like ring lines (an ID, a
// year and values): a file without a head would lose its first rings without a word.
struct TTucsonSkippedRings
{
    int ringLines = 0;     // how many of the skipped lines look like ring lines
    int skipped = 0;       // how many lines were skipped
    int firstRingLine = -1; // of the skipped lines, the index of the first such line
    QString id;            // of the first such line
    int firstYear = 0;
    int lastYear = 0;
};

// Reads every series of a ring-width file (or the first chronology of a chronology file)
// into new records appended to the list. Returns 0 when read (also after a cancel),
// FileMissing, Unreadable with the error filled, or NoList. `skipped`, when given, receives
// what the head lines skipped by the options hold (nothing for a chronology read), from the
// same reading of the file.
int ReadTucsonFile(const QString &fileName, TRecordList *list, IProgress &progress,
                   const TTucsonReadOptions &options = {}, const TExchangeSettings &settings = {},
                   TFormatError *error = nullptr, TTucsonSkippedRings *skipped = nullptr);

// Reads series number seriesNumber (from 0) of a ring-width file into the record, which
// keeps one data version. thousandths receives whether that series is in thousandths.
// Returns 0, NoSuchSeries, FileMissing or Unreadable (error filled). The notes receive
// what the reading of the file had to leave out (text glued to an end mark that is no line
// of rings), each naming its line.
int ReadTucsonSeries(TRecord *record, const QString &fileName, int seriesNumber, bool *thousandths,
                     bool useHeader, int headLines, const TExchangeSettings &settings = {},
                     TFormatError *error = nullptr, QStringList *notes = nullptr);
