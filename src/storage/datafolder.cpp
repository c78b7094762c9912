#include "storage/datafolder.h"

#include "base/questions.h"
#include "model/globals.h"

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
