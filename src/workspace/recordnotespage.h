#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QPlainTextEdit;

// The "Notes" page of the record editor. For now it shows the record's rich-text notes as
// read-only plain text and hands back no notes, so saving keeps them byte for byte. This is
// the one place the rich-text editor joins: load() takes the RTF, notes() returns the RTF to
// store when the user changed it.
class TRecordNotesPage : public QWidget
{
    Q_OBJECT
public:
    explicit TRecordNotesPage(QWidget *parent = nullptr);

    void load(const QString &rtf);
    // The notes to store, or nothing when they stay as they were.
    std::optional<QString> notes() const;

    QPlainTextEdit *RTFEditor = nullptr;
};
