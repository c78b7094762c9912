#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class TRichTextEditor;

// The "Notes" page of the record editor: the record's rich-text notes in the rich-text
// panel. Notes the user did not change are handed back as nothing, so saving keeps them
// byte for byte.
class TRecordNotesPage : public QWidget
{
    Q_OBJECT
public:
    explicit TRecordNotesPage(QWidget *parent = nullptr);

    void load(const QString &rtf);
    // The notes to store, or nothing when they stay as they were.
    std::optional<QString> notes() const;

    TRichTextEditor *RTFEditor = nullptr;
};
