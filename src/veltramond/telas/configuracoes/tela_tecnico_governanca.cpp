// The institution card and the institution-wide decisions: usage analytics,
// session data in the cloud and student e-mail, each one switch under the
// common pattern (who decides, who changed it last, read-only for all but
// the Responsible Professor).
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "analytics/coletor.h"
#include "analytics/institucional.h"
#include "base/config_store.h"
#include "dados/email_institucional.h"
#include "dados/sync_sessao.h"
#include "telas/configuracoes/aviso_sync.h"
#include "telas/configuracoes/nucleo.h"
#include "telas/configuracoes/tela_tecnico.h"
#include "telas/configuracoes/trabalho.h"
#include "telas/comum/fila_avisos.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::configuracoes {

using base::i18n::tq;
namespace cfg = configuracoes;

namespace {

// Sets the label's whole style sheet, so the colour of an earlier outcome does not linger: a note
// painted as an error turns fully to the ok colour after the next successful save.
void pintar_rotulo(QLabel* l, const char* cor)
{
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(estilo::css(cor)));
}

// Used for a switch's text at build time, after a save and after an online read, so the words
// follow the boolean rather than the click that led to it.
QString texto_ligado(bool v) { return tq(v ? "comum.ativado" : "comum.desativado"); }

}  // namespace

// Adds a note and an audit line under a switch the caller has already packed, then wires that
// switch by role. For the Responsible Professor a click goes through definir_online and the answer
// repaints the note; for everyone else the switch is locked and ler_online supplies the shown
// value. The three callables are run as background work, so they must not touch widgets; widget
// changes belong in the result callbacks.
QLabel* TelaTecnico::_card_institucional(QFrame* frame, bool eh_resp, LerOnline ler_online,
                                         DefinirOnline definir_online, ObterLog obter_log, const QString& texto_resp,
                                         const QString& texto_definido, QCheckBox* sw, bool so_campus)
{
    // Two steps below the small font but never under 10: a font_small of 13 gives 11, while 11
    // would give 9 and is raised to 10.
    const int fs = std::max(10, _m.font_small - 2);
    auto* nota = _texto_card(frame, eh_resp ? texto_resp : texto_definido, fs, cor::ouro, 4);
    nota->setObjectName(QStringLiteral("nota_institucional"));
    // Starts empty and stays so until carregar_log brings a line back.
    auto* auditoria = _texto_card(frame, QString(), fs, cor::texto_apagado, 12);
    auditoria->setObjectName(QStringLiteral("auditoria_institucional"));

    // Captures the label pointer and obter_log by value because the closure outlives this
    // function: the click handler keeps a copy and runs it again after each successful save.
    auto carregar_log = [auditoria, obter_log] {
        // One log entry is requested. Without a log reader an empty list goes to linha_auditoria,
        // so the case needs no branch of its own.
        cfg::em_thread<std::optional<cfg::LinhaAuditoria>>(
            auditoria,
            [obter_log] { return cfg::linha_auditoria(obter_log ? obter_log(1) : std::vector<nlohmann::json>{}); },
            [auditoria](std::optional<cfg::LinhaAuditoria> l) {
                // With no line to show, the label keeps what it had: nothing on the first load,
                // the previous entry on a later one.
                if (!l) return;
                // An entry without an author still gets a line, with a translated placeholder in
                // the author's place.
                const std::string quem = l->quem.empty() ? base::i18n::t("sync_sessao.log_desconhecido") : l->quem;
                auditoria->setText(tq("sync_sessao.log_linha", {{"quem", quem}, {"quando", l->quando}}));
            });
    };
    carregar_log();

    if (eh_resp) {
        // Bound to clicked, which Qt emits for a user's action but not for setChecked. With
        // toggled, putting the switch back after a failed save would start another save.
        connect(sw, &QCheckBox::clicked, this, [sw, nota, definir_online, carregar_log, so_campus](bool v) {
            // Locked until the answer arrives, so a second click cannot start a competing save;
            // the result callback unlocks it on success and on failure alike.
            sw->setEnabled(false);
            // A missing definir_online counts as a failed save, which puts the switch back instead
            // of showing a decision that was not stored.
            cfg::em_thread<bool>(
                sw, [definir_online, v] { return definir_online ? definir_online(v) : false; },
                [sw, nota, v, carregar_log, so_campus](bool ok) {
                    sw->setEnabled(true);
                    if (ok) {
                        sw->setText(texto_ligado(v));
                        // Only the wording of the confirmation depends on so_campus; saving and
                        // the switch text do not. The three calls in this file leave it at its
                        // default.
                        if (so_campus)
                            nota->setText(
                                tq(v ? "configuracoes.salvo_ativo_campus" : "configuracoes.salvo_inativo_campus"));
                        else
                            nota->setText(tq(v ? "sync_sessao.salvo_ativo" : "sync_sessao.salvo_inativo"));
                        pintar_rotulo(nota, cor::ok);
                        // Reloaded only after a successful save, so that the audit line can show
                        // the change just made.
                        carregar_log();
                    } else {
                        // Put back without a new click: nothing is saved again.
                        sw->setChecked(!v);
                        // The switch text was not touched before the answer, so it still fits the
                        // restored state: a failed click to on (v true) returns the box to false,
                        // beside the text it had before the click.
                        nota->setText(tq("sync_sessao.erro_salvar"));
                        pintar_rotulo(nota, cor::erro);
                    }
                });
        });
    } else {
        // Locked before the read starts, so the switch cannot be used while the answer is pending,
        // nor afterwards if none comes.
        sw->setEnabled(false);
        cfg::em_thread<std::optional<bool>>(
            sw, [ler_online] { return ler_online ? ler_online() : std::optional<bool>{}; },
            [sw](std::optional<bool> v) {
                // No answer is not the same as off: the value the caller painted from this machine
                // stays on screen.
                if (!v) return;
                // Nothing is saved by this change, because this branch connects no handler and the
                // callers return before connecting their local one.
                sw->setChecked(*v);
                sw->setText(texto_ligado(*v));
                sw->setEnabled(false);
            });
    }
    return nota;
}

// ---- institution card ------------------------------------------------------

void TelaTecnico::_montar_card_instituicao()
{
    // Shows the institution's name from the app's link data as plain text; nothing on this card
    // can edit it.
    frame_inst = _card(col_acesso, tq("configuracoes.inst_titulo"));
    _texto_card(frame_inst, tq("configuracoes.inst_descricao"), _m.font_small, cor::texto_mudo, 4);
    std::string nome;
    // The name stays empty if there is no link, the link is not a JSON object, or the field is
    // missing or not a string. The is_string test matters because get<std::string> throws on
    // another JSON type.
    if (const auto v_ = app->vinculo(); v_ && v_->is_object()) {
        const auto& v = *v_;
        auto it = v.find("instituicao");
        if (it != v.end() && it->is_string()) nome = it->get<std::string>();
    }
    // An empty name is shown as a dash, so the card does not look half loaded.
    lbl_inst_nome = _texto_card(frame_inst, nome.empty() ? QStringLiteral("\u2014") : QString::fromStdString(nome),
                                _m.font_label, cor::destaque, 4, true);
    _empacotar(frame_inst,
               estilo::rotulo(frame_inst, tq("configuracoes.nome_definido_plano"), _m.font_small, cor::texto_dica), 12);
}

// ---- usage analytics -----------------------------------------------------------

void TelaTecnico::_montar_card_analytics()
{
    // The switch starts from the local collector's value. If the institutional service is
    // available the shared pattern takes over; otherwise the switch writes the local setting
    // directly.
    frame_sec = _card(col_dados, tq("analytics.secao_dados"));
    _texto_card(frame_sec, tq("analytics.descricao"), _m.font_small, cor::texto_mudo, 8);
    const bool ativo = analytics::coletor::analytics_ativo();
    _sw_anon = _switch(frame_sec, tq(ativo ? "comum.ativada" : "comum.desativada"));
    _sw_anon->setObjectName(QStringLiteral("sw_analytics"));
    _sw_anon->setChecked(ativo);
    bool disponivel = false;
    // A failing availability check counts as unavailable: the card is still built, with the local
    // switch.
    try {
        disponivel = analytics::institucional::disponivel();
    } catch (...) {
        disponivel = false;
    }
    // The gap is small when the note and audit line follow, larger when the switch is the last
    // thing on the card.
    _empacotar(frame_sec, _sw_anon, disponivel ? 4 : 12);
    if (disponivel) {
        _card_institucional(
            frame_sec, _eh_resp, [] { return analytics::institucional::obter_online(); },
            [](bool v) { return analytics::institucional::definir(v); },
            [](int n) { return analytics::institucional::log(n); }, tq("analytics.resp_texto"),
            tq("analytics.definido_responsavel"), _sw_anon);
        // Leaving here keeps the local handler below unconnected. It listens to toggled, so an
        // online read or a restored switch would otherwise write the local setting too.
        return;
    }
    // Connected after setChecked above, so building the card does not write back the value it has
    // just read.
    connect(_sw_anon, &QCheckBox::toggled, this, [this](bool v) {
        analytics::coletor::definir_ativo(v);
        _sw_anon->setText(tq(v ? "comum.ativada" : "comum.desativada"));
    });
}

// ---- session data in the cloud -------------------------------------------------

bool TelaTecnico::_ler_upload_ativo() const { return cfg::ler_chave_config("sync_dados_sessao", false, false); }

// Differs from the analytics and e-mail cards in having no local handler: the switch is either
// locked with an explanation or run by the shared institutional pattern.
void TelaTecnico::_montar_card_sessao()
{
    frame_up = _card(col_dados, tq("configuracoes.upload_csv_titulo"));
    _texto_card(frame_up, tq("configuracoes.upload_csv_descricao"), _m.font_small, cor::texto_mudo, 8);
    const bool ativo = _ler_upload_ativo();
    _sw_up = _switch(frame_up, texto_ligado(ativo));
    _sw_up->setObjectName(QStringLiteral("sw_upload_csv"));
    _sw_up->setChecked(ativo);
    _empacotar(frame_up, _sw_up, 4);
    bool plano = false;
    try {
        plano = dados::sync_sessao::disponivel();
    } catch (...) {
        plano = false;
    }
    // A missing link is passed on as JSON null. Both conditions must fail to reach the locked
    // card: with an institution but no available service, the shared pattern is still used.
    if (!plano && !cfg::aviso_sync::com_instituicao(app->vinculo().value_or(nullptr))) {
        // No institution, nobody there to decide and no server to ask: the
        // card says what holds on this machine instead.
        _sw_up->setEnabled(false);
        auto* nota = _texto_card(frame_up, tq("configuracoes.upload_csv_sem_instituicao"),
                                 std::max(10, _m.font_small - 2), cor::ouro, 12);
        nota->setObjectName(QStringLiteral("nota_institucional"));
        return;
    }
    _card_institucional(
        frame_up, _eh_resp, [] { return dados::sync_sessao::obter_online(); },
        [](bool v) { return dados::sync_sessao::definir(v); }, [](int n) { return dados::sync_sessao::log(n); },
        tq("sync_sessao.resp_texto"), tq("configuracoes.upload_csv_definido_responsavel"), _sw_up);
}

void TelaTecnico::_aviso_sync()
{
    // Behind any other notice the login raised; it needs only the main window.
    QPointer<comum::AppTelas> janela(app);
    // The closure holds a weak pointer to the main window and not this screen, since it may run
    // after the screen is gone. It returns null when the window no longer exists or the notice
    // throws.
    comum::fila_avisos::enfileirar(app, [janela]() -> QWidget* {
        if (!janela) return nullptr;
        try {
            return configuracoes::aviso_sync::mostrar(janela.data(), "tecnico");
        } catch (...) {
            // The notice is informative; the screen stays usable without it.
        }
        return nullptr;
    });
}

// ---- student e-mail ---------------------------------------------------------------

bool TelaTecnico::_ler_email_aluno_ativo() const
{
    // A file that exists but cannot be read says nothing about consent: the
    // card then shows e-mail off rather than offering it to students.
    return cfg::ler_chave_config("email_aluno_ativo", true, false);
}

void TelaTecnico::_salvar_email_aluno_ativo(bool v) { base::config_store::atualizar({{"email_aluno_ativo", v}}); }

// Same two paths as the analytics card: institutional when the service is available, otherwise a
// switch that saves to this machine's configuration.
void TelaTecnico::_montar_card_email()
{
    frame_email = _card(col_dados, tq("configuracoes.email_aluno_titulo"));
    _texto_card(frame_email, tq("configuracoes.email_aluno_descricao"), _m.font_small, cor::texto_mudo, 8);
    const bool ativo = _ler_email_aluno_ativo();
    _sw_em = _switch(frame_email, texto_ligado(ativo));
    _sw_em->setObjectName(QStringLiteral("sw_email_aluno"));
    _sw_em->setChecked(ativo);
    bool disponivel = false;
    try {
        disponivel = dados::email_institucional::disponivel();
    } catch (...) {
        disponivel = false;
    }
    _empacotar(frame_email, _sw_em, disponivel ? 4 : 12);
    if (disponivel) {
        _card_institucional(
            frame_email, _eh_resp, [] { return dados::email_institucional::obter_online(); },
            [](bool v) { return dados::email_institucional::definir(v); },
            [](int n) { return dados::email_institucional::log(n); }, tq("configuracoes.email_aluno_resp_texto"),
            tq("configuracoes.email_aluno_definido_responsavel"), _sw_em);
        // Returns before the toggled handler, so an institutional value set on the switch is not
        // also written by _salvar_email_aluno_ativo.
        return;
    }
    connect(_sw_em, &QCheckBox::toggled, this, [this](bool v) {
        _salvar_email_aluno_ativo(v);
        _sw_em->setText(texto_ligado(v));
    });
}

}  // namespace veltramond::telas::configuracoes
