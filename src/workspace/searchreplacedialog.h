#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Search & replace header values": which field of many records to change, what to
// search for and what to put instead. It remembers its last field, texts, options and
// position across runs.
class TF_SearchReplace : public QDialog
{
    Q_OBJECT
public:
    // `inSearchResults`: the dialog works on the "Find records" result list (shown as the
    // scope note instead of "Selected records only").
    explicit TF_SearchReplace(QWidget *parent, bool inSearchResults);

    QLineEdit *E_Search = nullptr;
    QCheckBox *CB_SearchDontCare = nullptr;
    QCheckBox *CB_IgnoreCase = nullptr; // "Case sensitive": ticked, the case must match
    QComboBox *CB_FieldName = nullptr;
    QGroupBox *GB_ScopeNormal = nullptr;
    QCheckBox *CB_SelectedOnly = nullptr;
    QLabel *GB_ScopeFindRecords = nullptr;
    QLineEdit *E_Replace = nullptr;
    QPushButton *B_Ok = nullptr;
    QPushButton *B_Cancel = nullptr;

    QString fieldName() const;
    bool caseSensitive() const;
    bool selectedOnly() const;
    bool dontCare() const;

    // The fields offered: "Keycode", "Species", "Location", then the text key fields.
    static QStringList FieldNames();

protected:
    void done(int result) override;

private:
    void updateOk();
    void restoreSettings();
    void storeSettings() const;
};
