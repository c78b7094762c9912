#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Edit keyfield": the name and type of one key field for the settings dialog's key-field
// list. "&Ok" waits for a type; a name that is empty or holds "=" (it could not be read
// back from a header line) is refused with a message.
class TF_EditKeyfield : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EditKeyfield(QWidget *parent = nullptr);

    QLineEdit *E_PropertyName = nullptr;
    QComboBox *CB_PropertyType = nullptr;
    QPushButton *B_Ok = nullptr;
    QPushButton *B_Cancel = nullptr;

    // Starts from an existing key field (type 1 text, 2 number, 3 Boolean).
    void setKeyfield(const QString &name, int type);
    QString propertyName() const;
    // 1 text, 2 number, 3 Boolean; 0 before a type is chosen.
    int propertyType() const;

private:
    void B_OkClick();
};
