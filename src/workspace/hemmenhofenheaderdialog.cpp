/*
 * Shows the Hemmenhofen header fields of EditRecord in a form and writes them back on Ok.
 * showEvent reads the header with ReadHemmenhofenHeader, fills each control and keeps the shown
 * header in m_shown. B_OkClick gathers the controls into a new header and passes it, together with
 * m_shown, to WriteHemmenhofenHeader. With no EditRecord nothing is filled or written, and Ok just
 * closes.
 */
#include "workspace/hemmenhofenheaderdialog.h"

#include "model/record.h"
#include "widgets/windowhelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {

// Name of a dynamic property on each line edit that keeps the column length set at construction,
// so that showWhole can return to it after widening.
constexpr const char *typedLength = "typedLength";

// Shows a value whole, however long: the field then takes as many characters as the value
// has where that is more than its column's length.
void showWhole(QLineEdit *field, const QString &value)
{
    // The length is recomputed from the stored property on each show. For example, E_Holzart has
    // length 4: showing "ABCDEF" raises the limit to 6, and a later "AB" sets it back to 4.
    const int length = field->property(typedLength).toInt();
    field->setMaxLength(std::max(length, int(value.size())));
    field->setText(value);
}

} // namespace

TF_EditHemmenhofenHeader::TF_EditHemmenhofenHeader(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_EditHemmenhofenHeader"));
    setWindowTitle(QStringLiteral("Edit Hemmenhofen header"));
    auto *form = new QFormLayout(this);
    const auto edit = [this, form](QLineEdit *&field, const char *name, const char *caption,
                                   int length) {
        field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        field->setMaxLength(length);
        // The column's length holds what the user types; showing a longer value the record
        // has (below) must not cut it.
        field->setProperty(typedLength, length);
        form->addRow(QLatin1String(caption), field);
    };
    // The last argument is the field's column length, which limits what can be typed.
    edit(E_DC, "E_DC", "DC-Nummer", 6);
    edit(E_LabCode, "E_LabCode", "Labor Code", 10);
    edit(E_Holznummer, "E_Holznummer", "Holznummer", 12);
    edit(E_Holzart, "E_Holzart", "Holzart", 4);
    CB_Mark = new QCheckBox(this);
    CB_Mark->setObjectName(QStringLiteral("CB_Mark"));
    form->addRow(QStringLiteral("Mark"), CB_Mark);
    FE_Splint = new QSpinBox(this);
    FE_Splint->setObjectName(QStringLiteral("FE_Splint"));
    FE_Splint->setRange(0, 999);
    form->addRow(QStringLiteral("Splint"), FE_Splint);
    edit(E_Waldkante, "E_Waldkante", "Waldkante", 4);
    edit(E_Keycode, "E_Keycode", "DORVA Keycode", 6);
    form->addRow(QString(), new QLabel(QStringLiteral("(leave blank for generic keycode)"), this));
    const TDialogButtons buttons = MakeDialogButtons(
        this, QStringLiteral("&Ok"), QStringLiteral("&Cancel"), QStringLiteral("B_Ok"));
    B_Ok = buttons.ok;
    B_Cancel = buttons.cancel;
    form->addRow(buttons.row);
    connect(B_Ok, &QPushButton::clicked, this, &TF_EditHemmenhofenHeader::B_OkClick);
}

void TF_EditHemmenhofenHeader::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!EditRecord)
        return;
    const THemmenhofenHeader h = ReadHemmenhofenHeader(*EditRecord);
    showWhole(E_Keycode, h.keycode);
    showWhole(E_DC, h.dc);
    showWhole(E_LabCode, h.labCode);
    showWhole(E_Holznummer, h.holznummer);
    showWhole(E_Holzart, h.holzart);
    CB_Mark->setChecked(h.mark);
    // The range is widened to include the record's value, so that setValue does not clamp it. For
    // example, a splint of 1200 gives the range 0..1200, and -5 gives -5..999.
    FE_Splint->setRange(std::min(0, h.splint), std::max(999, h.splint));
    FE_Splint->setValue(h.splint);
    showWhole(E_Waldkante, h.waldkante);
    // "&Ok" writes back only what the user changed from this.
    m_shown = h;
    E_DC->setFocus();
}

void TF_EditHemmenhofenHeader::B_OkClick()
{
    if (EditRecord) {
        // E_Keycode is not read here, so h.keycode keeps its default-constructed value.
        THemmenhofenHeader h;
        h.dc = E_DC->text();
        h.labCode = E_LabCode->text();
        h.holznummer = E_Holznummer->text();
        h.holzart = E_Holzart->text();
        h.mark = CB_Mark->isChecked();
        h.splint = FE_Splint->value();
        h.waldkante = E_Waldkante->text();
        WriteHemmenhofenHeader(*EditRecord, h, m_shown);
    }
    // The dialog is accepted whether or not a record was set.
    accept();
}
