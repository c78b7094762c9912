// The record editor: the header page's controls.
#include "workspace/recordeditor.h"

#include "base/questions.h"
#include "model/catalogs.h"
#include "model/globals.h"
#include "model/headerediting.h"
#include "model/owncolor.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "storage/utilities.h"
#include "widgets/selectcolor.h"
#include "widgets/sharedwindows.h"
#include "workspace/headertemplatesdialog.h"
#include "workspace/hemmenhofenheaderdialog.h"
#include "workspace/keyfieldmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <memory>

// Applies the chosen header template after a confirmation. Only the key code, location and species
// the template supplies replace the boxes. The free header memo is always replaced by the
// template's lines. An index outside the catalog does nothing.
void TF_EditRecord::SB_ApplyHeaderTemplateClick()
{
    const auto &catalog = Globals().HeaderTemplateCatalog;
    const int index = CB_HeaderTemplates->currentIndex();
    if (index < 0 || index >= int(catalog.size()))
        return;
    const THeaderTemplate &t = *catalog[size_t(index)];
    if (!Questions().confirm(QStringLiteral("Apply template ") + t.Name + QStringLiteral("?")))
        return;
    const TTemplateApplication applied = ApplyHeaderTemplate(t.NameValues);
    M_AddHeader->clear();
    if (applied.keycode)
        CB_Keycode->setEditText(*applied.keycode);
    if (applied.location)
        CB_Location->setEditText(*applied.location);
    if (applied.species)
        CB_Species->setEditText(*applied.species);
    M_AddHeader->setPlainText(applied.memoLines.join(QLatin1Char('\n')));
}

void TF_EditRecord::SB_EditHeaderTemplatesClick()
{
    std::unique_ptr<TF_EditHeaderTemplates> own;
    TF_EditHeaderTemplates *editor =
        SharedWindowOrOwn(QStringLiteral("F_EditHeaderTemplates"), this, own);
    // Tag hands the editor the template currently chosen here. Afterwards the list is rebuilt on
    // the editor's current template, which fillTemplates clamps into range.
    editor->Tag = CB_HeaderTemplates->currentIndex();
    execDialog(editor);
    fillTemplates(editor->currentTemplate());
}

void TF_EditRecord::SB_CreateGUIDClick()
{
    // A confirmation is asked only when a GUID is already present. An empty field gets a new one
    // at once.
    if (!E_GUID->text().isEmpty() &&
        !Questions().confirm(
            QStringLiteral("Create a new global unique idenifier (GUID) for this record?")))
        return;
    E_GUID->setText(NewGUIDString());
}

// Empties the drop-down's list but keeps the typed text. done() writes this list into the
// settings, so the cleared list is what gets stored.
void TF_EditRecord::SB_ClearWaneyEdgesClick()
{
    if (!Questions().confirm(QStringLiteral("Clear list of waney edges?")))
        return;
    const QString text = CB_WaneyEdge->currentText();
    CB_WaneyEdge->clear();
    CB_WaneyEdge->setEditText(text);
}

void TF_EditRecord::L_LinkClick()
{
    const TRecord *r = record();
    if (!r || r->ImportLink.isEmpty())
        return;
    // Only web addresses leave the program; a link read from a file could name anything.
    if (!OpenInWebBrowser(r->ImportLink))
        Questions().warning(QStringLiteral("Only web addresses (http or https) can be opened:"
                                           "\r\n") +
                            r->ImportLink);
}

void TF_EditRecord::SB_EditLinkClick()
{
    TRecord *r = record();
    if (!r)
        return;
    bool ok = false;
    // Cancelling keeps the old link. An empty link that is accepted disables the label.
    const QString link =
        InputQuery(QStringLiteral("DORVA5"), QStringLiteral("Enter URL"), r->ImportLink, &ok);
    if (!ok)
        return;
    r->ImportLink = link;
    L_Link->setEnabled(!link.isEmpty());
    L_Link->setToolTip(link);
}

void TF_EditRecord::SB_GMapsClick()
{
    OpenInWebBrowser(MapDirectionsAddress(FE_Lat->value(), FE_Lng->value()));
}

// Works on DummyRecord, so the record itself changes only when the editor saves. Example: location
// "Lake" with tree number "12" changed to "13" gives the key code "Lake 13". The other boxes are
// always reloaded from the copy. The key field view is reloaded because the dialog works on the
// copy's header.
void TF_EditRecord::BitBtn1Click()
{
    if (!DummyRecord)
        return;
    TRecord &copy = *DummyRecord;
    // The dialog starts from what the boxes show now.
    copy.Keycode = CB_Keycode->currentText();
    copy.Location = CB_Location->currentText();
    copy.Species = CB_Species->currentText();
    copy.DData()->Pith = CB_Pith->isChecked();
    copy.DData()->SapWood = int(FE_Sapwood->value());
    copy.Waldkante = CB_WaneyEdge->currentText();
    const QString location = copy.Location;
    const QString treeNo = GetHeaderValue(copy.Header, QStringLiteral("TreeNo"));
    TF_EditHemmenhofenHeader dialog(this);
    dialog.EditRecord = &copy;
    // "&Cancel" changes nothing, and neither does "&Ok" where the user changed nothing: the
    // key code is built again only from a location or tree number the user changed.
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    const QString newTreeNo = GetHeaderValue(copy.Header, QStringLiteral("TreeNo"));
    if (copy.Location != location || newTreeNo != treeNo)
        CB_Keycode->setEditText(copy.Location + QLatin1Char(' ') + newTreeNo);
    CB_Location->setEditText(copy.Location);
    CB_Species->setEditText(copy.Species);
    CB_Pith->setChecked(copy.DData()->Pith);
    CB_WaneyEdge->setEditText(copy.Waldkante);
    FE_Sapwood->setValue(copy.DData()->SapWood);
    keyfieldModel()->reload();
}

void TF_EditRecord::OCB_ColorClick()
{
    TF_SelectColor picker(this);
    picker.SelectedColor = m_color;
    picker.adjustSize();
    picker.move(QCursor::pos());
    execDialog(&picker);
    // NoColorPicked means the picker closed without a choice, so the button keeps its color.
    if (picker.SelectedColor != TF_SelectColor::NoColorPicked)
        setColorButton(PickerStartColor(picker.SelectedColor));
}

// After the species is checked against its list, the drop-downs are filled again. This applies to
// the location box below as well.
void TF_EditRecord::CB_SpeciesEnter()
{
    CheckSpeciesInList(CB_Species->currentText(), true);
    fillDropDowns();
    CB_Species->lineEdit()->selectAll();
}

void TF_EditRecord::CB_LocationEnter()
{
    CheckLocationInList(CB_Location->currentText(), true);
    fillDropDowns();
    CB_Location->lineEdit()->selectAll();
}

// Asks first, then passes each selected key field's key to GetHeaderValue on the copy's header
// with the third argument set, and reloads the view.
void TF_EditRecord::clearSelectedKeyfields()
{
    if (!DummyRecord || !VST_AddHeader->selectionModel()->hasSelection())
        return;
    if (!Questions().confirm(QStringLiteral("Clear values in selected key fields?")))
        return;
    for (const QModelIndex &i : VST_AddHeader->selectionModel()->selectedRows())
        GetHeaderValue(DummyRecord->Header, m_keyfields->keyAt(i.row()), true);
    m_keyfields->reload();
}

void TF_EditRecord::copyKeyfieldsToClipboard()
{
    if (!DummyRecord)
        return;
    const TModalResult answer =
        Questions().askYesNoCancel(QStringLiteral("Include Record identification?"));
    // Cancel and a closed question copy nothing. Yes puts the record's identity from the boxes
    // before the key fields; No passes none.
    if (answer == TModalResult::Cancel || answer == TModalResult::None)
        return;
    TRecordIdentity id;
    id.keycode = CB_Keycode->currentText();
    id.location = CB_Location->currentText();
    id.species = CB_Species->currentText();
    id.sapwood = int(FE_Sapwood->value());
    id.pith = CB_Pith->isChecked();
    id.waneyEdge = CB_WaneyEdge->currentText();
    id.guid = E_GUID->text();
    putOnClipboard(KeyFieldsClipboardText(answer == TModalResult::Yes ? &id : nullptr,
                                          DummyRecord->Header, Globals().KeyfieldCatalog,
                                          M_AddHeader->toPlainText()));
}
