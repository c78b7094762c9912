#include "widgets/textviewer.h"

#include "base/questions.h"
#include "base/windows1252.h"
#include "model/globals.h"
#include "storage/datafolder.h"
#include "widgets/altletters.h"
#include "widgets/dialogunits.h"
#include "widgets/filedialogs.h"
#include "widgets/windowhelpers.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QSlider>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kTabStops = 15;
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 127;

// An empty widget that asks the layout for the room another one asks for, so that the two
// on either side of a control get equal shares and the control stays centred.
class TMirrorSpacer : public QWidget
{
public:
    TMirrorSpacer(const QWidget *mirrored, QWidget *parent)
        : QWidget(parent), m_mirrored(mirrored)
    {
        setSizePolicy(mirrored->sizePolicy());
    }
    QSize sizeHint() const override { return m_mirrored->sizeHint(); }
    QSize minimumSizeHint() const override { return m_mirrored->minimumSizeHint(); }

private:
    const QWidget *m_mirrored;
};
} // namespace

TF_Report::TF_Report(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("F_Report"));
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Text viewer"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(640, 420);

    MM_Main = new QMenuBar(this);
    QMenu *files = MM_Main->addMenu(QStringLiteral("&Files"));
    files->addAction(QStringLiteral("&Open"), this, &TF_Report::OpenFile);
    files->addAction(QStringLiteral("&Save as..."), this, &TF_Report::SaveAs);
    files->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    QMenu *edit = MM_Main->addMenu(QStringLiteral("&Edit"));

    M_Info = new QPlainTextEdit(this);
    M_Info->setObjectName(QStringLiteral("M_Info"));
    M_Info->setTabChangesFocus(false);
    M_Info->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(RecManFontFamily());
    font.setStyleHint(QFont::Monospace);
    M_Info->setFont(font);
    M_Info->viewport()->installEventFilter(this);
    // Ctrl+X is "Clear" (after its question) here, not the text box's own cut.
    M_Info->installEventFilter(this);

    edit->addAction(QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), M_Info,
                    &QPlainTextEdit::copy);
    edit->addAction(QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), M_Info,
                    &QPlainTextEdit::paste);
    edit->addAction(QStringLiteral("C&lear"), QKeySequence(Qt::CTRL | Qt::Key_X), this,
                    &TF_Report::ClearWithQuestion);

    TB_TabSize = new QSlider(Qt::Horizontal, this);
    TB_TabSize->setObjectName(QStringLiteral("TB_TabSize"));
    TB_TabSize->setRange(0, 300);
    TB_TabSize->setValue(TabSize);
    // Room to pick a size, however narrow the window.
    TB_TabSize->setMinimumWidth(100);
    connect(TB_TabSize, &QSlider::valueChanged, this, [this](int v) {
        TabSize = v;
        applyTabStops();
    });

    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);

    // The track bar on the left; "Close" in the middle of the bar at any width, as the
    // space right of it mirrors the track bar's side.
    auto *left = new QWidget(this);
    auto *leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *tabSize = new QLabel(QStringLiteral("&Tab size"), left);
    tabSize->setBuddy(TB_TabSize);
    leftLayout->addWidget(tabSize);
    leftLayout->addWidget(TB_TabSize, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(left, 1);
    bottom->addWidget(B_Close);
    bottom->addWidget(new TMirrorSpacer(left, this), 1);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(MM_Main);
    layout->addWidget(M_Info, 1);
    layout->addLayout(bottom);
    applyTabStops();
}

void TF_Report::Clear()
{
    M_Info->clear();
}

void TF_Report::applyTabStops()
{
    // Stop i lies i tab widths in, a tab width being the track bar's position in pixels of
    // the program's font; in dialog units, so the stops grow and shrink with the text's font
    // and its columns stay in line at any size.
    const int base = HorizontalDialogBaseUnit();
    QList<int> units;
    for (int i = 1; i <= kTabStops; ++i)
        units.append(TabSize * i * 4 / base);
    SetTabStopsInDialogUnits(M_Info, units);
}

QList<qreal> TF_Report::tabStops() const
{
    QList<qreal> out;
    for (const QTextOption::Tab &t : M_Info->document()->defaultTextOption().tabs())
        out.append(t.position);
    return out;
}

void TF_Report::showEvent(QShowEvent *event)
{
    applyTabStops();
    if (!event->spontaneous())
        m_caller.remember(this);
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        // Opened from a tool window, the window manager would leave the keyboard there.
        raise();
        activateWindow();
    }
}

void TF_Report::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        m_caller.giveBack(this);
}

void TF_Report::closeEvent(QCloseEvent *event)
{
    if (AskBeforeClose && !Questions().confirm(QStringLiteral("Close form?"))) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TF_Report::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == M_Info &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_X)) {
            // Claimed before any shortcut, then answered as the key press itself.
            event->accept();
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                ClearWithQuestion();
            return true;
        }
    }
    if (watched == M_Info->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
            QFont f = M_Info->font();
            const int size =
                std::clamp(f.pointSize() + m_notches.add(wheel), kMinFontSize, kMaxFontSize);
            if (size != f.pointSize()) {
                f.setPointSize(size);
                M_Info->setFont(f);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Report::OpenFile()
{
    TFileDialogRequest request;
    request.caption = QStringLiteral("Open file");
    request.filter = QStringLiteral("Text files (*.txt);;Any files (*)");
    request.defaultSuffix = QStringLiteral("txt");
    const QString path = FileDialogs().openFile(this, request);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Questions().error(QStringLiteral("Cannot open ") + path);
        return;
    }
    M_Info->setPlainText(windows1252::decodeAuto(file.readAll()));
}

void TF_Report::SaveAs()
{
    TFileDialogRequest request;
    request.caption = QStringLiteral("Save file");
    request.filter = QStringLiteral("Text files (*.txt);;Any files (*)");
    request.defaultSuffix = QStringLiteral("txt");
    request.start = FilePath.isEmpty() ? Globals().DataFolderPath : FilePath;
    const QString path = AskSaveFileOfType(this, request).path;
    if (path.isEmpty() || !CheckWriteAccess(path, true))
        return;
    QSaveFile file(path);
    QString text = M_Info->toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 ||
        !file.commit())
        Questions().error(QStringLiteral("An error occured while saving to ") + path);
}

void TF_Report::ClearWithQuestion()
{
    if (Questions().confirm(QStringLiteral("Delete text?")))
        Clear();
}
