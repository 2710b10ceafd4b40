/*
 * Starts a downloaded Windows installer once its signature has been checked, and limits how often
 * the automatic update retries one version. iniciar_windows gets its system operations from
 * detalhe::plataforma, where tests can replace single ones, and tries an elevated start only if
 * the caller allows it. The brake keeps a target version and a count in the settings:
 * freio_permite consults them, freio_registrar_tentativa raises the count, and freio_reconciliar
 * clears both once the running version has caught up. Outcomes go to the update log and to an
 * event callback installed at run time.
 */
#include "atualizacao/instalador.h"

#include <limits>
#include <mutex>

#include "base/json_entrada.h"
#include "atualizacao/instalador_interno.h"
#include "atualizacao/verificar.h"
#include "base/config_store.h"
#include "base/log_arquivo.h"
#include "base/i18n.h"

namespace veltramond::atualizacao::instalador {
namespace {

namespace cfg = veltramond::base::config_store;
using base::i18n::t;

// Guards the two variables below. It is held only while they are read or replaced, not while a
// reporter or a system operation runs.
std::mutex g_mutex;
RelatorEvento g_relator;
std::optional<Plataforma> g_plataforma_teste;

base::LogDeModulo& log_update() { return base::log_de_modulo("UPDATE"); }

std::string aparar(const std::string& s)
{
    const auto ini = s.find_first_not_of(" \t\r\n\f\v");
    if (ini == std::string::npos) return {};
    const auto fim = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(ini, fim - ini + 1);
}

// A stored version as text: absent, null or a non-text value is no target.
std::string texto_alvo(const nlohmann::ordered_json& v)
{
    return v.is_string() ? aparar(v.get<std::string>()) : std::string();
}

// A stored count: whole numbers as they are, fractions cut, past the range
// of an int the nearest end of it, decimal text read, anything else 0.
int inteiro_de(const nlohmann::ordered_json& v)
{
    namespace je = base::json_entrada;
    // So 2.9 counts as 2 and 1e12 as the largest int.
    if (v.is_number())
        return static_cast<int>(je::inteiro(v, {.fora = je::ForaDaFaixa::saturar,
                                                .fracao = je::Fracao::truncar,
                                                .minimo = std::numeric_limits<int>::min(),
                                                .maximo = std::numeric_limits<int>::max()})
                                    .value_or(0));
    if (v.is_string()) {
        const std::string s = aparar(v.get<std::string>());
        // Steps over one sign and then demands digits alone, since stoi by itself would read "3
        // vezes" as 3. "-2" gives -2, while "+" and "3.5" give 0.
        size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
        if (i >= s.size() || s.find_first_not_of("0123456789", i) != std::string::npos) return 0;
        // stoi throws when the digits do not fit an int; such text counts as 0, whereas a stored
        // number stops at the end of the range.
        try {
            return std::stoi(s);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

// The first `n` characters (code points) of UTF-8 text.
std::string primeiros_caracteres(const std::string& s, size_t n)
{
    size_t i = 0, contados = 0;
    while (i < s.size() && contados < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length of the sequence: "é" starts with 0xC3, so two bytes are
        // stepped over together. A sequence cut off at the end can carry i past the text, which
        // the min below corrects.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++contados;
    }
    return s.substr(0, std::min(i, s.size()));
}

}  // namespace

namespace detalhe {
Plataforma plataforma()
{
    Plataforma p = plataforma_do_sistema();
    std::lock_guard trava(g_mutex);
    // Operations a test left empty keep the system's version, so a test can replace just one of
    // them.
    if (g_plataforma_teste) {
        if (g_plataforma_teste->verificar_assinatura) p.verificar_assinatura = g_plataforma_teste->verificar_assinatura;
        if (g_plataforma_teste->criar_processo) p.criar_processo = g_plataforma_teste->criar_processo;
        if (g_plataforma_teste->shell_execute) p.shell_execute = g_plataforma_teste->shell_execute;
        if (g_plataforma_teste->iniciar_bash) p.iniciar_bash = g_plataforma_teste->iniciar_bash;
    }
    return p;
}

}  // namespace detalhe

// ---- Update log and events ----

void log(const std::string& msg) noexcept { log_update().escrever(msg); }

void _evento(const std::string& fase, const nlohmann::ordered_json& campos) noexcept
{
    try {
        RelatorEvento relator;
        {
            std::lock_guard trava(g_mutex);
            // Calling a copy after the lock is released lets a reporter take its time, or install
            // another reporter, without a deadlock on g_mutex.
            relator = g_relator;
        }
        if (!relator) return;
        relator(fase, campos.is_object() ? campos : nlohmann::ordered_json::object());
    } catch (...) {
        // A usage report never stops an update.
    }
}

void definir_relator_evento(RelatorEvento relator)
{
    std::lock_guard trava(g_mutex);
    g_relator = std::move(relator);
}

void _definir_escritor_log_para_testes(EscritorLog escritor) { log_update().desviar(std::move(escritor)); }

// ---- Installer start (Windows) ----

std::optional<std::string> iniciar_windows(const std::string& caminho, bool permitir_elevacao)
{
    // The result is nullopt once a start has succeeded, otherwise the reason as text; exceptions
    // are turned into text too.
    try {
        const Plataforma p = detalhe::plataforma();

        // Downloaded code is never started unchecked, elevated or not.
        std::optional<std::string> motivo;
        // A missing verifier and one that throws a std::exception both become a motivo and so
        // refuse the file. Anything else thrown goes to the outermost catch, which also leaves
        // before the start.
        try {
            motivo = p.verificar_assinatura ? p.verificar_assinatura(caminho)
                                            : std::optional<std::string>("sem verificador de assinatura");
        } catch (const std::exception& e) {
            motivo = e.what();
        }
        if (motivo) {
            log("instalador recusado, assinatura invalida: " + caminho + " (" + *motivo + ")");
            return t("atualizacao.assinatura_invalida", {{"motivo", *motivo}});
        }

        std::optional<ErroInicio> erro;
        try {
            erro = p.criar_processo(caminho, "/SILENT");
        } catch (const std::exception& e) {
            // Folds an exception into the same form as a reported failure; code 0 marks that there
            // is no system error number.
            erro = ErroInicio{0, {}, e.what()};
        }
        if (!erro) return std::nullopt;

        // Code 5 with the system text "Access is denied" becomes "WinError 5: Access is denied";
        // with code 0 the plain texto stays.
        std::string descricao = erro->texto;
        if (erro->codigo != 0)
            descricao = "WinError " + std::to_string(erro->codigo) + ": " +
                        (erro->mensagem_sistema.empty() ? erro->texto : erro->mensagem_sistema);

        if (!permitir_elevacao) {
            log("CreateProcess falhou \u2014 " + descricao + "; elevacao nao autorizada neste fluxo");
            // Cutting by characters rather than bytes keeps the shortened text valid UTF-8 for the
            // JSON event.
            _evento("falhou_ao_iniciar", {{"erro", primeiros_caracteres(descricao, 200)}});
            return descricao;
        }
        log("CreateProcess falhou \u2014 " + descricao + "; tentando elevacao (runas)");

        std::string erro_shell;
        try {
            if (!p.shell_execute) throw std::runtime_error("ShellExecuteW indisponivel");
            const long ret = p.shell_execute("runas", caminho, "/SILENT");
            // ShellExecuteW signals success with a value above 32; values up to 32 are error
            // codes.
            if (ret > 32) {
                log("instalador iniciado via ShellExecute(runas)");
                return std::nullopt;
            }
            return descricao + t("tecnico.shellexecute_devolveu", {{"ret", std::to_string(ret)}});
        } catch (const std::exception& e) {
            erro_shell = e.what();
        } catch (...) {
            erro_shell = "?";
        }
        // The translation may be the very thing that failed above, so the fallback text is built
        // without it.
        try {
            return descricao + t("tecnico.shellexecute_falhou", {{"erro", erro_shell}});
        } catch (...) {
            return descricao + " / ShellExecute: " + erro_shell;
        }
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("?");
    }
}

void _definir_plataforma_para_testes(const Plataforma& p)
{
    std::lock_guard trava(g_mutex);
    g_plataforma_teste = p;
}

// ---- Automatic-update brake ----

int cfg_tentativas() { return inteiro_de(cfg::obter("update_auto_tentativas", 0)); }

bool freio_permite(const std::string& versao)
{
    const auto config = cfg::ler();
    const std::string alvo = texto_alvo(config.value("update_auto_versao_alvo", nlohmann::ordered_json()));
    // The count belongs to one version only, so a different target is allowed whatever happened to
    // the previous one.
    if (alvo != aparar(versao)) return true;
    const int n = inteiro_de(config.value("update_auto_tentativas", nlohmann::ordered_json(0)));
    // Reaching the limit already refuses: if it were 3, stored counts 0 to 2 would pass and 3
    // would not.
    if (n < _MAX_TENTATIVAS) return true;
    log("auto-update desistiu da versao " + versao + " apos " + std::to_string(n) + " tentativas");
    _evento("desistiu", {{"alvo", versao}, {"tentativas", n}});
    return false;
}

void freio_registrar_tentativa(const std::string& versao)
{
    const auto config = cfg::ler();
    const std::string alvo = texto_alvo(config.value("update_auto_versao_alvo", nlohmann::ordered_json()));
    // For the same version a stored 1 becomes 2 below; another version starts from 0 and is stored
    // with 1. The trimming must match freio_permite, or the two would disagree on what the same
    // version is.
    const int n = alvo == aparar(versao) ? inteiro_de(config.value("update_auto_tentativas", nlohmann::ordered_json(0)))
                                         : 0;
    // Target and count go into one update because a count means nothing beside another version.
    cfg::atualizar({{"update_auto_versao_alvo", versao}, {"update_auto_tentativas", n + 1}});
    log("auto-update: tentativa " + std::to_string(n + 1) + " da versao " + versao);
    _evento("iniciado", {{"alvo", versao}, {"tentativas", n + 1}});
}

void freio_reconciliar()
{
    const std::string alvo = texto_alvo(cfg::obter("update_auto_versao_alvo", ""));
    // An empty target means no attempt is pending. The reset below leaves this state, so a second
    // call does nothing.
    if (alvo.empty()) return;
    const std::string atual = verificar::_versao_em_uso();
    // A target still newer than the running version has not arrived yet, and its count must stay
    // for freio_permite. An equal or older one counts as reached: target 2.1 is done with 2.1 or
    // 2.2 running.
    if (verificar::_versao_maior(alvo, atual)) return;
    // Read before the reset, since the event reports how many attempts it took.
    const int n = cfg_tentativas();
    cfg::atualizar({{"update_auto_versao_alvo", ""}, {"update_auto_tentativas", 0}});
    log("auto-update concluido: rodando " + atual + " (alvo era " + alvo + ")");
    _evento("concluido", {{"alvo", alvo}, {"tentativas", n}});
}

}  // namespace veltramond::atualizacao::instalador
