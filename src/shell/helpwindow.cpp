#include "shell/helpwindow.h"

#include "shell/helptopics.h"
#include "storage/extregistry.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString BoundsName = QStringLiteral("Help");

} // namespace

TF_Help::TF_Help(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("F_Help"));
    setWindowTitle(QStringLiteral("DORVA5 Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(780, 620);
    CloseOnEscape(this);

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    const auto button = [this, bar](QToolButton *&b, const char *name, const QString &text) {
        b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    };
    button(SB_Back, "SB_Back", QStringLiteral("\u25C0 Back"));
    button(SB_Forward, "SB_Forward", QStringLiteral("Forward \u25B6"));
    button(SB_Contents, "SB_Contents", QStringLiteral("Contents"));
    bar->addStretch();
    layout->addLayout(bar);

    TB_Help = new QTextBrowser(this);
    TB_Help->setObjectName(QStringLiteral("TB_Help"));
    TB_Help->setSearchPaths({help::folder()});
    // The pages' common look, whatever a page links.
    QFile css(help::folder() + QStringLiteral("/help.css"));
    if (css.open(QIODevice::ReadOnly))
        TB_Help->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));
    // Only the manual's own pages open here.
    TB_Help->setOpenLinks(false);
    layout->addWidget(TB_Help, 1);

    SB_Back->setEnabled(false);
    SB_Forward->setEnabled(false);
    connect(SB_Back, &QToolButton::clicked, TB_Help, &QTextBrowser::backward);
    connect(SB_Forward, &QToolButton::clicked, TB_Help, &QTextBrowser::forward);
    connect(SB_Contents, &QToolButton::clicked, this,
            [this] { showPage(help::ContentsPage); });
    connect(TB_Help, &QTextBrowser::backwardAvailable, SB_Back, &QWidget::setEnabled);
    connect(TB_Help, &QTextBrowser::forwardAvailable, SB_Forward, &QWidget::setEnabled);
    connect(TB_Help, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.scheme().isEmpty() || url.scheme() == QLatin1String("qrc"))
            TB_Help->setSource(TB_Help->source().resolved(url));
    });

    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadWindowBounds(this, store, BoundsName);
    store.CloseKey();
}

void TF_Help::showPage(const QString &page)
{
    TB_Help->setSource(QUrl(QStringLiteral("qrc") + help::folder() + QLatin1Char('/') + page));
}

QString TF_Help::currentPage() const
{
    const QUrl source = TB_Help->source();
    QString page = source.fileName();
    if (source.hasFragment())
        page += QLatin1Char('#') + source.fragment();
    return page;
}

void TF_Help::closeEvent(QCloseEvent *event)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, BoundsName);
    store.CloseKey();
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

THelp::THelp(QWidget *mainWindow) : QObject(mainWindow), m_mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
}

THelp::~THelp()
{
    qApp->removeEventFilter(this);
}

void THelp::show(const QString &page)
{
    open(page, QApplication::focusWidget());
}

void THelp::showFor(QWidget *widget)
{
    open(help::pageFor(widget), widget);
}

QWidget *THelp::ownerFor(QWidget *from) const
{
    // Over a modal dialog the help must belong to it, or the dialog would block it.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *window = from ? from->window() : nullptr;
    // A pop-up (a menu, a list that drops down) goes with the window it opened from.
    while (window && (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip))
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window && window->isVisible() ? window : m_mainWindow;
}

void THelp::open(const QString &page, QWidget *from)
{
    // Asked from the help itself: it stays where it belongs.
    const bool fromHelp = m_window && from && from->window() == m_window;
    if (!fromHelp)
        m_origin = from;
    QWidget *owner = fromHelp ? m_window->parentWidget() : ownerFor(from);
    if (m_window && m_window->parentWidget() != owner) {
        // Replaced, not closed by the user: the keyboard is not handed back.
        disconnect(m_window, &TF_Help::closed, this, nullptr);
        m_window->close();
        m_window = nullptr;
    }
    if (!m_window) {
        m_window = new TF_Help(owner);
        // Above a window that stays on top only a window that stays on top can be kept.
        if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            SetStaysOnTop(m_window, true);
        // The keyboard goes back once the help has gone from the screen (it is freed after it
        // is hidden), so that nothing hands it on after us.
        connect(m_window, &TF_Help::closed, this, [this, help = m_window.data()] {
            connect(help, &QObject::destroyed, this, &THelp::giveKeyboardBack);
        });
    }
    m_window->showPage(page);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void THelp::giveKeyboardBack()
{
    QWidget *origin = m_origin.data();
    // Not when a new help has been asked for meanwhile.
    if (!origin || !origin->isVisible() || (m_window && m_window->isVisible()))
        return;
    QWidget *window = origin->window();
    window->raise();
    window->activateWindow();
    if (origin->isEnabled())
        origin->setFocus(Qt::ActiveWindowFocusReason);
}

bool THelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    if (!key->isAutoRepeat()) {
        QWidget *focus = QApplication::focusWidget();
        showFor(focus ? focus : qobject_cast<QWidget *>(watched));
    }
    return true;
}
