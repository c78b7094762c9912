#include "exchange/ui/checkforupdateswindow.h"

#include "base/questions.h"
#include "model/globals.h"
#include "storage/utilities.h"
#include "widgets/dialogparent.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TF_CheckForUpdates::TF_CheckForUpdates(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Check for updates"));
    m_check = new TUpdateCheck(this);
    auto *layout = new QVBoxLayout(this);
    M_State = new QPlainTextEdit(this);
    M_State->setObjectName(QStringLiteral("M_State"));
    M_State->setReadOnly(true);
    layout->addWidget(M_State, 1);
    auto *buttons = new QHBoxLayout;
    B_CheckUpdate = new QPushButton(QStringLiteral("Check update"), this);
    B_CheckUpdate->setObjectName(QStringLiteral("B_CheckUpdate"));
    B_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    B_Cancel->hide();
    B_Info = new QPushButton(QStringLiteral("Info"), this);
    B_Info->setObjectName(QStringLiteral("B_Info"));
    B_Info->hide();
    B_Close = new QPushButton(QStringLiteral("Close"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    buttons->addWidget(B_CheckUpdate);
    buttons->addWidget(B_Cancel);
    buttons->addWidget(B_Info);
    buttons->addStretch();
    buttons->addWidget(B_Close);
    layout->addLayout(buttons);

    connect(m_check, &TUpdateCheck::stateLine, M_State, &QPlainTextEdit::appendPlainText);
    connect(m_check, &TUpdateCheck::finished, this, &TF_CheckForUpdates::finished);
    connect(B_CheckUpdate, &QPushButton::clicked, this, &TF_CheckForUpdates::IsUpdateAvailable);
    connect(B_Cancel, &QPushButton::clicked, m_check, &TUpdateCheck::cancel);
    connect(B_Info, &QPushButton::clicked, this, &TF_CheckForUpdates::openInfoPage);
    connect(B_Close, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 320);
}

QString TF_CheckForUpdates::versionFileFromSettings()
{
    return VersionFileAddress(Globals().Settings.UpdateServer);
}

void TF_CheckForUpdates::IsUpdateAvailable()
{
    if (m_check->busy())
        return;
    M_State->clear();
    B_Info->hide();
    B_Cancel->show();
    B_CheckUpdate->setEnabled(false);
    const TGlobals &g = Globals();
    m_check->setVersionFile(versionFileFromSettings());
    m_check->setInstalled(g.ProgramMajor, g.ProgramMinor, g.ProgramBuild);
    m_check->start();
}

void TF_CheckForUpdates::finished(bool available)
{
    B_Cancel->hide();
    B_CheckUpdate->setEnabled(true);
    B_Info->setVisible(available && IsWebPageAddress(m_check->UpdateInfo().InfoPath));
    emit checked(available);
}

bool TF_CheckForUpdates::openInfoPage()
{
    const QString page = m_check->UpdateInfo().InfoPath;
    if (IsWebPageAddress(page) && OpenInWebBrowser(page))
        return true;
    const TDialogCaller caller(this);
    Questions().error(QStringLiteral("The page %1 could not be opened.").arg(page));
    return false;
}

void TF_CheckForUpdates::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !m_check->busy()) {
        B_Info->hide();
        M_State->clear();
    }
}
