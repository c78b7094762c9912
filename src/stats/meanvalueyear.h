#pragma once

#include <QString>

// One year read out of a record, or one year of a mean value while it is built.
struct TYear
{
    double Data = 0;
    double LateWood = 0;
    double Median = 0;
    double Minimum = 0;
    double Maximum = 0;
    int Members = 0;
    int Ascending = 0;
    int Index = 0;
    QString info;
    bool error = false;
};
