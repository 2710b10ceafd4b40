/*
 * Builds the splash's widgets from top to bottom and decides when the splash gives way to the rest
 * of the program. Sizes come first, from medidas_splash, and the constructor lays out everything
 * with them. Afterwards pintar_arranque feeds the progress block until arranque_concluido enables
 * the button and sets the exit timer. The timer, the enter button and both buttons of the failure
 * frame meet in _avancar, whose flags let through one exit and hold it back during start-up or an
 * automatic update. One timer slot, _job, serves both the delayed failure frame and the exit.
 */
#include "telas/splash/tela_splash.h"

#include <algorithm>
#include <cmath>

#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/config_store.h"
#include "base/i18n.h"
#include "telas/comum/i18n_seletor.h"
#include "telas/comum/estilo.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/em_fundo.h"
#include "base/versao.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::splash {

namespace {

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int arred(double v) { return static_cast<int>(std::nearbyint(v)); }

// A stored value that is not a string, or is an empty one, counts as unset and gives `padrao`, so
// a caller with a non-empty default gets non-empty text.
std::string config_texto(const char* chave, const char* padrao)
{
    const auto v = base::config_store::obter(chave, padrao);
    return v.is_string() && !v.get<std::string>().empty() ? v.get<std::string>() : std::string(padrao);
}

// The fill is set explicitly to the splash's cream. The parameter `cor` does not hide the
// namespace in cor::creme, because a name before `::` is looked up only among namespaces, types
// and templates.
QLabel* rotulo_creme(QWidget* pai, const QString& texto, int px, const std::string& cor, bool negrito = false)
{
    QLabel* l = estilo::rotulo(pai, texto, px, cor, negrito);
    l->setStyleSheet(QStringLiteral("color:%1;background:%2;").arg(estilo::css(cor), estilo::css(cor::creme)));
    return l;
}

}  // namespace

// Each size is a share of the splash with a lower bound, so a small window keeps legible text. For
// 900 x 630: font_marca is 64, cell is 14 (64 / 5 = 12, raised to the bound), gap 3, f_prog 24,
// and the bar 300 x 9. The order matters, as cell needs font_marca, gap and raio_cell need cell,
// and nota_px and pad_barra need f_prog.
MedidasSplash medidas_splash(int w, int h)
{
    MedidasSplash m{};
    m.font_marca = std::max(48, w / 14);
    m.cell = std::max(14, m.font_marca / 5);
    m.gap = std::max(2, m.cell / 4);
    m.raio_cell = std::max(2, m.cell / 5);
    m.sh = arred(h / 0.7);
    // Text grows with height but never shrinks below its base size: h = 630 gives about 1.173, so
    // s11 becomes 13 and btn_w 211, while any h up to 537 leaves 11 and 180.
    m.escala_texto = std::max(1.0, h / 537.0);
    m.s11 = arred(11 * m.escala_texto);
    m.s12 = arred(12 * m.escala_texto);
    m.s14 = arred(14 * m.escala_texto);
    m.f_prog = std::max(18, h / 26);
    m.barra_w = std::max(280, w / 3);
    m.barra_h = std::max(8, h / 70);
    m.nota_px = std::max(12, m.f_prog * 2 / 3);
    m.pad_barra = std::max(6, m.f_prog / 3);
    m.btn_w = arred(180 * m.escala_texto);
    m.btn_h = arred(42 * m.escala_texto);
    m.btn_raio = arred(10 * m.escala_texto);
    m.header_top = std::max(20, h / 18);
    m.header_bottom = std::max(12, h / 36);
    m.regua_h = std::max(1, m.sh / 500);
    m.pady_arranque = std::max(6, h / 60);
    return m;
}

// With the floor of 1200 ms, 500 ms already shown leaves 700 to wait. After 3000 ms the difference
// is negative and is raised to 0, a valid timer delay.
long long atraso_saida(double t0, double agora_s)
{
    const long long restante = PISO_SPLASH_MS - arranque::ms_entre(t0, agora_s);
    return std::max(0LL, restante);
}

// Caption and address fall back separately, so a configured caption can stand beside the default
// address.
Link link_site()
{
    return {config_texto("link_site_texto", "veltramond.com.br"),
            config_texto("link_site_url", "https://veltramond.com.br")};
}

Link link_social()
{
    return {config_texto("link_social_texto", "@veltramond"),
            config_texto("link_social_url", "https://instagram.com/veltramond")};
}

TelaSplash::TelaSplash(QWidget* pai, comum::AppTelas* app_, bool mostrar_erro_fullscreen, int splash_w, int splash_h)
    : QFrame(pai), app(app_), _mostrar_erro_init(mostrar_erro_fullscreen), _t_criada(arranque::agora())
{
    using base::i18n::tq;
    // Must come before any widget is built, since all the scaled sizes below are read from _m.
    _m = medidas_splash(splash_w, splash_h);
    _escala_texto = _m.escala_texto;
    setObjectName(QStringLiteral("TelaSplash"));
    // The selector names this object, so the rule does not cascade to the child widgets, which are
    // QFrames and labels with fills of their own.
    setStyleSheet(QStringLiteral("QFrame#TelaSplash{background:%1;}").arg(estilo::css(cor::creme)));
    setAutoFillBackground(true);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // 1. Header band: grid mark and wordmark, centred.
    QFrame* banda = estilo::quadro(this, cor::creme);
    auto* hb = new QHBoxLayout(banda);
    hb->setContentsMargins(0, _m.header_top, 0, _m.header_bottom);
    hb->addStretch(1);
    // The padding is an integer half of the gap: a gap of 3 gives 1 pixel around each square,
    // hence 2 between neighbours.
    hb->addWidget(estilo::grade_marca(banda, _m.cell, _m.raio_cell, _m.gap / 2, cor::marca));
    hb->addSpacing(_m.cell);
    hb->addWidget(estilo::palavra_marca(banda, _m.font_marca, cor::marca, cor::creme), 0, Qt::AlignVCenter);
    hb->addStretch(1);
    v->addWidget(banda);

    // 2. Gold rule.
    QFrame* regua = estilo::quadro(this, cor::ouro);
    regua->setFixedHeight(_m.regua_h);
    v->addWidget(regua);

    // 3. Content: version, rights, links.
    QFrame* conteudo = estilo::quadro(this, cor::creme);
    auto* vc = new QVBoxLayout(conteudo);
    vc->setContentsMargins(48, 20, 48, 0);
    vc->setSpacing(0);
    QLabel* versao = rotulo_creme(conteudo, tq("splash.rodape_legal", {{"versao", base::versao::VERSION}}), _m.s11,
                                  cor::texto_apagado);
    vc->addWidget(versao, 0, Qt::AlignHCenter);
    vc->addSpacing(2);
    vc->addWidget(rotulo_creme(conteudo, tq("splash.copyright"), _m.s11, cor::texto_apagado), 0, Qt::AlignHCenter);
    vc->addSpacing(6 + 10);
    auto* linha_links = new QHBoxLayout();
    linha_links->setSpacing(0);
    const Link site = link_site();
    const Link social = link_social();
    auto criar_link = [&](const Link& l) {
        // The five leading spaces stand where completar_depois_de_visivel later puts an emoji.
        QLabel* lb =
            rotulo_creme(conteudo, QStringLiteral("     ") + QString::fromStdString(l.texto), _m.s12, cor::marca);
        lb->setCursor(Qt::PointingHandCursor);
        // The address travels with the label as a dynamic property; eventFilter reads it back, so
        // one filter serves both links.
        lb->setProperty("url", QString::fromStdString(l.url));
        lb->installEventFilter(this);
        return lb;
    };
    _lbl_site = criar_link(site);
    _lbl_ig = criar_link(social);
    linha_links->addStretch(1);
    linha_links->addWidget(_lbl_site);
    linha_links->addWidget(rotulo_creme(conteudo, QStringLiteral("   ·   "), _m.s12, cor::texto_apagado));
    linha_links->addWidget(_lbl_ig);
    linha_links->addStretch(1);
    vc->addLayout(linha_links);
    vc->addStretch(1);
    // The only stretched item of the outer layout: it takes the spare height and keeps the
    // progress block and button at the bottom.
    v->addWidget(conteudo, 1);

    // 4. Language selector over the bottom-right corner.
    comum::i18n::criar_seletor(this, app, _m.s11);

    // 5. Update notice (filled by the update flow).
    _lbl_update = rotulo_creme(this, QString(), 11, cor::sucesso, true);
    v->addSpacing(4);
    v->addWidget(_lbl_update, 0, Qt::AlignHCenter);

    // 6. Progress block.
    _frame_arranque = estilo::quadro(this, cor::creme);
    auto* va = new QVBoxLayout(_frame_arranque);
    va->setContentsMargins(0, _m.pady_arranque, 0, 0);
    va->setSpacing(0);
    const QFont f_prog = estilo::fonte(_m.f_prog, true);
    QFontMetrics fm(f_prog);
    _larg_nome = 0;
    // The name column is as wide as the widest translated task or the "ready" text, measured in
    // the label's own bold font. With that width fixed, the row stays in place as tasks change. A
    // new task name must be in ARRANQUE_TAREFAS to be measured, or a wider one would be cut.
    for (const auto chave : ARRANQUE_TAREFAS) _larg_nome = std::max(_larg_nome, fm.horizontalAdvance(tq(chave)));
    _larg_nome = std::max(_larg_nome, fm.horizontalAdvance(tq("splash.arranque.pronto")));
    auto* linha = new QHBoxLayout();
    linha->setSpacing(0);
    _lbl_tarefa = rotulo_creme(_frame_arranque, QString(), _m.f_prog, cor::marca, true);
    _lbl_tarefa->setFixedWidth(_larg_nome + 2);
    _lbl_tarefa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _lbl_contagem = rotulo_creme(_frame_arranque, QString(), _m.f_prog, cor::vinho);
    _lbl_contagem->setFont(estilo::fonte(_m.f_prog, false));
    linha->addStretch(1);
    linha->addWidget(_lbl_tarefa);
    linha->addSpacing(std::max(12, _m.f_prog));
    linha->addWidget(_lbl_contagem);
    linha->addStretch(1);
    va->addLayout(linha);
    va->addSpacing(_m.pad_barra);
    _barra_arranque = _criar_barra(_frame_arranque, _m.barra_w, _m.barra_h);
    va->addWidget(_barra_arranque, 0, Qt::AlignHCenter);
    va->addSpacing(2);
    _lbl_nota = rotulo_creme(_frame_arranque, QString(), _m.nota_px, cor::ardosia);
    va->addWidget(_lbl_nota, 0, Qt::AlignHCenter);
    v->addWidget(_frame_arranque);

    // 7. Action row with the enter button, disabled until the start-up is done.
    _frame_acao = estilo::quadro(this, cor::creme);
    auto* hacao = new QHBoxLayout(_frame_acao);
    hacao->setContentsMargins(0, 8, 0, 20);
    estilo::Botao b;
    b.largura = _m.btn_w;
    b.altura = _m.btn_h;
    b.fonte_px = _m.s14;
    b.negrito = true;
    b.cor = std::string(cor::marca);
    b.hover = std::string(cor::marca_funda);
    b.cor_texto = std::string(cor::creme);
    b.cor_texto_desativado = std::string(cor::ardosia_clara);
    b.raio = _m.btn_raio;
    _btn_entrar = estilo::botao(_frame_acao, tq("splash.entrar"), b);
    _btn_entrar->setObjectName(QStringLiteral("btn_entrar"));
    // arranque_concluido enables it; _avancar also checks for a finished start-up by itself.
    _btn_entrar->setEnabled(false);
    connect(_btn_entrar, &QPushButton::clicked, this, [this] { _avancar(); });
    hacao->addWidget(_btn_entrar, 0, Qt::AlignHCenter);
    v->addWidget(_frame_acao);

    // Update brake, update check, deferred failure frame.
    QPointer<TelaSplash> eu(this);
    if (app_ != nullptr) {
        // A failure here is swallowed so that it cannot abort the constructor; the update check
        // below still runs.
        try {
            app_->freio_reconciliar();
        } catch (...) {
        }
        // The answer may come after the splash is gone, so the callback holds a QPointer, which
        // turns null on destruction, instead of a bare `this`. A null `info` ends here and shows
        // nothing.
        app_->verificar_update([eu](const nlohmann::ordered_json& info) {
            if (info.is_null()) return;
            comum::entregar(eu, [eu, info] { eu->_on_resultado_update(info); });
        });
    }
    // Uses the same slot as the exit timer. The two do not collide, because arranque_concluido
    // returns before touching _job while _mostrar_erro_init is set.
    if (_mostrar_erro_init) _job = comum::utils::after(this, 100, [this] { _on_falha_fullscreen(); });
}

TelaSplash::~TelaSplash() = default;

QProgressBar* TelaSplash::_criar_barra(QWidget* pai, int largura, int altura)
{
    auto* barra = new QProgressBar(pai);
    barra->setFixedSize(largura, altura);
    barra->setTextVisible(false);
    // Progress counts in thousandths, the scale pintar_arranque multiplies by.
    barra->setRange(0, 1000);
    barra->setValue(0);
    // Half the height rounds the ends fully: a 9-pixel bar gets radius 4.
    const int raio = altura / 2;
    barra->setStyleSheet(folha("QProgressBar{background:@creme_trilho;border:none;border-radius:%1px;}"
                               "QProgressBar::chunk{background:%2;border-radius:%1px;}")
                             .arg(raio)
                             .arg(estilo::css(cor::marca)));
    return barra;
}

bool TelaSplash::atualizando() const { return _auto_em_andamento; }

// A pending exit timer is left to run; when it fires, _avancar finds the flag set and returns.
void TelaSplash::abandonar() { _avancou = true; }

void TelaSplash::pintar_arranque(int n, int total, const QString& nome, double fracao, const QString& nota)
{
    _lbl_tarefa->setText(nome);
    _lbl_contagem->setText(base::i18n::tq("splash.arranque.contagem", {{"n", n}, {"total", total}}));
    // Fractions outside 0 to 1 are clamped first: 0.425 sets 425 and 1.2 sets 1000.
    _barra_arranque->setValue(static_cast<int>(std::lround(std::clamp(fracao, 0.0, 1.0) * 1000)));
    _lbl_nota->setText(nota);
}

// Enables the button at once, then schedules the exit for whatever remains of the minimum display
// time. A click before that leaves early through the same _avancar.
void TelaSplash::arranque_concluido()
{
    _arranque_pronto = true;
    _btn_entrar->setEnabled(true);
    // With the failure frame due or an update running there is no timed exit: the first waits for
    // the user's choice, the second must keep the splash up.
    if (_mostrar_erro_init || _auto_em_andamento) return;
    // Time counts from when the splash became visible; without an app or a recorded moment, from
    // its construction.
    const double t0 = (app != nullptr && app->t_splash_visivel() > 0) ? app->t_splash_visivel() : _t_criada;
    const long long espera = atraso_saida(t0, arranque::agora());
    // Cancelling first keeps a repeated call from leaving two exit timers pending.
    if (_job) comum::utils::after_cancel(_job);
    _job = comum::utils::after(this, static_cast<int>(espera), [this] { _avancar(); });
}

// Both the timer and a click can arrive here. The flag is set before the splash is closed, so the
// second arrival returns at once and fechar_splash is not called twice.
void TelaSplash::_avancar()
{
    if (_avancou || !_arranque_pronto || _auto_em_andamento) return;
    _avancou = true;
    if (_job) comum::utils::after_cancel(_job);
    _job = 0;
    if (app) app->fechar_splash();
}

// Replaces the placeholder spaces with emoji and reads the captions again from the settings. The
// addresses stay those stored by the constructor. If it throws, whatever text the labels already
// have remains.
void TelaSplash::completar_depois_de_visivel()
{
    try {
        _lbl_site->setText(QString::fromUtf8("\U0001F310 ") + QString::fromStdString(link_site().texto));
        _lbl_ig->setText(QString::fromUtf8("\U0001F4F7 ") + QString::fromStdString(link_social().texto));
    } catch (...) {
    }
}

void TelaSplash::_on_falha_fullscreen()
{
    // Reopens the way out, since the frame's buttons leave through _avancar, which refuses while
    // this flag is set.
    _avancou = false;
    _frame_acao->hide();
    // Built on the first failure only; a later call shows the same frame again.
    if (_frame_erro == nullptr) {
        _frame_erro = _criar_frame_erro();
        // The cast relies on the constructor having installed a QVBoxLayout as this widget's
        // layout.
        static_cast<QVBoxLayout*>(layout())->addWidget(_frame_erro);
    }
    _frame_erro->show();
}

QFrame* TelaSplash::_criar_frame_erro()
{
    using base::i18n::tq;
    QFrame* f = estilo::quadro(this, cor::creme);
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(0, 8, 0, 20);
    v->setSpacing(0);
    v->addWidget(rotulo_creme(f, tq("splash.fullscreen_indisponivel"), 13, cor::aviso_inicio, true), 0,
                 Qt::AlignHCenter);
    v->addSpacing(8);
    auto* h = new QHBoxLayout();
    h->addStretch(1);
    estilo::Botao b1;
    b1.largura = 220;
    b1.altura = 40;
    b1.fonte_px = 13;
    b1.raio = 10;
    b1.cor = std::string(cor::sucesso);
    b1.hover = std::string(cor::sucesso_escuro);
    b1.cor_texto = std::string(cor::creme);
    QPushButton* janela = estilo::botao(f, tq("splash.continuar_janela"), b1);
    janela->setObjectName(QStringLiteral("btn_continuar_janela"));
    connect(janela, &QPushButton::clicked, this, [this] { _usar_modo_janela(); });
    // Copied once b1 is complete, so both buttons share height, font size and radius; only width
    // and fill colours differ.
    estilo::Botao b2 = b1;
    b2.largura = 160;
    b2.cor = std::string(cor::fundo_claro);
    b2.hover = std::string(cor::fundo_claro_hover);
    QPushButton* tentar = estilo::botao(f, tq("splash.tentar_novamente"), b2);
    tentar->setObjectName(QStringLiteral("btn_tentar_novamente"));
    connect(tentar, &QPushButton::clicked, this, [this] { _tentar_novamente(); });
    h->addWidget(janela);
    h->addSpacing(8);
    h->addWidget(tentar);
    h->addStretch(1);
    v->addLayout(h);
    // Starts hidden; _on_falha_fullscreen shows it after adding it to the layout.
    f->hide();
    return f;
}

// The flag is cleared before _avancar for the case where start-up is still running: _avancar then
// returns without effect, and arranque_concluido, no longer held back by the flag, schedules the
// exit later.
void TelaSplash::_usar_modo_janela()
{
    if (app) app->ativar_modo_maximizado();
    _mostrar_erro_init = false;
    _avancar();
}

// Leaves by the same route as _usar_modo_janela, but without switching the app to maximized mode.
void TelaSplash::_tentar_novamente()
{
    _mostrar_erro_init = false;
    _avancar();
}

// Acts on the release of any mouse button over a watched label. An object without the property
// yields an empty string and opens nothing. The event is passed on to the base class, not
// consumed.
bool TelaSplash::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::MouseButtonRelease) {
        const QString url = obj->property("url").toString();
        if (!url.isEmpty()) comum::utils::abrir_para_o_usuario(QUrl(url));
    }
    return QFrame::eventFilter(obj, ev);
}

}  // namespace veltramond::telas::splash

#include "moc_tela_splash.cpp"
