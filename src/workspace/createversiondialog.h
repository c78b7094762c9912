#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the descriptor of a new data version ("Create record version").
class TF_CreateVersionRecord : public QDialog
{
    Q_OBJECT
public:
    explicit TF_CreateVersionRecord(QWidget *parent = nullptr);

    QLineEdit *E_Keycode = nullptr;
    QPushButton *B_Ok = nullptr;
    QPushButton *B_Cancel = nullptr;
};
