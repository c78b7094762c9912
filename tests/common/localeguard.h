#pragma once

#include <QLocale>

namespace testsupport {

// Gives back the default locale a test found when it ends, even one that ends early at a
// failed ASSERT.
struct LocaleGuard
{
    LocaleGuard() = default;
    ~LocaleGuard() { QLocale::setDefault(before); }
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;
    const QLocale before;
};

} // namespace testsupport
