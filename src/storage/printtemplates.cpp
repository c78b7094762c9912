/*
 * Turns the print window's templates into the text of PrintTemplates.xml and back. One static
 * table of TemplateProperty rows, built by small factories per value kind, gives each property's
 * name, writer and reader. toXml walks that table for every template and writes the elements by
 * hand. fromXml looks rows up by name through findTemplateProperty, for attributes and child
 * elements alike. LoadFromFile and SaveToFile wrap these with file checks and report failures
 * through an optional error pointer, and TemplateRealText gives reals the locale-independent text
 * the file uses.
 */
#include "storage/printtemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>

namespace {

// A templates file is a few kilobytes; anything far beyond is not one.
constexpr qint64 kMaxTemplatesFileSize = 16 * 1024 * 1024;

// Every line break in the file is CR LF, whatever the platform.
const QString kCrLf = QStringLiteral("\r\n");

void setTemplatesError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Text for an element or attribute: the five XML entities, and nothing XML cannot hold.
QString templateEscaped(const QString &text)
{
    // For example, A & "B" becomes A &amp; &quot;B&quot;.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        default:
            // Control characters below U+0020 other than tab, LF and CR are dropped, since XML 1.0
            // cannot hold them.
            if (ch.unicode() >= 0x20 || ch == u'\t' || ch == u'\n' || ch == u'\r')
                out += ch;
        }
    }
    return out;
}

QString orientationName(TPrinterOrientation o)
{
    // Anything but landscape is written as portrait.
    return o == TPrinterOrientation::poLandscape ? QStringLiteral("poLandscape")
                                                 : QStringLiteral("poPortrait");
}

// One property: its name, how it is written (nothing when it is left out) and read.
struct TemplateProperty
{
    const char *name;
    // An empty result leaves the property out of the file.
    std::function<QString(const TTemplate &)> write;
    // Must leave the field as it was when the text does not parse, so a bad value keeps the
    // template's initial one.
    std::function<void(TTemplate &, const QString &)> read;
};

TemplateProperty stringProperty(const char *name, QString TTemplate::*field)
{
    return {name, [field](const TTemplate &t) { return t.*field; },
            [field](TTemplate &t, const QString &text) { t.*field = text; }};
}

TemplateProperty realProperty(const char *name, float TTemplate::*field)
{
    return {name,
            [field](const TTemplate &t) {
                // Zero is written as nothing, so toXml leaves the element out and reading keeps
                // the default 0.
                return t.*field == 0 ? QString() : TemplateRealText(t.*field);
            },
            [field](TTemplate &t, const QString &text) {
                bool ok = false;
                // Read with the C locale, so only "." works as separator, matching
                // TemplateRealText; "1,5" fails and keeps the field.
                const float v = QLocale::c().toFloat(text.trimmed(), &ok);
                // A value that parses as NaN or infinity is not stored.
                if (ok && std::isfinite(v))
                    t.*field = v;
            }};
}

TemplateProperty byteProperty(const char *name, uint8_t TTemplate::*field)
{
    // Written even when 0, unlike reals and strings.
    return {name, [field](const TTemplate &t) { return QString::number(t.*field); },
            [field](TTemplate &t, const QString &text) {
                bool ok = false;
                const uint v = text.trimmed().toUInt(&ok);
                // Values above 255 are ignored rather than wrapped, e.g. "300" keeps the old
                // value.
                if (ok && v <= 255)
                    t.*field = uint8_t(v);
            }};
}

TemplateProperty boolProperty(const char *name, bool TTemplate::*field)
{
    return {name,
            [field](const TTemplate &t) {
                return t.*field ? QStringLiteral("1") : QStringLiteral("0");
            },
            [field](TTemplate &t, const QString &text) {
                const QString v = text.trimmed();
                // Accepts 1/0 and true/false in any letter case; any other text, such as "yes",
                // keeps the field.
                if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                    t.*field = true;
                else if (v == QLatin1String("0") ||
                         v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                    t.*field = false;
            }};
}

// The properties in the order the file holds them.
const std::vector<TemplateProperty> &templateProperties()
{
    // Built once on first use; its order is the element order toXml writes.
    static const std::vector<TemplateProperty> list{
        stringProperty("Name", &TTemplate::Name),
        {"PageOrientation",
         [](const TTemplate &t) { return orientationName(t.PageOrientation); },
         [](TTemplate &t, const QString &text) {
             const QString v = text.trimmed();
             if (v == QLatin1String("poPortrait"))
                 t.PageOrientation = TPrinterOrientation::poPortrait;
             else if (v == QLatin1String("poLandscape"))
                 t.PageOrientation = TPrinterOrientation::poLandscape;
         }},
        realProperty("Top", &TTemplate::Top),
        realProperty("Left", &TTemplate::Left),
        realProperty("Width", &TTemplate::Width),
        realProperty("Height", &TTemplate::Height),
        byteProperty("GraphType", &TTemplate::GraphType),
        byteProperty("OrdinateType", &TTemplate::OrdinateType),
        boolProperty("BlackWhite", &TTemplate::BlackWhite),
        boolProperty("DisplayKeycode", &TTemplate::DisplayKeycode),
        boolProperty("DisplayDate", &TTemplate::DisplayDate),
        boolProperty("HGrid", &TTemplate::HGrid),
        boolProperty("VGrid", &TTemplate::VGrid),
        boolProperty("DisplayPoints", &TTemplate::DisplayPoints),
        boolProperty("DisplayMinima", &TTemplate::DisplayMinima),
        boolProperty("DisplayMeanLine", &TTemplate::DisplayMeanLine),
    };
    return list;
}

const TemplateProperty *findTemplateProperty(QStringView name)
{
    // Linear, case-sensitive match on the name; nullptr for a name no row has.
    for (const TemplateProperty &p : templateProperties()) {
        if (name == QLatin1String(p.name))
            return &p;
    }
    return nullptr;
}

enum class PropFormat { Auto, Attr, Node };

PropFormat propFormatOf(QStringView text)
{
    // A missing attribute or any other value counts as Auto.
    if (text == QLatin1String("node"))
        return PropFormat::Node;
    if (text == QLatin1String("attr"))
        return PropFormat::Attr;
    return PropFormat::Auto;
}

// Reads the `o` element the reader stands on, up to its end.
TTemplate readTemplateElement(QXmlStreamReader &xml, PropFormat format)
{
    TTemplate t;
    // Attributes are read under Attr and Auto; under Auto, a child element read later overwrites
    // an attribute for the same property.
    if (format != PropFormat::Node) {
        for (const QXmlStreamAttribute &a : xml.attributes()) {
            if (const TemplateProperty *p = findTemplateProperty(a.name()))
                p->read(t, a.value().toString());
        }
    }
    while (xml.readNextStartElement()) {
        const TemplateProperty *p =
            format == PropFormat::Attr ? nullptr : findTemplateProperty(xml.name());
        if (!p) {
            xml.skipCurrentElement();
            continue;
        }
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        // A fault while reading the text leaves the field as it was; the loop then ends, because
        // readNextStartElement returns false once the reader has an error.
        if (!xml.hasError())
            p->read(t, text);
    }
    return t;
}

} // namespace

// Example 21.59f: as a double it rounds to 21.5900001525879 at 15 digits. That gives sci
// "2.15900001525879e+01", exponent 1, digits "215900001525879" and whole 2, so the result is
// "21.5900001525879".
QString TemplateRealText(float value)
{
    const double v = double(value);
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (v == 0)
        return QStringLiteral("0");
    // 15 significant digits: one before the point, 14 after it.
    const QString sci = QString::number(std::fabs(v), 'e', 14);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    const int exponent = sci.mid(e + 1).toInt();
    QString digits = sci.left(e);
    digits.remove(QLatin1Char('.'));
    // Trailing zeros go, so 0.5 leaves digits "5" with exponent -1, giving "0." plus no padding
    // plus "5", i.e. "0.5".
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString out = v < 0 ? QStringLiteral("-") : QString();
    // Exponents of 15 or more, or below -5, switch to E notation with no plus sign or leading
    // zeros in the exponent.
    if (exponent >= 15 || exponent < -5) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        return out + QLatin1Char('E') + QString::number(exponent);
    }
    if (exponent < 0)
        return out + QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    const qsizetype whole = exponent + 1;
    // Too few digits for the whole part are padded with zeros: 100 gives digits "1" and whole 3,
    // so "100".
    if (digits.size() <= whole)
        return out + digits + QString(whole - digits.size(), QLatin1Char('0'));
    return out + digits.left(whole) + QLatin1Char('.') + digits.mid(whole);
}

QString PrintTemplatesFileName(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("PrintTemplates.xml"));
}

QByteArray TTemplates::toXml() const
{
    // An empty list is a self-closing root on one line.
    if (Items.isEmpty())
        return QByteArrayLiteral("<TTemplates PropFormat=\"node\" />");
    // Built by hand so the text has no declaration, CR LF line ends and two-blank indents, as the
    // header describes.
    QString out = QStringLiteral("<TTemplates PropFormat=\"node\">");
    for (const TTemplate &t : Items) {
        out += kCrLf + QStringLiteral("  <o>");
        for (const TemplateProperty &p : templateProperties()) {
            const QString value = p.write(t);
            if (value.isEmpty())
                continue;
            const QString name = QLatin1String(p.name);
            out += kCrLf + QStringLiteral("    <") + name + QLatin1Char('>') +
                   templateEscaped(value) + QStringLiteral("</") + name + QLatin1Char('>');
        }
        out += kCrLf + QStringLiteral("  </o>");
    }
    out += kCrLf + QStringLiteral("</TTemplates>");
    return out.toUtf8();
}

bool TTemplates::fromXml(const QByteArray &text, QString *error)
{
    // Cleared first, so after a failed parse only the templates read before the fault remain.
    Items.clear();
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement()) {
        // Nothing but white space, comments or a declaration: no templates. Anything else
        // is not a templates file.
        if (xml.error() == QXmlStreamReader::NotWellFormedError ||
            xml.error() == QXmlStreamReader::UnexpectedElementError) {
            setTemplatesError(error, xml.errorString());
            return false;
        }
        return true;
    }
    // Read from the root element; its name is not checked, and the format then governs every `o`
    // element.
    const PropFormat format = propFormatOf(xml.attributes().value(QLatin1String("PropFormat")));
    while (xml.readNextStartElement()) {
        // Only `o` children are templates; any other child of the root is skipped whole.
        if (xml.name() == QLatin1String("o")) {
            TTemplate t = readTemplateElement(xml, format);
            if (!xml.hasError()) // a template cut off by a fault is no template
                Items.append(std::move(t));
        } else
            xml.skipCurrentElement();
    }
    if (xml.hasError()) {
        setTemplatesError(error, QStringLiteral("line %1: %2")
                                     .arg(xml.lineNumber())
                                     .arg(xml.errorString()));
        return false;
    }
    return true;
}

bool TTemplates::LoadFromFile(const QString &path, QString *error)
{
    // Cleared even when the file is missing or a later step fails, so a failed load never leaves
    // older templates behind.
    Items.clear();
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setTemplatesError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    // Checked after opening and before anything is read into memory.
    if (file.size() > kMaxTemplatesFileSize) {
        setTemplatesError(error, QStringLiteral("%1: the file is too large").arg(path));
        return false;
    }
    QString reason;
    if (!fromXml(file.readAll(), &reason)) {
        setTemplatesError(error, QStringLiteral("%1: %2").arg(path, reason));
        return false;
    }
    return true;
}

bool TTemplates::SaveToFile(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setTemplatesError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray text = toXml();
    // A short write skips commit, and QSaveFile discards its temporary file when it goes out of
    // scope, so the old file is kept.
    if (file.write(text) != text.size() || !file.commit()) {
        setTemplatesError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
