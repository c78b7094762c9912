#include "base/questions.h"

#include <QStringList>

namespace {
TScriptedQuestions &silentQuestions()
{
    static TScriptedQuestions silent;
    return silent;
}
IQuestions *g_questions = nullptr;
} // namespace

IQuestions &Questions()
{
    if (g_questions)
        return *g_questions;
    TScriptedQuestions &silent = silentQuestions();
    silent.asked.clear(); // nobody reads it; keep it from growing
    return silent;
}

void SetQuestions(IQuestions *questions)
{
    g_questions = questions;
}

TCheckedAnswer TScriptedQuestions::next(const QString &message, TModalResult fallback,
                                        bool fallbackChecked)
{
    asked.append(message);
    if (answers.empty())
        return {fallback, fallbackChecked};
    TCheckedAnswer a = answers.front();
    answers.pop_front();
    return a;
}

bool TScriptedQuestions::confirm(const QString &message)
{
    return next(message, TModalResult::No).result == TModalResult::Yes;
}

TModalResult TScriptedQuestions::askYesNoCancel(const QString &message)
{
    return next(message, TModalResult::Cancel).result;
}

TCheckedAnswer TScriptedQuestions::yesNoDa(const TYesNoDaRequest &request)
{
    return next(request.message, TModalResult::Abort);
}

void TScriptedQuestions::error(const QString &message)
{
    asked.append(message);
}

void TScriptedQuestions::warning(const QString &message)
{
    asked.append(message);
}

void TScriptedQuestions::information(const QString &message)
{
    asked.append(message);
}

TCheckedAnswer TScriptedQuestions::warningWithCheckBox(const QString &, const QString &message,
                                                       const QString &)
{
    // The check box starts checked; an unscripted answer leaves it so.
    return next(message, TModalResult::Ok, true);
}

TCheckedAnswer TScriptedQuestions::askYesNoWithCheckBox(const QString &, const QString &message,
                                                        const QString &)
{
    return next(message, TModalResult::No, true);
}
