/*
 * A table model over the program's key-field catalog. m_rows maps each display row to a catalog
 * index, so sorting permutes m_rows and leaves the catalog's order as it is. Property and Type
 * come from the catalog entry. Value is looked up by the entry's name in the header list given to
 * setHeader, and edits are converted by the field's type and written into that list. reload must
 * follow changes to the catalog, because m_rows is sized from it.
 */
#include "workspace/keyfieldmodel.h"

#include "model/catalogs.h"
#include "model/globals.h"
#include "model/headerediting.h"
#include "model/recordtools.h"

#include <algorithm>
#include <numeric>

TKeyfieldModel::TKeyfieldModel(QObject *parent) : QAbstractTableModel(parent) {}

void TKeyfieldModel::setHeader(QStringList *header)
{
    m_header = header;
    reload();
}

void TKeyfieldModel::reload()
{
    beginResetModel();
    // Resets to catalog order, discarding any sort: a catalog of 4 gives m_rows {0,1,2,3}.
    m_rows.resize(Globals().KeyfieldCatalog.size());
    std::iota(m_rows.begin(), m_rows.end(), 0);
    endResetModel();
}

QString TKeyfieldModel::keyAt(int row) const
{
    const auto &catalog = Globals().KeyfieldCatalog;
    // Also catches rows whose entry no longer exists because the catalog shrank without a reload;
    // those read as an empty name.
    if (row < 0 || row >= int(m_rows.size()) || size_t(m_rows[size_t(row)]) >= catalog.size())
        return QString();
    return catalog[size_t(m_rows[size_t(row)])]->Name;
}

int TKeyfieldModel::typeAt(int row) const
{
    const auto &catalog = Globals().KeyfieldCatalog;
    if (row < 0 || row >= int(m_rows.size()) || size_t(m_rows[size_t(row)]) >= catalog.size())
        return keyfieldtype::Text;
    return catalog[size_t(m_rows[size_t(row)])]->AType;
}

int TKeyfieldModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TKeyfieldModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count;
}

QVariant TKeyfieldModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    switch (index.column()) {
    case Property:
        return keyAt(index.row());
    case Type:
        // Type names are indexed from type - 1, so type 1 shows the first name. An index outside
        // the list gives an empty string through QStringList::value.
        return KeyFieldTypeNames().value(typeAt(index.row()) - 1);
    case Value:
        return m_header ? GetHeaderValue(*m_header, keyAt(index.row())) : QString();
    default:
        return QVariant();
    }
}

QVariant TKeyfieldModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const captions[] = {"Property", "Type", "Value"};
    return section >= 0 && section < Count ? QString::fromLatin1(captions[section]) : QVariant();
}

Qt::ItemFlags TKeyfieldModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only Value is editable, and only while a header is set.
    if (index.column() == Value && m_header)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TKeyfieldModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_header || index.column() != Value)
        return false;
    const QString key = keyAt(index.row());
    // Rows that no longer resolve to a catalog entry are not written.
    if (key.isEmpty())
        return false;
    SetHeaderValue(*m_header, key, KeyFieldValueFromInput(typeAt(index.row()), value.toString()));
    emit dataChanged(index, index);
    return true;
}

void TKeyfieldModel::sort(int column, Qt::SortOrder order)
{
    const auto &catalog = Globals().KeyfieldCatalog;
    const auto text = [&](int entry) -> QString {
        const THeaderProperty &p = *catalog[size_t(entry)];
        if (column == Value)
            return m_header ? GetHeaderValue(*m_header, p.Name) : QString();
        return p.Name;
    };
    emit layoutAboutToBeChanged();
    // Persistent indexes, such as a view's current item, are first mapped to their catalog entries
    // and afterwards to those entries' new rows, so they follow their entries through the sort.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> entries;
    for (const QModelIndex &i : before)
        entries.push_back(m_rows[size_t(i.row())]);
    // stable_sort keeps catalog order among equal keys. Descending order flips the comparison, so
    // ties stay in catalog order there too. For example, types 2,1,2 sorted ascending give the
    // type-1 row first, then the two type-2 rows in catalog order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
        int c = 0;
        if (column == Type)
            c = int(catalog[size_t(a)]->AType) - int(catalog[size_t(b)]->AType);
        else
            c = text(a).compare(text(b));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QModelIndexList after;
    for (size_t k = 0; k < entries.size(); ++k) {
        const auto row = std::find(m_rows.begin(), m_rows.end(), entries[k]) - m_rows.begin();
        after.append(index(int(row), before[qsizetype(k)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
