#include "telas/experimentos/tela_experimentos.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include <unistd.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QFontMetrics>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPen>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/_base.h"
#include "base/de_lado.h"
#include "base/prioridade_thread.h"
#include "dados/gerenciador.h"
#include "base/io_atomico.h"
#include "base/log_arquivo.h"
#include "base/cores.h"
#include "telas/experimentos/publicacao_tela.h"
#include "base/i18n.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/pergunta.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/em_fundo.h"
#include "base/json_entrada.h"
#include "atualizacao/pacotes.h"
#include "atualizacao/verificar.h"
#include "instituicao/responsavel_cache.h"
#include "sync/sincronizador.h"
#include "telas/experimentos/arquivos_exp.h"
#include "telas/experimentos/tela_experimentos_interno.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::experimentos {

namespace ex = experimentos;
namespace ger = dados::gerenciador;
using base::i18n::t;
using base::i18n::tq;
using json = nlohmann::ordered_json;

using comum::estilo::hex;
using interno::q;

namespace {

// The screen that receives the lab sync's completion; a screen being torn
// down clears the slot only while it is still its own.
QPointer<TelaExperimentos> g_tela_sync;

// The store read on a worker below the interface thread's share: on one
// busy core the read at the same share halved the thread's turns, and the
// screen's first paint, made as the read runs, went over a frame. The
// reader's own helper threads start from this share.
ger::Lista ler_lista_cedendo(const std::function<ger::Lista(const std::string&, bool)>& ler, const std::string& amb,
                             bool lixeira)
{
    base::baixar_prioridade_thread_atual();
    return ler(amb, lixeira);
}

}  // namespace

std::function<void(comum::AppTelas*)> TelaExperimentos::abrir_analisador_fn;
std::function<void(comum::AppTelas*, const std::string&)> TelaExperimentos::aviso_sync_fn;
std::function<void(TelaExperimentos*)> TelaExperimentos::importar_imagens_fn;

TelaExperimentos::TelaExperimentos(comum::AppTelas* app_, const json& /*kwargs*/) : QFrame(app_), app(app_)
{
    setObjectName(QStringLiteral("TelaExperimentos"));
    setStyleSheet(QStringLiteral("#TelaExperimentos{background:%1;}").arg(css(cor::fundo_janela)));
    ambiente = app->ambiente("aula");
    // The publication side first: the Responsible Professor's banner below
    // already asks it for the pending count.
    _pub = new PublicacaoTela(this);
    const int sh = app->sh() > 0 ? app->sh() : 768;
    _sh = sh;
    _font_item = std::max(14, sh / 58);
    _font_botao = std::max(13, sh / 62);
    _btn_h = std::max(36, sh / 24);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    _montar_cabecalho(raiz);
    _eh_responsavel = app->eh_responsavel();
    _agendar_aviso_sync();
    _montar_banner_responsavel(raiz);
    _montar_banners_ocultos(raiz);
    _montar_area_da_lista(raiz);
    _montar_barra(raiz);
    _ligar_barra();
    _ouvir_sync();
    log_diagnostico("__init__: antes de _iniciar_sync_e_badges");
    iniciar_sync_e_badges();
    log_diagnostico("__init__: depois de _iniciar_sync_e_badges");
    // The cards come after the screen's first paint, a turn of the event
    // loop later: building the screen and a thousand cards in one turn held
    // the interface thread for more than a frame, and a list drawn in the
    // same pass as that paint, even a short one, went over a frame with it.
    _render_feito = true;  // what asks for a redraw from now on is drawn, once the opening ends
    _apos_a_pintura([this] { _comecar_desenho(); });
    carregar_mini_status();

    _agendar_verificacoes();
    _ligar_escape();
    log_diagnostico("__init__: FIM (thread principal liberada ao mainloop)");
}

void TelaExperimentos::_ouvir_sync()
{
    // The lab sync keeps one completion callback: this screen's, until the
    // next screen registers its own. The callback only posts to this thread.
    g_tela_sync = this;
    QPointer<TelaExperimentos> eu(this);
    sync::sincronizador::registrar_callback([eu](int novos, int atualizados) {
        comum::entregar(eu, [eu, novos, atualizados] { eu->_on_sync_concluido(novos, atualizados); });
    });
}

void TelaExperimentos::_agendar_verificacoes()
{
    QPointer<TelaExperimentos> eu(this);
    // The checks answer on their worker threads: the answer is only handed
    // to this thread, where the screen's existence is tested.
    comum::utils::after(this, 2000, [eu] {
        if (!eu) return;
        atualizacao::verificar::verificar_async([eu](const atualizacao::verificar::Registro& info) {
            const bool nova = info != nullptr && !info->empty();
            comum::entregar(eu, [eu, nova] { eu->_on_resultado_update(nova); });
        });
    });
    comum::utils::after(this, 3500, [eu] {
        if (!eu) return;
        atualizacao::pacotes::verificar_async(
            [eu](const std::vector<json>& pacotes) {
                comum::entregar(eu, [eu, pacotes] { eu->_on_resultado_pacotes(pacotes); });
            },
            eu->ambiente);
    });
    comum::utils::after(this, 3000, [eu] {
        if (eu) eu->verificar_resultado_sync();
    });
}

void TelaExperimentos::_ligar_escape()
{
    QPointer<TelaExperimentos> eu(this);
    // Escape acts only while this screen is the one in view: a later screen
    // that binds nothing must not reach a screen that is gone or hidden.
    // The boxes open over it (the Options menu, Duplicate, the publication
    // cards) take Escape first, through the window.
    app->bind_escape([eu] {
        if (!eu || eu->app->frame_atual() != eu.data() || !eu->isVisible()) return;
        // A button armed for its second click is the top layer: Escape disarms it first.
        if (eu->_pub && eu->_pub->cancelar_confirmacao_pendente()) return;
        eu->_voltar();
    });
}

TelaExperimentos::~TelaExperimentos()
{
    if (g_tela_sync.data() == this) sync::sincronizador::remover_callback();
    _fechar_popover_duplicar();
    if (_bind_fora_opcoes) delete _bind_fora_opcoes.data();
    // What the cards shown point into, and their ids, are freed on a worker
    // (the cards themselves go with the list): leaving a screen of thousands
    // held this thread for over a frame.
    if (_lista_mostrada || !_ids_render.empty())
        interno::descartar_em_segundo_plano([a = std::move(_lista_mostrada), i = std::move(_ids_render)]() mutable {
            i.clear();
            a.reset();
        });
}

void TelaExperimentos::log_diagnostico(const std::string& msg) noexcept { interno::registrar("DIAG", msg); }

void TelaExperimentos::_voltar()
{
    if (_modo_pendencias) {
        toggle_pendencias();
        return;
    }
    if (_modo_lixeira) {
        _toggle_lixeira();
        return;
    }
    app->navegar("perfil");
}

void TelaExperimentos::_rolar_topo()
{
    QScrollBar* sb = _modo_pendencias ? scroll->verticalScrollBar() : _lista->_vista()->verticalScrollBar();
    if (sb != nullptr) sb->setValue(sb->minimum());
}

ex::SpecCard TelaExperimentos::_spec_card(const json& exp, int numero)
{
    return _spec_card(std::make_shared<const json>(exp), numero);
}

ex::SpecCard TelaExperimentos::_spec_card(std::shared_ptr<const json> exp, int numero)
{
    return ex::_spec_card(std::move(exp), numero, _contexto_card(), _acoes_card());
}

ex::ContextoCard TelaExperimentos::_contexto_card()
{
    ex::ContextoCard ctx;
    ctx.ambiente = ambiente;
    ctx.perfil = app->perfil();
    ctx.modo_lixeira = _modo_lixeira;
    ctx.eh_responsavel = _eh_responsavel;
    ctx.status_pub_carregado = _pub->status_pub_carregado();
    ctx.status_pub = &_pub->status_pub();
    ctx.resumo_expandido = &_resumo_expandido;
    ctx.mini_disponiveis = &_pub->mini_disponiveis();
    if (const auto v = app->vinculo(); v && v->is_object()) ctx.vinculo = *v;
    return ctx;
}

ex::AcoesCard TelaExperimentos::_acoes_card()
{
    QPointer<TelaExperimentos> eu(this);
    auto guarda_exp = [eu](void (TelaExperimentos::*m)(const json&)) {
        return [eu, m](const json& e) {
            if (eu) (eu.data()->*m)(e);
        };
    };
    auto guarda_id = [eu](void (TelaExperimentos::*m)(const std::string&)) {
        return [eu, m](const std::string& id) {
            if (eu) (eu.data()->*m)(id);
        };
    };
    ex::AcoesCard acoes;
    acoes.editar = [eu](const json& e) {
        if (eu) eu->app->navegar("editor", {{"experimento", e}});
    };
    acoes.pre_teste = guarda_exp(&TelaExperimentos::_pre_teste);
    acoes.duplicar = guarda_exp(&TelaExperimentos::_duplicar);
    acoes.exportar = guarda_exp(&TelaExperimentos::_exportar);
    acoes.excluir = guarda_id(&TelaExperimentos::_excluir);
    acoes.restaurar = guarda_id(&TelaExperimentos::_restaurar);
    acoes.excluir_permanente = guarda_id(&TelaExperimentos::_excluir_permanente);
    acoes.toggle_resumo = guarda_id(&TelaExperimentos::_toggle_resumo);
    // Publish, the popups, visibility, lock and Send to Mini.
    if (_pub) _pub->ligar_acoes(acoes);
    return acoes;
}

std::function<ger::Lista(const std::string&, bool)> TelaExperimentos::ler_lista_fn =
    [](const std::string& amb, bool lixeira) { return lixeira ? ger::listar_lixeira(amb) : ger::listar(amb); };

void TelaExperimentos::_proximo_turno(std::function<void()> f)
{
    // A timer of its own, not the window's clock. Due a millisecond on, so
    // that the timers, input and paints already waiting run first: a timer
    // due at once may run in the same pass as the step that armed it.
    auto* t = new QTimer(this);
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    connect(t, &QTimer::timeout, this, [t, f = std::move(f)] {
        t->deleteLater();
        f();
    });
    t->start(1);
}

void TelaExperimentos::_apos_a_pintura(std::function<void()> f)
{
    _apos_pintura = std::move(f);
    QTimer::singleShot(espera_pela_primeira_pintura_ms, this, [this] { _soltar_apos_a_pintura(); });
}

void TelaExperimentos::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    // The window is still painting the rest of the screen: a call posted
    // now runs once the whole paint is over. A timer due now would run in
    // the same pass as the paint, with nothing else let through between.
    if (_apos_pintura)
        QMetaObject::invokeMethod(
            this, [this] { _soltar_apos_a_pintura(); }, Qt::QueuedConnection);
}

void TelaExperimentos::_soltar_apos_a_pintura()
{
    if (!_apos_pintura) return;
    _proximo_turno(std::exchange(_apos_pintura, {}));
}

std::optional<ger::Lista> TelaExperimentos::_listagem_imediata(bool lixeira)
{
    std::optional<ger::Lista> pronta = ger::listagem_guardada(ambiente, lixeira);
    if (!pronta) {
        std::error_code ec;
        const auto tamanho = std::filesystem::file_size(ger::_caminho(ambiente, lixeira), ec);
        if (ec || tamanho < limite_leitura_direta) pronta = ler_lista_fn(ambiente, lixeira);
    }
    return pronta;
}

void TelaExperimentos::_comecar_desenho()
{
    if (_modo_pendencias) {
        _carga.sem_lista();
        renderizar_lista();
        return;
    }
    const bool lixeira = _modo_lixeira;
    std::optional<ger::Lista> pronta = _listagem_imediata(lixeira);
    const bool abertura = _carga.carregando();
    _carga.comecar(pronta.has_value());
    if (pronta) {
        _montar_em_turnos(*pronta);
        return;
    }
    // The screen answers while the store is read. At the opening the list
    // says it is coming; a redraw keeps the cards shown until it replaces them.
    if (abertura) {
        scroll->hide();
        _lista->show();
        _lista->repopular({}, t("comum.carregando"));
    }
    QPointer<TelaExperimentos> eu(this);
    comum::em_fundo(
        this, "experimentos_lista",
        [ler = ler_lista_fn, amb = ambiente, lixeira] { return ler_lista_cedendo(ler, amb, lixeira); },
        [eu, g = _carga.geracao(), lixeira](ger::Lista lista) {
            // Asked for meanwhile (a sync, another view): drawn from the store as it is now.
            const auto passo = eu->_carga.lida(g, eu->_modo_lixeira != lixeira || eu->_modo_pendencias);
            if (passo == CargaDaLista::Passo::Montar)
                eu->_montar_em_turnos(lista);
            else
                eu->_seguir(passo);
        },
        [eu, g = _carga.geracao()] { eu->_seguir(eu->_carga.falhou(g)); });
}

void TelaExperimentos::_montar_em_turnos(const ger::Lista& listagem)
{
    _montagem = std::make_unique<Montagem>(_preparar(listagem));
    // A long list starts its slices a turn later: this turn often comes right
    // after the screen's first paint, and the two together went over a frame.
    if (_montagem->lista->size() > cards_de_turno_proprio) {
        _proximo_turno([this, g = _carga.geracao()] {
            if (g == _carga.geracao()) _passo_montagem();
        });
        return;
    }
    _passo_montagem();
}

void TelaExperimentos::_passo_montagem()
{
    if (!_montagem) return;
    // The cards' texts a slice per turn: a thousand of them in one go took
    // longer than a frame.
    QElapsedTimer fatia;
    fatia.start();
    bool trabalhou = false;
    while (!_montagem->completa()) {
        _avancar(*_montagem);
        trabalhou = true;
        if (fatia.nsecsElapsed() >= fatia_montagem_ns) break;
    }
    // After most of a slice, thousands of cards go to the list in a turn of
    // their own: the two together held the interface thread over a frame. A
    // short list costs the list next to nothing and is shown in this turn, as
    // whoever asked for it (a sync that just announced what it brought) expects.
    if (!_montagem->completa() || (trabalhou && fatia.nsecsElapsed() >= fatia_montagem_ns / 2 &&
                                   _montagem->specs.size() > cards_de_turno_proprio)) {
        _proximo_turno([this, g = _carga.geracao()] {
            if (g == _carga.geracao()) _passo_montagem();
        });
        return;
    }
    const std::unique_ptr<Montagem> m = std::move(_montagem);
    const bool abertura = _carga.carregando();
    const auto passo = _carga.montagem_completa(_modo_pendencias || m->lixeira != _modo_lixeira);
    if (passo == CargaDaLista::Passo::Concluir)
        _concluir(std::move(*m), abertura);
    else
        _seguir(passo);
}

void TelaExperimentos::renderizar_lista() { _seguir(_carga.pedir_direto()); }

void TelaExperimentos::_desenhar_ja()
{
    // A staged drawing dropped for this one leaves its cards made so far.
    _montagem.reset();
    if (_modo_pendencias) {
        interno::registrar("INFO", "_renderizar_lista ambiente=" + ambiente);
        _lista->hide();
        scroll->show();
        lbl_titulo->setText(tq("experimentos.pendencias_titulo"));
        btn_lixeira->hide();
        _btn_limpar_lixeira->hide();
        if (_pub) _pub->desenhar_pendencias();
        return;
    }
    Montagem m = _preparar(_modo_lixeira ? ger::listar_lixeira(ambiente) : ger::listar(ambiente));
    while (!m.completa()) _avancar(m);
    _concluir(std::move(m), false);
}

void TelaExperimentos::redesenhar_em_turnos() { _seguir(_carga.pedir_em_turnos()); }

void TelaExperimentos::_seguir(CargaDaLista::Passo passo)
{
    using P = CargaDaLista::Passo;
    if (passo == P::DesenharJa)
        _desenhar_ja();
    else if (passo == P::Recomecar)
        _comecar_desenho();
}

TelaExperimentos::Montagem TelaExperimentos::_preparar(const ger::Lista& listagem)
{
    Montagem m;
    m.lixeira = _modo_lixeira;
    // The store's snapshot is shared, never copied: each card points into it
    // and keeps it alive while its buttons exist.
    m.lista = std::make_shared<const ger::Lista>(listagem);
    // The trash keeps the file's order.
    if (m.lixeira) {
        m.itens.resize(m.lista->size());
        for (std::size_t i = 0; i < m.itens.size(); ++i) m.itens[i] = i;
        m.ordenada = true;
    } else {
        m.chaves.reserve(m.lista->size());
    }
    // What every card shares is made once, not once per card.
    m.ctx = _contexto_card();
    m.acoes = _acoes_card();
    return m;
}

void TelaExperimentos::_avancar(Montagem& m)
{
    if (m.ordenada) {
        _montar_card(m);
        return;
    }
    if (m.chaves.size() < m.lista->size()) {
        const std::size_t i = m.chaves.size();
        m.chaves.emplace_back(ex::chave_de_ordem(m.lista->como_guardado(i)), i);
        return;
    }
    m.itens = ex::ordem_das_chaves(std::move(m.chaves));
    m.chaves = {};
    m.ordenada = true;
    m.specs.reserve(m.itens.size());
}

void TelaExperimentos::_montar_card(Montagem& m)
{
    const std::size_t i = m.specs.size();
    m.specs.push_back(ex::_spec_card(m.lista, m.itens[i], m.lixeira ? 0 : static_cast<int>(i) + 1, m.ctx, m.acoes));
    _lista->medir(m.medidas, m.specs.back());
    const json* e = &m.lista->como_guardado(m.itens[i]);
    if (auto id = e->find("id"); id != e->end() && id->is_string() && !id->get_ref<const std::string&>().empty())
        if (m.ids.insert(id->get<std::string>()).second && _carga.novidades() == CargaDaLista::Novidades::PorContar)
            m.ids_na_ordem.push_back(id->get<std::string>());
}

void TelaExperimentos::_concluir(Montagem&& m, bool abertura)
{
    interno::registrar("INFO", "_renderizar_lista ambiente=" + ambiente);
    scroll->hide();
    _lista->show();
    if (m.lixeira) {
        lbl_titulo->setText(tq(ambiente == "aula" ? "experimentos.lixeira_aula" : "experimentos.lixeira_pesquisa"));
        btn_lixeira->hide();
        _btn_limpar_lixeira->setVisible(!m.itens.empty());
    } else {
        lbl_titulo->setText(tq(ambiente == "aula" ? "experimentos.titulo_aula" : "experimentos.titulo_pesquisa"));
        btn_lixeira->show();
        _btn_limpar_lixeira->hide();
    }
    std::set<std::string> ids_velhos = std::exchange(_ids_render, std::move(m.ids));
    if (_carga.novidades() == CargaDaLista::Novidades::PorContar) _ids_para_conhecidos = std::move(m.ids_na_ordem);
    std::shared_ptr<const ger::Lista> anterior = std::exchange(_lista_mostrada, m.lista);
    std::vector<ex::SpecCard> velhos = _lista->repopular(
        std::move(m.specs), t(m.lixeira ? "experimentos.lixeira_vazia" : "experimentos.vazio"), std::move(m.medidas));
    // The cards replaced and the listing they point into (which, when the
    // store no longer keeps it after a sync wrote it, is last held here) are
    // freed on a worker: a thousand of each took tens of milliseconds of this
    // thread.
    if (anterior || !velhos.empty() || !ids_velhos.empty())
        interno::descartar_em_segundo_plano(
            [a = std::move(anterior), v = std::move(velhos), i = std::move(ids_velhos)]() mutable {
                v.clear();
                i.clear();
                a.reset();
            });
    _render_feito = true;
    if (m.lixeira) return;
    // The opening's own bookkeeping waits for the next turn.
    if (abertura)
        _proximo_turno([this] { _fim_da_abertura(); });
    else
        _fim_da_abertura();
}

void TelaExperimentos::_fim_da_abertura()
{
    if (!_carga.contar_novidades()) return;
    // Experiments that arrived since the last visit (sync, import, copies);
    // those created here in this run are not news. The known-ids file is
    // read, compared and written on a worker: with thousands of experiments
    // that took longer than a frame of this thread. The ids go as a list
    // made with the cards: copying the set here took over a millisecond.
    // The worker starts its work two turns on, after the list's first paint:
    // on a busy core it took the core from that paint for milliseconds.
    auto largada = interno::largada_em_dois_turnos(this);
    comum::em_fundo(
        this, "experimentos_conhecidos",
        [ids = std::move(_ids_para_conhecidos), amb = ambiente, largada] {
            base::baixar_prioridade_thread_atual(base::NICE_SEM_PRESSA);
            largada->esperar();
            const std::set<std::string> agora(ids.begin(), ids.end());
            const std::set<std::string> conhecidos = _carregar_ids_conhecidos(amb);
            const std::set<std::string> criados = ger::obter_ids_criados_aqui();
            int n = 0;
            for (const auto& id : agora)
                if (!conhecidos.count(id) && !criados.count(id)) ++n;
            _salvar_ids_conhecidos(amb, agora);
            return n;
        },
        [eu = QPointer<TelaExperimentos>(this)](int n) {
            eu->_n_novos_construcao = n;
            eu->_carga.novidades_contadas();
            if (n > 0) {
                if (eu->_pub) eu->_pub->preparar_banner_sync(n, 0);
                comum::utils::after(eu, 500, [eu, n] {
                    if (eu) eu->exibir_banner_sync(n, 0);
                });
            }
        });
}

void TelaExperimentos::_toggle_resumo(const std::string& exp_id)
{
    _resumo_expandido[exp_id] = !_resumo_expandido[exp_id];
    renderizar_lista();
}

void TelaExperimentos::_toggle_lixeira()
{
    _modo_lixeira = !_modo_lixeira;
    renderizar_lista();
    _rolar_topo();
}

void TelaExperimentos::sync_status_servidor(const std::string& exp_id, const std::string& status)
{
    if (_pub) _pub->sync_status_servidor(exp_id, status);
}

void TelaExperimentos::_remover_row(const std::string& /*exp_id*/) { renderizar_lista(); }
void TelaExperimentos::atualizar_card(const std::string& /*exp_id*/) { renderizar_lista(); }

bool TelaExperimentos::_pode_alterar_id(const std::string& exp_id, bool na_lixeira)
{
    const auto lista = na_lixeira ? ger::listar_lixeira(ambiente) : ger::listar(ambiente);
    const std::size_t i = lista.posicao_do_id(exp_id);
    if (i < lista.size()) return ex::pode_alterar(lista[i], _eh_responsavel);
    return false;  // not (or no longer) there: nothing to do
}

void TelaExperimentos::_excluir(const std::string& exp_id)
{
    // The card hides Delete on a locked experiment; the rule holds here too.
    if (!_pode_alterar_id(exp_id, false)) {
        comum::utils::dialogo_info(app, tq("experimentos.travado_sem_permissao"));
        renderizar_lista();
        return;
    }
    ger::excluir(ambiente, exp_id);
    _remover_row(exp_id);
    sync_status_servidor(exp_id, "lixeira");
}

void TelaExperimentos::_restaurar(const std::string& exp_id)
{
    ger::restaurar(ambiente, exp_id);
    renderizar_lista();
    sync_status_servidor(exp_id, "ativo_oculto");
}

void TelaExperimentos::_excluir_permanente(const std::string& exp_id)
{
    if (!_pode_alterar_id(exp_id, true)) {
        comum::utils::dialogo_info(app, tq("experimentos.travado_sem_permissao"));
        renderizar_lista();
        return;
    }
    ger::excluir_permanente(ambiente, exp_id);
    renderizar_lista();
    sync_status_servidor(exp_id, "deletado");
}

void TelaExperimentos::_confirmar_limpar_lixeira()
{
    const auto itens = ger::listar_lixeira(ambiente);
    if (itens.empty()) return;
    const int n = static_cast<int>(itens.size());
    const int sh = _sh;
    const int sw = app->sw() > 0 ? app->sw() : 1366;
    const int w = std::max(340, sw / 5), h = std::max(170, sh / 7);
    QDialog* dlg = comum::utils::novo_dialogo(this, QStringLiteral("dlg_limpar_lixeira"),
                                              tq("experimentos.limpar_lixeira"), w, h, sw, sh);
    const int fs = std::max(12, sh / 68);
    // The question is longer than the fixed window is wide in some languages:
    // it wraps instead of losing its ends.
    const comum::pergunta::Botoes b = comum::pergunta::montar(
        dlg,
        {.margens = std::nullopt,
         .espaco = -1,
         .titulo = {.traduzido = tq(n > 1 ? "experimentos.excluir_lixeira_confirm_plural"
                                          : "experimentos.excluir_lixeira_confirm_singular",
                                    {{"n", std::to_string(n)}}),
                    .fonte = fs,
                    .quebra = true,
                    .estica = 1,
                    .lados = 20,
                    .nome = QStringLiteral("mensagem")},
         .folga_baixo = 16,
         .fonte_botao = fs,
         .altura_botao = std::max(32, sh / 26),
         .raio_botao = 8,
         .entre_botoes = 8,
         .sim_primeiro = true,
         .nao = {"comum.cancelar", std::max(90, w / 4), cor::botao, cor::botao_hover, "cancelar"},
         .sim = {"experimentos.excluir_tudo", std::max(120, w / 3), cor::perigo, cor::perigo_escuro, "excluir_tudo"}});
    QPushButton* tudo = b.sim;
    QPushButton* cancelar = b.nao;
    QPointer<TelaExperimentos> eu(this);
    connect(tudo, &QPushButton::clicked, dlg, [dlg, eu] {
        dlg->close();
        if (eu) eu->_limpar_lixeira();
    });
    connect(cancelar, &QPushButton::clicked, dlg, &QDialog::close);
    _dlg_limpar = dlg;
    comum::utils::modal_em(dlg, 150);
}

void TelaExperimentos::_limpar_lixeira()
{
    int mantidos = 0;
    for (const auto& e : ger::listar_lixeira(ambiente)) {
        const std::string id = e.contains("id") && e["id"].is_string() ? e["id"].get<std::string>() : "";
        // Locked experiments stay unless the Responsible Professor empties
        // the trash; only what was really deleted is reported.
        if (!ex::pode_alterar(e, _eh_responsavel)) {
            ++mantidos;
            continue;
        }
        ger::excluir_permanente(ambiente, id);
        sync_status_servidor(id, "deletado");
    }
    renderizar_lista();
    if (mantidos > 0)
        comum::utils::dialogo_info(app, tq(mantidos == 1 ? "experimentos.travados_mantidos_singular"
                                                         : "experimentos.travados_mantidos",
                                           {{"n", std::to_string(mantidos)}}));
}

std::set<std::string> TelaExperimentos::_carregar_ids_conhecidos(const std::string& ambiente) noexcept
{
    try {
        std::ifstream in(base::PASTA_LOCAL() / ("exp_conhecidos_" + ambiente + ".json"), std::ios::binary);
        if (!in) return {};
        std::stringstream ss;
        ss << in.rdbuf();
        const json arr = base::json_entrada::ler<json>(ss.str());
        std::set<std::string> ids;
        if (!arr.is_array()) return ids;
        for (const auto& e : arr)
            if (e.is_string()) ids.insert(e.get<std::string>());
        return ids;
    } catch (...) {
        return {};
    }
}

namespace {

// A known-ids file that is not a plain list of texts (damaged, or holding
// something else) is kept aside before it is rewritten: what it held would
// otherwise be lost, and the list it once was is the only record of what
// the user has already seen.
bool pode_substituir_ids_conhecidos(const std::filesystem::path& arquivo)
{
    std::error_code ec;
    if (std::filesystem::symlink_status(arquivo, ec).type() == std::filesystem::file_type::not_found) return true;
    bool integro = false;
    if (std::ifstream in{arquivo, std::ios::binary}) {
        std::stringstream ss;
        ss << in.rdbuf();
        const json arr = base::json_entrada::ler<json>(ss.str());
        integro = !in.bad() && arr.is_array() &&
                  std::all_of(arr.begin(), arr.end(), [](const json& e) { return e.is_string(); });
    }
    return integro || base::de_lado::por_de_lado(arquivo);
}

}  // namespace

std::function<void(const std::string&, const std::set<std::string>&)> TelaExperimentos::salvar_ids_conhecidos_fn =
    &TelaExperimentos::_salvar_ids_conhecidos;

void TelaExperimentos::_salvar_ids_conhecidos(const std::string& ambiente, const std::set<std::string>& ids) noexcept
{
    try {
        const auto pasta = base::PASTA_LOCAL();
        std::filesystem::create_directories(pasta);
        const auto arquivo = pasta / ("exp_conhecidos_" + ambiente + ".json");
        if (!pode_substituir_ids_conhecidos(arquivo)) return;
        // Compact, ", "-separated, non-ASCII escaped: the form other machines'
        // copies of this file were written in.
        std::string txt = "[";
        bool primeiro = true;
        for (const auto& id : ids) {
            if (!primeiro) txt += ", ";
            primeiro = false;
            txt += json(id).dump(-1, ' ', true);
        }
        txt += "]";
        base::io_atomico::escrever_atomico(arquivo, txt);
    } catch (...) {
    }
}

void TelaExperimentos::exibir_banner_sync(int n_novos, int n_atualizados)
{
    if (_pub) _pub->exibir_banner_sync(n_novos, n_atualizados);
}

}  // namespace veltramond::telas::experimentos

#include "moc_tela_experimentos.cpp"
