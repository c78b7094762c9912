#pragma once

#include <QStringList>
#include <QWidget>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TExtRegistry;
class TRecord;
class TRecordListView;

// What the ring-width export windows share: records dragged into a list, the whole file
// text their writer makes from them in an editable box, and saving that text to a new
// file, over an existing one or behind its lines.
class TExportWindow : public QWidget
{
    Q_OBJECT
public:
    ~TExportWindow() override;

    TRecordListView *VST_Records = nullptr;
    QPlainTextEdit *TextBox = nullptr;
    QCheckBox *CB_ExportDynMeanContent = nullptr;
    QPushButton *B_Save = nullptr;
    QPushButton *B_Cancel = nullptr;
    QAction *A_SelectAll = nullptr;
    QAction *A_Delete = nullptr;
    QLabel *L_Problems = nullptr;

    // Writes the records of the list, in list order, into the text box; edits made by
    // hand are dropped.
    void BuildText();
    // Asks for the file and writes the text; true when a file was written.
    bool Save();
    QString lastFolder() const { return m_lastPath; }

protected:
    TExportWindow(const QString &prefix, const QString &textBoxName, QWidget *parent);

    // The file lines of the records, and notes on records that could not be written.
    virtual QStringList writeLines(const QList<TRecord *> &records, QStringList *problems) = 0;
    virtual QString defaultSuffix() const = 0;
    virtual QString fileFilter() const = 0;
    virtual QString existsMessage(const QString &path) const = 0;
    virtual void readOptions(TExtRegistry &store) = 0;
    virtual void writeOptions(TExtRegistry &store) = 0;

    // Where the subclasses put their options, above the dynamic-mean box.
    QVBoxLayout *settingsLayout() const { return m_settingsLayout; }
    // Option boxes that rebuild the text when they change.
    void rebuildOn(QCheckBox *box);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void readSettings();
    void writeSettings();
    void updateActions();
    bool writeFile(const QString &path, bool append);

    QString m_prefix;
    QString m_lastPath;
    QVBoxLayout *m_settingsLayout = nullptr;
    bool m_settingsRead = false;
};
