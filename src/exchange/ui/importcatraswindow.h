#pragma once

#include "base/questions.h"
#include "exchange/ui/importwindow.h"

// The CATRAS import window: one series a file, read again from the file when imported.
class TF_ImportCatras : public TImportWindow
{
    Q_OBJECT
public:
    explicit TF_ImportCatras(QWidget *parent = nullptr);

protected:
    bool fileShown(const QString &upperName, int filterIndex) const override;
    void readFiles(const QStringList &paths, TRecordList &preview, IProgress &progress,
                   QStringList &problems) override;
    QStringList previewColumns() const override;
    QStringList previewTexts(const TRecord &record) const override;
    TRecordImportResult importRecords(IProjectWindow &target, const QString &path,
                                      const std::function<bool()> &keepGoing) override;

private:
    // The answer to the duplicate question given with "Apply to all future issues", for
    // as long as the window is open.
    TModalResult m_remembered = TModalResult::None;
};
