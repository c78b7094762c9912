#pragma once

#include "exchange/ui/importwindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;

// The Tucson import window: ring-width files with all their series, or the first
// chronology of a chronology file.
class TF_ImportTucson : public TImportWindow
{
    Q_OBJECT
public:
    explicit TF_ImportTucson(QWidget *parent = nullptr);

    QGroupBox *GB_Header = nullptr;
    QCheckBox *CB_UseHeader = nullptr;
    QSpinBox *SE_IgnoreLines = nullptr;
    QPushButton *BB_ViewFile = nullptr;
    QCheckBox *CB_ForceChrono = nullptr;
    QCheckBox *CB_BCSeries = nullptr;
    // Under the preview when the lines skipped as header look like ring lines: what they
    // hold, and a button that reads them.
    QLabel *L_SkippedRings = nullptr;
    QPushButton *BB_ReadSkipped = nullptr;

    // Shows the selected file in the text viewer.
    void BB_ViewFileClick();
    // Skips only the lines before the first that looks like a ring line.
    void BB_ReadSkippedClick();

protected:
    bool fileShown(const QString &upperName, int filterIndex) const override;
    void readFiles(const QStringList &paths, TRecordList &preview, IProgress &progress,
                   QStringList &problems) override;
    QStringList previewColumns() const override;
    QStringList previewTexts(const TRecord &record) const override;
    void readOptions(TExtRegistry &store) override;
    void writeOptions(TExtRegistry &store) override;

private:
    QWidget *m_skippedNotice = nullptr;
    int m_firstRingLine = -1;
};
