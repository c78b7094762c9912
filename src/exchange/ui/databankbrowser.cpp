#include "exchange/ui/databankbrowser.h"

TDatabankBrowserMaker &DatabankBrowserMaker()
{
    static TDatabankBrowserMaker maker;
    return maker;
}
