#pragma once

#include <QString>
#include <QTemporaryDir>

// Shared test set-up: every test binary runs with a temporary HOME and Qt's test paths,
// so tests never touch the user's files.
namespace testsupport {

// Prepares the environment before the application object exists.
void prepareEnvironment();

// Folder of our own small fixtures, and of the public reference data beside the repo.
QString testDataDir();
QString sharedDataDir();

} // namespace testsupport
