#include "storage/utilities.h"

#include "base/questions.h"
#include "model/globals.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>


namespace utilities_detail {
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace utilities_detail

bool OpenInWebBrowser(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!utilities_detail::isWebAddress(url))
        return false;
    return QDesktopServices::openUrl(url);
}

QUrl NoteLinkUrl(const QString &address)
{
    QString text = address.trimmed();
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::StrictMode);
    if (utilities_detail::isWebAddress(url))
        return url;
    if (url.isValid() && url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0 &&
        url.path().contains(QLatin1Char('@')))
        return url;
    return QUrl();
}

bool OpenFileWithSystem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool GetFileVersionNumbers(const QString &file, TFileVersion *version)
{
    const QString own = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                     : QString();
    if (own.isEmpty() || QFileInfo(file).canonicalFilePath() != QFileInfo(own).canonicalFilePath())
        return false;
    if (version) {
        version->major = Globals().ProgramMajor;
        version->minor = Globals().ProgramMinor;
        version->build = Globals().ProgramBuild;
        version->release = 0;
    }
    return true;
}

bool CheckSpeciesInList(const QString &name, bool ask)
{
    if (name.isEmpty())
        return true;
    auto &catalog = Globals().SpeciesCatalog;
    for (const auto &s : catalog) {
        if (s->ShortName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (ask && Questions().confirm(QStringLiteral("Add ") + name +
                                   QStringLiteral(" to species list?"))) {
        auto entry = std::make_unique<TSpecies>();
        entry->ShortName = name;
        catalog.push_back(std::move(entry));
    }
    return false;
}

bool CheckLocationInList(const QString &name, bool ask)
{
    if (name.isEmpty())
        return true;
    auto &catalog = Globals().LocationCatalog;
    for (const auto &l : catalog) {
        if (l->DisplayName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (ask && Questions().confirm(QStringLiteral("Add ") + name +
                                   QStringLiteral(" to location list?"))) {
        auto entry = std::make_unique<TLocation>();
        entry->DisplayName = name;
        catalog.push_back(std::move(entry));
    }
    return false;
}
