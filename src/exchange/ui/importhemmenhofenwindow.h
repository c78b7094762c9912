#pragma once

#include "exchange/ui/importwindow.h"

// The Hemmenhofen import window: the series of every selected Hemmenhofen file.
class TF_ImportHemmenhofen : public TImportWindow
{
    Q_OBJECT
public:
    explicit TF_ImportHemmenhofen(QWidget *parent = nullptr);

protected:
    bool fileShown(const QString &upperName, int filterIndex) const override;
    void readFiles(const QStringList &paths, TRecordList &preview, IProgress &progress,
                   QStringList &problems) override;
    QStringList previewColumns() const override;
    QStringList previewTexts(const TRecord &record) const override;
};
