/*
 * Edits one Tellervo object in a two-column tree, with captions on the left and an editor widget
 * on the right. edit() rebuilds the tree from the object and the service's vocabularies, and it
 * files each editor in m_editors under its caption. accept() reads the editors back by the same
 * captions through text() and choice() and writes them into the object, so a caption used in
 * edit() must be spelled the same in accept(). Nothing reaches the object before accept(), which
 * is why Cancel leaves it unchanged. The object types are copied into m_objectTypes so that
 * accept() can turn the chosen position back into a type number.
 */
#include "exchange/ui/edittellervowindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TF_EditTellervo::TF_EditTellervo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("F_EditTellervo"));
    setWindowTitle(QStringLiteral("Edit Tellervo Object"));
    auto *layout = new QVBoxLayout(this);
    PC_Pages = new QTabWidget(this);
    PC_Pages->setObjectName(QStringLiteral("PC_Pages"));
    auto *objectPage = new QWidget(PC_Pages);
    auto *objectLayout = new QVBoxLayout(objectPage);
    I_Object = new QTreeWidget(objectPage);
    I_Object->setObjectName(QStringLiteral("I_Object"));
    I_Object->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    // Gives the caption column 190 pixels; the value column takes the rest.
    I_Object->header()->resizeSection(0, 190);
    // Rows cannot be selected; all editing happens in the widgets embedded in the value column.
    I_Object->setSelectionMode(QAbstractItemView::NoSelection);
    objectLayout->addWidget(I_Object);
    PC_Pages->addTab(objectPage, QStringLiteral("Object"));
    // Elements, samples and radii are not edited here; their pages stay hidden.
    for (const QString &page :
         {QStringLiteral("Element"), QStringLiteral("Sample"), QStringLiteral("Radius")}) {
        PC_Pages->addTab(new QWidget(PC_Pages), page);
        // count() - 1 is the tab just added, so each of the three pages is hidden as soon as it
        // exists.
        PC_Pages->setTabVisible(PC_Pages->count() - 1, false);
    }
    // Stretch factor 1 gives the pages all spare height; the buttons and the status line keep
    // their natural size.
    layout->addWidget(PC_Pages, 1);

    SB_Tellervo = new QLabel(this);
    SB_Tellervo->setObjectName(QStringLiteral("SB_Tellervo"));
    SB_Tellervo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    B_Ok = new QPushButton(QStringLiteral("&Ok"), this);
    B_Ok->setObjectName(QStringLiteral("B_Ok"));
    // Default button, so Enter in a line edit accepts the dialog.
    B_Ok->setDefault(true);
    B_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Ok);
    buttons->addWidget(B_Cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(SB_Tellervo);
    // The pointer to the virtual QDialog::accept is dispatched virtually, so OK runs the override
    // below and the edits are written back.
    connect(B_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 520);
}

// A bold heading row with no editor; a null parent puts it at the top level of the tree, otherwise
// under parent.
QTreeWidgetItem *TF_EditTellervo::category(QTreeWidgetItem *parent, const QString &caption)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(I_Object);
    item->setText(0, caption);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    // The caption spans both columns, because the row has no value widget.
    item->setFirstColumnSpanned(true);
    return item;
}

// Adds a caption row with an embedded line edit named "P_" plus the caption. QHash::insert
// replaces an earlier editor with the same caption, so text() would read the later one.
QLineEdit *TF_EditTellervo::textProperty(QTreeWidgetItem *parent, const QString &caption,
                                         const QString &value, bool readOnly)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, caption);
    auto *edit = new QLineEdit(value, I_Object);
    edit->setObjectName(QStringLiteral("P_") + caption);
    // The service's own stamps and names are shown, not edited.
    edit->setReadOnly(readOnly || caption == QLatin1String("Identifier") ||
                      caption == QLatin1String("Created") || caption == QLatin1String("Modified"));
    edit->setFrame(false);
    // The tree lays the line edit out in column 1 of the new row.
    I_Object->setItemWidget(item, 1, edit);
    m_editors.insert(caption, edit);
    return edit;
}

// Adds a caption row with a combo box filled, in vocabulary order, with each entry's normal text,
// optionally preceded by blankEntry(). QComboBox selects its first item when it is added, so a
// list with a blank entry starts out blank.
QComboBox *TF_EditTellervo::choiceProperty(QTreeWidgetItem *parent, const QString &caption,
                                           const std::vector<TTellervoControlledVoc> &entries,
                                           bool blank)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, caption);
    auto *box = new QComboBox(I_Object);
    box->setObjectName(QStringLiteral("P_") + caption);
    if (blank)
        box->addItem(blankEntry());
    for (const TTellervoControlledVoc &entry : entries)
        box->addItem(entry.normal);
    I_Object->setItemWidget(item, 1, box);
    m_editors.insert(caption, box);
    return box;
}

// Rebuilds the whole inspector for the object. With a null object every page stays hidden and the
// tree stays empty; accept() then writes nothing because EditObject is null.
void TF_EditTellervo::edit(TTellervoObject *object, const TTellervoVocabularies &vocabularies)
{
    EditObject = object;
    // Copied so that accept() can still map the chosen index to an id after the caller's
    // vocabularies have gone.
    m_objectTypes = vocabularies.objectTypes;
    // The map is cleared together with the tree so that no caption keeps pointing at an editor of
    // the previous object.
    m_editors.clear();
    I_Object->clear();
    // Every tab is hidden first, including the Object page, which is shown again only once an
    // object is known.
    for (int i = 0; i < PC_Pages->count(); ++i)
        PC_Pages->setTabVisible(i, false);
    SB_Tellervo->clear();
    if (!object)
        return;
    PC_Pages->setTabVisible(0, true);
    PC_Pages->setCurrentIndex(0);
    // Status line: the domain and the identifier, separated by two spaces.
    SB_Tellervo->setText(object->domain + QStringLiteral("  ") + object->identifier);

    QTreeWidgetItem *general = category(nullptr, QStringLiteral("General properties"));
    textProperty(general, QStringLiteral("Title"), object->title);
    textProperty(general, QStringLiteral("Code"), object->code);
    textProperty(general, QStringLiteral("Created"), object->created);
    textProperty(general, QStringLiteral("Modified"), object->lastModified);
    textProperty(general, QStringLiteral("Comments"), object->comments);
    // The type list has no blank entry; with no match it is left with nothing selected.
    QComboBox *type = choiceProperty(general, QStringLiteral("Type"), m_objectTypes, false);
    // The type is told by its normal id; where the service's ids do not say, by position.
    int typeIndex = -1;
    for (int i = 0; i < int(m_objectTypes.size()); ++i) {
        if (m_objectTypes[size_t(i)].normalId.trimmed() == QString::number(object->type + 1))
            typeIndex = i;
    }
    // The fallback by position applies only when no id matched and the type lies within the list,
    // e.g. type 1 with four entries selects index 1.
    if (typeIndex < 0 && object->type >= 0 && object->type < type->count())
        typeIndex = object->type;
    // An index of -1 leaves the combo box with no selection; accept() then keeps the object's
    // type.
    type->setCurrentIndex(typeIndex);
    textProperty(general, QStringLiteral("Description"), object->description);
    textProperty(general, QStringLiteral("Creator"), object->creator);
    textProperty(general, QStringLiteral("Owner"), object->owner);
    QTreeWidgetItem *coverage = category(general, QStringLiteral("Coverage"));
    // An empty value selects index 0, the blank entry that both coverage lists start with. Any
    // other value must match an item's text exactly.
    const auto choose = [](QComboBox *box, const QString &value) {
        const int at = value.isEmpty() ? 0 : box->findText(value);
        if (at >= 0) {
            box->setCurrentIndex(at);
        } else {
            // A value the vocabulary no longer has stays as it is.
            box->addItem(value);
            // The appended value is selected, so choice() returns it unchanged when OK is pressed.
            box->setCurrentIndex(box->count() - 1);
        }
    };
    choose(choiceProperty(coverage, QStringLiteral("Coverage temporal"),
                          vocabularies.coverageTemporals, true),
           object->coverageTemporal);
    choose(choiceProperty(coverage, QStringLiteral("Coverage temporal foundation"),
                          vocabularies.coverageFoundations, true),
           object->coverageTemporalFoundation);

    // Location is a heading only, with no editors; the address fields hang under their own heading
    // beside it.
    QTreeWidgetItem *other = category(nullptr, QStringLiteral("Other properties"));
    category(other, QStringLiteral("Location"));
    QTreeWidgetItem *address = category(other, QStringLiteral("Address"));
    const TTellervoAddress &a = object->address;
    textProperty(address, QStringLiteral("Address line1"), a.addressLine1);
    textProperty(address, QStringLiteral("Address line2"), a.addressLine2);
    textProperty(address, QStringLiteral("City or town"), a.cityOrTown);
    textProperty(address, QStringLiteral("State province region"), a.stateProvinceRegion);
    textProperty(address, QStringLiteral("Postal Code"), a.postalCode);
    textProperty(address, QStringLiteral("Country"), a.country);
    // Only General and Coverage open expanded; Other properties stays collapsed until the user
    // opens it.
    general->setExpanded(true);
    coverage->setExpanded(true);
}

// Empty when no editor has this caption or when the editor is not a line edit, because
// qobject_cast then gives null.
QString TF_EditTellervo::text(const QString &caption) const
{
    const auto *edit = qobject_cast<const QLineEdit *>(m_editors.value(caption));
    return edit ? edit->text() : QString();
}

// The result is also empty when nothing is selected. A value kept from the object but missing from
// the vocabulary is returned as it stands.
QString TF_EditTellervo::choice(const QString &caption) const
{
    const auto *box = qobject_cast<const QComboBox *>(m_editors.value(caption));
    if (!box || box->currentIndex() < 0 || box->currentText() == blankEntry())
        return QString();
    return box->currentText();
}

// Copies the editable fields back into the object, then closes the dialog. Identifier, Created and
// Modified are shown read-only and are never written back.
void TF_EditTellervo::accept()
{
    if (EditObject) {
        TTellervoObject &o = *EditObject;
        o.title = text(QStringLiteral("Title"));
        o.code = text(QStringLiteral("Code"));
        o.comments = text(QStringLiteral("Comments"));
        o.description = text(QStringLiteral("Description"));
        o.creator = text(QStringLiteral("Creator"));
        o.owner = text(QStringLiteral("Owner"));
        const auto *type = qobject_cast<const QComboBox *>(m_editors.value(QStringLiteral("Type")));
        const int at = type ? type->currentIndex() : -1;
        // With no type selected (index -1) the object keeps its type and typeNormal.
        if (at >= 0 && at < int(m_objectTypes.size())) {
            bool ok = false;
            const int id = m_objectTypes[size_t(at)].normalId.trimmed().toInt(&ok);
            // The inverse of the match in edit(): normalId "3" gives type 2. An id that does not
            // parse falls back to the position, e.g. index 4 gives type 4.
            o.type = ok ? id - 1 : at;
            o.typeNormal = m_objectTypes[size_t(at)].normal;
        }
        o.coverageTemporal = choice(QStringLiteral("Coverage temporal"));
        o.coverageTemporalFoundation = choice(QStringLiteral("Coverage temporal foundation"));
        o.address.addressLine1 = text(QStringLiteral("Address line1"));
        o.address.addressLine2 = text(QStringLiteral("Address line2"));
        o.address.cityOrTown = text(QStringLiteral("City or town"));
        o.address.stateProvinceRegion = text(QStringLiteral("State province region"));
        o.address.postalCode = text(QStringLiteral("Postal Code"));
        o.address.country = text(QStringLiteral("Country"));
    }
    // The base accept closes the dialog with the Accepted result, after the object is written.
    QDialog::accept();
}
