/*
 * Maps a TRecordImage (a list and an index) to a QIcon rendered from SVG resources at 16 pixels.
 * For the Records list, the index picks a resource name from a fixed table that includes a run of
 * quality-flag markers. For every other list, the index picks a record kind, and recordKindIcon
 * paints extra marks over the base picture. TRecordTreeIcons::icon caches each result by list and
 * index, so each picture is loaded and painted once, and FillQualityFlagCombo reuses the same
 * icons.
 */
#include "widgets/recordtreemodelicons.h"

#include <QComboBox>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

// Edge length in pixels of every picture; the marks drawn in recordKindIcon are placed for this 16
// by 16 square.
constexpr int IconSize = 16;

// Gives the resource name for a Records-list index, or an empty string where there is no picture,
// as for 6, 8 or 10 to 12. Example: index 15 falls in the quality range 13 to 22 and gives
// quality-3.
QString recordsListFile(int index)
{
    // The quality flags 0 to 9, shown as the markers "1" to "10".
    if (index >= QualityFlagImageBase && index < QualityFlagImageBase + QualityFlagCount)
        return QStringLiteral("quality-%1").arg(index - QualityFlagImageBase + 1);
    switch (index) {
    case 0:
        return QStringLiteral("tree-record");
    case 1:
        return QStringLiteral("tree-group");
    case 2:
        return QStringLiteral("tree-sample");
    case 3:
        return QStringLiteral("tree-reference");
    case 4:
        return QStringLiteral("tree-project");
    case 5:
        return QStringLiteral("tree-mean");
    case 7:
        return QStringLiteral("tree-mean-chronology");
    case 9:
        return QStringLiteral("tree-locked");
    // The group-mean check's ratings 0, 1 and 2.
    case 24:
        return QStringLiteral("tree-rating-good");
    case 25:
        return QStringLiteral("tree-rating-fair");
    case 26:
        return QStringLiteral("tree-rating-poor");
    case 27:
        return QStringLiteral("tree-editor");
    case 28:
        return QStringLiteral("tree-group-current");
    case 30:
        return QStringLiteral("tree-filter");
    case 31:
        return QStringLiteral("tree-dated");
    // An imported measurement's image file: found, or not found where it was.
    case 34:
        return QStringLiteral("tree-image");
    case 35:
        return QStringLiteral("tree-image-missing");
    case 36:
        return QStringLiteral("tree-filter-mixed");
    default:
        return QString();
    }
}

// Record kinds: 0 plain, 1 chronology, 2 median; +4 a mean value, +8 the current group's.
QString recordKindFile(int index)
{
    static const char *const plain[] = {"tree-record", "tree-chronology", "tree-median"};
    static const char *const mean[] = {"tree-mean", "tree-mean-chronology", "tree-mean-median"};
    // Example: index 9 gives kind 1 and, being at least 4, the mean-chronology picture; index 10
    // gives the mean-median picture; index 3 or 7 gives kind 3 and so no picture.
    const int kind = index % 4;
    if (index < 0 || index > 10 || kind > 2)
        return QString();
    return QLatin1String(index >= 4 ? mean[kind] : plain[kind]);
}

QPixmap basePixmap(const QString &name)
{
    // A resource that is missing or cannot be rendered gives a null pixmap, which recordKindIcon
    // turns into an empty icon.
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name)).pixmap(IconSize, IconSize);
}

// Records with several data versions carry a small corner mark (red while the first,
// original version is the active one); the current group's mean value a light dot.
QIcon recordKindIcon(TRecordImageList list, int index)
{
    const QString name = recordKindFile(index);
    if (name.isEmpty())
        return QIcon();
    QPixmap pixmap = basePixmap(name);
    if (pixmap.isNull())
        return QIcon();
    // The marks are painted straight into the pixmap; p.end() finishes the drawing before the
    // pixmap is wrapped in the icon.
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Indexes 8 to 10, the +8 range, get a 5-pixel orange dot in the top right corner.
    if (index >= 8) {
        p.setPen(QPen(QColor(0x8a, 0x3c, 0x00), 1));
        p.setBrush(QColor(0xf5, 0x7c, 0x00));
        p.drawEllipse(QRectF(10.5, 0.5, 5, 5));
    }
    if (list == TRecordImageList::DropDown || list == TRecordImageList::DropDownOri) {
        // A triangle filling the bottom right 6 by 6 pixels of the 16-pixel square.
        const QPointF corner[] = {{16, 10}, {16, 16}, {10, 16}};
        p.setPen(Qt::NoPen);
        p.setBrush(list == TRecordImageList::DropDownOri ? QColor(0xc6, 0x28, 0x28)
                                                         : QColor(0x37, 0x47, 0x4f));
        p.drawPolygon(corner, 3);
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace

QIcon TRecordTreeIcons::icon(const TRecordImage &image)
{
    if (image.index < 0)
        return QIcon();
    // Every result, empty icons included, is kept for the life of the program, so a missing
    // resource is looked up only once. Example: a list whose value is 2 with index 9 gives key
    // 2009; keys stay distinct as long as indexes stay below 1000.
    static QHash<int, QIcon> cache;
    const int key = int(image.list) * 1000 + image.index;
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QIcon icon;
    if (image.list == TRecordImageList::Records) {
        const QString name = recordsListFile(image.index);
        if (!name.isEmpty())
            icon = QIcon(basePixmap(name));
    } else {
        icon = recordKindIcon(image.list, image.index);
    }
    cache.insert(key, icon);
    return icon;
}

void FillQualityFlagCombo(QComboBox *combo, int count)
{
    // Clearing first means repeated calls do not stack items; item k is labelled k + 1, matching
    // the quality-N picture names.
    combo->clear();
    for (int k = 0; k < count; ++k)
        combo->addItem(TRecordTreeIcons::qualityIcon(k), QString::number(k + 1));
}
