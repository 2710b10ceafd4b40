// The splash's side of a program update: the gates that decide between the
// manual notice and the automatic path, and the automatic path itself
// (download with a stop button, a watchdog and an overall limit, then the
// installer on Windows or the application-image swap on Linux). A failed or
// missing update never holds the start-up: every end leads back to the
// splash's own way out.
#include <cstdlib>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/_base.h"
#include "atualizacao/assinatura_imagem.h"
#include "atualizacao/instalador.h"
#include "dados/update_auto.h"
#include "telas/configuracoes/atualizar_programa.h"
#include "telas/configuracoes/nucleo.h"
#include "base/i18n.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/estilo.h"
#include "telas/splash/tela_splash.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::splash {

using base::i18n::tq;
namespace inst = atualizacao::instalador;

// Optional replacement for closing the program once the installer has started: when set,
// _auto_instalar calls it instead of `app->destroy()`.
std::function<void()> TelaSplash::encerrar_fn;

namespace {

// Spacing of the watchdog's checks, not an exact limit on silence. If the last block arrives at
// second 1, the check at 20 s still sees a change and re-arms, and the one at 40 s stops the
// download.
constexpr int WATCHDOG_MS = 20000;
// Ten minutes for the whole download, counted from its start. Arriving blocks don't extend it, so
// a slow but steady transfer ends here too.
constexpr int PRAZO_MS = 600000;

// A non-object, a missing key and a value that is not a string all give an empty text, so
// malformed update data raises no type error here. The gate below refuses an empty version.
std::string texto(const nlohmann::ordered_json& o, const char* k)
{
    if (!o.is_object()) return {};
    auto it = o.find(k);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Posts a step to the interface thread; dropped when the splash is gone.
void postar(QPointer<TelaSplash> alvo, std::function<void(TelaSplash*)> passo)
{
    comum::entregar(alvo, [alvo, passo = std::move(passo)] { passo(alvo.data()); });
}

}  // namespace

void TelaSplash::_on_resultado_update(const nlohmann::ordered_json& info)
{
    // Null or empty data means there is nothing to offer. A result that arrives after the splash
    // has moved on is dropped, since its widgets should no longer change.
    if (info.is_null() || info.empty() || _avancou) return;
    const std::string versao = texto(info, "versao_atual");
    if (_auto_update_permitido(versao))
        _iniciar_auto_update(info);
    else
        _mostrar_aviso_update(versao);
}

// Runs through the gates in order and stops at the first refusal, logging why. False doesn't hide
// the update: the caller then shows the manual notice.
bool TelaSplash::_auto_update_permitido(const std::string& versao)
{
    inst::log("auto-update: verificando permissao para a versao " + versao);
    try {
        if (versao.empty()) {
            inst::log("auto-update: versao vazia recebida do servidor \u2014 ignorado");
            return false;
        }
        if (_mostrar_erro_init) {
            inst::log("auto-update: splash em modo de erro de tela cheia \u2014 ignorado");
            return false;
        }
        if (!dados::update_auto::ativo_local()) {
            inst::log("auto-update: desligado nesta maquina (cache local update_automatico=False) \u2014 aviso manual");
            return false;
        }
        const char* dev = std::getenv("VELTRAMOND_UPDATE_AUTO_DEV");
        // `dev` is null when the variable is unset, so it is tested before a string is built from
        // it. Only the exact value "1" opens this gate; "true" or "01" does not.
        if (base::EM_DESENVOLVIMENTO() && !(dev && std::string(dev) == "1")) {
            inst::log(
                "auto-update ligado, mas rodando do fonte \u2014 ignorado (VELTRAMOND_UPDATE_AUTO_DEV=1 forca o "
                "teste)");
            return false;
        }
        // Windows: the installer always wants administrator rights. Linux:
        // the image swap needs the program to run as an image in a folder
        // this user can write.
        if (!inst::pode_instalar_sem_admin()) {
#ifdef _WIN32
            inst::log(
                "auto-update: instalacao silenciosa sem admin indisponivel no Windows \u2014 caindo no aviso manual");
#else
            inst::log(
                "auto-update: troca da imagem indisponivel (o programa nao roda de um AppImage em pasta gravavel) "
                "\u2014 caindo no aviso manual");
#endif
            return false;
        }
#ifndef _WIN32
        // The swap accepts only an image signed with the publisher's key; with
        // no usable key configured, downloading one would be wasted.
        if (const auto problema = inst::problema_chave_publica()) {
            inst::log("auto-update: " + *problema + " \u2014 caindo no aviso manual");
            return false;
        }
#endif
        // Last gate, asked per version. Its counterpart is the attempt that _auto_instalar
        // registers under the same version text, so both must receive the string unchanged.
        const bool ok = inst::freio_permite(versao);
        if (ok) inst::log("auto-update: liberado, baixando a versao " + versao);
        return ok;
    } catch (const std::exception& e) {
        inst::log(std::string("auto-update: erro ao decidir (") + e.what() + ") \u2014 aviso manual");
    } catch (...) {
        inst::log("auto-update: erro ao decidir (erro desconhecido) \u2014 aviso manual");
    }
    // Reached only after a caught exception: a fault while deciding counts as a refusal.
    return false;
}

void TelaSplash::_mostrar_aviso_update(const std::string& versao)
{
    if (_avancou) return;
    _lbl_update->setText(tq("splash.update_disponivel", {{"versao", versao}}));
}

void TelaSplash::_iniciar_auto_update(const nlohmann::ordered_json& info)
{
    if (_avancou) return;
    // Kept in a member because the later steps receive only a path, an error or a reason, yet
    // still need the version for their texts and for the attempt count.
    _auto_versao = texto(info, "versao_atual");
    _auto_em_andamento = true;
    *_auto_cancelado = false;
    // A pending timer in `_job` could call _avancar and leave the splash in mid-download. Each way
    // out that stays in the program schedules a new one.
    if (_job) comum::utils::after_cancel(_job);
    _job = 0;
    _lbl_update->setText(tq("splash.update_baixando", {{"versao", _auto_versao}}));

    _frame_acao->hide();
    _frame_arranque->hide();
    _frame_auto = estilo::quadro(this, cor::creme);
    auto* v = new QVBoxLayout(_frame_auto);
    v->setContentsMargins(0, 8, 0, 20);
    v->setSpacing(0);
    _barra_auto = _criar_barra(_frame_auto, 280, 10);
    v->addWidget(_barra_auto, 0, Qt::AlignHCenter);
    v->addSpacing(6);
    _lbl_auto = estilo::rotulo(_frame_auto, QStringLiteral("0%"), 11, cor::ardosia);
    _lbl_auto->setStyleSheet(
        QStringLiteral("color:%1;background:%2;").arg(estilo::css(cor::ardosia), estilo::css(cor::creme)));
    v->addWidget(_lbl_auto, 0, Qt::AlignHCenter);
    v->addSpacing(8);
    estilo::Botao b;
    b.largura = 160;
    b.altura = 32;
    b.fonte_px = 12;
    b.raio = 10;
    b.cor = std::string(cor::fundo_claro);
    b.hover = std::string(cor::fundo_claro_hover);
    b.cor_texto = std::string(cor::creme);
    _btn_auto_cancelar = estilo::botao(_frame_auto, tq("splash.update_agora_nao"), b);
    _btn_auto_cancelar->setObjectName(QStringLiteral("btn_auto_cancelar"));
    connect(_btn_auto_cancelar, &QPushButton::clicked, this, [this] { _cancelar_auto_update(); });
    v->addWidget(_btn_auto_cancelar, 0, Qt::AlignHCenter);
    auto* raiz = static_cast<QVBoxLayout*>(layout());
    // Takes the position of the hidden start-up frame, so the progress block appears where that
    // frame was.
    raiz->insertWidget(raiz->indexOf(_frame_arranque), _frame_auto);

    *_auto_blocos = 0;
    // The counter and the last seen value start equal, so a download that delivers no block before
    // the first check is stopped by it.
    _auto_blocos_visto = 0;
    _auto_wd = comum::utils::after(this, WATCHDOG_MS, [this] { _watchdog_auto_update(); });
    _auto_prazo = comum::utils::after(this, PRAZO_MS, [this] { _cancelar_auto_update("tempo esgotado"); });

    // The callbacks hold a guarded pointer and copies of the two shared pointers instead of
    // `this`, because the download may still be running after the splash is destroyed.
    QPointer<TelaSplash> eu(this);
    auto cancelado = _auto_cancelado;
    auto blocos = _auto_blocos;
    const std::string url = configuracoes::url_plataforma(_auto_versao, texto(info, "url_download"));
    inst::baixar(
        _auto_versao, url,
        [eu, blocos](const std::string& t, std::optional<double> f) {
            // Counted inside the download's callback, not in the posted step, so the watchdog
            // measures the transfer itself and not how quickly the interface paints.
            ++*blocos;
            postar(eu, [t, f](TelaSplash* s) { s->_pintar_progresso(t, f); });
        },
        [eu](const std::string& caminho) { postar(eu, [caminho](TelaSplash* s) { s->_auto_instalar(caminho); }); },
        [eu](const std::string& erro) {
            // A stop already said why.
            if (erro == "cancelado") return;
            postar(eu, [erro](TelaSplash* s) { s->_auto_falhou(erro); });
        },
        [cancelado] { return cancelado->load(); });
}

void TelaSplash::_pintar_progresso(const std::string& t, std::optional<double> fracao)
{
    // Steps already queued when the download was stopped still run, and by then the widgets have
    // been let go.
    if (!_auto_em_andamento) return;
    if (_lbl_auto) _lbl_auto->setText(QString::fromStdString(t));
    // Without a fraction only the text changes. The bar counts in thousandths: 0.256 sets 256, and
    // 1.3 is clamped to 1000.
    if (fracao && _barra_auto)
        _barra_auto->setValue(static_cast<int>(std::lround(std::clamp(*fracao, 0.0, 1.0) * 1000)));
}

void TelaSplash::_watchdog_auto_update()
{
    _auto_wd = 0;
    if (!_auto_em_andamento) return;
    // Read once, so that a block arriving between the comparison and the assignment still counts
    // as progress at the next check.
    const int agora = *_auto_blocos;
    if (agora == _auto_blocos_visto) {
        _cancelar_auto_update("20 s sem progresso");
        return;
    }
    _auto_blocos_visto = agora;
    _auto_wd = comum::utils::after(this, WATCHDOG_MS, [this] { _watchdog_auto_update(); });
}

void TelaSplash::_cancelar_temporizadores()
{
    // Zero marks a timer as not pending, which makes repeated calls harmless.
    for (auto* id : {&_auto_wd, &_auto_prazo}) {
        if (*id) comum::utils::after_cancel(*id);
        *id = 0;
    }
}

void TelaSplash::_encerrar_ui_auto()
{
    // Deletion is deferred because this can run from the click of the cancel button, a child of
    // this very frame.
    if (_frame_auto) _frame_auto->deleteLater();
    _frame_auto = nullptr;
    _barra_auto = nullptr;
    _lbl_auto = nullptr;
    _btn_auto_cancelar = nullptr;
    // The normal frames return only if no error frame has taken over the splash.
    if (!_frame_acao->isVisible() && _frame_erro == nullptr) {
        _frame_arranque->show();
        _frame_acao->show();
    }
}

// Shared end for the button (empty reason), the watchdog and the deadline. The raised flag is what
// the download polls; the interface is restored at once, without waiting for it to stop.
void TelaSplash::_cancelar_auto_update(const std::string& motivo)
{
    if (!_auto_em_andamento) return;
    *_auto_cancelado = true;
    _auto_em_andamento = false;
    _cancelar_temporizadores();
    inst::log("auto-update interrompido (" + (motivo.empty() ? std::string("pedido do usuario") : motivo) + ")");
    _encerrar_ui_auto();
    _mostrar_aviso_update(_auto_versao);
    _job = comum::utils::after(this, 1000, [this] { _avancar(); });
}

void TelaSplash::_auto_falhou(const std::string& erro)
{
    // A failure queued just before a stop must not replace the notice or schedule a second
    // _avancar.
    if (!_auto_em_andamento) return;
    _auto_em_andamento = false;
    _cancelar_temporizadores();
    inst::log("auto-update: download falhou (" + erro + ")");
    _encerrar_ui_auto();
    _lbl_update->setText(tq("splash.update_falhou"));
    _job = comum::utils::after(this, 2500, [this] { _avancar(); });
}

void TelaSplash::_auto_instalar(const std::string& caminho)
{
    // The finished download may already be queued when the user presses the button; the stop wins
    // and nothing is installed.
    if (*_auto_cancelado) return;
    _auto_em_andamento = false;
    _cancelar_temporizadores();
    // From here on the update can no longer be stopped, so the button goes before the installer is
    // called.
    if (_btn_auto_cancelar) _btn_auto_cancelar->deleteLater();
    _btn_auto_cancelar = nullptr;
    if (_barra_auto) _barra_auto->setValue(1000);
    if (_lbl_auto) _lbl_auto->clear();
    _lbl_update->setText(tq("splash.update_instalando", {{"versao", _auto_versao}}));
    // The call below runs on this thread, so the new text must be painted now. User input is held
    // back so that no click is handled halfway through.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Counted before the start: an update the program never comes back from
    // must not be tried forever.
    inst::freio_registrar_tentativa(_auto_versao);
    // The check of what is started (signature on Windows, application image
    // on Linux) is the platform layer's: an unchecked file is never run.
    const auto erro = configuracoes::instalar_automatico(caminho);
    // An empty result means the installer started; otherwise it holds the error text. The attempt
    // registered above stays counted in both cases.
    if (!erro) {
        inst::log("auto-update: instalador iniciado \u2014 fechando o app");
        if (encerrar_fn)
            encerrar_fn();
        else if (app)
            app->destroy();
        return;
    }
    inst::log("auto-update: FALHA ao iniciar o instalador: " + *erro);
    _encerrar_ui_auto();
    _lbl_update->setText(tq("splash.update_falhou"));
    _job = comum::utils::after(this, 2500, [this] { _avancar(); });
}

}  // namespace veltramond::telas::splash
