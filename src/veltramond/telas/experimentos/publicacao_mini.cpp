// Sending experiments to the Mini's studies of this campus, and taking them
// off again: the card's two-click button and the worker behind it.
#include <fstream>
#include <sstream>

#include <QTemporaryDir>

#include "dados/gerenciador.h"
#include "mini/cliente.h"
#include "telas/comum/em_fundo.h"
#include "telas/experimentos/publicacao_mini_nucleo.h"
#include "telas/experimentos/publicacao_nucleo.h"
#include "telas/experimentos/publicacao_tela.h"
#include "telas/experimentos/tela_experimentos.h"
#include "base/i18n.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::experimentos {

namespace ex = experimentos;
namespace ger = dados::gerenciador;
using base::i18n::t;
using base::i18n::tq;
using publicacao::texto_de;
using json = nlohmann::ordered_json;

namespace {

// The gate of every entry into the Mini's functions: the research environment and the researcher
// profile must both hold.
bool pode_usar_mini(const PublicacaoTela* p)
{
    return p->tela()->ambiente == "pesquisa" && p->tela()->app->perfil() == "pesquisador";
}

// Keeps the id as the JSON value it came as, number or text. A missing key gives null, which vazio
// recognises.
json campus_de(const json& v) { return v.contains("campus_id") ? v["campus_id"] : json(); }

// Only null and empty text count as empty; a numeric id, even 0, does not. The type test comes
// first because get<std::string>() throws on other types.
bool vazio(const json& v) { return v.is_null() || (v.is_string() && v.get<std::string>().empty()); }

// The archive as the store exports it, read into memory; the file lives in a
// private folder that goes with it.
std::optional<std::string> exportar_em_memoria(const json& exp)
{
    // Every failure, from creating the folder to reading the file, ends as nullopt, so the caller
    // has one case to handle.
    try {
        QTemporaryDir pasta;
        if (!pasta.isValid()) return std::nullopt;
        const std::filesystem::path caminho = std::filesystem::path(pasta.path().toStdString()) / "experimento.vltmd";
        ger::exportar(exp, caminho);
        // Binary mode, as a text mode that translates line ends would damage the archive.
        std::ifstream in(caminho, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// Finds out which experiments are on the Mini, in a worker, and redraws the buttons. It is silent
// by design of its returns: without permission, campus or answer, the known state simply stays.
void PublicacaoTela::carregar_mini_status()
{
    if (!pode_usar_mini(this)) return;
    const json campus = campus_de(vinculo());
    if (vazio(campus)) return;
    QPointer<PublicacaoTela> eu(this);
    comum::em_trabalhador("publicacao", [eu, campus] {
        const auto estudos = publicacao::_buscar_mini_pesquisas(campus);
        // No answer is not an empty list: the previous state is kept instead of showing everything
        // as not sent.
        if (!estudos) return;
        std::set<std::string> ids;
        for (const auto& e : *estudos) {
            // A study lacking either field is passed over here, as in sending and removing.
            if (texto_de(e, "slug").empty() || texto_de(e, "chave_painel").empty()) continue;
            try {
                // The sets are joined: one study holding the experiment is enough to mark it as
                // sent. A study that fails adds nothing and does not stop the others.
                for (const auto& id : publicacao::listar_experimentos_mini(e)) ids.insert(id);
            } catch (...) {
            }
        }
        // Both fields change on the interface thread, right before the redraw.
        comum::entregar(eu, [eu, estudos = *estudos, ids] {
            if (!eu) return;
            eu->_mini_config = estudos;
            eu->_mini_disponiveis = ids;
            eu->_atualizar_btns_mini();
        });
    });
}

void PublicacaoTela::_atualizar_btns_mini() { tela_->redesenhar_em_turnos(); }

// First of the two clicks. It changes the button to a question, puts _toggle_mini behind it and
// starts the timer that takes the question back.
void PublicacaoTela::_confirmar_mini(const json& exp)
{
    if (!pode_usar_mini(this)) return;
    const bool no_mini = _mini_disponiveis.count(ex::_mini_exp_id(exp)) > 0;
    if (_mini_confirm_job) comum::utils::after_cancel(_mini_confirm_job);
    QPointer<PublicacaoTela> eu(this);
    auto segundo = [eu, exp] {
        if (eu) eu->_toggle_mini(exp);
    };
    const std::string id = texto_de(exp, "id");
    if (no_mini)
        tela_->lista()->atualizar_botao(id, "mini", t("experimentos.confirmar_remocao_mini"),
                                        std::string(cor::publicar_lab), std::string(cor::publicar_lab_escuro), segundo);
    else
        tela_->lista()->atualizar_botao(id, "mini", t("experimentos.confirmar_upload_mini"),
                                        std::string(cor::mini_enviar), std::string(cor::mini_enviar_escuro), segundo);
    // Kept so that cancelar_confirmacao_pendente can restore the button without being told which
    // experiment it was.
    _mini_confirm_exp = exp;
    // After 4 seconds without the second click, the button returns to its normal state.
    _mini_confirm_job = comum::utils::after(tela_, 4000, [eu, exp] {
        if (eu) eu->_reset_btn_mini(exp);
    });
}

// Returns true only if a confirmation was waiting, so the caller can tell whether anything was
// cancelled.
bool PublicacaoTela::cancelar_confirmacao_pendente()
{
    if (!_mini_confirm_job) return false;
    comum::utils::after_cancel(_mini_confirm_job);
    _reset_btn_mini(_mini_confirm_exp);
    return true;
}

void PublicacaoTela::_reset_btn_mini(const json& exp)
{
    // Read again rather than remembered: a status load may have changed the set while the question
    // was showing.
    const bool no_mini = _mini_disponiveis.count(ex::_mini_exp_id(exp)) > 0;
    QPointer<PublicacaoTela> eu(this);
    auto primeiro = [eu, exp] {
        if (eu) eu->_confirmar_mini(exp);
    };
    const std::string id = texto_de(exp, "id");
    if (no_mini)
        tela_->lista()->atualizar_botao(id, "mini", t("experimentos.enviado_mini"), std::string(cor::sucesso),
                                        std::string(cor::sucesso_escuro), primeiro);
    else
        tela_->lista()->atualizar_botao(id, "mini", t("experimentos.enviar_mini"), std::string(cor::botao_claro),
                                        std::string(cor::botao_claro_hover), primeiro);
    // Zero means that no timer is running; the other methods test for it.
    _mini_confirm_job = 0;
}

// Second click: sends the experiment to every usable study of the campus, or removes it from them,
// depending on whether it is known to be there. The network work runs in a worker, and each way
// out restores or redraws the button.
void PublicacaoTela::_toggle_mini(const json& exp_card)
{
    if (!pode_usar_mini(this)) return;
    // The confirming click ends the armed state: a disarm still pending would
    // redraw the button under the request (or after it) as if nothing was sent.
    if (_mini_confirm_job) {
        comum::utils::after_cancel(_mini_confirm_job);
        _mini_confirm_job = 0;
    }
    const json exp = registro_atual(exp_card);
    const std::string mini_id = ex::_mini_exp_id(exp);
    // Decided once, before the worker starts, so a status load arriving meanwhile cannot turn a
    // removal into an upload.
    const bool remover = _mini_disponiveis.count(mini_id) > 0;
    // The empty action makes further clicks do nothing while the request runs.
    tela_->lista()->atualizar_botao(texto_de(exp, "id"), "mini", t("experimentos.mini_aguarde"), std::nullopt,
                                    std::nullopt, [] {});
    const json campus = campus_de(vinculo());
    QPointer<PublicacaoTela> eu(this);
    // Held apart from the screen because result dialogs are shown on the main window even after
    // the screen has gone.
    comum::AppTelas* app = tela_->app;
    comum::em_trabalhador("publicacao", [app, eu, exp, mini_id, remover, campus] {
        auto erro = [app, eu](const std::string& msg) {
            comum::entregar(eu, [eu, msg] {
                if (eu) eu->_erro_mini(msg);
            });
        };
        // Tested after the button has gone into its wait, so it must leave through erro, which
        // draws the list again.
        if (vazio(campus)) return erro(t("experimentos.mini_sem_campus"));
        const auto estudos = publicacao::_buscar_mini_pesquisas(campus);
        // Two different cases: no value means that the lookup failed, an empty list that the
        // campus has no study set up.
        if (!estudos) return erro(t("experimentos.mini_falha_consulta"));
        comum::entregar(eu, [eu, estudos = *estudos] {
            if (eu) eu->_mini_config = estudos;
        });
        if (estudos->empty()) return erro(t("experimentos.mini_nao_configurado"));
        std::vector<std::string> linhas;
        auto nome = [](const json& e) {
            return e.contains("nome_pesquisa") ? texto_de(e, "nome_pesquisa") : std::string("?");
        };
        auto juntar_linhas = [&linhas] {
            std::string txt;
            for (const auto& l : linhas) txt += (txt.empty() ? "" : "\n") + l;
            return txt;
        };
        if (remover) {
            for (const auto& e : *estudos) {
                if (texto_de(e, "slug").empty() || texto_de(e, "chave_painel").empty()) continue;
                try {
                    publicacao::remover_experimento_mini(e, mini_id);
                } catch (const veltramond::mini::ErroMini& x) {
                    // The status decides: 409 gets its own message about an active group, 404
                    // counts as already removed, and any other code is reported with its number.
                    // With three studies answering success, 404 and 409, one line remains and the
                    // removal counts as incomplete.
                    if (x.tipo() == veltramond::mini::TipoErro::http && x.status() == 409)
                        linhas.push_back(t("experimentos.mini_erro_grupo_ativo", {{"nome", nome(e)}}));
                    else if (x.tipo() == veltramond::mini::TipoErro::http && x.status() == 404)
                        continue;  // that study did not hold it
                    else if (x.tipo() == veltramond::mini::TipoErro::http)
                        linhas.push_back(t("experimentos.mini_erro_http", {{"nome", nome(e)}, {"codigo", x.status()}}));
                    else
                        linhas.push_back(
                            t("experimentos.mini_erro_detalhe",
                              {{"nome", nome(e)},
                               {"detalhe", veltramond::mini::_msg_erro_amigavel(x, t("mini.contexto_remocao"))}}));
                } catch (const std::exception& x) {
                    linhas.push_back(
                        t("experimentos.mini_erro_detalhe",
                          {{"nome", nome(e)},
                           {"detalhe", veltramond::mini::_msg_erro_amigavel(x, t("mini.contexto_remocao"))}}));
                }
            }
            if (!linhas.empty()) {
                // Nothing is known to be off the Mini: the button goes back to
                // what it was, the message follows (on the main window even when
                // the screen has gone), then the state is read again.
                comum::entregar(eu, [app, eu, txt = juntar_linhas()] {
                    if (eu) eu->tela_->renderizar_lista();
                    comum::utils::dialogo_erro(app, QString::fromStdString(txt));
                    if (eu) eu->carregar_mini_status();
                });
                return;
            }
            comum::entregar(eu, [eu, mini_id] {
                if (!eu) return;
                // Reached only when no study reported an error.
                eu->_mini_disponiveis.erase(mini_id);
                eu->tela_->redesenhar_em_turnos();
            });
            return;
        }
        // The file name goes into a multipart header as it is: a quote or a
        // line break there would change the request itself.
        if (!publicacao::mini_id_aceito(mini_id)) return erro(t("experimentos.mini_nome_invalido"));
        const auto arquivo = exportar_em_memoria(exp);
        if (!arquivo) return erro(t("experimentos.mini_erro_exportar"));
        // Built once and sent unchanged to each study.
        const std::string corpo = publicacao::corpo_upload_mini(mini_id, *arquivo);
        std::set<std::string> novos;
        for (const auto& e : *estudos) {
            if (texto_de(e, "slug").empty() || texto_de(e, "chave_painel").empty()) continue;
            try {
                const json r = publicacao::enviar_experimento_mini(e, corpo);
                // The id the server reports is preferred; ours stands in when the answer has none.
                novos.insert(r.contains("id") ? texto_de(r, "id") : mini_id);
            } catch (const std::exception& x) {
                linhas.push_back(t("experimentos.mini_erro_detalhe",
                                   {{"nome", nome(e)},
                                    {"detalhe", veltramond::mini::_msg_erro_amigavel(x, t("mini.contexto_envio"))}}));
            }
        }
        // A partial success counts: studies that accepted the experiment mark it as sent, and the
        // dialog lists only those that failed.
        comum::entregar(eu, [app, eu, novos, txt = juntar_linhas()] {
            if (eu) {
                eu->_mini_disponiveis.insert(novos.begin(), novos.end());
                eu->tela_->renderizar_lista();
            }
            if (!txt.empty()) comum::utils::dialogo_erro(app, QString::fromStdString(txt));
        });
    });
}

void PublicacaoTela::_erro_mini(const std::string& msg)
{
    // The button leaves its wait before the message: a modal dialog over a
    // button still saying "wait" reads as a request that never ended.
    tela_->renderizar_lista();
    comum::utils::dialogo_erro(tela_->app, QString::fromStdString(msg));
}

}  // namespace veltramond::telas::experimentos
