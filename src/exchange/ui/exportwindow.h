#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class IProjectWindow;
class TExtRegistry;
class TRecord;
class TRecordListActions;
class TRecordListView;

// What the ring-width export windows share: records dragged into a list, the whole file
// text their writer makes from them in an editable box, and saving that text to a new
// file, over an existing one or behind its lines. The files are written in Windows-1252:
// before a character it cannot hold is written as "?", the user is told which records and
// fields hold one and may stop. Likewise before a series read in thousandths of a
// millimetre is written in hundredths, which rounds its values.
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
    QAction *A_FindRecords = nullptr;
    QLabel *L_Problems = nullptr;

    // The main window's active project window, for "Find records".
    void setProjectSource(std::function<IProjectWindow *()> source);

    // Writes the records of the list, in list order, into the text box; edits made by
    // hand are dropped.
    void BuildText();
    // Asks for the file and writes the text; true when a file was written.
    bool Save();
    QString lastFolder() const { return m_lastPath; }

protected:
    TExportWindow(const QString &prefix, const QString &textBoxName, QWidget *parent);

    // The file lines of the records, and notes on records that could not be written; with
    // `starts`, the index of each record's first line (in the order of the records).
    virtual QStringList writeLines(const QList<TRecord *> &records, QStringList *problems,
                                   QList<int> *starts = nullptr) = 0;
    // The name of the field that a written line holds at the column.
    virtual QString fieldAt(const QString &line, int column) const = 0;
    virtual QString defaultSuffix() const = 0;
    virtual QString fileFilter() const = 0;
    virtual QString existsMessage(const QString &path) const = 0;
    virtual void readOptions(TExtRegistry &store) = 0;
    virtual void writeOptions(TExtRegistry &store) = 0;
    // Whether the record's values are written in thousandths of a millimetre.
    virtual bool writesThousandths(const TRecord &) const { return false; }
    // The option that writes thousandths; none in a window without one.
    virtual const QCheckBox *thousandthsBox() const { return nullptr; }

    // Where the subclasses put their options, above the dynamic-mean box.
    QVBoxLayout *settingsLayout() const { return m_settingsLayout; }
    // Option boxes that rebuild the text when they change.
    void rebuildOn(QCheckBox *box);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void readSettings();
    void writeSettings();
    bool writeFile(const QString &path, bool append);
    // Names the records and fields whose characters Windows-1252 cannot hold and asks
    // whether to write them as "?"; true when there are none or the user goes on.
    bool acceptUnencodable();
    // Names the series read in thousandths whose values would be rounded to hundredths and
    // asks whether to write them so; true when there are none or the user goes on.
    bool acceptRounding();

    QString m_prefix;
    QString m_lastPath;
    TRecordListActions *m_listActions = nullptr;
    std::function<IProjectWindow *()> m_projectSource;
    // The lines BuildText wrote, each with the key code of its record.
    QStringList m_builtLines;
    QStringList m_lineKeycodes;
    QVBoxLayout *m_settingsLayout = nullptr;
    bool m_settingsRead = false;
};
