#include "widgets/helpopener.h"

std::function<void(QWidget *)> &HelpOpener()
{
    static std::function<void(QWidget *)> opener;
    return opener;
}

bool OpenHelpFor(QWidget *window)
{
    if (!HelpOpener())
        return false;
    HelpOpener()(window);
    return true;
}
