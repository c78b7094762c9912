#pragma once

#include "exchange/updatecheck.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The update check's window: "Check update" asks the maker's server whether a newer build
// exists, every step is listed, and "Info" opens the page about a newer build in the web
// browser. The program never downloads or starts an installer; where the update is got
// from is the page's business.
class TF_CheckForUpdates : public QDialog
{
    Q_OBJECT
public:
    explicit TF_CheckForUpdates(QWidget *parent = nullptr);

    QPushButton *B_CheckUpdate = nullptr;
    QPlainTextEdit *M_State = nullptr;
    QPushButton *B_Cancel = nullptr;
    QPushButton *B_Info = nullptr;
    QPushButton *B_Close = nullptr;

    // Starts the check (the state list emptied first); `checked` tells when it is over.
    void IsUpdateAvailable();
    const TUpdateInfo &UpdateInfo() const { return m_check->UpdateInfo(); }
    bool busy() const { return m_check->busy(); }
    // Opens the page about the update in the web browser.
    bool openInfoPage();

    // The address of the version file, as the settings have it now.
    static QString versionFileFromSettings();

signals:
    void checked(bool updateAvailable);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void finished(bool available);

    TUpdateCheck *m_check = nullptr;
};
