#include "storage/utilities.h"

#include "base/questions.h"
#include "model/globals.h"
#include "storage/listfiles.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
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

namespace utilities_detail {

// An entry the user chose to add is kept in its list file at once, so that the next start
// has it: the file the settings name, or the data folder's file of that list when they name
// none (the settings then name it). Only that entry goes into the file: the list in memory
// may still hold edits the user declined to save on leaving the settings dialog, and those
// stay out of the file (and the list stays marked unsaved). A file there that holds no list
// of this kind is not written over. What cannot be kept stays in the list, marked unsaved,
// which the settings dialog asks about, and the user is told.
template <typename T>
void keepAddedEntry(const T &entry, QString &setting, bool &modified, const QString &listName,
                    const QString &defaultFile,
                    int (*addToFile)(const QString &, const T &, QString *))
{
    QString path = setting;
    if (path.isEmpty() || QFileInfo(path).isRelative()) {
        if (Globals().DataFolderPath.isEmpty()) {
            modified = true;
            return;
        }
        path = QDir(Globals().DataFolderPath).filePath(defaultFile);
    }
    QString reason;
    if (addToFile(path, entry, &reason) == 0) {
        setting = path;
        return;
    }
    modified = true;
    Questions().error(QStringLiteral("Error saving %1 to ").arg(listName) + path +
                      QStringLiteral("\r\n") + reason);
}

} // namespace utilities_detail

bool CheckSpeciesInList(const QString &name, bool ask)
{
    if (name.isEmpty())
        return true;
    TGlobals &g = Globals();
    auto &catalog = g.SpeciesCatalog;
    for (const auto &s : catalog) {
        if (s->ShortName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (ask && Questions().confirm(QStringLiteral("Add ") + name +
                                   QStringLiteral(" to species list?"))) {
        auto entry = std::make_unique<TSpecies>();
        entry->ShortName = name;
        catalog.push_back(std::move(entry));
        utilities_detail::keepAddedEntry(*catalog.back(), g.Settings.SpeciesList,
                                         g.SpeciesCatalogModified, QStringLiteral("species list"),
                                         QStringLiteral("species.xml"), &AddToSpeciesListFile);
    }
    return false;
}

bool CheckLocationInList(const QString &name, bool ask)
{
    if (name.isEmpty())
        return true;
    TGlobals &g = Globals();
    auto &catalog = g.LocationCatalog;
    for (const auto &l : catalog) {
        if (l->DisplayName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (ask && Questions().confirm(QStringLiteral("Add ") + name +
                                   QStringLiteral(" to location list?"))) {
        auto entry = std::make_unique<TLocation>();
        entry->DisplayName = name;
        catalog.push_back(std::move(entry));
        utilities_detail::keepAddedEntry(*catalog.back(), g.Settings.LocationList,
                                         g.LocationCatalogModified, QStringLiteral("location list"),
                                         QStringLiteral("locations.xml"), &AddToLocationListFile);
    }
    return false;
}
