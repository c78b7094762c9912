/*
 * Builds the settings dialog's species, location and key field pages as tables that work directly
 * on the catalogue vectors in Globals(). Each TCatalogModel holds a reference to its vector and a
 * pointer to that catalogue's modified flag, so editing, sorting, inserting and deleting change
 * the catalogue itself and mark it for saving. buildListPage lays out one page and wires its Edit
 * toggle, header sorting and sort mark; the build*Page methods add the page's own labels, menus
 * and load/save buttons. fill uses the models and fields those build methods create, so it can
 * only run after them. askToSaveLists offers to save each modified catalogue and returns true only
 * when nothing is left unsaved or the user declined every save.
 */
#include "shell/setuplistpages.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/wincolor.h"
#include "shell/editkeyfielddialog.h"
#include "storage/listfiles.h"
#include "widgets/dialogparent.h"
#include "widgets/filedialogs.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <tuple>

// A catalogue shown as a table: one row per entry, in catalogue order; sorting reorders
// the catalogue itself, so what is shown is what is saved.
class TCatalogModelBase : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Set by the page's Edit button; while it is false, flags() makes no cell editable.
    bool Editable = false;
    // The catalogue's modified flag in Globals(): every change made through the model sets it, and
    // a successful save clears it.
    virtual bool &modifiedFlag() const = 0;
    // A header click. The header has one direction for all its columns, ascending at first:
    // every click turns it around, on whichever column, so the first click sorts descending.
    // A column without a sort key leaves the order as it was.
    virtual void sortByColumn(int column) = 0;
    bool SortAscending = true;
    // What the rows are sorted by now (-1: the catalogue's own order), for the header's mark.
    int SortedColumn = -1;
    // The direction of the last sort that actually happened, kept apart from SortAscending, which
    // also turns on clicks that sort nothing.
    bool SortedAscending = true;
    // Rows are model rows; the model resets itself, so views and listeners of modelReset see the
    // new state.
    virtual void removeEntries(const std::set<int> &rows) = 0;
    // For changes made to the catalogue outside the model (a load, a properties edit): the views
    // reread everything and the sort mark goes, since the new order is the catalogue's own.
    void refill()
    {
        SortedColumn = -1;
        beginResetModel();
        endResetModel();
    }
};

namespace {

// Light green of the even rows (0x00BBGGRR).
constexpr int SetupListEvenRowColor = 15663086;

// One table column: its header title and the functions that show, edit and compare an entry of
// type T.
template <typename T> struct TCatalogColumn
{
    QString title;
    // Used for the edit role too, so an editor opens with the shown text, and setData compares it
    // before and after an edit.
    std::function<QVariant(const T &)> display;
    // Null: not editable. False: the text was refused (entry unchanged).
    std::function<bool(T &, const QString &)> edit;
    // Null: the column does not sort.
    std::function<int(const T &, const T &)> compare;
    // Drawn in italics; among the shown columns only the species long name sets it.
    bool italic = false;
};

// Case does not count, so "oak" and "Oak" compare equal and a stable sort keeps their catalogue
// order.
int compareTexts(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Uses only operator<, so a double NaN compares equal to every value.
template <typename N> int compareNumbers(N a, N b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Rows map one to one onto the vector's elements; the model owns no entries, so every change here
// is a change to the catalogue in Globals().
template <typename T> class TCatalogModel : public TCatalogModelBase
{
public:
    TCatalogModel(std::vector<std::unique_ptr<T>> &list, std::vector<TCatalogColumn<T>> columns,
                  bool TGlobals::*modified, QObject *parent)
        : TCatalogModelBase(parent), m_list(list), m_columns(std::move(columns)),
          m_modified(modified)
    {
    }

    // Reaches the flag through the member pointer, so one template serves each catalogue's own
    // flag.
    bool &modifiedFlag() const override { return Globals().*m_modified; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: only the invisible root has rows.
        return parent.isValid() ? 0 : int(m_list.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // Only the horizontal header has titles; row headers stay empty.
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < int(m_columns.size()))
            return m_columns[size_t(section)].title;
        return {};
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_list.size()))
            return {};
        const TCatalogColumn<T> &c = m_columns[size_t(index.column())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return c.display(*m_list[size_t(index.row())]);
        case Qt::BackgroundRole:
            // Rows 0, 2, 4 and so on get the light green; odd rows keep the view's own background,
            // and text is always black.
            return index.row() % 2 == 0 ? QVariant(wincolor::toQColor(SetupListEvenRowColor))
                                        : QVariant();
        case Qt::ForegroundRole:
            return QColor(Qt::black);
        case Qt::FontRole:
            if (c.italic) {
                QFont f;
                f.setItalic(true);
                return f;
            }
            return {};
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = TCatalogModelBase::flags(index);
        // A cell is editable only while Edit is on and its column has an edit function; for
        // example, a species Standard cell never is.
        if (Editable && index.isValid() && m_columns[size_t(index.column())].edit)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        const TCatalogColumn<T> &c = m_columns[size_t(index.column())];
        T &entry = *m_list[size_t(index.row())];
        const QVariant before = c.display(entry);
        // A refused text returns false and leaves the entry as it was; for example, "abc" in a Lat
        // cell.
        if (!c.edit || !c.edit(entry, value.toString()))
            return false;
        // Leaving a cell as it was (Tab through a row) changes nothing to save.
        if (c.display(entry) == before)
            return true;
        // Only a real change marks the catalogue; dataChanged reaches the page's changed() signal.
        modifiedFlag() = true;
        emit dataChanged(index, index);
        return true;
    }
    // Inserts after `row` (appends when row < 0); the new row's index.
    int insertAfter(int row, std::unique_ptr<T> entry)
    {
        // With 5 entries, row -1 appends at 5, and row 2 inserts at 3, right after the selected
        // entry.
        const int at = row < 0 ? int(m_list.size()) : row + 1;
        beginInsertRows({}, at, at);
        m_list.insert(m_list.begin() + at, std::move(entry));
        endInsertRows();
        // Even an empty new entry marks the catalogue, so it is offered for saving.
        modifiedFlag() = true;
        return at;
    }
    T *at(int row) const
    {
        // Gives null for -1 (nothing selected) and for any out-of-range row, so callers can pass
        // selectedRow straight in.
        return row >= 0 && row < int(m_list.size()) ? m_list[size_t(row)].get() : nullptr;
    }
    void removeEntries(const std::set<int> &rows) override
    {
        if (rows.empty())
            return;
        beginResetModel();
        // Erases from the highest row down, so each erase leaves the rows still to go in place;
        // for {1, 3}, row 3 goes first, then row 1.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (*it >= 0 && *it < int(m_list.size()))
                m_list.erase(m_list.begin() + *it);
        }
        endResetModel();
        modifiedFlag() = true;
    }
    void sortByColumn(int column) override
    {
        // A click past the last column changes nothing, not even the direction.
        if (column < 0 || column >= int(m_columns.size()))
            return;
        // The direction turns before the sort key is checked. Starting ascending: a click on CDI
        // (no key) turns it to descending and sorts nothing; a click on Short name then turns it
        // back and sorts ascending.
        SortAscending = !SortAscending;
        const auto &compare = m_columns[size_t(column)].compare;
        if (!compare)
            return;
        // Copied, so the comparison captures a fixed value.
        const bool ascending = SortAscending;
        SortedColumn = column;
        SortedAscending = ascending;
        beginResetModel();
        // Stable: entries with equal keys keep their order, so a sort by Name after a sort by
        // Comment leaves equal names in Comment order.
        std::stable_sort(
            m_list.begin(), m_list.end(),
            [&compare, ascending](const std::unique_ptr<T> &a, const std::unique_ptr<T> &b) {
                const int c = compare(*a, *b);
                // Descending uses the same comparison with the test reversed, not swapped
                // arguments.
                return ascending ? c < 0 : c > 0;
            });
        endResetModel();
    }

private:
    std::vector<std::unique_ptr<T>> &m_list;
    std::vector<TCatalogColumn<T>> m_columns;
    // Selects which flag in TGlobals modifiedFlag() reaches.
    bool TGlobals::*m_modified;
};

using TSetupSpeciesModel = TCatalogModel<TSpecies>;
using TSetupLocationModel = TCatalogModel<TLocation>;
using TSetupKeyfieldModel = TCatalogModel<THeaderProperty>;

// Text columns accept any text, empty text too, so their edit never refuses.
bool setText(QString &field, const QString &text)
{
    field = text;
    return true;
}

// A coordinate typed with the user's decimal separator; no number keeps the old value.
bool setCoordinate(double &field, const QString &text)
{
    bool ok = false;
    // Read with the current locale's decimal separator, so under a comma locale "47,5" gives 47.5;
    // text that is no number leaves the field unchanged and makes setData return false.
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        field = v;
    return ok;
}

QString generalNumber(double v)
{
    // Shows 15 significant digits in the locale's format, so a coordinate such as 8.123456789
    // appears whole rather than cut to 6 digits.
    return QLocale().toString(v, 'g', 15);
}

std::vector<TCatalogColumn<TSpecies>> speciesColumns()
{
    using S = TSpecies;
    // Short and long names can be edited and sorted; Standard and Standard ID only sort; CDI does
    // neither.
    return {
        {QStringLiteral("Short name"), [](const S &s) { return QVariant(s.ShortName); },
         [](S &s, const QString &t) { return setText(s.ShortName, t); },
         [](const S &a, const S &b) { return compareTexts(a.ShortName, b.ShortName); }},
        {QStringLiteral("Long name"), [](const S &s) { return QVariant(s.LongName); },
         [](S &s, const QString &t) { return setText(s.LongName, t); },
         [](const S &a, const S &b) { return compareTexts(a.LongName, b.LongName); }, true},
        {QStringLiteral("Standard"), [](const S &s) { return QVariant(s.Standard); }, nullptr,
         [](const S &a, const S &b) { return compareTexts(a.Standard, b.Standard); }},
        {QStringLiteral("Standard ID"),
         [](const S &s) { return QVariant(QString::number(s.StandardID)); }, nullptr,
         [](const S &a, const S &b) { return compareNumbers(a.StandardID, b.StandardID); }},
        {QStringLiteral("CDI"), [](const S &s) { return QVariant(QString::number(s.CDI)); },
         nullptr, nullptr},
    };
}

std::vector<TCatalogColumn<TLocation>> locationColumns()
{
    using L = TLocation;
    std::vector<TCatalogColumn<L>> columns;
    // The five text members share one set of lambdas through member pointers: shown as is, edited
    // as free text, compared case-insensitively.
    const std::pair<QString, QString L::*> texts[] = {{QStringLiteral("Name"), &L::DisplayName},
                                                      {QStringLiteral("Address 1"), &L::Address1},
                                                      {QStringLiteral("Address 2"), &L::Address2},
                                                      {QStringLiteral("Address 3"), &L::Address3},
                                                      {QStringLiteral("Comment"), &L::Comment}};
    for (const auto &[title, field] : texts) {
        // Copied into a plain variable, which each lambda then captures by value.
        QString L::*f = field;
        columns.push_back({title, [f](const L &l) { return QVariant(l.*f); },
                           [f](L &l, const QString &t) { return setText(l.*f, t); },
                           [f](const L &a, const L &b) { return compareTexts(a.*f, b.*f); }});
    }
    for (const auto &[title, field] :
         {std::pair{QStringLiteral("Lat"), &L::Lat}, std::pair{QStringLiteral("Lng"), &L::Lng}}) {
        double L::*f = field;
        // Coordinates compare as numbers, so 10 sorts after 9, not before it as text would.
        columns.push_back({title, [f](const L &l) { return QVariant(generalNumber(l.*f)); },
                           [f](L &l, const QString &t) { return setCoordinate(l.*f, t); },
                           [f](const L &a, const L &b) { return compareNumbers(a.*f, b.*f); }});
    }
    return columns;
}

std::vector<TCatalogColumn<THeaderProperty>> keyfieldColumns()
{
    using K = THeaderProperty;
    // Neither column can be edited in the table; key fields change only through the properties
    // dialog.
    return {
        {QStringLiteral("Name"), [](const K &k) { return QVariant(k.Name); }, nullptr,
         [](const K &a, const K &b) { return compareTexts(a.Name, b.Name); }},
        {QStringLiteral("Type"),
         [](const K &k) { return QVariant(KeyFieldTypeNames().value(int(k.AType) - 1)); }, nullptr,
         [](const K &a, const K &b) { return compareNumbers(int(a.AType), int(b.AType)); }},
    };
}

// The tree of a list page. Tab and Shift+Tab go round the cells of the row being edited that
// can be edited, from the last back to the first, as in a form: a tree would go on to the next
// row, whose cell would take what the user types for this row, and ending the edit would leave
// the letters typed next to the tree's search, which moves to another row.
class TCatalogTree : public QTreeView
{
public:
    using QTreeView::QTreeView;

    // Takes what the open editor holds, as leaving it would.
    void finishEdit()
    {
        // Does nothing unless an editor is open.
        if (state() != EditingState)
            return;
        if (QWidget *editor = indexWidget(currentIndex())) {
            // Commits the editor's text to the model, then closes it with NoHint, so the current
            // cell does not move.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

    // Letters typed outside an editor find the entry they begin, and only show it: were an
    // editor opened there, the next letter would replace that entry's text unseen.
    void keyboardSearch(const QString &search) override
    {
        const EditTriggers triggers = editTriggers();
        // The search moves the current index, and with CurrentChanged on, that move would open an
        // editor; the trigger is left out only for the search, and the old triggers come back at
        // once.
        setEditTriggers(triggers & ~CurrentChanged);
        QTreeView::keyboardSearch(search);
        setEditTriggers(triggers);
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex current = currentIndex();
        // Arrow keys, Home, End and the rest, and the case with no current cell, keep the tree's
        // own behaviour.
        if ((action != MoveNext && action != MovePrevious) || !current.isValid())
            return QTreeView::moveCursor(action, modifiers);
        const int step = action == MoveNext ? 1 : -1;
        const int columns = model()->columnCount(current.parent());
        for (int i = 1; i < columns; ++i) {
            // Walks the row from the next column and wraps around; with 7 columns, MoveNext from
            // column 6 tries 0, then 1 and so on, and MovePrevious from 0 tries 6 first. The walk
            // stops before it would return the current cell itself.
            const int column = (current.column() + step * i + columns) % columns;
            const QModelIndex next = current.siblingAtColumn(column);
            if (!isColumnHidden(column) && (next.flags() & Qt::ItemIsEditable))
                return next;
        }
        // No other visible editable cell in this row gives an invalid index, so Tab never leaves
        // the row.
        return QModelIndex();
    }
};

void finishListEdit(QTreeView *tree)
{
    // Each tree passed here was made by buildListPage, which always creates a TCatalogTree, so the
    // cast holds.
    static_cast<TCatalogTree *>(tree)->finishEdit();
}

// What buildListPage hands back, so each page can name its widgets and add to the tool row.
struct TListPageControls
{
    QTreeView *tree = nullptr;
    QToolButton *edit = nullptr;
    QLineEdit *fileName = nullptr;
    QPushButton *load = nullptr;
    QPushButton *save = nullptr;
    QHBoxLayout *tools = nullptr;
    QLabel *note = nullptr;
};

TListPageControls buildListPage(QWidget *page, TCatalogModelBase *model, const char *treeName,
                                const char *editName, const char *fileName, const char *loadName,
                                const char *saveName, const char *noteName)
{
    // The page is laid out as a tool row (Edit, stretch), the tree taking all spare height, a file
    // row, and a hidden note; every widget gets the object name passed in.
    TListPageControls c;
    auto *layout = new QVBoxLayout(page);
    c.tools = new QHBoxLayout;
    c.edit = new QToolButton(page);
    c.edit->setObjectName(QLatin1String(editName));
    c.edit->setText(QStringLiteral("Edit"));
    c.edit->setToolTip(QStringLiteral("Enable editor"));
    c.edit->setCheckable(true);
    c.tools->addWidget(c.edit);
    c.tools->addStretch();
    layout->addLayout(c.tools);
    c.tree = new TCatalogTree(page);
    c.tree->setObjectName(QLatin1String(treeName));
    c.tree->setRootIsDecorated(false);
    c.tree->setModel(model);
    c.tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    c.tree->setContextMenuPolicy(Qt::CustomContextMenu);
    c.tree->header()->setSectionsClickable(true);
    // Editing starts off; only the Edit button turns the edit triggers on.
    c.tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(c.tree, 1);
    auto *files = new QHBoxLayout;
    files->addWidget(new QLabel(QStringLiteral("Filename"), page));
    c.fileName = new QLineEdit(page);
    c.fileName->setObjectName(QLatin1String(fileName));
    files->addWidget(c.fileName, 1);
    c.load = new QPushButton(QStringLiteral("..."), page);
    c.load->setObjectName(QLatin1String(loadName));
    // Neither button becomes the dialog's default button when it has focus.
    c.load->setAutoDefault(false);
    files->addWidget(c.load);
    c.save = new QPushButton(QStringLiteral("Save/Export"), page);
    c.save->setObjectName(QLatin1String(saveName));
    c.save->setAutoDefault(false);
    files->addWidget(c.save);
    layout->addLayout(files);
    c.note = new QLabel(page);
    c.note->setObjectName(QLatin1String(noteName));
    c.note->setWordWrap(true);
    c.note->hide();
    layout->addWidget(c.note);
    // The Edit toggle sets the model's Editable flag and the tree's triggers together. With
    // CurrentChanged among them, merely moving to a cell opens its editor, which the insert
    // methods rely on.
    QObject::connect(c.edit, &QToolButton::toggled, model, [model, tree = c.tree](bool on) {
        model->Editable = on;
        tree->setEditTriggers(on ? QAbstractItemView::CurrentChanged |
                                       QAbstractItemView::DoubleClicked |
                                       QAbstractItemView::EditKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
    });
    // Connected before the sort mark's handler, and Qt calls handlers in the order they were
    // connected, so the mark reads the state after the sort.
    QObject::connect(c.tree->header(), &QHeaderView::sectionClicked, model,
                     [model](int column) { model->sortByColumn(column); });
    // The mark shows what the rows are sorted by; the header itself would move it to any
    // column clicked, whether that sorts or not.
    const auto showSortMark = [model, header = c.tree->header()] {
        header->setSortIndicatorShown(model->SortedColumn >= 0);
        header->setSortIndicator(model->SortedColumn, model->SortedAscending
                                                          ? Qt::AscendingOrder
                                                          : Qt::DescendingOrder);
    };
    QObject::connect(c.tree->header(), &QHeaderView::sectionClicked, model, showSortMark);
    // refill resets the model, and this hides the mark again after a load or a properties edit.
    QObject::connect(model, &QAbstractItemModel::modelReset, c.tree->header(), showSortMark);
    return c;
}

int selectedRow(QTreeView *tree)
{
    // Prefers the current row when it is selected; otherwise it takes the last row the selection
    // model lists, or -1 when no row is selected.
    const QModelIndex current = tree->currentIndex();
    if (current.isValid() && tree->selectionModel()->isSelected(current))
        return current.row();
    const QModelIndexList rows = tree->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.last().row();
}

// The save dialog's start: the file-name field, else the data folder's default file.
QString listSaveStart(const QLineEdit *field, const QString &defaultName)
{
    const QString typed = field->text().trimmed();
    // A typed path is used as it is; only an empty field falls back to the data folder.
    return typed.isEmpty() ? QDir(Globals().DataFolderPath).filePath(defaultName) : typed;
}

// The export format by the chosen file's extension.
int listFormatOf(const QString &path)
{
    // Case does not count, so "LIST.TXT" gives tab separated; any other extension, or none, gives
    // XML, e.g. "list.dat".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("txt"))
        return ListFileFormat::TabSeparated;
    if (suffix == QLatin1String("csv"))
        return ListFileFormat::CommaSeparated;
    return ListFileFormat::Xml;
}

} // namespace

TSetupListPages::TSetupListPages(QWidget *dialog) : QObject(dialog), m_dialog(dialog)
{
    // With an empty name the editor opens blank for a new field, otherwise it opens preset with
    // the given name and type. On Cancel it returns false and leaves *name and *type untouched.
    EditKeyfield = [this](QString *name, int *type) {
        TF_EditKeyfield editor(m_dialog);
        if (!name->isEmpty())
            editor.setKeyfield(*name, *type);
        PrepareDialog(&editor);
        if (editor.exec() != QDialog::Accepted)
            return false;
        *name = editor.propertyName();
        *type = editor.propertyType();
        return true;
    };
    // Asks the desktop to open the address in the user's browser or another registered handler.
    OpenUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

TSetupListPages::~TSetupListPages() = default;

QUrl TSetupListPages::LocationMapUrl(const TLocation &location)
{
    // QString::number ignores the locale, so the decimal point is always a dot; a location at
    // 47.5, 8.25 gives destination "47.5,8.25".
    QUrl url(QStringLiteral("https://www.google.com/maps/dir/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("destination"), QString::number(location.Lat, 'g', 15) +
                                                          QLatin1Char(',') +
                                                          QString::number(location.Lng, 'g', 15));
    url.setQuery(query);
    return url;
}

void TSetupListPages::buildSpeciesPage(QWidget *page)
{
    // Parented to this object; it works on Globals().SpeciesCatalog directly.
    auto *model = new TSetupSpeciesModel(Globals().SpeciesCatalog, speciesColumns(),
                                         &TGlobals::SpeciesCatalogModified, this);
    m_species = model;
    TListPageControls c =
        buildListPage(page, model, "VST_Species", "SB_EditSpecies", "E_SpeciesListFilename",
                      "BB_LoadSpeciesList", "BB_SaveSpeciesList", "L_SpeciesFileNote");
    VST_Species = c.tree;
    E_SpeciesListFilename = c.fileName;
    L_SpeciesFileNote = c.note;
    L_SpeciesCount = new QLabel(page);
    L_SpeciesCount->setObjectName(QStringLiteral("L_SpeciesCount"));
    c.tools->addWidget(L_SpeciesCount);
    connect(c.load, &QPushButton::clicked, this, &TSetupListPages::loadSpeciesList);
    connect(c.save, &QPushButton::clicked, this, [this] { saveSpeciesList(); });
    connect(VST_Species, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Any open edit is committed first, so Insert and Delete work on the entries as they were
        // typed.
        finishListEdit(VST_Species);
        QMenu menu;
        menu.setObjectName(QStringLiteral("PM_Species"));
        QAction *add =
            menu.addAction(QStringLiteral("&Insert"), this, &TSetupListPages::insertSpecies);
        add->setObjectName(QStringLiteral("PM_SpeciesAdd"));
        menu.addAction(QStringLiteral("&Delete"), this, [this] { deleteSelected(VST_Species); })
            ->setObjectName(QStringLiteral("PM_SpeciesDelete"));
        menu.exec(VST_Species->viewport()->mapToGlobal(pos));
    });
    // No rowsRemoved connection is needed, because removeEntries resets the model, and that
    // reaches updateCounts.
    connect(model, &QAbstractItemModel::dataChanged, this, &TSetupListPages::changed);
    connect(model, &QAbstractItemModel::modelReset, this, &TSetupListPages::updateCounts);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TSetupListPages::updateCounts);
}

void TSetupListPages::buildLocationPage(QWidget *page)
{
    auto *model = new TSetupLocationModel(Globals().LocationCatalog, locationColumns(),
                                          &TGlobals::LocationCatalogModified, this);
    m_locations = model;
    TListPageControls c =
        buildListPage(page, model, "VST_Locations", "SB_EditLocation", "E_LocationListFilename",
                      "BB_LoadLocationList", "BB_SaveLocationList", "L_LocationFileNote");
    VST_Locations = c.tree;
    E_LocationListFilename = c.fileName;
    L_LocationFileNote = c.note;
    L_LocationCount = new QLabel(page);
    L_LocationCount->setObjectName(QStringLiteral("L_LocationCount"));
    SB_GMaps = new QToolButton(page);
    SB_GMaps->setObjectName(QStringLiteral("SB_GMaps"));
    SB_GMaps->setText(QStringLiteral("Display in Google Maps"));
    SB_GMaps->setEnabled(false);
    // Position 1 is right after the Edit button, before the stretch.
    c.tools->insertWidget(1, SB_GMaps);
    c.tools->addWidget(L_LocationCount);
    connect(SB_GMaps, &QToolButton::clicked, this, &TSetupListPages::openLocationMap);
    connect(VST_Locations->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SB_GMaps->setEnabled(selectedRow(VST_Locations) >= 0); });
    connect(c.load, &QPushButton::clicked, this, &TSetupListPages::loadLocationList);
    connect(c.save, &QPushButton::clicked, this, [this] { saveLocationList(); });
    connect(VST_Locations, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        finishListEdit(VST_Locations);
        QMenu menu;
        menu.setObjectName(QStringLiteral("PM_Location"));
        menu.addAction(QStringLiteral("&Insert"), this, &TSetupListPages::insertLocation)
            ->setObjectName(QStringLiteral("PM_LocationAdd"));
        menu.addAction(QStringLiteral("&Delete"), this, [this] { deleteSelected(VST_Locations); })
            ->setObjectName(QStringLiteral("PM_LocationDelete"));
        menu.exec(VST_Locations->viewport()->mapToGlobal(pos));
    });
    connect(model, &QAbstractItemModel::dataChanged, this, &TSetupListPages::changed);
    connect(model, &QAbstractItemModel::modelReset, this, &TSetupListPages::updateCounts);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TSetupListPages::updateCounts);
}

void TSetupListPages::buildKeyfieldPage(QWidget *page)
{
    auto *model = new TSetupKeyfieldModel(Globals().KeyfieldCatalog, keyfieldColumns(),
                                          &TGlobals::KeyfieldCatalogModified, this);
    m_keyfields = model;
    TListPageControls c =
        buildListPage(page, model, "VST_Keyfields", "SB_EditKeyfields", "E_KeyFieldListFilename",
                      "BB_LoadKeyList", "BB_SaveKeyList", "L_KeyFieldFileNote");
    VST_Keyfields = c.tree;
    E_KeyFieldListFilename = c.fileName;
    L_KeyFieldFileNote = c.note;
    connect(c.load, &QPushButton::clicked, this, &TSetupListPages::loadKeyfieldList);
    connect(c.save, &QPushButton::clicked, this, [this] { saveKeyfieldList(); });
    // Key field cells cannot be edited in the table, so a double click opens the properties dialog
    // instead.
    connect(VST_Keyfields, &QTreeView::doubleClicked, this, &TSetupListPages::keyfieldProperties);
    connect(VST_Keyfields, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        finishListEdit(VST_Keyfields);
        QMenu menu;
        menu.setObjectName(QStringLiteral("PM_Keyfields"));
        menu.addAction(QStringLiteral("Insert"), this, &TSetupListPages::insertKeyfield)
            ->setObjectName(QStringLiteral("PM_InsertKeyField"));
        menu.addAction(QStringLiteral("Delete"), this, [this] { deleteSelected(VST_Keyfields); })
            ->setObjectName(QStringLiteral("PM_DeleteKeyfield"));
        menu.addAction(QStringLiteral("Properties"), this, &TSetupListPages::keyfieldProperties)
            ->setObjectName(QStringLiteral("PM_KeyfieldProperty"));
        menu.exec(VST_Keyfields->viewport()->mapToGlobal(pos));
    });
}

void TSetupListPages::updateCounts()
{
    // The key field page has no count label; only species and locations are counted.
    L_SpeciesCount->setText(QString::number(Globals().SpeciesCatalog.size()) +
                            QStringLiteral(" species records"));
    L_LocationCount->setText(QString::number(Globals().LocationCatalog.size()) +
                             QStringLiteral(" location records"));
}

void TSetupListPages::fill()
{
    // Resetting each model also drops any sort mark; the file names then come from the settings.
    m_species->refill();
    m_locations->refill();
    m_keyfields->refill();
    const TGlobalSettings &s = Globals().Settings;
    E_SpeciesListFilename->setText(s.SpeciesList);
    E_LocationListFilename->setText(s.LocationList);
    E_KeyFieldListFilename->setText(s.KeyfieldList);
    updateCounts();
    updateFileNotes();
}

void TSetupListPages::updateFileNotes()
{
    const TGlobalSettings &s = Globals().Settings;
    const std::tuple<QLabel *, QString, QString> notes[] = {
        {L_SpeciesFileNote, s.SpeciesList, QStringLiteral("species list")},
        {L_LocationFileNote, s.LocationList, QStringLiteral("location list")},
        {L_KeyFieldFileNote, s.KeyfieldList, QStringLiteral("key field list")}};
    for (const auto &[label, path, listName] : notes) {
        // An empty setting means no list file, so there is no note; a set path that is not a file,
        // e.g. one that was deleted, shows the note.
        const bool missing = !path.isEmpty() && !QFileInfo(path).isFile();
        label->setText(missing ? MissingListFileMessage(listName, path) : QString());
        label->setVisible(missing);
    }
}

void TSetupListPages::applyOrder()
{
    // The catalogue is sorted in place; nothing is left to take over.
}

void TSetupListPages::insertSpecies()
{
    auto *model = static_cast<TSetupSpeciesModel *>(m_species);
    auto entry = std::make_unique<TSpecies>();
    entry->StandardID = -1;
    // Goes right after the selected row, or to the end when nothing is selected.
    const int row = model->insertAfter(selectedRow(VST_Species), std::move(entry));
    const QModelIndex index = model->index(row, 0);
    VST_Species->setCurrentIndex(index);
    // Moving there has started the editor already, unless the new row was current before.
    if (model->Editable && !VST_Species->indexWidget(index))
        VST_Species->edit(index);
    // insertAfter emits rowsInserted, which only updates the counts, so changed() is emitted here.
    emit changed();
}

void TSetupListPages::insertLocation()
{
    auto *model = static_cast<TSetupLocationModel *>(m_locations);
    const int row = model->insertAfter(selectedRow(VST_Locations), std::make_unique<TLocation>());
    const QModelIndex index = model->index(row, 0);
    VST_Locations->setCurrentIndex(index);
    // Moving there has started the editor already, unless the new row was current before.
    if (model->Editable && !VST_Locations->indexWidget(index))
        VST_Locations->edit(index);
    emit changed();
}

void TSetupListPages::insertKeyfield()
{
    QString name;
    // A new field starts as type 1 with no name, which makes the editor open blank.
    int type = 1;
    const bool confirmed = EditKeyfield(&name, &type);
    if (confirmed) {
        auto entry = std::make_unique<THeaderProperty>();
        entry->Name = name;
        // Out-of-range types are pulled into 1 to 3: 0 becomes 1 and 7 becomes 3.
        entry->AType = quint8(std::clamp(type, 1, 3));
        auto *model = static_cast<TSetupKeyfieldModel *>(m_keyfields);
        const int row = model->insertAfter(selectedRow(VST_Keyfields), std::move(entry));
        VST_Keyfields->setCurrentIndex(model->index(row, 0));
    }
    // Emitted whether or not the user confirmed the new key field.
    emit applyDisabled();
}

void TSetupListPages::keyfieldProperties()
{
    auto *model = static_cast<TSetupKeyfieldModel *>(m_keyfields);
    THeaderProperty *entry = model->at(selectedRow(VST_Keyfields));
    if (!entry)
        return;
    QString name = entry->Name;
    int type = entry->AType;
    if (!EditKeyfield(&name, &type))
        return;
    // The entry is changed in place, without setData, so the flag is set by hand and the views are
    // reset to show the new values.
    entry->Name = name;
    entry->AType = quint8(std::clamp(type, 1, 3));
    model->modifiedFlag() = true;
    model->refill();
}

void TSetupListPages::deleteSelected(QTreeView *tree)
{
    // The question comes even with nothing selected; an empty set then removes nothing.
    if (!Questions().confirm(QStringLiteral("Delete selected items?")))
        return;
    std::set<int> rows;
    // One index per fully selected row; the set sorts the rows and drops duplicates, as
    // removeEntries expects.
    for (const QModelIndex &index : tree->selectionModel()->selectedRows())
        rows.insert(index.row());
    auto *model = static_cast<TCatalogModelBase *>(tree->model());
    model->removeEntries(rows);
    emit changed();
}

bool TSetupListPages::loadList(const QString &caption, const QString &filter, QLineEdit *field,
                               int (*loader)(const QString &, QString *), QString *setting,
                               TCatalogModelBase *model, const QString &errorText)
{
    TFileDialogRequest request;
    request.caption = caption;
    request.filter = filter;
    request.start = field->text();
    const QString path = FileDialogs().openFile(m_dialog, request);
    if (path.isEmpty())
        return false;
    // A negative result from the loader is a failure: the error is shown, and the setting and the
    // field keep their old values.
    if (loader(path, nullptr) < 0) {
        Questions().error(errorText);
        return false;
    }
    *setting = path;
    field->setText(path);
    // Reset, counts, notes and changed() follow only a load that succeeded.
    model->refill();
    updateCounts();
    updateFileNotes();
    emit changed();
    return true;
}

void TSetupListPages::loadSpeciesList()
{
    loadList(QStringLiteral("Load species list"), QStringLiteral("DORVA species list (*.xml)"),
             E_SpeciesListFilename, &LoadSpeciesList, &Globals().Settings.SpeciesList, m_species,
             QStringLiteral("Error loading species list!"));
}

void TSetupListPages::loadLocationList()
{
    loadList(QStringLiteral("Load location list"), QStringLiteral("DORVA location list (*.xml)"),
             E_LocationListFilename, &LoadLocationList, &Globals().Settings.LocationList,
             m_locations, QStringLiteral("Error loading location list!"));
}

void TSetupListPages::loadKeyfieldList()
{
    loadList(QStringLiteral("Load key field list"), QStringLiteral("DORVA Key field list (*.xml)"),
             E_KeyFieldListFilename, &LoadKeyfieldList, &Globals().Settings.KeyfieldList,
             m_keyfields, QStringLiteral("Error loading key field list!"));
}

QString TSetupListPages::askSavePath(const QString &caption, const QString &filter,
                                     const QLineEdit *field, const QString &defaultName)
{
    TFileDialogRequest request;
    request.caption = caption;
    request.filter = filter;
    // Starts from the typed file name, or from the given default file in the data folder.
    request.start = listSaveStart(field, defaultName);
    request.defaultSuffix = QStringLiteral("xml");
    return FileDialogs().saveFile(m_dialog, request);
}

bool TSetupListPages::saveSpeciesList()
{
    finishListEdit(VST_Species);
    const QString path = askSavePath(
        QStringLiteral("Save species list"),
        QStringLiteral("DORVA species list (*.xml);;Tab delimited ASCII file (*.txt);;Comma "
                       "separated values (*.csv)"),
        E_SpeciesListFilename, QStringLiteral("species.xml"));
    if (path.isEmpty())
        return false;
    // Zero means success; the file's extension picks XML, tab-separated or comma-separated output.
    if (SaveSpeciesList(path, Globals().SpeciesCatalog, listFormatOf(path)) != 0) {
        Questions().error(QStringLiteral("Error saving species list to ") + path);
        return false;
    }
    // Cleared after a text export too; saving species.csv clears the flag but leaves the setting's
    // path as it was.
    Globals().SpeciesCatalogModified = false;
    listSaved(path, &Globals().Settings.SpeciesList, E_SpeciesListFilename);
    return true;
}

void TSetupListPages::listSaved(const QString &path, QString *setting, QLineEdit *field)
{
    // A list saved as a list file is the one the next start loads; the text exports cannot
    // be read back, so they leave the setting as it was.
    if (listFormatOf(path) != ListFileFormat::Xml)
        return;
    *setting = path;
    // Only an XML save gets here, so the field and the notes follow the new list file.
    field->setText(path);
    updateFileNotes();
}

bool TSetupListPages::saveLocationList()
{
    finishListEdit(VST_Locations);
    const QString path = askSavePath(
        QStringLiteral("Save location list"),
        QStringLiteral("DORVA location list (*.xml);;Tab delimited ASCII file (*.txt);;Comma "
                       "separated values (*.csv)"),
        E_LocationListFilename, QStringLiteral("locations.xml"));
    if (path.isEmpty())
        return false;
    const bool ok = SaveLocationList(path, Globals().LocationCatalog, listFormatOf(path)) == 0;
    if (!ok) {
        Questions().error(QStringLiteral("Error saving location list to ") + path);
        return false;
    }
    Globals().LocationCatalogModified = false;
    // Shows the chosen path even for a text export, while listSaved leaves the setting unchanged
    // for such a file.
    E_LocationListFilename->setText(path);
    listSaved(path, &Globals().Settings.LocationList, E_LocationListFilename);
    return true;
}

bool TSetupListPages::saveKeyfieldList()
{
    finishListEdit(VST_Keyfields);
    const QString path = askSavePath(QStringLiteral("Save key field list"),
                                     QStringLiteral("DORVA key field list (*.xml)"),
                                     E_KeyFieldListFilename, QStringLiteral("keyfields.xml"));
    if (path.isEmpty())
        return false;
    if (SaveKeyfieldList(path, Globals().KeyfieldCatalog) != 0) {
        Questions().error(QStringLiteral("Error saving key field list to ") + path);
        return false;
    }
    Globals().KeyfieldCatalogModified = false;
    E_KeyFieldListFilename->setText(path);
    listSaved(path, &Globals().Settings.KeyfieldList, E_KeyFieldListFilename);
    return true;
}

void TSetupListPages::openLocationMap()
{
    const TLocation *location =
        static_cast<TSetupLocationModel *>(m_locations)->at(selectedRow(VST_Locations));
    // An empty OpenUrl function makes the map button do nothing.
    if (location && OpenUrl)
        OpenUrl(LocationMapUrl(*location));
}

bool TSetupListPages::askToSaveLists()
{
    // Open edits are committed first, so text still being typed has set the modified flags before
    // they are read.
    for (QTreeView *tree : {VST_Species, VST_Locations, VST_Keyfields})
        finishListEdit(tree);
    struct Step
    {
        bool TGlobals::*modified;
        const char *question;
        bool (TSetupListPages::*save)();
    };
    // Asked in this order: locations, species, key fields; only modified catalogues are asked
    // about.
    const Step steps[] = {
        {&TGlobals::LocationCatalogModified, "The location list is not saved!\r\nSave now?",
         &TSetupListPages::saveLocationList},
        {&TGlobals::SpeciesCatalogModified, "The species list is not saved!\r\nSave now?",
         &TSetupListPages::saveSpeciesList},
        {&TGlobals::KeyfieldCatalogModified, "The list of key fields is not saved!\r\nSave now?",
         &TSetupListPages::saveKeyfieldList},
    };
    for (const Step &step : steps) {
        if (!(Globals().*step.modified))
            continue;
        switch (Questions().askYesNoCancel(QLatin1String(step.question))) {
        case TModalResult::Yes:
            // The dialog stays open after a save, so that the user sees the result.
            (this->*step.save)();
            // Returns false after a Yes whether the save succeeded or was cancelled in its file
            // dialog, so any lists still unsaved are asked about on the next call.
            return false;
        case TModalResult::No:
            continue;
        // Cancel, or any other answer, stops at once with false.
        default:
            return false;
        }
    }
    // Reached only when each catalogue was unmodified or the user answered No to its question.
    return true;
}
