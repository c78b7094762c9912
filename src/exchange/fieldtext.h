#pragma once

#include <QString>

// Text helpers of the fixed-column writers.
namespace fieldtext {

// The text right-aligned in a field of the given width. A text that fills the field or
// is wider gets one blank in front all the same, so that it never runs into the field
// before it.
QString rightAligned(const QString &text, int width);

// The text with line breaks and other control characters replaced by blanks: one value
// must stay on its one line of the file.
QString singleLine(const QString &text);

} // namespace fieldtext
