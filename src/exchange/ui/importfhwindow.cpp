/*
 * Imports Heidelberg-format files (.fh and .rh) into the shared import window, with a box that
 * divides values by ten on import. readFiles passes m_unitStated to the reader for the preview
 * records whose file states its unit. scaledByBox combines that set with the box. Both the
 * preview's first column and prepareImport use it, so the records marked in the preview are the
 * ones the import scales. Ticking the box repaints the preview.
 */
#include "exchange/ui/importfhwindow.h"

#include "base/messagelog.h"
#include "exchange/formaterror.h"
#include "exchange/heidelbergreader.h"
#include "exchange/ui/exchangeglobals.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>

namespace {

bool isHeidelbergName(const QString &upperName)
{
    // Substring tests on the upper-cased name: "A.FH" and "B.RH" show, and so does "C.FHX".
    return upperName.contains(QLatin1String(".FH")) || upperName.contains(QLatin1String(".RH"));
}

} // namespace

TF_ImportFH::TF_ImportFH(QWidget *parent)
    : TImportWindow(
          [] {
              TImportTraits traits{
                  QStringLiteral("Import FH files"),
                  QStringLiteral("FHImport"),
                  QStringLiteral("FHImportImport_DirWidth"),
                  QStringLiteral("Format Heidelberg files|*.fh;*.rh|All files|*.*"),
                  QStringLiteral("Import_FH"),
                  QStringLiteral("Importing records from FH file..."),
                  QStringLiteral("%1 records imported")};
              traits.startWithFirstFilter = true;
              return traits;
          }(),
          parent)
{
    CB_1000s = new QCheckBox(QStringLiteral("Import &values as 1/1000mm"), optionsPanel());
    CB_1000s->setObjectName(QStringLiteral("CB_1000s"));
    optionsPanel()->layout()->addWidget(CB_1000s);
    // The preview's marks depend on the box, so it is repainted whenever the box changes.
    connect(CB_1000s, &QCheckBox::toggled, this, &TImportWindow::repaintPreview);
}

bool TF_ImportFH::fileShown(const QString &upperName, int) const
{
    return isHeidelbergName(upperName);
}

void TF_ImportFH::readFiles(const QStringList &paths, TRecordList &preview, IProgress &progress,
                           QStringList &problems)
{
    const TExchangeSettings settings = CurrentExchangeSettings();
    // Cleared before each read: entries left from an earlier read would point at records that are
    // no longer in the preview.
    m_unitStated.clear();
    for (const QString &path : paths) {
        // The suffix is compared whole, so "C.FHX", which the tree shows by its substring test,
        // becomes ".FHX" and is refused with a problem line.
        const QString suffix = QLatin1Char('.') + QFileInfo(path).suffix().toUpper();
        if (suffix != QLatin1String(".FH") && suffix != QLatin1String(".RH")) {
            problems.append(QFileInfo(path).fileName() +
                            QStringLiteral(": only files ending in .fh or .rh are read here."));
            continue;
        }
        TFormatError error;
        ReadFHFile(path, preview, true, progress, settings, &error, &m_unitStated);
        // What was read before the fault stays in the preview.
        if (error.isError()) {
            AddLogEntry(TLogType::Error, error.text());
            problems.append(error.text());
        }
    }
}

QStringList TF_ImportFH::previewColumns() const
{
    return {QString(),
            QStringLiteral("Keycode"),
            QStringLiteral("Pos"),
            QStringLiteral("Rings"),
            QStringLiteral("Species"),
            QStringLiteral("Location")};
}

QStringList TF_ImportFH::previewTexts(const TRecord &record) const
{
    const TDendroData *data = record.DData();
    // "P" marks a record that the box will scale or whose Precision is set. A record without ring
    // data shows 0 for its position and its ring count.
    return {scaledByBox(record) || record.Precision ? QStringLiteral("P") : QString(),
            record.Keycode,
            QString::number(data ? data->Date() : 0),
            QString::number(data ? data->length() : 0),
            record.Species,
            record.Location};
}

bool TF_ImportFH::scaledByBox(const TRecord &record) const
{
    // A unit the file states wins over the box.
    return CB_1000s->isChecked() && !m_unitStated.contains(&record);
}

void TF_ImportFH::prepareImport(const TRecord &source, TRecord &copy)
{
    // Only the copy that goes into the project is divided; the preview record keeps its values.
    if (scaledByBox(source))
        DivideRecordValuesByTen(&copy);
}
