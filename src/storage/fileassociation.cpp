#include "storage/fileassociation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

const QString TFileAssociation::MimeType = QStringLiteral("application/x-dorva-project");
const QString TFileAssociation::DesktopFile = QStringLiteral("dorva5.desktop");

namespace {

const QString MimePackageName = QStringLiteral("dorva5-project.xml");

QString userDataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

bool writeWholeFile(const QString &path, const QByteArray &data, QString *error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("Cannot create the folder of ") + path;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error =
                QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

QByteArray mimePackage()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-dorva-project\">\n"
        "    <comment>DORVA project file</comment>\n"
        "    <sub-class-of type=\"application/xml\"/>\n"
        "    <glob pattern=\"*.d4p\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
}

} // namespace

namespace {

// The user's MIME database (needed) and the desktop's cache of which entries open which
// types (optional: not every desktop has the tool).
bool updateDesktopDatabases(const QString &dataHome, QString *error)
{
    if (!RunTool(QStringLiteral("update-mime-database"), {dataHome + QStringLiteral("/mime")},
                 nullptr, error))
        return false;
    RunTool(QStringLiteral("update-desktop-database"), {dataHome + QStringLiteral("/applications")},
            nullptr, nullptr);
    return true;
}

} // namespace

bool RunTool(const QString &program, const QStringList &arguments, QString *output, QString *error,
             int timeoutMs)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        if (error)
            *error = program + QStringLiteral(" is not installed");
        return false;
    }
    QProcess process;
    process.setProgram(found);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        if (error)
            *error = program + QStringLiteral(" did not finish");
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = program + QStringLiteral(" failed: ") +
                     QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

TFileAssociation::TFileAssociation()
    : programPath(QCoreApplication::applicationFilePath()), dataHome(userDataHome())
{
}

QString TFileAssociation::mimePackagePath() const
{
    return dataHome + QStringLiteral("/mime/packages/") + MimePackageName;
}

QString TFileAssociation::desktopFilePath() const
{
    return dataHome + QStringLiteral("/applications/") + DesktopFile;
}

QString TFileAssociation::desktopExecLine(const QString &programPath)
{
    // Inside double quotes the entry format reserves ", `, $ and \ (escaped with \); the
    // string value then escapes each \ once more; a literal % is written %%.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('\\')) {
            quoted += QStringLiteral("\\\\\\\\");
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\");
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QStringLiteral("\" %f");
}

bool TFileAssociation::IsFileAssociationSet() const
{
    // Which program the desktop opens the files with is the user's choice and is not
    // asked: a user who chose another one keeps it.
    return QFileInfo::exists(mimePackagePath()) && QFileInfo::exists(desktopFilePath());
}

bool TFileAssociation::RegisterFileAssociation(QString *error) const
{
    if (programPath.contains(QLatin1Char('\n')) || programPath.contains(QLatin1Char('\r'))) {
        if (error)
            *error = QStringLiteral("The program's path cannot be written to a desktop entry");
        return false;
    }
    if (!writeWholeFile(mimePackagePath(), mimePackage(), error))
        return false;
    const QByteArray entry = (QStringLiteral("[Desktop Entry]\n"
                                             "Type=Application\n"
                                             "Name=DORVA5\n"
                                             "Comment=Dendrochronology workstation\n"
                                             "Exec=") +
                              desktopExecLine(programPath) +
                              QStringLiteral("\nIcon=dorva5\n"
                                             "Terminal=false\n"
                                             "Categories=Science;Education;\n"
                                             "MimeType=") +
                              MimeType + QStringLiteral(";\n"))
                                 .toUtf8();
    if (!writeWholeFile(desktopFilePath(), entry, error))
        return false;
    if (!updateDesktopDatabases(dataHome, error))
        return false;
    return RunTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), DesktopFile, MimeType},
                   nullptr, error);
}

bool TFileAssociation::UnregisterFileAssociation(QString *error) const
{
    for (const QString &path : {mimePackagePath(), desktopFilePath()}) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            if (error)
                *error = QStringLiteral("Cannot remove ") + path;
            return false;
        }
    }
    return updateDesktopDatabases(dataHome, error);
}
