#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TFormatError;
class TRecord;

// One ring of a VIASDAQ series as the file gives it, in the file's unit (taken as
// hundredths of a millimetre). A file may give the ring width, the earlywood and latewood
// widths, or all three; what it left out is marked here.
struct TVMeasurement
{
    double RingWidth = 0;
    double EW = 0;
    double LW = 0;
    bool HasRingWidth = false;
    bool HasEarlyAndLate = false;
    QString Info;

    // The ring value: earlywood plus latewood for a density series that gives both, else
    // the ring width, else earlywood plus latewood.
    double ringValue(bool density) const;
    // Earlywood over latewood where the ring value is their sum, else 0 (also for a ring
    // without latewood).
    double lateWood(bool density) const;
};

// One series of a VIASDAQ file.
struct TVMeasurementObject
{
    QString Name = QStringLiteral("New Series");
    QString Description;
    QString Species;
    QString Location;
    // The file it was read from.
    QString Filename;
    int Sapwood = 0;
    bool Changed = false;
    // Earlywood and latewood widths are measured.
    bool Density = false;
    // The pith is reached.
    bool Mark = false;
    std::vector<TVMeasurement> Measurements;
};

// A VIASDAQ measurement file (".vdaq"): an XML document with a project description, an
// embedded picture of the sample (Base64 JPEG) and any number of series.
class TVProject
{
public:
    // Files above this size are refused before they are read.
    static constexpr qint64 MaxFileBytes = 256 * 1024 * 1024;
    // A picture whose pixels would take more memory than this is not decoded.
    static constexpr qint64 MaxImageBytes = 256 * 1024 * 1024;

    QString Filename;
    QString Description;
    bool Changed = false;
    // Empty when the file holds no picture (or none that could be decoded).
    QImage Image;
    std::vector<TVMeasurementObject> MOS;

    // Empties the project.
    void clear();

    // Reads the file into the project, which is emptied first. False with the error set
    // (file and line) when the file cannot be read or a ring value is missing or no
    // number: the series read before that stay, the broken one is dropped. A picture that
    // cannot be decoded leaves Image empty and is noted in problems; the series are read
    // all the same.
    bool Read(const QString &fileName, TFormatError *error, QStringList *problems = nullptr);
    bool ReadData(const QByteArray &bytes, const QString &fileName, TFormatError *error,
                  QStringList *problems = nullptr);
};

// The record a series becomes when it is imported: header line "Import_VDAQ " and the
// file name, a new GUID, key code, species and location, sapwood and pith, one ring per
// measurement (with its information when importRingInfos is set, else an empty one), the
// first ring in year 1 (the files hold no dates) and fresh statistics.
std::unique_ptr<TRecord> VDAQSeriesToRecord(const TVMeasurementObject &series,
                                            bool importRingInfos);
