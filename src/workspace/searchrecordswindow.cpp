#include "workspace/searchrecordswindow.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordfieldreplace.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "stats/indexapply.h"
#include "stats/indexfunctions.h"
#include "stats/ui/indexdialog.h"
#include "widgets/altletters.h"
#include "widgets/busywindow.h"
#include "widgets/dialogparent.h"
#include "widgets/recordlistlook.h"
#include "widgets/recordtreemodel.h"
#include "widgets/selectcolor.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"
#include "workspace/clipboardwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "workspace/searchreplacedialog.h"
#include "workspace/searchresultmodel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

TF_SearchRecords::TF_SearchRecords(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("F_SearchRecords"));
    setWindowTitle(QStringLiteral("Find records"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QWidget(this);
    left->setLayout(new QVBoxLayout);
    layout->addWidget(left);
    auto *right = new QWidget(this);
    right->setLayout(new QVBoxLayout);
    layout->addWidget(right, 1);
    buildCriteria();
    buildResults();
    // Left: the criteria; right: the buttons, the count and the list.
    for (QWidget *w : findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
        left->layout()->addWidget(w);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(B_Search);
    buttons->addWidget(B_Reset);
    buttons->addWidget(P_result, 1);
    static_cast<QVBoxLayout *>(right->layout())->addLayout(buttons);
    right->layout()->addWidget(VST);
    resize(900, 560);
    PlaceOnFirstShow(this);
}

TF_SearchRecords::~TF_SearchRecords()
{
    // The list and its rows go after this window's members, with the other widgets: from
    // here on nothing may reach the members, or the project's records, through them.
    if (PF)
        disconnect(PF, nullptr, this, nullptr);
    m_model->followTree(nullptr, {}, {});
    m_model->setContextSource({});
    m_model->setDragSource({});
    m_model->clear();
}

void TF_SearchRecords::buildCriteria()
{
    const auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto *scope = new QGroupBox(QStringLiteral("Search in"), this);
    auto *scopeLayout = new QGridLayout(scope);
    CB_Records = named(new QCheckBox(QStringLiteral("R&ecords"), scope), "CB_Records");
    CB_Meanvalues =
        named(new QCheckBox(QStringLiteral("D&ynamic mean values"), scope), "CB_Meanvalues");
    RB_CurrentGroup =
        named(new QRadioButton(QStringLiteral("Active &group"), scope), "RB_CurrentGroup");
    RB_Entireproject =
        named(new QRadioButton(QStringLiteral("Entire &project"), scope), "RB_Entireproject");
    CB_CaseSensitive = named(new QCheckBox(QStringLiteral("&Case sensitive search"), scope),
                             "CB_CaseSensitive");
    CB_ClearSelection =
        named(new QCheckBox(QStringLiteral("Clear result list &before search"), scope),
              "CB_ClearSelection");
    CB_Combine = named(new QComboBox(scope), "CB_Combine");
    CB_Combine->addItems({QStringLiteral("OR"), QStringLiteral("AND")});
    CB_Records->setChecked(true);
    CB_Meanvalues->setChecked(true);
    RB_Entireproject->setChecked(true);
    CB_ClearSelection->setChecked(true);
    scopeLayout->addWidget(CB_Records, 0, 0);
    scopeLayout->addWidget(CB_Meanvalues, 0, 1);
    scopeLayout->addWidget(RB_CurrentGroup, 1, 0);
    scopeLayout->addWidget(RB_Entireproject, 1, 1);
    scopeLayout->addWidget(CB_CaseSensitive, 2, 0);
    scopeLayout->addWidget(CB_ClearSelection, 2, 1);
    auto *combine = new QLabel(QStringLiteral("Co&mbine Criteria"), scope);
    combine->setBuddy(CB_Combine);
    scopeLayout->addWidget(combine, 3, 0);
    scopeLayout->addWidget(CB_Combine, 3, 1);

    auto *criteria = new QGroupBox(QStringLiteral("Criteria"), this);
    auto *grid = new QGridLayout(criteria);
    int row = 0;
    // A text criterion: typing ticks its box, emptying the text unticks it.
    const auto textCriterion = [&](QCheckBox *&box, QLineEdit *&edit, const char *boxName,
                                   const char *editName, const QString &caption) {
        box = named(new QCheckBox(caption, criteria), boxName);
        edit = named(new QLineEdit(criteria), editName);
        grid->addWidget(box, row, 0);
        grid->addWidget(edit, row++, 1);
        QCheckBox *b = box;
        connect(edit, &QLineEdit::textEdited, b,
                [b](const QString &t) { b->setChecked(!t.isEmpty()); });
    };
    textCriterion(CB_Keycode, E_Keycode, "CB_Keycode", "E_Keycode",
                  QStringLiteral("&Keycode contains"));
    textCriterion(CB_Location, E_Location, "CB_Location", "E_Location",
                  QStringLiteral("&Location contains"));
    textCriterion(CB_Species, E_Species, "CB_Species", "E_Species",
                  QStringLiteral("Spec&ies contains"));
    textCriterion(CB_Notes, E_Notes, "CB_Notes", "E_Notes", QStringLiteral("&Notes contain"));
    CB_Checked = named(new QCheckBox(QStringLiteral("&Ticked records"), criteria), "CB_Checked");
    CB_Unchecked =
        named(new QCheckBox(QStringLiteral("&Unticked records"), criteria), "CB_Unchecked");
    grid->addWidget(CB_Checked, row, 0);
    grid->addWidget(CB_Unchecked, row++, 1);
    CB_Color = named(new QCheckBox(QStringLiteral("C&olor ="), criteria), "CB_Color");
    OCB_Color = named(new QComboBox(criteria), "OCB_Color");
    fillColours();
    grid->addWidget(CB_Color, row, 0);
    grid->addWidget(OCB_Color, row++, 1);
    connect(OCB_Color, &QComboBox::activated, CB_Color, [this] { CB_Color->setChecked(true); });
    CB_Index = named(new QCheckBox(QStringLiteral("Index &function = "), criteria), "L_Index");
    CB_IndexList = named(new QComboBox(criteria), "CB_Index");
    grid->addWidget(CB_Index, row, 0);
    grid->addWidget(CB_IndexList, row++, 1);
    connect(CB_IndexList, &QComboBox::activated, CB_Index, [this] { CB_Index->setChecked(true); });
    CB_MultipleVersions =
        named(new QCheckBox(QStringLiteral("Multiple &versions available"), criteria),
              "CB_MultipleVersions");
    CB_MissingRings = named(new QCheckBox(QStringLiteral("&Data contains missing rings"), criteria),
                            "CB_MissingRings");
    grid->addWidget(CB_MultipleVersions, row++, 0, 1, 2);
    grid->addWidget(CB_MissingRings, row++, 0, 1, 2);
    // "Length" and "Date": a relation and a value; changing the value ticks the group.
    const auto rangeCriterion = [&](QGroupBox *&box, QComboBox *&rel, QSpinBox *&value,
                                    const char *boxName, const char *valueName,
                                    const QString &caption, int minimum) {
        box = named(new QGroupBox(caption, criteria), boxName);
        box->setCheckable(true);
        auto *h = new QHBoxLayout(box);
        rel = new QComboBox(box);
        rel->addItems({QStringLiteral(">="), QStringLiteral("<=")});
        value = named(new QSpinBox(box), valueName);
        value->setRange(minimum, 100000);
        h->addWidget(rel);
        h->addWidget(value, 1);
        grid->addWidget(box, row++, 0, 1, 2);
        QGroupBox *b = box;
        connect(value, &QSpinBox::valueChanged, b, [b] { b->setChecked(true); });
        connect(rel, &QComboBox::activated, b, [b] { b->setChecked(true); });
        // The value stays editable while the box is unticked: changing it ticks the box.
        QComboBox *r = rel;
        QSpinBox *v = value;
        connect(b, &QGroupBox::toggled, b, [r, v] {
            r->setEnabled(true);
            v->setEnabled(true);
        });
    };
    rangeCriterion(CGB_Length, CB_LengthRel, FE_Length, "CGB_Length", "FE_Length",
                   QStringLiteral("Lengt&h"), 0);
    rangeCriterion(CGB_Date, CB_DateRel, FE_Pos, "CGB_Date", "FE_Pos", QStringLiteral("D&ate"),
                   -100000);
}

void TF_SearchRecords::buildResults()
{
    B_Search = new QPushButton(QStringLiteral("&Search"), this);
    B_Search->setObjectName(QStringLiteral("B_Search"));
    B_Reset = new QPushButton(QStringLiteral("&Reset criteria"), this);
    B_Reset->setObjectName(QStringLiteral("B_Reset"));
    P_result = new QLabel(this);
    P_result->setObjectName(QStringLiteral("P_result"));
    m_model = new TSearchResultModel(this);
    VST = new QTreeView(this);
    VST->setObjectName(QStringLiteral("VST"));
    VST->setModel(m_model);
    KeepRecordListLook(VST, RecordListLook::Full);
    VST->setRootIsDecorated(false);
    VST->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST->setDragEnabled(true);
    VST->setDragDropMode(QAbstractItemView::DragOnly);
    VST->setDefaultDropAction(Qt::CopyAction);
    VST->header()->setSectionsClickable(true);
    VST->header()->setSectionsMovable(true);
    m_model->setContextSource([this] {
        return PF && PF->RecMan ? PF->RecMan->model()->columnContext() : TRecordColumnContext();
    });
    // A drag of results is a drag of their nodes from the project's record tree.
    m_model->setDragSource([this](const QList<quint64> &serials) -> QMimeData * {
        if (!PF || !PF->RecMan)
            return nullptr;
        TRecordTreeModel *tree = PF->RecMan->model();
        QModelIndexList indexes;
        PF->Project()->Tree().forEachNode([&](TTreeNode *node) {
            if (serials.contains(node->serial))
                indexes.append(tree->indexOf(node, 0));
            return true;
        });
        return indexes.isEmpty() ? nullptr : tree->mimeData(indexes);
    });
    connect(B_Search, &QPushButton::clicked, this, [this] { Search(); });
    connect(B_Reset, &QPushButton::clicked, this, &TF_SearchRecords::ResetCriteria);
    connect(VST, &QTreeView::clicked, this, &TF_SearchRecords::chooseResult);
    // The arrow keys choose the result they move onto, as a click does (a click chooses on
    // its release, above); Return chooses the current one again (eventFilter).
    connect(VST->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndex current = VST->currentIndex();
        if (QApplication::mouseButtons() == Qt::NoButton && current.isValid() &&
            VST->selectionModel()->isRowSelected(current.row()))
            chooseResult();
    });
    VST->installEventFilter(this);
    // From the Search button the next Tab reaches the results.
    setTabOrder(B_Search, VST);
    setTabOrder(VST, B_Reset);
    // A click on a column header sorts by it, the other way round each time.
    connect(VST->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_model->sortRows(column, m_sortOrder);
        VST->header()->setSortIndicator(column, m_sortOrder);
        VST->header()->setSortIndicatorShown(true);
    });
    ExecDialog = [](QDialog *dialog) {
        PrepareDialog(dialog);
        return dialog->exec();
    };

    PM_Results = new QMenu(this);
    PM_Results->setObjectName(QStringLiteral("PM_Results"));
    const auto item = [this](QMenu *menu, const char *name, const QString &caption, auto &&run) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, std::forward<decltype(run)>(run));
        return a;
    };
    item(PM_Results, "A_SetColor", QStringLiteral("Set color"), [this] { setColorOfResults(); });
    QMenu *visibility = PM_Results->addMenu(QStringLiteral("Visibility"));
    visibility->setObjectName(QStringLiteral("PM_Visibility"));
    item(visibility, "A_VisibleTrue", QStringLiteral("Set true"),
         [this] { setVisibilityOfResults(true); });
    item(visibility, "A_VisibleFalse", QStringLiteral("Set false"),
         [this] { setVisibilityOfResults(false); });
    item(PM_Results, "A_Copy", QStringLiteral("Copy"), [this] { copySelected(); });
    item(PM_Results, "A_EditHeader", QStringLiteral("Edit header"), [this] { editHeader(); });
    item(PM_Results, "A_SearchReplace", QStringLiteral("Search and replace header values"),
         [this] { A_SearchReplaceExecute(); });
    item(PM_Results, "A_ApplyIndex", QStringLiteral("Apply Index function"),
         [this] { A_ApplyIndexExecute(); });
    VST->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VST, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        updateMenu();
        PM_Results->popup(VST->viewport()->mapToGlobal(at));
    });
}

void TF_SearchRecords::setProjectWindow(TF_Project *project)
{
    if (PF == project)
        return;
    if (PF)
        disconnect(PF, nullptr, this, nullptr);
    PF = project;
    m_results.clear();
    // Before the tree frees nodes the rows let go of them; afterwards they are made anew.
    m_model->followTree(
        PF && PF->RecMan ? PF->RecMan->model() : nullptr,
        [this]() -> const TRecordTree * { return PF ? &PF->Project()->Tree() : nullptr; },
        [this] { fillList(); });
    fillList();
    fillColours();
    copyRecordTreeColumns();
    if (PF) {
        connect(PF, &TF_Project::treeChanged, this, &TF_SearchRecords::UpdateResultList);
        // A project window destroyed without being closed (with the main window) takes its
        // records along: the rows let go of them at once.
        connect(PF, &QObject::destroyed, this, [this] {
            m_results.clear();
            m_model->clear();
        });
    }
}

void TF_SearchRecords::fillColours()
{
    // The default colour (-1), the colours of the settings and those the project's records
    // and groups hold, each once.
    QList<int> colours{-1};
    const auto offer = [&colours](int c) {
        if (!colours.contains(c))
            colours.append(c);
    };
    for (const int c : Globals().ProgramColors)
        offer(c);
    if (PF) {
        PF->Project()->Tree().forEachNode([&](TTreeNode *node) {
            if (const TRecord *r = GetNodeObjectAs<TRecord>(node))
                offer(r->Color);
            else if (const TGroup *g = GetNodeObjectAs<TGroup>(node))
                offer(g->Color);
            return true;
        });
    }
    const QVariant chosen = OCB_Color->currentData();
    OCB_Color->clear();
    for (const int c : std::as_const(colours)) {
        QPixmap swatch(24, 12);
        const QColor shown = wincolor::toQColor(c == -1 ? Globals().ProgramColors[0] : c);
        swatch.fill(shown);
        OCB_Color->addItem(QIcon(swatch),
                           c == -1 ? QStringLiteral("Default color") : shown.name().toUpper(), c);
    }
    OCB_Color->setCurrentIndex(std::max(0, OCB_Color->findData(chosen)));
}

bool TF_SearchRecords::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VST && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (VST->currentIndex().isValid())
                chooseResult();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TF_SearchRecords::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fillColours();
    FillIndexFunctionBox(CB_IndexList);
    CB_IndexList->setCurrentIndex(CB_IndexList->count() > 0 ? 0 : -1);
    m_results.clear();
    fillList();
    copyRecordTreeColumns();
    P_result->clear();
    CB_Combine->setCurrentIndex(1);
    ResetCriteria();
}

void TF_SearchRecords::copyRecordTreeColumns()
{
    if (PF && PF->RecMan)
        CopyTreeColumns(PF->RecMan->VST_Records, VST);
}

void TF_SearchRecords::ResetCriteria()
{
    for (QCheckBox *box : {CB_Keycode, CB_Location, CB_Species})
        box->setChecked(false);
    for (QLineEdit *edit : {E_Keycode, E_Location, E_Species})
        edit->clear();
    for (QSpinBox *value : {FE_Length, FE_Pos}) {
        const QSignalBlocker block(value);
        value->setValue(1);
    }
    CGB_Length->setChecked(false);
    CGB_Date->setChecked(false);
    for (QCheckBox *box :
         {CB_Checked, CB_Unchecked, CB_Color, CB_Index, CB_MultipleVersions, CB_MissingRings})
        box->setChecked(false);
}

TRecordSearchCriteria TF_SearchRecords::criteria() const
{
    TRecordSearchCriteria c;
    c.records = CB_Records->isChecked();
    c.meanValues = CB_Meanvalues->isChecked();
    c.currentGroupOnly = RB_CurrentGroup->isChecked();
    c.caseSensitive = CB_CaseSensitive->isChecked();
    c.combineAnd = CB_Combine->currentIndex() == 1;
    c.useKeycode = CB_Keycode->isChecked();
    c.keycode = E_Keycode->text();
    c.useLocation = CB_Location->isChecked();
    c.location = E_Location->text();
    c.useSpecies = CB_Species->isChecked();
    c.species = E_Species->text();
    c.useNotes = CB_Notes->isChecked();
    c.notes = E_Notes->text();
    c.checked = CB_Checked->isChecked();
    c.unchecked = CB_Unchecked->isChecked();
    c.useColor = CB_Color->isChecked();
    c.color = OCB_Color->currentData().toInt();
    c.useIndex = CB_Index->isChecked();
    c.indexNumber = CB_IndexList->currentIndex() >= 0 ? CB_IndexList->currentData().toInt() : 0;
    c.multipleVersions = CB_MultipleVersions->isChecked();
    c.missingRings = CB_MissingRings->isChecked();
    c.useLength = CGB_Length->isChecked();
    c.lengthAtLeast = CB_LengthRel->currentIndex() == 0;
    c.length = FE_Length->value();
    c.useDate = CGB_Date->isChecked();
    c.dateAtLeast = CB_DateRel->currentIndex() == 0;
    c.date = FE_Pos->value();
    return c;
}

int TF_SearchRecords::Search()
{
    if (!PF)
        return 0;
    if (CB_ClearSelection->isChecked()) {
        m_results.clear();
        if (PF->RecMan)
            PF->RecMan->selectNodes({}, false);
    }
    // The busy box, modal while the walk lets events through: nothing changes the tree
    // meanwhile, and its Cancel stops the search after a question.
    std::unique_ptr<TF_Progress2> own;
    TF_Progress2 *busy = SharedWindowOrOwn<TF_Progress2>(QStringLiteral("F_Progress2"), this, own);
    busy->L_Info->setText(QStringLiteral("Searching..."));
    busy->show();
    QApplication::processEvents();
    const auto goOn = [this, busy] {
        QApplication::processEvents();
        if (busy->Tag() == 0)
            return true;
        const TDialogCaller caller(this);
        if (Questions().confirm(QStringLiteral("Cancel search?")))
            return false;
        busy->SetTag(0);
        return true;
    };
    const int found =
        RunRecordSearch(PF->Project()->Tree(), PF->CurrentGroup, criteria(), m_results, goOn);
    busy->hide();
    fillList();
    VST->clearSelection();
    P_result->setText(QStringLiteral("%1 records found").arg(found));
    activateWindow();
    // What was found is what the user goes on with: the arrow keys choose from it at once.
    if (found > 0)
        VST->setFocus(Qt::OtherFocusReason);
    if (found == 0) {
        const TDialogCaller caller(this);
        Questions().warning(QStringLiteral("No records found with the given search criteria!"));
    }
    return found;
}

QList<TRecord *> TF_SearchRecords::results()
{
    if (!PF)
        return {};
    return ResolveSearchResults(PF->Project()->Tree(), m_results);
}

void TF_SearchRecords::UpdateResultList()
{
    fillList();
}

void TF_SearchRecords::fillList()
{
    QList<const TTreeNode *> nodes;
    QSet<quint64> locked;
    if (PF) {
        const TRecordTree &tree = PF->Project()->Tree();
        for (const TRecord *r : results()) {
            const TTreeNode *node = r->Node ? r->Node : tree.GetNode(r);
            if (!node)
                continue;
            nodes.append(node);
            // Results inside a locked group are written in grey.
            if (tree.GetUnlockedNode(const_cast<TTreeNode *>(node)) != node)
                locked.insert(node->serial);
        }
    }
    m_model->setLockedSerials(locked);
    m_model->setRows(nodes);
    // No row is current: the first Down reaches the first result (the view would otherwise
    // make the first row current, unchosen, when it takes the keyboard, and Down would pass
    // it by).
    VST->setCurrentIndex(QModelIndex());
}

TTreeNode *TF_SearchRecords::nodeOfRow(int row) const
{
    const quint64 serial = m_model->sourceSerial(row);
    if (!PF || serial == 0)
        return nullptr;
    TTreeNode *found = nullptr;
    PF->Project()->Tree().forEachNode([&](TTreeNode *node) {
        if (node->serial == serial)
            found = node;
        return found == nullptr;
    });
    return found;
}

QList<TRecord *> TF_SearchRecords::selectedRecords() const
{
    QList<int> rows;
    for (const QModelIndex &index : VST->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<TRecord *> out;
    for (const int row : std::as_const(rows)) {
        if (TRecord *r = GetNodeObjectAs<TRecord>(nodeOfRow(row)))
            out.append(r);
    }
    return out;
}

void TF_SearchRecords::chooseResult()
{
    const QModelIndex current = VST->currentIndex();
    TTreeNode *node = current.isValid() ? nodeOfRow(current.row()) : nullptr;
    TRecord *record = GetNodeObjectAs<TRecord>(node);
    if (!PF || !record) {
        fillList();
        return;
    }
    if (PF->RecMan)
        PF->RecMan->selectNodes({PF->Project()->Tree().GetUnlockedNode(node)}, true);
    PF->MakeVisible(record);
}

void TF_SearchRecords::updateMenu()
{
    const bool any = m_model->count() > 0;
    for (QAction *a : PM_Results->actions())
        a->setEnabled(any);
    PM_Results->findChild<QAction *>(QStringLiteral("A_EditHeader"))
        ->setEnabled(VST->selectionModel()->selectedRows().size() == 1);
}

void TF_SearchRecords::projectChanged()
{
    if (!PF)
        return;
    PF->projectChanged();
    fillList();
}

void TF_SearchRecords::setColorOfResults()
{
    const QList<TRecord *> records = results();
    if (records.isEmpty())
        return;
    const int background = Globals().ProgramColors[0];
    const int start = records.first()->Color == -1 ? background : records.first()->Color;
    const int picked = TF_SelectColor::Pick(this, start);
    if (picked == TF_SelectColor::NoColorPicked)
        return;
    const int stored = picked == background ? -1 : picked;
    for (TRecord *r : records) {
        r->Color = stored;
        if (r->IsMeanValue && r->Group)
            r->Group->Color = stored;
    }
    projectChanged();
}

void TF_SearchRecords::setVisibilityOfResults(bool visible)
{
    for (TRecord *r : results())
        r->Visible = visible;
    projectChanged();
}

void TF_SearchRecords::copySelected()
{
    TF_Clipboard *clipboard = ProgramClipboard();
    if (!PF || !clipboard)
        return;
    QList<const TTreeNode *> nodes;
    for (const TRecord *r : selectedRecords()) {
        if (r->Node)
            nodes.append(r->Node);
    }
    if (!nodes.isEmpty())
        clipboard->Copy(PF->Project(), nodes);
}

void TF_SearchRecords::editHeader()
{
    const QList<TRecord *> selected = selectedRecords();
    if (!PF || selected.size() != 1)
        return;
    TRecord *record = selected.first();
    const TDialogCaller caller(this);
    if (record->Editor) {
        Questions().information(
            QStringLiteral("This record is currently being edited by another window!\r\n"
                           "Please close this editor, then retry."));
        return;
    }
    PF->editRecord(record, 858, true);
    fillList();
}

void TF_SearchRecords::A_ApplyIndexExecute()
{
    if (!PF)
        return;
    const QList<TRecord *> records = IndexEditList(results());
    if (records.isEmpty())
        return;
    const TDialogCaller caller(this);
    if (std::any_of(records.begin(), records.end(),
                    [](const TRecord *r) { return r->Editor != nullptr; })) {
        Questions().warning(EditorOpenWarning());
        return;
    }
    const bool same = GetCommonIndexFunction(records) != -1;
    if (!same && !Questions().confirm(QStringLiteral("The selected records have different index "
                                                     "functions!\r\nReset index functions and "
                                                     "proceed?")))
        return;
    TF_Index dialog(this);
    dialog.EditList = records;
    dialog.PF = PF;
    dialog.FilterEquality = same;
    ExecDialog(&dialog);
    fillList();
}

void TF_SearchRecords::SearchReplace(const QString &fieldName, const QString &oldString,
                                     const QString &newString, bool caseSensitive,
                                     bool /*selectedOnly*/, bool oldStringDontCare)
{
    for (TRecord *r : results())
        ReplaceInRecordField(*r, fieldName, oldString, newString, caseSensitive, oldStringDontCare);
    projectChanged();
}

void TF_SearchRecords::A_SearchReplaceExecute()
{
    if (!PF || results().isEmpty())
        return;
    // An open editor holds the old values and would write them back over the replacement.
    const QList<TRecord *> found = results();
    if (std::any_of(found.begin(), found.end(), [](const TRecord *r) { return r->Editor; })) {
        const TDialogCaller caller(this);
        Questions().warning(EditorOpenWarning());
        return;
    }
    TF_SearchReplace dialog(this, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SearchReplace(dialog.fieldName(), dialog.E_Search->text(), dialog.E_Replace->text(),
                  dialog.caseSensitive(), dialog.selectedOnly(), dialog.dontCare());
}

namespace {
QPointer<TF_SearchRecords> &ownTF_SearchRecords()
{
    static QPointer<TF_SearchRecords> own;
    return own;
}
} // namespace

TF_SearchRecords *SearchRecordsWindow()
{
    if (auto *shared = SharedWindow<TF_SearchRecords>(QStringLiteral("F_SearchRecords")))
        return shared;
    if (!ownTF_SearchRecords())
        ownTF_SearchRecords() = new TF_SearchRecords(nullptr);
    return ownTF_SearchRecords();
}

TF_SearchRecords *ExistingSearchRecordsWindow()
{
    if (auto *shared = SharedWindow<TF_SearchRecords>(QStringLiteral("F_SearchRecords")))
        return shared;
    return ownTF_SearchRecords();
}

void OpenSearchRecords(TF_Project *project)
{
    if (!project)
        return;
    TF_SearchRecords *search = SearchRecordsWindow();
    search->setProjectWindow(project);
    search->show();
    search->raise();
    search->activateWindow();
}
