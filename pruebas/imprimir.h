#pragma once
// Readable QString values in test failure messages (found by GoogleTest through QString's namespace).
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
