/*
 * Edits the program's header-template catalog in place. The combo box lists each template's name,
 * and the table shows the chosen template's NAME=VALUE lines split into a field-name column and a
 * value column. Cell edits, Ctrl+Del, focus leaving the table, adding, renaming and closing all go
 * through storeLines, which rewrites the chosen template's lines from the table. fillTemplates and
 * loadLines rebuild the controls from the catalog. While the code fills the controls itself,
 * m_loading is raised so that the change signals this causes neither write a half-built table back
 * nor reload.
 */
#include "workspace/headertemplatesdialog.h"

#include "base/questions.h"
#include "model/catalogs.h"
#include "model/globals.h"
#include "model/headerediting.h"
#include "widgets/dialogparent.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TF_EditHeaderTemplates::TF_EditHeaderTemplates(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_EditHeaderTemplates"));
    setWindowTitle(QStringLiteral("Edit record header template"));
    resize(420, 360);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Templates"), this));
    CB_Templates = new QComboBox(this);
    CB_Templates->setObjectName(QStringLiteral("CB_Templates"));
    top->addWidget(CB_Templates, 1);
    // Creates one tool button, stores it in the member passed by reference and appends it to the
    // top row after the combo box, so the buttons appear in call order.
    const auto button = [this, top](QToolButton *&b, const char *name, const char *hint,
                                    const char *text) {
        b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        top->addWidget(b);
    };
    button(SB_AddTemplate, "SB_AddTemplate", "Add template", "+");
    button(SB_DeleteTemplate, "SB_DeleteTemplate", "Remove selected template", "\u2212");
    button(SB_RenameTemplate, "SB_RenameTemplate", "Rename template", "Rename");
    layout->addLayout(top);
    VLE = new QTableWidget(0, 2, this);
    VLE->setObjectName(QStringLiteral("VLE"));
    VLE->setHorizontalHeaderLabels({QStringLiteral("Fieldname"), QStringLiteral("Value")});
    VLE->horizontalHeader()->setStretchLastSection(true);
    VLE->verticalHeader()->hide();
    VLE->installEventFilter(this);
    layout->addWidget(VLE, 1);
    layout->addWidget(new QLabel(QStringLiteral("Down key: insert a new line"), this));
    layout->addWidget(new QLabel(QStringLiteral("Ctrl+Del: delete the line"), this));
    B_Ok = new QPushButton(QStringLiteral("&Ok"), this);
    B_Ok->setObjectName(QStringLiteral("B_Ok"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(B_Ok);
    layout->addLayout(bottom);

    // The default prompt is the shared text input, parented to this dialog; assigning InputQuery
    // after construction replaces it.
    if (!InputQuery) {
        InputQuery = [this](const QString &caption, const QString &prompt, const QString &text,
                            bool *ok) { return InputText(this, caption, prompt, ok, text); };
    }
    // fillTemplates changes the index with m_loading raised and then loads the lines itself, so
    // only a user's choice reloads here. Nothing is stored before switching, because cell edits
    // were already written to the catalog as they happened.
    connect(CB_Templates, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) {
            loadLines();
            updateButtons();
        }
    });
    connect(SB_AddTemplate, &QToolButton::clicked, this,
            &TF_EditHeaderTemplates::SB_AddTemplateClick);
    connect(SB_DeleteTemplate, &QToolButton::clicked, this,
            &TF_EditHeaderTemplates::SB_DeleteTemplateClick);
    connect(SB_RenameTemplate, &QToolButton::clicked, this,
            &TF_EditHeaderTemplates::SB_RenameTemplateClick);
    connect(VLE, &QTableWidget::cellChanged, this, &TF_EditHeaderTemplates::cellEdited);
    connect(B_Ok, &QPushButton::clicked, this, &QDialog::accept);
}

int TF_EditHeaderTemplates::currentTemplate() const
{
    return CB_Templates->currentIndex();
}

void TF_EditHeaderTemplates::showEvent(QShowEvent *event)
{
    // The combo box and table are refilled on every show, so catalog changes made while the dialog
    // was hidden appear; Tag picks the template shown.
    QDialog::showEvent(event);
    fillTemplates(Tag);
}

void TF_EditHeaderTemplates::done(int result)
{
    // done is reached by Ok, Escape and the title bar alike, so the table is stored on every way
    // out.
    storeLines();
    QDialog::done(result);
}

void TF_EditHeaderTemplates::fillTemplates(int choose)
{
    const auto &catalog = Globals().HeaderTemplateCatalog;
    m_loading = true;
    CB_Templates->clear();
    for (const auto &t : catalog)
        CB_Templates->addItem(t->Name);
    // An out-of-range choice selects nothing. For example, with 3 templates, choose 3 or -1 gives
    // index -1, an empty table and disabled controls.
    CB_Templates->setCurrentIndex(choose >= 0 && choose < int(catalog.size()) ? choose : -1);
    m_loading = false;
    loadLines();
    updateButtons();
}

void TF_EditHeaderTemplates::loadLines()
{
    const auto &catalog = Globals().HeaderTemplateCatalog;
    const int index = currentTemplate();
    // Without the flag, each setItem would fire cellChanged and storeLines would overwrite the
    // template with the partly filled table, dropping the rows not yet loaded.
    m_loading = true;
    VLE->setRowCount(0);
    if (index >= 0 && index < int(catalog.size())) {
        for (const QString &line : catalog[size_t(index)]->NameValues) {
            // The line is split at the first '=' only: "Site=Lake=North" gives field "Site" and
            // value "Lake=North". A line without '=' becomes a field name with an empty value.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const int row = VLE->rowCount();
            VLE->insertRow(row);
            VLE->setItem(row, 0, new QTableWidgetItem(eq >= 0 ? line.left(eq) : line));
            VLE->setItem(row, 1, new QTableWidgetItem(eq >= 0 ? line.mid(eq + 1) : QString()));
        }
    }
    m_loading = false;
}

void TF_EditHeaderTemplates::storeLines()
{
    auto &catalog = Globals().HeaderTemplateCatalog;
    const int index = currentTemplate();
    if (index < 0 || index >= int(catalog.size()))
        return;
    QStringList lines;
    for (int row = 0; row < VLE->rowCount(); ++row) {
        const QTableWidgetItem *key = VLE->item(row, 0);
        const QTableWidgetItem *value = VLE->item(row, 1);
        const QString name = key ? key->text().trimmed() : QString();
        // Rows whose trimmed name is empty are dropped, so a blank row added with the Down key is
        // not saved until it gets a name. The name is stored trimmed, the value as typed; a
        // missing value cell gives "NAME=".
        if (!name.isEmpty())
            lines.append(name + QLatin1Char('=') + (value ? value->text() : QString()));
    }
    catalog[size_t(index)]->NameValues = lines;
}

void TF_EditHeaderTemplates::updateButtons()
{
    // With no template chosen, the table and the delete and rename buttons are disabled. Add stays
    // enabled so that an empty catalog can get its first template.
    const bool chosen = currentTemplate() >= 0;
    SB_DeleteTemplate->setEnabled(chosen);
    SB_RenameTemplate->setEnabled(chosen);
    VLE->setEnabled(chosen);
}

void TF_EditHeaderTemplates::cellEdited(int row, int column)
{
    if (m_loading)
        return;
    if (column == 0) {
        // Field names are unique within a template.
        QTableWidgetItem *item = VLE->item(row, 0);
        const QString name = item ? item->text().trimmed() : QString();
        // Names are compared trimmed and case-insensitively, so " site" clashes with "Site". The
        // loop is skipped for an empty name.
        for (int other = 0; other < VLE->rowCount() && !name.isEmpty(); ++other) {
            const QTableWidgetItem *o = VLE->item(other, 0);
            if (other != row && o && o->text().trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                Questions().warning(QStringLiteral("Duplicate field name: ") + name);
                // The edited cell is cleared, not the older one. The flag stops the clearing from
                // re-entering this check, and storeLines below then drops the now nameless row.
                m_loading = true;
                item->setText(QString());
                m_loading = false;
                break;
            }
        }
    }
    // Every accepted edit, in either column, goes straight into the catalog.
    storeLines();
}

bool TF_EditHeaderTemplates::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VLE && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int row = VLE->currentRow();
        // Down on the last row, or in an empty table, appends a blank row and moves to its name
        // cell instead of moving the cursor, and the key is consumed.
        if (key->key() == Qt::Key_Down && (row == VLE->rowCount() - 1 || VLE->rowCount() == 0)) {
            m_loading = true;
            VLE->insertRow(VLE->rowCount());
            m_loading = false;
            VLE->setCurrentCell(VLE->rowCount() - 1, 0);
            return true;
        }
        // Ctrl+Del removes the current row and writes the template at once, so the removal reaches
        // the catalog without waiting for another edit.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier) && row >= 0) {
            VLE->removeRow(row);
            storeLines();
            return true;
        }
    }
    // Focus leaving the table stores the lines too; the event still goes on to normal handling.
    if (watched == VLE && event->type() == QEvent::FocusOut)
        storeLines();
    return QDialog::eventFilter(watched, event);
}

void TF_EditHeaderTemplates::SB_AddTemplateClick()
{
    bool ok = false;
    const QString name = InputQuery(QStringLiteral("Create header template"),
                                    QStringLiteral("Enter template name"), QString(), &ok);
    // A cancelled prompt changes nothing.
    if (!ok)
        return;
    // The table is stored before the catalog changes, because fillTemplates rebuilds the table
    // from the catalog.
    storeLines();
    auto &catalog = Globals().HeaderTemplateCatalog;
    switch (AddHeaderTemplate(catalog, name)) {
    case TTemplateNameResult::Exists:
        Questions().warning(QStringLiteral("A template with this name already exists!"));
        break;
    case TTemplateNameResult::Done:
        // After a successful add, the catalog's last entry is selected.
        fillTemplates(int(catalog.size()) - 1);
        break;
    case TTemplateNameResult::Unchanged:
        break;
    }
}

void TF_EditHeaderTemplates::SB_DeleteTemplateClick()
{
    auto &catalog = Globals().HeaderTemplateCatalog;
    const int index = currentTemplate();
    if (index < 0 || index >= int(catalog.size()))
        return;
    // The name is shown in the question; declining leaves the catalog as it is.
    if (!Questions().confirm(
            QStringLiteral("Delete template %1 ?").arg(catalog[size_t(index)]->Name)))
        return;
    catalog.erase(catalog.begin() + index);
    // After deleting, the first template is shown, not a neighbour; deleting the only one gives -1
    // and an empty, disabled table.
    fillTemplates(catalog.empty() ? -1 : 0);
}

void TF_EditHeaderTemplates::SB_RenameTemplateClick()
{
    auto &catalog = Globals().HeaderTemplateCatalog;
    const int index = currentTemplate();
    if (index < 0 || index >= int(catalog.size()))
        return;
    bool ok = false;
    const QString name =
        InputQuery(QStringLiteral("Rename header template"), QStringLiteral("Enter template name"),
                   catalog[size_t(index)]->Name, &ok);
    if (!ok)
        return;
    storeLines();
    // On success the same index is reselected, so the renamed template stays in view with its
    // lines reloaded.
    switch (RenameHeaderTemplate(catalog, index, name)) {
    case TTemplateNameResult::Exists:
        Questions().warning(QStringLiteral("A template with this name already exists!"));
        break;
    case TTemplateNameResult::Done:
        fillTemplates(index);
        break;
    case TTemplateNameResult::Unchanged:
        break;
    }
}
