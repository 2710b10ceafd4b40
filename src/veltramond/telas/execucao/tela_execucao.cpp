#include "telas/execucao/tela_execucao.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "dados/gerenciador.h"
#include "dados/reforco.h"
#include "dados/registro.h"
#include "base/log_arquivo.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "base/cores.h"
#include "sessao/figura.h"
#include "sessao/servicos_padrao.h"
#include "base/i18n.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::execucao {

using comum::estilo::css;
using comum::estilo::fonte;
using Json = nlohmann::ordered_json;
namespace reforco = dados::reforco;

namespace {

std::vector<base::i18n::Campo> campos_de(const Json& campos)
{
    std::vector<base::i18n::Campo> r;
    if (campos.is_object())
        for (auto it = campos.begin(); it != campos.end(); ++it) r.push_back({it.key(), nlohmann::json(it.value())});
    return r;
}

std::string lista_py(const std::vector<std::string>& v, bool aspas)
{
    std::string r = "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) r += ", ";
        r += aspas ? "'" + v[i] + "'" : v[i];
    }
    return r + "]";
}
}  // namespace

TelaExecucao::TelaExecucao(comum::AppTelas& app, std::unique_ptr<sessao::Tempo> tempo,
                           std::unique_ptr<sessao::ServicosSessao> servicos, std::shared_ptr<FimSessao> fim)
    : QFrame(app.janela()), app_(&app), fim_(std::move(fim))
{
    _configurar(std::move(tempo), std::move(servicos));
}

TelaExecucao::~TelaExecucao()
{
    qApp->removeEventFilter(this);
    if (_com_som && servicos_) servicos_->encerrar_som();
    // "+1" labels are children of the main window and would outlive the screen.
    for (auto& item : _mais1_pool)
        if (item.lbl) delete item.lbl.data();
    motor_.reset();
    tempo_.reset();
    // A button draws its picture through Qt's pixmap cache, which keeps a
    // reference to it until ten megabytes of later pixmaps push it out: each
    // session would add its pictures (~1.8 MB for a short one) until the
    // cache is full. They leave with the screen, before the trim that the
    // pre-loader starts when it goes.
    for (QPushButton* b : _btns) b->setIcon(QIcon());
    QPixmapCache::clear();
}

void TelaExecucao::depois(int ms, std::function<void()> f)
{
    QPointer<TelaExecucao> eu(this);
    // Only what decorates the screen comes through here: no precision asked.
    tempo_->armar_cosmetico(ms, [eu, f = std::move(f)]() {
        if (eu) f();
    });
}

bool TelaExecucao::_carregar_figura(const std::string& nome, const std::string& caminho, int w, int h)
{
    auto img = _pre_carga.tomar(caminho, w, h);
    if (!img) return false;
    QImage q(img->pixels.data(), img->largura, img->altura, img->largura * 3, QImage::Format_RGB888);
    _pixmaps[nome] = QPixmap::fromImage(q.copy());
    return true;
}

void TelaExecucao::_configurar(std::unique_ptr<sessao::Tempo> tempo, std::unique_ptr<sessao::ServicosSessao> servicos)
{
    setObjectName(QStringLiteral("TelaExecucao"));
    setStyleSheet(QStringLiteral("#TelaExecucao{background:%1;}").arg(css(cor::fundo_janela)));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(cor::fundo_janela));
    setPalette(pal);

    tempo_ = tempo ? std::move(tempo) : std::make_unique<sessao::TempoQt>(this);
    const bool usa_pre_carga = !servicos;
    if (!servicos) {
        auto s = std::make_unique<sessao::ServicosPadrao>();
        s->carregador = [this](const std::string& n, const std::string& c, int w, int h) {
            return _carregar_figura(n, c, w, h);
        };
        s->preparador = [this](const std::vector<std::string>& c, int w, int h) { _pre_carga.preparar(c, w, h); };
        servicos = std::move(s);
    }
    servicos_ = std::move(servicos);

    const int sw = app_->sw(), sh = app_->sh();
    _pre_teste = app_->pre_teste();
    _pre_teste_origem = app_->pre_teste_origem("experimentos");
    _exp = app_->experimento().value_or(Json::object());
    if (!_exp.is_object()) _exp = Json::object();
    const Json fases = _exp.contains("fases") && _exp["fases"].is_array() ? _exp["fases"] : Json::array();
    // null (a participant without a name) gives an empty name
    _nome_part = app_->nome_ficticio_nulo() ? std::string() : app_->nome_ficticio("Anônimo");
    _ambiente = app_->ambiente("aula");

    app_->reiniciar_upload();
    try {
        (void)dados::gerenciador::restaurar_figuras_ausentes(_exp);
    } catch (...) {
    }

    // Picture ratio from the first existing file inside the figure pool.
    double ratio = 1.0;
    const std::string pasta = servicos_->pasta_figuras();
    bool achou = false;
    for (const auto& f : fases) {
        for (const auto& c : sessao::campo(f, "estimulos")) {
            if (!c.is_string()) continue;
            const auto p = std::filesystem::u8path(c.get<std::string>());
            std::error_code ec;
            if (!std::filesystem::is_regular_file(p, ec)) continue;
            const auto rel = std::filesystem::weakly_canonical(p, ec).lexically_relative(
                std::filesystem::weakly_canonical(std::filesystem::u8path(pasta), ec));
            if (pasta.empty() || rel.empty() || *rel.begin() == "..") continue;
            // From the file's header: the interface thread does not wait on the picture helper.
            if (const QSize t = QImageReader(QString::fromStdString(p.string())).size();
                t.width() > 0 && t.height() > 0)
                ratio = static_cast<double>(t.width()) / t.height();
            achou = true;
            break;
        }
        if (achou) break;
    }
    tam_ = sessao::calcular_tamanhos(sw, sh, _pre_teste, app_->modo_atual() == "tela_cheia", ratio);

    _inicio_sessao = QDateTime::currentDateTimeUtc();
    // Usage event and the session line of the log.
    std::set<std::string> paths;
    std::set<std::string> esquemas;
    for (const auto& f : fases) {
        for (const auto& c : sessao::campo(f, "estimulos"))
            if (c.is_string()) paths.insert(c.get<std::string>());
        esquemas.insert(sessao::texto_de(sessao::campo(f, "esquema")));
    }
    const auto [freq, por_min] = dados::registro::config_registro(_exp);
    const auto aspectos = reforco::reforcos_em_uso(fases);
    const auto sons = reforco::sons_em_uso(fases);
    std::string idioma = "?";
    try {
        idioma = base::i18n::idioma_atual();
    } catch (...) {
    }
    Json sons_j = Json::array();
    std::vector<std::string> sons_txt;
    for (int s : sons) {
        sons_j.push_back(s);
        sons_txt.push_back(std::to_string(s));
    }
    const std::vector<std::string> esq_v(esquemas.begin(), esquemas.end());
    app_->registrar_evento("sessao_iniciada", Json{{"perfil", _ambiente},
                                                   {"pre_teste", _pre_teste},
                                                   {"num_fases", fases.size()},
                                                   {"num_figuras", paths.size()},
                                                   {"esquemas", esq_v},
                                                   {"idioma", idioma},
                                                   {"frequencia_registro", freq},
                                                   {"reforcos_condicionados", aspectos},
                                                   {"sons", sons_j}});
    servicos_->log("INFO", "[SESSAO] esquemas=" + lista_py(esq_v, true) + " frequencia=" + freq +
                               " reforcos=" + lista_py(aspectos, true) + " sons=" + lista_py(sons_txt, false));

    _inicio = QDateTime::currentDateTime();
    _com_som = reforco::tem_som(fases);
    _com_espiral = reforco::tem_espiral(fases);
    _rng_mais1.seed(std::random_device{}());
    const std::string perfil = app_->perfil();
    sessao::OpcoesSessao op;
    op.pre_teste = _pre_teste;
    op.freq_tipo = freq;
    op.reg_por_min = por_min;
    op.com_som = _com_som;
    op.com_espiral = _com_espiral;
    op.vol_idx = (perfil == "aluno" && !_pre_teste) ? 2 : 0;
    op.fig_w = tam_.fig_w;
    op.fig_h = tam_.fig_h;
    op.sw = sw;
    op.painel_w = tam_.painel_w;
    if (_com_som) servicos_->iniciar_som(sons);
    motor_ = std::make_unique<sessao::MotorSessao>(*tempo_, *servicos_, *this, _exp, op);

    app_->definir_pontos(0);
    app_->limpar_csv_caminho();
    _construir_ui();
    if (usa_pre_carga) _preparar_figuras();
    QPointer<TelaExecucao> eu(this);
    tempo_->armar(300, [eu]() {
        if (!eu) return;
        eu->_inicio_devido = true;
        eu->_comecar_se_pronto();
    });
}

void TelaExecucao::_preparar_figuras()
{
    const auto figuras = motor_->figuras_da_sessao();
    if (figuras.empty()) return;
    // Every phase's pictures at the grid's size, and in a pre-test the
    // monitor's copies of them: a phase start then only takes what is ready.
    std::vector<std::pair<int, int>> tamanhos{{tam_.fig_w, tam_.fig_h}};
    if (_lbl_mini && _tam_mini != tamanhos.front()) tamanhos.push_back(_tam_mini);
    _lotes_pendentes = static_cast<int>(tamanhos.size());
    for (const auto& [w, h] : tamanhos) {
        // Runs on the pre-loader's worker, never once the pre-loader (a
        // member of this screen) is gone: posting to this object is safe.
        _pre_carga.preparar(figuras, w, h, [this]() {
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    --_lotes_pendentes;
                    _comecar_se_pronto();
                },
                Qt::QueuedConnection);
        });
    }
}

void TelaExecucao::_comecar_se_pronto()
{
    if (!_inicio_devido || _comecou || !motor_) return;
    if (!figuras_prontas()) {
        if (!_lbl_preparando) {
            _lbl_preparando = new QLabel(base::i18n::tq("execucao.preparando_figuras"), this);
            _lbl_preparando->setObjectName(QStringLiteral("lblPreparandoFiguras"));
            _lbl_preparando->setFont(fonte(tam_.font_pontos));
            // Over the empty grid, on a plate of the screen's own colour.
            _lbl_preparando->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;padding:14px 28px;")
                                               .arg(css(cor::texto_mudo), css(cor::fundo_janela)));
            _lbl_preparando->setAlignment(Qt::AlignCenter);
            _lbl_preparando->adjustSize();
            QRect r(QPoint(0, 0), _lbl_preparando->sizeHint());
            r.moveCenter(rect().center());
            _lbl_preparando->setGeometry(r);
            _lbl_preparando->show();
            _lbl_preparando->raise();
        }
        return;
    }
    _comecou = true;
    if (_lbl_preparando) _lbl_preparando->hide();
    if (motor_->encerrado()) return;  // left with Escape while it waited
    const std::size_t sem = _pre_carga.abandonadas();
    if (sem > 0) {
        const std::size_t total = motor_->figuras_da_sessao().size();
        servicos_->log("AVISO", "[SESSAO] " + std::to_string(sem) + " de " + std::to_string(total) +
                                    " figuras da sessao abandonadas pelo ajudante; as celulas delas ficam vazias");
        // Told before the first grid, while staff is at the machine.
        QPointer<TelaExecucao> eu(this);
        comum::utils::_dialogo_base(app_->janela(),
                                    base::i18n::tq("execucao.figuras_abandonadas",
                                                   {{"n", static_cast<long long>(sem)},
                                                    {"total", static_cast<long long>(total)}}),
                                    QStringLiteral("!"), css(cor::aviso_marca));
        if (!eu) return;
    }
    motor_->iniciar_experimento();
}

// ---------------------------------------------------------------- layout

void TelaExecucao::_construir_ui()
{
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);

    const std::string nome_exib = sessao::texto_de(sessao::campo(_exp, "nome_exibido"));
    const std::string titulo = !nome_exib.empty()      ? nome_exib
                               : _exp.contains("nome") ? sessao::texto_de(_exp["nome"])
                                                       : std::string("Experimento");
    auto* lbl_titulo = new QLabel(comum::estilo::qs(titulo), this);
    lbl_titulo->setTextFormat(Qt::PlainText);
    lbl_titulo->setFont(fonte(tam_.font_titulo, true));
    lbl_titulo->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor::texto_cabecalho)));
    lbl_titulo->setAlignment(Qt::AlignHCenter);
    _layout->addSpacing(20);
    _layout->addWidget(lbl_titulo);
    _layout->addSpacing(5);

    _barra_pontos = new QFrame(this);
    _barra_pontos->setFixedHeight(std::max(80, tam_.rc_lado + 14));
    _barra_pontos->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* lb = new QVBoxLayout(_barra_pontos);
    lb->setContentsMargins(0, 0, 0, 0);
    lbl_pontos = new QLabel(base::i18n::tq("execucao.pontos") + QStringLiteral(": 0"), _barra_pontos);
    lbl_pontos->setFont(fonte(tam_.font_pontos, true));
    lbl_pontos->setAlignment(Qt::AlignCenter);
    cor_texto(lbl_pontos, cor::ouro);
    lb->addWidget(lbl_pontos);
    _layout->addSpacing(5);
    _layout->addWidget(_barra_pontos);
    _layout->addSpacing(5);
    if (_com_espiral) _construir_reforco_condicionado(_barra_pontos);

    frame_grade = new QFrame(this);
    frame_grade->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* grade = new QGridLayout(frame_grade);
    grade->setContentsMargins(tam_.cell_pad, tam_.cell_pad, tam_.cell_pad, tam_.cell_pad);
    grade->setSpacing(2 * tam_.cell_pad);
    for (int i = 0; i < 9; ++i) {
        auto* b = new QPushButton(frame_grade);
        b->setObjectName(QStringLiteral("celula_%1").arg(i));
        b->setFixedSize(tam_.fig_w + 2 * tam_.cell_pad, tam_.fig_h + 2 * tam_.cell_pad);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(tam_.fig_w, tam_.fig_h));
        // The click comes from the release: it goes by that event's instant.
        connect(b, &QPushButton::clicked, this,
                [this, i]() { motor_->soltura_na_celula(i, std::exchange(_instante_soltura, std::nullopt)); });
        grade->addWidget(b, i / 3, i % 3);
        _btns.push_back(b);
        _pintar_celula(i, false);
    }
    _layout->addStretch(1);
    _layout->addWidget(frame_grade, 0, Qt::AlignHCenter);
    _layout->addStretch(1);

    auto* esc = new QLabel(base::i18n::tq("execucao.esc_hint"), this);
    esc->setFont(fonte(tam_.font_esc));
    esc->setAlignment(Qt::AlignHCenter);
    esc->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor::dica_cinza)));
    _layout->addSpacing(5);
    _layout->addWidget(esc);
    _layout->addSpacing(10);

    if (_pre_teste) {
        _construir_painel_esquerdo();
        _construir_painel_direito();
        motor_->definir_monitor(!_mon.empty());
    }
    if (_com_som) _construir_volume();

    qApp->installEventFilter(this);
    QPointer<TelaExecucao> eu(this);
    app_->bind_escape([eu]() {
        if (eu) eu->_esc_encerrar();
    });
    _posicionar_absolutos();
}

// Setting a sheet parses it and re-polishes the button; the grid shows and
// hides on the session's deadlines, so the resting sheet holds both of its
// looks: enabled (a figure shown) and disabled (hidden, or no figure there).
// Showing and hiding then only enable and disable the buttons, and a new sheet
// is set only for the green flash of a point and its end.
void TelaExecucao::_pintar_celula(int idx, bool verde)
{
    auto* b = _btns[static_cast<std::size_t>(idx)];
    const QString fundo = css(verde ? cor::sinal_verde : cor::fundo_elevado),
                  sobre = css(verde ? cor::sinal_verde : cor::botao);
    const QString folha = QStringLiteral(
                              "QPushButton{background:%1;border:none;border-radius:6px;}"
                              "QPushButton:disabled{background:%2;}"
                              "QPushButton:hover:enabled{background:%3;}")
                              .arg(fundo, css(cor::fundo_lista), sobre);
    QString& atual = _cor_celula[idx];
    if (atual == folha) return;
    atual = folha;
    b->setStyleSheet(folha);
}

// The cells come from the screen's size; a window smaller than the screen
// (restored from maximised) has less room. The grid then takes the largest
// pictures that fit between the rows above and below it and keep clear of
// the volume control; where the screen's sizes fit they stay as they are.
void TelaExecucao::_caber_grade()
{
    if (!frame_grade || !_layout || _btns.empty()) return;
    const int pad = tam_.cell_pad;
    const double ratio = tam_.ratio;
    int acima = 0, abaixo = 0;
    bool passou_da_grade = false;
    for (int i = 0; i < _layout->count(); ++i) {
        QLayoutItem* item = _layout->itemAt(i);
        if (item->widget() == frame_grade) {
            passou_da_grade = true;
            continue;
        }
        (passou_da_grade ? abaixo : acima) += item->sizeHint().height();
    }
    // The largest picture height whose grid is at most w wide and h high.
    const auto cabe = [&](int w, int h) {
        const int por_altura = (h - 6 * pad) / 3 - 2 * pad;
        const int por_largura = static_cast<int>(((w - 6 * pad) / 3 - 2 * pad) / ratio);
        return std::min(por_altura, por_largura);
    };
    const auto grade_w = [&](int fh) { return 3 * (static_cast<int>(fh * ratio) + 2 * pad) + 6 * pad; };
    const auto grade_h = [&](int fh) { return 3 * (fh + 2 * pad) + 6 * pad; };
    const int larg = width() - 2 * tam_.painel_w;
    const int alt = height() - acima - abaixo;
    int fig_h = std::min(tam_.fig_h, cabe(larg, alt));
    if (_vol_frame) {
        // The grid is centred across the window and between the rows around it.
        const QSize vs = _vol_frame->sizeHint();
        const int vx = width() - 16 - tam_.painel_w - vs.width();
        const int vy = height() - 10 - vs.height();
        const bool ate_o_lado = width() / 2 + (grade_w(fig_h) + 1) / 2 > vx;
        const bool ate_embaixo = acima + (alt + grade_h(fig_h) + 1) / 2 > vy;
        if (ate_o_lado && ate_embaixo) {
            const int ao_lado = cabe(2 * (vx - width() / 2) - 1, alt);
            const int por_cima = cabe(larg, 2 * (vy - acima) - alt - 1);
            fig_h = std::min(fig_h, std::max(ao_lado, por_cima));
        }
    }
    fig_h = std::max(20, fig_h);
    if (fig_h == _fig_h_grade) return;
    _fig_h_grade = fig_h;
    const int fig_w = static_cast<int>(fig_h * ratio);
    for (QPushButton* b : _btns) {
        b->setFixedSize(fig_w + 2 * pad, fig_h + 2 * pad);
        b->setIconSize(QSize(fig_w, fig_h));
    }
}

void TelaExecucao::_posicionar_absolutos()
{
    _caber_grade();
    if (_painel_esq) _painel_esq->setGeometry(0, 0, tam_.painel_w, height());
    if (_painel_dir) _painel_dir->setGeometry(width() - tam_.painel_w, 0, tam_.painel_w, height());
    if (_vol_frame) {
        _vol_frame->adjustSize();
        const QSize s = _vol_frame->sizeHint();
        _vol_frame->setGeometry(width() - 16 - tam_.painel_w - s.width(), height() - 10 - s.height(), s.width(),
                                s.height());
        _vol_frame->raise();
    }
    if (_overlay) {
        _overlay->setGeometry(rect());
        _overlay->raise();
    }
    if (_rc_widget && _barra_pontos) {
        const int lado = tam_.rc_lado;
        const int cx = _rc_alinhado ? _rc_cx : static_cast<int>(_barra_pontos->width() * 0.7);
        _rc_widget->setGeometry(cx - lado / 2, (_barra_pontos->height() - lado) / 2, lado, lado);
    }
}

void TelaExecucao::resizeEvent(QResizeEvent* ev)
{
    QFrame::resizeEvent(ev);
    _posicionar_absolutos();
}

// ---------------------------------------------------------------- cells

void TelaExecucao::exibir_celulas(const std::vector<std::optional<std::string>>& pos, const std::set<std::string>&)
{
    ++_trocas_grade;
    for (int i = 0; i < 9; ++i) {
        auto* b = _btns[static_cast<std::size_t>(i)];
        const auto& e = static_cast<std::size_t>(i) < pos.size() ? pos[static_cast<std::size_t>(i)]
                                                                 : std::optional<std::string>{};
        auto it = e ? _pixmaps.find(*e) : _pixmaps.end();
        if (it != _pixmaps.end() && motor_->tem_imagem(*e)) {
            b->setIcon(QIcon(it->second));
            b->setEnabled(true);
        } else {
            b->setIcon(QIcon());
            b->setEnabled(false);
        }
        _pintar_celula(i, false);
    }
}

void TelaExecucao::ocultar_celulas()
{
    ++_trocas_grade;
    for (int i = 0; i < 9; ++i) {
        auto* b = _btns[static_cast<std::size_t>(i)];
        b->setIcon(QIcon());
        b->setEnabled(false);
        _pintar_celula(i, false);
    }
}

// ---------------------------------------------------------------- clicks off the grid

bool TelaExecucao::eventFilter(QObject* obj, QEvent* ev)
{
    // Every input event's stamp tells how late events arrive; a press or a
    // release goes by the instant its own stamp gives.
    std::optional<std::int64_t> instante;
    switch (ev->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto carimbo = static_cast<QInputEvent*>(ev)->timestamp();
        if (carimbo != 0) instante = _instantes_entrada.instante_ns(carimbo, tempo_->agora_ns());
        break;
    }
    default: break;
    }
    if (ev->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton &&
        std::find(_btns.begin(), _btns.end(), obj) != _btns.end())
        _instante_soltura = instante;
    // The second press of a double click reaches the widgets as a double
    // click alone: it is a press like the first.
    const bool pressao = ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseButtonDblClick;
    if (pressao) _instante_soltura.reset();
    if (pressao && obj->isWidgetType()) {
        auto* me = static_cast<QMouseEvent*>(ev);
        auto* w = static_cast<QWidget*>(obj);
        // An ignored press travels up to the parents, each time as a new event
        // carrying the same instant, point and button: count it only where it
        // first arrived. The event's address tells nothing: the toolkit builds
        // the copies in one place, and two presses may share an address.
        const bool propagado = me->timestamp() == _ultimo_instante && me->globalPosition() == _ultimo_ponto &&
                               me->button() == _ultimo_botao && _ultimo_receptor && _ultimo_receptor != obj &&
                               w->isAncestorOf(qobject_cast<QWidget*>(_ultimo_receptor.data()));
        _ultimo_instante = me->timestamp();
        _ultimo_ponto = me->globalPosition();
        _ultimo_botao = me->button();
        _ultimo_receptor = obj;
        if (me->button() == Qt::LeftButton && w->window() == app_->janela() && !propagado) {
            // A cell without a figure is disabled while the figures show, so
            // no click of its own comes: its press counts here, as a click off
            // the figures (the engine takes it only while the grid is shown,
            // and only where its cell shows no figure at the press's instant:
            // after a hold the cells on screen may be behind).
            sessao::Pressao p{.instante = instante};
            if (const auto celula = std::find(_btns.begin(), _btns.end(), w); celula != _btns.end())
                p.celula = static_cast<int>(celula - _btns.begin());
            p.em_controle = _dentro_do_volume(w);
            for (QWidget* c : {static_cast<QWidget*>(_caixa_resposta), static_cast<QWidget*>(_btn_continuar)})
                if (c && (w == c || c->isAncestorOf(w))) p.em_controle = true;
            double x = me->globalPosition().x();
            if (QScreen* s = w->screen()) x -= s->geometry().x();
            p.x_tela = x;
            motor_->pressao(p);
        }
    }
    return QFrame::eventFilter(obj, ev);
}

// ---------------------------------------------------------------- ending (completed by the session's ending)

std::string TelaExecucao::texto(const std::string& chave, const Json& campos)
{
    return base::i18n::t(chave, campos_de(campos));
}

SessaoEncerrada TelaExecucao::sessao_encerrada()
{
    SessaoEncerrada s;
    s.tela = this;
    s.motor = motor_.get();
    auto& e = s.entrada;
    e.exp = _exp;
    if (const auto v = app_->vinculo(); v && v->is_object()) e.vinculo = *v;
    // null in the session dict gives an empty name cell
    if (app_->nome_ficticio_nulo())
        e.nome_part.reset();
    else
        e.nome_part = _nome_part;
    e.ambiente = _ambiente;
    e.pre_teste = _pre_teste;
    e.inicio = _inicio;
    e.inicio_sessao = _inicio_sessao;
    s.origem_pre_teste = _pre_teste_origem;
    return s;
}

void TelaExecucao::_esc_encerrar()
{
    if (fim_) fim_->escape(sessao_encerrada());
}

void TelaExecucao::solicitar_encerramento(bool fechar_app)
{
    if (fim_) fim_->pedido_de_fechar(sessao_encerrada(), fechar_app);
}

void TelaExecucao::encerrar_por_sinal()
{
    if (fim_) fim_->sinal(sessao_encerrada());
}

void TelaExecucao::encerrar_experimento()
{
    // The engine has marked the session ended. The ending writes the file and
    // leaves the screen, which destroys it: run it once the engine's own call
    // has returned.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (fim_) fim_->encerrada(sessao_encerrada());
        },
        Qt::QueuedConnection);
}

}  // namespace veltramond::telas::execucao

#include "moc_tela_execucao.cpp"
