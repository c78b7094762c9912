#pragma once

#include <QString>
#include <QTemporaryDir>

// Shared test set-up: every test binary runs with a temporary HOME and Qt's test paths,
// so tests never touch the user's files.
namespace testsupport {

// Prepares the environment before the application object exists.
void prepareEnvironment();

// Folder of our own small fixtures, and of the public reference files (tests/data/reference,
// each with its source and licence in the README there).
QString testDataDir();
QString referenceDataDir();

} // namespace testsupport
