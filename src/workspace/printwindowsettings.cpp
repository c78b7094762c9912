#include "workspace/printwindowsettings.h"

#include "model/globals.h"
#include "model/printgraph.h"
#include "storage/extregistry.h"

#include <algorithm>

namespace {

QString printGraphValue(int system, const QString &name)
{
    return QStringLiteral("PrintGraph%1").arg(system) + name;
}

QString printGraphValue(int system, const char *name)
{
    return printGraphValue(system, QString::fromLatin1(name));
}

} // namespace

void ReadPrintWindowSettings(TExtRegistry &store, QSize designSize, TPrintWindowSettings &settings,
                             TPrintGraph &graph)
{
    settings.boundsStored = store.ValueExists(QStringLiteral("Print_X1")) &&
                            store.ValueExists(QStringLiteral("Print_Y1"));
    settings.bounds = QRect(store.ReadInteger(QStringLiteral("Print_X1"), 100),
                            store.ReadInteger(QStringLiteral("Print_Y1"), 100),
                            store.ReadInteger(QStringLiteral("Print_X2"), designSize.width()),
                            store.ReadInteger(QStringLiteral("Print_Y2"), designSize.height()));
    const QString font = Globals().DefaultFontName;
    settings.fontName = store.ReadString(QStringLiteral("PrintFontName"), font);
    settings.csFontName = store.ReadString(QStringLiteral("PrintCSFontName"), font);
    settings.fontSize = std::clamp(store.ReadInteger(QStringLiteral("PrintFontSize"), 6), 1, 200);
    settings.csFontSize =
        std::clamp(store.ReadInteger(QStringLiteral("PrintCSFontSize"), 6), 1, 200);
    settings.lastPrinter = store.ReadString(QStringLiteral("PrintGraph_LastPrinter"), QString());

    graph.setWidth(store.ReadFloat(QStringLiteral("PrintGraph_Width"), 15));
    graph.setHeight(store.ReadFloat(QStringLiteral("PrintGraph_Height"), 10));
    graph.setTop(store.ReadFloat(QStringLiteral("PrintGraph_Top"), 1));
    graph.setLeft(store.ReadFloat(QStringLiteral("PrintGraph_Left"), 1));
    TGraphSettings &g = graph.Graph;
    g.GraphType = std::clamp(store.ReadInteger(QStringLiteral("PrintGraph_Type"), 0), 0, 4);
    for (int i = 0; i < TCoordinateSystem::GraphTypeCount; ++i) {
        TCoordinateSystem &cs = g.CS[size_t(i)];
        cs.logarithmic =
            uint8_t(std::clamp(store.ReadInteger(printGraphValue(i, "_Logarithmic"), 1), 0, 2));
        cs.XPos = store.ReadInteger(printGraphValue(i, "_XPos"), 1);
        cs.YPos = store.ReadInteger(printGraphValue(i, "_YPos"), 1);
        cs.OrdinateOffset = store.ReadInteger(printGraphValue(i, "_OrdinateOffset"), 50);
        for (int j = 0; j < TCoordinateSystem::GraphTypeCount; ++j) {
            cs.XMul[size_t(j)] =
                store.ReadInteger(printGraphValue(i, QStringLiteral("_XMul%1").arg(j)), 10);
            cs.YMul[size_t(j)] =
                store.ReadInteger(printGraphValue(i, QStringLiteral("_YMul%1").arg(j)), 10);
        }
        cs.StackSpace = store.ReadInteger(printGraphValue(i, "_StackSpace"), 10);
        cs.DisplayKeycode = store.ReadBool(printGraphValue(i, "DisplayKeycode"), true);
        cs.DisplayDate = store.ReadBool(printGraphValue(i, "DisplayDate"), true);
        cs.DisplayMeanLine = store.ReadBool(printGraphValue(i, "DisplayMeanLine"), true);
        cs.DisplayWeiser = store.ReadBool(printGraphValue(i, "DisplayWeiser"), true);
        cs.DisplayMinima = store.ReadBool(printGraphValue(i, "DisplayMinima"), true);
        cs.DisplayInfo = store.ReadBool(printGraphValue(i, "DisplayInfo"), true);
    }
    g.DS.DisplayHorGrid = store.ReadBool(QStringLiteral("PrintGraph_DisplayHGrid"), false);
    g.DS.DisplayVerGrid = store.ReadBool(QStringLiteral("PrintGraph_DisplayVGrid"), false);
    g.DS.DisplayPoints = store.ReadBool(QStringLiteral("PrintGraph_DisplayPoints"), false);
    g.DS.DisplayGLBars = store.ReadBool(QStringLiteral("PrintGraph_DisplayGLBars"), false);
}

void WritePrintWindowSettings(TExtRegistry &store, const TPrintWindowSettings &settings,
                              const TPrintGraph &graph)
{
    store.WriteInteger(QStringLiteral("Print_X1"), settings.bounds.x());
    store.WriteInteger(QStringLiteral("Print_Y1"), settings.bounds.y());
    store.WriteInteger(QStringLiteral("Print_X2"), settings.bounds.width());
    store.WriteInteger(QStringLiteral("Print_Y2"), settings.bounds.height());
    store.WriteString(QStringLiteral("PrintFontName"), settings.fontName);
    store.WriteString(QStringLiteral("PrintCSFontName"), settings.csFontName);
    store.WriteInteger(QStringLiteral("PrintFontSize"), settings.fontSize);
    store.WriteInteger(QStringLiteral("PrintCSFontSize"), settings.csFontSize);
    store.WriteString(QStringLiteral("PrintGraph_LastPrinter"), settings.lastPrinter);

    store.WriteFloat(QStringLiteral("PrintGraph_Width"), graph.Width());
    store.WriteFloat(QStringLiteral("PrintGraph_Height"), graph.Height());
    store.WriteFloat(QStringLiteral("PrintGraph_Top"), graph.Top());
    store.WriteFloat(QStringLiteral("PrintGraph_Left"), graph.Left());
    const TGraphSettings &g = graph.Graph;
    store.WriteInteger(QStringLiteral("PrintGraph_Type"), g.GraphType);
    for (int i = 0; i < TCoordinateSystem::GraphTypeCount; ++i) {
        const TCoordinateSystem &cs = g.CS[size_t(i)];
        store.WriteInteger(printGraphValue(i, "_Logarithmic"), cs.logarithmic);
        store.WriteInteger(printGraphValue(i, "_XPos"), cs.XPos);
        store.WriteInteger(printGraphValue(i, "_YPos"), cs.YPos);
        store.WriteInteger(printGraphValue(i, "_OrdinateOffset"), cs.OrdinateOffset);
        for (int j = 0; j < TCoordinateSystem::GraphTypeCount; ++j) {
            store.WriteInteger(printGraphValue(i, QStringLiteral("_XMul%1").arg(j)),
                               cs.XMul[size_t(j)]);
            store.WriteInteger(printGraphValue(i, QStringLiteral("_YMul%1").arg(j)),
                               cs.YMul[size_t(j)]);
        }
        store.WriteInteger(printGraphValue(i, "_StackSpace"), cs.StackSpace);
        store.WriteBool(printGraphValue(i, "DisplayKeycode"), cs.DisplayKeycode);
        store.WriteBool(printGraphValue(i, "DisplayDate"), cs.DisplayDate);
        store.WriteBool(printGraphValue(i, "DisplayMeanLine"), cs.DisplayMeanLine);
        store.WriteBool(printGraphValue(i, "DisplayWeiser"), cs.DisplayWeiser);
        store.WriteBool(printGraphValue(i, "DisplayMinima"), cs.DisplayMinima);
        store.WriteBool(printGraphValue(i, "DisplayInfo"), cs.DisplayInfo);
    }
    store.WriteBool(QStringLiteral("PrintGraph_DisplayHGrid"), g.DS.DisplayHorGrid);
    store.WriteBool(QStringLiteral("PrintGraph_DisplayVGrid"), g.DS.DisplayVerGrid);
    store.WriteBool(QStringLiteral("PrintGraph_DisplayPoints"), g.DS.DisplayPoints);
    store.WriteBool(QStringLiteral("PrintGraph_DisplayGLBars"), g.DS.DisplayGLBars);
}
