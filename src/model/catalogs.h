#pragma once

#include "model/tobject.h"

#include <QStringList>

// Entries of the program-wide catalogues: species, locations, header key fields and
// header templates. Filled from the list files and the settings.

class TSpecies : public TObject
{
public:
    QString ShortName;
    QString LongName;
    QString Standard;
    int StandardID = 0;
    int CDI = 0;
};

class TLocation : public TObject
{
public:
    QString DisplayName;
    QString Address1;
    QString Address2;
    QString Address3;
    QString Comment;
    double Lat = 0;
    double Lng = 0;
    double x = 0;
    double y = 0;
};

// A header key with the kind of value it holds: 1 text, 2 number, 3 Boolean.
class THeaderProperty : public TObject
{
public:
    QString Name;
    quint8 AType = 1;
};

// A named set of KEY=value lines applied to a record header.
class THeaderTemplate : public TObject
{
public:
    QString Name;
    QStringList NameValues;
};

// Display names of the key-field types, index = AType - 1.
inline const QStringList &KeyFieldTypeNames()
{
    static const QStringList names{QStringLiteral("Text"), QStringLiteral("Number"),
                                   QStringLiteral("Boolean")};
    return names;
}

// Dating-index names, index = dating-index kind 0, 1, 2.
inline const QStringList &DatingIndexShortNames()
{
    static const QStringList names{QString(), QStringLiteral("DI1"), QStringLiteral("DI2")};
    return names;
}

inline const QStringList &DatingIndexLongNames()
{
    static const QStringList names{QStringLiteral("n/a"), QStringLiteral("DateIndex 1"),
                                   QStringLiteral("DateIndex 2")};
    return names;
}
