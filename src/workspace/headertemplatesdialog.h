#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

// The header-template editor ("Edit record header template"), one window for the whole
// run: it edits the program's list of header templates (a name and NAME=VALUE lines each).
// `Tag` is the index of the template shown first; afterwards `currentTemplate()` tells
// which one it showed last.
class TF_EditHeaderTemplates : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EditHeaderTemplates(QWidget *parent = nullptr);

    int Tag = 0;

    QComboBox *CB_Templates = nullptr;
    QToolButton *SB_AddTemplate = nullptr;
    QToolButton *SB_DeleteTemplate = nullptr;
    QToolButton *SB_RenameTemplate = nullptr;
    // Columns "Fieldname" and "Value".
    QTableWidget *VLE = nullptr;
    QPushButton *B_Ok = nullptr;

    // Asks for a template name; tests replace it.
    std::function<QString(const QString &caption, const QString &prompt, const QString &text,
                          bool *ok)>
        InputQuery;

    int currentTemplate() const;

    void SB_AddTemplateClick();
    void SB_DeleteTemplateClick();
    void SB_RenameTemplateClick();
    // Puts the value list's lines into the chosen template.
    void storeLines();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void fillTemplates(int choose);
    void loadLines();
    void updateButtons();
    void cellEdited(int row, int column);
    bool m_loading = false;
};
