#include "exchange/ui/exporttridaswindow.h"

#include "base/questions.h"
#include "base/settingsevents.h"
#include "model/record.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/besiderecordtree.h"
#include "widgets/filedialogs.h"
#include "widgets/recordlistactions.h"
#include "widgets/recordlistdrop.h"
#include "widgets/recordlistlook.h"
#include "widgets/recordlistview.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLineEdit *tridasField(QWidget *parent, QFormLayout *form, const char *name, const QString &label)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    form->addRow(label, edit);
    return edit;
}

QPushButton *tridasButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A row of buttons at the foot of a page, to the right.
void tridasPageButtons(QVBoxLayout *page, std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    page->addLayout(row);
}

} // namespace

// A tool window: it stays above the main window while records are dragged into it.
TF_ExportTridas::TF_ExportTridas(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Export TriDaS data"));
    auto *layout = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("PC_Pages"));
    layout->addWidget(Pages, 1);
    TS1 = buildRecordsPage();
    TS2 = buildFieldsPage();
    TS3 = buildTextPage();
    Pages->addWidget(TS1);
    Pages->addWidget(TS2);
    Pages->addWidget(TS3);

    auto *bottom = new QHBoxLayout;
    B_Cancel = tridasButton(this, "B_Cancel", QStringLiteral("&Close"));
    bottom->addStretch();
    bottom->addWidget(B_Cancel);
    bottom->addStretch();
    layout->addLayout(bottom);

    // On each page the button that moves on is the one Return presses.
    for (QPushButton *b : {BB1_N, BB2_N, BB_Save})
        b->setDefault(true);
    ReturnClicksDefaultButton(this);
    connect(BB1_N, &QPushButton::clicked, this, [this] { Pages->setCurrentWidget(TS2); });
    connect(BB2_P, &QPushButton::clicked, this, [this] { Pages->setCurrentWidget(TS1); });
    connect(BB2_N, &QPushButton::clicked, this, &TF_ExportTridas::BuildDocument);
    connect(BB3_P, &QPushButton::clicked, this, [this] { Pages->setCurrentWidget(TS2); });
    connect(BB_Save, &QPushButton::clicked, this, [this] { Save(); });
    connect(B_Cancel, &QPushButton::clicked, this, &QWidget::close);
    resize(760, 560);
    updateActions();
}

TF_ExportTridas::~TF_ExportTridas() = default;

QWidget *TF_ExportTridas::buildRecordsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS1"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Drag & Drop records for export"), page));
    VST_Records = new TRecordListView(page);
    VST_Records->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(VST_Records, 1);
    CB_ExportDynMeanContent =
        new QCheckBox(QStringLiteral("Export &Dynamic mean value members"), page);
    CB_ExportDynMeanContent->setObjectName(QStringLiteral("CB_ExportDynMeanContent"));
    layout->addWidget(CB_ExportDynMeanContent);
    BB1_N = tridasButton(page, "BB1_N", QStringLiteral("&Next"));
    tridasPageButtons(layout, {BB1_N});

    // Removal, Select All and the record search.
    m_listActions = TRecordListActions::forProject(
        VST_Records, [this] { return m_projectSource ? m_projectSource() : nullptr; });
    A_Delete = m_listActions->A_Delete;
    A_SelectAll = m_listActions->A_SelectAll;
    A_FindRecords = m_listActions->A_FindRecords;
    // A dropped dynamic mean brings its members as this window's box says.
    VST_Records->setDropOptionsSource([this] {
        TRecordDropOptions options = TRecordDropOptions::fromSettings();
        options.getDynMeanContent = CB_ExportDynMeanContent->isChecked();
        return options;
    });
    // The list looks as the record tree does, also after the settings change.
    ApplyRecordListLook(VST_Records);
    connect(&SettingsEvents(), &TSettingsEvents::settingsApplied, VST_Records,
            [this] { ApplyRecordListLook(VST_Records); });
    return page;
}

QWidget *TF_ExportTridas::buildFieldsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS2"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Edit TriDaS project fields."), page));

    auto *project = new QGroupBox(QStringLiteral("Project"), page);
    auto *pf = new QFormLayout(project);
    LE_P_Title = tridasField(project, pf, "LE_P_Title", QStringLiteral("Title"));
    LE_P_Title->setText(TTridasProjectFields().title);
    LE_P_Comment = tridasField(project, pf, "LE_P_Comment", QStringLiteral("Comments"));
    CB_P_Type = new QComboBox(project);
    CB_P_Type->setObjectName(QStringLiteral("CB_P_Type"));
    CB_P_Type->setEditable(true);
    pf->addRow(QStringLiteral("Type"), CB_P_Type);
    LE_P_Description = tridasField(project, pf, "LE_P_Description", QStringLiteral("Description"));
    M_P_File = new QPlainTextEdit(project);
    M_P_File->setObjectName(QStringLiteral("M_P_File"));
    M_P_File->setToolTip(QStringLiteral("One file reference a line"));
    M_P_File->setMaximumHeight(70);
    pf->addRow(QStringLiteral("Files"), M_P_File);
    CB_P_Category = new QComboBox(project);
    CB_P_Category->setObjectName(QStringLiteral("CB_P_Category"));
    CB_P_Category->setEditable(true);
    CB_P_Category->addItem(TTridasProjectFields().category);
    pf->addRow(QStringLiteral("Category"), CB_P_Category);
    LE_P_Invesigator = tridasField(project, pf, "LE_P_Invesigator", QStringLiteral("Investigator"));
    LE_P_Period = tridasField(project, pf, "LE_P_Period", QStringLiteral("Period"));

    auto *lab = new QGroupBox(QStringLiteral("Laboratory"), page);
    auto *lf = new QFormLayout(lab);
    LE_P_Labname = tridasField(lab, lf, "LE_P_Labname", QStringLiteral("Name"));
    LE_P_LabAcronym = tridasField(lab, lf, "LE_P_LabAcronym", QStringLiteral("Abbrev."));
    LE_P_Address1 = tridasField(lab, lf, "LE_P_Address1", QStringLiteral("Address 1"));
    LE_P_Address2 = tridasField(lab, lf, "LE_P_Address2", QStringLiteral("Address 2"));
    LE_P_City = tridasField(lab, lf, "LE_P_City", QStringLiteral("City/Town"));
    LE_P_State = tridasField(lab, lf, "LE_P_State", QStringLiteral("State"));
    LE_P_PostCode = tridasField(lab, lf, "LE_P_PostCode", QStringLiteral("Postal Code"));
    LE_P_Country = tridasField(lab, lf, "LE_P_Country", QStringLiteral("Country"));

    auto *panels = new QHBoxLayout;
    panels->addWidget(project, 1);
    panels->addWidget(lab, 1, Qt::AlignTop);
    layout->addLayout(panels);
    layout->addStretch(1);
    BB2_P = tridasButton(page, "BB2_P", QStringLiteral("&Back"));
    BB2_N = tridasButton(page, "BB2_N", QStringLiteral("&Next"));
    tridasPageButtons(layout, {BB2_P, BB2_N});
    return page;
}

QWidget *TF_ExportTridas::buildTextPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TS3"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Review data and save file."), page));
    M_File = new QPlainTextEdit(page);
    M_File->setObjectName(QStringLiteral("M_File"));
    M_File->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    M_File->setFont(font);
    layout->addWidget(M_File, 1);
    BB3_P = tridasButton(page, "BB3_P", QStringLiteral("&Back"));
    BB_Save = tridasButton(page, "BB_Save", QStringLiteral("&Save"));
    tridasPageButtons(layout, {BB3_P, BB_Save});
    connect(M_File, &QPlainTextEdit::textChanged, this, &TF_ExportTridas::updateActions);
    return page;
}

void TF_ExportTridas::updateActions()
{
    BB_Save->setEnabled(!M_File->document()->isEmpty());
}

void TF_ExportTridas::setProjectSource(std::function<IProjectWindow *()> source)
{
    m_projectSource = std::move(source);
}

TTridasProjectFields TF_ExportTridas::projectFields() const
{
    TTridasProjectFields f;
    f.title = LE_P_Title->text();
    f.comments = LE_P_Comment->text();
    f.type = CB_P_Type->currentText();
    f.description = LE_P_Description->text();
    f.files.clear();
    for (const QString &line : M_P_File->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            f.files.append(line.trimmed());
    }
    f.category = CB_P_Category->currentText();
    f.investigator = LE_P_Invesigator->text();
    f.period = LE_P_Period->text();
    f.labName = LE_P_Labname->text();
    f.labAcronym = LE_P_LabAcronym->text();
    f.address1 = LE_P_Address1->text();
    f.address2 = LE_P_Address2->text();
    f.city = LE_P_City->text();
    f.state = LE_P_State->text();
    f.postCode = LE_P_PostCode->text();
    f.country = LE_P_Country->text();
    return f;
}

void TF_ExportTridas::BuildDocument()
{
    QList<const TRecord *> records;
    for (const TRecord *r : VST_Records->records())
        records.append(r);
    const QByteArray xml =
        WriteTridasDocument(projectFields(), records, ProgressOrShared(m_progress));
    M_File->setPlainText(QString::fromUtf8(xml));
    Pages->setCurrentWidget(TS3);
}

bool TF_ExportTridas::Save()
{
    TFileDialogRequest request;
    request.start = m_lastPath;
    request.filter = QStringLiteral("TriDaS XML files (*.xml)");
    request.defaultSuffix = QStringLiteral("xml");
    const QString path = FileDialogs().saveFile(this, request);
    if (path.isEmpty())
        return false;
    m_lastPath = QFileInfo(path).absolutePath();
    if (!CheckWriteAccess(path, true))
        return false;
    // A save that fails half-way leaves the old file whole.
    QSaveFile file(path);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(M_File->toPlainText().toUtf8()) >= 0 && file.commit();
    QApplication::restoreOverrideCursor();
    if (!written)
        Questions().error(QStringLiteral("Could not write the file ") + path);
    return written;
}

void TF_ExportTridas::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBoundsBesideTree(this, store, QStringLiteral("ExportTridas"),
                               m_projectSource ? m_projectSource() : nullptr);
    m_lastPath = store.ReadString(QStringLiteral("ExportTridas_LastPath"), GetDataFolder());
    CB_ExportDynMeanContent->setChecked(
        store.ReadBool(QStringLiteral("ExportTridasExportDynMeanContent"), false));
    store.CloseKey();
}

void TF_ExportTridas::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, QStringLiteral("ExportTridas"));
    store.WriteString(QStringLiteral("ExportTridas_LastPath"), m_lastPath);
    store.WriteBool(QStringLiteral("ExportTridasExportDynMeanContent"),
                    CB_ExportDynMeanContent->isChecked());
    store.CloseKey();
    store.Flush();
}

void TF_ExportTridas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    readSettings();
    Pages->setCurrentWidget(TS1);
    ApplyRecordListLook(VST_Records);
}

void TF_ExportTridas::closeEvent(QCloseEvent *event)
{
    if (m_settingsRead)
        writeSettings();
    event->accept();
}
