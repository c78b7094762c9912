// Escape closes the program's tool windows, from whatever control has the keyboard.
#include "shellenv.h"

#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "exchange/ui/importexcelwindow.h"
#include "exchange/ui/importfhwindow.h"
#include "exchange/ui/importtridaswindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "shell/errorlog.h"
#include "stats/ui/ewlwwindow.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/missingringswindow.h"
#include "stats/ui/monitoringwindow.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "stats/ui/syncwindow.h"
#include "workspace/clipboardwindow.h"
#include "workspace/gridreportwindow.h"
#include "workspace/neighbourcheckwindow.h"
#include "workspace/printwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/searchrecordswindow.h"
#include "workspace/setrefsamwindow.h"
#include "workspace/statreportwindow.h"

#include <QPointer>
#include <QTest>

#include <functional>

namespace {

struct Case
{
    const char *name;
    std::function<QWidget *()> make;
    // The question the window asks before it closes, answered Yes; empty for none.
    QString question = {};
};

// Every place inside the window that can have the keyboard: the controls that take it (their
// positions among the window's widgets, which a new window of the kind has alike), and the
// window itself (-1).
QList<int> keyboardPlaces(QWidget *window)
{
    QList<int> places{-1};
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (int i = 0; i < all.size(); ++i) {
        const QWidget *c = all[i];
        if (c->focusPolicy() != Qt::NoFocus && !c->focusProxy() && c->isVisibleTo(window) &&
            c->isEnabled() && c->window() == window)
            places.append(i);
    }
    return places;
}

QString placeName(QWidget *window, int place)
{
    if (place < 0)
        return QStringLiteral("the window");
    const QWidget *c = window->findChildren<QWidget *>().value(place);
    return c ? QString::fromLatin1(c->metaObject()->className()) + QLatin1Char(' ') +
                   c->objectName()
             : QStringLiteral("?");
}

} // namespace

TEST(ToolWindowEscape, EveryToolWindowClosesOnEscapeWhereverTheKeyboardIsInIt)
{
    shelltest::Env env;
    TF_Project project(1);
    // Two dated records as reference and sample, for the MultiSync assistant.
    QList<TRecord *> records;
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<TRecord>();
        r->Keycode = QStringLiteral("E%1").arg(i);
        for (int y = 0; y < 30; ++y)
            r->AddYear(float(90 + (y * 37 + i * 11) % 50), 1, 0, 0, QString(), true);
        r->DData()->Offset = 1800 + 5 * i;
        records.append(GetNodeObjectAs<TRecord>(project.AddItem(nullptr, std::move(r))));
    }
    TSilentProgress quiet;
    const Case cases[] = {
        {"import Tucson", [] { return new TF_ImportTucson; }},
        {"import Heidelberg", [] { return new TF_ImportFH; }},
        {"import workbook", [] { return new TF_ImportExcel; }},
        {"import TRiDaS", [] { return new TF_ImportTridas; }},
        {"export Tucson", [] { return new TF_ExportTucson; }},
        {"export Heidelberg", [] { return new TF_ExportFH; }},
        {"export workbook", [] { return new TF_ExportExcel; }},
        {"export TRiDaS", [] { return new TF_ExportTridas; }},
        {"Sync", [&project] { return static_cast<QWidget *>(project.syncWindow()); }},
        {"MultiSync", [&project] { return new TF_Multisync(&project, 1); }},
        {"group mean-value check", [] { return new TF_CGMV; }},
        {"monitoring", [] { return new TF_Monitoring; }},
        {"statistics report", [] { return new TF_StatReport; }},
        {"neighbour check", [] { return new TF_CheckNeighbour; }, QStringLiteral("Close report?")},
        {"grid report", [] { return new TF_GridReport; }, QStringLiteral("Close report?")},
        {"earlywood and latewood", [] { return new TF_EWLW; }},
        {"missing rings",
         [&project] {
             auto *w = new TF_MissingRings;
             w->setProject(&project);
             return w;
         }},
        {"segmented correlation",
         [&] {
             auto *w = new TF_QualAss(&project, records[0], records);
             w->setProgress(&quiet);
             return w;
         }},
        {"print", [] { return new TF_PrintEx; }, QStringLiteral("Close print preview?")},
        {"reference and sample", [] { return new TF_SetRefSam; }},
        {"clipboard", [] { return new TF_Clipboard; }},
        {"record search", [] { return new TF_SearchRecords; }},
        {"system messages", [] { return new TF_ErrorLog; }},
    };
    for (const Case &c : cases) {
        QList<int> places;
        {
            QPointer<QWidget> probe = c.make();
            ASSERT_FALSE(probe.isNull()) << c.name;
            probe->show();
            places = keyboardPlaces(probe);
            probe->hide();
            if (probe != project.syncWindow())
                delete probe.data();
        }
        EXPECT_GT(places.size(), 1) << c.name;
        for (int place : places) {
            QPointer<QWidget> window = c.make();
            const bool owned = window != project.syncWindow();
            window->show();
            QWidget *target =
                place < 0 ? window.data() : window->findChildren<QWidget *>().value(place);
            ASSERT_TRUE(target) << c.name;
            const std::string where =
                std::string(c.name) + ", keyboard in " + placeName(window, place).toStdString();
            target->setFocus(Qt::OtherFocusReason);
            env.questions.asked.clear();
            if (!c.question.isEmpty())
                env.questions.push(TModalResult::Yes);
            QTest::keyClick(target, Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull() || !window->isVisible()) << where;
            EXPECT_EQ(env.questions.asked,
                      c.question.isEmpty() ? QStringList() : QStringList{c.question})
                << where;
            env.questions.answers.clear();
            if (window) {
                window->hide();
                if (owned)
                    delete window.data();
            }
        }
    }
}
