/*
 * Keeps an experiments list in step with a lab's server: it runs a sync cycle, fetches publication
 * statuses to draw on the cards, and carries visibility and lock toggles to the store and the
 * shared index. A sync request starts a chain of timers: a short poll until a result is there,
 * then a long wait that asks for the next sync. Slow calls run on workers that hold copied values
 * and hand their answers back through guarded callbacks, so an answer that arrives after the
 * object is gone is dropped. The status map and the sequence numbers are changed only in those
 * callbacks and in the object's own methods. The helpers at the top build the buttons, labels and
 * backdrop that the dialogs share.
 */
#include "telas/experimentos/publicacao_tela.h"

#include <memory>

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "dados/gerenciador.h"
#include "base/cores.h"
#include "base/prioridade_thread.h"
#include "telas/comum/sobrepostos.h"
#include "telas/comum/em_fundo.h"
#include "telas/experimentos/publicacao_interno.h"
#include "telas/comum/estilo.h"
#include "telas/experimentos/publicacao_nucleo.h"
#include "telas/experimentos/tela_experimentos.h"
#include "base/i18n.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::experimentos {

namespace ex = experimentos;
namespace ger = dados::gerenciador;
namespace pi = publicacao::interno;
using base::i18n::t;
using base::i18n::tq;
using publicacao::grupo_de;
using publicacao::servicos;
using publicacao::texto_de;

// ---- shared pieces -------------------------------------------------------------

namespace publicacao::interno {

// A `largura` of zero or less leaves the width to the layout, while the height is always fixed. A
// negative `raio` asks for a corner radius of a quarter of the height in whole pixels: a height of
// 34 gives 8.
QPushButton* botao(QWidget* pai, const QString& texto, int fonte, int altura, const char* fg, const char* hover,
                   bool negrito, int largura, int raio)
{
    auto* b = new QPushButton(texto, pai);
    b->setCursor(Qt::PointingHandCursor);
    QFont f = b->font();
    f.setPixelSize(fonte);
    f.setBold(negrito);
    b->setFont(f);
    b->setFixedHeight(altura);
    if (largura > 0) b->setFixedWidth(largura);
    // The sheet goes through `folha` before any `.arg`, so the numbered places are still intact
    // when the colours and the radius are filled in, lowest number first: %1 and %2, then %3, then
    // %4 and %5.
    b->setStyleSheet(
        comum::estilo::folha(
            "QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:%3px;padding:0 10px;}"
            "QPushButton:hover{background:%2;}"
            "QPushButton:disabled{background:%4;color:%5;}")
            .arg(css(fg), css(hover))
            .arg(raio < 0 ? altura / 4 : raio)
            .arg(css(cor::fundo_destaque), css(cor::texto_mudo)));
    return b;
}

// With `quebra` above zero the label wraps at that width. The width has to be fixed before
// `ajustar_altura`, which works the height out from it.
QLabel* rotulo(QWidget* pai, const QString& texto, int fonte, const char* cor, bool negrito, int quebra)
{
    auto* l = comum::estilo::rotulo(pai, texto, fonte, cor, negrito);
    if (quebra > 0) {
        l->setWordWrap(true);
        l->setFixedWidth(quebra);
        ajustar_altura(l);
    }
    return l;
}

// Does nothing for a label that doesn't wrap. The minimum height belongs to the text present at
// the time of the call, so a wrapped label whose text changes later needs another call.
void ajustar_altura(QLabel* l)
{
    // A centred card takes its content's size hint, which for a wrapped
    // label is not the height the text needs at its width.
    if (l->wordWrap() && l->width() > 0) l->setMinimumHeight(l->heightForWidth(l->width()));
}

// The dark backdrop: covers its parent, follows its size, and may close on a
// click that lands on it rather than on the card.
class Fundo : public QFrame {
public:
    Fundo(QWidget* pai, std::function<void()> ao_clicar) : QFrame(pai), ao_clicar_(std::move(ao_clicar))
    {
        setObjectName(QStringLiteral("fundo_pub"));
        setStyleSheet(folha("#fundo_pub{background:@cobertura;}"));
        setGeometry(pai->rect());
        // The parent's resizes reach this widget only through the filter, as it sits in no layout
        // of the parent that would stretch it.
        pai->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == parent() && e->type() == QEvent::Resize) setGeometry(static_cast<QWidget*>(o)->rect());
        // The event is only observed: returning true would keep the parent from handling its own
        // resize.
        return false;
    }
    // Presses stop here even when there is no callback, since the base handler, which would pass
    // them on to the screen underneath, is not called.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && ao_clicar_) {
            // A copy is called rather than the member, so the callable stays alive to its end even
            // if it leads to this widget's destruction.
            auto f = ao_clicar_;
            f();
        }
    }

private:
    std::function<void()> ao_clicar_;
};

}  // namespace publicacao::interno

using pi::botao;
using pi::q;
using pi::rotulo;

// The screen is also the QObject parent, so `tela_` stays valid for as long as this object is in
// use.
PublicacaoTela::PublicacaoTela(TelaExperimentos* tela) : QObject(tela), tela_(tela) {}

// The lab sync's completion callback belongs to the screen, which empties
// the slot only while it is still its own.
PublicacaoTela::~PublicacaoTela() = default;

std::string PublicacaoTela::perfil() const { return tela_->app->perfil(); }
// Read from the app at every call and not cached, so a changed link is seen by the next action.
// The group derives from it, and an empty group means there is no lab to talk to: callers then
// skip the server.
PublicacaoTela::json PublicacaoTela::vinculo() const { return publicacao::vinculo_de(tela_->app->vinculo()); }
std::string PublicacaoTela::grupo() const { return grupo_de(vinculo()); }

PublicacaoTela::json PublicacaoTela::registro_atual(const json& exp) const
{
    // Looks the record up by id in the current listing. The dump and parse turn it into this
    // class's ordered json type. If the id isn't found, or anything throws, the caller's own copy
    // is returned, so callers always get a record to work with.
    const std::string id = texto_de(exp, "id");
    try {
        const auto lista = ger::listar(tela_->ambiente);
        if (const std::size_t i = lista.posicao_do_id(id); i < lista.size()) return json::parse(lista[i].dump());
    } catch (...) {
    }
    return exp;
}

bool PublicacaoTela::pode_alterar(const json& exp)
{
    const json atual = registro_atual(exp);
    // A missing or non-boolean `travado` counts as unlocked, which also keeps `get<bool>` from
    // throwing on an odd record.
    const bool travado = atual.contains("travado") && atual["travado"].is_boolean() && atual["travado"].get<bool>();
    if (!travado || tela_->eh_responsavel()) return true;
    comum::utils::dialogo_info(tela_->app, tq("experimentos.travado_acao"));
    return false;
}

void PublicacaoTela::ligar_acoes(ex::AcoesCard& acoes)
{
    // The card callbacks can outlive this object, so each one holds a QPointer and does nothing
    // once it is null.
    QPointer<PublicacaoTela> eu(this);
    auto guarda = [eu](void (PublicacaoTela::*m)(const json&)) {
        return [eu, m](const json& e) {
            if (eu) (eu.data()->*m)(e);
        };
    };
    acoes.publicar = guarda(&PublicacaoTela::publicar);
    acoes.popup_publicacao = guarda(&PublicacaoTela::_popup_publicacao);
    acoes.popup_estado_publicado = guarda(&PublicacaoTela::_popup_estado_publicado);
    acoes.confirmar_mini = guarda(&PublicacaoTela::_confirmar_mini);
    // The two toggles take their record by value, so their signature doesn't fit the member
    // pointer that `guarda` accepts and they get lambdas of their own.
    acoes.toggle_disponivel = [eu](const json& e) {
        if (eu) eu->toggle_disponivel(e);
    };
    acoes.toggle_travado = [eu](const json& e) {
        if (eu) eu->toggle_travado(e);
    };
}

// ---- lab sync and badges ---------------------------------------------------------

void PublicacaoTela::armar_poll(int ms)
{
    // One chain of polls and periodic cycles per screen, however often the
    // entry routine runs (Sync button, visibility changes).
    comum::utils::after_cancel(job_poll_);
    comum::utils::after_cancel(job_periodico_);
    job_periodico_ = 0;
    QPointer<PublicacaoTela> eu(this);
    job_poll_ = comum::utils::after(tela_, ms, [eu] {
        if (!eu) return;
        // Cleared before the check runs: the check arms a timer again, which starts by cancelling
        // `job_poll_`, and the id held here has already fired.
        eu->job_poll_ = 0;
        eu->verificar_resultado_sync();
    });
}

void PublicacaoTela::armar_periodico()
{
    // The poll and the periodic wait exclude each other: arming either one cancels both, so at
    // most one timer of the chain is pending. The wait is 300000 ms, five minutes.
    comum::utils::after_cancel(job_poll_);
    comum::utils::after_cancel(job_periodico_);
    job_poll_ = 0;
    QPointer<PublicacaoTela> eu(this);
    job_periodico_ = comum::utils::after(tela_, 300000, [eu] {
        if (!eu) return;
        eu->job_periodico_ = 0;
        eu->_disparar_sync_periodico();
    });
}

void PublicacaoTela::iniciar_sync_e_badges()
{
    const auto svc = servicos();
    // Read before a new sync is asked for, so the banner below announces what an earlier sync
    // brought. The new one is announced through the poll.
    const auto previo = svc.obter_resultado();
    const std::string amb = tela_->ambiente;
    const json v = vinculo();
    bool pediu = false;
    // Only these two environments sync with the lab, and only when there is a group. Otherwise
    // `pediu` stays false and no poll is armed.
    if (!grupo_de(v).empty() && (amb == "aula" || amb == "pesquisa")) {
        svc.sincronizar_em_background(grupo_de(v), amb, texto_de(v, "campus_id"));
        pediu = true;
    }
    if (previo && (previo->first > 0 || previo->second > 0)) {
        QPointer<PublicacaoTela> eu(this);
        const auto r = *previo;
        // The text is prepared now and shown 200 ms later, which leaves the costly font work
        // outside the turn in which the banner appears.
        preparar_banner_sync(r.first, r.second);
        comum::utils::after(tela_, 200, [eu, r] {
            if (eu) eu->exibir_banner_sync(r.first, r.second);
        });
    }
    if (pediu) armar_poll(3000);
    const std::string perfil = this->perfil();
    const std::string g = grupo();
    // No statuses are fetched for other profiles or without a group. They are still marked as
    // loaded, or the cards' publication buttons would wait for good.
    if ((perfil != "professor" && perfil != "pesquisador") || g.empty()) {
        if (_marcar_status_carregado()) tela_->redesenhar_em_turnos();
        return;
    }
    // Each fetch takes the next number, and its answer carries it back. If fetch 2 answers before
    // fetch 1, then 2 is applied and the late 1 is dropped in `_aplicar_badges`.
    const unsigned long long seq = ++seq_status_;
    // The function is copied out so that the worker needs neither `svc` nor this object. `eu` is
    // looked at only inside the callbacks given to `entregar`.
    auto buscar = svc.status_publicados;
    QPointer<PublicacaoTela> eu(this);
    comum::em_trabalhador("publicacao", [eu, buscar, g, amb, seq] {
        try {
            json mapa = buscar(g, amb);
            TelaExperimentos::log_diagnostico("_buscar: status_publicados ok (" + std::to_string(mapa.size()) +
                                              " itens)");
            comum::entregar(eu, [eu, mapa = std::move(mapa), seq] {
                if (eu) eu->_aplicar_badges(mapa, seq);
            });
        } catch (const std::exception& e) {
            TelaExperimentos::log_diagnostico(std::string("_buscar: status_publicados FALHOU (") + typeid(e).name() +
                                              ": " + e.what() + "); libera os botoes em modo degradado");
            // A failed fetch still has to report back, because the buttons stay waiting until the
            // status is marked as loaded.
            comum::entregar(eu, [eu, seq] {
                if (eu) eu->_liberar_botoes_sem_status(seq);
            });
        } catch (...) {
            TelaExperimentos::log_diagnostico(
                "_buscar: status_publicados FALHOU (?: ?); libera os botoes em modo degradado");
            comum::entregar(eu, [eu, seq] {
                if (eu) eu->_liberar_botoes_sem_status(seq);
            });
        }
    });
}

// True at most once: on the first call, and only if the list was already drawn with its buttons
// waiting. If it wasn't drawn yet, the first drawing finds the flag set and needs no second pass.
bool PublicacaoTela::_marcar_status_carregado()
{
    if (_status_pub_carregado) return false;
    _status_pub_carregado = true;
    return tela_->lista_desenhada();
}

// The status map is left as it was. Once the statuses have been marked as loaded, a later failure
// changes nothing on screen.
void PublicacaoTela::_liberar_botoes_sem_status(unsigned long long /*seq*/)
{
    if (_marcar_status_carregado()) tela_->redesenhar_em_turnos();
}

void PublicacaoTela::_aplicar_badges(const json& mapa, unsigned long long seq)
{
    // An answer older than one already applied would put back a state the
    // user has since changed (a fetch from before a visibility change).
    if (seq < seq_status_aplicado_) return;
    seq_status_aplicado_ = seq;
    // The answer replaces the whole map, so an experiment missing from it loses its status. An
    // answer that isn't an object counts as empty.
    std::map<std::string, json> novo;
    if (mapa.is_object())
        for (auto it = mapa.begin(); it != mapa.end(); ++it) novo[it.key()] = it.value();
    const auto antigo = std::move(_status_pub);
    _status_pub = novo;
    // On the first answer over a drawn list the comparison is skipped: even an empty map must
    // redraw, to release the waiting buttons.
    const bool primeiro = _marcar_status_carregado();
    // Equal sizes plus every new id found among the old ones means the same set of ids. Going from
    // {a, b} to {a, c} keeps the size, but c isn't found, so the list is redrawn.
    if (!primeiro && antigo.size() == novo.size()) {
        bool igual = true;
        for (const auto& [id, reg] : novo) {
            const auto it = antigo.find(id);
            // The card's visibility on this campus is drawn from `oculto_campi`:
            // a campus hidden elsewhere changes no stamp, and must still redraw.
            const auto ocultos = [](const json& r) { return r.is_object() ? r.value("oculto_campi", json()) : json(); };
            if (it == antigo.end() || texto_de(it->second, "srv_status") != texto_de(reg, "srv_status") ||
                texto_de(it->second, "publicado_em") != texto_de(reg, "publicado_em") ||
                texto_de(it->second, "status_em") != texto_de(reg, "status_em") ||
                ocultos(it->second) != ocultos(reg)) {
                igual = false;
                break;
            }
        }
        if (igual) {
            TelaExperimentos::log_diagnostico("_aplicar_badges: sem mudanca, nao rebuilda");
            return;
        }
    }
    TelaExperimentos::log_diagnostico("_aplicar_badges: status mudou, render#2");
    tela_->redesenhar_em_turnos();
}

QString PublicacaoTela::_texto_banner_sync(int novos, int atualizados) const
{
    // Only counts other than zero get a part. With 2 new and 1 updated, the plural key for new and
    // the singular key for updated are joined by a comma.
    std::vector<std::string> partes;
    if (novos != 0)
        partes.push_back(
            t(novos > 1 ? "experimentos.sync_novo_plural" : "experimentos.sync_novo_singular", {{"n", novos}}));
    if (atualizados != 0)
        partes.push_back(
            t(atualizados > 1 ? "experimentos.sync_atualizado_plural" : "experimentos.sync_atualizado_singular",
              {{"n", atualizados}}));
    std::string lista;
    for (size_t i = 0; i < partes.size(); ++i) lista += (i ? ", " : "") + partes[i];
    return tq("experimentos.sync_banner_recebido", {{"lista", lista}});
}

void PublicacaoTela::preparar_banner_sync(int novos, int atualizados)
{
    tela_->preparar_banner_sync(_texto_banner_sync(novos, atualizados));
}

void PublicacaoTela::exibir_banner_sync(int novos, int atualizados)
{
    tela_->mostrar_banner_sync(_texto_banner_sync(novos, atualizados));
    // Captures nothing, so it can be copied into the worker. Records without a string id are left
    // out of the set.
    const auto ids_de = [](const ger::Lista& lista) {
        std::set<std::string> ids;
        // The ids are the same in the stored form: no record is converted for them.
        for (std::size_t i = 0; i < lista.size(); ++i) {
            const auto& e = lista.como_guardado(i);
            if (e.contains("id") && e["id"].is_string()) ids.insert(e["id"].get<std::string>());
        }
        return ids;
    };
    // Never throws: a failed write only means the next visit announces again.
    // The ids and their file are made on a worker, from the listing held
    // ready when there is one (after a sync that wrote the store, converting
    // it takes long): with thousands of experiments the set and the write
    // held the interface thread over a frame as the banner came in.
    // Nobody waits on it: it runs at the lowest share and only from two turns
    // on, after the paint that shows the banner (the list moved down repaints
    // whole). Started at once, on a busy core, it took that paint's core and
    // doubled it, at any share.
    const std::string amb = tela_->ambiente;
    // Created here, in the interface's turn, and shared with the worker, which blocks on it before
    // doing any work.
    auto largada = interno::largada_em_dois_turnos(tela_);
    comum::em_fundo(
        tela_, "experimentos_ids",
        [amb, ids_de, pronta = ger::listagem_guardada(amb, false), largada] {
            base::baixar_prioridade_thread_atual(base::NICE_SEM_PRESSA);
            largada->esperar();
            // `pronta` was taken when the job was created. When it is null the listing is read
            // here, on the worker, and not on the interface thread.
            TelaExperimentos::salvar_ids_conhecidos_fn(amb, ids_de(pronta ? *pronta : ger::listar(amb)));
            return true;
        },
        [](bool) {});
}

void PublicacaoTela::verificar_resultado_sync()
{
    const auto r = servicos().obter_resultado();
    // No result yet means the sync is still running, so it looks again in 1.5 seconds. A result of
    // 0 and 0 ends the polling too, just without redraw or banner.
    if (!r) {
        armar_poll(1500);
        return;
    }
    // Armed before the banner, so nothing the banner does can end the chain.
    armar_periodico();
    if (r->first > 0 || r->second > 0) {
        tela_->redesenhar_em_turnos();  // what the banner announces is on the list too
        exibir_banner_sync(r->first, r->second);
    }
}

void PublicacaoTela::_disparar_sync_periodico()
{
    const json v = vinculo();
    const std::string g = grupo_de(v);
    const std::string amb = tela_->ambiente;
    // Returning here arms no timer, so the periodic chain ends. It starts again when
    // `iniciar_sync_e_badges` or the Sync button finds a group.
    if (g.empty() || (amb != "aula" && amb != "pesquisa")) return;
    servicos().sincronizar_em_background(g, amb, texto_de(v, "campus_id"));
    armar_poll(1500);
}

void PublicacaoTela::sync_manual()
{
    // The button is disabled for a fixed 4 seconds, whatever the sync does. After that the entry
    // routine runs again, which refreshes the badges and asks for another sync.
    QPushButton* b = tela_->botao_sync();
    b->setText(QStringLiteral("\u23F3 ") + tq("experimentos.sincronizando"));
    // The bar's buttons have a fixed size; the running label must fit too.
    b->setFixedWidth(std::max(b->width(), QFontMetrics(b->font()).horizontalAdvance(b->text()) + 24));
    b->setEnabled(false);
    _disparar_sync_periodico();
    QPointer<PublicacaoTela> eu(this);
    comum::utils::after(tela_, 4000, [eu] {
        if (!eu) return;
        // The button is asked for again instead of capturing `b`, so nothing depends on the old
        // pointer still being good four seconds later.
        eu->tela_->botao_sync()->setText(QStringLiteral("\U0001F504 ") + tq("experimentos.sincronizar"));
        eu->tela_->botao_sync()->setEnabled(true);
        eu->iniciar_sync_e_badges();
    });
}

// ---- one experiment's status ----------------------------------------------------------

void PublicacaoTela::_atualizar_status_um(const std::string& exp_id)
{
    const std::string g = grupo();
    // Without a group there is no server status to ask for, but the card is still redrawn, so
    // local changes show.
    if (g.empty()) {
        tela_->atualizar_card(exp_id);
        return;
    }
    auto buscar = servicos().status_de_experimento;
    const std::string amb = tela_->ambiente;
    QPointer<PublicacaoTela> eu(this);
    comum::em_trabalhador("publicacao", [eu, buscar, g, amb, exp_id] {
        json st;
        try {
            st = buscar(g, amb, exp_id);
        } catch (...) {
            return;  // the card keeps its previous state
        }
        comum::entregar(eu, [eu, exp_id, st] {
            if (eu) eu->_aplicar_status_um(exp_id, st);
        });
    });
}

void PublicacaoTela::_aplicar_status_um(const std::string& exp_id, const json& status)
{
    // Null or an empty object means the experiment has no publication, so its entry is removed
    // instead of being stored empty.
    if (status.is_null() || (status.is_object() && status.empty()))
        _status_pub.erase(exp_id);
    else
        _status_pub[exp_id] = status;
    tela_->atualizar_card(exp_id);
}

void PublicacaoTela::sync_status_servidor(const std::string& exp_id, const std::string& novo_status)
{
    const std::string g = grupo();
    // Both the group and the id are needed to address the index entry. Without either, nothing is
    // sent.
    if (g.empty() || exp_id.empty()) return;
    auto enviar = servicos().atualizar_status_index;
    publicacao::enviar_ao_indice([enviar, exp_id, g, novo_status] { enviar(exp_id, g, novo_status); });
}

// ---- visibility and lock --------------------------------------------------------------

void PublicacaoTela::atualizar_botao_disp(const std::string& id, bool visivel, bool publicado)
{
    // Visible takes the success colour, hidden but published the send colour, and hidden and
    // unpublished the light one. The hover colour follows the same three cases.
    const char* fg = visivel ? cor::sucesso : (publicado ? cor::salvar_enviar : cor::botao_claro);
    const char* hover = visivel ? cor::sucesso_escuro
                                : (publicado ? cor::salvar_enviar_escuro : cor::botao_claro_hover);
    // Updating the one button is the cheap path. When the list reports that it couldn't, the whole
    // list is redrawn so the new state still shows.
    if (!tela_->lista()->atualizar_botao(id, "disp", ex::_texto_visibilidade(visivel, tela_->ambiente), std::string(fg),
                                         std::string(hover)))
        tela_->renderizar_lista();
}

void PublicacaoTela::toggle_disponivel(json exp)
{
    if (!pode_alterar(exp)) return;
    // The new value is the opposite of what the store holds, not of what the card showed. A stale
    // card could otherwise write back the state already stored.
    exp = registro_atual(exp);
    const std::string id = texto_de(exp, "id");
    // A missing or non-boolean `disponivel` counts as visible, so the first toggle of such a
    // record hides it, and a published one goes to the index as "ativo_oculto".
    const bool atual = !exp.contains("disponivel") || !exp["disponivel"].is_boolean() || exp["disponivel"].get<bool>();
    const bool novo = !atual;
    exp["disponivel"] = novo;
    ger::set_disponivel(tela_->ambiente, id, novo);
    const auto it = _status_pub.find(id);
    // Entries from the bulk fetch are stored as they come and may be empty, so finding the id
    // isn't enough to call the experiment published.
    const bool publicado = it != _status_pub.end() && !it->second.empty();
    const std::string g = grupo();
    if (publicado && !g.empty()) {
        auto enviar = servicos().atualizar_status_index;
        publicacao::enviar_ao_indice([enviar, id, g, novo] { enviar(id, g, novo ? "ativo_visivel" : "ativo_oculto"); });
    }
    atualizar_botao_disp(id, novo, publicado);
}

void PublicacaoTela::toggle_travado(json exp)
{
    // The button is on the Responsible Professor's cards only; the action
    // checks for itself all the same.
    if (!tela_->eh_responsavel()) return;
    exp = registro_atual(exp);
    const std::string id = texto_de(exp, "id");
    // The default is the reverse of visibility: without a boolean `travado` the record is
    // unlocked, and the first toggle locks it.
    const bool novo = !(exp.contains("travado") && exp["travado"].is_boolean() && exp["travado"].get<bool>());
    exp["travado"] = novo;
    const std::string g = grupo();
    ger::set_travado(tela_->ambiente, id, novo);
    // Unlike visibility, the lock goes to the index whenever there is a group, without looking at
    // the publication status.
    if (!g.empty()) {
        auto enviar = servicos().atualizar_travado_index;
        publicacao::enviar_ao_indice([enviar, id, g, novo] { enviar(id, g, novo); });
    }
    const auto est = ex::_estilo_btn_travado(novo);
    if (!tela_->lista()->atualizar_botao(id, "travar", est.text, est.fg_color, est.hover_color))
        tela_->renderizar_lista();
}

// ---- backdrop ------------------------------------------------------------------------------

QVBoxLayout* PublicacaoTela::nova_sobreposicao(int card_w, bool fecha_ao_clicar)
{
    // One overlay at a time: opening a dialog closes the one before it, so `sobreposicao_` always
    // refers to the newest. The caller fills the returned empty layout, which belongs to the card.
    fechar_sobreposicao();
    QPointer<PublicacaoTela> eu(this);
    auto* fundo = new pi::Fundo(tela_, fecha_ao_clicar ? std::function<void()>([eu] {
                                    if (eu) eu->fechar_sobreposicao();
                                })
                                                       : std::function<void()>());
    auto* grade = new QGridLayout(fundo);
    auto* card = new QFrame(fundo);
    card->setObjectName(QStringLiteral("card_pub"));
    // Without this, a press on the card would travel up to the backdrop and close the dialog as if
    // it had landed outside.
    card->setAttribute(Qt::WA_NoMousePropagation);
    card->setFixedWidth(card_w);
    card->setStyleSheet(QStringLiteral("#card_pub{background:%1;border:1px solid %2;border-radius:16px;}")
                            .arg(pi::css(cor::fundo_painel), pi::css(cor::borda_discreta)));
    grade->addWidget(card, 0, 0, Qt::AlignCenter);
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    fundo->show();
    fundo->raise();
    sobreposicao_ = fundo;
    // Registers the same closing step that a click outside uses, guarded because the registration
    // may outlive this object.
    comum::sobrepostos::abrir(fundo, [eu] {
        if (eu) eu->fechar_sobreposicao();
    });
    return lay;
}

void PublicacaoTela::fechar_sobreposicao()
{
    if (sobreposicao_) {
        sobreposicao_->setProperty("vt_fechado", true);
        sobreposicao_->hide();
        // Deletion is deferred because this can run from inside the backdrop's own mouse handler,
        // where deleting at once would destroy the widget while its code is still running. Hiding
        // it first makes it vanish immediately.
        sobreposicao_->deleteLater();
    }
    // Cleared now and not left to the QPointer, which would go null only when the deferred
    // deletion happens. Until then `sobreposicao()` would still report an open dialog.
    sobreposicao_ = nullptr;
}

}  // namespace veltramond::telas::experimentos

#include "moc_publicacao_tela.cpp"
