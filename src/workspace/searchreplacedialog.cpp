/*
 * Builds the "Search & replace header values" dialog and keeps its inputs and position across runs
 * through TExtRegistry. The constructor lays out the controls, then restoreSettings fills them
 * from the store before the change signals are connected, and one updateOk call then sets the OK
 * button from the restored state. done stores the settings whenever the dialog closes, so the next
 * dialog opens with the same field, texts, options and place. Callers read the choices through
 * fieldName, caseSensitive, selectedOnly and dontCare.
 */
#include "workspace/searchreplacedialog.h"

#include "model/catalogs.h"
#include "model/globals.h"
#include "storage/extregistry.h"
#include "widgets/windowbounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_SearchReplace::TF_SearchReplace(QWidget *parent, bool inSearchResults) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SearchReplace"));
    setWindowTitle(QStringLiteral("Search & replace header values"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The lambda sets the object name and hands the widget back with its own type, so each control
    // is created, named and stored in its member in one expression.
    const auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    CB_FieldName = named(new QComboBox(this), "CB_FieldName");
    CB_FieldName->addItems(FieldNames());
    // No field is preselected here; restoreSettings picks the stored one, and while the index
    // stays -1 the OK button stays disabled.
    CB_FieldName->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Search in field"), CB_FieldName);
    E_Search = named(new QLineEdit(this), "E_Search");
    form->addRow(QStringLiteral("Search for"), E_Search);
    CB_SearchDontCare = named(new QCheckBox(QStringLiteral("Don´t care"), this),
                              "CB_SearchDontCare");
    CB_IgnoreCase = named(new QCheckBox(QStringLiteral("Case sensitive"), this), "CB_IgnoreCase");
    form->addRow(QString(), CB_SearchDontCare);
    form->addRow(QString(), CB_IgnoreCase);
    E_Replace = named(new QLineEdit(this), "E_Replace");
    form->addRow(QStringLiteral("Replace with"), E_Replace);
    layout->addLayout(form);
    GB_ScopeNormal = named(new QGroupBox(QStringLiteral("Scope"), this), "GB_ScopeNormal");
    auto *scope = new QVBoxLayout(GB_ScopeNormal);
    CB_SelectedOnly = named(new QCheckBox(QStringLiteral("Selected records only"), GB_ScopeNormal),
                            "CB_SelectedOnly");
    scope->addWidget(CB_SelectedOnly);
    layout->addWidget(GB_ScopeNormal);
    GB_ScopeFindRecords = named(
        new QLabel(QStringLiteral("Search and replace in \"Find records\" result list."), this),
        "GB_ScopeFindRecords");
    layout->addWidget(GB_ScopeFindRecords);
    auto *buttons = new QDialogButtonBox(this);
    B_Ok = named(buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole), "B_Ok");
    B_Cancel = named(buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole),
                     "B_Cancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only one scope shows: the "Selected records only" box in a normal run, the note for the
    // result list; selectedOnly still reports the hidden box's ticked state.
    GB_ScopeNormal->setVisible(!inSearchResults);
    GB_ScopeFindRecords->setVisible(inSearchResults);

    // Restoring before the connections below keeps the filling of each control from calling
    // updateOk; the single call after the connects sets OK from the restored values.
    restoreSettings();
    connect(E_Search, &QLineEdit::textChanged, this, &TF_SearchReplace::updateOk);
    connect(CB_SearchDontCare, &QCheckBox::toggled, this, &TF_SearchReplace::updateOk);
    connect(CB_FieldName, &QComboBox::currentIndexChanged, this, &TF_SearchReplace::updateOk);
    updateOk();
}

// The list is built anew on each call from the key field catalog, so a stored combobox index
// points at the same name only while the catalog keeps its order. Null entries, entries whose
// AType is not 1 and names already listed are skipped, so each name appears once: a text key field
// named "Species" is not added a second time.
QStringList TF_SearchReplace::FieldNames()
{
    QStringList names{QStringLiteral("Keycode"), QStringLiteral("Species"),
                      QStringLiteral("Location")};
    for (const auto &key : Globals().KeyfieldCatalog) {
        if (key && key->AType == 1 && !names.contains(key->Name))
            names.append(key->Name);
    }
    return names;
}

QString TF_SearchReplace::fieldName() const
{
    return CB_FieldName->currentText();
}

bool TF_SearchReplace::caseSensitive() const
{
    return CB_IgnoreCase->isChecked();
}

bool TF_SearchReplace::selectedOnly() const
{
    return CB_SelectedOnly->isChecked();
}

bool TF_SearchReplace::dontCare() const
{
    return CB_SearchDontCare->isChecked();
}

void TF_SearchReplace::updateOk()
{
    // OK needs a chosen field and either a search text or "Don´t care"; with a field chosen, an
    // empty search text and the box unticked, OK stays disabled.
    B_Ok->setEnabled(CB_FieldName->currentIndex() >= 0 &&
                     (!E_Search->text().isEmpty() || CB_SearchDontCare->isChecked()));
}

// Storing here covers every close that passes through done (OK, Cancel, Escape), so the inputs are
// kept even when the dialog is cancelled.
void TF_SearchReplace::done(int result)
{
    storeSettings();
    QDialog::done(result);
}

void TF_SearchReplace::restoreSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    // Only the place is kept; without one the dialog opens centred over its parent.
    if (store.ValueExists(QStringLiteral("SearchReplace_X1")) &&
        store.ValueExists(QStringLiteral("SearchReplace_Y1")))
        PlaceWindow(this, QRect(store.ReadInteger(QStringLiteral("SearchReplace_X1"), 100),
                                store.ReadInteger(QStringLiteral("SearchReplace_Y1"), 100),
                                width(), height()));
    // A missing value reads as 0, the first entry "Keycode"; a stored index outside the current
    // list, as after the catalog lost entries, falls back to -1, meaning no field and OK disabled.
    const int field = store.ReadInteger(QStringLiteral("SearchReplace_LastCriteria"), 0);
    CB_FieldName->setCurrentIndex(field >= 0 && field < CB_FieldName->count() ? field : -1);
    E_Search->setText(store.ReadString(QStringLiteral("SearchReplace_LastSearchText"), QString()));
    E_Replace->setText(
        store.ReadString(QStringLiteral("SearchReplace_LastReplaceText"), QString()));
    CB_SearchDontCare->setChecked(
        store.ReadBool(QStringLiteral("SearchReplace_SearchDontCare"), false));
    CB_IgnoreCase->setChecked(store.ReadBool(QStringLiteral("SearchReplace_IgnoreCase"), false));
    CB_SelectedOnly->setChecked(
        store.ReadBool(QStringLiteral("SearchReplace_SelectedOnly"), false));
    store.CloseKey();
}

void TF_SearchReplace::storeSettings() const
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    // Only X and Y are stored; restoreSettings passes them to PlaceWindow together with the
    // dialog's current size, so the size is never restored.
    const QRect bounds = WindowBounds(this);
    store.WriteInteger(QStringLiteral("SearchReplace_X1"), bounds.x());
    store.WriteInteger(QStringLiteral("SearchReplace_Y1"), bounds.y());
    // The index is stored rather than the name; -1 when no field was chosen, which restoreSettings
    // turns back into no selection.
    store.WriteInteger(QStringLiteral("SearchReplace_LastCriteria"), CB_FieldName->currentIndex());
    store.WriteString(QStringLiteral("SearchReplace_LastSearchText"), E_Search->text());
    store.WriteString(QStringLiteral("SearchReplace_LastReplaceText"), E_Replace->text());
    store.WriteBool(QStringLiteral("SearchReplace_SearchDontCare"), dontCare());
    store.WriteBool(QStringLiteral("SearchReplace_IgnoreCase"), caseSensitive());
    store.WriteBool(QStringLiteral("SearchReplace_SelectedOnly"), selectedOnly());
    store.CloseKey();
    store.Flush();
}
