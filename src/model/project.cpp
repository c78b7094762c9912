#include "model/project.h"

#include "base/platform.h"
#include "model/recordtree.h"

TProject::TProject()
    : Creator(GetWindowsUserName()), m_tree(std::make_unique<TRecordTree>(this))
{
    Node = m_tree->root();
}

TProject::~TProject()
{
    // The records go before the project they may point back to.
    m_tree.reset();
}
