// The prefixes of pasted copies follow the user's settings, however they got there: read
// from the settings file at start or applied in the settings dialog.
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/setupdialog.h"
#include "storage/extregistry.h"
#include "storage/programsettings.h"
#include "workspace/clipboardwindow.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {

struct PrefixCase
{
    const char *how;
    // Brings "Dup " (within a project) and "From elsewhere: " (between projects) into the
    // program's settings, after the clipboard window exists.
    std::function<void(const QString &settingsFile)> set;
};

void setThroughTheFile(const QString &file)
{
    {
        TExtRegistry store(file);
        store.OpenKey(QString(), true);
        store.WriteString(QStringLiteral("PasteSuffixWithin"), QStringLiteral("Dup "));
        store.WriteString(QStringLiteral("PasteSuffixWithOut"), QStringLiteral("From elsewhere: "));
        store.CloseKey();
        ASSERT_TRUE(store.Flush());
    }
    TExtRegistry store(file);
    LoadProgramSettings(store, Globals());
}

void setThroughTheDialog(const QString &file)
{
    TF_Setup setup;
    setup.SettingsFile = file;
    setup.ActivePage = spClipboard;
    setup.show();
    auto *within = setup.findChild<QLineEdit *>(QStringLiteral("E_SuffixWithin"));
    auto *without = setup.findChild<QLineEdit *>(QStringLiteral("E_SuffixWithout"));
    ASSERT_TRUE(within && without);
    within->setText(QStringLiteral("Dup "));
    emit within->textEdited(within->text());
    without->setText(QStringLiteral("From elsewhere: "));
    emit without->textEdited(without->text());
    ASSERT_TRUE(setup.B_ApplyClick());
    setup.hide();
}

} // namespace

TEST(ClipboardPrefixes, PastedCopiesCarryThePrefixesTheUserSet)
{
    const PrefixCase cases[] = {{"settings read at start", setThroughTheFile},
                                {"settings dialog applied", setThroughTheDialog}};
    for (const PrefixCase &c : cases) {
        SCOPED_TRACE(c.how);
        testsupport::ScriptedQuestions answers;
        Globals().reset();
        QTemporaryDir dir;
        // The clipboard lives for the whole run: it exists before the settings are read.
        TF_Clipboard clipboard;
        c.set(dir.filePath(QStringLiteral("settings.ini")));

        TProject source;
        auto r = std::make_unique<TRecord>();
        r->Keycode = QStringLiteral("OAK7");
        TTreeNode *node = source.Tree().AddItem(nullptr, std::move(r));

        clipboard.Copy(&source, {node});
        ASSERT_TRUE(clipboard.Paste(&source, nullptr, true).pasted);
        EXPECT_EQ(GetNodeObjectAs<TRecord>(source.Tree().root()->children().back().get())->Keycode,
                  QStringLiteral("Dup OAK7"));

        TProject other;
        clipboard.Copy(&source, {node});
        ASSERT_TRUE(clipboard.Paste(&other, nullptr, true).pasted);
        EXPECT_EQ(GetNodeObjectAs<TRecord>(other.Tree().root()->children().front().get())->Keycode,
                  QStringLiteral("From elsewhere: OAK7"));
    }
    Globals().reset();
}
