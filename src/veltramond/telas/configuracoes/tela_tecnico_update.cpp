// The update card: the running version, the check against the backend's
// version row, the release notes, and the manual download and start of the
// new version.
#include <filesystem>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "atualizacao/instalador.h"
#include "atualizacao/verificar.h"
#include "telas/comum/em_fundo.h"
#include "telas/configuracoes/nucleo.h"
#include "telas/configuracoes/tela_tecnico.h"
#include "telas/configuracoes/trabalho.h"
#include "telas/configuracoes/atualizar_programa.h"
#include "base/i18n.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/estilo.h"
#include "telas/comum/pergunta.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::configuracoes {

using base::i18n::tq;
namespace cfg = configuracoes;
namespace inst = atualizacao::instalador;

// When set, replaces the confirmation dialog: it receives the version, and true starts the
// download at once while false drops the request.
std::function<bool(const std::string&)> TelaTecnico::confirmar_update_fn;
// When set, replaces cfg::instalar_baixado. It receives the downloaded file's path and returns
// nothing if the installer started, or the reason if it did not.
std::function<std::optional<std::string>(const std::string&)> TelaTecnico::instalar_fn;

namespace {

// A wide progress text, used only to measure the download button so that it has room for the
// progress shown in it.
const char* const AMOSTRA_PROGRESSO = "100%  (999.9/999.9 MB)";

// Changes box colour, text colour and words together, so the status cannot show one state's text
// in another's colours. The selector matches by object name, so the box must be named status_upd
// before the first call.
void pintar_status(QFrame* caixa, QLabel* lbl, const char* fundo, const char* cor, const QString& texto)
{
    caixa->setStyleSheet(QStringLiteral("QFrame#status_upd{background:%1;border-radius:6px;}").arg(estilo::css(fundo)));
    lbl->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(estilo::css(cor)));
    lbl->setText(texto);
}

}  // namespace

// Builds the card in its idle state and schedules the first check. The badge, notes toggle, notes
// box and download button are created hidden here; the results of the check and the notes toggle
// reveal them later.
void TelaTecnico::_montar_card_update()
{
    // Read once here; it is both the version printed on the card and the one avaliar later
    // compares the server's answer with.
    _VER_ATUAL = atualizacao::verificar::_versao_em_uso();

    // Put together by hand instead of through _card, with a title row that also holds the badge.
    // The border, the spacing and the entry in _cards_hover therefore have to be done here as
    // well.
    frame_update = new QFrame(col_sistema);
    frame_update->setObjectName(QStringLiteral("card_tecnico"));
    frame_update->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    _pintar_borda(frame_update, false);
    auto* v = new QVBoxLayout(frame_update);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* col = qobject_cast<QVBoxLayout*>(col_sistema->layout());
    col->addWidget(frame_update);
    col->addSpacing(_m.margem_card);
    _cards_hover.emplace_back(frame_update);

    auto* row_titulo = new QWidget(frame_update);
    row_titulo->setAttribute(Qt::WA_TranslucentBackground);
    auto* ht = new QHBoxLayout(row_titulo);
    ht->setContentsMargins(14, 10, 14, 4);
    ht->setSpacing(10);
    ht->addWidget(estilo::rotulo(row_titulo, tq("configuracoes.update_titulo"), _m.font_label, cor::texto, true));
    lbl_badge_upd = estilo::rotulo(row_titulo, QString(), _m.font_small, cor::aviso_palido, true);
    lbl_badge_upd->hide();
    ht->addWidget(lbl_badge_upd);
    ht->addStretch(1);
    v->addWidget(row_titulo);

    _empacotar(frame_update,
               estilo::rotulo(frame_update, tq("configuracoes.update_versao_atual", {{"versao", _VER_ATUAL}}),
                              _m.font_small, cor::texto_apagado),
               6);

    frame_status_upd = new QFrame(frame_update);
    frame_status_upd->setObjectName(QStringLiteral("status_upd"));
    auto* hs = new QHBoxLayout(frame_status_upd);
    hs->setContentsMargins(12, 8, 12, 8);
    lbl_status_upd = estilo::rotulo(frame_status_upd, QString(), _m.font_small, cor::texto_apagado);
    lbl_status_upd->setWordWrap(true);
    hs->addWidget(lbl_status_upd, 1);
    pintar_status(frame_status_upd, lbl_status_upd, cor::fundo_elevado, cor::texto_apagado,
                  tq("configuracoes.update_aguardando"));
    // Names the state the status box shows. It is set beside each pintar_status call, and the two
    // must change together.
    _estado_upd = "aguardando";
    _empacotar(frame_update, frame_status_upd, 8, true);

    // The notes toggle sits between the status box and the buttons.
    btn_novidades = estilo::botao(frame_update, QString(), [&] {
        estilo::Botao b;
        b.largura = _m.btn_w + 40;
        // Ten less than a normal button but at least 26: a btn_h of 40 gives 30, while 34 would
        // give 24 and is raised to 26.
        b.altura = std::max(26, _m.btn_h - 10);
        b.fonte_px = _m.font_small;
        b.cor = std::string(cor::fundo_item);
        b.hover = std::string(cor::fundo_elevado_hover);
        b.raio = 6;
        return b;
    }());
    btn_novidades->setText(QStringLiteral("\u25BC  ") + tq("atualizacao.ver_novidades"));
    // Appended to the button's existing sheet; setting only this rule would discard the colours
    // and radius from estilo::botao.
    btn_novidades->setStyleSheet(btn_novidades->styleSheet() +
                                 QStringLiteral("QPushButton{text-align:left;padding-left:10px;}"));
    btn_novidades->setObjectName(QStringLiteral("btn_novidades"));
    btn_novidades->hide();
    connect(btn_novidades, &QPushButton::clicked, this, [this] { _toggle_novidades(); });
    _empacotar(frame_update, btn_novidades, 8);

    row_upd = new QWidget(frame_update);
    row_upd->setAttribute(Qt::WA_TranslucentBackground);
    auto* hb = new QHBoxLayout(row_upd);
    hb->setContentsMargins(0, 0, 0, 0);
    hb->setSpacing(8);
    const QString txt_verificar = tq("atualizacao.verificar_agora");
    const estilo::Botao bv = botao_card(_m, _fit_btn_w(_m.btn_w, {txt_verificar}), cor::botao, cor::botao_hover);
    btn_verificar_upd = estilo::botao(row_upd, txt_verificar, bv);
    btn_verificar_upd->setObjectName(QStringLiteral("btn_verificar_upd"));
    connect(btn_verificar_upd, &QPushButton::clicked, this, [this] { _verificar_update_inline(); });
    hb->addWidget(btn_verificar_upd);

    // The bold font is used for measuring because bold text is wider; a width taken from the
    // regular font could cut the label.
    const QFont fonte_baixar = estilo::fonte(_m.font_botao, true);
    // Measured over the idle text, the downloading text and the progress sample, since the same
    // button shows all of these in turn.
    const int larg_baixar = _fit_btn_w(_m.btn_w + 40,
                                       {tq("atualizacao.baixar_instalar"), tq("atualizacao.baixando"),
                                        QString::fromUtf8(AMOSTRA_PROGRESSO)},
                                       &fonte_baixar);
    auto* btn_baixar = estilo::botao(row_upd, tq("atualizacao.baixar_instalar"),
                                     botao_card(_m, larg_baixar, cor::sucesso, cor::sucesso_escuro, true));
    btn_baixar->setObjectName(QStringLiteral("btn_baixar_upd"));
    btn_baixar->hide();
    connect(btn_baixar, &QPushButton::clicked, this, [this] { _confirmar_update(); });
    // The later steps reach the button through this member and test it for null before each use.
    _btn_baixar_upd = btn_baixar;
    hb->addWidget(btn_baixar);
    hb->addStretch(1);
    _empacotar(frame_update, row_upd, 12, true);

    frame_novidades = new QFrame(frame_update);
    frame_novidades->setObjectName(QStringLiteral("novidades"));
    frame_novidades->setStyleSheet(
        QStringLiteral("QFrame#novidades{background:%1;border-radius:6px;}").arg(estilo::css(cor::fundo_elevado)));
    auto* hn = new QHBoxLayout(frame_novidades);
    hn->setContentsMargins(12, 8, 12, 8);
    lbl_novidades = estilo::rotulo(frame_novidades, QString(), _m.font_small, cor::texto_secundario);
    lbl_novidades->setWordWrap(true);
    // Leaves 28 of the wrap width for the box's margins, with a floor of 180: a _wrap of 400 gives
    // 372, and 200 gives 180 rather than 172.
    lbl_novidades->setMaximumWidth(std::max(180, _wrap - 28));
    lbl_novidades->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // No alignment here: an aligned label gets its one-line size hint, and
    // a wrapped text would be cut to its first line. The stretch after it
    // takes the width the label's wrap leaves over, which would otherwise
    // float the text to the middle of the box.
    hn->addWidget(lbl_novidades, 1);
    hn->addStretch(0);
    frame_novidades->hide();
    // Packed at the card's foot once the automatic-update section is in.

    QPointer<TelaTecnico> eu(this);
    // The first check runs 600 ms after the card is built, not during construction. The weak
    // pointer turns it into a no-op if the screen has closed by then.
    comum::utils::after(this, 600, [eu] {
        if (eu) eu->_verificar_update_inline();
    });
}

void TelaTecnico::_verificar_update_inline()
{
    // The disabled button doubles as the "check in progress" flag, so the timed check and a click
    // cannot run two queries at once.
    if (!btn_verificar_upd->isEnabled()) return;
    btn_verificar_upd->setEnabled(false);
    // An offer from an earlier check is withdrawn while asking again; only an answer with a newer
    // version brings the button back.
    if (_btn_baixar_upd) _btn_baixar_upd->hide();
    pintar_status(frame_status_upd, lbl_status_upd, cor::fundo_elevado, cor::texto_suave,
                  tq("configuracoes.update_verificando"));
    _estado_upd = "verificando";
    // The work captures nothing from the screen and returns version data and error by value;
    // members and widgets are touched only in the result callback.
    cfg::em_thread<ResultadoVerificacaoTela>(
        this,
        [] {
            const auto r = cfg::consultar_versao();
            return ResultadoVerificacaoTela{r.info, r.erro};
        },
        [this](ResultadoVerificacaoTela r) { _atualizar_status_upd(r); });
}

void TelaTecnico::_atualizar_status_upd(const ResultadoVerificacaoTela& r)
{
    if (!frame_status_upd) return;
    // Done before the switch because each branch returns on its own; whatever the outcome, another
    // check can be started.
    btn_verificar_upd->setEnabled(true);
    // avaliar turns the raw answer and the running version into one of three states. The error
    // branch dereferences r.erro, so that state must only be given when an error text is present.
    const auto s = cfg::avaliar(cfg::ResultadoVerificacao{r.info, r.erro}, _VER_ATUAL);
    switch (s.estado) {
    case cfg::EstadoUpdate::erro:
        // Not being able to ask is not the same as being up to date.
        pintar_status(frame_status_upd, lbl_status_upd, cor::erro_fundo, cor::erro_palido,
                      tq("configuracoes.update_erro_conexao") + QStringLiteral(": ") +
                          (*r.erro == cfg::ERRO_SEM_SERVIDOR ? tq("configuracoes.update_sem_servidor")
                                                             : QString::fromStdString(*r.erro)));
        _estado_upd = "erro";
        return;
    case cfg::EstadoUpdate::disponivel:
        // Kept for later: _confirmar_update and _iniciar_download work from these members, not
        // from the check's result.
        _url_download = s.url;
        // An empty _versao_update means that no update is known, so a newer release without a
        // version text is stored as "?" to keep the two cases apart.
        _versao_update = s.versao.empty() ? std::string("?") : s.versao;
        _notas_versao = s.notas;
        pintar_status(frame_status_upd, lbl_status_upd, cor::aviso_fundo, cor::aviso_palido,
                      tq("configuracoes.update_disponivel", {{"versao", s.versao}}));
        _estado_upd = "disponivel";
        if (_btn_baixar_upd) _btn_baixar_upd->show();
        lbl_badge_upd->setText(tq("tecnico.badge_versao_disponivel", {{"versao", s.versao}}));
        lbl_badge_upd->show();
        _mostrar_novidades_se_disponiveis(_notas_versao);
        return;
    case cfg::EstadoUpdate::atual:
        pintar_status(frame_status_upd, lbl_status_upd, cor::ok_fundo, cor::ok_palido,
                      tq("configuracoes.update_atual", {{"versao", s.versao}}));
        _estado_upd = "atual";
        // The notes are offered for an up-to-date program as well, so the toggle does not imply
        // that a download is waiting.
        _mostrar_novidades_se_disponiveis(s.notas);
        return;
    }
}

void TelaTecnico::_mostrar_novidades_se_disponiveis(const std::string& notas)
{
    const std::string texto = cfg::notas_no_idioma(notas, base::i18n::idioma_atual());
    // Without text for the current language the toggle is left as it is, so a first check without
    // notes never offers an empty box.
    if (texto.empty()) return;
    // Only the text is replaced; the box stays folded or open as the person left it.
    lbl_novidades->setText(QString::fromStdString(texto));
    btn_novidades->show();
}

void TelaTecnico::_toggle_novidades()
{
    // isVisible is also false while a parent is hidden, but a person can only click the toggle
    // with the card on screen, so here it tells whether the box itself is open.
    if (frame_novidades->isVisible()) {
        frame_novidades->hide();
        btn_novidades->setText(QStringLiteral("\u25BC  ") + tq("atualizacao.ver_novidades"));
    } else {
        frame_novidades->show();
        btn_novidades->setText(QStringLiteral("\u25B2  ") + tq("atualizacao.ocultar_novidades"));
    }
}

// Asks before downloading, through the hook if one is set and otherwise through a dialog. The
// dialog is shown without blocking, so this method returns at once and the download starts from
// the OK button's handler.
void TelaTecnico::_confirmar_update()
{
    // Nothing newer known, or nowhere to fetch it from on this platform.
    if (_versao_update.empty() || cfg::url_plataforma(_versao_update, _url_download).empty()) return;
    if (confirmar_update_fn) {
        if (confirmar_update_fn(_versao_update)) _iniciar_download();
        return;
    }
    auto* d = new estilo::Dialogo(this);
    // Three texts from the left; the green Download, bold, before Cancel.
    const comum::pergunta::Botoes b = comum::pergunta::montar(
        d, {.nome = QStringLiteral("confirmar_update"),
            .titulo_janela = "atualizacao.confirmar_titulo",
            .largura = 440,
            .altura = 250,
            .sw = _sw,
            .sh = _sh,
            .margens = QMargins(24, 20, 24, 16),
            .espaco = 6,
            .titulo = {.chave = "atualizacao.confirmar_titulo", .fonte = 15, .negrito = true, .esquerda = true},
            .linha = {.traduzido = tq("atualizacao.confirmar_versao", {{"versao", _versao_update}}),
                      .fonte = 12,
                      .cor = cor::ok_palido,
                      .esquerda = true},
            .nota = {.chave = "atualizacao.confirmar_descricao",
                     .fonte = 12,
                     .cor = cor::texto_descricao,
                     .quebra = true,
                     .esquerda = true},
            .folga = 20,
            .sobra_acima = true,
            .fonte_botao = 13,
            .altura_botao = 34,
            .raio_botao = 8,
            .entre_botoes = 10,
            .botoes_do_estilo = true,
            .sim_primeiro = true,
            .nao = {"comum.cancelar", 100, cor::botao, cor::botao_hover, "btn_cancelar"},
            .sim = {"atualizacao.confirmar_ok", 150, cor::sucesso, cor::sucesso_escuro, "btn_ok", {}, true}});
    d->setWindowModality(Qt::ApplicationModal);
    QPushButton* ok = b.sim;
    QPushButton* cancelar = b.nao;
    // The dialog can be gone before the delayed focus call or a second close request runs; the
    // weak pointer lets both notice it.
    QPointer<estilo::Dialogo> ref(d);
    // Hides at once but deletes later: it runs inside a click handler of one of the dialog's own
    // buttons, and deleting immediately would destroy the sender during its signal.
    auto fechar = [ref] {
        if (!ref) return;
        ref->hide();
        ref->deleteLater();
    };
    d->ao_fechar = fechar;
    connect(cancelar, &QPushButton::clicked, d, fechar);
    // Closes first, so the modal dialog no longer covers the card when the download button begins
    // to show progress.
    connect(ok, &QPushButton::clicked, d, [this, fechar] {
        fechar();
        _iniciar_download();
    });
    d->show();
    // Activation and raising wait 50 ms after show, and are skipped if the dialog was closed in
    // the meantime.
    comum::utils::after(d, 50, [ref] {
        if (!ref) return;
        ref->activateWindow();
        ref->raise();
    });
}

// Starts the background download and routes its three outcomes back to the screen: progress to the
// button text, success to _download_concluido, failure to _download_erro.
void TelaTecnico::_iniciar_download()
{
    const std::string url = _versao_update.empty() ? std::string() : cfg::url_plataforma(_versao_update, _url_download);
    // Checks again for an address, then uses the flag to refuse a second start from this screen.
    // Both end handlers clear the flag; a new way of ending must do so too, or downloads stay
    // blocked until the screen is rebuilt.
    if (url.empty() || _download_em_andamento) return;
    _download_em_andamento = true;
    if (_btn_baixar_upd) {
        _btn_baixar_upd->setEnabled(false);
        _btn_baixar_upd->setText(tq("atualizacao.baixando"));
    }
    QPointer<TelaTecnico> eu(this);
    // Wraps a step so that it reaches the screen through comum::entregar with a weak pointer. The
    // steps use t without a null test, so they depend on entregar not running them once the screen
    // is gone.
    auto postar = [eu](std::function<void(TelaTecnico*)> passo) {
        comum::entregar(eu, [eu, passo = std::move(passo)] { passo(eu.data()); });
    };
    // The download refuses a destination that another download (an earlier
    // visit of this screen, or the start-up's) is still writing.
    inst::baixar(
        _versao_update, url,
        [postar](const std::string& texto, std::optional<double>) {
            // Only the ready-made text is used; the numeric fraction that comes with it is
            // ignored.
            postar([texto](TelaTecnico* t) {
                if (t->_btn_baixar_upd) t->_btn_baixar_upd->setText(QString::fromStdString(texto));
            });
        },
        [postar](const std::string& caminho) {
            postar([caminho](TelaTecnico* t) { t->_download_concluido(caminho); });
        },
        [postar](const std::string& erro) {
            // Logged before posting to the screen, so the reason is recorded even if the person
            // has already left it.
            inst::log("download falhou: " + erro);
            postar([erro](TelaTecnico* t) { t->_download_erro(erro); });
        });
}

void TelaTecnico::_download_concluido(const std::string& temp_path)
{
    // The transfer is over, but the button stays disabled: it is released only if the installer
    // turns out to be missing or fails to start.
    _download_em_andamento = false;
    std::error_code ec;
    // The error_code overload does not throw; if the size cannot be read the log line shows "?"
    // and the update goes on.
    const auto tam = std::filesystem::file_size(std::filesystem::u8path(temp_path), ec);
    inst::log("download concluido: " + temp_path + " (" + (ec ? std::string("?") : std::to_string(tam)) + " bytes)");
    QPointer<TelaTecnico> eu(this);
    // The installer starts 1.5 seconds later, and only if this screen still exists; leaving it in
    // between cancels the start.
    comum::utils::after(this, 1500, [eu, temp_path] {
        if (eu) eu->_executar_instalador(temp_path);
    });
}

void TelaTecnico::_executar_instalador(const std::string& temp_path)
{
    std::error_code ec;
    // With an error code, exists returns false when the check itself fails, so an unreadable path
    // is handled like a vanished file.
    if (!std::filesystem::exists(std::filesystem::u8path(temp_path), ec)) {
        inst::log("instalador ausente no disco: " + temp_path);
        // A vanished file must not freeze the button: a new download may fix it.
        if (_btn_baixar_upd) {
            _btn_baixar_upd->setEnabled(true);
            _btn_baixar_upd->setText(tq("atualizacao.baixar_instalar"));
        }
        comum::utils::dialogo_erro(app, tq("atualizacao.erro_download"));
        return;
    }
    // An empty result means the installer started; a text is the reason it did not.
    const auto erro = instalar_fn ? instalar_fn(temp_path) : cfg::instalar_baixado(temp_path);
    if (!erro) {
        inst::log("instalador iniciado \u2014 fechando o app");
        // The program closes only once the installer is known to have started. The return matters,
        // since nothing after this point should use the screen.
        app->destroy();
        return;
    }
    inst::log("FALHA ao iniciar o instalador: " + *erro);
    // On failure the program keeps running and the file stays where it is; its path goes into the
    // message along with the reason.
    _avisar_instalador_bloqueado(temp_path, *erro);
}

void TelaTecnico::_avisar_instalador_bloqueado(const std::string& caminho, const std::string& erro)
{
    // The button is released before the dialog opens, so the person can download and try again
    // after reading the message.
    if (_btn_baixar_upd) {
        _btn_baixar_upd->setEnabled(true);
        _btn_baixar_upd->setText(tq("atualizacao.baixar_instalar"));
    }
    comum::utils::dialogo_erro(app, tq("atualizacao.bloqueado_msg", {{"caminho", caminho}, {"erro", erro}}));
}

void TelaTecnico::_download_erro(const std::string& erro)
{
    // Cleared together with restoring the button: with the flag still set, a click would be
    // accepted but _iniciar_download would return without doing anything.
    _download_em_andamento = false;
    if (_btn_baixar_upd) {
        _btn_baixar_upd->setEnabled(true);
        _btn_baixar_upd->setText(tq("atualizacao.baixar_instalar"));
    }
    // The download's own words went to the update log; the person gets the
    // translated text.
    (void)erro;
    comum::utils::dialogo_erro(app, tq("atualizacao.erro_download"));
}

}  // namespace veltramond::telas::configuracoes
