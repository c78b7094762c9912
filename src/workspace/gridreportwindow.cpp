#include "workspace/gridreportwindow.h"

#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/record.h"
#include "model/statsettings.h"
#include "stats/crossdateseries.h"
#include "stats/gridreport.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/besiderecordtree.h"
#include "widgets/dialogparent.h"
#include "widgets/filedialogs.h"
#include "widgets/recordlistactions.h"
#include "widgets/recordlistbox.h"
#include "widgets/recordlistview.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"
#include "workspace/gridreportmodel.h"
#include "workspace/gridreportpainter.h"
#include "workspace/gridreportview.h"
#include "workspace/gridthresholdspanel.h"
#include "workspace/projectwindow.h"
#include "workspace/reportrecordlist.h"
#include "workspace/searchrecordswindow.h"
#include "workspace/setrefsamwindow.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The clipboard's picture stays below this many pixels (the vector copy has no limit).
constexpr qint64 kClipboardPixels = 16'000'000;

// The bottom bar: "Save" at half the window's width less twice its own width and 50 pixels,
// "Close" at half the width plus 50, wherever the window is resized to; the zoom at the left
// takes the room before "Save".
class TGridReportBottomBar : public QWidget
{
public:
    TGridReportBottomBar(QLabel *zoomLabel, QSlider *zoom, QPushButton *save, QPushButton *close,
                         QWidget *parent)
        : QWidget(parent), m_zoomLabel(zoomLabel), m_zoom(zoom), m_save(save), m_close(close)
    {
        setObjectName(QStringLiteral("P_Bottom"));
        for (QWidget *w : {static_cast<QWidget *>(zoomLabel), static_cast<QWidget *>(zoom),
                           static_cast<QWidget *>(save), static_cast<QWidget *>(close)})
            w->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const int height = std::max({m_save->sizeHint().height(), m_close->sizeHint().height(),
                                     m_zoom->sizeHint().height()});
        return {m_zoomLabel->sizeHint().width() + m_save->sizeHint().width() +
                    m_close->sizeHint().width() + 2 * 50,
                height};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // In the window's pixels: the bar lies inside the window's margins.
        const int windowWidth = window()->width();
        const int left = mapTo(window(), QPoint(0, 0)).x();
        const QSize save = m_save->sizeHint();
        const QSize close = m_close->sizeHint();
        const auto place = [this](QWidget *w, int x, QSize size) {
            w->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        };
        const int saveX = windowWidth / 2 - 2 * save.width() - 50 - left;
        place(m_save, saveX, save);
        place(m_close, windowWidth / 2 + 50 - left, close);
        const QSize label = m_zoomLabel->sizeHint();
        place(m_zoomLabel, 0, label);
        constexpr int gap = 6;
        const int zoomX = label.width() + gap;
        const int zoomWidth = std::clamp(saveX - 2 * gap - zoomX, 0, 240);
        place(m_zoom, zoomX, {zoomWidth, m_zoom->sizeHint().height()});
    }

private:
    QLabel *m_zoomLabel;
    QSlider *m_zoom;
    QPushButton *m_save;
    QPushButton *m_close;
};

} // namespace

TF_GridReport::TF_GridReport(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TF_GridReport"));
    setWindowTitle(QStringLiteral("Grid report"));
    setMinimumSize(680, 600);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    CP_Records = new TRecordListBox(
        [this] { return m_activeProject && m_activeProject() != nullptr; }, left);
    VST_Records = CP_Records->list;
    VST_Records->useRecordTreeColumns();
    listActions = CP_Records->actions;
    listActions->setFindRecords(
        [this] { OpenSearchRecords(m_activeProject ? m_activeProject() : nullptr); });
    CP_Settings = new QGroupBox(QStringLiteral("Settings"), left);
    CP_Settings->setObjectName(QStringLiteral("CP_Settings"));
    auto *settingsLayout = new QVBoxLayout(CP_Settings);
    CB_ExportDynMeanContent =
        new QCheckBox(QStringLiteral("&Export Dynamic mean value members"), CP_Settings);
    CB_ExportDynMeanContent->setObjectName(QStringLiteral("CB_ExportDynMeanContent"));
    CB_ExportDynMeanContent->setChecked(true);
    P_Thresholds = new TGridThresholdsPanel(CP_Settings);
    settingsLayout->addWidget(CB_ExportDynMeanContent);
    settingsLayout->addWidget(P_Thresholds);
    leftLayout->addWidget(CP_Records, 1);
    leftLayout->addWidget(CP_Settings);

    m_model = new TGridReportModel(this);
    m_model->setThresholds(P_Thresholds->thresholds());
    VST_Grid = new TGridReportView(splitter);
    VST_Grid->setGridModel(m_model);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 420});

    A_Copy = new QAction(QStringLiteral("Copy"), VST_Grid);
    A_Copy->setObjectName(QStringLiteral("A_Copy"));
    A_Copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    A_Copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    VST_Grid->addAction(A_Copy);
    VST_Grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *zoomLabel = new QLabel(QStringLiteral("&Zoom"), this);
    TB_Zoom = new QSlider(Qt::Horizontal, this);
    TB_Zoom->setObjectName(QStringLiteral("TB_Zoom"));
    TB_Zoom->setRange(7, 150);
    TB_Zoom->setValue(100);
    zoomLabel->setBuddy(TB_Zoom);
    B_Save = new QPushButton(QStringLiteral("&Save"), this);
    B_Save->setObjectName(QStringLiteral("B_Save"));
    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(new TGridReportBottomBar(zoomLabel, TB_Zoom, B_Save, B_Close, this));

    F_SetRefSam = new TF_SetRefSam(this);
    m_poll = new QTimer(this);
    m_poll->setInterval(20);

    // A dropped dynamic mean value brings its members as this window's box says.
    VST_Records->setDropOptionsSource([this] {
        TRecordDropOptions options = TRecordDropOptions::fromSettings();
        options.getDynMeanContent = CB_ExportDynMeanContent->isChecked();
        return options;
    });
    connect(VST_Records, &TRecordListView::recordsChanged, this, &TF_GridReport::BuildGrid);
    const auto recolour = [this] { m_model->setThresholds(P_Thresholds->thresholds()); };
    connect(P_Thresholds, &TGridThresholdsPanel::statisticsChanged, this, recolour);
    connect(P_Thresholds, &TGridThresholdsPanel::thresholdsChanged, this, recolour);
    connect(TB_Zoom, &QSlider::valueChanged, VST_Grid, &TGridReportView::setZoom);
    connect(VST_Grid, &TGridReportView::zoomStep, this,
            [this](int steps) { TB_Zoom->setValue(TB_Zoom->value() + steps); });
    connect(VST_Grid, &TGridReportView::cellPicked, this, &TF_GridReport::pickCell);
    connect(VST_Grid, &TGridReportView::rowPicked, m_model, &TGridReportModel::markRow);
    connect(VST_Grid, &TGridReportView::pickCleared, m_model, &TGridReportModel::clearSelection);
    connect(A_Copy, &QAction::triggered, this, &TF_GridReport::Copy);
    connect(B_Save, &QPushButton::clicked, this, &TF_GridReport::Save);
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);
    // Enter closes (after the question) as Escape does, wherever the keyboard is, but for the
    // threshold fields, which take it for their value.
    B_Close->setDefault(true);
    ReturnClicksDefaultButton(this);
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    connect(m_poll, &QTimer::timeout, this, &TF_GridReport::pollGrid);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        B_Save->setEnabled(m_model->rowCount() > 0);
        A_Copy->setEnabled(m_model->rowCount() > 0);
    });

    resize(900, 650);
    BuildGrid();
}

TF_GridReport::~TF_GridReport() = default;

void TF_GridReport::setActiveProjectSource(std::function<TF_Project *()> source)
{
    m_activeProject = std::move(source);
}

IProgress &TF_GridReport::progressSink()
{
    return ProgressOrShared(m_progress);
}

void TF_GridReport::BuildGrid()
{
    stopGrid();
    m_model->clear();
    F_SetRefSam->hide();
    const QList<TRecord *> records = VST_Records->records();
    CP_Records->setTitle(QStringLiteral("Selected records [%1]").arg(records.size()));
    m_links.clear();
    m_codes.clear();
    if (records.size() < 2)
        return;
    // Snapshots of the list's copies, taken here: the workers read nothing else.
    const TStatSettings settings = TStatSettings::current();
    std::vector<std::shared_ptr<const TCrossdateSeries>> series;
    for (const TRecord *r : records) {
        series.push_back(std::make_shared<const TCrossdateSeries>(r, settings));
        m_links.push_back(TRecordLink::of(r));
        m_codes << r->Keycode;
    }
    const qsizetype n = records.size();
    progressSink().Reset(QStringLiteral("Create grid..."), 0, int(n * (n - 1) / 2));
    m_engine = std::make_unique<TGridEngine>();
    const TGlobalSettings &g = Globals().Settings;
    m_engine->start(std::move(series), settings, g.clampedThreadMaxCount() + 1,
                    g.clampedThreadPriority() == 0);
    m_running = true;
    m_aborted = false;
    m_poll->start();
    pollGrid();
}

void TF_GridReport::pollGrid()
{
    if (!m_running)
        return;
    // The cancel question belongs to this window.
    const TDialogCaller caller(this);
    IProgress &progress = progressSink();
    progress.SetMinMax(0, m_engine->pairCount(), m_engine->pairsDone());
    if (m_engine->running() && !m_aborted &&
        CancelRequested(progress, Questions(), QStringLiteral("Cancel grid calculation?"))) {
        // The columns being computed stop at their next pair.
        m_engine->abort();
        m_aborted = true;
    }
    if (!m_engine->running())
        finishGrid();
}

void TF_GridReport::finishGrid()
{
    m_poll->stop();
    m_engine->wait();
    m_running = false;
    progressSink().Finish();
    m_model->setMatrix(m_engine->takeMatrix(), m_codes);
    m_model->setThresholds(P_Thresholds->thresholds());
    m_engine.reset();
}

void TF_GridReport::stopGrid()
{
    if (!m_running)
        return;
    m_engine->abort();
    m_engine->wait();
    m_poll->stop();
    m_running = false;
    m_engine.reset();
    progressSink().Finish();
}

void TF_GridReport::waitForGrid()
{
    while (m_running) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        pollGrid();
    }
}

void TF_GridReport::pickCell(int row, int column, const QPoint &globalPos)
{
    const TGridResult *pair = m_model->pairAt(row, column);
    if (!pair)
        return;
    m_model->selectCell(row, column);
    const TRecordLink &reference = m_links[size_t(pair->Reference)];
    const TRecordLink &sample = m_links[size_t(pair->Sample)];
    SelectLinkedPair(reference, sample, true, false);
    const int leftWidth = CP_Records->width();
    F_SetRefSam->showPair(*pair, m_codes.value(pair->Reference), m_codes.value(pair->Sample),
                          reference, sample, globalPos + QPoint(leftWidth, 20));
}

bool TF_GridReport::SaveToFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const TGridPicture picture(*m_model, VST_Grid->zoom(), VST_Grid->font());
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (suffix == QLatin1String("pdf")) {
            written = picture.writePdf(&file);
        } else if (suffix == QLatin1String("png")) {
            const QImage image = picture.image(kClipboardPixels * 4);
            written = !image.isNull() && image.save(&file, "PNG");
        } else if (suffix == QLatin1String("csv")) {
            written =
                file.write(
                    GridReportCsv(m_model->matrix(), m_codes, m_model->thresholds()).toUtf8()) >= 0;
        } else if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
            written =
                file.write(
                    GridReportHtml(m_model->matrix(), m_codes, m_model->thresholds()).toUtf8()) >=
                0;
        } else {
            written = picture.writeSvg(&file);
        }
        written = written && file.commit();
        QApplication::restoreOverrideCursor();
    }
    if (!written) {
        const TDialogCaller caller(this);
        Questions().error(QStringLiteral("Could not write the file ") + path);
    }
    return written;
}

bool TF_GridReport::Save()
{
    const TDialogCaller caller(this);
    TFileDialogRequest request;
    request.caption = QStringLiteral("Export graph");
    request.start = GetDataFolder();
    request.filter = QStringLiteral("SVG image (*.svg);;PDF document (*.pdf);;PNG image (*.png);;"
                                    "CSV table (*.csv);;HTML table (*.html)");
    request.defaultSuffix = QStringLiteral("svg");
    const QString path = AskSaveFileOfType(this, request).path;
    return !path.isEmpty() && SaveToFile(path);
}

void TF_GridReport::Copy()
{
    if (m_model->rowCount() == 0)
        return;
    const TGridPicture picture(*m_model, VST_Grid->zoom(), VST_Grid->font());
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    picture.writeSvg(&buffer);
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/svg+xml"), svg);
    mime->setImageData(picture.image(kClipboardPixels));
    QApplication::clipboard()->setMimeData(mime);
}

void TF_GridReport::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBoundsBesideTree(this, store, QStringLiteral("Print"),
                               m_activeProject ? m_activeProject() : nullptr);
    P_Thresholds->load(store);
    CB_ExportDynMeanContent->setChecked(
        store.ReadBool(QStringLiteral("GridReportExportDynMeanContent"), true));
    store.CloseKey();
    m_model->setThresholds(P_Thresholds->thresholds());
}

void TF_GridReport::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, QStringLiteral("Print"));
    P_Thresholds->save(store);
    store.WriteBool(QStringLiteral("GridReportExportDynMeanContent"),
                    CB_ExportDynMeanContent->isChecked());
    store.CloseKey();
    store.Flush();
}

void TF_GridReport::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    CopyActiveTreeColumns(m_activeProject, VST_Records);
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    readSettings();
}

void TF_GridReport::closeEvent(QCloseEvent *event)
{
    const TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Close report?"))) {
        event->ignore();
        return;
    }
    stopGrid();
    F_SetRefSam->hide();
    if (m_settingsRead)
        writeSettings();
    event->accept();
}
