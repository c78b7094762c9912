#include "exchange/ui/importrawwindow.h"

#include "base/questions.h"
#include "base/windows1252.h"
#include "exchange/rawreader.h"
#include "exchange/recordimport.h"
#include "exchange/ui/exchangeglobals.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/windowinterfaces.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

TF_ImportRaw::TF_ImportRaw(QWidget *parent)
    : TImportWindow(
          [] {
              TImportTraits traits{QStringLiteral("Import Data"),
                                   QStringLiteral("RawImport"),
                                   QStringLiteral("RawImportImport_DirWidth"),
                                   QStringLiteral("Text files|*.txt|All files|*.*"),
                                   QStringLiteral("Import_RAW"),
                                   QString(),
                                   QString()};
              traits.title = QStringLiteral("Import raw ASCII files - Load text file or paste "
                                            "data from clipboard");
              traits.updateAllAfterImport = true;
              return traits;
          }(),
          parent)
{
    setObjectName(QStringLiteral("F_ImportRaw"));
    B_Close->setObjectName(QStringLiteral("BB_Cancel"));
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    M_Raw = new QPlainTextEdit(panel);
    M_Raw->setObjectName(QStringLiteral("M_Raw"));
    M_Raw->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_Raw->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(M_Raw, 1);
    layout->addWidget(new QLabel(QStringLiteral("Tips for successful importing"), panel));
    M_Tips = new QPlainTextEdit(panel);
    M_Tips->setObjectName(QStringLiteral("M_Tips"));
    M_Tips->setReadOnly(true);
    M_Tips->setPlainText(QStringLiteral("* Delete any header lines before importing.\n"
                                        "* Ring widths can be integer or floating point values.\n"
                                        "* Use the Search & Replace function to alter formats.\n"
                                        "* Ring widths may be separated by TAB, SPC,\n"
                                        "   semicolon or CR/LF."));
    M_Tips->setMaximumHeight(M_Tips->fontMetrics().lineSpacing() * 6 + 12);
    layout->addWidget(M_Tips);
    replacePreview(panel);
    // Nothing to read, nothing to import.
    BB_Import->setEnabled(false);
    connect(M_Raw, &QPlainTextEdit::textChanged, this,
            [this] { BB_Import->setEnabled(!M_Raw->document()->isEmpty()); });

    PM_Raw = new QMenu(this);
    PM_Raw->setObjectName(QStringLiteral("PM_Raw"));
    auto add = [this](const QString &name, const QString &caption, const QKeySequence &keys) {
        QAction *action = PM_Raw->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        M_Raw->addAction(action);
        return action;
    };
    connect(add(QStringLiteral("PM_Copy"), QStringLiteral("Copy to clipboard"),
                QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, &TF_ImportRaw::CopyToClipboard);
    connect(add(QStringLiteral("PM_Paste"), QStringLiteral("Paste from clipboard"),
                QKeySequence(Qt::CTRL | Qt::Key_V)),
            &QAction::triggered, this, &TF_ImportRaw::PasteFromClipboard);
    connect(add(QStringLiteral("PM_SearchReplace"), QStringLiteral("&Search && replace"),
                QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &TF_ImportRaw::SearchAndReplace);
    connect(add(QStringLiteral("PM_SelectAll"), QStringLiteral("Select all"),
                QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, M_Raw, &QPlainTextEdit::selectAll);
    connect(add(QStringLiteral("PM_Clear"), QStringLiteral("Clear "), QKeySequence()),
            &QAction::triggered, this, &TF_ImportRaw::ClearText);
    connect(M_Raw, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PM_Raw->popup(M_Raw->viewport()->mapToGlobal(pos)); });
}

void TF_ImportRaw::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        M_Raw->clear();
    }
    TImportWindow::showEvent(event);
}

bool TF_ImportRaw::fileShown(const QString &upperName, int) const
{
    return upperName.contains(QLatin1String(".TXT"));
}

void TF_ImportRaw::readFiles(const QStringList &paths, TRecordList &, IProgress &,
                             QStringList &problems)
{
    const QString path = oneFileOf(paths);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problems.append(QFileInfo(path).fileName() + QStringLiteral(": the file cannot be read."));
        return;
    }
    M_Raw->setPlainText(windows1252::decodeAuto(file.readAll()));
}

void TF_ImportRaw::CopyToClipboard()
{
    QString selected = M_Raw->textCursor().selectedText();
    if (!selected.isEmpty())
        QApplication::clipboard()->setText(
            selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void TF_ImportRaw::PasteFromClipboard()
{
    // The clipboard's text replaces the whole text.
    M_Raw->setPlainText(QApplication::clipboard()->text());
}

void TF_ImportRaw::ClearText()
{
    if (Questions().confirm(QStringLiteral("Clear text?")))
        M_Raw->clear();
}

bool TF_ImportRaw::selectNext(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QTextCursor found = M_Raw->document()->find(text, M_Raw->textCursor().selectionEnd(),
                                                      QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return false;
    M_Raw->setTextCursor(found);
    return true;
}

bool TF_ImportRaw::FindNext(const QString &text)
{
    if (selectNext(text))
        return true;
    Questions().error(QStringLiteral("Could not find \"%1\"").arg(text));
    return false;
}

bool TF_ImportRaw::ReplaceNext(const QString &text, const QString &replacement)
{
    if (!selectNext(text))
        return false;
    // The replacement stays selected, so the next search starts after it.
    QTextCursor cursor = M_Raw->textCursor();
    const int start = cursor.selectionStart();
    cursor.insertText(replacement);
    cursor.setPosition(start);
    cursor.setPosition(start + int(replacement.size()), QTextCursor::KeepAnchor);
    M_Raw->setTextCursor(cursor);
    return true;
}

int TF_ImportRaw::ReplaceAll(const QString &text, const QString &replacement)
{
    int count = 0;
    QTextCursor edit = M_Raw->textCursor();
    edit.beginEditBlock();
    while (ReplaceNext(text, replacement))
        ++count;
    edit.endEditBlock();
    return count;
}

void TF_ImportRaw::SearchAndReplace()
{
    M_Raw->moveCursor(QTextCursor::Start);
    if (!m_replaceDialog) {
        m_replaceDialog = new QDialog(this);
        m_replaceDialog->setObjectName(QStringLiteral("RD_Raw"));
        m_replaceDialog->setWindowTitle(QStringLiteral("Replace"));
        auto *form = new QFormLayout(m_replaceDialog);
        auto *find = new QLineEdit(m_replaceDialog);
        find->setObjectName(QStringLiteral("E_Find"));
        auto *replace = new QLineEdit(m_replaceDialog);
        replace->setObjectName(QStringLiteral("E_Replace"));
        form->addRow(QStringLiteral("Find what:"), find);
        form->addRow(QStringLiteral("Replace with:"), replace);
        auto *buttons = new QHBoxLayout;
        auto button = [&](const QString &name, const QString &caption) {
            auto *b = new QPushButton(caption, m_replaceDialog);
            b->setObjectName(name);
            b->setAutoDefault(false);
            buttons->addWidget(b);
            return b;
        };
        connect(button(QStringLiteral("B_FindNext"), QStringLiteral("&Find Next")),
                &QPushButton::clicked, this, [this, find] { FindNext(find->text()); });
        connect(button(QStringLiteral("B_Replace"), QStringLiteral("&Replace")),
                &QPushButton::clicked, this, [this, find, replace] {
                    if (!ReplaceNext(find->text(), replace->text()))
                        Questions().error(
                            QStringLiteral("Could not find \"%1\"").arg(find->text()));
                });
        connect(button(QStringLiteral("B_ReplaceAll"), QStringLiteral("Replace &All")),
                &QPushButton::clicked, this, [this, find, replace] {
                    if (ReplaceAll(find->text(), replace->text()) == 0)
                        Questions().error(
                            QStringLiteral("Could not find \"%1\"").arg(find->text()));
                });
        connect(button(QStringLiteral("B_CloseReplace"), QStringLiteral("Close")),
                &QPushButton::clicked, m_replaceDialog, &QDialog::hide);
        form->addRow(buttons);
    }
    m_replaceDialog->show();
    m_replaceDialog->raise();
    m_replaceDialog->activateWindow();
}

TRecordImportResult TF_ImportRaw::importRecords(IProjectWindow &target, const QString &path,
                                                const std::function<bool()> &targetAlive)
{
    TRecordImportResult result;
    TTreeNode *insertion = target.Project()->Tree().GetInsertionPoint();
    auto record = std::make_unique<TRecord>();
    record->Keycode = QStringLiteral("RAW Import");
    QStringList problems;
    if (!ReadRawValues(record.get(), M_Raw->toPlainText(), &problems)) {
        // Nothing is imported rather than rings in the wrong years.
        Questions().error(QStringLiteral("Nothing was imported:\r\n") +
                          problems.join(QStringLiteral("\r\n")));
        return result;
    }
    record->GUID = NewGUIDString();
    record->Header.append(traits().headerKey + QLatin1Char('=') + path);
    RecalcStatistics(record.get());
    TRecord *added = record.get();
    target.AddItem(insertion, std::move(record), true);
    result.imported = 1;
    result.earliest = added;
    target.projectChanged();
    target.MakeVisible(added);
    if (RecordEditorOpener() &&
        Questions().confirm(QStringLiteral("Data successfully imported!\r\nEdit header?")) &&
        targetAlive())
        RecordEditorOpener()(*added, &target, TRecordEditorMode::Whole);
    return result;
}
