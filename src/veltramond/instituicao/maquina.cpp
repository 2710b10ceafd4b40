#include "instituicao/maquina.h"
#include "rede/url.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>

#include <QUuid>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "rede/supabase_config.h"
#include "instituicao/verificar.h"
#include "base/log_arquivo.h"
#include "instituicao/api.h"
#include "cripto/cripto.h"
#include "base/json_entrada.h"

namespace fs = std::filesystem;

namespace veltramond::instituicao::maquina {
namespace {

std::mutex g_lock;
std::string g_machine_id_cache;
std::string g_origem;
// The lost-data-folder check means something only before this run stored its
// own presence row, so it asks the backend once per process.
std::atomic<bool> g_verificou_pasta{false};

std::mutex g_testes;
std::function<QDate()> g_hoje;
std::optional<ApiPresenca> g_api;
fs::path g_legado;

void _log(const std::string& msg) noexcept
{
    try {
        base::_log_arquivo("IDENTIDADE", msg);
    } catch (...) {
    }
}

QDate hoje()
{
    std::lock_guard trava(g_testes);
    return g_hoje ? g_hoje() : QDate::currentDate();
}

ApiPresenca api_presenca()
{
    {
        std::lock_guard trava(g_testes);
        if (g_api) return *g_api;
    }
    return {[] { return api::disponivel(); }, [] { return api::grupo_do_token(); },
            [](const std::string& h, bool k, const std::string& c) { api::presenca(h, k, {}, c); }};
}

std::string texto_ou_vazio(const nlohmann::ordered_json& obj, const char* chave)
{
    if (!obj.is_object() || !obj.contains(chave)) return {};
    const auto& v = obj[chave];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    // An identifier stored as another JSON value is taken in its text form.
    return v.dump();
}

std::string url_base() { return rede::supabase_config::SUPABASE_URL(); }

std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

std::optional<nlohmann::json> get_lista(const std::string& caminho)
{
    const auto r = rede::http::get(url_base() + caminho, _HDR(), 8);
    if (!r.ok()) return std::nullopt;
    auto v = rede::http::decodificar_json(r);
    if (!v || !v->is_array()) return std::nullopt;
    for (const auto& linha : *v)
        if (!linha.is_object()) return std::nullopt;
    return v;
}

std::string texto_json(const nlohmann::json& linha, const char* chave)
{
    if (!linha.contains(chave)) return {};
    const auto& v = linha[chave];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return v.dump();
}

std::string aparado(const std::string& s)
{
    const auto ini = s.find_first_not_of(" \t\r\n\f\v");
    if (ini == std::string::npos) return {};
    return s.substr(ini, s.find_last_not_of(" \t\r\n\f\v") - ini + 1);
}

}  // namespace

fs::path _ARQUIVO_ID() { return base::PASTA_LOCAL() / "maquina_id.json"; }
fs::path _ARQUIVO_ID_LEGADO()
{
    {
        std::lock_guard trava(g_testes);
        if (!g_legado.empty()) return g_legado;
    }
    return base::PASTA_BASE() / "dados" / "maquina_id.json";
}

rede::http::Cabecalhos _HDR()
{
    const std::string chave = rede::supabase_config::SUPABASE_KEY();
    return {{"apikey", chave}, {"Authorization", "Bearer " + chave}, {"Content-Type", "application/json"}};
}

// ------------------------------------------------------------- identifier

std::string _hardware()
{
    try {
        return instituicao::verificar::hardware_derivavel();
    } catch (...) {
        return {};
    }
}

std::string _carimbo(const std::string& hw) { return hw.empty() ? std::string() : veltramond::cripto::sha256_hex(hw); }

nlohmann::ordered_json _ler_id(const fs::path& caminho)
{
    try {
        std::error_code ec;
        if (!fs::exists(caminho, ec)) return nlohmann::ordered_json::object();
        std::ifstream f(caminho, std::ios::binary);
        if (!f) return nlohmann::ordered_json::object();
        const std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto v = base::json_entrada::ler<nlohmann::ordered_json>(texto);
        if (v.is_discarded() || !v.is_object()) return nlohmann::ordered_json::object();
        return v;
    } catch (...) {
        return nlohmann::ordered_json::object();
    }
}

void _gravar_machine_id(const std::string& mid, const std::string& carimbo)
{
    try {
        std::error_code ec;
        fs::create_directories(base::PASTA_LOCAL(), ec);
        // One line, ", " and ": " separators, non-ASCII escaped.
        const auto ascii = [](const std::string& s) { return nlohmann::json(s).dump(-1, ' ', true); };
        std::string texto = "{\"machine_id\": " + ascii(mid);
        if (!carimbo.empty()) texto += ", \"hw\": " + ascii(carimbo);
        texto += "}";
        const fs::path destino = _ARQUIVO_ID();
        const fs::path tmp = base::io_atomico::nome_temporario(destino);
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            if (!f) return;
            f << texto;
            f.close();
            if (!f) return;
        }
        fs::rename(tmp, destino, ec);
    } catch (...) {
    }
}

std::string _derivado(const std::string& hw)
{
    const QUuid ns(QString::fromLatin1(_NS_MAQUINA));
    return QUuid::createUuidV5(ns, QByteArray::fromStdString(hw)).toString(QUuid::WithoutBraces).toStdString();
}

std::string obter_machine_id()
{
    std::lock_guard trava(g_lock);
    if (!g_machine_id_cache.empty()) return g_machine_id_cache;

    auto fixar = [](const std::string& mid, const char* origem, std::optional<std::string> gravar_carimbo) {
        if (gravar_carimbo) _gravar_machine_id(mid, *gravar_carimbo);
        g_machine_id_cache = mid;
        g_origem = origem;
        return mid;
    };

    const std::string hw = _hardware();
    const std::string carimbo = _carimbo(hw);
    const auto atual = _ler_id(_ARQUIVO_ID());
    const std::string mid = texto_ou_vazio(atual, "machine_id");
    if (!mid.empty()) {
        const std::string gravado = texto_ou_vazio(atual, "hw");
        if (carimbo.empty()) return fixar(mid, "arquivo", std::nullopt);
        if (gravado.empty()) return fixar(mid, "arquivo_legado", carimbo);
        if (gravado == carimbo) return fixar(mid, "arquivo", std::nullopt);
        // Written on other hardware (a cloned image): this machine's own identity.
    } else {
        const std::string legado = texto_ou_vazio(_ler_id(_ARQUIVO_ID_LEGADO()), "machine_id");
        if (!legado.empty()) return fixar(legado, "legado_instalacao", carimbo);
    }
    if (!carimbo.empty()) return fixar(_derivado(hw), "derivado", carimbo);
    const std::string sorteado = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    _log("hardware nao derivavel (BIOS UUID placeholder ou ilegivel) - id sorteado (" + sorteado.substr(0, 8) + ")");
    return fixar(sorteado, "sorteado", std::string());
}

std::string origem_machine_id()
{
    obter_machine_id();
    std::lock_guard trava(g_lock);
    return g_origem;
}

void _avisar_se_perdeu_a_pasta(const std::string& grupo)
{
    try {
        if (url_base().empty() || grupo.empty() || origem_machine_id() != "derivado") return;
        if (g_verificou_pasta.exchange(true)) return;
        const std::string mid = obter_machine_id();
        const auto linhas = get_lista("/rest/v1/maquinas_ativas?fingerprint=eq." + rede::http::valor_consulta(grupo) +
                                      "&machine_id=eq." + rede::http::valor_consulta(mid) +
                                      "&select=hostname,ultimo_acesso");
        if (!linhas) return;
        if (!linhas->empty()) {
            std::string visto = texto_json((*linhas)[0], "ultimo_acesso");
            if (visto.empty()) visto = "?";
            _log("ATENCAO: esta maquina ja rodou antes (visto em " + visto +
                 ") e a pasta de dados foi perdida \u2014 a identidade voltou por derivacao do hardware. Junto do "
                 "maquina_id.json somem a inst_key.bin e o matricula_zk.bin. Se o perfil do usuario e apagado a "
                 "cada login, aponte pasta_dados no veltramond.ini para uma pasta persistente.");
        } else {
            _log("identidade derivada do hardware pela primeira vez (" + mid.substr(0, 8) + ")");
        }
    } catch (...) {
    }
}

// --------------------------------------------------------------- presence

void registrar_ativa(const std::string& grupo, const std::string& campus_nome, const std::string& campus_id, bool k1_ok)
{
    if (grupo.empty()) return;
    _avisar_se_perdeu_a_pasta(grupo);
    const std::string hostname = veltramond::cripto::nome_do_host();

    const ApiPresenca api = api_presenca();
    bool disponivel = false;
    try {
        disponivel = api.disponivel();
    } catch (...) {
    }
    if (disponivel) {
        std::string grupo_token;
        try {
            grupo_token = api.grupo_do_token();
        } catch (...) {
        }
        if (!grupo_token.empty() && grupo_token != grupo) {
            _log("presenca: grupo do token (" + grupo_token + ") != grupo local (" + grupo +
                 ") \u2014 usando o caminho antigo");
        } else {
            try {
                api.presenca(hostname, k1_ok, campus_nome);
                return;
            } catch (const api::ErroHTTP& e) {
                _log(std::string("presenca: servidor recusou (") + e.what() + ") \u2014 nao registra");
                return;
            } catch (const api::ErroAPI& e) {
                _log(std::string("presenca: VPS indisponivel (") + e.what() + ") \u2014 caminho antigo");
            } catch (...) {
                _log("presenca: VPS indisponivel (erro inesperado) \u2014 caminho antigo");
            }
        }
    }

    try {
        if (url_base().empty()) return;
        nlohmann::ordered_json linha;
        linha["fingerprint"] = grupo;
        linha["machine_id"] = obter_machine_id();
        linha["ultimo_acesso"] = iso(hoje());
        linha["hostname"] = hostname;
        linha["k1_ok"] = k1_ok;
        if (!campus_nome.empty()) linha["campus_nome"] = campus_nome;
        if (!campus_id.empty()) linha["campus_id"] = campus_id;
        auto cab = _HDR();
        cab["Prefer"] = "resolution=merge-duplicates,return=minimal";
        rede::http::post(url_base() + "/rest/v1/maquinas_ativas", cab,
                         linha.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), 8);
    } catch (...) {
    }
}

std::vector<nlohmann::json> listar_ativas(const std::string& grupo)
{
    if (grupo.empty() || url_base().empty()) return {};
    try {
        const std::string limite = iso(hoje().addDays(-_DIAS_INATIVO));
        const auto linhas = get_lista("/rest/v1/maquinas_ativas?fingerprint=eq." + rede::http::valor_consulta(grupo) +
                                      "&ultimo_acesso=gte." + limite +
                                      "&select=machine_id,hostname,campus_nome,campus_id");
        if (!linhas) return {};
        std::vector<nlohmann::json> saida;
        std::set<std::string> vistos;
        for (const auto& linha : *linhas) {
            const std::string mid = texto_json(linha, "machine_id");
            if (mid.empty() || !vistos.insert(mid).second) continue;
            saida.push_back(linha);
        }
        return saida;
    } catch (...) {
        return {};
    }
}

std::set<std::string> hosts_ativos(const std::string& grupo)
{
    if (grupo.empty() || url_base().empty()) return {};
    try {
        const std::string limite = iso(hoje().addDays(-_DIAS_INATIVO));
        const auto linhas = get_lista("/rest/v1/maquinas_ativas?fingerprint=eq." + rede::http::valor_consulta(grupo) +
                                      "&ultimo_acesso=gte." + limite + "&select=machine_id,hostname");
        if (!linhas) return {};
        std::set<std::string> saida;
        for (const auto& linha : *linhas) {
            const std::string host = texto_json(linha, "hostname");
            const std::string mid = texto_json(linha, "machine_id");
            if (host.empty() && mid.empty()) continue;
            saida.insert(aparado(host.empty() ? mid : host));
        }
        return saida;
    } catch (...) {
        return {};
    }
}

std::vector<nlohmann::json> listar_maquinas_registradas(const std::string& grupo)
{
    if (grupo.empty() || url_base().empty()) return {};
    try {
        // The backend's view of the machines currently registered to the institution.
        const auto linhas = get_lista("/rest/v1/maquinas_registradas?instituicao=eq." +
                                      rede::http::valor_consulta(grupo) + "&select=machine_id,hostname,campus_id");
        if (!linhas) return {};
        return std::vector<nlohmann::json>(linhas->begin(), linhas->end());
    } catch (...) {
        return {};
    }
}

std::optional<nlohmann::json> status_zk_instituicao(const std::string& grupo)
{
    if (grupo.empty() || url_base().empty()) return std::nullopt;
    try {
        nlohmann::ordered_json corpo;
        corpo["p_grupo"] = grupo;
        const auto r = rede::http::post(url_base() + "/rest/v1/rpc/status_zk_instituicao", _HDR(), corpo.dump(), 10);
        if (!r.ok()) return std::nullopt;
        return rede::http::decodificar_json(r);
    } catch (...) {
        return std::nullopt;
    }
}

// ------------------------------------------------------------------ tests

void _reiniciar_para_testes()
{
    std::lock_guard trava(g_lock);
    g_machine_id_cache.clear();
    g_origem.clear();
    g_verificou_pasta = false;
}

void _definir_hoje_para_testes(std::function<QDate()> f)
{
    std::lock_guard trava(g_testes);
    g_hoje = std::move(f);
}

void _definir_arquivo_legado_para_testes(const fs::path& caminho)
{
    std::lock_guard trava(g_testes);
    g_legado = caminho;
}

void _definir_api_para_testes(std::optional<ApiPresenca> api)
{
    std::lock_guard trava(g_testes);
    g_api = std::move(api);
}

}  // namespace veltramond::instituicao::maquina
