#include "exchange/ui/importtucsonwindow.h"

#include "base/messagelog.h"
#include "base/windows1252.h"
#include "exchange/formaterror.h"
#include "exchange/tucsonreader.h"
#include "exchange/ui/exchangeglobals.h"
#include "model/record.h"
#include "storage/extregistry.h"
#include "widgets/textviewer.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

TF_ImportTucson::TF_ImportTucson(QWidget *parent)
    : TImportWindow(
          [] {
              TImportTraits traits{
                  QStringLiteral("Import Tucson files"),
                  QStringLiteral("TucsonImport"),
                  QStringLiteral("TucsonImport_DirWidth"),
                  QStringLiteral("Tucson files|*.rwl|Tucson chrono files|*.crn|All files|*.*"),
                  QStringLiteral("Import_Tucson"),
                  QStringLiteral("Importing records from Tucson file..."),
                  QStringLiteral("%1 records imported.")};
              // Room for the header options beside a fair folder panel.
              traits.defaultSize = QSize(840, 520);
              traits.readLastFileOnOpen = true;
              return traits;
          }(),
          parent)
{
    GB_Header = new QGroupBox(QStringLiteral("Header"), optionsPanel());
    GB_Header->setObjectName(QStringLiteral("GB_Header"));
    auto *header = new QHBoxLayout(GB_Header);
    CB_UseHeader = new QCheckBox(QStringLiteral("Use &header"), GB_Header);
    CB_UseHeader->setObjectName(QStringLiteral("CB_UseHeader"));
    SE_IgnoreLines = new QSpinBox(GB_Header);
    SE_IgnoreLines->setObjectName(QStringLiteral("SE_IgnoreLines"));
    SE_IgnoreLines->setRange(0, 20);
    SE_IgnoreLines->setValue(3);
    BB_ViewFile = new QPushButton(QStringLiteral("&View file"), GB_Header);
    BB_ViewFile->setObjectName(QStringLiteral("BB_ViewFile"));
    header->addWidget(CB_UseHeader);
    header->addWidget(SE_IgnoreLines);
    header->addWidget(new QLabel(QStringLiteral("header lines"), GB_Header));
    header->addWidget(BB_ViewFile);
    CB_ForceChrono = new QCheckBox(QStringLiteral("&Force Chrono"), optionsPanel());
    CB_ForceChrono->setObjectName(QStringLiteral("CB_ForceChrono"));
    CB_ForceChrono->setToolTip(
        QStringLiteral("Enable this option if automatic chrono detection fails and one CRN file "
                       "is imported as many chunks "));
    CB_BCSeries = new QCheckBox(QStringLiteral("BC &Series"), optionsPanel());
    CB_BCSeries->setObjectName(QStringLiteral("CB_BCSeries"));
    CB_BCSeries->setToolTip(QStringLiteral("Use on series that are dated BC (only 5 keycode "
                                           "chars, date offset is 5 characters)"));
    optionsPanel()->layout()->addWidget(GB_Header);
    optionsPanel()->layout()->addWidget(CB_ForceChrono);
    optionsPanel()->layout()->addWidget(CB_BCSeries);

    m_skippedNotice = new QWidget(this);
    auto *notice = new QHBoxLayout(m_skippedNotice);
    notice->setContentsMargins(0, 0, 0, 0);
    L_SkippedRings = new QLabel(m_skippedNotice);
    L_SkippedRings->setObjectName(QStringLiteral("L_SkippedRings"));
    L_SkippedRings->setWordWrap(true);
    L_SkippedRings->setStyleSheet(QStringLiteral("color: #a00000"));
    BB_ReadSkipped = new QPushButton(QStringLiteral("&Read them"), m_skippedNotice);
    BB_ReadSkipped->setObjectName(QStringLiteral("BB_ReadSkipped"));
    notice->addWidget(L_SkippedRings, 1);
    notice->addWidget(BB_ReadSkipped);
    m_skippedNotice->hide();
    addUnderPreview(m_skippedNotice);
    connect(BB_ReadSkipped, &QPushButton::clicked, this, &TF_ImportTucson::BB_ReadSkippedClick);

    // Every option changes what the file gives: the preview is read again.
    for (QCheckBox *box : {CB_UseHeader, CB_ForceChrono, CB_BCSeries})
        connect(box, &QCheckBox::toggled, this, &TImportWindow::VETChange);
    connect(SE_IgnoreLines, &QSpinBox::valueChanged, this, &TImportWindow::VETChange);
    connect(BB_ViewFile, &QPushButton::clicked, this, &TF_ImportTucson::BB_ViewFileClick);
}

bool TF_ImportTucson::fileShown(const QString &upperName, int filterIndex) const
{
    switch (filterIndex) {
    case 1:
        return upperName.contains(QLatin1String(".CRN"));
    case 2:
        return upperName.contains(QLatin1String(".TXT"));
    default:
        return upperName.contains(QLatin1String(".RWL"));
    }
}

void TF_ImportTucson::readFiles(const QStringList &paths, TRecordList &preview, IProgress &progress,
                                QStringList &problems)
{
    m_skippedNotice->hide();
    m_firstRingLine = -1;
    const QString path = oneFileOf(paths);
    if (path.isEmpty())
        return;
    TTucsonReadOptions options;
    options.BC = CB_BCSeries->isChecked();
    options.ForceChronology = CB_ForceChrono->isChecked();
    options.UseHeader = CB_UseHeader->isChecked();
    options.SkipLines = SE_IgnoreLines->value();
    // The preview shows a few facts of each series: the records hold their values alone,
    // not the nine other per-ring lists (ten times the memory, and the time to fill it);
    // the import completes those it takes.
    options.ValuesOnly = true;
    TFormatError error;
    // The options skip head lines whether the file has them or not.
    TTucsonSkippedRings skipped;
    // The preview shows no statistics: the import computes them for what it takes.
    ReadTucsonFile(path, &preview, progress, options, CurrentExchangeSettings(), &error, &skipped);
    // What was read before a fault stays in the preview.
    if (error.isError()) {
        AddLogEntry(TLogType::Error, error.text());
        problems.append(error.text());
    }
    if (skipped.ringLines > 0) {
        m_firstRingLine = skipped.firstRingLine;
        L_SkippedRings->setText(
            QStringLiteral("%1 of the %2 lines skipped as header look like ring lines (%3, %4 to "
                           "%5) and are not in the preview.")
                .arg(skipped.ringLines)
                .arg(skipped.skipped)
                .arg(skipped.id)
                .arg(skipped.firstYear)
                .arg(skipped.lastYear));
        m_skippedNotice->show();
    }
}

void TF_ImportTucson::BB_ReadSkippedClick()
{
    if (m_firstRingLine >= 0)
        SE_IgnoreLines->setValue(m_firstRingLine); // reads the preview again
}

QStringList TF_ImportTucson::previewColumns() const
{
    return QStringList{QStringLiteral("P")} + recordColumns();
}

QStringList TF_ImportTucson::previewTexts(const TRecord &record) const
{
    return QStringList{record.Precision ? QStringLiteral("P") : QString()} + recordTexts(record);
}

void TF_ImportTucson::readOptions(TExtRegistry &store)
{
    CB_BCSeries->setChecked(store.ReadBool(QStringLiteral("TucsonImport_BCSeries"), false));
    CB_ForceChrono->setChecked(store.ReadBool(QStringLiteral("TucsonImport_ForceChrono"), false));
}

void TF_ImportTucson::writeOptions(TExtRegistry &store)
{
    store.WriteBool(QStringLiteral("TucsonImport_BCSeries"), CB_BCSeries->isChecked());
    store.WriteBool(QStringLiteral("TucsonImport_ForceChrono"), CB_ForceChrono->isChecked());
}

void TF_ImportTucson::BB_ViewFileClick()
{
    const QString path = selectedPath();
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    auto *viewer = new TF_Report(this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setObjectName(QStringLiteral("TucsonFileViewer"));
    viewer->M_Info->setPlainText(windows1252::decodeAuto(file.readAll()));
    viewer->FilePath = path;
    viewer->AskBeforeClose = false;
    viewer->show();
}
