#include "widgets/textviewer.h"

#include "base/questions.h"
#include "base/windows1252.h"
#include "model/globals.h"
#include "storage/datafolder.h"
#include "widgets/altletters.h"
#include "widgets/filedialogs.h"
#include "widgets/windowhelpers.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSlider>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kTabStops = 15;
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 127;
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
    connect(TB_TabSize, &QSlider::valueChanged, this, [this](int v) {
        TabSize = v;
        applyTabStops();
    });

    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);

    auto *bottom = new QHBoxLayout;
    auto *tabSize = new QLabel(QStringLiteral("&Tab size"), this);
    tabSize->setBuddy(TB_TabSize);
    bottom->addWidget(tabSize);
    bottom->addWidget(TB_TabSize, 1);
    bottom->addStretch(1);
    bottom->addWidget(B_Close);
    bottom->addStretch(2);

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
    // Stop i lies i tab widths in: the track bar's position in pixels per stop.
    QTextOption option = M_Info->document()->defaultTextOption();
    QList<QTextOption::Tab> tabs;
    for (int i = 1; i <= kTabStops; ++i)
        tabs.append(QTextOption::Tab(qreal(TabSize) * i, QTextOption::LeftTab));
    option.setTabs(tabs);
    M_Info->document()->setDefaultTextOption(option);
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
    QDialog::showEvent(event);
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
