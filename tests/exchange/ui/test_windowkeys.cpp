// The import and export windows from the keyboard: every button and option carries an Alt
// letter of its own within its window.
#include "exchangeuitestutil.h"

#include "exchange/ui/assigntoqrvwindow.h"
#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporthemmenhofenwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "exchange/ui/importcatraswindow.h"
#include "exchange/ui/importexcelwindow.h"
#include "exchange/ui/importfhwindow.h"
#include "exchange/ui/importhemmenhofenwindow.h"
#include "exchange/ui/importitrdbwindow.h"
#include "exchange/ui/importqrvwindow.h"
#include "exchange/ui/importrawwindow.h"
#include "exchange/ui/importtellervowindow.h"
#include "exchange/ui/importtridaswindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "exchange/ui/importvdaqwindow.h"
#include "exchange/ui/importwindendrowindow.h"
#include "exchange/ui/multiimportwindow.h"
#include "model/globals.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Control
{
    QString what;     // caption and kind, for the failure message
    QKeySequence key; // its Alt letter (empty when it has none)
    bool needsKey;    // a button or option: it must have one
};

// The controls the user sees together in the window's present page, with their Alt letters.
QList<Control> controlsShown(QWidget *window)
{
    QList<Control> out;
    const auto shown = [window](const QWidget *w) {
        return w->window() == window && w->isVisibleTo(window);
    };
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!shown(b) || b->text().isEmpty() || qobject_cast<QToolButton *>(b))
            continue;
        out.append({b->metaObject()->className() + QStringLiteral(" \"") + b->text() + '"',
                    QKeySequence::mnemonic(b->text()), true});
    }
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (shown(l) && l->buddy())
            out.append({QStringLiteral("label \"") + l->text() + '"',
                        QKeySequence::mnemonic(l->text()), false});
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (shown(g))
            out.append({QStringLiteral("group \"") + g->title() + '"',
                        QKeySequence::mnemonic(g->title()), g->isCheckable()});
    }
    for (QTabBar *t : window->findChildren<QTabBar *>()) {
        if (!shown(t))
            continue;
        for (int i = 0; i < t->count(); ++i)
            out.append({QStringLiteral("tab \"") + t->tabText(i) + '"',
                        QKeySequence::mnemonic(t->tabText(i)), false});
    }
    return out;
}

void checkAltLetters(QWidget *window)
{
    QMap<QKeySequence, QString> taken;
    for (const Control &c : controlsShown(window)) {
        if (c.key.isEmpty()) {
            EXPECT_FALSE(c.needsKey) << c.what.toStdString() << " has no Alt letter";
            continue;
        }
        EXPECT_FALSE(taken.contains(c.key))
            << c.what.toStdString() << " and " << taken.value(c.key).toStdString() << " share "
            << c.key.toString().toStdString();
        taken.insert(c.key, c.what);
    }
}

struct Window
{
    const char *name;
    std::function<QWidget *()> make;
};

} // namespace

TEST(WindowKeys, EveryButtonOfTheImportAndExportWindowsHasAnAltLetterOfItsOwn)
{
    Globals().reset();
    exchangeui::Answers answers;
    const Window windows[] = {
        {"Heidelberg import", [] { return new TF_ImportFH; }},
        {"Tucson import", [] { return new TF_ImportTucson; }},
        {"CATRAS import", [] { return new TF_ImportCatras; }},
        {"WinDendro import", [] { return new TF_ImportWinDendro; }},
        {"Hemmenhofen import", [] { return new TF_ImportHemmenhofen; }},
        {"raw ASCII import", [] { return new TF_ImportRaw; }},
        {"VIASDAQ import", [] { return new TF_ImportVDAQ; }},
        {"spreadsheet import", [] { return new TF_ImportExcel; }},
        {"TRiDaS import", [] { return new TF_ImportTridas; }},
        {"Tellervo import", [] { return new TF_ImportTellervo; }},
        {"data bank import", [] { return new TF_ImportITRDB; }},
        {"QRV import", [] { return new TF_ImportQRV; }},
        {"QRV assignment", [] { return new TF_AssignToQRV; }},
        {"multi-file import", [] { return new TF_MultiImport; }},
        {"Heidelberg export", [] { return new TF_ExportFH; }},
        {"Tucson export", [] { return new TF_ExportTucson; }},
        {"Hemmenhofen export", [] { return new TF_ExportHemmenhofen; }},
        {"spreadsheet export", [] { return new TF_ExportExcel; }},
        {"TRiDaS export", [] { return new TF_ExportTridas; }},
    };
    for (const Window &w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QWidget> window(w.make());
        // Every page of a window with pages, as the user reaches it.
        QList<QStackedWidget *> stacks;
        for (QStackedWidget *s : window->findChildren<QStackedWidget *>())
            if (s->count() > 1 && !qobject_cast<QTabBar *>(s->parentWidget()))
                stacks.append(s);
        checkAltLetters(window.get());
        for (QStackedWidget *s : stacks) {
            for (int page = 1; page < s->count(); ++page) {
                SCOPED_TRACE(page);
                s->setCurrentIndex(page);
                checkAltLetters(window.get());
            }
        }
    }
}
