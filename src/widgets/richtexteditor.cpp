/*
 * Provides the note editor widget: a tool bar of font, size, color, style, alignment, bullet,
 * picture and link controls, a notice label, a NotesTextEdit below them, and a context menu. Notes
 * come in through SetContent, which parses them with NoteToDocument. They go out through
 * GetContent, which hands back the loaded string untouched until the document is modified and only
 * then converts the document with DocumentToNote. followSelection copies the format under the
 * cursor into the tool bar while fUpdating is set, and every tool bar handler returns early on
 * fUpdating, so showing a format never writes it back. Editing is barred when setReadOnly asks for
 * it or when loading lost part of the note.
 */
#include "widgets/richtexteditor.h"

#include "base/questions.h"
#include "base/windows1252.h"
#include "storage/rtfdocument.h"
#include "storage/rtfreader.h"
#include "storage/utilities.h"
#include "widgets/dialogparent.h"
#include "widgets/filedialogs.h"
#include "widgets/pointerfocus.h"
#include "widgets/wheelnotches.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFile>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace richtexteditor_detail {

// Addresses typed as text: web and mail addresses, as the user would see them as links.
const QRegularExpression &typedLinkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:https?://|mailto:|www\\.)[^\\s<>\"]+[^\\s<>\".,;:!?)\\]]"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Shows addresses typed as text as links, without making them part of the note.
class TypedLinkHighlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override
    {
        if (!text.contains(QLatin1Char(':')) &&
            !text.contains(QLatin1String("www."), Qt::CaseInsensitive))
            return;
        // The same blue underline that toggleLink gives marked links, so typed and marked
        // addresses look alike.
        QTextCharFormat link;
        link.setFontUnderline(true);
        link.setForeground(QColor(0, 0, 238));
        auto it = typedLinkPattern().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), link);
        }
    }
};

// The text control: opens links on a click, zooms with Ctrl and the wheel, takes the
// focus when the mouse moves over it, and pastes pictures as pictures.
class NotesTextEdit : public QTextEdit
{
public:
    // The owner is also the Qt parent; its buttons and linkAt/openLink are used from the event
    // handlers below.
    explicit NotesTextEdit(TRichTextEditor *owner) : QTextEdit(owner), m_owner(owner)
    {
        setAcceptRichText(true);
        setMouseTracking(true);
        // Only within the window the user works in: the mouse passing never steals the
        // focus from another window.
        FocusOnPointerMove(this);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Kept so that the release can tell a click from a drag.
        m_pressAt = event->position().toPoint();
        QTextEdit::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The base class handles the release first so the cursor and selection are final. Only a
        // left click that moved less than the drag distance and left no selection opens a link.
        // Example: press at 10,10 and release at 12,11 is 3 pixels, a click under the usual drag
        // distance.
        QTextEdit::mouseReleaseEvent(event);
        const bool click = event->button() == Qt::LeftButton &&
                           (event->position().toPoint() - m_pressAt).manhattanLength() <
                               QApplication::startDragDistance();
        if (!click || textCursor().hasSelection())
            return;
        const QString link =
            m_owner->linkAt(cursorForPosition(event->position().toPoint()).position());
        if (!link.isEmpty())
            m_owner->openLink(link);
    }

    void wheelEvent(QWheelEvent *event) override
    {
        if (event->modifiers() & Qt::ControlModifier) {
            // m_notches turns the wheel event into whole steps; a zero result zooms nothing, and
            // the event is still accepted so the view does not scroll.
            const int steps = m_notches.add(event);
            if (steps > 0)
                zoomIn(steps);
            else if (steps < 0)
                zoomOut(-steps);
            event->accept();
            return;
        }
        QTextEdit::wheelEvent(event);
    }

    // Ctrl+B, Ctrl+I and Ctrl+U do what the tool bar's buttons do.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride &&
            styleButton(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        return QTextEdit::event(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Toggling the button fires its toggled handler, which applies the format; in read-only
        // mode the key is still swallowed so nothing else handles it.
        if (QToolButton *button = styleButton(event)) {
            if (!isReadOnly())
                button->toggle();
            event->accept();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

    bool canInsertFromMimeData(const QMimeData *source) const override
    {
        // Pictures are accepted on top of whatever the base class takes.
        return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
    }

    void insertFromMimeData(const QMimeData *source) override
    {
        // Only a pure picture is handled here; data that also carries text goes to the base class
        // as text or rich text. The picture is re-encoded as PNG and registered with the document
        // through AddRtfPicture. If that fails nothing is inserted, and the base class is not
        // tried.
        if (source->hasImage() && !source->hasText()) {
            const QImage image = qvariant_cast<QImage>(source->imageData());
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image.isNull() && image.save(&buffer, "PNG")) {
                const QTextImageFormat picture = AddRtfPicture(*document(), png);
                if (picture.isValid())
                    textCursor().insertImage(picture);
            }
            return;
        }
        QTextEdit::insertFromMimeData(source);
    }

private:
    QToolButton *styleButton(const QKeyEvent *key) const
    {
        // The keypad flag is ignored, and any other modifier besides Ctrl gives nullptr, so
        // Ctrl+Shift+B is left to the base class.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return nullptr;
        switch (key->key()) {
        case Qt::Key_B:
            return m_owner->B_Bold;
        case Qt::Key_I:
            return m_owner->B_Italic;
        case Qt::Key_U:
            return m_owner->B_Underline;
        default:
            return nullptr;
        }
    }

    TRichTextEditor *m_owner;
    QPoint m_pressAt;
    TWheelNotches m_notches;
};

// Buttons never take the focus, so clicking them keeps the cursor and selection in the text. The
// icon name is looked up as a resource; an empty name, as B_Color and B_Block pass, or a missing
// file shows the fallback letter instead.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &hint, const QString &icon,
                        const QString &fallbackText, bool checkable)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(25, 23);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    const QString picture = QStringLiteral(":/icons/") + icon + QStringLiteral(".svg");
    // A missing picture leaves the button with its letter.
    if (!icon.isEmpty() && QFile::exists(picture))
        b->setIcon(QIcon(picture));
    else
        b->setText(fallbackText);
    return b;
}

} // namespace richtexteditor_detail

// Order matters: buildMenu uses Editor, so it comes after Editor is created, and Initialize runs
// last because followSelection touches both the buttons and the editor.
TRichTextEditor::TRichTextEditor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TRichTextEditor"));
    resize(300, 200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(TopPanel);
    L_Partial = new QLabel(
        QStringLiteral("This note holds more than can be shown here; it is shown read-only so "
                       "that nothing of it is lost."),
        this);
    L_Partial->setObjectName(QStringLiteral("L_Partial"));
    L_Partial->setWordWrap(true);
    L_Partial->setContentsMargins(5, 3, 5, 0);
    L_Partial->hide();
    layout->addWidget(L_Partial);

    Editor = new richtexteditor_detail::NotesTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    // The highlighter is parented to the document and lives as long as it does.
    new richtexteditor_detail::TypedLinkHighlighter(Editor->document());
    auto *margin = new QVBoxLayout;
    margin->setContentsMargins(5, 5, 5, 5);
    margin->addWidget(Editor);
    layout->addLayout(margin, 1);
    buildMenu();

    // pickColor and openUrl are replaceable function members; chooseColor and openLink do nothing
    // when they are empty.
    pickColor = [this](const QColor &current) {
        return QColorDialog::getColor(current, DialogParent(this), QStringLiteral("Select color"));
    };
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    // Both signals are needed: moving within text of one character format emits no format change,
    // yet alignment and list state can still differ per paragraph.
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, [this] { followSelection(); });
    connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { followSelection(); });
    // Every change to the document, including loading through SetContent, is forwarded as
    // contentChanged.
    connect(Editor->document(), &QTextDocument::contentsChanged, this,
            &TRichTextEditor::contentChanged);
    // Starts with an empty note and a tool bar matching it, without taking the focus.
    Initialize(false);
}

TRichTextEditor::~TRichTextEditor() = default;

void TRichTextEditor::buildToolBar()
{
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setAutoFillBackground(true);
    QPalette white = TopPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    TopPanel->setPalette(white);
    auto *bar = new QHBoxLayout(TopPanel);
    bar->setContentsMargins(2, 1, 2, 1);
    bar->setSpacing(1);

    // Click focus only, so Tab moves between the text and other windows' controls without stopping
    // in the tool bar.
    CB_FontName = new QFontComboBox(TopPanel);
    CB_FontName->setObjectName(QStringLiteral("CB_FontName"));
    CB_FontName->setFocusPolicy(Qt::ClickFocus);
    CB_FontName->setMaximumWidth(180);
    bar->addWidget(CB_FontName);

    E_FontSize = new QLineEdit(TopPanel);
    E_FontSize->setObjectName(QStringLiteral("E_FontSize"));
    E_FontSize->setFixedWidth(34);
    E_FontSize->setFocusPolicy(Qt::ClickFocus);
    // Four characters at most; fontSizeEdited still caps the value at 1638.
    E_FontSize->setMaxLength(4);
    bar->addWidget(E_FontSize);
    UpDown = new QWidget(TopPanel);
    UpDown->setObjectName(QStringLiteral("UpDown"));
    auto *spin = new QVBoxLayout(UpDown);
    spin->setContentsMargins(0, 0, 0, 0);
    spin->setSpacing(0);
    // Two auto-repeating arrows, +1 and -1, so holding one keeps stepping the size.
    for (const int delta : {1, -1}) {
        auto *arrow = new QToolButton(UpDown);
        arrow->setObjectName(delta > 0 ? QStringLiteral("UpDownUp") : QStringLiteral("UpDownDown"));
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFixedSize(14, 11);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
        connect(arrow, &QToolButton::clicked, this, [this, delta] { stepFontSize(delta); });
        spin->addWidget(arrow);
    }
    bar->addWidget(UpDown);

    using richtexteditor_detail::toolButton;
    B_Color = toolButton(TopPanel, "B_Color", QStringLiteral("Select color"), QString(),
                         QStringLiteral("A"), false);
    B_Italic = toolButton(TopPanel, "B_Italic", QStringLiteral("Italic"),
                          QStringLiteral("rte-italic"), QStringLiteral("I"), true);
    B_Bold = toolButton(TopPanel, "B_Bold", QStringLiteral("Bold"), QStringLiteral("rte-bold"),
                        QStringLiteral("B"), true);
    B_Underline = toolButton(TopPanel, "B_Underline", QStringLiteral("Underline"),
                             QStringLiteral("rte-underlined"), QStringLiteral("U"), true);
    B_Left = toolButton(TopPanel, "B_Left", QStringLiteral("Left align"),
                        QStringLiteral("rte-left"), QStringLiteral("L"), true);
    B_Center = toolButton(TopPanel, "B_Center", QStringLiteral("Center align"),
                          QStringLiteral("rte-center"), QStringLiteral("C"), true);
    B_Right = toolButton(TopPanel, "B_Right", QStringLiteral("Right align"),
                         QStringLiteral("rte-right"), QStringLiteral("R"), true);
    B_Block = toolButton(TopPanel, "B_Block", QStringLiteral("Justify align"), QString(),
                         QStringLiteral("J"), true);
    B_Bullet = toolButton(TopPanel, "B_Bullet", QStringLiteral("Bullets"),
                          QStringLiteral("rte-bullet"), QStringLiteral("\u2022"), true);
    B_Image = toolButton(TopPanel, "B_Image", QStringLiteral("Load image"),
                         QStringLiteral("rte-image"), QStringLiteral("P"), false);
    B_Link = toolButton(TopPanel, "B_Link", QStringLiteral("Set/reset hypertext link"),
                        QStringLiteral("rte-link"), QStringLiteral("@"), true);
    // In the exclusive group, checking one alignment unchecks the others.
    auto *alignment = new QButtonGroup(this);
    alignment->setExclusive(true);
    for (QToolButton *b : {B_Left, B_Center, B_Right, B_Block})
        alignment->addButton(b);
    for (QToolButton *b : {B_Color, B_Italic, B_Bold, B_Underline, B_Left, B_Center, B_Right,
                           B_Block, B_Bullet, B_Image, B_Link})
        bar->addWidget(b);
    bar->addStretch(1);
    TopPanel->setFixedHeight(25);
    // A narrow window cuts the tool bar off rather than growing for it.
    TopPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // followSelection sets the current font, which emits this signal; the fUpdating check stops
    // that from being merged back onto the text and marking it modified.
    connect(CB_FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        if (fUpdating)
            return;
        QTextCharFormat f;
        f.setFontFamilies({font.family()});
        mergeFormat(f);
        FontName = font.family();
    });
    connect(E_FontSize, &QLineEdit::textEdited, this, &TRichTextEditor::fontSizeEdited);
    connect(B_Color, &QToolButton::clicked, this, [this] { chooseColor(); });
    // Each style button merges a format that sets only its own property, so the rest of the text's
    // format stays as it is.
    const auto style = [this](QToolButton *b, auto apply) {
        connect(b, &QToolButton::toggled, this, [this, apply](bool on) {
            if (fUpdating)
                return;
            QTextCharFormat f;
            apply(f, on);
            mergeFormat(f);
        });
    };
    style(B_Bold,
          [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    style(B_Italic, [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
    style(B_Underline, [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
    // Only the button being checked acts; the one the exclusive group unchecks also emits
    // toggled(false), which is ignored.
    const auto align = [this](QToolButton *b, Qt::Alignment a) {
        connect(b, &QToolButton::toggled, this, [this, a](bool on) {
            if (!fUpdating && on)
                Editor->setAlignment(a);
        });
    };
    align(B_Left, Qt::AlignLeft);
    align(B_Center, Qt::AlignHCenter);
    align(B_Right, Qt::AlignRight);
    align(B_Block, Qt::AlignJustify);
    connect(B_Bullet, &QToolButton::toggled, this, [this](bool on) {
        if (!fUpdating)
            toggleBullet(on);
    });
    connect(B_Link, &QToolButton::toggled, this, [this](bool on) {
        if (!fUpdating)
            toggleLink(on);
    });
    connect(B_Image, &QToolButton::clicked, this, [this] { chooseImage(); });
}

void TRichTextEditor::buildMenu()
{
    PM = new QMenu(this);
    PM->setObjectName(QStringLiteral("PM"));
    // Each action gets an object name, which updateMenu uses to decide whether it is enabled.
    const auto add = [this](const char *name, const QString &caption, auto slot) {
        QAction *a = PM->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("MI_Copy", QStringLiteral("Copy"), [this] { Editor->copy(); });
    add("MI_Paste", QStringLiteral("Paste"), [this] { Editor->paste(); });
    PM->addSeparator();
    add("MI_SelectAll", QStringLiteral("Select All"), [this] { Editor->selectAll(); });
    add("MI_Clear", QStringLiteral("Clear"), [this] {
        TDialogCaller caller(this);
        if (Questions().confirm(QStringLiteral("Clear text?")))
            Clear();
    });
    PM->addSeparator();
    add("MI_Load", QStringLiteral("Load"), [this] { Load(); });
    add("MI_Save", QStringLiteral("Save"), [this] { Save(); });
    add("MI_Print", QStringLiteral("Print"), [this] { Print(); });
    connect(PM, &QMenu::aboutToShow, this, &TRichTextEditor::updateMenu);
    // The custom policy replaces the standard QTextEdit menu with PM; the request position is in
    // viewport coordinates, hence the mapping.
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PM->popup(Editor->viewport()->mapToGlobal(at)); });
}

void TRichTextEditor::updateMenu()
{
    // Runs just before PM opens. Copy depends only on a selection, even when read-only. Paste
    // needs a writable editor and text or a picture on the clipboard. Select All and Print need a
    // non-empty document. Every other named action, such as Clear, Load and Save, needs a writable
    // editor; separators have no name and are skipped.
    const bool writable = !isReadOnly();
    const bool hasText = !Editor->document()->isEmpty();
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    for (QAction *a : PM->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("MI_Copy"))
            a->setEnabled(Editor->textCursor().hasSelection());
        else if (name == QLatin1String("MI_Paste"))
            a->setEnabled(writable && clip && (clip->hasText() || clip->hasImage()));
        else if (name == QLatin1String("MI_SelectAll") || name == QLatin1String("MI_Print"))
            a->setEnabled(hasText);
        else if (!name.isEmpty())
            a->setEnabled(writable);
    }
}

bool TRichTextEditor::ShowControls() const
{
    // isHidden reports the setting even while the editor itself is not shown yet, unlike
    // isVisible.
    return !TopPanel->isHidden();
}

void TRichTextEditor::setShowControls(bool show)
{
    TopPanel->setVisible(show);
}

void TRichTextEditor::setReadOnly(bool readOnly)
{
    // The requested state is stored apart from the partial flag, so loading a full note later
    // restores it.
    m_readOnly = readOnly;
    applyReadOnly();
}

void TRichTextEditor::applyReadOnly()
{
    // A partly loaded note is always read-only, whatever setReadOnly asked; the tool bar is
    // disabled with it, and the notice shows only for the partial case.
    const bool readOnly = m_readOnly || m_partial;
    Editor->setReadOnly(readOnly);
    TopPanel->setEnabled(!readOnly);
    L_Partial->setVisible(m_partial);
}

bool TRichTextEditor::isReadOnly() const
{
    // Reports the effective state, including the partial-note case.
    return Editor->isReadOnly();
}

void TRichTextEditor::Initialize(bool setFocus)
{
    SetContent(QString());
    Editor->setTextCursor(QTextCursor(Editor->document()));
    followSelection();
    if (setFocus)
        Editor->setFocus();
}

QString TRichTextEditor::GetContent() const
{
    // An unchanged note comes back exactly as it was passed to SetContent or markUnchanged, with
    // no round trip through the document.
    if (!isModified())
        return m_loaded;
    return DocumentToNote(*Editor->document());
}

void TRichTextEditor::SetContent(const QString &s)
{
    m_loaded = s;
    m_loadedEmpty = s.isEmpty();
    m_partial = false;
    if (s.isEmpty()) {
        Editor->clear();
    } else {
        const TRtfReadReport report = NoteToDocument(s, *Editor->document());
        // Truncation, too deep nesting or dropped pictures mark the note as partial, which makes
        // it read-only so a shortened conversion is never edited and saved in its place.
        m_partial = report.truncated || report.depthExceeded || report.picturesDropped > 0;
        Editor->moveCursor(QTextCursor::Start);
        Editor->verticalScrollBar()->setValue(0);
    }
    applyReadOnly();
    // Parsing itself marks the document modified, so the flag is reset after loading, and
    // GetContent then returns m_loaded.
    Editor->document()->setModified(false);
    followSelection();
}

bool TRichTextEditor::isModified() const
{
    return Editor->document()->isModified();
}

void TRichTextEditor::markUnchanged(const QString &content)
{
    // Makes the given text the new baseline that GetContent returns until the next edit.
    m_loaded = content;
    Editor->document()->setModified(false);
}

void TRichTextEditor::SelectFont(const QString &name, int size, const QColor &color)
{
    QTextCharFormat f;
    if (!name.isEmpty())
        f.setFontFamilies({name});
    if (size > 0)
        f.setFontPointSize(size);
    if (color.isValid())
        f.setForeground(color);
    // The document's default font is no change of its content.
    const bool modified = Editor->document()->isModified();
    // The default font is changed first, then the current format is merged. The modified flag is
    // then restored, set only if a selection's text was actually reformatted.
    QFont font = Editor->document()->defaultFont();
    if (!name.isEmpty())
        font.setFamily(name);
    if (size > 0)
        font.setPointSize(size);
    Editor->document()->setDefaultFont(font);
    Editor->mergeCurrentCharFormat(f);
    // Without a selection, mergeCurrentCharFormat changes only the format for the next typed text,
    // which is no change of content.
    Editor->document()->setModified(modified || Editor->textCursor().hasSelection());
    if (!name.isEmpty())
        FontName = name;
    if (size > 0)
        FontSize = size;
    if (color.isValid())
        FontColor = color;
    followSelection();
}

void TRichTextEditor::mergeFormat(const QTextCharFormat &format)
{
    // Without a selection only the typing format changes; the document counts as modified only
    // when selected text was reformatted.
    Editor->mergeCurrentCharFormat(format);
    if (Editor->textCursor().hasSelection())
        Editor->document()->setModified(true);
}

void TRichTextEditor::fontSizeEdited(const QString &text)
{
    if (fUpdating)
        return;
    bool ok = false;
    // Blank, non-numeric or non-positive input means 10, and larger values are capped at 1638.
    // Example: "0" gives 10 and "2000" gives 1638. The text in the box itself is left as typed.
    int size = text.trimmed().toInt(&ok);
    if (!ok || size <= 0)
        size = 10;
    size = std::min(size, 1638);
    QTextCharFormat f;
    f.setFontPointSize(size);
    mergeFormat(f);
    FontSize = size;
}

void TRichTextEditor::stepFontSize(int delta)
{
    bool ok = false;
    // An unreadable box falls back to the last size set. The result is clamped to 6 to 100;
    // example: "100" plus 1 stays 100 and "3" plus 1 becomes 6. setText emits no textEdited, so
    // fontSizeEdited is called directly.
    int size = E_FontSize->text().toInt(&ok);
    if (!ok)
        size = FontSize;
    size = std::clamp(size + delta, 6, 100);
    E_FontSize->setText(QString::number(size));
    fontSizeEdited(E_FontSize->text());
}

void TRichTextEditor::chooseColor()
{
    if (!pickColor)
        return;
    // The dialog starts on the current text color; cancelling gives an invalid color, which
    // changes nothing.
    const QColor picked = pickColor(Editor->currentCharFormat().foreground().color());
    if (!picked.isValid())
        return;
    QTextCharFormat f;
    f.setForeground(picked);
    mergeFormat(f);
    FontColor = picked;
    followSelection();
}

void TRichTextEditor::toggleBullet(bool on)
{
    QTextCursor cursor = Editor->textCursor();
    // The whole change becomes one undo step.
    cursor.beginEditBlock();
    if (on) {
        QTextListFormat bullets;
        bullets.setStyle(QTextListFormat::ListDisc);
        // Turns the paragraphs under the cursor or selection into one disc list.
        cursor.createList(bullets);
    } else if (QTextList *list = cursor.currentList()) {
        // Every paragraph of the selection leaves its list.
        const int last = cursor.selectionEnd();
        // Walks from the paragraph holding the selection start to the one holding its end. Each
        // listed paragraph is taken out of its list and its indent reset to 0, so it lines up with
        // plain text.
        for (QTextBlock b = Editor->document()->findBlock(cursor.selectionStart());
             b.isValid() && b.position() <= last; b = b.next()) {
            if (QTextList *in = b.textList()) {
                in->remove(b);
                QTextCursor at(b);
                QTextBlockFormat plain = b.blockFormat();
                plain.setIndent(0);
                at.setBlockFormat(plain);
            }
        }
        (void)list;
    }
    cursor.endEditBlock();
}

void TRichTextEditor::toggleLink(bool on)
{
    QTextCursor cursor = Editor->textCursor();
    // A link needs selected text; without a selection the button is reset to the actual format by
    // followSelection.
    if (!cursor.hasSelection()) {
        followSelection();
        return;
    }
    QTextCharFormat f;
    if (on) {
        // The selected text is the address, as with a link the rich edit control marks.
        f.setAnchor(true);
        // Surrounding spaces of the selection are dropped from the address.
        f.setAnchorHref(cursor.selectedText().trimmed());
        f.setFontUnderline(true);
        f.setForeground(QColor(0, 0, 238));
        cursor.mergeCharFormat(f);
    } else {
        // Taking the mark off: the link's own look goes with it.
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        cursor.beginEditBlock();
        // Works fragment by fragment, clipped to the selection, so each piece keeps its other
        // formats such as bold. Example: selection 5 to 12 over fragments 0 to 8 and 8 to 20
        // resets 5 to 8 and then 8 to 12.
        for (QTextBlock b = Editor->document()->findBlock(start); b.isValid() && b.position() < end;
             b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment piece = it.fragment();
                const int from = std::max(start, piece.position());
                const int to = std::min(end, piece.position() + piece.length());
                if (from >= to)
                    continue;
                QTextCharFormat plain = piece.charFormat();
                plain.setAnchor(false);
                plain.clearProperty(QTextFormat::AnchorHref);
                plain.setFontUnderline(false);
                // With no foreground set, the text falls back to the default color.
                plain.clearForeground();
                QTextCursor part(Editor->document());
                part.setPosition(from);
                part.setPosition(to, QTextCursor::KeepAnchor);
                part.setCharFormat(plain);
            }
        }
        cursor.endEditBlock();
    }
    // Both setting and removing a link count as a change of the note.
    Editor->document()->setModified(true);
}

void TRichTextEditor::chooseImage()
{
    TFileDialogRequest request;
    request.caption = QStringLiteral("Load image");
    request.filter = QStringLiteral("Image files (*.bmp *.jpg *.jpeg *.png)");
    const QString file = FileDialogs().openFile(this, request);
    if (!file.isEmpty())
        LoadImage(file);
}

bool TRichTextEditor::LoadImage(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 64 MiB are read. Data that starts like a PNG or JPEG file is stored as it is;
    // anything else must be decodable as a picture.
    QByteArray bytes = file.read(qint64(64) * 1024 * 1024);
    if (!bytes.startsWith("\x89PNG") && !bytes.startsWith("\xFF\xD8\xFF")) {
        // Other pictures (bitmaps) are kept as PNG, which every reader of notes shows.
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        QImageReader reader(&source);
        const QSize size = reader.size();
        // The size is read from the header before decoding; more than 50 million pixels is
        // refused. Example: 8000 by 7000 is 56 million and fails. An unreadable format gives an
        // invalid size and fails too.
        if (!size.isValid() || qint64(size.width()) * size.height() > qint64(50) * 1000 * 1000)
            return false;
        const QImage image = reader.read();
        QByteArray png;
        QBuffer target(&png);
        target.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&target, "PNG"))
            return false;
        bytes = png;
    }
    // The bytes are registered with the document through AddRtfPicture; an invalid format means
    // nothing is inserted.
    const QTextImageFormat picture = AddRtfPicture(*Editor->document(), bytes);
    if (!picture.isValid())
        return false;
    Editor->textCursor().insertImage(picture);
    return true;
}

bool TRichTextEditor::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(qint64(64) * 1024 * 1024);
    // At most 64 MiB are read. RTF data is parsed into the document, anything else becomes plain
    // text through windows1252::decodeAuto. The result counts as modified so GetContent converts
    // it rather than returning the old note.
    if (LooksLikeRtf(bytes))
        RtfToDocument(bytes, *Editor->document());
    else
        Editor->setPlainText(windows1252::decodeAuto(bytes));
    Editor->document()->setModified(true);
    Editor->moveCursor(QTextCursor::Start);
    return true;
}

bool TRichTextEditor::SaveToFile(const QString &fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(NoteBytes(GetContent()));
    return file.commit();
}

void TRichTextEditor::Clear()
{
    // Marked modified so GetContent returns the empty document instead of the previously loaded
    // note.
    Editor->clear();
    Editor->document()->setModified(true);
}

void TRichTextEditor::Load()
{
    TFileDialogRequest request;
    request.caption = QStringLiteral("Load text");
    request.filter = QStringLiteral("Text files (*.txt *.rtf)");
    const QString file = FileDialogs().openFile(this, request);
    // The error appears only when a file was chosen and loading it failed; cancelling the dialog
    // is silent.
    if (!file.isEmpty() && !LoadFromFile(file)) {
        TDialogCaller caller(this);
        Questions().error(QStringLiteral("Error loading file\r\n") + file);
    }
}

void TRichTextEditor::Save()
{
    TFileDialogRequest request;
    request.caption = QStringLiteral("Save text");
    request.filter = QStringLiteral("Rich Text files (*.rtf)");
    request.defaultSuffix = QStringLiteral("rtf");
    const QString file = FileDialogs().saveFile(this, request);
    if (!file.isEmpty() && !SaveToFile(file)) {
        TDialogCaller caller(this);
        Questions().error(QStringLiteral("Error saving file\r\n") + file);
    }
}

void TRichTextEditor::Print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, DialogParent(this));
    PrepareDialog(&dialog);
    if (dialog.exec() == QDialog::Accepted)
        Editor->document()->print(&printer);
}

QString TRichTextEditor::linkAt(int position) const
{
    // The cursor's charFormat is that of the character before its position, so probing position +
    // 1 reads the character under the position and probing position reads the one before it.
    // Probes are clamped into the document and must stay in the same paragraph, so a link ending
    // the line above does not count.
    QTextCursor cursor(Editor->document());
    cursor.setPosition(position);
    const QTextBlock block = cursor.block();
    const int inBlock = position - block.position();
    // A marked link: the character under the position, or the one before it.
    for (const int at : {position + 1, position}) {
        QTextCursor probe(Editor->document());
        probe.setPosition(std::clamp(at, 0, Editor->document()->characterCount() - 1));
        const QTextCharFormat f = probe.charFormat();
        if (f.isAnchor() && !f.anchorHref().isEmpty() && probe.block() == block)
            return f.anchorHref();
    }
    // An address typed as text.
    auto it = richtexteditor_detail::typedLinkPattern().globalMatch(block.text());
    // Start and end are both inclusive, so a position just after an address's last character still
    // finds it.
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (inBlock >= m.capturedStart() && inBlock <= m.capturedEnd())
            return m.captured();
    }
    return QString();
}

void TRichTextEditor::openLink(const QString &link)
{
    // NoteLinkUrl decides which links are allowed; the user confirms each one before openUrl is
    // called.
    const QUrl url = NoteLinkUrl(link);
    if (!url.isValid())
        return; // files, programs and other schemes are never opened from a note
    TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Open %1?").arg(url.toString())))
        return;
    if (openUrl)
        openUrl(url);
}

void TRichTextEditor::followSelection()
{
    // Guards against re-entry. While fUpdating is set, the tool bar handlers ignore the signals
    // that the setChecked and setText calls below emit.
    if (fUpdating)
        return;
    fUpdating = true;
    const QTextCharFormat f = Editor->currentCharFormat();
    // Any weight from DemiBold up shows as bold.
    B_Bold->setChecked(f.fontWeight() >= QFont::DemiBold);
    B_Italic->setChecked(f.fontItalic());
    B_Underline->setChecked(f.fontUnderline());
    B_Link->setChecked(f.isAnchor());
    B_Bullet->setChecked(Editor->textCursor().currentList() != nullptr);
    // A format without its own size uses the document's default font. The box is not overwritten
    // while the user is typing in it.
    const double size =
        f.fontPointSize() > 0 ? f.fontPointSize() : Editor->document()->defaultFont().pointSizeF();
    if (!E_FontSize->hasFocus())
        E_FontSize->setText(QString::number(qRound(size)));
    // The first family of the format is shown, or the document's default family when the format
    // sets none.
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    const QString family =
        families.isEmpty() ? Editor->document()->defaultFont().family() : families.first();
    CB_FontName->setCurrentFont(QFont(family));
    // No brush means no color of its own, so the palette's text color is shown.
    const QColor color = f.foreground().style() == Qt::NoBrush ? palette().color(QPalette::Text)
                                                               : f.foreground().color();
    QPixmap swatch(14, 14);
    swatch.fill(color);
    B_Color->setIcon(QIcon(swatch));
    // Only the horizontal part counts; center, right and justify are tested in that order, and
    // anything else shows as left.
    const Qt::Alignment a = Editor->alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        B_Center->setChecked(true);
    else if (a & Qt::AlignRight)
        B_Right->setChecked(true);
    else if (a & Qt::AlignJustify)
        B_Block->setChecked(true);
    else
        B_Left->setChecked(true);
    fUpdating = false;
}
