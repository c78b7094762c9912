#include "model/globals.h"
#include "storage/extregistry.h"
#include "storage/programsettings.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Saving every global setting and reading them back, as the settings dialog's closing
// and the next start do, with a handful of header templates in the store.
static void BM_SettingsRoundTrip(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DORVA5.ini"));
    TGlobals &g = Globals();
    g.reset();
    for (int i = 0; i < 10; ++i) {
        auto t = std::make_unique<THeaderTemplate>();
        t->Name = QStringLiteral("Template %1").arg(i);
        t->NameValues = {QStringLiteral("SPECIES=QUPE"), QStringLiteral("LOCATION=Forst %1").arg(i),
                         QStringLiteral("PITH=+")};
        g.HeaderTemplateCatalog.push_back(std::move(t));
    }
    for (auto _ : state) {
        {
            TExtRegistry store(path);
            if (!SaveProgramSettings(store, g))
                state.SkipWithError("settings file not written");
        }
        TExtRegistry store(path);
        benchmark::DoNotOptimize(LoadProgramSettings(store, g));
    }
    const auto values = int64_t(GlobalSettingEntries().size()) + 2 + 1 + 2 * 10;
    state.counters["values"] = double(values);
    state.SetItemsProcessed(state.iterations() * values * 2);
    g.reset();
}
BENCHMARK(BM_SettingsRoundTrip)->Unit(benchmark::kMillisecond);
