#include "model/project.h"

#include "storage/utilities.h"

TProject::TProject()
    : Creator(GetWindowsUserName())
{
}

TProject::~TProject() = default;
