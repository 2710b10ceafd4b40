/*
 * Decides the outcome of a password change and describes it as a message key plus the entries to
 * empty, leaving the display to the form. A staff change verifies the current password, checks the
 * new one and stores it through the functions in ServicosSenha. The Responsible Professor's change
 * makes only the local checks here and leaves the current password to the backend. Both share the
 * same checks of the new password, made before anything is stored or sent. Nothing is kept between
 * calls, so each attempt depends only on its arguments and on the services it is given.
 */
#include "telas/experimentos/senhas_nucleo.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "base/_base.h"
#include "dados/gerenciador.h"
#include "dados/gerenciador_senhas.h"
#include "base/json_entrada.h"
#include "base/normalizar.h"
#include "rede/supabase_config.h"
#include "rede/http.h"

namespace veltramond::telas::experimentos::senhas {

namespace ger = dados::gerenciador;
namespace http = veltramond::rede::http;

// Each entry only forwards to the store when called, so building the set reads nothing.
// trocar_senha_perfil sees just these functions and can run with others in their place.
ServicosSenha servicos_senha_padrao()
{
    ServicosSenha s;
    s.verificar = [](const std::string& p, const std::string& senha) { return ger::verificar_senha(p, senha); };
    s.colide_com_responsavel = [](const std::string& senha) { return ger::senha_colide_com_responsavel(senha); };
    s.salvar = [](const std::string& p, const std::string& senha) { return ger::salvar_senha(p, senha); };
    s.escopo = [] { return ger::escopo_senha(); };
    // Isolated means neither an institution nor a campus. Having either one is enough to make the
    // backend's acceptance necessary in trocar_senha_perfil.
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
    // Counts characters, not bytes: "pão" takes 4 bytes but has 3 characters and is refused.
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

// Only ErroGravacaoSenha is handled here. Other exceptions from the services reach the caller,
// which must be ready for them, as the form's worker is.
ResultadoSenha trocar_senha_perfil(const std::string& perfil_alvo, bool requer_senha_atual, const std::string& atual,
                                   const std::string& nova, const std::string& confirmar, const ServicosSenha& s)
{
    ResultadoSenha r;
    // When the current password is not required, `atual` is ignored and the verification is not
    // called.
    if (requer_senha_atual && !s.verificar(perfil_alvo, atual)) {
        r.chave = "senha.erro_atual";
        r.limpar_atual = true;
        // The password typed may be the one the damaged file held.
        if (s.senhas_ilegiveis && s.senhas_ilegiveis()) r.vigente = "senha.senhas_ilegiveis";
        return r;
    }
    if (auto recusa = recusa_da_nova_senha(nova, confirmar)) return *recusa;
    if (s.colide_com_responsavel(nova)) {
        r.chave = "senha.erro_em_uso";
        r.limpar_nova = r.limpar_confirmar = true;
        return r;
    }
    const bool isolada = s.maquina_isolada();
    bool sincronizou = false;
    try {
        // False means the backend did not take the change, which is a failure only on a machine
        // that is not isolated.
        sincronizou = s.salvar(perfil_alvo, nova);
    } catch (const ger::ErroGravacaoSenha& e) {
        // Nothing was stored: the person is told why, and which password opens the profile now.
        r.chave = "senha.nao_gravada_" + e.motivo;
        r.vigente = ger::chave_senha_vigente(e.vigente);
        // Only these three reasons have a message of their own: "disco_cheio" gives
        // "senha.nao_gravada_disco_cheio". Any other falls back to the general one, so an
        // unforeseen reason never becomes an unknown key.
        if (e.motivo != "danificado" && e.motivo != "disco_cheio" && e.motivo != "somente_leitura")
            r.chave = "senha.nao_gravada_outro";
        return r;
    }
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

std::pair<bool, std::string> _chamar_alterar_senha_responsavel(const std::string& plano_id,
                                                               const std::string& senha_atual,
                                                               const std::string& senha_nova)
{
    try {
        const std::string url = rede::supabase_config::SUPABASE_URL();
        const std::string chave = rede::supabase_config::SUPABASE_KEY();
        // Without a configured backend no request is attempted, and the caller sees the same code
        // as a failed connection.
        if (url.empty() || chave.empty()) return {false, "rede"};
        nlohmann::ordered_json corpo;
        corpo["plano_id"] = plano_id;
        corpo["senha_atual"] = senha_atual;
        corpo["senha_nova"] = senha_nova;
        const auto r =
            http::post(url + "/functions/v1/alterar-senha-responsavel",
                       {{"Content-Type", "application/json"}, {"apikey", chave}, {"Authorization", "Bearer " + chave}},
                       corpo.dump(), 15);
        // The body is read only from a successful response, so a refusal code such as
        // "senha_atual" has to arrive in one, with "ok" false.
        if (!r.ok()) return {false, "rede"};
        const auto resp = base::json_entrada::ler<nlohmann::json>(r.corpo);
        if (!resp.is_object()) return {false, "rede"};
        // Starts as refused: an answer without "ok" never counts as an acceptance.
        bool ok = false;
        if (const auto it = resp.find("ok"); it != resp.end())
            ok = base::json_entrada::sim(*it, "alterar-senha-responsavel");
        std::string erro;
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
    // Made before the request, so a short or mistyped password costs no trip to the backend.
    if (auto recusa = recusa_da_nova_senha(nova, confirmar)) return *recusa;
    ResultadoSenha r;
    if (plano_id.empty()) {
        r.chave = "senha.erro_resp_sem_vinculo";
        return r;
    }
    const auto [ok, erro] = chamar(plano_id, atual, nova);
    // The known codes get their own message, and only a wrong current password empties an entry.
    // "rede", an empty code and any unknown one end in the general failure.
    if (!ok) {
        if (erro == "senha_atual") {
            r.chave = "senha.erro_atual";
            r.limpar_atual = true;
        } else if (erro == "sem_responsavel") {
            r.chave = "senha.erro_resp_inexistente";
        } else if (erro == "curta") {
            r.chave = "senha.erro_curta";
        } else {
            r.chave = "senha.erro_resp_falha";
        }
        return r;
    }
    // The backend already holds the new password at this point. Reporting a failed refresh as an
    // error would send the person back to retry with a current password that no longer works.
    try {
        if (sincronizar) sincronizar();
    } catch (...) {
    }
    r.ok = true;
    r.chave = "senha.sucesso_inst";
    return r;
}

}  // namespace veltramond::telas::experimentos::senhas
