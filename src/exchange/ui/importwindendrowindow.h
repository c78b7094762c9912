#pragma once

#include "exchange/ui/importwindow.h"

#include <QHash>

#include <memory>

class QCheckBox;

// The WinDendro import window: the series of a WinDendro text export, one a line, with
// an optional header template that the user edits once for all series of an import.
class TF_ImportWinDendro : public TImportWindow
{
    Q_OBJECT
public:
    explicit TF_ImportWinDendro(QWidget *parent = nullptr);
    ~TF_ImportWinDendro() override;

    QCheckBox *CB_EditHeader = nullptr;

    // The template whose location, species, pith and header lines the imported series
    // take when "Edit header" is checked.
    TRecord &headerTemplate() { return *m_template; }

protected:
    bool fileShown(const QString &upperName, int filterIndex) const override;
    void readFiles(const QStringList &paths, TRecordList &preview, IProgress &progress,
                   QStringList &problems) override;
    QStringList previewColumns() const override;
    QStringList previewTexts(const TRecord &record) const override;
    TRecordImportResult importRecords(IProjectWindow &target, const QString &path,
                                      const std::function<bool()> &keepGoing) override;
    void prepareImport(const TRecord &source, TRecord &copy) override;
    QString importHeaderLine(const TRecord &source, const QString &path) const override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_withTemplate = false;

    std::unique_ptr<TRecord> m_template;
    // Each preview record's series number in its file.
    QHash<const TRecord *, int> m_numbers;
};
