#include "exchange/ui/importvdaqwindow.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "exchange/formaterror.h"
#include "exchange/recordimport.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importintowindow.h"
#include "exchange/ui/problemslabel.h"
#include "model/record.h"
#include "model/windowinterfaces.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

const TImportWindowValues &vdaqWindowValues()
{
    static const TImportWindowValues values{QStringLiteral("VDAQImport"),
                                            QStringLiteral("VDAQImportImport_DirWidth")};
    return values;
}

constexpr int VdaqSeriesRole = Qt::UserRole + 1;

QLabel *vdaqCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Shown modally by the main window's import action, freed when closed.
TF_ImportVDAQ::TF_ImportVDAQ(QWidget *parent)
    : TFolderImportWindow(
          vdaqWindowValues(), QStringLiteral("VIASDAQ measurement files|*.vdaq|All files|*.*"),
          [](const QString &upperName) { return upperName.contains(QLatin1String(".VDAQ")); },
          parent)
{
    setWindowTitle(QStringLiteral("Import VIASDAQ files"));
    auto *right = new QSplitter(Qt::Vertical, splitter());
    auto *top = new QWidget(right);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(vdaqCaption(QStringLiteral("Project description"), top));
    M_Description = new QPlainTextEdit(top);
    M_Description->setObjectName(QStringLiteral("M_Description"));
    M_Description->setReadOnly(true);
    M_Description->setMaximumHeight(80);
    topLayout->addWidget(M_Description);
    topLayout->addWidget(vdaqCaption(QStringLiteral("Contents"), top));
    VSTP = new QTreeWidget(top);
    VSTP->setObjectName(QStringLiteral("VSTP"));
    VSTP->setRootIsDecorated(false);
    VSTP->setUniformRowHeights(true);
    VSTP->setHeaderLabels({QStringLiteral("Series"), QStringLiteral("Rings")});
    VSTP->header()->resizeSection(0, 200);
    topLayout->addWidget(VSTP, 1);
    L_Problems = NewProblemsLabel(top);
    topLayout->addWidget(L_Problems);

    auto *bottom = new QWidget(right);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(vdaqCaption(QStringLiteral("Image"), bottom));
    SC = new QScrollArea(bottom);
    SC->setObjectName(QStringLiteral("SC"));
    Img = new QLabel;
    Img->setObjectName(QStringLiteral("Img"));
    Img->setCursor(Qt::OpenHandCursor);
    Img->installEventFilter(this);
    SC->setWidget(Img);
    SC->setAlignment(Qt::AlignCenter);
    bottomLayout->addWidget(SC, 1);
    I_NoIMage = new QLabel(bottom);
    I_NoIMage->setObjectName(QStringLiteral("I_NoIMage"));
    I_NoIMage->setAlignment(Qt::AlignCenter);
    I_NoIMage->setPixmap(QIcon::fromTheme(QStringLiteral("image-missing"),
                                          style()->standardIcon(QStyle::SP_MessageBoxInformation))
                             .pixmap(48, 48));
    I_NoIMage->setToolTip(QStringLiteral("The file holds no image"));
    bottomLayout->addWidget(I_NoIMage, 1);
    splitter()->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    CB_ImportRingInfos = new QCheckBox(QStringLiteral("Import &ring infos"), this);
    CB_ImportRingInfos->setObjectName(QStringLiteral("CB_ImportRingInfos"));
    CB_ImportRingInfos->setChecked(true);
    BB_Import = new QPushButton(QStringLiteral("&Import"), this);
    BB_Import->setObjectName(QStringLiteral("BB_Import"));
    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    buttons->addWidget(CB_ImportRingInfos);
    buttons->addStretch();
    buttons->addWidget(BB_Import);
    buttons->addWidget(B_Close);
    buttons->addStretch();
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);

    connect(VET, &QTreeView::doubleClicked, this, [this] {
        VETClick();
        Import(target());
    });
    connect(VSTP, &QTreeWidget::itemChanged, this, &TF_ImportVDAQ::updateButtons);
    connect(BB_Import, &QPushButton::clicked, this, [this] { Import(target()); });
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);
    showImage();
    updateButtons();
}

TF_ImportVDAQ::~TF_ImportVDAQ() = default;

void TF_ImportVDAQ::VETClick()
{
    if (m_importing)
        return;
    const QString path = selectedPath();
    m_project.clear();
    QStringList problems;
    if (QLatin1Char('.') + QFileInfo(path).suffix().toUpper() == QLatin1String(".VDAQ") &&
        QFileInfo(path).isFile()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TFormatError error;
        // What was read before a fault stays listed.
        if (!m_project.Read(path, &error, &problems)) {
            AddLogEntry(TLogType::Error, error.text());
            problems.prepend(error.text());
        }
        QApplication::restoreOverrideCursor();
    }
    L_Problems->setText(problems.join(QLatin1Char('\n')));
    L_Problems->setVisible(!problems.isEmpty());
    M_Description->setPlainText(m_project.Description);
    fillPreview();
    showImage();
}

void TF_ImportVDAQ::fillPreview()
{
    const QSignalBlocker block(VSTP);
    VSTP->clear();
    for (int i = 0; i < int(m_project.MOS.size()); ++i) {
        const TVMeasurementObject &series = m_project.MOS[size_t(i)];
        auto *row = new QTreeWidgetItem(VSTP);
        row->setText(0, series.Name);
        row->setText(1, QString::number(series.Measurements.size()));
        row->setIcon(0, m_icons.icon(series.Density ? QStyle::SP_FileDialogDetailedView
                                                    : QStyle::SP_FileIcon));
        row->setData(0, VdaqSeriesRole, i);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Checked);
    }
    updateButtons();
}

void TF_ImportVDAQ::showImage()
{
    const bool none = m_project.Image.isNull();
    Img->setPixmap(none ? QPixmap() : QPixmap::fromImage(m_project.Image));
    Img->adjustSize();
    SC->setVisible(!none);
    I_NoIMage->setVisible(none);
}

void TF_ImportVDAQ::updateButtons()
{
    bool anyChecked = false;
    for (int row = 0; row < VSTP->topLevelItemCount() && !anyChecked; ++row)
        anyChecked = VSTP->topLevelItem(row)->checkState(0) == Qt::Checked;
    BB_Import->setEnabled(anyChecked);
}

int TF_ImportVDAQ::Import(IProjectWindow *target)
{
    // The file of letters typed a moment ago is read before it is imported.
    VET->settleTyping();
    if (!target || m_importing)
        return 0;
    std::vector<std::unique_ptr<TRecord>> records;
    for (int row = 0; row < VSTP->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = VSTP->topLevelItem(row);
        if (item->checkState(0) != Qt::Checked)
            continue;
        const TVMeasurementObject &series =
            m_project.MOS[size_t(item->data(0, VdaqSeriesRole).toInt())];
        records.push_back(VDAQSeriesToRecord(series, CB_ImportRingInfos->isChecked()));
    }
    std::vector<const TRecord *> sources;
    for (const auto &r : records)
        sources.push_back(r.get());
    // The records carry their own header line; a key code the project holds is no
    // question here, and the few series need no progress window.
    TRecordImport import;
    import.path = m_project.Filename;
    import.askDuplicates = false;
    import.progressFormat = QStringLiteral("%1 records imported");
    TSilentProgress progress;
    TRecordImportResult result;
    {
        // Events run between the records: the folder tree holds still meanwhile.
        const TFolderWork work(m_importing, VET->folders());
        result = ImportIntoWindow(*target, sources, import, progress);
    }
    if (!result.targetGone)
        target->UpdateAll();
    return result.imported;
}

bool TF_ImportVDAQ::eventFilter(QObject *watched, QEvent *event)
{
    // The picture follows the mouse while the left button holds it.
    if (watched == Img) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_dragFrom = mouse->globalPosition().toPoint();
                Img->setCursor(Qt::ClosedHandCursor);
                return true;
            }
        } else if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->buttons() & Qt::LeftButton) {
                const QPoint at = mouse->globalPosition().toPoint();
                const QPoint delta = at - m_dragFrom;
                m_dragFrom = at;
                SC->horizontalScrollBar()->setValue(SC->horizontalScrollBar()->value() - delta.x());
                SC->verticalScrollBar()->setValue(SC->verticalScrollBar()->value() - delta.y());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            Img->setCursor(Qt::OpenHandCursor);
        }
    }
    return QWidget::eventFilter(watched, event);
}
