#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// Named layouts of the print window and the file "PrintTemplates.xml" in the data folder
// that keeps them between runs.

enum class TPrinterOrientation : uint8_t { poPortrait, poLandscape };

// One layout: where the graph sits on the page (cm), how it is drawn.
struct TTemplate
{
    QString Name;
    // Kept in the file; the print window neither sets nor applies it.
    TPrinterOrientation PageOrientation = TPrinterOrientation::poPortrait;
    float Top = 0;
    float Left = 0;
    float Width = 0;
    float Height = 0;
    uint8_t GraphType = 0;    // 0 YT, 1 stacked, 2 bar, 3 skeleton, 4 replication
    uint8_t OrdinateType = 0; // 0 decimal, 1 logarithmic, 2 double logarithmic
    bool BlackWhite = false;
    bool DisplayKeycode = false;
    bool DisplayDate = false;
    bool HGrid = false;
    bool VGrid = false;
    bool DisplayPoints = false;
    bool DisplayMinima = false;
    bool DisplayMeanLine = false;

    bool operator==(const TTemplate &) const = default;
};

// The templates in list order, with their file.
//
// The file is UTF-8 without byte-order mark or XML declaration: the root `TTemplates`
// with PropFormat="node", one `o` per template holding one element per property in the
// order of TTemplate; lines end in CR LF, each level indents by two blanks, no line break
// follows the root's end tag. A real or string property that is 0 or empty is left out.
// Reading also takes properties written as attributes (PropFormat "attr" or "auto"); a
// property missing or unreadable keeps its initial value.
class TTemplates
{
public:
    QList<TTemplate> Items;

    // The file's text for the templates.
    QByteArray toXml() const;
    // Replaces the templates by those of the text. False (with the reason) when the text
    // is not well-formed; the templates read before the fault are kept.
    bool fromXml(const QByteArray &text, QString *error = nullptr);

    // Reads the file; a missing file or one without root element gives no templates and
    // counts as read. False (with the reason) when the file cannot be read or parsed.
    bool LoadFromFile(const QString &path, QString *error = nullptr);
    // Writes the file whole or not at all. False (with the reason) when it cannot be.
    bool SaveToFile(const QString &path, QString *error = nullptr) const;
};

// <data folder>/PrintTemplates.xml
QString PrintTemplatesFileName(const QString &dataFolder);

// A real as the file writes it: general format, up to 15 significant digits of the
// single-precision value, "." as decimal separator whatever the locale, "E" before an
// exponent (1, 21.5900001525879, 1E-6).
QString TemplateRealText(float value);
