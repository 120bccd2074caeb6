#pragma once

#include <QString>
#include <string>

namespace barvik {

// The program's texts are UTF-8 in memory, on both sides of Qt.
inline QString ToQt(const std::string& text) { return QString::fromStdString(text); }
inline std::string FromQt(const QString& text) { return text.toStdString(); }

} // namespace barvik
