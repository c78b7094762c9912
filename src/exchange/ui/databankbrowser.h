#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

// The web browser the data-bank window embeds for the data bank's search pages. Links to
// ring-width and chronology files are not followed: the browser hands them over, and the
// window downloads and imports them. Pop-up windows open in the browser itself; any other
// download a page starts is refused and said.
//
// The browser engine is a large library that only the program and the browser's own tests
// link: the program installs the maker below at start. Without a maker, or when it makes
// none, the data-bank window has no browser pane and opens the search page in the
// desktop's web browser.
class TDatabankBrowser : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void navigate(const QUrl &url) = 0;
    virtual void back() = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual bool isLoading() const = 0;
    virtual QUrl url() const = 0;

signals:
    // A link to a ring-width or chronology file (http, https or ftp) was followed.
    void dataFileLinked(const QUrl &url);
    // A link to a folder of an FTP server, which the window lists.
    void folderLinked(const QUrl &url);
    // A download or an FTP file of another kind, which is not fetched.
    void linkRefused(const QUrl &url);
    void loadStarted();
    void loadProgress(int percent);
    void loadFinished(bool ok);
};

using TDatabankBrowserMaker = std::function<TDatabankBrowser *(QWidget *parent)>;
TDatabankBrowserMaker &DatabankBrowserMaker();
