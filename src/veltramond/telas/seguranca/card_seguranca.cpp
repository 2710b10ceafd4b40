/*
 * Builds the security card, which shows the state of the institution's key and offers to generate
 * a key, enter one or open an enrolment window. Queries run on worker threads that take copies of
 * what they need; their results return through comum::entregar, which is where the widgets are
 * changed. A state string drives the card: _aplicar turns it into text, colour, button states and,
 * for some states, a 5-second watcher that looks for the key and refreshes the status. Generating
 * and opening a window first go through _depois_do_responsavel and then continue in their
 * "prosseguir" methods.
 */
#include "telas/seguranca/card_seguranca.h"
#include "instituicao/chave_k1.h"

#include <algorithm>

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "instituicao/maquina.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/seguranca/janela_chave.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils_resumos.h"
#include "telas/comum/em_fundo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;
#include "telas/comum/app_telas.h"

namespace veltramond::telas::seguranca {

using base::i18n::tq;
namespace cr = veltramond::instituicao::cripto;

void em_daemon(std::function<void()> f) { comum::em_trabalhador("seguranca", std::move(f)); }

bool _aguardar_threads_para_testes(std::chrono::milliseconds limite) { return comum::aguardar_trabalhos(limite); }

MedidasCard medidas_card(int sw, int sh)
{
    // Filled by position, so the order must follow the fields of MedidasCard. At 1920x1080 this
    // gives fonts of 15 and 16, a button of 180 by 45 and a text width of 384.
    return {std::max(12, sh / 68), std::max(13, sh / 65), std::max(40, sh / 24), std::max(180, sh / 7),
            std::max(200, sw / 5)};
}

// Both start empty, and calling an empty std::function throws, so they have to be tested or
// assigned before use.
std::function<bool(const std::string&)> CardSeguranca::verificar_responsavel_fn;
std::function<bool(const std::string&)> CardSeguranca::verificar_tecnico_fn;

// The card is a child of tela and is destroyed with it. The job pointer is borrowed: the timer id
// lives with the caller, must not be null and must stay valid as long as the card does.
CardSeguranca::CardSeguranca(QWidget* tela_, comum::AppTelas* app_, QFrame* frame_seg_, comum::utils::IdAfter* job)
    : QObject(tela_), tela(tela_), app(app_), frame_seg(frame_seg_), _job_cripto(job)
{
    setObjectName(QStringLiteral("card_seguranca"));
    _sh = app->sh();
    _sw = app->sw();
    _m = medidas_card(_sw, _sh);

    auto* desc = estilo::rotulo(frame_seg, tq("configuracoes.seguranca_descricao"), _m.font_small, cor::texto_mudo);
    desc->setWordWrap(true);
    desc->setMaximumWidth(_m.wrap);
    _empacotar(desc, 8);

    const nlohmann::ordered_json vinculo = app->vinculo().value_or(nlohmann::ordered_json());
    // An empty group means no institution: the status becomes "sem_instituicao" without a query,
    // and generating or opening a window is refused with a message.
    _grupo_cripto = grupo_do_vinculo(vinculo);

    _lbl_cripto_status =
        estilo::rotulo(frame_seg, tq("cripto.verificando"), _m.font_small, cor::texto_secundario, true);
    _lbl_cripto_status->setObjectName(QStringLiteral("lbl_cripto_status"));
    _lbl_cripto_status->setWordWrap(true);
    _lbl_cripto_status->setMaximumWidth(_m.wrap);
    _empacotar(_lbl_cripto_status, 6);
    // On a machine that waits for the key, the print of the key it asked
    // with: the person enrolling it compares it with the list on the
    // machine that hands the key over.
    _lbl_impressao = estilo::rotulo(frame_seg, QString(), _m.font_small, cor::texto_mudo);
    _lbl_impressao->setObjectName(QStringLiteral("lbl_impressao"));
    _lbl_impressao->setWordWrap(true);
    _lbl_impressao->setMaximumWidth(_m.wrap);
    _lbl_impressao->hide();
    _empacotar(_lbl_impressao, 6);

    auto* frame_btns = new QWidget(frame_seg);
    frame_btns->setAttribute(Qt::WA_TranslucentBackground);
    auto* v = new QVBoxLayout(frame_btns);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    _empacotar(frame_btns, 12);

    _txt_cripto_gerar = tq("cripto.btn_gerar");
    _txt_cripto_gerar_ok = tq("cripto.btn_gerar_ok");
    _txt_cripto_gerar_criar = tq("cripto.btn_gerar_criar");
    _txt_cripto_gerar_bloq = tq("cripto.btn_gerar_bloqueado");
    _txt_cripto_inserir = tq("cripto.btn_inserir");
    _txt_cripto_janela = tq("cripto.btn_janela");
    const QFontMetrics fm(estilo::fonte(_m.font_botao));
    // One width serves all three buttons. It also measures the texts the generate button may take
    // on later, so a change of state neither cuts its text nor resizes it. With btn_w at 180 the
    // start is 200; a text 230 wide raises it to 260.
    _btn_w_cripto = _m.btn_w + 20;
    for (const QString* t : {&_txt_cripto_gerar, &_txt_cripto_gerar_ok, &_txt_cripto_gerar_criar,
                             &_txt_cripto_gerar_bloq, &_txt_cripto_inserir, &_txt_cripto_janela})
        _btn_w_cripto = std::max(_btn_w_cripto, fm.horizontalAdvance(*t) + 30);

    estilo::Botao b;
    b.largura = _btn_w_cripto;
    b.altura = _m.btn_h;
    b.fonte_px = _m.font_botao;
    b.cor = std::string(cor::neutro);
    b.hover = std::string(cor::neutro_escuro);
    b.raio = _m.btn_h / 4;
    _btn_cripto_gerar = estilo::botao(frame_btns, _txt_cripto_gerar, b);
    _btn_cripto_gerar->setObjectName(QStringLiteral("btn_cripto_gerar"));
    _btn_cripto_inserir = estilo::botao(frame_btns, _txt_cripto_inserir, b);
    _btn_cripto_inserir->setObjectName(QStringLiteral("btn_cripto_inserir"));
    _btn_cripto_janela = estilo::botao(frame_btns, _txt_cripto_janela, b);
    _btn_cripto_janela->setObjectName(QStringLiteral("btn_cripto_janela"));
    // Stays disabled until the first status arrives and _aplicar decides whether a window may be
    // opened.
    _btn_cripto_janela->setEnabled(false);
    for (auto* btn : {_btn_cripto_gerar, _btn_cripto_inserir, _btn_cripto_janela}) v->addWidget(btn, 0, Qt::AlignLeft);
    connect(_btn_cripto_gerar, &QPushButton::clicked, this, [this] { _cripto_gerar_codigo(); });
    connect(_btn_cripto_inserir, &QPushButton::clicked, this, [this] { _cripto_inserir_codigo(); });
    connect(_btn_cripto_janela, &QPushButton::clicked, this, [this] { _cripto_abrir_janela(); });

    // Must come after the labels and buttons above exist, since the result is painted on them. The
    // institutional label is created later because its own query, started last, is the one that
    // fills it.
    _cripto_atualizar_status();

    _lbl_zk_institucional = estilo::rotulo(frame_seg, QString(), _m.font_small, cor::texto_suave);
    _lbl_zk_institucional->setObjectName(QStringLiteral("lbl_zk_institucional"));
    _lbl_zk_institucional->setWordWrap(true);
    _lbl_zk_institucional->setMaximumWidth(_m.wrap);
    _empacotar(_lbl_zk_institucional, 12);
    _zk_atualizar_status_institucional();
}

void CardSeguranca::_empacotar(QWidget* w, int abaixo)
{
    // frame_seg must already have a QVBoxLayout: the cast gives null for another kind of layout,
    // and the lines below use it untested.
    auto* v = qobject_cast<QVBoxLayout*>(frame_seg->layout());
    auto* linha = new QHBoxLayout;
    linha->setContentsMargins(14, 0, 14, 0);
    // A label with a maximum width keeps to the left: the spacer takes only
    // what the label cannot.
    linha->addWidget(w, 1);
    linha->addStretch(0);
    v->addLayout(linha);
    v->addSpacing(abaixo);
}

QString CardSeguranca::_msg_card(const char* chave) const
{
    return tq("configuracoes.seguranca_titulo") + QStringLiteral("\n\n") + tq(chave);
}

// The height held here is released by _aplicar, so whoever calls this must see that a status
// refresh follows, or the card keeps saying "wait".
void CardSeguranca::_status_aguarde()
{
    // The short "wait" keeps the room of the status it stands in for: a card
    // that shrinks and grows back while a key dialog opens or closes would
    // move the page under the user (a page scrolled to its end moves up).
    _lbl_cripto_status->setMinimumHeight(_lbl_cripto_status->height());
    _lbl_cripto_status->setText(tq("cripto.aguarde"));
    _lbl_cripto_status->setStyleSheet(
        QStringLiteral("color:%1;background:transparent;").arg(estilo::css(cor::texto_secundario)));
}

// ---- status ------------------------------------------------------------------

void CardSeguranca::_cripto_atualizar_status()
{
    // The group is copied and the card held by a guarded pointer, so the worker does not touch the
    // card itself. The delivered function uses eu without a test and so relies on entregar running
    // it only while the card exists.
    const std::string grupo = _grupo_cripto;
    QPointer<CardSeguranca> eu(this);
    em_daemon([eu, grupo] {
        const std::string estado = grupo.empty() ? std::string("sem_instituicao") : cr::estado_k1_confirmado(grupo);
        // The print is read only where the machine may be waiting for the
        // institution's key from another machine.
        const bool espera = estado == "precisa_codigo" || estado == "sem_resposta";
        const std::string impressao = espera ? impressao_desta_maquina() : std::string();
        comum::entregar(eu, [eu, estado, impressao] {
            eu->_aplicar(estado);
            if (impressao.empty()) {
                eu->_lbl_impressao->hide();
            } else {
                eu->_lbl_impressao->setText(tq("cripto.impressao_maquina", {{"impressao", impressao}}));
                eu->_lbl_impressao->show();
            }
        });
    });
}

void CardSeguranca::_aplicar(const std::string& estado)
{
    const PinturaK1 p = pintura_k1(estado);
    // Kept for _cripto_gerar_codigo, which decides on the last painted state and does not query
    // again.
    _estado_pintado = estado;
    // An error while setting text or colour is swallowed, so the buttons and the watcher below
    // still get the new state.
    try {
        _lbl_cripto_status->setMinimumHeight(0);
        _lbl_cripto_status->setText(tq(p.texto));
        _lbl_cripto_status->setStyleSheet(
            QStringLiteral("color:%1;background:transparent;").arg(QString::fromStdString(base::cores::cor(p.papel))));
    } catch (...) {
    }
    _btn_cripto_janela->setEnabled(p.janela_ativa);
    _btn_cripto_gerar->setText(tq(p.botao_gerar));
    _btn_cripto_gerar->setEnabled(p.gerar_ativo);
    // Cancels the pending tick before arming another. Without this, each refresh would start a
    // further chain of ticks beside the old one.
    _cripto_parar_vigia();
    if (p.vigiar) *_job_cripto = comum::utils::after(tela, 5000, [this] { _cripto_vigiar_chave(); });
}

void CardSeguranca::_cripto_vigiar_chave()
{
    *_job_cripto = 0;
    // The id was cleared first because this tick has already fired. If the key is there, a refresh
    // takes over and _aplicar decides whether to keep watching; if the check throws, the watch
    // ends without rearming.
    try {
        if (cripto::k1_disponivel()) {
            _cripto_atualizar_status();
            return;
        }
    } catch (...) {
        return;
    }
    ++_ciclos_vigia;
    // The check for the key runs each 5 seconds, but a fetch is started on each sixth tick, about
    // every 30 seconds. The fingerprint is read here, before the worker starts, and stays empty if
    // absent or not a string.
    if (_ciclos_vigia % 6 == 0) {
        const std::string grupo = _grupo_cripto;
        std::string fp;
        if (const auto v_ = app->vinculo(); v_ && v_->is_object()) {
            const auto& v = *v_;
            if (v.contains("fingerprint") && v["fingerprint"].is_string()) fp = v["fingerprint"].get<std::string>();
        }
        // The worker captures two strings and no card, which works because the method is static;
        // it may finish after the card is gone.
        em_daemon([grupo, fp] { _cripto_tentar_buscar(grupo, fp); });
    }
    *_job_cripto = comum::utils::after(tela, 5000, [this] { _cripto_vigiar_chave(); });
}

void CardSeguranca::_cripto_tentar_buscar(const std::string& grupo, const std::string& fingerprint)
{
    // Touches nothing of the screen: a key it installs is found through the
    // key file by the watcher's next tick.
    if (grupo.empty()) return;
    // A failed attempt is dropped without a message; the watcher simply starts another one six
    // ticks later.
    try {
        cr::setup_k1_silencioso(grupo, fingerprint);
    } catch (...) {
    }
}

void CardSeguranca::_cripto_parar_vigia()
{
    if (*_job_cripto) comum::utils::after_cancel(*_job_cripto);
    *_job_cripto = 0;
}

void CardSeguranca::_zk_atualizar_status_institucional()
{
    const std::string grupo = _grupo_cripto;
    QPointer<CardSeguranca> eu(this);
    em_daemon([eu, grupo] {
        // Stays empty if the query throws, and the label is then cleared, so an old status is not
        // left standing.
        std::optional<nlohmann::json> st;
        try {
            st = instituicao::maquina::status_zk_instituicao(grupo);
        } catch (...) {
        }
        comum::entregar(eu, [eu, st] {
            if (!st) {
                eu->_lbl_zk_institucional->setText(QString());
                return;
            }
            try {
                // Goes through text to turn the plain JSON into the ordered kind used by the calls
                // below. If this or a later step throws before setText, the label keeps what it
                // showed.
                const auto reg = nlohmann::ordered_json::parse(st->dump());
                std::vector<std::string> linhas = comum::utils::linhas_status_zk(reg);
                const bool problema = comum::utils::zk_tem_problema(reg);
                if (problema) linhas.push_back(tq("zk.tecnico_acao").toStdString());
                std::string texto;
                for (const auto& l : linhas) texto += (texto.empty() ? "" : "\n") + l;
                eu->_lbl_zk_institucional->setText(QString::fromStdString(texto));
                eu->_lbl_zk_institucional->setStyleSheet(
                    QStringLiteral("color:%1;background:transparent;")
                        .arg(estilo::css(problema ? cor::aviso : cor::texto_suave)));
            } catch (...) {
            }
        });
    });
}

// ---- generating ------------------------------------------------------------------

void CardSeguranca::_cripto_gerar_codigo()
{
    if (_grupo_cripto.empty()) {
        comum::utils::dialogo_erro(app, _msg_card("cripto.status_indisponivel"));
        return;
    }
    // The institution already has a key (this machine has yet to receive it):
    // the refusal needs no password first.
    if (_estado_pintado == "precisa_codigo") {
        comum::utils::dialogo_info(app, _msg_card("cripto.gerar_bloqueado"));
        return;
    }
    // The painted state may be out of date by now, so passing the test above is not the final
    // word: _cripto_gerar_prosseguir asks for the confirmed state again just before preparing a
    // key.
    _status_aguarde();
    _depois_do_responsavel([this] { _cripto_gerar_prosseguir(); }, "cripto.gerar_resp_label", false);
}

// Finds out on a worker whether a responsible person is registered. With the answer "ausente" the
// action runs directly; each other answer leads to the prompt, which receives the action to
// continue with. The flag tells the prompt whether a technician is accepted too: false for
// generating, true for opening a window.
void CardSeguranca::_depois_do_responsavel(std::function<void()> seguir, const std::string& chave_label,
                                           bool aceita_tecnico)
{
    QPointer<CardSeguranca> eu(this);
    em_daemon([eu, seguir, chave_label, aceita_tecnico] {
        const Responsavel r = consultar_responsavel();
        comum::entregar(eu, [eu, r, seguir, chave_label, aceita_tecnico] {
            if (r == Responsavel::ausente)
                seguir();
            else
                eu->_cripto_prompt_responsavel(seguir, chave_label, aceita_tecnico);
        });
    });
}

void CardSeguranca::_cripto_gerar_prosseguir()
{
    _status_aguarde();
    const std::string grupo = _grupo_cripto;
    QPointer<CardSeguranca> eu(this);
    // The refusal is told on the window, even when the card went meanwhile.
    QPointer<comum::AppTelas> a(app);
    const QString titulo = tq("configuracoes.seguranca_titulo") + QStringLiteral("\n\n");
    em_daemon([eu, grupo, a, titulo] {
        const std::string estado = cr::estado_k1_confirmado(grupo);
        // These three states stop the generation, among them "sem_resposta": with no answer it is
        // unknown whether a key already exists, so none is made. Other states go on to
        // preparar_k1.
        if (estado == "precisa_codigo" || estado == "indisponivel" || estado == "sem_resposta") {
            comum::entregar(a, [eu, a, titulo, estado] {
                // Replaces the "wait" text if the card is still there. The message goes to the
                // window, so it does not depend on the card.
                if (eu) eu->_cripto_atualizar_status();
                if (estado == "precisa_codigo")
                    comum::utils::dialogo_info(a, titulo + tq("cripto.gerar_bloqueado"));
                else if (estado == "sem_resposta")
                    comum::utils::dialogo_erro(a, titulo + tq("cripto.gerar_sem_resposta"));
                else
                    comum::utils::dialogo_erro(a, titulo + tq("cripto.status_indisponivel"));
            });
            return;
        }
        auto rot = cr::preparar_k1(grupo);
        // The lambda is mutable so that its copy of rot can really be moved; in a const call
        // operator std::move would fall back to copying.
        comum::entregar(eu, [eu, rot]() mutable { eu->_cripto_pos_preparar(std::move(rot)); });
    });
}

void CardSeguranca::_cripto_pos_preparar(std::optional<cr::RotacaoK1> rot)
{
    // The refresh comes first, so the "wait" text goes away whether the preparation failed, which
    // leaves rot empty, or the confirmation flow opens.
    _cripto_atualizar_status();
    if (!rot) {
        comum::utils::dialogo_erro(app, _msg_card("cripto.gerar_erro"));
        return;
    }
    _abrir_fluxo_confirmacao_k1(*rot);
}

// ---- enrolment -------------------------------------------------------------------

void CardSeguranca::_cripto_abrir_janela()
{
    if (_grupo_cripto.empty()) {
        comum::utils::dialogo_erro(app, _msg_card("cripto.status_indisponivel"));
        return;
    }
    _depois_do_responsavel([this] { _cripto_janela_prosseguir(); }, "cripto.janela_resp_label", true);
}

void CardSeguranca::_cripto_janela_prosseguir(int horas)
{
    _status_aguarde();
    const std::string grupo = _grupo_cripto;
    QPointer<CardSeguranca> eu(this);
    // A failure is told on the window, even when the card went meanwhile.
    QPointer<comum::AppTelas> a(app);
    // Built here because the worker may need it when the card no longer exists.
    const QString erro = _msg_card("cripto.janela_erro");
    em_daemon([eu, grupo, horas, a, erro] {
        const auto resposta = cr::abrir_janela_matricula(grupo, horas, cripto::nome_do_host());
        // The tests run in this order because reading a missing key from a const JSON object is
        // undefined. The value must be the boolean true: a number 1 or the text "true" counts as
        // failure.
        const bool ok = resposta && resposta->is_object() && resposta->contains("ok") && (*resposta)["ok"] == true;
        if (!ok) {
            comum::entregar(a, [eu, a, erro] {
                if (eu) eu->_cripto_atualizar_status();
                comum::utils::dialogo_erro(a, erro);
            });
            return;
        }
        // The closing time is optional: a reply without it, or with a value that is not a string,
        // still counts as success and passes an empty value on.
        std::optional<std::string> ate;
        if (resposta->contains("aberta_ate") && (*resposta)["aberta_ate"].is_string())
            ate = (*resposta)["aberta_ate"].get<std::string>();
        const std::string hora = _hora_local_janela(ate);
        // Read on the worker, after the window has been opened, so the confirmation gets the list
        // together with the closing time.
        auto pendentes = listar_pendentes(grupo);
        comum::entregar(eu, [eu, hora, pendentes] {
            eu->_cripto_atualizar_status();
            eu->_cripto_janela_confirmar(hora, pendentes);
        });
    });
}

CardSeguranca* montar_card_seguranca(QWidget* tela, comum::AppTelas* app, QFrame* frame_seg,
                                     comum::utils::IdAfter* job_cripto)
{
    // The card belongs to tela through Qt's parent link, so the caller must not delete the
    // returned pointer or keep it beyond the screen.
    return new CardSeguranca(tela, app, frame_seg, job_cripto);
}

}  // namespace veltramond::telas::seguranca

#include "moc_card_seguranca.cpp"
