#include "storage/datafolder.h"

#include "base/questions.h"
#include "model/globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString GetMyDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString GetDataFolder()
{
    return GetMyDocumentsFolder() + QStringLiteral("/DORVA5");
}

QStringList EnsureDataFolders(const QString &dataFolder)
{
    QStringList failed;
    for (const QString &path : {dataFolder, dataFolder + QStringLiteral("/Temporary files"),
                                dataFolder + QStringLiteral("/Backup")}) {
        if (!QDir().mkpath(path))
            failed.append(path);
    }
    return failed;
}

namespace {
// Opens with the flags and takes an exclusive advisory lock, which fails while another
// program holds one; the file is closed again at once.
bool openAndLock(const QString &path, int flags)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}
} // namespace

bool CanOpenFileExclusive(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    return openAndLock(path, O_RDONLY);
}

bool CheckWriteAccess(const QString &path, bool report)
{
    bool ok = false;
    const QFileInfo info(path);
    if (info.exists()) {
        ok = info.isFile() && openAndLock(path, O_RDWR);
    } else {
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(native.constData());
            ok = true;
        }
    }
    if (!ok && report) {
        Questions().error(QStringLiteral("An error occured while saving to ") + path +
                          QStringLiteral("\r\n\r\nPlease make sure you have write permissions "
                                         "for this file/folder."));
    }
    return ok;
}

QString BackupFileName(const QString &dataFolder, const QString &projectPath,
                       const QDateTime &stamp)
{
    return dataFolder + QStringLiteral("/Backup/") + QFileInfo(projectPath).fileName() +
           QLatin1Char('_') + stamp.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".d4p");
}

QStringList TimedBackupFileNames(const QString &dataFolder, const QStringList &projectFiles,
                                 const QString &stamp)
{
    QStringList out;
    QHash<QString, int> used;
    for (const QString &file : projectFiles) {
        QString base = file.isEmpty() ? QStringLiteral("New project") : QFileInfo(file).fileName();
        const int n = ++used[base.toLower()];
        if (n > 1)
            base += QStringLiteral(" (%1)").arg(n);
        out.append(dataFolder + QStringLiteral("/Backup/") + base + QLatin1Char('_') + stamp +
                   QStringLiteral(".d4p"));
    }
    return out;
}

bool BackupProjectFile(const QString &path)
{
    return BackupProjectFile(path, Globals().DataFolderPath, QDateTime::currentDateTime());
}

bool BackupProjectFile(const QString &path, const QString &dataFolder, const QDateTime &stamp)
{
    const QString target = BackupFileName(dataFolder, path, stamp);
    if (QFileInfo::exists(target))
        return true; // a copy of this second is there already; never overwrite it
    // QFile::copy never overwrites, so a copy racing with another one cannot clobber it.
    return QFile::copy(path, target);
}

QStringList ShippedDataFolders()
{
    const QString program =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    QStringList folders;
    if (!program.isEmpty())
        folders << QDir::cleanPath(program + QStringLiteral("/../share/dorva5"));
    folders << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                         QStringLiteral("dorva5"), QStandardPaths::LocateDirectory);
    if (!program.isEmpty())
        folders << program;
    folders.removeDuplicates();
    return folders;
}

QString ShippedDataFile(const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return QDir::cleanPath(path);
    }
    return QString();
}

bool ProvideShippedFile(const QString &path, const QString &dataFolder,
                        const QStringList &shippedFolders, QString *message)
{
    const QFileInfo target(path);
    if (target.exists())
        return target.isFile();
    // Only the data folder's own copy is the program's to put in place; a file the user named
    // elsewhere and that has gone is theirs to look for.
    if (dataFolder.isEmpty() ||
        QDir::cleanPath(target.absolutePath()) != QDir::cleanPath(dataFolder))
        return false;
    const QString source = ShippedDataFile(target.fileName(), shippedFolders);
    if (source.isEmpty()) {
        if (message)
            *message = QStringLiteral("%1 is not among the files installed with the program")
                           .arg(target.fileName());
        return false;
    }
    if (!QDir().mkpath(target.absolutePath()) || !QFile::copy(source, path)) {
        if (message)
            *message = QStringLiteral("%1 could not be copied to %2")
                           .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(path));
        return false;
    }
    // The copy keeps the installed file's rights, which may be read-only; it is the user's
    // list from now on.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner);
    return true;
}
