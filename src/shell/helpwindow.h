#pragma once

#include <QPointer>
#include <QWidget>

class QTextBrowser;
class QToolButton;

// The manual: its pages in a browser with Back, Forward and Contents. Links between pages
// stay in the window; links out of the manual open nowhere.
class TF_Help : public QWidget
{
    Q_OBJECT
public:
    explicit TF_Help(QWidget *parent = nullptr);

    // Shows a page of the manual ("page.html" or "page.html#anchor").
    void showPage(const QString &page);
    // The page shown, as "page.html" or "page.html#anchor".
    QString currentPage() const;

    QTextBrowser *TB_Help = nullptr;
    QToolButton *SB_Back = nullptr;
    QToolButton *SB_Forward = nullptr;
    QToolButton *SB_Contents = nullptr;

signals:
    // The user closed the window.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The help for the program: F1 anywhere opens the page of the window with the keyboard,
// the Help menu's entry opens the contents. One help window, in front of the window that
// asked: it belongs to that window (so the window manager keeps it above it, also above a
// window that stays on top, and over a modal dialog the user can still read it), and when
// it closes the keyboard goes back to the control it came from.
class THelp : public QObject
{
    Q_OBJECT
public:
    // Watches the keyboard of the whole application for F1.
    explicit THelp(QWidget *mainWindow);
    ~THelp() override;

    // Opens the manual at a page.
    void show(const QString &page);
    // Opens the manual at the page of the window around `widget`, in front of that window.
    void showFor(QWidget *widget);
    // The help window once it has been shown.
    TF_Help *window() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(const QString &page, QWidget *from);
    // The window the help belongs to when asked from `from`.
    QWidget *ownerFor(QWidget *from) const;
    void giveKeyboardBack();

    QWidget *m_mainWindow;
    QPointer<TF_Help> m_window;
    // The control that had the keyboard when the help was asked for.
    QPointer<QWidget> m_origin;
};
