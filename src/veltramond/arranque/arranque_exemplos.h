#pragma once
// One-time import of the shipped example experiments and pictures into the
// data folder and the experiment store.

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::arranque {

// The experiment-store operations the import uses, injected so that the
// import can be driven without the real store.
struct LojaExemplos {
    std::function<nlohmann::ordered_json(const std::string& ambiente)> listar;
    // The archive's experiment record, without installing it; throws when unreadable.
    std::function<nlohmann::ordered_json(const std::filesystem::path& vltmd)> ler_vltmd;
    // Installs the archive keeping `exp_id` ("" = a new id); the installed record.
    std::function<nlohmann::ordered_json(const std::filesystem::path& vltmd, const std::string& ambiente,
                                         const std::string& exp_id)>
        importar;
    std::function<void(const std::string& ambiente, const std::string& exp_id, bool valor)> set_travado;
};

// The experiment store of this build.
LojaExemplos loja_padrao();

// True for ".jpeg", ".jpg", ".png", ".webp", ".gif", ".bmp" (any case) as the
// extension of the entry's last path component.
bool eh_figura(const std::string& nome_entrada);

// Runs the import. `cfg` is the settings dict; returns whether the mark
// "exemplos_importados" should be stored (and stores it through `marcar`).
// Errors of one experiment archive skip it; any other error propagates.
bool importar_exemplos(const nlohmann::ordered_json& cfg, const std::filesystem::path& pasta_exemplos,
                       const std::filesystem::path& pasta_figuras, const LojaExemplos& loja,
                       const std::function<void()>& marcar);

}  // namespace veltramond::arranque

namespace veltramond::arranque {
// The figure pool shared by both environments.
std::filesystem::path pasta_figuras_padrao();
}  // namespace veltramond::arranque
