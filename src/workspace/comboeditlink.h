#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

class QTreeView;
class QWidget;
class TTreeNode;

// The in-place editor of one cell of the record tree: a line edit, a combo box with the
// location or species names, the quality picker or the list of data versions, placed
// over the cell. It knows nothing of records; the record manager hands it the cell's
// text and choices and takes the result back when the edit ends.
class TComboEditLink : public QObject
{
    Q_OBJECT
public:
    // Last entry of the version list: asks for the version dialog instead.
    static QString editEntry() { return QStringLiteral("[Edit]"); }

    explicit TComboEditLink(QObject *parent = nullptr);
    ~TComboEditLink() override;

    // Builds the control for the column. `choices` fills the combo boxes (locations,
    // species, version names); `selected` preselects the quality or the active version.
    bool PrepareEdit(QTreeView *tree, TTreeNode *node, int column, const QString &text,
                     const QStringList &choices = {}, int selected = 0);
    bool BeginEdit();
    // Hides the control; the result stays readable.
    bool EndEdit();
    bool CancelEdit();
    void SetBounds(QRect r);
    QRect GetBounds() const;

    // The edited text: the line or combo text, the quality number as text, or the
    // chosen version's name ("[Edit]" for the last entry).
    QString text() const;
    // Row of the chosen entry of the version and quality lists; -1 for other editors.
    int chosenIndex() const;

    QWidget *FEdit = nullptr;
    QTreeView *FTree = nullptr;
    TTreeNode *FNode = nullptr;
    int FColumn = -1;

signals:
    // Enter or a choice in the version list (accepted) or Escape (not accepted).
    void finished(bool accepted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
