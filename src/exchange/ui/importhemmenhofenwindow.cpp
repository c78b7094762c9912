/*
 * Imports Hemmenhofen files. Their four suffixes are listed once and serve both to show files in
 * the folder tree and to refuse other files when reading. readFiles reads each selected file into
 * the preview and keeps the series that could be read. Faults go in full to the log and in short
 * to the problems list. The preview uses the shared record columns and texts.
 */
#include "exchange/ui/importhemmenhofenwindow.h"

#include "base/messagelog.h"
#include "exchange/formaterror.h"
#include "exchange/hemmenhofenreader.h"
#include "exchange/ui/exchangeglobals.h"
#include "model/record.h"

#include <QFileInfo>

namespace {

const QStringList &hemmenhofenSuffixes()
{
    // Upper case with the leading dot, because both users compare them against upper-cased names
    // or dotted, upper-cased suffixes.
    static const QStringList suffixes{QStringLiteral(".K"), QStringLiteral(".M"),
                                      QStringLiteral(".REF"), QStringLiteral(".DG")};
    return suffixes;
}

} // namespace

TF_ImportHemmenhofen::TF_ImportHemmenhofen(QWidget *parent)
    : TImportWindow(
          [] {
              TImportTraits traits{
                  QStringLiteral("Import data"),
                  QStringLiteral("HemmenHofenImport"),
                  QStringLiteral("HemmenHofenImportImport_DirWidth"),
                  QStringLiteral("Hemmenhofen files|*.k;*.m;*.ref;*.dg|All files|*.*"),
                  QStringLiteral("Import_Hemmenhofen"),
                  QStringLiteral("Importing records from Hemmenhofen file..."),
                  QStringLiteral("%1 records imported.")};
              traits.title = QStringLiteral("Import Hemmenhofen files");
              traits.contentFormat = QStringLiteral(" Content");
              traits.startWithFirstFilter = true;
              // Rows of several files may share a key code: the second asks.
              traits.keycodesGrowDuringImport = true;
              return traits;
          }(),
          parent)
{
    setObjectName(QStringLiteral("F_ImportHemmenhofen"));
}

bool TF_ImportHemmenhofen::fileShown(const QString &upperName, int) const
{
    // A substring test on the whole name: "A.K2" shows as well, and readFiles then refuses it
    // because ".K2" is not in the list.
    for (const QString &suffix : hemmenhofenSuffixes()) {
        if (upperName.contains(suffix))
            return true;
    }
    return false;
}

void TF_ImportHemmenhofen::readFiles(const QStringList &paths, TRecordList &preview, IProgress &,
                                     QStringList &problems)
{
    const TExchangeSettings settings = CurrentExchangeSettings();
    for (const QString &path : paths) {
        // For "site.ref" this gives ".REF", which the list holds.
        const QString suffix = QLatin1Char('.') + QFileInfo(path).suffix().toUpper();
        if (!hemmenhofenSuffixes().contains(suffix)) {
            problems.append(QFileInfo(path).fileName() +
                            QStringLiteral(": only files ending in .k, .m, .ref or .dg are read "
                                           "here."));
            continue;
        }
        std::vector<TFormatError> faults;
        ReadHemmenhofenFile(path, preview, settings, nullptr, &faults);
        // The series of the file that could be read stay in the preview. The log gets
        // every fault; the window names the first and says how many more there are.
        for (const TFormatError &fault : faults)
            AddLogEntry(TLogType::Error, fault.text());
        if (!faults.empty())
            problems.append(faults.front().text());
        if (faults.size() > 1)
            problems.append(QStringLiteral("%1 more problems of %2 are listed in the message log.")
                                .arg(faults.size() - 1)
                                .arg(QFileInfo(path).fileName()));
    }
}

QStringList TF_ImportHemmenhofen::previewColumns() const
{
    return recordColumns();
}

QStringList TF_ImportHemmenhofen::previewTexts(const TRecord &record) const
{
    return recordTexts(record);
}
