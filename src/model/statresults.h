#pragma once

#include <QString>

#include <array>

// Result records of the cross-dating statistics. Plain values, copied freely; they are
// filled by the statistics kernels and held or shown by records, windows and reports.

struct TMeanSensitivity
{
    float MS1 = 0;
    float MS2 = 0;
    bool error = false;
};

struct TTestResult
{
    double TTestBP = 0;
    double TTestHO = 0;
    int Overlap = 0;
    bool Error = false;
};

struct TGleichlaufResult
{
    double Gleichlauf = 0;
    double GlWeiser = 0;
    int NumWeiser = 0;
    int Overlap = 0;
    QString SGrad;
    bool Error = false;
};

struct TCorResult
{
    float CCPearson = 0;
    float CCSpearman = 0;
    float CCPearsonSig = 0;
    float CCSpearmanSig = 0;
    int SegLen = 0;
    int OtherPosSpearman = 0;
    int OtherPosPearson = 0;
    float OtherPosSpearmanResult = 0;
    float OtherPosPearsonResult = 0;
};

// The current cross-dating result of a record.
struct TSyncResult
{
    int Position = 0;
    int Overlap = 0;
    int NumWeiser = 0;
    int Quality = 0;
    float QualityRaw = 0;
    float TTBP = 0;
    float TTHO = 0;
    float GL = 0;
    float GLSig = 0;
    float CC = 0;
    float SLOT = 0;
    QString SGrad;
    bool valid = false;
};

// One set of cross-dating thresholds (one for Sync, one for MultiSync).
struct TThresholds
{
    QString Description;
    double Thres_TTestBP = 3.5;
    double Thres_TTestHO = 3.5;
    double Thres_CC = 0.99;
    double Thres_GL = 75;
    std::array<double, 10> Thres_Slot{};
    int Thres_Olap = 20;
    bool ActiveBP = false;
    bool ActiveHO = false;
    bool ActiveGL = false;
    bool ActiveCC = false;
    bool ActiveSLOT = false;
    bool ActiveOL = false;
};

// Per-year increase/decrease shares over the records of a project.
struct TYearStatResult
{
    bool Valid = false;
    int Year = 0;
    float INC_AllRecords = 0;
    float INC_CurrentGroup = 0;
    float INC_CurrentGroupChecked = 0;
    float DEC_AllRecords = 0;
    float DEC_CurrentGroup = 0;
    float DEC_CurrentGroupChecked = 0;
    int DS_AllRecords = 0;
    int DS_CurrentGroup = 0;
    int DS_CurrentGroupChecked = 0;
};
