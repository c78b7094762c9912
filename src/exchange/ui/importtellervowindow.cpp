#include "exchange/ui/importtellervowindow.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "exchange/recordimport.h"
#include "exchange/ui/edittellervowindow.h"
#include "exchange/ui/exchangeglobals.h"
#include "exchange/ui/importintowindow.h"
#include "model/record.h"
#include "model/wincolor.h"
#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/dialogparent.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The cell colour of the series list (0x00BBGGRR).
constexpr int TellervoSeriesColor = 15663086;

} // namespace

// The series read so far by a running import, and where it stands.
struct TF_ImportTellervo::ImportRun
{
    QStringList ids;
    int next = 0;
    std::vector<std::unique_ptr<TRecord>> records;
    IProjectWindow *target = nullptr;
    QPointer<QObject> targetGuard;
    bool targetIsObject = false;
    // A read is on its way (or about to be started).
    bool inFlight = false;
    // The cancel question is open.
    bool asking = false;
    bool cancelled = false;
};

TF_ImportTellervo::TF_ImportTellervo(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Import data from Tellervo web service"));
    m_client = new TTellervoClient(this);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter, 1);

    VST = new QTreeWidget(splitter);
    VST->setObjectName(QStringLiteral("VST"));
    VST->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("# of Series")});
    VST->setRootIsDecorated(false);
    VST->setUniformRowHeights(true);
    VST->header()->resizeSection(0, 320);
    VST->setContextMenuPolicy(Qt::CustomContextMenu);

    VST_Series = new QTreeWidget(splitter);
    VST_Series->setObjectName(QStringLiteral("VST_Series"));
    VST_Series->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("User"),
         QStringLiteral("Type"), QStringLiteral("Taxon"), QStringLiteral("#"),
         QStringLiteral("Modified"), QStringLiteral("Begin"), QStringLiteral("End"),
         QStringLiteral("n"), QStringLiteral("Rec")});
    VST_Series->setRootIsDecorated(false);
    VST_Series->setUniformRowHeights(true);
    VST_Series->header()->resizeSection(0, 160);
    splitter->setStretchFactor(1, 1);

    PM_Objects = new QMenu(this);
    A_New = PM_Objects->addAction(QStringLiteral("New"));
    A_New->setObjectName(QStringLiteral("A_New"));
    A_Edit = PM_Objects->addAction(QStringLiteral("Edit"));
    A_Edit->setObjectName(QStringLiteral("A_Edit"));

    auto *state = new QHBoxLayout;
    PB_Busy = new QProgressBar(this);
    PB_Busy->setObjectName(QStringLiteral("PB_Busy"));
    PB_Busy->setRange(0, 0);
    PB_Busy->setTextVisible(false);
    PB_Busy->setFixedWidth(80);
    PB_Busy->hide();
    L_State = new QLabel(this);
    L_State->setObjectName(QStringLiteral("L_State"));
    L_State->setWordWrap(true);
    B_CancelRequest = new QPushButton(QStringLiteral("C&ancel"), this);
    B_CancelRequest->setObjectName(QStringLiteral("B_CancelRequest"));
    B_CancelRequest->hide();
    state->addWidget(PB_Busy);
    state->addWidget(L_State, 1);
    state->addWidget(B_CancelRequest);
    layout->addLayout(state);

    auto *buttons = new QHBoxLayout;
    BB_Refresh = new QPushButton(QStringLiteral("&Refresh"), this);
    BB_Refresh->setObjectName(QStringLiteral("BB_Refresh"));
    BB_Import = new QPushButton(QStringLiteral("&Import"), this);
    BB_Import->setObjectName(QStringLiteral("BB_Import"));
    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    buttons->addWidget(BB_Refresh);
    buttons->addStretch();
    buttons->addWidget(BB_Import);
    buttons->addWidget(B_Close);
    layout->addLayout(buttons);

    m_importPoll = new QTimer(this);
    m_importPoll->setInterval(100);
    connect(m_importPoll, &QTimer::timeout, this, &TF_ImportTellervo::pollImportCancel);

    connect(VST, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current)
            selectObject(VST->indexOfTopLevelItem(current));
    });
    connect(VST, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QTreeWidgetItem *row = VST->itemAt(at);
        if (row)
            VST->setCurrentItem(row);
        A_New->setEnabled(!m_busy);
        A_Edit->setEnabled(!m_busy && row);
        PM_Objects->popup(VST->viewport()->mapToGlobal(at));
    });
    connect(A_New, &QAction::triggered, this, &TF_ImportTellervo::newObject);
    connect(A_Edit, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem *row = VST->currentItem())
            editObject(VST->indexOfTopLevelItem(row));
    });
    connect(VST_Series, &QTreeWidget::itemChanged, this, &TF_ImportTellervo::updateButtons);
    connect(BB_Refresh, &QPushButton::clicked, this, &TF_ImportTellervo::Refresh);
    connect(BB_Import, &QPushButton::clicked, this,
            [this] { Import(m_target ? m_target() : nullptr); });
    connect(B_CancelRequest, &QPushButton::clicked, this, &TF_ImportTellervo::cancelRequest);
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);
    resize(760, 520);
    updateButtons();
}

TF_ImportTellervo::~TF_ImportTellervo()
{
    if (m_import)
        ProgressOrShared(m_progress).Finish();
}

void TF_ImportTellervo::setTargetSource(std::function<IProjectWindow *()> source)
{
    m_target = std::move(source);
}

bool TF_ImportTellervo::busy() const
{
    return m_busy;
}

void TF_ImportTellervo::cancelRequest()
{
    m_client->cancel();
}

void TF_ImportTellervo::setBusy(const QString &text)
{
    m_busy = true;
    L_State->setText(text);
    PB_Busy->show();
    B_CancelRequest->show();
    updateButtons();
}

void TF_ImportTellervo::setIdle(const QString &text)
{
    m_busy = false;
    L_State->setText(text);
    PB_Busy->hide();
    B_CancelRequest->hide();
    updateButtons();
    emit idle();
}

void TF_ImportTellervo::updateButtons()
{
    bool anyChecked = false;
    for (int i = 0; i < VST_Series->topLevelItemCount(); ++i)
        anyChecked = anyChecked || VST_Series->topLevelItem(i)->checkState(0) == Qt::Checked;
    BB_Refresh->setEnabled(!m_busy);
    BB_Import->setEnabled(!m_busy && anyChecked);
    VST->setEnabled(!m_busy);
}

void TF_ImportTellervo::report(const TTellervoReply &reply)
{
    switch (reply.outcome) {
    case TTellervoReply::Outcome::Ok:
    case TTellervoReply::Outcome::Cancelled:
        return;
    case TTellervoReply::Outcome::Refused: {
        const TDialogCaller caller(this);
        Questions().error(reply.text);
        return;
    }
    case TTellervoReply::Outcome::Failed:
        AddLogEntry(TLogType::Error, QStringLiteral("Tellervo web service: ") + reply.text);
        L_State->setText(reply.text);
        return;
    }
}

void TF_ImportTellervo::Refresh()
{
    if (m_busy)
        return;
    const TTellervoConnection connection = TellervoConnectionFromSettings();
    m_client->TellervoSetConnection(connection);
    setBusy(QStringLiteral("Logging in..."));
    m_client->TellervoLogin([this, connection](const TTellervoReply &login) {
        if (login.outcome == TTellervoReply::Outcome::Cancelled) {
            setIdle();
            return;
        }
        if (!login.ok()) {
            setWindowTitle(baseCaption() + QStringLiteral(" [Connection failed. Check settings]"));
            setIdle(login.text);
            const TDialogCaller caller(this);
            Questions().error(QStringLiteral("Error connecting to web service\r\n"
                                             "Reported error message:\r\n\r\n") +
                              login.text);
            return;
        }
        setWindowTitle(
            baseCaption() +
            QStringLiteral(" [User %1 connected to %2]").arg(connection.user, connection.host));
        setBusy(QStringLiteral("Get dictionary"));
        m_objects.clear();
        m_series.clear();
        VST->clear();
        VST_Series->clear();
        m_client->TellervoReadVocabularies([this](const TTellervoReply &vocabularies) {
            if (vocabularies.ok())
                m_vocabularies = vocabularies.response.vocabularies;
            else
                report(vocabularies);
            if (vocabularies.outcome == TTellervoReply::Outcome::Cancelled) {
                setIdle();
                return;
            }
            setBusy(QStringLiteral("Browse for objects"));
            m_client->TellervoSearchObjects([this](const TTellervoReply &found) {
                if (found.ok()) {
                    m_objects = found.response.objects;
                    fillObjects();
                    setIdle();
                } else {
                    setIdle();
                    report(found);
                }
            });
        });
    });
}

void TF_ImportTellervo::fillObjects()
{
    const QSignalBlocker block(VST);
    VST->clear();
    for (const TTellervoObject &o : m_objects) {
        auto *row = new QTreeWidgetItem(VST);
        row->setText(0, o.code + QStringLiteral(" - ") + o.title);
        row->setText(1, QString::number(o.seriesCount));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TF_ImportTellervo::selectObject(int row)
{
    if (m_busy || row < 0 || row >= int(m_objects.size()))
        return;
    const QString id = m_objects[size_t(row)].identifier;
    setBusy(QStringLiteral("Retrieving measurement series..."));
    m_client->TellervoSearchElements(id, [this, id](const TTellervoReply &elements) {
        report(elements);
        if (elements.outcome == TTellervoReply::Outcome::Cancelled) {
            setIdle();
            return;
        }
        m_series.clear();
        VST_Series->clear();
        m_client->TellervoSearchSeries(id, [this](const TTellervoReply &found) {
            // Whatever rows a refusing answer holds are listed all the same.
            for (const TTellervoSeries &s : found.response.seriesRows) {
                m_series.push_back(s);
                addSeriesRow(s);
            }
            for (const QString &problem : found.response.problems)
                AddLogEntry(TLogType::Error, problem);
            setIdle();
            report(found);
        });
    });
}

void TF_ImportTellervo::addSeriesRow(const TTellervoSeries &s)
{
    const QSignalBlocker block(VST_Series);
    auto *row = new QTreeWidgetItem(VST_Series);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Checked);
    row->setText(0, s.title);
    row->setText(1, s.version);
    row->setText(2, s.user);
    row->setText(3, s.type);
    row->setText(4, s.taxon);
    row->setText(6, s.modified);
    if (s.startYear) {
        row->setText(7, QString::number(*s.startYear));
        row->setText(8, QString::number(*s.startYear + s.length - 1));
    }
    row->setText(9, QString::number(s.length));
    const QColor background = wincolor::toQColor(TellervoSeriesColor);
    for (int c = 0; c < VST_Series->columnCount(); ++c)
        row->setBackground(c, background);
}

void TF_ImportTellervo::Import(IProjectWindow *target)
{
    if (m_busy || m_import || !target)
        return;
    auto run = std::make_unique<ImportRun>();
    for (int i = 0; i < VST_Series->topLevelItemCount() && i < int(m_series.size()); ++i) {
        if (VST_Series->topLevelItem(i)->checkState(0) == Qt::Checked)
            run->ids.append(m_series[size_t(i)].id);
    }
    if (run->ids.isEmpty())
        return;
    run->target = target;
    QObject *targetObject = dynamic_cast<QObject *>(target);
    run->targetGuard = targetObject;
    run->targetIsObject = targetObject != nullptr;
    m_import = std::move(run);
    setBusy(QStringLiteral("Importing data..."));
    ProgressOrShared(m_progress)
        .Reset(QStringLiteral("Importing data..."), 0, int(m_import->ids.size()));
    m_importPoll->start();
    importNext();
}

void TF_ImportTellervo::importNext()
{
    if (!m_import || m_import->asking || m_import->inFlight)
        return;
    if (m_import->cancelled || m_import->next >= int(m_import->ids.size())) {
        finishImport();
        return;
    }
    const QString id = m_import->ids[m_import->next++];
    m_import->inFlight = true;
    // The progress window lets events run, the cancel question among them.
    ProgressOrShared(m_progress)
        .StepInfo(QStringLiteral("Reading measurementSeries %1").arg(id), 1);
    if (!m_import)
        return;
    if (m_import->cancelled) {
        m_import->inFlight = false;
        finishImport();
        return;
    }
    m_client->TellervoReadSeries(
        id, CurrentExchangeSettings(),
        [this](const TTellervoReply &reply, std::unique_ptr<TRecord> record) {
            if (!m_import)
                return;
            m_import->inFlight = false;
            if (record)
                m_import->records.push_back(std::move(record));
            else if (reply.outcome == TTellervoReply::Outcome::Cancelled)
                m_import->cancelled = true;
            else
                report(reply);
            importNext();
        });
}

void TF_ImportTellervo::pollImportCancel()
{
    if (!m_import || m_import->asking)
        return;
    IProgress &progress = ProgressOrShared(m_progress);
    if (progress.Tag() == 0)
        return;
    m_import->asking = true;
    const bool stop = [&] {
        const TDialogCaller caller(this);
        return CancelRequested(progress, Questions(), QStringLiteral("Cancel importing data?"));
    }();
    if (!m_import)
        return;
    m_import->asking = false;
    if (stop) {
        m_import->cancelled = true;
        m_client->cancel();
    }
    importNext();
}

void TF_ImportTellervo::finishImport()
{
    m_importPoll->stop();
    std::unique_ptr<ImportRun> run = std::move(m_import);
    IProgress &progress = ProgressOrShared(m_progress);
    progress.Finish();
    const bool targetAlive = !run->targetIsObject || !run->targetGuard.isNull();
    if (targetAlive && !run->records.empty()) {
        std::vector<const TRecord *> sources;
        for (const auto &r : run->records)
            sources.push_back(r.get());
        TRecordImport import;
        import.askDuplicates = false;
        import.progressTitle = QStringLiteral("Importing data...");
        import.progressFormat = QStringLiteral("%1 records imported");
        ImportIntoWindow(*run->target, sources, import, progress);
    }
    setIdle(QStringLiteral("%1 records imported.").arg(targetAlive ? run->records.size() : 0));
}

void TF_ImportTellervo::newObject()
{
    if (m_busy)
        return;
    auto object = std::make_shared<TTellervoObject>();
    object->type = 0;
    auto *editor = new TF_EditTellervo(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->edit(object.get(), m_vocabularies);
    connect(editor, &QDialog::finished, this, [this, object](int result) {
        // Either way the list is read again.
        if (result == QDialog::Accepted)
            saveObject(*object, true, -1);
        else
            Refresh();
    });
    editor->open();
}

void TF_ImportTellervo::editObject(int row)
{
    if (m_busy || row < 0 || row >= int(m_objects.size()))
        return;
    auto object = std::make_shared<TTellervoObject>(m_objects[size_t(row)]);
    auto *editor = new TF_EditTellervo(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->edit(object.get(), m_vocabularies);
    connect(editor, &QDialog::finished, this, [this, object, row](int result) {
        if (result == QDialog::Accepted)
            saveObject(*object, false, row);
    });
    editor->open();
}

void TF_ImportTellervo::saveObject(const TTellervoObject &object, bool create, int row)
{
    setBusy(QStringLiteral("Saving object..."));
    m_client->TellervoSaveObject(
        object, create, [this, object, create, row](const TTellervoReply &r) {
            setIdle();
            report(r);
            if (create) {
                Refresh();
            } else if (r.ok() && row >= 0 && row < int(m_objects.size())) {
                m_objects[size_t(row)] = object;
                if (QTreeWidgetItem *item = VST->topLevelItem(row))
                    item->setText(0, object.code + QStringLiteral(" - ") + object.title);
            }
        });
}

void TF_ImportTellervo::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBounds(this, store, QStringLiteral("TellervoImport"));
    store.CloseKey();
}

void TF_ImportTellervo::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, QStringLiteral("TellervoImport"));
    store.CloseKey();
    store.Flush();
}

void TF_ImportTellervo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_settingsRead) {
        m_settingsRead = true;
        readSettings();
    }
    if (event->spontaneous())
        return;
    setWindowTitle(baseCaption());
    // After the window is up, so that it shows while the service is asked.
    QTimer::singleShot(0, this, &TF_ImportTellervo::Refresh);
}

void TF_ImportTellervo::closeEvent(QCloseEvent *event)
{
    if (m_import) {
        m_importPoll->stop();
        ProgressOrShared(m_progress).Finish();
        m_import.reset();
    }
    m_client->cancel();
    if (m_settingsRead)
        writeSettings();
    event->accept();
}
