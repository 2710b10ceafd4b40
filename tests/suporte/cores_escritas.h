#pragma once

// A program's windows ask its style module for colours by role. This finds
// the colours written anywhere else in a folder of window code: a "#rrggbb",
// a colour name as a whole text ("gray30", "white") or after a sheet's colour
// property ("color:white", "border:1px solid gray30"), a QColor or qRgb of
// numbers, and Qt's named colours (Qt::white). Comments are skipped;
// "transparent" is no colour.

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vt_teste {

// A program's own further rule for one line of code, its texts and comments
// blanked: what it refuses there, each as "<what>".
using RegraDoCodigo = std::function<std::vector<std::string>(const QString& linha)>;

// The colours written in `texto` outside its comments, each as
// "<line>: <what>" ("3: #1B365D", "4: \"gray30\"", "5: color:white",
// "6: QColor(0xB5", "7: Qt::white"), and what `mais` refuses.
std::vector<std::string> cores_no_texto(const std::string& texto, const RegraDoCodigo& mais = {});

// "<file>:<line>: <what>" of every colour written in the .h and .cpp files
// under `raiz`, sorted, but in the files and folders of `livres` (relative
// to `raiz`).
std::vector<std::string> cores_escritas(const std::filesystem::path& raiz, const std::vector<std::string>& livres,
                                        const RegraDoCodigo& mais = {});

}  // namespace vt_teste
