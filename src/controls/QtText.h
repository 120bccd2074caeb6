#pragma once

#include <QString>
#include <string>

namespace barvik {

// The program's texts are UTF-8 in memory, on both sides of Qt.
inline QString ToQt(const std::string& text) { return QString::fromStdString(text); }
inline std::string FromQt(const QString& text) { return text.toStdString(); }

// A tool tip shows text that looks like markup as markup; this one shows the text as it stands
// (a path from a shared settings file, say).
inline QString PlainToolTip(const QString& text)
{
    return text.isEmpty() ? text : QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace barvik
