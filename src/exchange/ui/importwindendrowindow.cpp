#include "exchange/ui/importwindendrowindow.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "exchange/formaterror.h"
#include "exchange/recordimport.h"
#include "exchange/ui/exchangeglobals.h"
#include "exchange/windendroreader.h"
#include "model/record.h"

#include <QCheckBox>
#include <QLayout>

namespace {

const QString WinDendroTemplateKeycode =
    QStringLiteral("WINDENDRO IMPORT DO NOT CHANGE THIS FIELD");

} // namespace

TF_ImportWinDendro::TF_ImportWinDendro(QWidget *parent)
    : TImportWindow(
          [] {
              TImportTraits traits{QStringLiteral("Import data"),
                                   QStringLiteral("WDImport"),
                                   QStringLiteral("WDImportImport_DirWidth"),
                                   QStringLiteral("WinDendro® files|*.txt|All files|*.*"),
                                   QStringLiteral("Import_WinDendro"),
                                   QStringLiteral("Importing records from WinDendro file..."),
                                   QStringLiteral("%1 records imported.")};
              traits.title = QStringLiteral("Import WinDendro® files");
              traits.updateAllAfterImport = true;
              return traits;
          }(),
          parent),
      m_template(std::make_unique<TRecord>())
{
    setObjectName(QStringLiteral("F_ImportWinDendro"));
    CB_EditHeader = new QCheckBox(QStringLiteral("&Edit header"), optionsPanel());
    CB_EditHeader->setObjectName(QStringLiteral("CB_EditHeader"));
    optionsPanel()->layout()->addWidget(CB_EditHeader);
}

TF_ImportWinDendro::~TF_ImportWinDendro() = default;

void TF_ImportWinDendro::showEvent(QShowEvent *event)
{
    // Header editing needs the record editor.
    CB_EditHeader->setEnabled(bool(RecordEditorOpener()));
    if (!CB_EditHeader->isEnabled())
        CB_EditHeader->setChecked(false);
    TImportWindow::showEvent(event);
}

bool TF_ImportWinDendro::fileShown(const QString &, int) const
{
    // WinDendro exports carry many names: every file is offered.
    return true;
}

void TF_ImportWinDendro::readFiles(const QStringList &paths, TRecordList &preview, IProgress &,
                                   QStringList &problems)
{
    m_numbers.clear();
    const QString path = oneFileOf(paths);
    if (path.isEmpty())
        return;
    std::vector<int> numbers;
    TFormatError error;
    const size_t before = preview.size();
    ReadWinDendroFile(path, preview, &numbers, CurrentExchangeSettings(), &error);
    for (size_t i = before; i < preview.size(); ++i)
        m_numbers.insert(preview[i].get(), numbers[i - before]);
    if (error.isError()) {
        AddLogEntry(TLogType::Error, error.text());
        problems.append(error.text());
    }
}

QStringList TF_ImportWinDendro::previewColumns() const
{
    return {QStringLiteral("Series"), QStringLiteral("Rings")};
}

QStringList TF_ImportWinDendro::previewTexts(const TRecord &record) const
{
    return {record.Keycode, QString::number(record.DData()->length())};
}

void TF_ImportWinDendro::prepareImport(const TRecord &, TRecord &copy)
{
    if (!m_withTemplate)
        return;
    if (copy.Location.isEmpty())
        copy.Location = m_template->Location;
    if (copy.Species.isEmpty())
        copy.Species = m_template->Species;
    copy.DData()->Pith = m_template->DData()->Pith;
    copy.Header += m_template->Header;
}

QString TF_ImportWinDendro::importHeaderLine(const TRecord &source, const QString &path) const
{
    return TImportWindow::importHeaderLine(source, path) + QStringLiteral(" Index ") +
           QString::number(m_numbers.value(&source));
}

TRecordImportResult TF_ImportWinDendro::importRecords(IProjectWindow &target, const QString &path,
                                                      const std::function<bool()> &targetAlive)
{
    // The template is edited before every import, as the series get it.
    m_withTemplate = CB_EditHeader->isChecked() && RecordEditorOpener();
    if (m_withTemplate) {
        m_template->Keycode = WinDendroTemplateKeycode;
        RecordEditorOpener()(*m_template, &target, TRecordEditorMode::HeaderOnly);
        if (!targetAlive())
            return {};
    }
    TRecordImportResult result = TImportWindow::importRecords(target, path, targetAlive);
    // The imported series leave the list: it is read again from the file.
    result.readAgain = true;
    return result;
}
