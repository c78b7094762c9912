/*
 * Runs one question dialog that is reused for every question. YesNoDaDialog loads the message,
 * captions, enabled states and layout kind, moves the dialog under the asking window and calls
 * execModal. The captions reach the buttons, and the sizes are worked out, only in showEvent, so
 * they follow whatever was loaded just before. Every way of closing ends in m_result: a button or
 * Esc goes through finish, and any other close goes through reject as Cancel.
 */
#include "widgets/yesnodadialog.h"

#include "widgets/dialogparent.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TF_YesNoDa::TF_YesNoDa(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    MarkTransientWindow(this);
    setObjectName(QStringLiteral("F_YesNoDa"));
    setMinimumSize(348, 140);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    GB_Properties = new QGroupBox(this);
    GB_Properties->setObjectName(QStringLiteral("GB_Properties"));
    I_QMark = new QLabel(GB_Properties);
    I_QMark->setObjectName(QStringLiteral("I_QMark"));
    I_QMark->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    I_QMark->move(20, 12);
    Label1 = new QLabel(GB_Properties);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(68, 20);
    B_Yes = new QPushButton(GB_Properties);
    B_Yes->setObjectName(QStringLiteral("B_Yes"));
    B_No = new QPushButton(GB_Properties);
    B_No->setObjectName(QStringLiteral("B_No"));
    B_Abort = new QPushButton(GB_Properties);
    B_Abort->setObjectName(QStringLiteral("B_Abort"));
    CB_DA = new QCheckBox(GB_Properties);
    CB_DA->setObjectName(QStringLiteral("CB_DA"));
    // No button is auto-default, so none becomes the default button when it takes focus, and Enter
    // alone never picks an answer.
    for (QPushButton *b : {B_Yes, B_No, B_Abort})
        b->setAutoDefault(false);

    connect(B_Yes, &QPushButton::clicked, this, [this] { finish(TModalResult::Yes); });
    connect(B_No, &QPushButton::clicked, this, [this] { finish(TModalResult::No); });
    connect(B_Abort, &QPushButton::clicked, this, [this] { finish(TModalResult::Abort); });
}

// The answer is stored before done(), which ends exec() without passing through reject, so
// m_result is what execModal returns.
void TF_YesNoDa::finish(TModalResult result)
{
    m_result = result;
    done(int(result));
}

void TF_YesNoDa::reject()
{
    // Esc is the third button's key; any other way of closing is a plain Cancel.
    if (m_result == TModalResult::None)
        m_result = TModalResult::Cancel;
    // An answer already set by finish is kept. Calling done() directly makes the return code the
    // answer's value.
    QDialog::done(int(m_result));
}

void TF_YesNoDa::keyPressEvent(QKeyEvent *event)
{
    // Esc with no modifier answers Abort before QDialog's own Esc handling can reach reject and
    // give Cancel. Esc with modifiers goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        finish(TModalResult::Abort);
        return;
    }
    QDialog::keyPressEvent(event);
}

int TF_YesNoDa::execModal()
{
    // Cleared first so that an answer from an earlier showing is never returned. exec()'s own
    // return code is not used.
    m_result = TModalResult::None;
    exec();
    if (m_result == TModalResult::None)
        m_result = TModalResult::Cancel;
    return int(m_result);
}

void TF_YesNoDa::showEvent(QShowEvent *event)
{
    layoutForMessage();
    QDialog::showEvent(event);
}

void TF_YesNoDa::layoutForMessage()
{
    B_Yes->setText(B1Caption);
    B_No->setText(B2Caption);
    B_Abort->setText(B3Caption);
    // A question with two answers leaves the third button out.
    B_Abort->setVisible(!B3Caption.isEmpty());

    Label1->adjustSize();
    const int t = Label1->width();
    const int h = Label1->height();
    // Example: a message 300 by 40 pixels gives w = max(410, 250, 348) = 410, and with Tag 2
    // height = max(180, 140) = 180. Tag 3 adds 20 for the check box row, giving 200.
    const int w = std::max(std::max(t + 110, 250), minimumWidth());
    const int height = std::max(h + (Tag == 3 ? 160 : 140), minimumHeight());
    resize(w, height);
    GB_Properties->setGeometry(0, 0, w, height);

    // Each button is centred in its third of the width, 2 pixels to the left, at h + 60. With w
    // 410, buttons 80 wide land at x 26, 162 and 298. A hidden third button keeps its slot.
    const int third = w / 3;
    for (int k = 0; k < 3; ++k) {
        QPushButton *b = k == 0 ? B_Yes : (k == 1 ? B_No : B_Abort);
        b->adjustSize();
        b->move(k * third + (third - b->width()) / 2 - 2, h + 60);
    }
    if (Tag == 3) {
        CB_DA->setText(CCaption);
        // Unchecked at every showing, so a choice made for an earlier question never carries over.
        CB_DA->setChecked(false);
        CB_DA->adjustSize();
        CB_DA->move(B_Yes->x(), B_Yes->geometry().bottom() + 20);
        CB_DA->setVisible(true);
    } else {
        CB_DA->setVisible(false);
    }
}


TModalResult YesNoDaDialog(TF_YesNoDa *dialog, QWidget *parent, const QString &message,
                           const QString &b1Caption, const QString &b2Caption,
                           const QString &b3Caption, const QString &cCaption, bool b1Enabled,
                           bool b2Enabled, bool b3Enabled)
{
    dialog->Tag = cCaption.isEmpty() ? 2 : 3;
    dialog->setWindowTitle(QApplication::applicationName());
    dialog->Label1->setText(message);
    dialog->B1Caption = b1Caption;
    dialog->B2Caption = b2Caption;
    dialog->B3Caption = b3Caption;
    dialog->CCaption = cCaption;
    dialog->B_Yes->setEnabled(b1Enabled);
    dialog->B_No->setEnabled(b2Enabled);
    dialog->B_Abort->setEnabled(b3Enabled);
    // The dialog is shared: it opens over the asking window and goes home afterwards, so
    // that closing (and freeing) that window never takes the dialog with it.
    QWidget *const home = dialog->parentWidget();
    if (parent && parent != home)
        dialog->setParent(parent, dialog->windowFlags());
    PrepareDialog(dialog);
    // While exec runs, the asking window may be destroyed and take its child dialog with it. The
    // guard keeps a destroyed dialog from being moved back.
    const QPointer<TF_YesNoDa> guard(dialog);
    const auto result = TModalResult(dialog->execModal());
    if (guard && dialog->parentWidget() != home)
        dialog->setParent(home, dialog->windowFlags());
    return result;
}
