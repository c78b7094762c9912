#include "storage/extregistry.h"

#include "base/messagelog.h"
#include "base/texttools.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

TExtRegistry::TExtRegistry()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("QUILMET"), QStringLiteral("DORVA5")))
{
    indexNames();
}

TExtRegistry::TExtRegistry(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
    indexNames();
}

TExtRegistry::~TExtRegistry() = default;

QString TExtRegistry::fileName() const
{
    return m_settings->fileName();
}

bool TExtRegistry::KeyExists(const QString &key) const
{
    if (key.isEmpty())
        return true;
    // Only asked with no key open, so the root's groups are the keys.
    const QStringList groups = m_settings->childGroups();
    for (const QString &g : groups) {
        if (g.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TExtRegistry::OpenKey(const QString &key, bool canCreate)
{
    CloseKey();
    if (key.isEmpty())
        return true;
    QString stored = key;
    const QStringList groups = m_settings->childGroups();
    bool found = false;
    for (const QString &g : groups) {
        if (g.compare(key, Qt::CaseInsensitive) == 0) {
            stored = g;
            found = true;
            break;
        }
    }
    if (!found && !canCreate)
        return false;
    m_settings->beginGroup(stored);
    m_key = stored;
    indexNames();
    return true;
}

void TExtRegistry::CloseKey()
{
    if (!m_key.isEmpty()) {
        m_settings->endGroup();
        m_key.clear();
        indexNames();
    }
}

void TExtRegistry::indexNames()
{
    m_names.clear();
    const QStringList keys = m_settings->childKeys();
    for (const QString &k : keys)
        m_names.insert(k.toLower(), k);
}

QString TExtRegistry::storedName(const QString &name) const
{
    return m_names.value(name.toLower());
}

bool TExtRegistry::ValueExists(const QString &name) const
{
    return m_names.contains(name.toLower());
}

QStringList TExtRegistry::GetValueNames() const
{
    QStringList names = m_names.values();
    names.sort(Qt::CaseInsensitive);
    return names;
}

void TExtRegistry::DeleteValue(const QString &name)
{
    const QString stored = storedName(name);
    if (stored.isEmpty())
        return;
    m_settings->remove(stored);
    m_names.remove(name.toLower());
}

bool TExtRegistry::readRaw(const QString &name, QString *text)
{
    m_lastReadFailed = false;
    const QString stored = storedName(name);
    if (stored.isEmpty())
        return false;
    const QVariant v = m_settings->value(stored);
    // An unquoted comma in a hand-edited file makes the INI reader split the text.
    if (v.typeId() == QMetaType::QStringList)
        *text = v.toStringList().join(QLatin1Char(','));
    else
        *text = v.toString();
    return true;
}

void TExtRegistry::reportUnreadable(const QString &name, const QString &text, const char *kind)
{
    m_lastReadFailed = true;
    const QString stored = storedName(name);
    if (!m_unreadable.contains(stored))
        m_unreadable.append(stored);
    AddLogEntry(TLogType::Error,
                QStringLiteral("Settings: the value \"%1\" (\"%2\") is no %3; its default is used")
                    .arg(stored, ShortenText(text, 60), QLatin1String(kind)));
}

int TExtRegistry::ReadInteger(const QString &name, int defaultValue)
{
    QString text;
    if (!readRaw(name, &text))
        return defaultValue;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        reportUnreadable(name, text, "integer");
        return defaultValue;
    }
    return v;
}

bool TExtRegistry::ReadBool(const QString &name, bool defaultValue)
{
    QString text;
    if (!readRaw(name, &text))
        return defaultValue;
    const QString t = text.trimmed();
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok)
        return v != 0;
    // What a generic settings writer stores for a Boolean.
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    reportUnreadable(name, text, "Boolean");
    return defaultValue;
}

double TExtRegistry::ReadFloat(const QString &name, double defaultValue)
{
    QString text;
    if (!readRaw(name, &text))
        return defaultValue;
    double v = 0;
    // Either decimal separator; infinities and NaN are refused.
    if (!tryParseReal(text, &v)) {
        reportUnreadable(name, text, "number");
        return defaultValue;
    }
    return v;
}

QString TExtRegistry::ReadString(const QString &name, const QString &defaultValue)
{
    QString text;
    if (!readRaw(name, &text))
        return defaultValue;
    return text;
}

void TExtRegistry::writeRaw(const QString &name, const QString &text)
{
    QString stored = storedName(name);
    if (stored.isEmpty()) {
        stored = name;
        m_names.insert(name.toLower(), name);
    }
    m_settings->setValue(stored, text);
}

void TExtRegistry::WriteInteger(const QString &name, int value)
{
    writeRaw(name, QString::number(value));
}

void TExtRegistry::WriteBool(const QString &name, bool value)
{
    writeRaw(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TExtRegistry::WriteFloat(const QString &name, double value)
{
    // Shortest text that reads back to the same double.
    writeRaw(name, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void TExtRegistry::WriteString(const QString &name, const QString &value)
{
    writeRaw(name, value);
}

void TExtRegistry::DeleteAll()
{
    CloseKey();
    m_settings->clear();
    m_settings->sync();
    QFile::remove(m_settings->fileName());
    m_names.clear();
    m_unreadable.clear();
}

bool TExtRegistry::Flush()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool TExtRegistry::HasFormatError() const
{
    return m_settings->status() == QSettings::FormatError;
}

QString TExtRegistry::KeepCopyOfFile() const
{
    const QString copy =
        m_settings->fileName() +
        QDateTime::currentDateTime().toString(QStringLiteral(".yyyyMMdd-hhmmss.zzz")) +
        QStringLiteral(".unreadable");
    return QFile::copy(m_settings->fileName(), copy) ? copy : QString();
}
