#pragma once

#include "base/globalsettings.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class TGlobals;
class TExtRegistry;

// One stored setting: its value name, how it is stored, and where its value lives among
// the program-wide objects. The whole list is the single place that ties names to values,
// so loading and saving walk the same entries.
struct TSettingEntry
{
    QString Name;
    TSettingKind Kind = TSettingKind::Integer;
    std::function<QVariant(const TGlobals &)> Get;
    std::function<void(TGlobals &, const QVariant &)> Set;
    // The value used when the store holds none (may depend on values read before).
    std::function<QVariant(const TGlobals &)> Default;
};

// Every stored global setting, in loading order. The header templates, the build number
// of the last run and the switch that is forced off at start are handled by the loader
// itself.
const std::vector<TSettingEntry> &GlobalSettingEntries();

// Reads every global setting into Globals(). A value of the wrong kind takes its default,
// is logged, and is left alone by the next save. Returns the number of such values.
int LoadProgramSettings();
int LoadProgramSettings(TExtRegistry &store, TGlobals &globals);

// Writes every global setting; false when the store could not be written.
bool SaveProgramSettings();
bool SaveProgramSettings(TExtRegistry &store, TGlobals &globals);

// The header templates alone (HeaderTemplateCount, HeaderTemplateName<i>, HeaderTemplate<i>).
void LoadHeaderTemplates(TExtRegistry &store, TGlobals &globals);
void SaveHeaderTemplates(TExtRegistry &store, TGlobals &globals);

// Deletes the whole settings store with all its keys; the next start is a first start.
void DeleteAllSettings();

// The font that a stored graph font name stands for: the name itself when that font is
// installed, else "Arial".
QString InstalledFontOrArial(const QString &name);
