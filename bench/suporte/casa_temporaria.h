#pragma once
// The program's data folders (HOME, LOCALAPPDATA) in a fresh folder of this
// process under the temporary folder, never the real home, and the folder
// removed when the process ends. Once per process: later calls only return it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/_base.h"

namespace vt_bench {

inline const std::filesystem::path& casa_temporaria(const std::string& prefixo)
{
    struct Casa {
        std::filesystem::path raiz;
        ~Casa()
        {
            std::error_code ec;
            std::filesystem::remove_all(raiz, ec);
        }
    };
    static const Casa casa{[&] {
        auto raiz = std::filesystem::temp_directory_path() / (prefixo + std::to_string(::getpid()));
        std::filesystem::create_directories(raiz);
        ::setenv("HOME", raiz.c_str(), 1);
        ::setenv("LOCALAPPDATA", raiz.c_str(), 1);
        veltramond::base::_reiniciar_para_testes();
        return raiz;
    }()};
    return casa.raiz;
}

}  // namespace vt_bench
