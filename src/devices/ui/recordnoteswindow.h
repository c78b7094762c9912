#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

// The "Notes" window of the acquisition windows: the measured record's notes beside the
// window, staying on top. Notes that nobody changed come back exactly as they went in; a
// changed text is stored as a plain RTF document.
class TF_RecordNotes : public QWidget
{
    Q_OBJECT
public:
    explicit TF_RecordNotes(QWidget *parent = nullptr);

    void load(const QString &notes);
    // The notes to store: the ones loaded while unchanged, else the text as RTF.
    QString notes() const;
    bool isModified() const;

    QPlainTextEdit *RTFEditor = nullptr;

private:
    QString m_loaded;
};

// Plain text as an RTF document (paragraphs, Unicode characters), readable by any word
// processor and by the program's RTF reader.
QString PlainTextToRtfNote(const QString &text);
