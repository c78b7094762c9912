// The record editor: showing it, saving, cancelling and closing.
#include "workspace/recordeditor.h"

#include "base/questions.h"
#include "model/catalogs.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/headerediting.h"
#include "model/owncolor.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "model/windowinterfaces.h"
#include "stats/statisticstext.h"
#include "stats/ui/histogramchart.h"
#include "widgets/sharedwindows.h"
#include "workspace/editnotes.h"
#include "workspace/keyfieldmodel.h"
#include "workspace/recordeditorgraph.h"
#include "workspace/recordnotespage.h"
#include "workspace/ringtablemodel.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// Fills a drop-down with new entries and keeps the text typed into it.
void refillKeepingText(QComboBox *box, const QStringList &entries)
{
    // Signals are blocked while the list is rebuilt. The index is set to −1 so that no entry is
    // picked before the typed text comes back.
    const QString text = box->currentText();
    box->blockSignals(true);
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    box->setEditText(text);
    box->blockSignals(false);
}

// Splits the stored list on any line-ending style and drops empty lines and duplicates. done()
// writes the list back joined with CR-LF.
QStringList waneyEdgeList()
{
    QStringList list = Globals().Settings.WaneyEdges.split(
        QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
    list.removeDuplicates();
    return list;
}

} // namespace

// FormShow runs only on the first show. m_shown also decides whether done() stores settings and
// whether a new version refreshes the widgets.
void TF_EditRecord::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

bool TF_EditRecord::eventFilter(QObject *watched, QEvent *event)
{
    // On focus, a spin box selects all its text through a zero-delay timer, so this runs after the
    // focus event has been handled. The event is still passed on.
    if (event->type() == QEvent::FocusIn) {
        if (auto *edit = qobject_cast<QDoubleSpinBox *>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Turns inline, case-insensitive completion over the box's own entries on or off.
void TF_EditRecord::applyLookup(QComboBox *box, bool on)
{
    if (on) {
        auto *completer = new QCompleter(box->model(), box);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        box->setCompleter(completer);
    } else {
        box->setCompleter(nullptr);
    }
}

// Prepares the editor for the open record. The order matters: BackupRecord is taken first, as the
// full copy that Cancel and Reset restore, then DummyRecord, as the header copy.
// showHeaderControls reads DummyRecord, and the ring table reads the sapwood box it fills.
void TF_EditRecord::FormShow()
{
    TRecord *r = record();
    if (!r)
        return;
    const TGlobalSettings &s = Globals().Settings;
    B_ResetDataChanges->setEnabled(false);
    DataChanged = false;
    CB_AutoComplete->setChecked(s.AutoCompleteKeycode);
    CB_SpeciesAutoComplete->setChecked(s.AutoCompleteSpecies);
    CB_LocationAutoComplete->setChecked(s.AutoCompleteLocation);
    applyLookup(CB_Keycode, s.AutoCompleteKeycode);
    applyLookup(CB_Species, s.AutoCompleteSpecies);
    applyLookup(CB_Location, s.AutoCompleteLocation);

    fillDropDowns();
    fillTemplates(0);
    CB_WaneyEdge->clear();
    CB_WaneyEdge->addItems(waneyEdgeList());

    BackupRecord = std::make_unique<TRecord>();
    AssignRecord(r, BackupRecord.get());
    // The header copy needs the record's properties and its active version (pith and
    // sapwood); the other versions are the backup's business.
    DummyRecord = std::make_unique<TRecord>();
    CopyRecordProperties(r, DummyRecord.get());
    DummyRecord->DData()->Pith = r->DData()->Pith;
    DummyRecord->IsMeanValue = r->IsMeanValue;

    // The pages by the opener's mode.
    if (Tag == HeaderPages) {
        PCE_Edit->removeTab(PCE_Edit->indexOf(TS_Info));
        PCE_Edit->removeTab(PCE_Edit->indexOf(TS_Data));
    } else if (Tag == NoRingData) {
        PCE_Edit->removeTab(PCE_Edit->indexOf(TS_Data));
    }
    setColorButton(PickerStartColor(r->Color));
    showHeaderControls();

    m_rings->setRecord(r);
    m_rings->setSapwoodRings(int(FE_Sapwood->value()));
    // The Weiser column is shown only for chronologies.
    VST_Data->setColumnHidden(TRingTableModel::Weiser, !r->IsChrono);
    updateDatedState();
    SB_EditData->setChecked(false);
    // Edit mode starts on only when allowed (not dated) and either the settings ask for it or the
    // record has no rings.
    if (SB_EditData->isEnabled() && (s.AutoEdit || r->DData()->length() == 0))
        SB_EditData->setChecked(true);
    m_rings->setEditable(SB_EditData->isChecked() && !r->IsMeanValue);
    showRingCount();

    PCE_Edit->setCurrentIndex(0);
    CB_Keycode->setFocus();
    CB_Keycode->lineEdit()->selectAll();
    setWindowTitle(QStringLiteral("Edit record %1").arg(r->Keycode));
    // Notes typed for this record in the notes editor are its notes from now on.
    if (auto *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes"));
        notes && notes->boundObject() == r)
        notes->commitNotes();
    RTFEditor->load(r->Notes);
    m_keyfields->setHeader(&DummyRecord->Header);
    M_AddHeader->setPlainText(FreeHeaderText(r->Header));
    showInfo();
    fillVersionList();
    Image->setRecord(r);
    L_Link->setEnabled(!r->ImportLink.isEmpty());
    L_Link->setToolTip(r->ImportLink);
    updateDataActions();
}

void TF_EditRecord::fillDropDowns()
{
    QStringList keycodes;
    if (IProjectWindow *pw = projectWindow())
        pw->Project()->Tree().GetKeycodeList(&keycodes);
    refillKeepingText(CB_Keycode, keycodes);
    QStringList species;
    for (const auto &e : Globals().SpeciesCatalog)
        species.append(e->ShortName);
    refillKeepingText(CB_Species, species);
    QStringList locations;
    for (const auto &e : Globals().LocationCatalog)
        locations.append(e->DisplayName);
    refillKeepingText(CB_Location, locations);
    const bool settings = bool(SettingsPageOpener());
    SB_EditKeyfields->setVisible(settings);
    SB_EditLocations->setVisible(settings);
    SB_EditSpecies->setVisible(settings);
}

void TF_EditRecord::fillTemplates(int choose)
{
    CB_HeaderTemplates->clear();
    for (const auto &t : Globals().HeaderTemplateCatalog)
        CB_HeaderTemplates->addItem(t->Name);
    // An empty catalog leaves nothing chosen. Otherwise choose is clamped, for example 7 becomes 2
    // with three templates.
    if (CB_HeaderTemplates->count() > 0)
        CB_HeaderTemplates->setCurrentIndex(std::clamp(choose, 0, CB_HeaderTemplates->count() - 1));
}

// Fills the header boxes from DummyRecord. The quality index is clamped to 0–9.
void TF_EditRecord::showHeaderControls()
{
    const TRecord &d = *DummyRecord;
    CB_Quality->setCurrentIndex(std::clamp(d.Quality, 0, 9));
    CB_Keycode->setEditText(d.Keycode);
    CB_Location->setEditText(d.Location);
    CB_Species->setEditText(d.Species);
    FE_Sapwood->setValue(d.DData()->SapWood);
    CB_Pith->setChecked(d.DData()->Pith);
    CB_WaneyEdge->setEditText(d.Waldkante);
    FE_Lat->setValue(d.Lat);
    FE_Lng->setValue(d.Lng);
    FE_Elevation->setValue(d.Elevation);
    E_GUID->setText(d.GUID);
}

void TF_EditRecord::showInfo()
{
    TRecord *r = record();
    QStringList lines;
    // Expects an open record. The texts and the histogram are for the active version.
    StatisticsToText(r, r->ActiveData, lines, true, false);
    M_Info->setPlainText(lines.join(QLatin1Char('\n')));
    try {
        DrawHistogram(C_Histo->chart(), r, r->ActiveData);
    } catch (const std::exception &) {
        // The histogram is a picture only; the statistics above stand without it.
    }
}

// Stores the color that B_CloseClick saves and paints it as a 16×16 swatch with a dark gray
// border.
void TF_EditRecord::setColorButton(int color)
{
    m_color = color;
    QPixmap swatch(16, 16);
    swatch.fill(wincolor::toQColor(color));
    QPainter p(&swatch);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 15, 15);
    OCB_Color->setIcon(QIcon(swatch));
}

// Saves the editor into the record. If the record, project window or header copy is missing, it
// rejects, which restores the versions through done(). Work on the original version after edit
// mode was switched on needs one more confirmation; declining keeps the editor open.
void TF_EditRecord::B_CloseClick()
{
    TRecord *r = record();
    IProjectWindow *pw = projectWindow();
    if (!r || !pw || !DummyRecord) {
        reject();
        return;
    }
    if (DataChanged && r->ActiveData == 0 &&
        !Questions().confirm(QStringLiteral("You are about to change the original data set of "
                                            "this record!\r\n\r\nDo you really want to proceed?")))
        return;
    m_rings->setEditable(false);

    // The edits of the header boxes go into the copy first, then into the record.
    TRecordEdits e;
    e.quality = CB_Quality->currentIndex();
    e.keycode = CB_Keycode->currentText();
    e.location = CB_Location->currentText();
    e.species = CB_Species->currentText();
    e.notes = RTFEditor->notes();
    e.lat = FE_Lat->value();
    e.lng = FE_Lng->value();
    e.elevation = FE_Elevation->value();
    e.color = m_color;
    e.sapwood = FE_Sapwood->value();
    e.pith = CB_Pith->isChecked();
    e.waneyEdge = CB_WaneyEdge->currentText();
    // The header comes from DummyRecord, so key field edits made in the view are included.
    e.header = DummyRecord->Header;
    e.memo = M_AddHeader->toPlainText();
    e.guid = E_GUID->text();
    ApplyRecordEdits(*r, e, Globals().KeyfieldCatalog);
    RecalcStatistics(r);

    pw->projectChanged();
    if (NotesUpdater())
        NotesUpdater()(r);
    // Accepting makes done() skip restoreVersions, so the edited versions stay.
    accept();
}

// Copies the data versions back from the backup at most once. m_restored guards this.
void TF_EditRecord::restoreVersions()
{
    TRecord *r = record();
    if (m_restored || !r || !BackupRecord || !projectWindow())
        return;
    m_restored = true;
    CopyDataVersions(BackupRecord.get(), r);
    RecalcStatistics(r);
    projectWindow()->projectChanged(TProjectChange::notSaved());
}

void TF_EditRecord::B_CancelClick()
{
    reject();
}

// m_finished makes later calls only close the dialog. Any result but Accepted restores the
// versions. The settings are stored only if the editor was shown.
void TF_EditRecord::done(int result)
{
    if (m_finished) {
        QDialog::done(result);
        return;
    }
    m_finished = true;
    // Every way out but "Save changes" puts the data versions back.
    if (result != QDialog::Accepted)
        restoreVersions();
    TGlobalSettings &s = Globals().Settings;
    if (m_shown) {
        s.AutoCompleteKeycode = CB_AutoComplete->isChecked();
        s.AutoCompleteSpecies = CB_SpeciesAutoComplete->isChecked();
        s.AutoCompleteLocation = CB_LocationAutoComplete->isChecked();
        QStringList waney;
        for (int i = 0; i < CB_WaneyEdge->count(); ++i)
            waney.append(CB_WaneyEdge->itemText(i));
        s.WaneyEdges = waney.join(QStringLiteral("\r\n"));
    }
    if (IProjectWindow *pw = projectWindow()) {
        if (TRecord *r = record()) {
            // The dragged range is cleared so the project drawing no longer marks rings of this
            // record.
            r->FirstDraggedRing = -1;
            r->LastDraggedRing = -1;
        }
        pw->Draw();
    }
    // The models and the graph are detached before the copies are freed, because the key field
    // model points into DummyRecord's header.
    m_rings->setRecord(nullptr);
    Image->setRecord(nullptr);
    m_keyfields->setHeader(nullptr);
    BackupRecord.reset();
    DummyRecord.reset();
    QDialog::done(result);
}
