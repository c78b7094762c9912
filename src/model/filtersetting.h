#pragma once

#include <QString>

// The index function (and its parameters) that produced a data version.
struct TFilterSetting
{
    int FilterIndex = 0;
    float s1 = 0;
    float s2 = 0;
    float s3 = 0;
    bool b1 = false;
    QString Weigth;
    bool permanently = false;

    bool operator==(const TFilterSetting &) const = default;
};
