#pragma once

#include "exchange/ui/databankbrowser.h"

class QWebEngineProfile;
class QWebEngineView;

// The data-bank browser on Qt WebEngine. Its pages live in a profile of their own that
// keeps nothing on disk. Links to ring-width and chronology files, and every FTP link, are
// caught before the page would follow them; a pop-up window ("Browser2") hands its address
// to the browser, which shows it itself; downloads a page starts are never kept.
class TDatabankWebBrowser : public TDatabankBrowser
{
    Q_OBJECT
public:
    explicit TDatabankWebBrowser(QWidget *parent = nullptr);
    ~TDatabankWebBrowser() override;

    QWebEngineView *Browser = nullptr;

    void navigate(const QUrl &url) override;
    void back() override;
    void stop() override;
    void reload() override;
    bool isLoading() const override { return m_loading; }
    QUrl url() const override;

    // True when the address is not for the browser to follow: it has been handed on (a data
    // file, an FTP folder) or refused (any other FTP file).
    bool takeLink(const QUrl &url);

private:
    class Page;
    class PopupPage;

    QWebEngineProfile *m_profile = nullptr;
    bool m_loading = false;
};

// The browser engine ends the whole program when it is started as root with its sandbox on;
// there the window goes without it. False in that case.
bool DatabankBrowserCanRun();
// Makes the data-bank window embed this browser (the program does it at start).
void InstallDatabankWebBrowser();
