/*
 * Points HOME, the XDG folders and the runtime folder at one temporary folder kept for the whole
 * run, switches Qt to its test paths, and picks the offscreen platform unless one is already set.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>

namespace testsupport {

void prepareEnvironment()
{
    // Static, so the folder outlives this call and is removed only when the process exits.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    // The single-instance socket and other runtime files stay private to this test run.
    const QString runtime = home.path() + QStringLiteral("/.runtime");
    QDir().mkpath(runtime);
    // Owner-only access, as the XDG runtime folder requires.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    // A platform the caller has already chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

QString testDataDir()
{
    return QStringLiteral(DORVA_TEST_DATA_DIR);
}

QString referenceDataDir()
{
    return QDir::cleanPath(QStringLiteral(DORVA_REFERENCE_DATA_DIR));
}

} // namespace testsupport
