#include "base/progress.h"

#include "base/questions.h"

bool CancelRequested(IProgress &progress, IQuestions &questions, const QString &question)
{
    if (progress.Tag() == 0)
        return false;
    if (questions.confirm(question))
        return true;
    progress.SetTag(0);
    return false;
}

void TSilentProgress::Reset(const QString &action, int min, int max)
{
    m_tag.store(0);
    m_action = action;
    m_info.clear();
    m_min = min;
    m_max = max;
    m_position = min;
    m_visible = true;
}

void TSilentProgress::SetMinMax(int min, int max, int pos)
{
    m_min = min;
    m_max = min < max ? max : min + 1;
    m_position = pos;
}
