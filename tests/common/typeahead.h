#pragma once

#include <QApplication>

namespace testsupport {

// For the length of a test, letters typed into a view in a row belong to one search however
// long the machine takes between them.
struct LongTypingInterval
{
    LongTypingInterval() { QApplication::setKeyboardInputInterval(60000); }
    ~LongTypingInterval() { QApplication::setKeyboardInputInterval(m_kept); }
    LongTypingInterval(const LongTypingInterval &) = delete;
    LongTypingInterval &operator=(const LongTypingInterval &) = delete;

private:
    int m_kept = QApplication::keyboardInputInterval();
};

} // namespace testsupport
