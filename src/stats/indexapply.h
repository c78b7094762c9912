#pragma once

#include "model/filtersetting.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class TRecord;
class IProgress;
class IQuestions;

// Applying index functions to records: the active version's raw values (BackupData) are
// indexed into Data according to its filter setting.

// Restores the raw values of the active version and, when HasFilter is set, runs its
// function. With `preview`, the fitted curve of the regression and cubic-spline
// functions is returned as points (internal year, fitted value). When the function
// cannot be applied, Data keeps the raw values, HasFilter is cleared, `error` says why
// and the result is false. When the function had to fit another curve than its own (an
// exponential that cannot stay positive is replaced by a line), `note` says so.
bool ApplyIndexFunction(TRecord *record, QString *error = nullptr,
                        QList<QPointF> *preview = nullptr, QString *note = nullptr);

// Code of the record's active function ("" when it has none); `text` is left unchanged
// when the function number is unknown.
void GetIndexFunctionCode(const TRecord *record, QString &text);

// The function number that every record of the list shares (0 when none has one), or -1
// as soon as two records' settings differ. One record (or none) gives 0.
int GetCommonIndexFunction(const QList<TRecord *> &records);

// The records an index function works on for a selection: a mean value stands for its
// members. Each record comes once, in the order of the selection.
QList<TRecord *> IndexEditList(const QList<TRecord *> &selected);

// Parameters of one run over an edit list, as chosen in the index dialog.
struct TIndexRun
{
    int Index = 0;
    bool b1 = false;
    bool Permanently = false;
    QString Weights;
    float s2 = 0;
    float s1 = 0;
    // With Permanently: index a copy of each record's active version ("Indexed " and the
    // function's code) and keep the original's raw values.
    bool CreateVersionCopy = false;
};

// Applies a function to every record of the edit list (mean values are skipped), with
// progress and the cancel question. False when the user cancelled (the records done
// before keep their new values) or the parameters are refused up front (then nothing has
// changed). Records on which the function cannot be applied keep their previous data and
// setting; they are listed in `failures` ("keycode: reason") and reported to the user
// once at the end. `changed` gets the number of records whose data the run changed, so a
// caller knows after a cancel whether there is anything to show and save.
bool DoIndexFunction(const QList<TRecord *> &editList, const TIndexRun &run, IProgress &progress,
                     IQuestions &questions, QStringList *failures = nullptr,
                     int *changed = nullptr);

// Remembers a successful run from the index dialog as the last filter setting.
void RememberLastFilterSetting(const TIndexRun &run);
