#include "telas/mini/tela_mini.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "dados/identidade_maquina.h"
#include "mini/nucleo.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/toque_unico.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/seletor_arquivos.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::mini {

using base::i18n::t;
using base::i18n::tq;
using namespace comum::estilo::mini;

std::function<void(const std::string&)> TelaMini::abrir_url_fn = [](const std::string& url) {
    comum::utils::abrir_para_o_usuario(QUrl(QString::fromStdString(url)));
};
std::function<std::string(QWidget*, const std::string&)> TelaMini::escolher_pasta_fn = [](QWidget* pai,
                                                                                          const std::string& titulo) {
    return comum::seletor_arquivos::pasta(pai, QString::fromStdString(titulo)).toStdString();
};

namespace {

// A click on a label or frame runs `acao` (the header of a campus row).
class Clicavel : public QObject {
public:
    Clicavel(QObject* pai, std::function<void()> acao) : QObject(pai), acao_(std::move(acao)) {}

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) {
            acao_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> acao_;
};

void limpar(QLayout* lay)
{
    while (QLayoutItem* item = lay->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QString estilo_abas(std::string_view fundo, std::string_view barra, std::string_view sel, std::string_view sel_hover,
                    std::string_view outra, std::string_view outra_hover, int fs, int raio, int mx, int my)
{
    return comum::estilo::folha(
               "QTabWidget::pane{background:%1;border:none;}QTabBar{background:%2;}"
               "QTabBar::tab{background:%5;color:@texto_sobre_cor;padding:6px 14px;margin:%9px %8px;"
               "border-radius:%7px;font-size:%10px;font-weight:bold;}"
               "QTabBar::tab:selected{background:%3;}QTabBar::tab:selected:hover{background:%4;}"
               "QTabBar::tab:!selected:hover{background:%6;}")
        .arg(css(fundo), css(barra), css(sel), css(sel_hover), css(outra), css(outra_hover))
        .arg(raio)
        .arg(mx)
        .arg(my)
        .arg(fs);
}

}  // namespace

void TelaMini::_prender(Espera& espera)
{
    espera.textos_antes.clear();
    for (const QPointer<QPushButton>& b : espera.botoes) {
        espera.textos_antes.push_back(b ? b->text() : QString());
        if (b) b->setEnabled(false);
    }
    if (espera.aviso) {
        espera.aviso->setText(espera.texto);
        if (!espera.cor.empty()) cor_rotulo(espera.aviso, espera.cor);
    }
}

void TelaMini::_soltar(const Espera& espera)
{
    for (std::size_t i = 0; i < espera.botoes.size(); ++i) {
        const QPointer<QPushButton>& b = espera.botoes[i];
        if (!b) continue;
        b->setEnabled(true);
        if (i < espera.textos_antes.size()) b->setText(espera.textos_antes[i]);
    }
}

TelaMini::TelaMini(comum::AppTelas* app_, const nlohmann::ordered_json&) : QFrame(app_), app(app_)
{
    setObjectName(QStringLiteral("TelaMini"));
    setStyleSheet(QStringLiteral("QFrame#TelaMini{background:%1;}").arg(css(cor::fundo_janela)));
    setAutoFillBackground(true);
    const Json vinculo = app->vinculo().value_or(Json());
    _campus_id = vinculo.is_object() && vinculo.contains("campus_id") &&
                         veltramond::mini::campus_definido(vinculo["campus_id"])
                     ? vinculo["campus_id"]
                     : Json();
    _sh = app->sh() > 0 ? app->sh() : 1080;
    const int sh = _sh;
    const veltramond::mini::Medidas m = veltramond::mini::medidas(sh);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    _montar_cabecalho(raiz, m);
    _montar_abas(raiz, m);
    _montar_ajuda(m);
    auto* linst = new QVBoxLayout(_tab_inst);
    linst->setContentsMargins(0, 0, 0, 0);
    _scroll_inst = new comum::utils::CTkScrollRapido(_tab_inst);
    linst->addWidget(_scroll_inst);

    _montar_rodape(raiz, m);

    connect(_inner_tabs, &QTabWidget::currentChanged, this, [this](int) { _on_inner_tab(); });
    app->bind_escape([this] { _voltar(); });

    if (veltramond::mini::MINI_URL().empty()) {
        _mostrar_nao_configurado(m);
        return;
    }
    _carregar();
    _pingar_status();
}

void TelaMini::_montar_cabecalho(QVBoxLayout* raiz, const veltramond::mini::Medidas& m)
{
    auto* cab = new QWidget(this);
    auto* lcab = new QHBoxLayout(cab);
    lcab->setContentsMargins(40, m.margem_topo, 40, 6);
    lcab->setSpacing(0);
    lcab->addWidget(rotulo(cab, QStringLiteral("Veltramond Mini"), m.fst, true, cor::texto));
    lcab->addSpacing(16);
    _dot = rotulo(cab, QStringLiteral("\u25CF"), m.dot, false, cor::texto_apagado);
    lcab->addWidget(_dot);
    lcab->addSpacing(4);
    _lbl_status = rotulo(cab, tq("mini.verificando"), m.status, false, cor::texto_apagado);
    lcab->addWidget(_lbl_status);
    lcab->addSpacing(10);
    auto* btn_status = new QPushButton(tq("mini.status_link"), cab);
    btn_status->setFont(fonte(m.btn_status_fonte));
    btn_status->setFixedSize(m.btn_status_w, m.btn_status_h);
    btn_status->setCursor(Qt::PointingHandCursor);
    btn_status->setStyleSheet(folha("QPushButton{background:transparent;color:@mini_link;border:1px solid "
                                    "@mini_link;border-radius:6px;}QPushButton:hover{background:%1;}")
                                  .arg(css(cor::botao_claro_hover)));
    btn_status->setObjectName(QStringLiteral("btn_status"));
    connect(btn_status, &QPushButton::clicked, this, [this] {
        const std::string base = veltramond::mini::MINI_URL();
        if (!base.empty())
            abrir_url_fn(base + "/status");
        else  // no address, no status page: say why rather than doing nothing
            comum::utils::dialogo_info(app, tq("mini.status_sem_endereco"));
    });
    lcab->addWidget(btn_status);
    lcab->addStretch(1);
    raiz->addWidget(cab);
}

void TelaMini::_montar_abas(QVBoxLayout* raiz, const veltramond::mini::Medidas& m)
{
    _inner_tabs = new QTabWidget(this);
    _inner_tabs->setStyleSheet(estilo_abas(cor::fundo_barra, cor::fundo_elevado, cor::marca, cor::marca_clara,
                                           cor::fundo_elevado, cor::botao_claro_hover, m.fs, m.bh / 4, 3, 2));
    _tab_local = new QWidget;
    _tab_inst = new QWidget;
    _inner_tabs->addTab(_tab_local, tq("mini.aba_meu_campus"));
    _inner_tabs->addTab(_tab_inst, tq("mini.aba_instituicao"));
    auto* ltabs = new QHBoxLayout;
    ltabs->setContentsMargins(40, 0, 40, 4);
    ltabs->addWidget(_inner_tabs);
    raiz->addLayout(ltabs, 1);

    _lay_local = new QVBoxLayout(_tab_local);
    _lay_local->setContentsMargins(0, 0, 0, 0);
    _lay_local->setSpacing(0);
    _form_nova = quadro(_tab_local, cor::fundo_cartao, 10);
    _form_nova->hide();
    _lay_local->addWidget(_form_nova);
    _scroll_p = new comum::utils::CTkScrollRapido(_tab_local);
    _lay_local->addWidget(_scroll_p, 1);
    _frame_edicao = new QFrame(_tab_local);
    _frame_edicao->hide();
    _lay_local->addWidget(_frame_edicao, 1);
}

void TelaMini::_montar_ajuda(const veltramond::mini::Medidas& m)
{
    auto* lp = qobject_cast<QVBoxLayout*>(_scroll_p->conteudo()->layout());
    auto* ajuda = quadro(_scroll_p->conteudo(), cor::fundo_lista, 8);
    auto* lajuda = new QVBoxLayout(ajuda);
    lajuda->setContentsMargins(0, 0, 0, 0);
    lajuda->setSpacing(0);
    auto* desc = rotulo(ajuda, tq("mini.descricao"), m.fs_desc, false, cor::texto_mudo, true);
    desc->setContentsMargins(14, 14, 14, 14);
    lajuda->addWidget(desc);
    _fi_det = new QWidget(ajuda);
    auto* ldet = new QVBoxLayout(_fi_det);
    ldet->setContentsMargins(14, 0, 14, 0);
    ldet->setSpacing(0);
    static const char* const secoes[][2] = {
        {"mini.ajuda_titulo_criar_pesquisa", "mini.ajuda_corpo_criar_pesquisa"},
        {"mini.ajuda_titulo_adicionar_experimentos", "mini.ajuda_corpo_adicionar_experimentos"},
        {"mini.ajuda_titulo_criar_experimentos", "mini.ajuda_corpo_criar_experimentos"},
        {"mini.ajuda_titulo_configurar_conteudo", "mini.ajuda_corpo_configurar_conteudo"},
        {"mini.ajuda_titulo_coletar_dados", "mini.ajuda_corpo_coletar_dados"},
        {"mini.ajuda_titulo_limites", "mini.ajuda_corpo_limites"},
    };
    for (const auto& s : secoes) {
        ldet->addSpacing(8);
        ldet->addWidget(rotulo(_fi_det, tq(s[0]), m.fss, true, cor::texto_descricao));
        ldet->addSpacing(1);
        for (const QString& linha : tq(s[1]).split(QLatin1Char('\n')))
            ldet->addWidget(rotulo(_fi_det, linha, m.fss, false, cor::texto_apagado));
    }
    ldet->addWidget(rotulo(_fi_det, QString(), 4, false, cor::texto_apagado));
    _fi_det->hide();
    lajuda->addWidget(_fi_det);
    _btn_info = botao(ajuda, tq("mini.como_utilizar_mostrar"), m.fss, false, "transparent", cor::botao_hover_suave, 160,
                      m.btn_ajuda_h, 4, cor::texto_dica);
    _btn_info->setStyleSheet(_btn_info->styleSheet() +
                             QStringLiteral("QPushButton{text-align:left;padding-left:14px;}"));
    lajuda->addWidget(_btn_info, 0, Qt::AlignLeft);
    _btn_info->setObjectName(QStringLiteral("btn_info"));
    connect(_btn_info, &QPushButton::clicked, this, [this] { _toggle_info(); });
    comum::toque_unico::proteger(_btn_info, comum::toque_unico::Tipo::alterna);
    auto* moldura_ajuda = new QWidget(_scroll_p->conteudo());
    auto* lmol = new QVBoxLayout(moldura_ajuda);
    lmol->setContentsMargins(4, 4, 4, 8);
    lmol->addWidget(ajuda);
    lp->addWidget(moldura_ajuda);
    _scroll_p_cards = new QWidget(_scroll_p->conteudo());
    _lay_cards = new QVBoxLayout(_scroll_p_cards);
    _lay_cards->setContentsMargins(0, 0, 0, 0);
    _lay_cards->setSpacing(0);
    lp->addWidget(_scroll_p_cards);
    lp->addStretch(1);
}

void TelaMini::_montar_rodape(QVBoxLayout* raiz, const veltramond::mini::Medidas& m)
{
    auto* rod = new QWidget(this);
    auto* lrod = new QHBoxLayout(rod);
    lrod->setContentsMargins(20, 4, 20, 16);
    auto* voltar = botao(rod, tq("comum.voltar"), m.fs, false, cor::botao, cor::botao_hover, m.bw, m.bh, m.bh / 4);
    voltar->setObjectName(QStringLiteral("btn_voltar"));
    connect(voltar, &QPushButton::clicked, this, [this] { _voltar(); });
    lrod->addWidget(voltar);
    lrod->addStretch(1);
    _btn_nova_pesq = botao(rod, tq("mini.nova_pesquisa_btn"), m.fs, true, cor::marca, cor::marca_escura, m.btn_nova_w,
                           m.bh, m.bh / 4);
    _btn_nova_pesq->setObjectName(QStringLiteral("btn_nova_pesq"));
    connect(_btn_nova_pesq, &QPushButton::clicked, this, [this] { _toggle_form_nova(); });
    comum::toque_unico::proteger(_btn_nova_pesq, comum::toque_unico::Tipo::alterna);
    lrod->addWidget(_btn_nova_pesq);
    raiz->addWidget(rod);
}

void TelaMini::_mostrar_nao_configurado(const veltramond::mini::Medidas& m)
{
    // Without an address nothing can be reached: say so instead of failing every call.
    _lbl_nao_configurado = rotulo(_scroll_p_cards, tq("mini.tela_nao_configurada"), m.fs, false, cor::mini_erro, true);
    _lbl_nao_configurado->setContentsMargins(8, 40, 8, 40);
    _lay_cards->addWidget(_lbl_nao_configurado);
    _btn_nova_pesq->setEnabled(false);
    _atualizar_dot(false);
    _lbl_status->setText(tq("mini.status_nao_configurado"));
    // The institution tab would list every campus's studies: say why it
    // has none and what would fill it.
    auto* inst = rotulo(_scroll_inst->conteudo(), tq("mini.aba_instituicao_nao_configurada"), m.fs, false,
                        cor::texto_mudo, true);
    inst->setObjectName(QStringLiteral("inst_nao_configurada"));
    inst->setStyleSheet(inst->styleSheet() + QStringLiteral("padding:14px;"));
    if (auto* lay = qobject_cast<QVBoxLayout*>(_scroll_inst->conteudo()->layout())) {
        lay->addWidget(inst);
        lay->addStretch(1);  // at the top, as the own-campus tab's text
    }
}

TelaMini::~TelaMini() { destroy(); }

void TelaMini::destroy()
{
    _parar_pulse();
    if (_ping_job != 0) {
        comum::utils::after_cancel(_ping_job);
        _ping_job = 0;
    }
}

void TelaMini::_toggle_info()
{
    if (_aberto) {
        _fi_det->hide();
        _btn_info->setText(tq("mini.como_utilizar_mostrar"));
        _aberto = false;
    } else {
        _fi_det->show();
        _btn_info->setText(tq("mini.como_utilizar_ocultar"));
        _aberto = true;
    }
}

void TelaMini::_voltar()
{
    if (_frame_edicao->isVisible()) {
        _fechar_edicao();
        return;
    }
    app->navegar("experimentos");
}

// ---- health ----

void TelaMini::_pingar_status()
{
    _em_fundo([] { return veltramond::mini::_mini_saudavel(); }, [this](bool ok) { _atualizar_dot(ok); });
    QPointer<TelaMini> eu(this);
    _ping_job = comum::utils::after(app, 60000, [eu] {
        if (eu) eu->_pingar_status();
    });
}

void TelaMini::_atualizar_dot(bool ok)
{
    if (ok) {
        _lbl_status->setText(tq("mini.status_operacional"));
        cor_rotulo(_lbl_status, cor::mini_ok);
        _iniciar_pulse();
    } else {
        _parar_pulse();
        cor_rotulo(_dot, cor::mini_erro);
        _lbl_status->setText(tq("mini.status_indisponivel"));
        cor_rotulo(_lbl_status, cor::mini_erro);
    }
}

void TelaMini::_iniciar_pulse()
{
    _parar_pulse();
    _pulse_ativo = true;
    _pulse_step = 0;
    _pulse_tick();
}

void TelaMini::_parar_pulse()
{
    _pulse_ativo = false;
    if (_pulse_job != 0) {
        comum::utils::after_cancel(_pulse_job);
        _pulse_job = 0;
    }
}

void TelaMini::_pulse_tick()
{
    if (!_pulse_ativo || _dot == nullptr) return;
    cor_rotulo(_dot, veltramond::mini::cor_pulso(_pulse_step));
    _pulse_step = (_pulse_step + 1) % veltramond::mini::PULSE_PASSOS;
    QPointer<TelaMini> eu(this);
    _pulse_job = comum::utils::after(app, veltramond::mini::PULSE_INTERVALO, [eu] {
        if (eu) eu->_pulse_tick();
    });
}

// ---- overview ----

void TelaMini::_carregar()
{
    const Json vinculo = app->vinculo().value_or(Json::object());
    const Json campus = _campus_id;
    const std::string contexto = t("mini.contexto_pesquisas");
    struct Resultado {
        std::optional<veltramond::mini::Carga> carga;
        std::string erro;
    };
    _em_fundo(
        [vinculo, campus, contexto] {
            Resultado r;
            try {
                r.carga = veltramond::mini::buscar_visao(vinculo, campus, [] {
                    const auto fp = dados::identidade_maquina::fingerprint();
                    if (!fp) throw std::runtime_error("sem fingerprint");
                    return *fp;
                });
            } catch (const std::exception& e) {
                r.erro = veltramond::mini::_msg_erro_amigavel(e, contexto);
            } catch (...) {
                r.erro = veltramond::mini::_msg_erro_desconhecido(contexto);
            }
            return r;
        },
        [this](Resultado r) {
            if (!r.carga) {
                _exibir_erro(r.erro);
                return;
            }
            _campus_id = r.carga->campus_id;
            _exibir(r.carga->blocos, r.carga->chaves);
        });
}

void TelaMini::_exibir(const Json& dados, const std::map<std::string, std::string>& chaves)
{
    _dados = dados.is_array() ? dados : Json::array();
    _chaves = chaves;
    const int sh = _sh;
    const int fs = std::max(13, sh / 62);
    const bool multi = _dados.size() >= 2;
    if (multi && !_tab_inst_existe) {
        _tab_inst = new QWidget;
        auto* linst = new QVBoxLayout(_tab_inst);
        linst->setContentsMargins(0, 0, 0, 0);
        _scroll_inst = new comum::utils::CTkScrollRapido(_tab_inst);
        linst->addWidget(_scroll_inst);
        _inner_tabs->addTab(_tab_inst, tq("mini.aba_instituicao"));
        _tab_inst_existe = true;
    } else if (!multi && _tab_inst_existe) {
        const int i = _inner_tabs->indexOf(_tab_inst);
        _tab_inst_existe = false;
        if (i >= 0) _inner_tabs->removeTab(i);
        _tab_inst->deleteLater();
        _tab_inst = nullptr;
        _scroll_inst = nullptr;
    }

    limpar(_lay_cards);
    const Json* proprio = veltramond::mini::bloco_proprio(_dados, _campus_id);
    if (proprio != nullptr && proprio->contains("pesquisas") && (*proprio)["pesquisas"].is_array() &&
        !(*proprio)["pesquisas"].empty()) {
        const veltramond::mini::Cota c = veltramond::mini::cota(*proprio);
        auto* faixa = quadro(_scroll_p_cards, cor::fundo_cartao, 8);
        auto* lf = new QHBoxLayout(faixa);
        lf->setContentsMargins(14, 8, 14, 8);
        auto* l =
            rotulo(faixa,
                   tq("mini.sessoes_utilizadas",
                      {{"total_sess", c.total},
                       {"limite_sess", c.limite},
                       {"disponiveis",
                        t(veltramond::mini::chave_contagem("mini.n_disponiveis", c.disponivel), {{"n", c.disponivel}})},
                       {"pesquisas", t(veltramond::mini::chave_contagem("mini.n_pesquisas", c.n), {{"n", c.n}})}}),
                   std::max(11, sh / 78), false, c.cor);
        l->setObjectName(QStringLiteral("cota"));
        lf->addWidget(l);
        lf->addStretch(1);
        _lay_cards->addWidget(faixa);
        _lay_cards->addSpacing(8);
        for (const auto& p : (*proprio)["pesquisas"]) _card_pesquisa(_scroll_p_cards, p, sh, fs);
    } else if (proprio != nullptr || _dados.empty()) {
        auto* l = rotulo(_scroll_p_cards, tq(proprio != nullptr ? "mini.campus_sem_pesquisa" : "mini.nenhum_campus"),
                         fs, false, cor::texto_apagado, true);
        l->setAlignment(Qt::AlignCenter);
        l->setContentsMargins(0, 40, 0, 40);
        _lay_cards->addWidget(l);
    }

    if (multi && _scroll_inst != nullptr) {
        limpar(_scroll_inst->conteudo()->layout());
        for (const auto& b : _dados)
            _campus_row(_scroll_inst->conteudo(), b,
                        veltramond::mini::como_texto(b.value("campus_id", Json())) ==
                            veltramond::mini::como_texto(_campus_id),
                        sh, fs);
        qobject_cast<QVBoxLayout*>(_scroll_inst->conteudo()->layout())->addStretch(1);
    }
}

void TelaMini::_exibir_erro(const std::string& msg)
{
    limpar(_lay_cards);
    auto* l = rotulo(_scroll_p_cards, qs(msg), std::max(13, _sh / 62), false, cor::mini_erro, true);
    l->setMaximumWidth(500);
    l->setContentsMargins(0, 40, 0, 40);
    l->setObjectName(QStringLiteral("erro_carga"));
    _lay_cards->addWidget(l, 0, Qt::AlignHCenter);
}

void TelaMini::_campus_row(QWidget* parent, const Json& campus, bool proprio, int sh, int fs)
{
    auto* lay = qobject_cast<QVBoxLayout*>(parent->layout());
    auto* linha = quadro(parent, cor::fundo_cartao, 10);
    auto* ll = new QVBoxLayout(linha);
    ll->setContentsMargins(14, 10, 14, 10);
    auto* cab = new QWidget(linha);
    cab->setCursor(Qt::PointingHandCursor);
    auto* lc = new QHBoxLayout(cab);
    lc->setContentsMargins(0, 0, 0, 0);
    auto* seta =
        rotulo(cab, proprio ? QStringLiteral("\u25BC") : QStringLiteral("\u25B6"), fs, false, cor::texto_suave);
    lc->addWidget(seta);
    lc->addSpacing(8);
    const std::string nome = veltramond::mini::campo_texto(campus, "campus_nome");
    QLabel* rot_nome =
        rotulo(cab, nome.empty() ? tq("comum.campus") : qs(nome), fs, true, proprio ? cor::texto : cor::texto_apagado);
    lc->addWidget(rot_nome);
    std::vector<QLabel*> rotulos{seta, rot_nome};
    if (!proprio) {
        const Json ps = campus.value("pesquisas", Json::array());
        const int n = ps.is_array() ? static_cast<int>(ps.size()) : 0;
        auto* cont = rotulo(cab,
                            n > 0 ? tq(veltramond::mini::chave_contagem("mini.n_pesquisas", n), {{"n", n}})
                                  : tq("mini.sem_pesquisas"),
                            std::max(11, sh / 78), false, cor::texto_dica);
        lc->addSpacing(10);
        lc->addWidget(cont);
        rotulos.push_back(cont);
    }
    lc->addStretch(1);
    ll->addWidget(cab);
    auto* corpo = new QWidget(linha);
    auto* lcorpo = new QVBoxLayout(corpo);
    lcorpo->setContentsMargins(0, 6, 0, 0);
    lcorpo->setSpacing(0);
    // Another campus's studies are never drawn: only its name and count.
    if (proprio && campus.contains("pesquisas") && campus["pesquisas"].is_array())
        for (const auto& p : campus["pesquisas"]) _card_pesquisa(corpo, p, sh, fs);
    corpo->setVisible(proprio);
    ll->addWidget(corpo);
    auto expandido = std::make_shared<bool>(proprio);
    auto alternar = [seta, corpo, expandido] {
        *expandido = !*expandido;
        corpo->setVisible(*expandido);
        seta->setText(*expandido ? QStringLiteral("\u25BC") : QStringLiteral("\u25B6"));
    };
    cab->installEventFilter(new Clicavel(cab, alternar));
    for (QLabel* r : rotulos) r->installEventFilter(new Clicavel(r, alternar));
    lay->addSpacing(6);
    lay->addWidget(linha);
}

void TelaMini::_on_inner_tab()
{
    if (!_tab_inst_existe) return;
    if (_inner_tabs->tabText(_inner_tabs->currentIndex()) == tq("mini.aba_meu_campus")) {
        if (_frame_edicao->isHidden()) _btn_nova_pesq->show();
    } else {
        _fechar_form_nova();
        _btn_nova_pesq->hide();
    }
}

}  // namespace veltramond::telas::mini

#include "moc_tela_mini.cpp"
