// The editor's phases (open, store back, add, move, remove), the
// confirmation balloon and the stimulus-selection overlay.

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "dados/reforco.h"
#include "base/cores.h"
#include "base/texto_erro.h"
#include "telas/galerias/modulo.h"
#include "telas/editor/tela_editor.h"
#include "telas/editor/tela_editor_modelo.h"
#include "telas/editor/tela_editor_pecas.h"
#include "telas/editor/tela_editor_ui.h"
#include "fases/registro.h"
#include "fases/validacao.h"
#include "fases/valores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::editor {

using base::i18n::t;
using base::i18n::tq;

namespace {

// Only pictures of the managed pool reach a phase: a path that leads
// elsewhere (a link, "..") would not travel with the experiment.
std::vector<std::string> dentro_do_acervo(const std::vector<std::string>& caminhos)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path raiz = fs::weakly_canonical(galerias::PASTA_FIGURAS(), ec);
    std::vector<std::string> r;
    for (const auto& c : caminhos) {
        const fs::path p = fs::weakly_canonical(fs::u8path(c), ec);
        if (ec) continue;
        const auto rel = p.lexically_relative(raiz);
        if (rel.empty() || *rel.begin() == "..") continue;
        r.push_back(c);
    }
    return r;
}

}  // namespace

// ---- what the phase widgets ask of the screen --------------------------------

MedidasEditor TelaEditor::medidas() const
{
    MedidasEditor m;
    m.sh = _sh;
    m.sw = _sw;
    m.font_label = _font_label;
    m.font_ajuda = _font_ajuda;
    m.entry_w = _entry_w;
    return m;
}

int TelaEditor::num_fases() const { return static_cast<int>(_dados_fases.size()); }

const json* TelaEditor::fase_em(int idx) const
{
    if (idx < 0 || idx >= num_fases()) return nullptr;
    return &_dados_fases[static_cast<std::size_t>(idx)];
}

FaseFrame* TelaEditor::frame_fase_atual() const { return _form_fase.data(); }

// ---- phases ---------------------------------------------------------------

void TelaEditor::_atualizar_lista_lateral() { _lista_fases->repopular(_dados_fases, _fase_selecionada); }

void TelaEditor::_salvar_fase_atual()
{
    // A form still being built would give its defaults for the parts not
    // built yet, and the tabs still show the phase opened before it.
    _concluir_fase();
    const int idx = _fase_selecionada;
    if (idx < 0 || idx >= static_cast<int>(_dados_fases.size())) return;
    if (!_form_fase) return;
    const json& anterior = _dados_fases[static_cast<std::size_t>(idx)];
    json novo = _form_fase->coletar();
    const std::string tipo = _var_tipo_entre->get();
    std::optional<std::string> texto;
    if (_galeria_entre) {
        try {
            texto = tipo == "Sem texto" ? std::string() : _galeria_entre->get_texto();
        } catch (...) {
            texto = std::nullopt;  // keeps the phase's previous text
        }
    } else if (_preview_entre && tipo == "Sem texto") {
        // The tab is built; its gallery only once a type with text asked for it.
        texto = std::string();
    }
    fases::completar_registro(novo, anterior, tipo, texto, _rc_atual());
    _dados_fases[static_cast<std::size_t>(idx)] = std::move(novo);
}

void TelaEditor::_mudar_para_fase(int novo_idx, bool forcar)
{
    // A phase past the end would show a form whose edits are never stored.
    if (!_dados_fases.empty()) novo_idx = std::clamp(novo_idx, 0, static_cast<int>(_dados_fases.size()) - 1);
    if (novo_idx == _fase_selecionada && !forcar) return;
    _salvar_fase_atual();
    _concluir_fase();  // whatever the store left (a forced switch stores nothing)
    _fase_selecionada = novo_idx;
    if (!_overlay_carga) _etapas_ms.clear();  // at load the figures run on from the load's own parts

    // The keyboard leaves what is torn down for the phase list. Left to the
    // focus chain, hiding the form would hand it to the window's next entry,
    // the experiment's name, its whole text selected for the next key.
    if (QWidget* f = QApplication::focusWidget(); f && _tabs && _tabs->isAncestorOf(f))
        _lista_fases->setFocus(Qt::OtherFocusReason);
    if (_form_fase) ui::descartar(_form_fase);
    _form_fase = nullptr;
    QWidget* pagina = _aba("editor.aba_fase");
    ui::limpar(pagina);

    const bool existe = novo_idx >= 0 && novo_idx < static_cast<int>(_dados_fases.size());
    const json registro = existe ? _dados_fases[static_cast<std::size_t>(novo_idx)] : json::object();

    auto* scroll = new comum::utils::CTkScrollRapido(pagina);
    qobject_cast<QGridLayout*>(pagina->layout())->addWidget(scroll, 0, 0);
    auto* col = ui::coluna(scroll->conteudo());
    QWidget* pai = scroll->conteudo();
    ui::empacotar(
        col, comum::estilo::rotulo(pai, tq("editor.fase", {{"n", novo_idx + 1}}), _font_label + 3, cor::ouro, true), 16,
        16, 4, 2);
    auto* regua = ui::quadro(pai, cor::ouro);
    regua->setFixedHeight(std::max(2, _sh / 500));
    ui::empacotar(col, regua, 16, 16, 0, 6);
    auto* form = new FaseFrame(pai, novo_idx + 1, registro, this, FaseFrame::Montagem::por_etapas);
    _form_fase = form;
    col->addWidget(form, 1);
    _atualizar_lista_lateral();
    _cobrir_abas();

    // The rest, one part per turn of the event loop; the two tabs last, from the same record.
    QPointer<FaseFrame> pf(form);
    // A turn of its own for deleting the form shown before and first showing the new frame.
    _enfileirar_etapa([] {});
    for (std::size_t k = 0; k < FaseFrame::N_ETAPAS; ++k)
        _enfileirar_etapa([pf] {
            if (pf) pf->montar_etapa();
        });
    _enfileirar_etapa([this, registro] { _construir_aba_entre_fases(registro, false); });
    _enfileirar_etapa([this] { _atualizar_preview_entre(_var_tipo_entre->get()); });
    _enfileirar_etapa([this] { _mostrar_galeria_entre(_var_tipo_entre->get()); });
    _enfileirar_etapa([this, registro] { _construir_aba_rc(registro, false); });
    _enfileirar_etapa([this] { _construir_linhas_rc(); });
    _enfileirar_etapa([this] { _construir_sons_rc(); });
    // The covers are lifted in turns, so that no turn repaints the whole
    // screen: at load the screen around the tabs, then the form's left
    // column with the tab bar, then the rest.
    _enfileirar_etapa([this] { _descobrir_fora_das_abas(); });
    _enfileirar_etapa([this] { _descobrir_coluna_esquerda(); });
    _enfileirar_etapa([this] { _fim_da_montagem(); });
}

// ---- building in steps -----------------------------------------------------

void TelaEditor::_cobrir_abas()
{
    if (!_tabs) return;
    // What is built under a cover is not painted until it is complete:
    // every part shown beneath would otherwise repaint the cover over it.
    _tabs->setUpdatesEnabled(false);
    _cobertura_so_direita = false;
    // At load the loading cover already hides everything.
    if (_overlay_carga) return;
    _mostrar_cobertura_fase();
}

void TelaEditor::_mostrar_cobertura_fase()
{
    if (!_cobertura_fase) {
        // Opaque by palette (no style sheet, no rounded corners) and outside
        // the tab view, so it is painted while the tab view is not.
        _cobertura_fase = new QFrame(this);
        _cobertura_fase->setObjectName(QStringLiteral("cobertura_fase"));
        QPalette p = _cobertura_fase->palette();
        p.setColor(QPalette::Window, QColor(cor::fundo_painel));
        _cobertura_fase->setPalette(p);
        _cobertura_fase->setAutoFillBackground(true);
        auto* v = new QVBoxLayout(_cobertura_fase);
        auto* l =
            comum::estilo::rotulo(_cobertura_fase, tq("editor.carregando"), _font_label, cor::texto_apagado, false);
        l->setAlignment(Qt::AlignCenter);
        v->addWidget(l, 0, Qt::AlignCenter);
    }
    _ajustar_cobertura_fase();
    _cobertura_fase->raise();
    _cobertura_fase->show();
}

void TelaEditor::_ajustar_cobertura_fase()
{
    if (!_cobertura_fase || !_tabs) return;
    // Over the tab view, which sits inside the panel's rounded corners.
    QRect r(_tabs->mapTo(this, QPoint(0, 0)), _tabs->size());
    if (_cobertura_so_direita && _form_fase) {
        if (QWidget* dir = _form_fase->coluna_direita(); dir && dir->isVisible()) {
            const int x = dir->mapTo(this, QPoint(0, 0)).x();
            if (x > r.left() && x < r.right()) r.setLeft(x);
        }
    }
    _cobertura_fase->setGeometry(r);
}

void TelaEditor::_descobrir_fora_das_abas()
{
    // The loading cover gives way to the phase cover: only what lies around
    // the tabs is drawn in this turn.
    if (!_overlay_carga) return;
    _mostrar_cobertura_fase();
    ui::descartar(_overlay_carga);
    _overlay_carga = nullptr;
}

void TelaEditor::_descobrir_coluna_esquerda()
{
    if (!_tabs || !_cobertura_fase || _cobertura_fase->isHidden()) return;
    _cobertura_so_direita = true;
    _ajustar_cobertura_fase();
    _tabs->setUpdatesEnabled(true);
}

void TelaEditor::_enfileirar_etapa(std::function<void()> etapa)
{
    _etapas_fase.push_back(std::move(etapa));
    _agendar_etapa();
}

void TelaEditor::_agendar_etapa()
{
    if (_etapa_agendada || _etapas_fase.empty()) return;
    _etapa_agendada = true;
    QPointer<TelaEditor> eu(this);
    comum::utils::after(this, 0, [eu] {
        if (!eu) return;
        eu->_etapa_agendada = false;
        eu->_rodar_etapa();
    });
}

void TelaEditor::_executar_etapa(std::function<void()>& etapa)
{
    QElapsedTimer relogio;
    relogio.start();
    try {
        etapa();
    } catch (...) {
        // A part that failed leaves the rest unbuilt, but never the screen covered.
        _etapas_fase.clear();
        _fim_da_montagem();
        throw;
    }
    _etapas_ms.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
}

void TelaEditor::_rodar_etapa()
{
    if (_etapas_fase.empty()) return;
    auto etapa = std::move(_etapas_fase.front());
    _etapas_fase.pop_front();
    // The window may have changed size since the cover was laid.
    if (_cobertura_fase && !_cobertura_fase->isHidden()) _ajustar_cobertura_fase();
    _executar_etapa(etapa);
    _agendar_etapa();
}

void TelaEditor::_concluir_fase()
{
    while (!_etapas_fase.empty()) {
        auto etapa = std::move(_etapas_fase.front());
        _etapas_fase.pop_front();
        _executar_etapa(etapa);
    }
}

void TelaEditor::_fim_da_montagem()
{
    if (_tabs && !_tabs->updatesEnabled()) _tabs->setUpdatesEnabled(true);
    _cobertura_so_direita = false;
    if (_cobertura_fase && !_cobertura_fase->isHidden()) _cobertura_fase->hide();
    if (_overlay_carga) {
        ui::descartar(_overlay_carga);
        _overlay_carga = nullptr;
    }
}

void TelaEditor::_adicionar_fase()
{
    _fechar_balao();
    if (_dados_fases.size() >= 10) {
        comum::utils::dialogo_info(app, tq("editor.limite_fases"));
        return;
    }
    _salvar_fase_atual();
    const int novo = static_cast<int>(_dados_fases.size());
    _dados_fases.push_back(fases::fase_nova());
    _mudar_para_fase(novo);
}

void TelaEditor::_remover_fase(int idx)
{
    _fechar_balao();
    if (_dados_fases.size() <= 1) return;
    if (idx < 0 || idx >= static_cast<int>(_dados_fases.size())) return;
    _salvar_fase_atual();
    _atualizar_lista_lateral();
    _lista_fases->marcar(idx);
    const json& f = _dados_fases[static_cast<std::size_t>(idx)];
    const std::string esquema = f.is_object() && f.contains("esquema") ? fases::texto_de(f["esquema"]) : "CRF";
    QPointer<TelaEditor> eu(this);
    _confirmar_em_balao(
        t("editor.excluir_fase_confirm", {{"fase", rotulo_fase(idx)}, {"esquema", esquema}}),
        [eu, idx] {
            if (eu) eu->_remover_fase_confirmada(idx);
        },
        _lista_fases->faixa_na_tela(idx),
        [eu] {
            if (eu && eu->_lista_fases) eu->_lista_fases->marcar(std::nullopt);
        },
        cor::vinho, _lista_fases);
}

void TelaEditor::_remover_fase_confirmada(int idx)
{
    _salvar_fase_atual();
    if (idx < 0 || idx >= static_cast<int>(_dados_fases.size()) || _dados_fases.size() <= 1) return;
    _dados_fases.erase(_dados_fases.begin() + idx);
    int sel = _fase_selecionada;
    if (idx < sel) --sel;
    sel = std::min(std::max(sel, 0), static_cast<int>(_dados_fases.size()) - 1);
    _fase_selecionada = -1;
    _mudar_para_fase(sel, true);
}

void TelaEditor::_mover_fase(int idx, int direcao)
{
    _fechar_balao();
    const int destino = idx + direcao;
    const int n = static_cast<int>(_dados_fases.size());
    if (idx < 0 || idx >= n || destino < 0 || destino >= n) return;
    _salvar_fase_atual();
    std::swap(_dados_fases[static_cast<std::size_t>(idx)], _dados_fases[static_cast<std::size_t>(destino)]);
    int abrir = _fase_selecionada;
    if (_fase_selecionada == idx)
        abrir = destino;
    else if (_fase_selecionada == destino)
        abrir = idx;
    _fase_selecionada = -1;
    _mudar_para_fase(abrir, true);
}

json TelaEditor::_coletar_todas_fases()
{
    _salvar_fase_atual();
    return _dados_fases;
}

std::optional<int> TelaEditor::_fase_de_onde_herda(int idx, const json& todas_fases)
{
    return fases::_fase_de_onde_herda(idx, todas_fases);
}

std::optional<std::string> TelaEditor::_validar_figura_alvo_fase(int num, const json& fase, const json& todas_fases)
{
    return fases::_validar_figura_alvo_fase(num, fase, todas_fases);
}

// ---- confirmation balloon ---------------------------------------------------

void TelaEditor::_confirmar_em_balao(const std::string& mensagem, std::function<void()> ao_sim,
                                     std::optional<std::pair<int, int>> faixa, std::function<void()> ao_fechar,
                                     const std::string& cor_sim, QWidget* de_volta)
{
    _fechar_balao();
    const DimsBalao d = dims_balao(_sw, _sh);
    const auto [titulo, detalhe] = dividir_mensagem(mensagem);

    auto* balao = ui::quadro(this, cor::fundo_cartao, 10, cor::borda_campo, 1, QStringLiteral("balao_confirmar"));
    auto* v = new QVBoxLayout(balao);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(0);
    auto* lt = comum::estilo::rotulo(balao, QString::fromStdString(titulo), _font_label, cor::texto_forte, true);
    lt->setWordWrap(true);
    lt->setFixedWidth(d.larg - 32);
    v->addWidget(lt);
    v->addSpacing(detalhe.empty() ? 12 : 4);
    if (!detalhe.empty()) {
        auto* ld = comum::estilo::rotulo(balao, QString::fromStdString(detalhe), _font_ajuda, cor::texto_suave, false);
        ld->setWordWrap(true);
        ld->setFixedWidth(d.larg - 32);
        v->addWidget(ld);
        v->addSpacing(12);
    }
    auto* linha = new QHBoxLayout;
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addStretch(1);
    auto* nao = ui::botao(balao, tq("comum.nao"), _font_botao, false, cor::botao, cor::botao_hover, d.btn_h / 4);
    nao->setObjectName(QStringLiteral("btn_balao_nao"));
    nao->setFixedSize(d.bw, d.btn_h);
    auto* sim = ui::botao(balao, tq("comum.sim"), _font_botao, true, cor_sim,
                          cor_sim == cor::marca.nome() ? cor::marca_clara : cor::vinho_escuro, d.btn_h / 4);
    sim->setObjectName(QStringLiteral("btn_balao_sim"));
    sim->setFixedSize(d.bw, d.btn_h);
    linha->addWidget(nao);
    linha->addSpacing(8);
    linha->addWidget(sim);
    v->addLayout(linha);

    // Each balloon's own close action; the editor holds it while this balloon is current.
    QPointer<TelaEditor> eu(this);
    QPointer<QFrame> quadro(balao);
    auto fechar = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> fraco = fechar;
    QPointer<QWidget> volta(de_volta);
    *fechar = [eu, quadro, fraco, ao_fechar, volta] {
        if (!eu) return;
        auto proprio = fraco.lock();
        if (!proprio || eu->_balao_fechar != proprio) return;
        eu->_balao_fechar.reset();
        eu->_balao = nullptr;
        // Before it goes, whatever closed it: a click outside it then moves
        // the keyboard on to what was clicked, as any click does.
        QWidget* alvo = volta && volta->isVisible() ? volta.data() : eu.data();
        alvo->setFocus(Qt::OtherFocusReason);
        if (ao_fechar) ao_fechar();
        // The press that closes it may be on one of its own buttons.
        if (quadro) ui::descartar(quadro);
    };
    _balao = balao;
    _balao_fechar = fechar;
    _balao_armado = false;
    connect(nao, &QPushButton::clicked, this, [fraco] {
        if (auto f = fraco.lock()) (*f)();
    });
    connect(sim, &QPushButton::clicked, this, [eu, fraco, ao_sim] {
        auto f = fraco.lock();
        if (!eu || !f || eu->_balao_fechar != f) return;
        (*f)();
        if (ao_sim) ao_sim();
    });

    // Placement: right of the phase panel, level with the row.
    balao->adjustSize();
    const int alt = balao->sizeHint().height();
    const QPoint canto = _canto_tela();
    const int x = _pnl_esq->mapToGlobal(QPoint(0, 0)).x() + _pnl_esq->width() - canto.x() + 10;
    const int meio = faixa ? (faixa->first + faixa->second) / 2 - canto.y() : height() / 2;
    const int y = y_balao(meio, alt, height());
    balao->setGeometry(x, y, d.larg, alt);
    balao->raise();
    balao->show();

    comum::utils::after(window(), 50, [eu, quadro] {
        if (eu && quadro && eu->_balao == quadro) eu->_balao_armado = true;
    });
}

void TelaEditor::_fechar_balao()
{
    if (auto f = _balao_fechar) (*f)();
}

void TelaEditor::_clique_fora_do_balao(const QPoint& pos_global)
{
    if (!_balao || !_balao_armado) return;
    const QRect r(_balao->mapToGlobal(QPoint(0, 0)), _balao->size());
    if (!r.contains(pos_global)) _fechar_balao();
}

// ---- stimulus-selection overlay ---------------------------------------------

void TelaEditor::abrir_galeria_overlay(const std::vector<std::string>& estimulos_atuais,
                                       std::function<void(const std::vector<std::string>&)> on_confirmar,
                                       QWidget* origem)
{
    const int sh = _sh;
    const int sw = _sw;
    auto* overlay = new QFrame(this);
    overlay->setObjectName(QStringLiteral("overlay_galeria"));
    overlay->setStyleSheet(QStringLiteral("QFrame#overlay_galeria{background:%1;}").arg(ui::css(cor::fundo_janela)));
    auto* g = new QGridLayout(overlay);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    g->setRowStretch(1, 1);
    g->setColumnStretch(0, 1);

    // Header: title and the choice box (caption, count, preview).
    auto* cab = ui::quadro(overlay, cor::fundo_painel);
    auto* vc = new QVBoxLayout(cab);
    vc->setContentsMargins(0, 0, 0, 6);
    vc->setSpacing(0);
    ui::empacotar(vc, comum::estilo::rotulo(cab, tq("editor.galeria_titulo"), _font_label + 2, cor::texto, true), 20,
                  20, 10, 4);
    auto* linha = new QHBoxLayout;
    linha->addStretch(1);
    auto* caixa = ui::quadro(cab, cor::fundo_cartao_interno, 8);
    auto* hc = new QHBoxLayout(caixa);
    hc->setContentsMargins(0, 0, 0, 0);
    auto* textos = new QVBoxLayout;
    textos->setContentsMargins(10, 4, 6, 4);
    textos->addWidget(comum::estilo::rotulo(caixa, tq("editor.selecao_atual"), _font_ajuda, cor::ouro, false));
    auto* lbl_count = comum::estilo::rotulo(caixa, galerias::texto_contagem(static_cast<int>(estimulos_atuais.size())),
                                            _font_ajuda, cor::texto_apagado, false);
    lbl_count->setFixedWidth(galerias::largura_contagem(lbl_count->font()));
    textos->addWidget(lbl_count);
    textos->addStretch(1);
    hc->addLayout(textos);
    const int cell_px = std::max(26, std::min(sh / 16, sw / 30));
    auto* prev = new MiniGrade3x3(caixa, this, estimulos_atuais, std::nullopt, "Sorteada", sh, sw, true, cell_px);
    auto* hp = new QHBoxLayout;
    hp->setContentsMargins(0, 4, 10, 4);
    hp->addWidget(prev);
    hc->addLayout(hp);
    linha->addWidget(caixa);
    linha->addStretch(1);
    vc->addLayout(linha);
    g->addWidget(cab, 0, 0);

    // Footer.
    auto* rod = ui::quadro(overlay, cor::fundo_painel);
    auto* hr = new QHBoxLayout(rod);
    hr->setContentsMargins(16, 10, 16, 10);
    auto* cancelar = ui::botao(rod, tq("comum.cancelar"), _font_label, false, cor::botao, cor::botao_hover, _btn_h / 4);
    cancelar->setObjectName(QStringLiteral("btn_galeria_cancelar"));
    cancelar->setFixedHeight(_btn_h);
    cancelar->setMinimumWidth(std::max(120, sh / 8));
    auto* confirmar =
        ui::botao(rod, tq("comum.confirmar"), _font_label, false, cor::marca, cor::marca_clara, _btn_h / 4);
    confirmar->setObjectName(QStringLiteral("btn_galeria_confirmar"));
    confirmar->setFixedHeight(_btn_h);
    confirmar->setMinimumWidth(std::max(140, sh / 7));
    hr->addWidget(cancelar);
    hr->addStretch(1);
    hr->addWidget(confirmar);
    g->addWidget(rod, 2, 0);

    _overlay_galeria = overlay;
    _cobrir(overlay);
    // Keys typed while it is open must not reach the form beneath.
    overlay->setFocusPolicy(Qt::StrongFocus);
    overlay->setFocus(Qt::OtherFocusReason);

    QPointer<TelaEditor> eu(this);
    QPointer<QFrame> po(overlay);
    QPointer<MiniGrade3x3> pprev(prev);
    QPointer<QLabel> pcount(lbl_count);
    auto galeria = std::make_shared<QPointer<GaleriaEstimulos>>();
    // Closing gives the keyboard back to what opened the overlay (else the
    // screen). Left to the focus chain, hiding the overlay would hand it to
    // the first entry of the form, all its text selected for the next key.
    QPointer<QWidget> de_volta(origem);
    auto desbind_esc = [eu, de_volta] {
        if (!eu) return;
        QWidget* alvo = de_volta && de_volta->isVisible() ? de_volta.data() : eu.data();
        alvo->setFocus(Qt::OtherFocusReason);
        eu->app->bind_escape([eu] {
            if (eu) eu->_confirmar_cancelar();
        });
    };
    auto cancelar_fn = [po, desbind_esc] {
        desbind_esc();
        if (po) ui::descartar(po);
    };
    connect(cancelar, &QPushButton::clicked, overlay, cancelar_fn);
    connect(confirmar, &QPushButton::clicked, overlay, [po, galeria, desbind_esc, cancelar_fn, on_confirmar] {
        if (!*galeria) {
            cancelar_fn();
            return;
        }
        const std::vector<std::string> lista = dentro_do_acervo((*galeria)->get_estimulos());
        desbind_esc();
        if (po) ui::descartar(po);
        if (on_confirmar) on_confirmar(lista);
    });
    app->bind_escape([po, cancelar_fn] {
        if (po) cancelar_fn();
    });

    auto on_change = [pprev, pcount](const std::vector<std::string>& estimulos) {
        if (pprev) pprev->atualizar_preview(estimulos);
        if (pcount) pcount->setText(galerias::texto_contagem(static_cast<int>(estimulos.size())));
    };
    try {
        auto* gal =
            new GaleriaEstimulos(overlay, estimulos_atuais, _font_label, _font_ajuda, _btn_h, sh, sw, false, on_change);
        *galeria = gal;
        auto* caixa_gal = new QWidget(overlay);
        auto* hg = new QHBoxLayout(caixa_gal);
        hg->setContentsMargins(8, 4, 8, 4);
        hg->addWidget(gal);
        g->addWidget(caixa_gal, 1, 0);
    } catch (const std::exception& e) {
        const std::string texto = base::texto_do_erro(e, galerias::log_gal(), "falha ao montar a galeria");
        auto* erro = comum::estilo::rotulo(overlay, tq("editor.galeria_falhou", {{"erro", texto}}), _font_label,
                                           cor::erro_palido, false);
        erro->setWordWrap(true);
        erro->setMaximumWidth(std::max(320, static_cast<int>(sw * 0.6)));
        erro->setContentsMargins(24, 24, 24, 24);
        erro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        g->addWidget(erro, 1, 0);
    }
}

}  // namespace veltramond::telas::editor
