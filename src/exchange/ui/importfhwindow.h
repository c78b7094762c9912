#pragma once

#include "exchange/ui/importwindow.h"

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
    void readFiles(const QStringList &paths, TRecordList &preview, IProgress &progress) override;
    QStringList previewColumns() const override;
    QStringList previewTexts(const TRecord &record) const override;
    void prepareImport(TRecord &record) override;
};
