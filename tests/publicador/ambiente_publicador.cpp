#include "publicador/ambiente_publicador.h"

#include <cstdlib>

#include "rede/supabase_config.h"
#include "instituicao/api.h"
#include "instituicao/api_interno.h"
#include "sync/publicador.h"

namespace api = veltramond::instituicao::api;
namespace cfg = veltramond::rede::supabase_config;
namespace pub = veltramond::sync::publicador;

namespace vt_teste {

namespace {

std::vector<std::string> separar(const std::string& s, char sep)
{
    std::vector<std::string> partes;
    std::size_t ini = 0;
    for (std::size_t p; (p = s.find(sep, ini)) != std::string::npos; ini = p + 1)
        partes.push_back(s.substr(ini, p - ini));
    partes.push_back(s.substr(ini));
    return partes;
}

std::string como_texto(const nlohmann::ordered_json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

void AmbientePublicador::SetUp()
{
    back.tabela(pub::_IDX_TABLE, {"uuid", "grupo"});
    back.tabela(pub::_ACK_TABLE, {"uuid", "grupo", "machine_id"});
    // This machine belongs to G1: the backend refuses its writes elsewhere.
    back.confinar_ao_grupo("G1");
    // The shared stand-in knows eq. and gte. only; the index listings also
    // filter with neq. and order, so GET of the index is answered here.
    std::string rota = "/rest/v1/";
    rota.append(pub::_IDX_TABLE);
    back.rota("GET", rota, [this](const PedidoGravado& p) {
        std::vector<std::string> colunas;
        auto saida = nlohmann::ordered_json::array();
        for (const auto& linha : back.linhas(pub::_IDX_TABLE)) {
            bool casa = true;
            for (const auto& [k, v] : p.parametros) {
                if (k == "select") {
                    if (v != "*") colunas = separar(v, ',');
                    continue;
                }
                if (k == "order") continue;
                const auto valor = linha.contains(k) ? linha[k] : nlohmann::ordered_json();
                if (v.rfind("eq.", 0) == 0)
                    casa = casa && !valor.is_null() && como_texto(valor) == v.substr(3);
                else if (v.rfind("neq.", 0) == 0)
                    casa = casa && (valor.is_null() || como_texto(valor) != v.substr(4));
                else
                    casa = false;
            }
            if (!casa) continue;
            if (colunas.empty()) {
                saida.push_back(linha);
            } else {
                nlohmann::ordered_json recorte = nlohmann::ordered_json::object();
                for (const auto& c : colunas) recorte[c] = linha.contains(c) ? linha[c] : nlohmann::ordered_json();
                saida.push_back(recorte);
            }
        }
        return RespostaFalsa::json(saida);
    });
    // The real table refuses a second insert of the same (uuid, grupo) with 409.
    back.rota("POST", rota, [this](const PedidoGravado& p) {
        const auto nova = p.json();
        if (!nova.is_object()) return RespostaFalsa::json({{"message", "corpo invalido"}}, 400);
        for (const auto& linha : back.linhas(pub::_IDX_TABLE))
            if (linha.value("uuid", "") == nova.value("uuid", "") &&
                linha.value("grupo", "") == nova.value("grupo", ""))
                return RespostaFalsa::json({{"message", "duplicate key"}}, 409);
        back.inserir(pub::_IDX_TABLE, nova);
        return RespostaFalsa::texto("", 201);
    });
    cfg::_definir_para_testes(back.url(), "chave-pub");
    pub::_definir_log_para_testes([this](const std::string& l) {
        std::lock_guard trava(mutex_);
        log_.push_back(l);
    });
    api::_definir_relogio_para_testes([this] { return agora.load(); });
    api::_definir_espera_para_testes([this](double s) { agora = agora + s; });
    api::_definir_log_para_testes([](const std::string&) {});
    api::_definir_ini_para_testes(
        [this](const std::string& chave) { return ini.count(chave) ? ini[chave] : std::string(); });
    api::_definir_credenciais_para_testes([] { return std::pair<std::string, std::string>{"fp-1", "mid-1"}; });
    ::unsetenv(api::_ENV_ATIVA);
    ::setenv(api::_ENV_BASE, api.base().c_str(), 1);
    api::zerar();
}

void AmbientePublicador::TearDown()
{
    api::zerar();
    api::_definir_relogio_para_testes(nullptr);
    api::_definir_espera_para_testes(nullptr);
    api::_definir_log_para_testes(nullptr);
    api::_definir_ini_para_testes(nullptr);
    api::_definir_credenciais_para_testes(nullptr);
    ::unsetenv(api::_ENV_BASE);
    pub::_definir_log_para_testes(nullptr);
    cfg::_definir_para_testes("", "");
}

void AmbientePublicador::ligar_api(const std::string& grupo)
{
    ini.insert_or_assign(std::string("sync_api"), std::string(1, '1'));
    api.registrar_maquina(grupo, "fp-1", "mid-1", "C1");
    api::zerar();
}

std::vector<std::string> AmbientePublicador::linhas_log() const
{
    std::lock_guard trava(mutex_);
    return log_;
}

bool AmbientePublicador::log_contem(const std::string& trecho) const
{
    for (const auto& l : linhas_log())
        if (l.find(trecho) != std::string::npos) return true;
    return false;
}

std::size_t AmbientePublicador::pedidos_backend(const std::string& prefixo) const
{
    std::size_t n = 0;
    for (const auto& p : back.pedidos())
        if (p.caminho.rfind(prefixo, 0) == 0) ++n;
    return n;
}

}  // namespace vt_teste
