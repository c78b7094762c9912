#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QFontComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTextCharFormat;
class QTextCursor;
class QTextEdit;
class QToolButton;

// The rich-text panel every window shows notes in: a tool bar for font, size, colour,
// style, alignment, bullets, pictures and links above the text. Notes come in and go out as
// RTF texts; a note nobody changed comes out exactly as it went in.
class TRichTextEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TRichTextEditor(QWidget *parent = nullptr);
    ~TRichTextEditor() override;

    QWidget *TopPanel = nullptr;
    QFontComboBox *CB_FontName = nullptr;
    QLineEdit *E_FontSize = nullptr;
    QWidget *UpDown = nullptr;
    QToolButton *B_Color = nullptr;
    QToolButton *B_Italic = nullptr;
    QToolButton *B_Bold = nullptr;
    QToolButton *B_Underline = nullptr;
    QToolButton *B_Left = nullptr;
    QToolButton *B_Center = nullptr;
    QToolButton *B_Right = nullptr;
    QToolButton *B_Block = nullptr;
    QToolButton *B_Bullet = nullptr;
    QToolButton *B_Image = nullptr;
    QToolButton *B_Link = nullptr;
    QTextEdit *Editor = nullptr;
    QMenu *PM = nullptr;
    // Shown above the text while a note is shown that could not be read whole.
    QLabel *L_Partial = nullptr;

    // The font last chosen for typing.
    QString FontName;
    int FontSize = 10;
    QColor FontColor = Qt::black;
    // Set while the tool bar follows the text, so that its own events do nothing.
    bool fUpdating = false;

    bool ShowControls() const;
    void setShowControls(bool show);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // Empties the text and clears the selection; focuses the editor when asked.
    void Initialize(bool setFocus);
    // The whole content as an RTF note: the text SetContent was given as long as nobody
    // changed it, else the document written anew; empty for an empty document.
    QString GetContent() const;
    // An empty text clears the editor; any other is read as RTF (plain text as it is) and
    // shown from its first line. The editor counts as unchanged afterwards. A note the
    // editor cannot show whole (pictures of a kind it does not show, nesting or size
    // beyond its bounds) is shown read-only, so that writing it anew cannot lose them.
    void SetContent(const QString &s);
    // The note shown could not be read whole and is read-only for that.
    bool isPartial() const { return m_partial; }
    // The content changed since SetContent (or since markUnchanged).
    bool isModified() const;
    // The content, as GetContent gave it, now counts as unchanged.
    void markUnchanged(const QString &content);
    // The note the editor started from (SetContent's or markUnchanged's text).
    const QString &loadedContent() const { return m_loaded; }
    // Applies the font to the selection (to what is typed next when nothing is selected)
    // and as the editor's default, and shows it in the tool bar.
    void SelectFont(const QString &name, int size, const QColor &color);
    bool LoadFromFile(const QString &fileName);
    bool SaveToFile(const QString &fileName);
    void Clear();
    void Load();
    void Save();
    void Print();
    // Inserts a picture file (PNG, JPEG, or any image the program reads, kept as PNG) at
    // the caret; false when it is no picture we can show.
    bool LoadImage(const QString &fileName);

    // How a colour is picked (a colour dialog unless a test says otherwise); an invalid
    // colour means none was picked.
    std::function<QColor(const QColor &current)> pickColor;
    // How a link is opened once the user agreed.
    std::function<bool(const QUrl &)> openUrl;

    // The link at a position of the text: a marked link, or an address typed as text.
    QString linkAt(int position) const;
    // Asks whether to open a link and opens it; only web and mail addresses are opened.
    void openLink(const QString &link);

signals:
    // The text or its formatting changed.
    void contentChanged();

private:
    void buildToolBar();
    void buildMenu();
    void updateMenu();
    void followSelection();
    void mergeFormat(const QTextCharFormat &format);
    void fontSizeEdited(const QString &text);
    void stepFontSize(int delta);
    void chooseColor();
    void toggleBullet(bool on);
    void toggleLink(bool on);
    void chooseImage();
    void applyReadOnly();

    QString m_loaded;          // the note as SetContent gave it
    bool m_loadedEmpty = true; // SetContent was given nothing
    bool m_readOnly = false;   // as the window using the editor asked
    bool m_partial = false;    // the note shown could not be read whole
};
