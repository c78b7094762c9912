// The rich-text panel: its tool bar on the text, the text on its tool bar, links, pictures
// and the pop-up menu.
#include "base/questions.h"
#include "storage/rtfdocument.h"
#include "storage/rtftext.h"
#include "widgets/filedialogs.h"
#include "widgets/richtexteditor.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFontComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <gtest/gtest.h>

#include "wheelevents.h"

namespace {

struct Panel
{
    Panel()
    {
        SetQuestions(&questions);
        SetFileDialogs(&files);
        editor.openUrl = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        editor.resize(500, 300);
    }
    ~Panel()
    {
        SetQuestions(nullptr);
        SetFileDialogs(nullptr);
    }
    // Puts text in and selects the characters [from, to).
    void select(int from, int to)
    {
        QTextCursor c(editor.Editor->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor.Editor->setTextCursor(c);
    }
    QTextCharFormat formatAt(int position) const
    {
        QTextCursor c(editor.Editor->document());
        c.setPosition(position + 1);
        return c.charFormat();
    }
    QAction *menuAction(const char *name) const
    {
        return editor.PM->findChild<QAction *>(QLatin1String(name));
    }
    TScriptedQuestions questions;
    TScriptedFileDialogs files;
    TRichTextEditor editor;
    QList<QUrl> opened;
};

QByteArray imageBytes(const char *format)
{
    QImage image(6, 3, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

TEST(RichTextEditor, ContentComesBackUnchangedUntilEdited)
{
    Panel p;
    const QString note =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Gr\\'fcn}  ");
    p.editor.SetContent(note);
    EXPECT_EQ(p.editor.Editor->toPlainText(), QStringLiteral("Grün"));
    EXPECT_FALSE(p.editor.isModified());
    EXPECT_EQ(p.editor.GetContent(), note); // trailing blanks and all
    // Choosing a typing font is no change of the text.
    p.editor.Editor->moveCursor(QTextCursor::End);
    p.editor.SelectFont(QStringLiteral("DejaVu Sans"), 14, Qt::red);
    EXPECT_EQ(p.editor.GetContent(), note);
    EXPECT_EQ(p.editor.FontSize, 14);
    QTest::keyClicks(p.editor.Editor, QStringLiteral("holz"));
    EXPECT_TRUE(p.editor.isModified());
    const QString edited = p.editor.GetContent();
    EXPECT_EQ(RtfToPlainText(edited), QStringLiteral("Grünholz"));
    QTextDocument back;
    NoteToDocument(edited, back);
    QTextCursor typed(&back);
    typed.setPosition(6);
    EXPECT_DOUBLE_EQ(typed.charFormat().fontPointSize(), 14); // typed in the chosen font
    EXPECT_EQ(typed.charFormat().foreground().color(), QColor(Qt::red));

    p.editor.SetContent(QString());
    EXPECT_TRUE(p.editor.Editor->document()->isEmpty());
    EXPECT_TRUE(p.editor.GetContent().isEmpty());
    QTest::keyClicks(p.editor.Editor, QStringLiteral("x"));
    p.editor.Editor->clear();
    EXPECT_TRUE(p.editor.GetContent().isEmpty()); // emptied again: no note
}

TEST(RichTextEditor, NotesThatCannotBeShownWholeAreReadOnly)
{
    Panel p;
    QByteArray deep = "{\\rtf1 top";
    for (int i = 0; i < 300; ++i)
        deep += "{\\i ";
    deep += "deep" + QByteArray(300, '}') + "}";
    QByteArray large = "{\\rtf1 ";
    for (int i = 0; i < 250010; ++i)
        large += "p\\par ";
    large += "}";
    struct Case
    {
        const char *name;
        QString note;
    };
    const Case cases[] = {
        {"a metafile picture", QStringLiteral("{\\rtf1 before {\\pict\\wmetafile8\\picw10\\pich10 "
                                              "0100090000} after}")},
        {"nesting beyond the bounds", QString::fromLatin1(deep)},
        {"more paragraphs than the bounds", QString::fromLatin1(large)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p.editor.SetContent(c.note);
        EXPECT_TRUE(p.editor.isPartial());
        EXPECT_TRUE(p.editor.isReadOnly());
        EXPECT_FALSE(p.editor.L_Partial->isHidden());
        EXPECT_FALSE(p.editor.TopPanel->isEnabled());
        p.editor.Editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(p.editor.Editor, QStringLiteral("typed"));
        EXPECT_FALSE(p.editor.isModified());
        EXPECT_EQ(p.editor.GetContent(), c.note);
    }
    // The next whole note can be edited again; the caller's own read-only stays.
    p.editor.SetContent(QStringLiteral("{\\rtf1 whole}"));
    EXPECT_FALSE(p.editor.isPartial());
    EXPECT_FALSE(p.editor.isReadOnly());
    EXPECT_TRUE(p.editor.L_Partial->isHidden());
    p.editor.setReadOnly(true);
    p.editor.SetContent(cases[0].note);
    p.editor.SetContent(QStringLiteral("{\\rtf1 whole}"));
    EXPECT_TRUE(p.editor.isReadOnly());
    EXPECT_TRUE(p.editor.L_Partial->isHidden());
}

TEST(RichTextEditor, ToolBarFormatsTheSelection)
{
    Panel p;
    p.editor.SetContent(QStringLiteral("{\\rtf1 alpha beta gamma\\par second}"));
    p.select(0, 5);
    p.editor.B_Bold->click();
    p.editor.B_Italic->click();
    p.editor.B_Underline->click();
    EXPECT_EQ(p.formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_TRUE(p.formatAt(0).fontItalic());
    EXPECT_TRUE(p.formatAt(0).fontUnderline());
    EXPECT_NE(p.formatAt(6).fontWeight(), QFont::Bold);
    EXPECT_TRUE(p.editor.isModified());

    // A typed size that is no number gives 10; a number gives that size.
    p.select(6, 10);
    p.editor.E_FontSize->clear();
    QTest::keyClicks(p.editor.E_FontSize, QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(p.formatAt(6).fontPointSize(), 10);
    p.editor.E_FontSize->clear();
    QTest::keyClicks(p.editor.E_FontSize, QStringLiteral("18"));
    EXPECT_DOUBLE_EQ(p.formatAt(6).fontPointSize(), 18);
    QTest::mouseClick(p.editor.UpDown->findChild<QToolButton *>(QStringLiteral("UpDownUp")),
                      Qt::LeftButton);
    EXPECT_DOUBLE_EQ(p.formatAt(6).fontPointSize(), 19);

    p.editor.pickColor = [](const QColor &) { return QColor(0, 128, 255); };
    p.editor.B_Color->click();
    EXPECT_EQ(p.formatAt(6).foreground().color(), QColor(0, 128, 255));
    p.editor.pickColor = [](const QColor &) { return QColor(); }; // nothing picked
    p.select(11, 16);
    p.editor.B_Color->click();
    EXPECT_EQ(p.formatAt(11).foreground().style(), Qt::NoBrush);

    p.editor.B_Center->click();
    EXPECT_EQ(p.editor.Editor->document()->firstBlock().blockFormat().alignment() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    p.editor.B_Bullet->click();
    ASSERT_NE(p.editor.Editor->document()->firstBlock().textList(), nullptr);
    p.editor.B_Bullet->click();
    EXPECT_EQ(p.editor.Editor->document()->firstBlock().textList(), nullptr);
    EXPECT_EQ(p.editor.Editor->document()->lastBlock().textList(), nullptr);

    // All of it survives the note's round trip.
    QTextDocument back;
    NoteToDocument(p.editor.GetContent(), back);
    QTextCursor c(&back);
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(7);
    EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 19);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 128, 255));
    EXPECT_EQ(back.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

TEST(RichTextEditor, ToolBarFollowsTheText)
{
    Panel p;
    p.editor.SetContent(
        QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}\\f0\\fs24 "
                       "plain {\\b\\i\\ul\\f1\\fs36 styled}\\par\\qr right}"));
    p.select(8, 8);
    EXPECT_TRUE(p.editor.B_Bold->isChecked());
    EXPECT_TRUE(p.editor.B_Italic->isChecked());
    EXPECT_TRUE(p.editor.B_Underline->isChecked());
    EXPECT_EQ(p.editor.E_FontSize->text(), QStringLiteral("18"));
    EXPECT_EQ(p.editor.CB_FontName->currentFont().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(p.editor.B_Left->isChecked());
    p.select(2, 2);
    EXPECT_FALSE(p.editor.B_Bold->isChecked());
    EXPECT_EQ(p.editor.E_FontSize->text(), QStringLiteral("12"));
    p.select(16, 16);
    EXPECT_TRUE(p.editor.B_Right->isChecked());
    EXPECT_FALSE(p.editor.B_Left->isChecked());
    // Following the text changed nothing.
    EXPECT_FALSE(p.editor.isModified());
}

TEST(RichTextEditor, LinksOpenOnlyWebAndMailAddressesAfterAsking)
{
    Panel p;
    p.editor.SetContent(QStringLiteral(
        "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"https://example.org/x\"}{\\fldrslt site}}"
        " or {\\field{\\*\\fldinst HYPERLINK \"file:///etc/passwd\"}{\\fldrslt that}}"
        " or www.example.org/ring.}"));
    const QString text = p.editor.Editor->toPlainText();
    EXPECT_EQ(p.editor.linkAt(int(text.indexOf(QStringLiteral("site"))) + 1),
              QStringLiteral("https://example.org/x"));
    EXPECT_EQ(p.editor.linkAt(int(text.indexOf(QStringLiteral("ring"))) + 1),
              QStringLiteral("www.example.org/ring"));
    EXPECT_TRUE(p.editor.linkAt(1).isEmpty());

    p.questions.push(TModalResult::No);
    p.editor.openLink(QStringLiteral("https://example.org/x"));
    EXPECT_TRUE(p.opened.isEmpty());
    p.questions.push(TModalResult::Yes);
    p.editor.openLink(QStringLiteral("https://example.org/x"));
    ASSERT_EQ(p.opened.size(), 1);
    EXPECT_EQ(p.opened[0], QUrl(QStringLiteral("https://example.org/x")));
    EXPECT_EQ(p.questions.asked.last(), QStringLiteral("Open https://example.org/x?"));
    // Anything else is neither asked about nor opened.
    const qsizetype asked = p.questions.asked.size();
    p.editor.openLink(QStringLiteral("file:///etc/passwd"));
    p.editor.openLink(QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(p.questions.asked.size(), asked);
    EXPECT_EQ(p.opened.size(), 1);

    // A click on a link opens it.
    p.editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.editor));
    QTextCursor at(p.editor.Editor->document());
    at.setPosition(int(text.indexOf(QStringLiteral("ring"))) + 1);
    const QPoint point = p.editor.Editor->cursorRect(at).center();
    p.questions.push(TModalResult::Yes);
    QTest::mouseClick(p.editor.Editor->viewport(), Qt::LeftButton, {}, point);
    ASSERT_EQ(p.opened.size(), 2);
    EXPECT_EQ(p.opened[1], QUrl(QStringLiteral("http://www.example.org/ring")));

    // The link button marks the selection as a link to itself and takes the mark off.
    p.editor.SetContent(QStringLiteral("{\\rtf1 mail lab@example.org now}"));
    p.editor.Editor->selectAll();
    p.select(5, 20);
    p.editor.B_Link->click();
    EXPECT_EQ(p.formatAt(6).anchorHref(), QStringLiteral("lab@example.org"));
    EXPECT_TRUE(p.formatAt(6).isAnchor());
    p.editor.B_Link->click();
    EXPECT_FALSE(p.formatAt(6).isAnchor());
    EXPECT_FALSE(p.formatAt(6).hasProperty(QTextFormat::AnchorHref));
    EXPECT_FALSE(p.formatAt(6).fontUnderline());
}

TEST(RichTextEditor, PicturesAndFiles)
{
    Panel p;
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QByteArray jpeg = imageBytes("JPEG");
    EXPECT_TRUE(p.editor.LoadImage(write(QStringLiteral("a.jpg"), jpeg)));
    EXPECT_TRUE(p.editor.LoadImage(write(QStringLiteral("b.bmp"), imageBytes("BMP"))));
    EXPECT_FALSE(p.editor.LoadImage(write(QStringLiteral("c.jpg"), "no picture")));
    EXPECT_FALSE(p.editor.LoadImage(dir.filePath(QStringLiteral("missing.png"))));
    QTextDocument back;
    NoteToDocument(p.editor.GetContent(), back);
    QList<QByteArray> pictures;
    for (auto it = back.firstBlock().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            pictures.append(
                it.fragment().charFormat().property(RtfPictureBytesProperty).toByteArray());
    }
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0], jpeg);                   // kept as it was
    EXPECT_TRUE(pictures[1].startsWith("\x89PNG")); // the bitmap as PNG
    EXPECT_EQ(QImage::fromData(pictures[1]).size(), QSize(6, 3));

    // Save and load through the pop-up menu's file dialogs.
    p.files.answers.push_back(dir.filePath(QStringLiteral("notes.rtf")));
    p.editor.Save();
    EXPECT_EQ(p.files.asked.back().caption, QStringLiteral("Save text"));
    p.editor.SetContent(QString());
    p.files.answers.push_back(dir.filePath(QStringLiteral("notes.rtf")));
    p.editor.Load();
    EXPECT_EQ(p.editor.Editor->toPlainText().count(QChar(0xFFFC)), 2);
    EXPECT_TRUE(p.editor.LoadFromFile(write(QStringLiteral("t.txt"), "plain\xE9 text")));
    EXPECT_EQ(p.editor.Editor->toPlainText(), QStringLiteral("plainé text"));
}

TEST(RichTextEditor, PopupMenuAndZoom)
{
    Panel p;
    p.editor.SetContent(QString());
    emit p.editor.PM->aboutToShow();
    EXPECT_FALSE(p.menuAction("MI_Copy")->isEnabled());
    EXPECT_FALSE(p.menuAction("MI_SelectAll")->isEnabled());
    EXPECT_FALSE(p.menuAction("MI_Print")->isEnabled());
    EXPECT_TRUE(p.menuAction("MI_Clear")->isEnabled());
    EXPECT_TRUE(p.menuAction("MI_Load")->isEnabled());

    p.editor.SetContent(QStringLiteral("{\\rtf1 some text}"));
    p.select(0, 4);
    emit p.editor.PM->aboutToShow();
    EXPECT_TRUE(p.menuAction("MI_Copy")->isEnabled());
    EXPECT_TRUE(p.menuAction("MI_SelectAll")->isEnabled());
    p.editor.setReadOnly(true);
    emit p.editor.PM->aboutToShow();
    EXPECT_FALSE(p.menuAction("MI_Clear")->isEnabled());
    EXPECT_FALSE(p.menuAction("MI_Load")->isEnabled());
    EXPECT_FALSE(p.menuAction("MI_Save")->isEnabled());
    EXPECT_FALSE(p.menuAction("MI_Paste")->isEnabled());
    p.editor.setReadOnly(false);
    emit p.editor.PM->aboutToShow();

    p.questions.push(TModalResult::No);
    p.menuAction("MI_Clear")->trigger();
    EXPECT_EQ(p.editor.Editor->toPlainText(), QStringLiteral("some text"));
    ASSERT_EQ(p.questions.asked.size(), 1);
    EXPECT_EQ(p.questions.asked.last(), QStringLiteral("Clear text?"));
    p.questions.push(TModalResult::Yes);
    p.menuAction("MI_Clear")->trigger();
    EXPECT_TRUE(p.editor.Editor->toPlainText().isEmpty());

    const qreal before = p.editor.Editor->font().pointSizeF();
    testsupport::wheel(p.editor.Editor->viewport(), 240, Qt::ControlModifier);
    EXPECT_GT(p.editor.Editor->font().pointSizeF(), before);

    p.editor.setShowControls(false);
    EXPECT_FALSE(p.editor.ShowControls());
    p.editor.setShowControls(true);
    EXPECT_TRUE(p.editor.ShowControls());
}

// Ctrl+wheel zooms the text a step a notch; a touchpad's small steps add up to notches.
TEST(RichTextEditor, CtrlWheelZoomsAWholeNotchAtATime)
{
    Panel p;
    QFont font = p.editor.Editor->font();
    font.setPointSize(10);
    p.editor.Editor->setFont(font);
    const struct
    {
        std::initializer_list<int> steps;
        int size;
    } cases[] = {
        {{120}, 11},
        {{30, 30, 30}, 11}, // three quarters of a notch: nothing yet
        {{30}, 12},
        {{40, 40, 40, 40}, 13}, // a notch and a third
        {{-40}, 13},            // turning back starts afresh
        {{-40, -40}, 12},
        {{-240}, 10},
    };
    for (const auto &c : cases) {
        testsupport::ctrlWheel(p.editor.Editor->viewport(), c.steps);
        EXPECT_EQ(p.editor.Editor->font().pointSize(), c.size) << *c.steps.begin();
    }
}
