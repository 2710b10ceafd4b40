// Hand-over of K1 between machines of one institution (enrolment) and the
// silent set-up that drives both sides.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "rede/supabase_config.h"
#include "instituicao/verificar.h"
#include "instituicao/chave_k1.h"
#include "cripto/cripto.h"
#include "base/json_entrada.h"
#include "cripto/cripto_interno.h"
#include "cripto/cripto_zk.h"
#include "instituicao/backend.h"
#include "instituicao/maquina.h"
#include "base/threads_contadas.h"

namespace veltramond::instituicao::cripto {
namespace {

std::atomic<bool> g_atendendo{false};
std::atomic<bool> g_aguardando{false};

// State the background loops touch. Never destroyed: a loop may still be
// sleeping when the program exits and static destructors run.
struct EstadoLacos {
    std::mutex pausa_mutex;
    std::function<void(int)> pausa;
    // Background loops still running; tests wait for them instead of sleeping.
    base::ThreadsContadas threads;
};

EstadoLacos& lacos()
{
    static EstadoLacos* e = new EstadoLacos;
    return *e;
}

void pausar(int segundos)
{
    std::function<void(int)> pausa;
    {
        std::lock_guard trava(lacos().pausa_mutex);
        pausa = lacos().pausa;
    }
    if (pausa) {
        pausa(segundos);
    } else {
        std::this_thread::sleep_for(std::chrono::seconds(segundos));
    }
}

template <typename F>
void em_daemon(F corpo)
{
    lacos().threads.iniciar(std::move(corpo));
}

void _log(const std::string& msg) { veltramond::cripto::interno::log("K1", msg); }

}  // namespace

std::filesystem::path _caminho_priv_matricula() { return veltramond::cripto::_dir_local() / "matricula_zk.bin"; }

std::optional<ParChaves> _par_matricula()
{
    if (!veltramond::cripto::_CRIPTO_OK()) return std::nullopt;
    try {
        std::ifstream f(_caminho_priv_matricula(), std::ios::binary);
        if (f) {
            const std::string priv((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            if (priv.size() == 32)
                if (const auto pub = veltramond::cripto::cripto_zk::publica_de(priv)) return ParChaves{priv, *pub};
        }
    } catch (...) {
    }
    try {
        // A file that failed the test above is no key of ours, but it may be
        // one damaged by a disk: kept aside, never written over.
        if (!veltramond::cripto::interno::por_de_lado_se_nao_for_chave(
                _caminho_priv_matricula(), [](std::string_view b) {
                    return b.size() == 32 && veltramond::cripto::cripto_zk::publica_de(b).has_value();
                }))
            return std::nullopt;
        auto [priv, pub] = veltramond::cripto::cripto_zk::gerar_par();
        if (!veltramond::cripto::interno::escrever_segredo(_caminho_priv_matricula(), priv)) return std::nullopt;
        return ParChaves{priv, pub};
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> k1_hash_local()
{
    const auto k1 = veltramond::cripto::carregar_k1();
    if (!k1) return std::nullopt;
    return veltramond::cripto::sha256_hex(*k1);
}

std::optional<nlohmann::json> _rpc(const std::string& nome, const nlohmann::ordered_json& body, int timeout)
{
    const std::string url = rede::supabase_config::SUPABASE_URL();
    if (url.empty() || !veltramond::cripto::_CRIPTO_OK()) return std::nullopt;
    try {
        auto cab = instituicao::backend::_headers();
        cab["Content-Type"] = "application/json";
        const auto r = rede::http::post_json(url + "/rest/v1/rpc/" + nome, cab, body, timeout);
        if (!r.ok()) return std::nullopt;
        auto valor = rede::http::decodificar_json(r);
        if (!valor || valor->is_null()) return std::nullopt;
        return valor;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<nlohmann::json> solicitar_matricula(const std::string& grupo, const std::string& fingerprint,
                                                  const std::string& machine_id, const std::string& hostname)
{
    const auto par = _par_matricula();
    if (!par || grupo.empty()) return std::nullopt;
    nlohmann::ordered_json corpo;
    corpo["p_grupo"] = grupo;
    corpo["p_fingerprint"] = fingerprint;
    corpo["p_machine_id"] = machine_id;
    corpo["p_hostname"] = hostname;
    corpo["p_pub"] = veltramond::cripto::base64(par->publica);
    return _rpc("solicitar_k1", corpo);
}

bool buscar_k1_selada(const std::string& grupo, const std::string& machine_id, bool ja_esperava)
{
    try {
        const auto par = _par_matricula();
        if (!par || grupo.empty() || !veltramond::cripto::_CRIPTO_OK()) return false;
        const std::string pub_b64 = veltramond::cripto::base64(par->publica);
        nlohmann::ordered_json corpo;
        corpo["p_grupo"] = grupo;
        corpo["p_machine_id"] = machine_id;
        corpo["p_pub"] = pub_b64;
        const auto resposta = _rpc("obter_k1_selada", corpo);
        if (!resposta || !base::json_entrada::verdadeiro(*resposta) || !resposta->is_string()) return false;
        const auto envelope = veltramond::cripto::de_base64(resposta->get<std::string>());
        if (!envelope) return false;
        auto k1 = veltramond::cripto::cripto_zk::abrir(*envelope, par->privada);
        if (!k1 || k1->size() != 32 || !veltramond::cripto::cripto_zk::eh_selado(*envelope)) return false;
        const bool salvo = veltramond::cripto::salvar_k1(*k1);
        std::fill(k1->begin(), k1->end(), '\0');
        if (!salvo) return false;

        _rpc("confirmar_k1_recebida", corpo);
        _log("chave instalada a partir do envelope selado " + veltramond::cripto::sha256_hex(*envelope).substr(0, 12) +
             " (machine_id " + machine_id.substr(0, 8) + ") \u2014 " +
             (ja_esperava ? "ja estava no servidor, usado sem pedido novo"
                          : "selado em resposta ao pedido de matricula"));
        _reportar_k1_ok(grupo);
        return true;
    } catch (...) {
        return false;
    }
}

void _reportar_k1_ok(const std::string& grupo)
{
    try {
        maquina::registrar_ativa(grupo, {}, {}, true);
    } catch (...) {
    }
}

std::optional<nlohmann::json> listar_solicitacoes(const std::string& grupo)
{
    const auto hash = k1_hash_local();
    if (!hash || grupo.empty()) return std::nullopt;
    nlohmann::ordered_json corpo;
    corpo["p_grupo"] = grupo;
    corpo["p_k1_hash"] = *hash;
    return _rpc("listar_solicitacoes_k1", corpo);
}

namespace {

bool eh_verdadeiro_json(const nlohmann::json& obj, const char* chave)
{
    return obj.is_object() && obj.contains(chave) && obj[chave].is_boolean() && obj[chave].get<bool>();
}

}  // namespace

int atender_matriculas(const std::string& grupo, bool so_com_janela, const std::vector<std::string>* so_pubs)
{
    const auto k1 = veltramond::cripto::carregar_k1();
    const auto hash = k1_hash_local();
    if (!k1 || !hash || !veltramond::cripto::_CRIPTO_OK()) return 0;
    const auto lista = listar_solicitacoes(grupo);
    if (!lista || !lista->is_object() || !eh_verdadeiro_json(*lista, "ok")) return 0;
    if (so_com_janela && !eh_verdadeiro_json(*lista, "janela_aberta")) return 0;
    if (!lista->contains("pendentes") || !(*lista)["pendentes"].is_array()) return 0;
    int respondidas = 0;
    for (const auto& entrada : (*lista)["pendentes"]) {
        try {
            const std::string pub_b64 = entrada.at("pub").get<std::string>();
            if (so_pubs && std::find(so_pubs->begin(), so_pubs->end(), pub_b64) == so_pubs->end()) continue;
            const auto mid = entrada.at("machine_id");
            const auto pub = veltramond::cripto::de_base64(pub_b64);
            if (!pub || pub->size() != 32) continue;
            const std::string envelope = veltramond::cripto::cripto_zk::selar(*k1, *pub);
            nlohmann::ordered_json corpo;
            corpo["p_grupo"] = grupo;
            corpo["p_machine_id"] = mid;
            corpo["p_pub"] = pub_b64;
            corpo["p_blob_selado"] = veltramond::cripto::base64(envelope);
            corpo["p_k1_hash"] = *hash;
            const auto r = _rpc("responder_k1", corpo);
            if (r && r->is_boolean() && r->get<bool>()) ++respondidas;
        } catch (...) {
        }
    }
    return respondidas;
}

bool _atendendo() { return g_atendendo.load(); }

void atender_em_background(const std::string& grupo, int intervalo)
{
    if (grupo.empty()) return;
    bool esperado = false;
    if (!g_atendendo.compare_exchange_strong(esperado, true)) return;
    em_daemon([grupo, intervalo] {
        try {
            const long ciclos = static_cast<long>(86400.0 / std::max(intervalo, 5));
            for (long i = 0; i < ciclos; ++i) {
                const auto lista = listar_solicitacoes(grupo);
                if (!lista || !eh_verdadeiro_json(*lista, "ok") || !eh_verdadeiro_json(*lista, "janela_aberta")) break;
                if (lista->contains("pendentes") && base::json_entrada::verdadeiro((*lista)["pendentes"]))
                    atender_matriculas(grupo, true);
                pausar(intervalo);
            }
        } catch (...) {
        }
        g_atendendo = false;
    });
}

std::optional<nlohmann::json> abrir_janela_matricula(const std::string& grupo, double horas,
                                                     const std::string& aberta_por)
{
    const auto hash = k1_hash_local();
    if (!hash || grupo.empty()) return std::nullopt;
    nlohmann::ordered_json corpo;
    corpo["p_grupo"] = grupo;
    corpo["p_horas"] = static_cast<long long>(horas);
    corpo["p_k1_hash"] = *hash;
    corpo["p_aberta_por"] = aberta_por;
    return _rpc("abrir_janela_k1", corpo);
}

bool fechar_janela_matricula(const std::string& grupo)
{
    const auto hash = k1_hash_local();
    if (!hash || grupo.empty()) return false;
    nlohmann::ordered_json corpo;
    corpo["p_grupo"] = grupo;
    corpo["p_k1_hash"] = *hash;
    const auto r = _rpc("fechar_janela_k1", corpo);
    return r && r->is_boolean() && r->get<bool>();
}

// ------------------------------------------------------------ silent set-up

std::string setup_k1_silencioso(const std::string& grupo, const std::string& fingerprint)
{
    const std::string estado = estado_k1(grupo);
    if (grupo.empty() || estado == "indisponivel") return estado;
    if (estado == "ok") {
        try {
            atender_matriculas(grupo);
            atender_em_background(grupo);
        } catch (...) {
        }
        return "ok";
    }
    if (estado != "precisa_codigo") return estado;

    std::string machine_id;
    std::string hostname;
    try {
        machine_id = maquina::obter_machine_id();
        hostname = veltramond::cripto::nome_do_host();
    } catch (...) {
        return estado;
    }
    if (machine_id.empty() || hostname.empty()) return estado;
    std::string fp = fingerprint;
    if (fp.empty()) {
        try {
            fp = instituicao::verificar::obter_fingerprint();
        } catch (...) {
            fp.clear();
        }
    }
    if (buscar_k1_selada(grupo, machine_id, true)) return "ok";
    const auto resposta = solicitar_matricula(grupo, fp, machine_id, hostname);
    if (!resposta || !eh_verdadeiro_json(*resposta, "ok")) return estado;
    if (!eh_verdadeiro_json(*resposta, "janela_aberta")) {
        _aguardar_k1_em_background(grupo, machine_id);
        return estado;
    }
    for (int i = 0; i < 15; ++i) {
        pausar(20);
        if (buscar_k1_selada(grupo, machine_id)) return "ok";
    }
    return estado;
}

bool _aguardando_k1() { return g_aguardando.load(); }

void _aguardar_k1_em_background(const std::string& grupo, const std::string& machine_id, int tentativas, int intervalo)
{
    if (grupo.empty()) return;
    bool esperado = false;
    if (!g_aguardando.compare_exchange_strong(esperado, true)) return;
    em_daemon([grupo, machine_id, tentativas, intervalo] {
        try {
            for (int i = 0; i < tentativas; ++i) {
                pausar(intervalo);
                if (buscar_k1_selada(grupo, machine_id)) break;
            }
        } catch (...) {
        }
        g_aguardando = false;
    });
}

void _definir_pausa_para_testes(std::function<void(int)> pausa)
{
    std::lock_guard trava(lacos().pausa_mutex);
    lacos().pausa = std::move(pausa);
}

bool _aguardar_threads_para_testes(std::chrono::milliseconds limite) { return lacos().threads.aguardar(limite); }

}  // namespace veltramond::instituicao::cripto
