#pragma once

#include <QString>

// Name of the logged-on user.
QString GetWindowsUserName();
