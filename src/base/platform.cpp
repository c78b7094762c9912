#include "base/platform.h"

#include <pwd.h>
#include <unistd.h>

QString GetWindowsUserName()
{
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}
