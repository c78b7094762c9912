#include "workspace/recordnotespage.h"

#include "model/globals.h"
#include "widgets/richtexteditor.h"

#include <QVBoxLayout>

TRecordNotesPage::TRecordNotesPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RTFEditor = new TRichTextEditor(this);
    RTFEditor->setObjectName(QStringLiteral("RTFEditor"));
    RTFEditor->setShowControls(true);
    RTFEditor->Initialize(false);
    layout->addWidget(RTFEditor);
}

void TRecordNotesPage::load(const QString &rtf)
{
    RTFEditor->SetContent(rtf);
    // Typing goes on in the program's fixed-pitch font; showing it changes nothing.
    const QString font = Globals().DefaultFontName.isEmpty() ? QStringLiteral("Lucida Console")
                                                             : Globals().DefaultFontName;
    RTFEditor->SelectFont(font, 10, Qt::black);
}

std::optional<QString> TRecordNotesPage::notes() const
{
    if (!RTFEditor->isModified())
        return std::nullopt;
    return RTFEditor->GetContent();
}
