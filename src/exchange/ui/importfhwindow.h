#pragma once

#include "exchange/ui/importwindow.h"

#include <QSet>

class QCheckBox;

// The Heidelberg import window.
class TF_ImportFH : public TImportWindow
{
    Q_OBJECT
public:
    explicit TF_ImportFH(QWidget *parent = nullptr);

    QCheckBox *CB_1000s = nullptr;

protected:
    bool fileShown(const QString &upperName, int filterIndex) const override;
    void readFiles(const QStringList &paths, TRecordList &preview, IProgress &progress,
                   QStringList &problems) override;
    QStringList previewColumns() const override;
    QStringList previewTexts(const TRecord &record) const override;
    void prepareImport(const TRecord &source, TRecord &copy) override;

private:
    // Whether the box divides this preview record's values by ten on import.
    bool scaledByBox(const TRecord &record) const;
    // Preview records whose file states the unit of their values.
    QSet<const TRecord *> m_unitStated;
};
