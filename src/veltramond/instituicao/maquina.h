#pragma once
// The machine identifier (maquina_id.json), the presence report and the
// listings of the institution's machines.

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QDate>
#include <nlohmann/json.hpp>

#include "rede/http.h"

namespace veltramond::instituicao::maquina {

inline constexpr const char* _NS_MAQUINA = "f7bef5f0-82cd-4914-81a9-f86a134f5f37";
inline constexpr int _DIAS_INATIVO = 150;

std::filesystem::path _ARQUIVO_ID();
std::filesystem::path _ARQUIVO_ID_LEGADO();
rede::http::Cabecalhos _HDR();

// ---- machine identifier ----

std::string obter_machine_id();
// "arquivo", "arquivo_legado", "legado_instalacao", "derivado" or "sorteado".
std::string origem_machine_id();
void _avisar_se_perdeu_a_pasta(const std::string& grupo);

std::string _hardware();
std::string _carimbo(const std::string& hw);
nlohmann::ordered_json _ler_id(const std::filesystem::path& caminho);
void _gravar_machine_id(const std::string& mid, const std::string& carimbo = {});
std::string _derivado(const std::string& hw);

// ---- presence and listings ----

void registrar_ativa(const std::string& grupo, const std::string& campus_nome = {}, const std::string& campus_id = {},
                     bool k1_ok = false);
std::vector<nlohmann::json> listar_ativas(const std::string& grupo);
std::set<std::string> hosts_ativos(const std::string& grupo);
std::vector<nlohmann::json> listar_maquinas_registradas(const std::string& grupo);
std::optional<nlohmann::json> status_zk_instituicao(const std::string& grupo);

// ---- tests only ----
void _reiniciar_para_testes();  // forgets the identifier of the process
void _definir_hoje_para_testes(std::function<QDate()> hoje);
void _definir_arquivo_legado_para_testes(const std::filesystem::path& caminho);

// The sync API operations the presence report uses; tests replace them.
struct ApiPresenca {
    std::function<bool()> disponivel;
    std::function<std::string()> grupo_do_token;
    std::function<void(const std::string& hostname, bool k1_ok, const std::string& campus_nome)> presenca;
};
void _definir_api_para_testes(std::optional<ApiPresenca> api);

}  // namespace veltramond::instituicao::maquina
