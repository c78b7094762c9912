#include "workspace/statreportwindow.h"

#include "base/questions.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/besiderecordtree.h"
#include "widgets/dialogparent.h"
#include "widgets/dialogunits.h"
#include "widgets/filedialogs.h"
#include "widgets/memofontwheel.h"
#include "widgets/recordlistactions.h"
#include "widgets/recordlistbox.h"
#include "widgets/recordlistview.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"
#include "widgets/windowhelpers.h"
#include "workspace/projectwindow.h"
#include "workspace/reportrecordlist.h"
#include "workspace/searchrecordswindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QVBoxLayout>

TF_StatReport::TF_StatReport(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("TF_StatReport"));
    setWindowTitle(QStringLiteral("Stat report"));
    auto *title = new QLabel(QStringLiteral("Create descriptive statistics report"), this);
    title->setObjectName(QStringLiteral("L_Title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *columns = new QGroupBox(QStringLiteral("Select columns"), left);
    columns->setObjectName(QStringLiteral("CP_Columns"));
    auto *columnsLayout = new QVBoxLayout(columns);
    CLB_Cols = new QListWidget(columns);
    CLB_Cols->setObjectName(QStringLiteral("CLB_Cols"));
    static const char *const items[StatReportColumnCount] = {
        "Keycode", "Length", "Start",    "End",       "MinVal",   "MaxVal",
        "Mean",    "StdDev", "AutoCorr", "MeanSens1", "MeanSens2"};
    for (const char *item : items) {
        auto *entry = new QListWidgetItem(QString::fromLatin1(item), CLB_Cols);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Checked);
    }
    columnsLayout->addWidget(CLB_Cols);
    auto *records = new TRecordListBox(
        [this] { return m_activeProject && m_activeProject() != nullptr; }, left);
    VST_Records = records->list;
    VST_Records->useRecordTreeColumns();
    listActions = records->actions;
    listActions->setFindRecords(
        [this] { OpenSearchRecords(m_activeProject ? m_activeProject() : nullptr); });
    leftLayout->addWidget(columns);
    leftLayout->addWidget(records, 1);

    M_StatReport = new QPlainTextEdit(splitter);
    M_StatReport->setObjectName(QStringLiteral("M_StatReport"));
    M_StatReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_StatReport->setTabChangesFocus(false);
    QFont font(RecManFontFamily());
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    M_StatReport->setFont(font);
    new TMemoFontWheel(M_StatReport);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 520});

    B_Save = new QPushButton(QStringLiteral("&Save"), this);
    B_Save->setObjectName(QStringLiteral("B_Save"));
    B_Close = new QPushButton(QStringLiteral("&Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(B_Save);
    bottom->addSpacing(60);
    bottom->addWidget(B_Close);
    bottom->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    connect(VST_Records, &TRecordListView::recordsChanged, this, &TF_StatReport::FillList);
    connect(CLB_Cols, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            FillList();
    });
    connect(M_StatReport, &QPlainTextEdit::textChanged, this,
            [this] { B_Save->setEnabled(!M_StatReport->document()->isEmpty()); });
    connect(B_Save, &QPushButton::clicked, this, &TF_StatReport::Save);
    connect(B_Close, &QPushButton::clicked, this, &QWidget::close);
    resize(800, 520);
    B_Save->setEnabled(false);
    setTabStops();
}

void TF_StatReport::setActiveProjectSource(std::function<TF_Project *()> source)
{
    m_activeProject = std::move(source);
}

TStatReportColumns TF_StatReport::checkedColumns() const
{
    TStatReportColumns c{};
    for (int i = 0; i < StatReportColumnCount; ++i)
        c[size_t(i)] = CLB_Cols->item(i)->checkState() == Qt::Checked;
    return c;
}

void TF_StatReport::FillList()
{
    M_StatReport->clear();
    M_StatReport->setPlainText(StatReportText(VST_Records->records(), checkedColumns()));
}

void TF_StatReport::setTabStops()
{
    // In dialog units, so that the columns keep their places in characters when Ctrl+wheel
    // changes the font: the key code's column wider than the numbers' columns after it.
    const int base = HorizontalDialogBaseUnit();
    QList<int> units{500 / base};
    for (int u = 800; u <= 3600; u += 400)
        units.append(u / base);
    // Columns past the last stop go on at the same spacing.
    SetTabStopsInDialogUnits(M_StatReport, units, 400 / base);
}

bool TF_StatReport::Save()
{
    const TDialogCaller caller(this);
    TFileDialogRequest request;
    request.start = m_lastDirectory;
    request.filter = QStringLiteral("Text files (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    const QString path = FileDialogs().saveFile(this, request);
    if (path.isEmpty())
        return false;
    m_lastDirectory = QFileInfo(path).absolutePath();
    if (!CheckWriteAccess(path, true))
        return false;
    QSaveFile file(path);
    const QByteArray text =
        M_StatReport->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8() +
        "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        Questions().error(QStringLiteral("Could not write the file ") + path);
        return false;
    }
    return true;
}

void TF_StatReport::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    CopyActiveTreeColumns(m_activeProject, VST_Records);
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBoundsBesideTree(this, store, QStringLiteral("StatReport"),
                               m_activeProject ? m_activeProject() : nullptr);
    m_lastDirectory = store.ReadString(QStringLiteral("StatReport_LastPath"), GetDataFolder());
    m_filling = true;
    for (int i = 0; i < StatReportColumnCount; ++i) {
        const bool on = store.ReadBool(QStringLiteral("StatReport_ColVisible%1").arg(i), true);
        CLB_Cols->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    store.CloseKey();
    B_Save->setEnabled(false);
    FillList();
    setTabStops();
}

void TF_StatReport::closeEvent(QCloseEvent *event)
{
    if (m_settingsRead) {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        WriteWindowBounds(this, store, QStringLiteral("StatReport"));
        store.WriteString(QStringLiteral("StatReport_LastPath"), m_lastDirectory);
        for (int i = 0; i < StatReportColumnCount; ++i)
            store.WriteBool(QStringLiteral("StatReport_ColVisible%1").arg(i),
                            CLB_Cols->item(i)->checkState() == Qt::Checked);
        store.CloseKey();
        store.Flush();
    }
    M_StatReport->clear();
    event->accept();
}
