/*
 * Imports one CATRAS file at a time into a project window through the shared import window.
 * readFiles reads the single selected file into a one-record preview, and a failed read goes to
 * the log and the problems list. importRecords does not copy that preview: it reads the same path
 * again and imports the fresh record with ImportIntoWindow. After a successful import it rebuilds
 * the preview. The duplicate answer kept in m_remembered is handed to every import, so "apply to
 * all" lasts across the imports of this window.
 */
#include "exchange/ui/importcatraswindow.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "exchange/catrasreader.h"
#include "exchange/formaterror.h"
#include "exchange/recordimport.h"
#include "exchange/ui/exchangeglobals.h"
#include "exchange/ui/importintowindow.h"
#include "model/record.h"

#include <QFileInfo>

TF_ImportCatras::TF_ImportCatras(QWidget *parent)
    : TImportWindow(
          [] {
              // The traits are built in a lambda so the base constructor receives them complete.
              // The two empty strings leave those traits blank, and the fields after the braces
              // are set by name.
              TImportTraits traits{QStringLiteral("Import data"),
                                   QStringLiteral("CatrasImport"),
                                   QStringLiteral("CatrasImport_DirWidth"),
                                   QStringLiteral("Catras files|*.cat|All files|*.*"),
                                   QStringLiteral("Import_Catras"),
                                   QString(),
                                   QString()};
              traits.title = QStringLiteral("Import Catras files");
              traits.checkBoxes = false;
              traits.updateAllAfterImport = true;
              return traits;
          }(),
          parent)
{
    setObjectName(QStringLiteral("F_ImportCatras"));
}

bool TF_ImportCatras::fileShown(const QString &upperName, int) const
{
    // A substring test on the upper-cased name, so "A.cat" and "A.CAT" both show, and so does
    // "A.CAT.OLD".
    return upperName.contains(QLatin1String(".CAT"));
}

void TF_ImportCatras::readFiles(const QStringList &paths, TRecordList &preview, IProgress &,
                                QStringList &problems)
{
    // An empty path leaves the preview empty, with no problem reported.
    const QString path = oneFileOf(paths);
    if (path.isEmpty())
        return;
    auto record = std::make_unique<TRecord>();
    TFormatError error;
    // A nonzero return is a failed read; the partly filled record is dropped with its unique_ptr
    // and nothing enters the preview.
    if (ReadCatrasFile(record.get(), path, CurrentExchangeSettings(), &error) != 0) {
        AddLogEntry(TLogType::Error, error.text());
        problems.append(error.text());
        return;
    }
    preview.push_back(std::move(record));
}

QStringList TF_ImportCatras::previewColumns() const
{
    return recordColumns();
}

QStringList TF_ImportCatras::previewTexts(const TRecord &record) const
{
    return recordTexts(record);
}

TRecordImportResult TF_ImportCatras::importRecords(IProjectWindow &target, const QString &path,
                                                   const std::function<bool()> &)
{
    TRecordImportResult result;
    // With nothing in the preview (no file or a failed read), nothing is read or imported and the
    // default result is returned.
    if (previewRecords().empty())
        return result;
    // The file is read again: what is imported is what the file holds now.
    auto record = std::make_unique<TRecord>();
    TFormatError error;
    if (ReadCatrasFile(record.get(), path, CurrentExchangeSettings(), &error) != 0) {
        Questions().error(error.text());
        return result;
    }
    TRecordImport import;
    import.path = path;
    import.headerKey = traits().headerKey;
    import.remembered = &m_remembered;
    // A single record gets no progress window.
    TSilentProgress noProgress;
    result = ImportIntoWindow(target, {record.get()}, import, noProgress);
    // Skip and Cancel both leave the preview as it is.
    result.readAgain = false;
    // The preview is cleared and rebuilt by fillPreview only when records actually came in.
    if (result.imported > 0) {
        previewList().clear();
        fillPreview();
    }
    return result;
}
