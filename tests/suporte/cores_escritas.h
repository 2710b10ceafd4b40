#pragma once

// A program's windows ask its style module for colours by role. This finds
// the colours written anywhere else in a folder of window code: a "#rrggbb",
// a colour name as a whole text ("gray30", "white") or after a sheet's colour
// property ("color:white", "border:1px solid gray30"), a QColor or qRgb of
// numbers, and Qt's named colours (Qt::white). Comments are skipped;
// "transparent" is no colour.

#include <filesystem>
#include <string>
#include <vector>

namespace vt_teste {

// The colours written in `texto` outside its comments, each as
// "<line>: <what>" ("3: #1B365D", "4: \"gray30\"", "5: color:white",
// "6: QColor(0xB5", "7: Qt::white").
std::vector<std::string> cores_no_texto(const std::string& texto);

// "<file>:<line>: <what>" of every colour written in the .h and .cpp files
// under `raiz`, sorted, but in the files and folders of `livres` (relative
// to `raiz`).
std::vector<std::string> cores_escritas(const std::filesystem::path& raiz, const std::vector<std::string>& livres);

}  // namespace vt_teste
