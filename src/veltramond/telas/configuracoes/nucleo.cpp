/*
 * Holds the rules behind the Settings screen as functions that return plain values and touch no
 * widget. The version path runs from consultar_versao, which fetches a row or an error, to
 * avaliar, which turns that into a status for display. Another group reads decisions and audit
 * rows from loosely typed JSON, tolerating absent, null or mistyped fields. The password path is
 * processar_senha, which works through the functions in ServicosSenha and reports an enum that
 * chave_resultado and resultado_ok interpret.
 */
#include "telas/configuracoes/nucleo.h"

#include <ctime>
#include <fstream>
#include <iterator>

#include "atualizacao/instalador.h"
#include "atualizacao/verificar.h"
#include "base/config_store.h"
#include "dados/decisao_institucional.h"
#include "dados/gerenciador_senhas.h"
#include "base/json_entrada.h"
#include "base/normalizar.h"
#include "base/tempo_iso.h"
#include "rede/supabase_config.h"
#include "rede/http.h"

namespace veltramond::telas::configuracoes {

namespace sb = veltramond::rede::supabase_config;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Trims spaces, tabs and line breaks at both ends: " a b\n" has its first kept character at 1 and
// its last at 3, so substr(1, 3) gives "a b". Text of blanks alone gives an empty string.
std::string aparar(const std::string& s)
{
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    const auto f = s.find_last_not_of(" \t\r\n");
    return s.substr(i, f - i + 1);
}

// Never throws over a field's type: a missing or null field gives "", and a value that is not a
// string gives its JSON form, so the number 12 becomes "12".
std::string texto_de(const ordered_json& o, const char* chave)
{
    if (!o.is_object()) return {};
    auto it = o.find(chave);
    if (it == o.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

// Leaves one of three outcomes for avaliar: erro set, info set, or neither when the backend
// answers with an empty list. Every exception inside is turned into an erro.
ResultadoVerificacao consultar_versao()
{
    ResultadoVerificacao r;
    try {
        // Without a configured address no request is made, and nothing goes to the update log.
        if (sb::SUPABASE_URL().empty()) {
            r.erro = ERRO_SEM_SERVIDOR;
            return r;
        }
        const std::string url = sb::SUPABASE_URL() +
                                "/rest/v1/config_sistema?id=eq.1&select=versao_atual,url_download,"
                                "descricao_atualizacao,notas_versao,obrigatorio";
        const std::string chave = sb::SUPABASE_KEY();
        const auto resp = rede::http::get(url, {{"apikey", chave}, {"Authorization", "Bearer " + chave}}, 8);
        // What the screen shows is the kind's translated text; the client's
        // own words go to the update log.
        if (!resp.ok()) {
            atualizacao::instalador::log("verificar versao falhou: " + rede::http::detalhe(resp));
            r.erro = rede::http::mensagem_falha(rede::http::falha(resp));
            return r;
        }
        const std::string ilegivel = rede::http::mensagem_falha(rede::http::Falha::resposta_invalida);
        // Throws on a body that is not JSON, which the handlers below turn into the same message
        // as ilegivel. The shape checks after it cover valid JSON of the wrong form, such as an
        // object where a list is expected.
        const auto corpo = base::json_entrada::ler_ou_lancar<ordered_json>(resp.corpo);
        if (!corpo.is_array()) {
            r.erro = ilegivel;
            return r;
        }
        // An empty list is a valid answer and not a failure; avaliar then reports the running
        // version as current.
        if (corpo.empty()) return r;
        if (!corpo.front().is_object()) {
            r.erro = ilegivel;
            return r;
        }
        r.info = corpo.front();
    } catch (const std::exception& e) {
        atualizacao::instalador::log(std::string("verificar versao falhou: ") + e.what());
        // Drops any row already stored, so a result never carries both a row and an error.
        r.info.reset();
        r.erro = rede::http::mensagem_falha(rede::http::Falha::resposta_invalida);
    } catch (...) {
        r.info.reset();
        r.erro = rede::http::mensagem_falha(rede::http::Falha::resposta_invalida);
    }
    return r;
}

// An error wins over everything else. Otherwise a row with a greater version makes the update
// available, and every other case counts as current.
StatusUpdate avaliar(const ResultadoVerificacao& r, const std::string& versao_atual)
{
    StatusUpdate s;
    if (r.erro) {
        s.estado = EstadoUpdate::erro;
        return s;
    }
    if (r.info) {
        const auto& info = *r.info;
        auto it = info.find("versao_atual");
        // A row without the field is compared as an empty string, so the comparison always has a
        // value to work on.
        const json nova = it == info.end() ? json("") : json(*it);
        if (atualizacao::verificar::_versao_maior(nova, json(versao_atual))) {
            s.estado = EstadoUpdate::disponivel;
            s.versao = texto_de(info, "versao_atual");
            // The address is filled in only on this branch; a status that is current carries none.
            s.url = texto_de(info, "url_download");
            s.notas = texto_de(info, "notas_versao");
            return s;
        }
        s.estado = EstadoUpdate::atual;
        // Shows the version the row names, even if it differs from the running one, and falls back
        // to the running version when the field is missing or null. The notes are passed on here
        // too, so they can be read without a pending update.
        s.versao = it == info.end() || it->is_null() ? versao_atual : texto_de(info, "versao_atual");
        s.notas = texto_de(info, "notas_versao");
        return s;
    }
    s.estado = EstadoUpdate::atual;
    s.versao = versao_atual;
    return s;
}

std::string notas_no_idioma(const std::string& notas, const std::string& idioma)
{
    std::string texto = aparar(notas);
    if (texto.empty()) return {};
    const auto j = base::json_entrada::ler<json>(texto);
    // Anything that is not a JSON object is taken as plain notes, including text that happens to
    // be valid JSON, such as 12 or a quoted string.
    if (j.is_discarded() || !j.is_object()) return texto;
    // A blank or non-string entry is skipped like a missing one. For {"en": "Fixes", "pt":
    // "Ajustes"} and idioma "es", the first pass finds nothing and the second returns "Ajustes".
    for (const std::string& chave : {idioma, std::string("pt")}) {
        auto it = j.find(chave);
        if (it != j.end() && it->is_string() && !aparar(it->get<std::string>()).empty())
            return aparar(it->get<std::string>());
    }
    return {};
}

std::string url_plataforma(const std::string& versao, const std::string& url_download)
{
#ifdef _WIN32
    (void)versao;
    return url_download;
#else
    const std::string linux = atualizacao::verificar::url_linux(versao);
    // An empty address from url_linux falls back to the backend's, so the result is empty only if
    // both are.
    return linux.empty() ? url_download : linux;
#endif
}

// Each step that can fail returns the input unchanged, so the screen shows the raw time instead of
// a blank one.
std::string quando_local(const std::string& criado_em)
{
    std::string s = criado_em;
    // Rewrites "2024-03-05T14:30:00Z" as "2024-03-05T14:30:00+00:00" before parsing; on a machine
    // three hours behind UTC the result is "05/03/2024 11:30". The search can resume at p because
    // the inserted text holds no Z.
    for (auto p = s.find('Z'); p != std::string::npos; p = s.find('Z', p)) s.replace(p, 1, "+00:00");
    const auto t = base::tempo_iso::ler(s, /*sem_fuso_local=*/true);
    if (!t) return criado_em;
    const std::time_t tt =
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(*t));
    std::tm local{};
#ifdef _WIN32
    // The two platforms differ in argument order and in how they report failure: localtime_s
    // returns a non-zero code, localtime_r a null pointer.
    if (localtime_s(&local, &tt) != 0) return criado_em;
#else
    if (!localtime_r(&tt, &local)) return criado_em;
#endif
    char buf[32];
    // strftime returns 0 when the text does not fit, and the buffer must not be read then. A date
    // with a four-digit year takes 16 characters plus the terminator.
    if (std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M", &local) == 0) return criado_em;
    return buf;
}

// Looks at the first element only, so the list must arrive with the newest row first.
std::optional<LinhaAuditoria> linha_auditoria(const std::vector<json>& log)
{
    if (log.empty() || !log.front().is_object()) return std::nullopt;
    const auto& row = log.front();
    auto texto = [&](const char* k) -> std::string {
        // A missing field or one that is not a string reads as empty, so a malformed row still
        // gives a line.
        auto it = row.find(k);
        return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    return LinhaAuditoria{aparar(texto("responsavel")), quando_local(texto("criado_em"))};
}

// The two fallbacks are separate so that the caller can treat a setting never made differently
// from a file whose content is unknown.
bool ler_chave_config(const std::string& chave, bool padrao, bool se_ilegivel)
{
    try {
        const auto caminho = base::config_store::caminho_config();
        std::error_code ec;
        // The error_code form does not throw and tells two cases apart: a file that is not there
        // gives padrao, while a path that could not be examined gives se_ilegivel.
        if (!std::filesystem::exists(caminho, ec)) return ec ? se_ilegivel : padrao;
        std::ifstream in(caminho, std::ios::binary);
        if (!in) return se_ilegivel;
        const auto cfg = base::json_entrada::ler<json>(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        if (cfg.is_discarded() || !cfg.is_object()) return se_ilegivel;
        auto it = cfg.find(chave);
        // Only an absent key takes the default. A key stored as null is present and goes through
        // verdade like any other value.
        if (it == cfg.end()) return padrao;
        return dados::decisao_institucional::verdade(*it);
    } catch (...) {
        return se_ilegivel;
    }
}

// The backend's value of a decision: only true is yes.
Opcao opcao_de(const json& valor)
{
    // Null has to be caught first: it means the campus has made no choice, and the line below
    // would have to call it yes or no.
    if (valor.is_null()) return Opcao::herda;
    return base::json_entrada::sim(valor, "listar_update_automatico") ? Opcao::sim : Opcao::nao;
}

// There is nothing above the institution to inherit from, so herda is never returned here.
Opcao opcao_instituicao(const json& valor)
{
    return !valor.is_null() && base::json_entrada::sim(valor, "listar_update_automatico") ? Opcao::sim : Opcao::nao;
}

// Makes ids comparable whichever way they arrive: the number 3 and the string "3" both give "3".
std::string texto_campus(const json& id)
{
    if (id.is_null()) return {};
    return id.is_string() ? id.get<std::string>() : id.dump();
}

bool portao_aberto(const std::vector<json>& linhas)
{
    for (const auto& l : linhas) {
        if (!l.is_object()) continue;
        auto it = l.find("campus_id");
        // A missing, null or empty campus id marks the institution's row. In [{"campus_id": 3,
        // "valor": true}, {"campus_id": null, "valor": false}] the first row is skipped and the
        // second closes the gate.
        if (it != l.end() && !texto_campus(*it).empty()) continue;
        auto v = l.find("valor");
        // The first institution row settles the answer and later ones are not read. If it has no
        // valor, or a null one, the gate is closed.
        return v != l.end() && opcao_instituicao(*v) == Opcao::sim;
    }
    return true;
}

bool pode_alterar_campus(bool eh_resp, bool eh_tec, const std::string& campus_id, const std::string& meu_campus)
{
    if (eh_resp) return true;
    // The empty check matters for a technician whose own campus is unknown: "" would otherwise
    // equal "" and let them change an entry that names no campus.
    return eh_tec && !campus_id.empty() && campus_id == meu_campus;
}

// Binds the checks to the real password store. processar_senha takes them as a parameter, so a
// caller can supply others without changing its logic.
ServicosSenha servicos_senha_do_sistema()
{
    namespace g = dados::gerenciador;
    ServicosSenha s;
    s.verificar_senha = [](const std::string& p, const std::string& x) { return g::verificar_senha(p, x); };
    s.colide_com_responsavel = [](const std::string& x) { return g::senha_colide_com_responsavel(x); };
    s.salvar_senha = [](const std::string& p, const std::string& x) { return g::salvar_senha(p, x); };
    s.escopo_senha = [] { return g::escopo_senha(); };
    s.vinculada = [] { return dados::decisao_institucional::disponivel(); };
    s.senhas_ilegiveis = [] { return g::senhas_ilegiveis(); };
    return s;
}

// Any function in s may be unset and is tested before use. An unset verificar_senha fails a
// required check, an unset colide_com_responsavel finds no collision, and an unset salvar_senha
// counts as not accepted.
ResultadoSenha processar_senha(const std::string& perfil, bool requer_atual, const std::string& atual,
                               const std::string& nova, const std::string& confirmar, const ServicosSenha& s,
                               std::string* vigente)
{
    if (requer_atual && !(s.verificar_senha && s.verificar_senha(perfil, atual))) {
        // The password typed may be the one the damaged file held.
        if (vigente && s.senhas_ilegiveis && s.senhas_ilegiveis()) *vigente = "senha.senhas_ilegiveis";
        return ResultadoSenha::erro_atual;
    }
    // Counts characters, not bytes: "ação" has 4 characters in 6 bytes and passes, while "açã" has
    // 5 bytes but only 3 characters and is refused.
    if (base::utils::caracteres_utf8(nova) < 4) return ResultadoSenha::erro_curta;
    if (nova != confirmar) return ResultadoSenha::erro_confirmar;
    // Comes after the length and confirmation checks, which need no service, so a simple typing
    // mistake is answered without this call.
    if (s.colide_com_responsavel && s.colide_com_responsavel(nova)) return ResultadoSenha::erro_em_uso;
    bool aceito = false;
    try {
        aceito = s.salvar_senha && s.salvar_senha(perfil, nova);
    } catch (const dados::gerenciador::ErroGravacaoSenha& e) {
        // Set before the reason is examined, so each of the four results below comes with the
        // sentence about the password in force.
        if (vigente) *vigente = dados::gerenciador::chave_senha_vigente(e.vigente);
        if (e.motivo == "danificado") return ResultadoSenha::nao_gravada_danificado;
        if (e.motivo == "disco_cheio") return ResultadoSenha::nao_gravada_disco_cheio;
        if (e.motivo == "somente_leitura") return ResultadoSenha::nao_gravada_somente_leitura;
        return ResultadoSenha::nao_gravada_outro;
    }
    // A false return without an exception has two meanings: with an institution the change is
    // still unconfirmed, without one keeping it on this machine is the expected end.
    if (!aceito) return s.vinculada && s.vinculada() ? ResultadoSenha::nao_confirmada : ResultadoSenha::so_local;
    const std::string escopo = s.escopo_senha ? s.escopo_senha() : std::string();
    // Any scope other than "campus", the empty one included, is reported as institution-wide.
    return escopo == "campus" ? ResultadoSenha::sucesso_campus : ResultadoSenha::sucesso_inst;
}

const char* chave_resultado(ResultadoSenha r)
{
    // There is no default label, so compilers that check enum switches can point out a result
    // added without a key. The return after the switch covers values outside the enum.
    switch (r) {
    case ResultadoSenha::erro_atual: return "senha.erro_atual";
    case ResultadoSenha::erro_curta: return "senha.erro_curta";
    case ResultadoSenha::erro_confirmar: return "senha.erro_confirmar";
    case ResultadoSenha::erro_em_uso: return "senha.erro_em_uso";
    case ResultadoSenha::so_local: return "senha.sucesso";
    case ResultadoSenha::nao_confirmada: return "senha.nao_confirmada";
    case ResultadoSenha::sucesso_campus: return "senha.sucesso_campus";
    case ResultadoSenha::sucesso_inst: return "senha.sucesso_inst";
    case ResultadoSenha::nao_gravada_danificado: return "senha.nao_gravada_danificado";
    case ResultadoSenha::nao_gravada_disco_cheio: return "senha.nao_gravada_disco_cheio";
    case ResultadoSenha::nao_gravada_somente_leitura: return "senha.nao_gravada_somente_leitura";
    case ResultadoSenha::nao_gravada_outro: return "senha.nao_gravada_outro";
    }
    return "senha.erro_atual";
}

// nao_confirmada is left out on purpose of the rule: the form closes itself only on a true from
// here, so an unconfirmed change keeps it open for another try.
bool resultado_ok(ResultadoSenha r)
{
    return r == ResultadoSenha::so_local || r == ResultadoSenha::sucesso_campus || r == ResultadoSenha::sucesso_inst;
}

bool requer_senha_atual(const std::string& perfil_alvo, const ordered_json& sessao)
{
    // Tested before the session, so not even the Responsible Professor skips the current password
    // of this profile.
    if (perfil_alvo == "tecnico") return true;
    // Being the Responsible Professor waives the current password: only a
    // true says so.
    const bool resp = sessao.is_object() && sessao.contains("eh_responsavel") &&
                      sessao["eh_responsavel"].is_boolean() && sessao["eh_responsavel"].get<bool>();
    // A session that is not an object gives an empty profile and resp false, so the current
    // password is required. A professor changing the professor password must also prove it, while
    // a logged-in technician changing it need not.
    const std::string perfil = texto_de(sessao, "perfil");
    return !(resp || perfil == "tecnico");
}

}  // namespace veltramond::telas::configuracoes
