#pragma once
// The stand-in window of the session and instructions screens, and the
// screenshots those tests leave when VT_CAPTURAS names a folder.

#include <cstdlib>
#include <filesystem>

#include <QWidget>
#include <nlohmann/json.hpp>

#include "suporte/app_telas_falso.h"

namespace vt_sessao_teste {

// The stand-in window, its session empty to start with.
struct AppFalso : vt_teste::AppTelasFalso {
    nlohmann::ordered_json& sessao_ = _sessao;
    AppFalso()
    {
        sessao_ = nlohmann::ordered_json::object();
        setStyleSheet(QStringLiteral("background:black;"));
    }
};

inline void capturar(QWidget* w, const char* nome)
{
    const char* pasta = std::getenv("VT_CAPTURAS");
    if (!pasta) return;
    std::filesystem::create_directories(pasta);
    w->grab().save(QString::fromStdString((std::filesystem::path(pasta) / nome).string()));
}

}  // namespace vt_sessao_teste
