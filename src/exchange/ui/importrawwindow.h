#pragma once

#include "exchange/ui/importwindow.h"

class QDialog;
class QLineEdit;
class QPlainTextEdit;

// The raw ASCII import window: ring widths as plain text, loaded from a file or pasted,
// edited in place (search and replace) and imported as one undated record.
class TF_ImportRaw : public TImportWindow
{
    Q_OBJECT
public:
    explicit TF_ImportRaw(QWidget *parent = nullptr);

    QPlainTextEdit *M_Raw = nullptr;
    QPlainTextEdit *M_Tips = nullptr;
    QMenu *PM_Raw = nullptr;

    // The text box's pop-up commands.
    void CopyToClipboard();
    void PasteFromClipboard();
    void SearchAndReplace();
    void ClearText();

    // Selects the next occurrence of the text after the selection; false (with the error
    // box) when there is none.
    bool FindNext(const QString &text);
    // Selects the next occurrence after the selection and replaces it; false when none.
    bool ReplaceNext(const QString &text, const QString &replacement);
    // Replaces every occurrence after the selection; returns how many.
    int ReplaceAll(const QString &text, const QString &replacement);

    // The search-and-replace dialog while it is open.
    QDialog *replaceDialog() const { return m_replaceDialog; }

protected:
    bool fileShown(const QString &upperName, int filterIndex) const override;
    void readFiles(const QStringList &paths, TRecordList &preview, IProgress &progress,
                   QStringList &problems) override;
    QStringList previewColumns() const override { return {}; }
    QStringList previewTexts(const TRecord &) const override { return {}; }
    TRecordImportResult importRecords(IProjectWindow &target, const QString &path,
                                      const std::function<bool()> &keepGoing) override;
    bool importNeedsFile() const override { return false; }
    void showEvent(QShowEvent *event) override;

private:
    bool selectNext(const QString &text);
    QDialog *m_replaceDialog = nullptr;
    bool m_shown = false;
};
