#include "exchange/ui/exportwindow.h"

#include "base/numeric.h"
#include "base/questions.h"
#include "base/windows1252.h"
#include "model/globals.h"
#include "model/record.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/besiderecordtree.h"
#include "widgets/dialogparent.h"
#include "widgets/filedialogs.h"
#include "widgets/memofontwheel.h"
#include "widgets/recordlistactions.h"
#include "widgets/recordlistview.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// A tool window of the main window: records are dragged into it from a project's record
// tree, so a press in the tree must not send it behind the main window.
TExportWindow::TExportWindow(const QString &prefix, const QString &textBoxName, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_prefix(prefix)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);

    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *settings = new QGroupBox(QStringLiteral("Export Settings"), left);
    settings->setObjectName(QStringLiteral("CP_Settings"));
    m_settingsLayout = new QVBoxLayout(settings);
    CB_ExportDynMeanContent =
        new QCheckBox(QStringLiteral("Export &Dynamic mean value members"), settings);
    CB_ExportDynMeanContent->setObjectName(QStringLiteral("CB_ExportDynMeanContent"));
    m_settingsLayout->addWidget(CB_ExportDynMeanContent);
    leftLayout->addWidget(settings);

    auto *recordsBox = new QGroupBox(QStringLiteral("Selected records"), left);
    recordsBox->setObjectName(QStringLiteral("CP_Records"));
    auto *recordsLayout = new QVBoxLayout(recordsBox);
    VST_Records = new TRecordListView(recordsBox);
    VST_Records->setContextMenuPolicy(Qt::ActionsContextMenu);
    recordsLayout->addWidget(VST_Records);
    leftLayout->addWidget(recordsBox, 1);

    TextBox = new QPlainTextEdit(splitter);
    TextBox->setObjectName(textBoxName);
    TextBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    new TMemoFontWheel(TextBox);
    splitter->setStretchFactor(1, 1);

    L_Problems = new QLabel(this);
    L_Problems->setObjectName(QStringLiteral("L_Problems"));
    L_Problems->setWordWrap(true);
    L_Problems->hide();
    layout->addWidget(L_Problems);

    auto *buttons = new QHBoxLayout;
    B_Save = new QPushButton(QStringLiteral("&Save"), this);
    B_Save->setObjectName(QStringLiteral("B_Save"));
    B_Cancel = new QPushButton(QStringLiteral("&Close"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    buttons->addStretch();
    buttons->addWidget(B_Save);
    buttons->addSpacing(20);
    buttons->addWidget(B_Cancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Select All, removal and the record search; a removal rebuilds through recordsChanged.
    m_listActions = TRecordListActions::forProject(
        VST_Records, [this] { return m_projectSource ? m_projectSource() : nullptr; });
    A_SelectAll = m_listActions->A_SelectAll;
    A_Delete = m_listActions->A_Delete;
    A_FindRecords = m_listActions->A_FindRecords;

    // The drop takes a dynamic mean's members as this window's box says, not as the
    // global drop setting does.
    VST_Records->setDropOptionsSource([this] {
        TRecordDropOptions options = TRecordDropOptions::fromSettings();
        options.getDynMeanContent = CB_ExportDynMeanContent->isChecked();
        return options;
    });
    connect(VST_Records, &TRecordListView::recordsChanged, this, &TExportWindow::BuildText);
    connect(TextBox, &QPlainTextEdit::textChanged, this,
            [this] { B_Save->setEnabled(!TextBox->document()->isEmpty()); });
    connect(B_Save, &QPushButton::clicked, this, [this] { Save(); });
    connect(B_Cancel, &QPushButton::clicked, this, &QWidget::close);

    const QString fixedFont = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont font(fixedFont.isEmpty() ? QStringLiteral("DejaVu Sans Mono") : fixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    TextBox->setFont(font);

    B_Save->setEnabled(false);
    resize(800, 520);
}

TExportWindow::~TExportWindow() = default;

void TExportWindow::rebuildOn(QCheckBox *box)
{
    connect(box, &QCheckBox::toggled, this, &TExportWindow::BuildText);
}

void TExportWindow::setProjectSource(std::function<IProjectWindow *()> source)
{
    m_projectSource = std::move(source);
}

void TExportWindow::BuildText()
{
    TextBox->clear();
    QStringList problems;
    QList<int> starts;
    const QList<TRecord *> records = VST_Records->records();
    const QStringList lines = writeLines(records, &problems, &starts);
    m_builtLines = lines;
    m_lineKeycodes.clear();
    for (int r = 0; r < records.size(); ++r) {
        const int end = r + 1 < starts.size() ? starts[r + 1] : int(lines.size());
        while (m_lineKeycodes.size() < end)
            m_lineKeycodes.append(records[r]->Keycode);
    }
    if (!lines.isEmpty())
        TextBox->setPlainText(lines.join(QLatin1Char('\n')));
    L_Problems->setText(problems.join(QLatin1Char('\n')));
    L_Problems->setVisible(!problems.isEmpty());
    B_Save->setEnabled(!TextBox->document()->isEmpty());
    m_listActions->update();
}

namespace {

// The entries of a warning, one a line; a long list ends with how many more there are.
QString listedEntries(const QStringList &found)
{
    constexpr int Listed = 15;
    QStringList listed = found.mid(0, Listed);
    if (found.size() > Listed)
        listed.append(QStringLiteral("... and %1 more").arg(found.size() - Listed));
    return listed.join(QStringLiteral("\r\n"));
}

} // namespace

bool TExportWindow::acceptUnencodable()
{
    const QStringList lines = TextBox->toPlainText().split(QLatin1Char('\n'));
    QStringList found;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        for (int c = 0; c < line.size(); ++c) {
            if (windows1252::canEncode(line[c]))
                continue;
            // A character beyond the 16-bit range comes as two halves.
            const int width = line[c].isHighSurrogate() && c + 1 < line.size() ? 2 : 1;
            // Lines edited by hand have no record; they are named by their number.
            const qsizetype built = m_builtLines.indexOf(line);
            const QString owner =
                built >= 0 ? m_lineKeycodes.value(built) : QStringLiteral("line %1").arg(i + 1);
            const QString entry =
                QStringLiteral("%1: %2 (%3)").arg(owner, fieldAt(line, c), line.mid(c, width));
            if (!found.contains(entry))
                found.append(entry);
            c += width - 1;
        }
    }
    if (found.isEmpty())
        return true;
    const TDialogCaller caller(this);
    return Questions().confirm(
        QStringLiteral("The file is written in the Windows-1252 character set, which cannot "
                       "hold these characters; each would be written as \"?\":\r\n") +
        listedEntries(found) + QStringLiteral("\r\nSave anyway?"));
}

bool TExportWindow::acceptRounding()
{
    QStringList found;
    for (const TRecord *record : VST_Records->records()) {
        if (!record->Precision || writesThousandths(*record))
            continue;
        // The first value that loses its last digit shows what happens to the series.
        for (const double v : record->DData()->Data.values()) {
            const long long written = roundHalfEven(v);
            if (std::abs(v - double(written)) < 0.001)
                continue;
            found.append(
                QStringLiteral("%1 (%2 as %3)")
                    .arg(record->Keycode, QString::number(v, 'f', 1), QString::number(written)));
            break;
        }
    }
    if (found.isEmpty())
        return true;
    QString message = QStringLiteral("The file is written in 1/100 mm; these series were read in "
                                     "1/1000 mm, and each of their values would be rounded:\r\n") +
                      listedEntries(found);
    if (const QCheckBox *box = thousandthsBox())
        message += QStringLiteral("\r\nTick \"%1\" to keep them whole.")
                       .arg(QString(box->text()).remove(QLatin1Char('&')));
    const TDialogCaller caller(this);
    return Questions().confirm(message + QStringLiteral("\r\nSave anyway?"));
}

bool TExportWindow::Save()
{
    if (!acceptUnencodable() || !acceptRounding())
        return false;
    TFileDialogRequest request;
    request.start = m_lastPath;
    request.filter = fileFilter();
    request.defaultSuffix = defaultSuffix();
    // Existing files get the program's own question (append, overwrite or cancel).
    request.confirmOverwrite = false;
    const QString path = FileDialogs().saveFile(this, request);
    if (path.isEmpty())
        return false;
    m_lastPath = QFileInfo(path).absolutePath();
    const bool exists = QFileInfo::exists(path);
    if (!CheckWriteAccess(path, true))
        return false;
    bool append = false;
    if (exists) {
        TYesNoDaRequest question;
        question.message = existsMessage(path);
        question.b1Caption = QStringLiteral("Append");
        question.b2Caption = QStringLiteral("Overwrite");
        question.b3Caption = QStringLiteral("Cancel");
        const TModalResult answer = Questions().yesNoDa(question).result;
        if (answer == TModalResult::Yes)
            append = true;
        else if (answer != TModalResult::No)
            return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = writeFile(path, append);
    QApplication::restoreOverrideCursor();
    if (!written)
        return false;
    close();
    return true;
}

bool TExportWindow::writeFile(const QString &path, bool append)
{
    QStringList lines;
    if (append) {
        QFile existing(path);
        if (!existing.open(QIODevice::ReadOnly)) {
            Questions().error(QStringLiteral("Could not read the file ") + path);
            return false;
        }
        QString present = windows1252::decodeAuto(existing.readAll());
        present.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        present.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (present.endsWith(QLatin1Char('\n')))
            present.chop(1);
        if (!present.isEmpty())
            lines = present.split(QLatin1Char('\n'));
    }
    lines += TextBox->toPlainText().split(QLatin1Char('\n'));
    // A save that fails half-way leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Questions().error(QStringLiteral("Could not write the file ") + path);
        return false;
    }
    file.write(windows1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    if (!file.commit()) {
        Questions().error(QStringLiteral("Could not write the file ") + path);
        return false;
    }
    return true;
}

void TExportWindow::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBoundsBesideTree(this, store, m_prefix,
                               m_projectSource ? m_projectSource() : nullptr);
    m_lastPath = store.ReadString(m_prefix + QStringLiteral("_LastPath"), GetDataFolder());
    CB_ExportDynMeanContent->setChecked(
        store.ReadBool(m_prefix + QStringLiteral("ExportDynMeanContent"), false));
    readOptions(store);
    store.CloseKey();
}

void TExportWindow::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, m_prefix);
    store.WriteString(m_prefix + QStringLiteral("_LastPath"), m_lastPath);
    store.WriteBool(m_prefix + QStringLiteral("ExportDynMeanContent"),
                    CB_ExportDynMeanContent->isChecked());
    writeOptions(store);
    store.CloseKey();
    store.Flush();
}

void TExportWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    readSettings();
    B_Save->setEnabled(false);
    BuildText();
}

void TExportWindow::closeEvent(QCloseEvent *event)
{
    if (m_settingsRead)
        writeSettings();
    TextBox->clear();
    event->accept();
}
