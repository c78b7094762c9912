#include "workspace/recordnotespage.h"

#include "model/globals.h"
#include "storage/rtftext.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TRecordNotesPage::TRecordNotesPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RTFEditor = new QPlainTextEdit(this);
    RTFEditor->setObjectName(QStringLiteral("RTFEditor"));
    RTFEditor->setReadOnly(true);
    QFont font(Globals().DefaultFontName.isEmpty() ? QStringLiteral("Lucida Console")
                                                   : Globals().DefaultFontName);
    font.setPointSize(10);
    RTFEditor->setFont(font);
    layout->addWidget(RTFEditor);
}

void TRecordNotesPage::load(const QString &rtf)
{
    RTFEditor->setPlainText(RtfToPlainText(rtf));
}

std::optional<QString> TRecordNotesPage::notes() const
{
    return std::nullopt;
}
