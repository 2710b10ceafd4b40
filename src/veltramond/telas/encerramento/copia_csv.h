#pragma once
// A copy of the session file taken away by the person at the machine (a
// folder, a USB stick): same name, contents, permission bits and times.

#include <filesystem>
#include <string>
#include <utility>

namespace veltramond::telas::encerramento {

// (true, "") or (false, the failure's translated text). The copy goes to a temporary name in the
// target folder first, so a drive pulled out mid-copy leaves no partial file
// under the final name; a file of that name is replaced.
std::pair<bool, std::string> copiar_csv(const std::filesystem::path& origem, const std::filesystem::path& pasta);

// "E:" for "E:\\" (the drive root without its trailing backslashes).
std::string nome_drive(const std::string& raiz);

}  // namespace veltramond::telas::encerramento
