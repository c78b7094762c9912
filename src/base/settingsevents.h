#pragma once

#include <QObject>

// Tells long-lived parts of the program that the settings dialog applied new values, so
// that each can take what concerns it (the companion link reopens its server only when
// its address, port or switch changed).
class TSettingsEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void settingsApplied();
    // The companion link's switch, address or port changed.
    void companionLinkSettingsChanged();
};

TSettingsEvents &SettingsEvents();
