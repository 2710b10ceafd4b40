/*
 * Holds the logic behind the password and manual dialogs without touching a widget. Each password
 * change runs its checks in order and returns a ResultadoSenha with a text key, the outcome and
 * the fields to clear; storage and network calls come in as functions, so callers can replace
 * them. Manuals are downloaded to a temporary file beside the destination and renamed once
 * complete. A mutex-guarded set of destinations keeps two downloads from writing the same manual
 * at once.
 */
#include "telas/dialogos/nucleo_dialogos.h"

#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/_base.h"
#include "dados/gerenciador.h"
#include "dados/gerenciador_senhas.h"
#include "base/json_entrada.h"
#include "base/normalizar.h"
#include "rede/supabase_config.h"
#include "rede/download.h"
#include "rede/http.h"

namespace veltramond::telas::dialogos {

namespace fs = std::filesystem;
namespace ger = dados::gerenciador;
namespace http = veltramond::rede::http;
namespace download = veltramond::rede::download;

// ---- password changes ------------------------------------------------------

ServicosSenha servicos_senha_padrao()
{
    ServicosSenha s;
    s.verificar = [](const std::string& p, const std::string& senha) { return ger::verificar_senha(p, senha); };
    s.colide_com_responsavel = [](const std::string& senha) { return ger::senha_colide_com_responsavel(senha); };
    s.salvar = [](const std::string& p, const std::string& senha) { return ger::salvar_senha(p, senha); };
    s.escopo = [] { return ger::escopo_senha(); };
    // Isolated means tied to neither an institution nor a campus; an absent value and an empty one
    // count the same. trocar_senha_perfil uses this to tell a purely local save from one the
    // server did not accept.
    s.maquina_isolada = [] {
        const auto inst = ger::_instituicao_do_vinculo();
        const auto campus = ger::_campus_id_do_vinculo();
        return (!inst || inst->empty()) && (!campus || campus->empty());
    };
    s.senhas_ilegiveis = [] { return ger::senhas_ilegiveis(); };
    return s;
}

namespace {

// The new password's own checks, which both changes make in this order:
// length, then the confirmation. The refusal, or nothing when both pass.
std::optional<ResultadoSenha> recusa_da_nova_senha(const std::string& nova, const std::string& confirmar)
{
    ResultadoSenha r;
    // Counts characters, not bytes: "ação" takes 6 bytes in UTF-8 but has 4 characters, so it
    // passes.
    if (base::utils::caracteres_utf8(nova) < 4) {
        r.chave = "senha.erro_curta";
        return r;
    }
    if (nova != confirmar) {
        r.chave = "senha.erro_confirmar";
        r.limpar_confirmar = true;
        return r;
    }
    return std::nullopt;
}

}  // namespace

// Stops at the first refusal, and nothing is saved until the current password, the new one and the
// collision check have all passed. The flags in the result tell the dialog which fields to empty.
ResultadoSenha trocar_senha_perfil(const std::string& perfil_alvo, bool requer_senha_atual, const std::string& atual,
                                   const std::string& nova, const std::string& confirmar, const ServicosSenha& s)
{
    ResultadoSenha r;
    if (requer_senha_atual && !s.verificar(perfil_alvo, atual)) {
        r.chave = "senha.erro_atual";
        r.limpar_atual = true;
        // The password typed may be the one the damaged file held.
        if (s.senhas_ilegiveis && s.senhas_ilegiveis()) r.vigente = "senha.senhas_ilegiveis";
        return r;
    }
    if (auto recusa = recusa_da_nova_senha(nova, confirmar)) return *recusa;
    // The new password may not equal that of the person responsible. Both new fields are cleared,
    // since retyping the confirmation alone could not help.
    if (s.colide_com_responsavel(nova)) {
        r.chave = "senha.erro_em_uso";
        r.limpar_nova = r.limpar_confirmar = true;
        return r;
    }
    const bool isolada = s.maquina_isolada();
    bool sincronizou = false;
    try {
        sincronizou = s.salvar(perfil_alvo, nova);
    } catch (const ger::ErroGravacaoSenha& e) {
        // Nothing was stored: the person is told why, and which password opens the profile now.
        r.chave = "senha.nao_gravada_" + e.motivo;
        r.vigente = ger::chave_senha_vigente(e.vigente);
        // Only these three reasons have a text of their own. "disco_cheio" keeps
        // senha.nao_gravada_disco_cheio, while any other reason falls back to the general key
        // instead of naming a text that may not exist.
        if (e.motivo != "danificado" && e.motivo != "disco_cheio" && e.motivo != "somente_leitura")
            r.chave = "senha.nao_gravada_outro";
        return r;
    }
    // salvar returning false has two meanings. On an isolated machine there is nothing to
    // synchronize with, so it is a local success; on a linked one it is a server failure and ok
    // stays false.
    if (sincronizou) {
        r.ok = true;
        r.chave = s.escopo() == "campus" ? "senha.sucesso_campus" : "senha.sucesso_inst";
    } else if (isolada) {
        r.ok = true;
        r.chave = "senha.sucesso";
    } else {
        // The store keeps the old password until the backend accepts.
        r.chave = "senha.erro_servidor";
    }
    return r;
}

// Returns whether the change was accepted and, if not, an error code. Missing configuration, a
// failed request, a body that is not an object and any exception all become "rede", so the caller
// has no exception to handle.
std::pair<bool, std::string> _chamar_alterar_senha_responsavel(const std::string& plano_id,
                                                               const std::string& senha_atual,
                                                               const std::string& senha_nova)
{
    try {
        const std::string url = rede::supabase_config::SUPABASE_URL();
        const std::string chave = rede::supabase_config::SUPABASE_KEY();
        if (url.empty() || chave.empty()) return {false, "rede"};
        nlohmann::ordered_json corpo;
        corpo["plano_id"] = plano_id;
        corpo["senha_atual"] = senha_atual;
        corpo["senha_nova"] = senha_nova;
        const auto r = http::post(url + "/functions/v1/alterar-senha-responsavel",
                                  {{"Content-Type", "application/json"}, {"apikey", chave}, {"Authorization", "Bearer " + chave}},
                                  corpo.dump(), 15);
        if (!r.ok()) return {false, "rede"};
        const auto resp = base::json_entrada::ler<nlohmann::json>(r.corpo);
        if (!resp.is_object()) return {false, "rede"};
        bool ok = false;
        if (const auto it = resp.find("ok"); it != resp.end())
            ok = base::json_entrada::sim(*it, "alterar-senha-responsavel");
        std::string erro;
        // A missing or non-text code leaves erro empty, which trocar_senha_responsavel reports as
        // a general failure.
        if (const auto it = resp.find("erro"); it != resp.end() && it->is_string()) erro = it->get<std::string>();
        return {ok, erro};
    } catch (...) {
        return {false, "rede"};
    }
}

ResultadoSenha trocar_senha_responsavel(const std::string& plano_id, const std::string& atual, const std::string& nova,
                                        const std::string& confirmar, const FnChamarResp& chamar,
                                        const std::function<void()>& sincronizar)
{
    // The local checks come first, so a short or mismatched password costs no request.
    if (auto recusa = recusa_da_nova_senha(nova, confirmar)) return *recusa;
    ResultadoSenha r;
    if (plano_id.empty()) {
        r.chave = "senha.erro_resp_sem_vinculo";
        return r;
    }
    const auto [ok, erro] = chamar(plano_id, atual, nova);
    if (!ok) {
        if (erro == "senha_atual") {
            r.chave = "senha.erro_atual";
            r.limpar_atual = true;
        } else if (erro == "sem_responsavel") {
            r.chave = "senha.erro_resp_inexistente";
        } else if (erro == "curta") {
            r.chave = "senha.erro_curta";
        } else {
            // Covers "rede", an empty code and codes not listed above.
            r.chave = "senha.erro_resp_falha";
        }
        return r;
    }
    try {
        // The server has already accepted the new password, so a failure to synchronize is
        // swallowed and the change still counts as done.
        if (sincronizar) sincronizar();
    } catch (...) {
    }
    r.ok = true;
    r.chave = "senha.sucesso_inst";
    return r;
}

// ---- manuals ---------------------------------------------------------------

namespace {

// Guards both g_base_teste and g_destinos_ativos, which are used from more than one function.
std::mutex g_mutex;
std::string g_base_teste;
std::set<std::string> g_destinos_ativos;

// Keeps a destination reserved while its download runs.
class Reserva {
public:
    // Does not add the name itself: the caller must have inserted it in g_destinos_ativos before.
    // Copying is deleted because a second object would release the name while the download still
    // runs.
    explicit Reserva(std::string nome) : nome_(std::move(nome)) {}
    ~Reserva()
    {
        // g_mutex is not recursive, so a Reserva must not be destroyed while its thread holds that
        // lock.
        std::lock_guard trava(g_mutex);
        g_destinos_ativos.erase(nome_);
    }
    Reserva(const Reserva&) = delete;
    Reserva& operator=(const Reserva&) = delete;

private:
    std::string nome_;
};

std::string sufixo_aleatorio()
{
    // The generator is shared and changes state with each call, so it has a lock of its own, apart
    // from g_mutex.
    static std::mutex m;
    static std::mt19937_64 gerador{std::random_device{}()};
    std::lock_guard trava(m);
    const char* hex = "0123456789abcdef";
    std::string s;
    auto v = gerador();
    // Each step uses the lowest 4 bits and shifts them out, so 12 digits take 48 of the 64 bits
    // drawn.
    for (int i = 0; i < 12; ++i, v >>= 4) s += hex[v & 0xF];
    return s;
}

}  // namespace

// The first non-empty base wins: the one set for tests, then base_downloads from the ini, then the
// built-in one. An unreadable ini counts as no setting. The result ends in a slash, so callers can
// append a file name directly.
std::string base_manuais()
{
    std::string base;
    {
        std::lock_guard trava(g_mutex);
        base = g_base_teste;
    }
    if (base.empty()) {
        try {
            base = base::valor_ini("atualizacao", "base_downloads").value_or(std::string());
        } catch (...) {
        }
    }
    if (base.empty()) base = "https://veltramond.com.br/downloads/";
    if (base.back() != '/') base += '/';
    return base;
}

void _definir_base_manuais_para_testes(const std::string& base)
{
    std::lock_guard trava(g_mutex);
    // An empty string brings back the normal lookup.
    g_base_teste = base;
}

// Returns an empty string on success and an error text otherwise; standard exceptions inside the
// transfer are turned into text too. An existing destination stays untouched until the final
// rename.
std::string baixar_manual(const std::string& url_inicial, const fs::path& destino,
                          const std::function<void(long long, long long, long long)>& progresso)
{
    // Normalized so that two spellings of a path reserve the same name: "a/../b.pdf" and "b.pdf"
    // both give "b.pdf".
    const std::string nome = destino.lexically_normal().string();
    {
        std::lock_guard trava(g_mutex);
        // The check and the insertion share one lock; released between them, two threads could
        // both find the name free.
        if (g_destinos_ativos.count(nome)) return "download em andamento para " + destino.filename().string();
        g_destinos_ativos.insert(nome);
    }
    Reserva reserva(nome);
    // Kept in the destination's own folder so that the rename stays within one file system. concat
    // changes its object, hence the copy of destino.
    const fs::path parcial = fs::path(destino).concat(".parte-" + sufixo_aleatorio());
    auto apagar_parcial = [&parcial] {
        std::error_code ec;
        // The error_code form does not throw, and a file that was never created is no error, so
        // every failure path can call this.
        fs::remove(parcial, ec);
    };
    try {
        std::error_code ec;
        fs::create_directories(destino.parent_path(), ec);
        if (ec) return ec.message();
        std::ofstream arquivo;
        std::string erro_escrita;
        // Redirects followed; the manuals come over HTTPS only (a stand-in
        // on this machine excepted).
        download::Pedido pedido;
        pedido.url = url_inicial;
        pedido.timeout_s = TIMEOUT_MANUAL_S;
        pedido.protocolos = download::Protocolos::protegido;
        pedido.max_bytes = MAX_MANUAL_BYTES;
        pedido.ao_receber = [&](std::string_view pedaco) {
            // The file is opened with the first piece, so a request that brings no data leaves no
            // empty file behind.
            if (!arquivo.is_open()) {
                arquivo.open(parcial, std::ios::binary | std::ios::trunc);
                if (!arquivo) {
                    erro_escrita = "nao foi possivel gravar " + destino.filename().string();
                    return false;
                }
            }
            arquivo.write(pedaco.data(), static_cast<std::streamsize>(pedaco.size()));
            if (!arquivo) {
                erro_escrita = "erro de escrita em " + destino.filename().string();
                return false;
            }
            return true;
        };
        if (progresso)
            pedido.ao_progresso = [&](long long recebidos, long long anunciado) {
                // Turns bytes into blocks of 8192, rounded up: 10000 bytes give (10000 + 8191) /
                // 8192 = 2 blocks, and 0 bytes give 0.
                progresso((recebidos + 8191) / 8192, 8192, anunciado);
            };
        const auto r = download::baixar(pedido);
        // Closed before the rename because Windows refuses to move a file that is open this way.
        arquivo.close();
        // Checked before r, since a write error also ends the transfer and its own message names
        // the real cause.
        if (!erro_escrita.empty()) {
            apagar_parcial();
            return erro_escrita;
        }
        if (!r.ok()) {
            apagar_parcial();
            return r.detalhe;
        }
        // With no bytes received the file was never opened, and the rename would fail with a less
        // clear message.
        if (r.recebidos == 0) {
            apagar_parcial();
            return "resposta vazia";
        }
        fs::rename(parcial, destino, ec);
        if (ec) {
            apagar_parcial();
            return ec.message();
        }
        return {};
    } catch (const std::exception& e) {
        apagar_parcial();
        return e.what();
    } catch (...) {
        apagar_parcial();
        return "?";
    }
}

}  // namespace veltramond::telas::dialogos
