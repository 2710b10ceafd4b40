/*
 * Shows what became of an upload by reading a state string and setting a label, a retry button and
 * the host's exit lock to match. Announcements come through the subscriber into pintar_estado,
 * which starts the countdown on "enviando" and otherwise paints a result. While counting, _tique
 * reads the state again every second and hands back to pintar_estado once it has changed. A timer
 * id of zero means no tick is pending, which keeps two countdowns from running at once.
 */
#include "telas/encerramento/painel_nuvem.h"

#include <QLabel>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "base/i18n.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::encerramento {

namespace {
using comum::estilo::hex;
}  // namespace

PainelNuvem::PainelNuvem(QWidget* pai, sessao::Tempo& tempo, Opcoes op) : QFrame(pai), tempo_(tempo), op_(std::move(op))
{
    // The defaults go into op_, since op was moved from in the initializer list; the other methods
    // then call estado and tentar without a null check.
    if (!op_.estado) op_.estado = [] { return dados::upload_sessao::estado(); };
    if (!op_.tentar) op_.tentar = [] { dados::upload_sessao::tentar(); };
    setStyleSheet(QStringLiteral("background:transparent;"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    lbl_nuvem = new QLabel(this);
    lbl_nuvem->setTextFormat(Qt::PlainText);
    lbl_nuvem->setWordWrap(true);
    lbl_nuvem->setFixedWidth(op_.wrap);  // a fixed width lets the wrapped text take its full height
    QFont f = lbl_nuvem->font();
    f.setPixelSize(op_.font);
    lbl_nuvem->setFont(f);
    lbl_nuvem->setStyleSheet(QStringLiteral("color:%1;").arg(css(cor::texto_mudo)));
    lay->addWidget(lbl_nuvem, 0, Qt::AlignLeft);
    btn_retry = new QPushButton(base::i18n::tq("execucao.tentar_novamente"),
                                op_.fr_retry ? op_.fr_retry.data() : static_cast<QWidget*>(this));
    btn_retry->setObjectName(QStringLiteral("btn_retry"));
    btn_retry->setFont(f);
    btn_retry->setFixedSize(op_.retry_w, op_.retry_h);
    btn_retry->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:%3px;}"
                             "QPushButton:hover{background:%2;}")
            .arg(css(cor::acao), css(cor::acao_escura))
            .arg(op_.raio));
    // A host frame is hidden as a whole, so its top margin takes no room while there is nothing to
    // retry.
    if (op_.fr_retry) {
        retry_a_parte_ = true;
        auto* lr = new QHBoxLayout(op_.fr_retry);
        lr->setContentsMargins(0, 6, 0, 0);
        lr->addWidget(btn_retry);
        lr->addStretch(1);
        op_.fr_retry->hide();
    } else {
        btn_retry->hide();
        lay->addWidget(btn_retry, 0, Qt::AlignLeft);
    }
    connect(btn_retry, &QPushButton::clicked, this, [this]() { retry(); });
    _resta = op_.espera;

    // Announcements come through the main window's queue; a panel already gone ignores them.
    QPointer<PainelNuvem> eu(this);
    assinante = std::make_shared<const std::function<void()>>([eu]() {
        if (eu) eu->pintar_estado();
    });
}

PainelNuvem::~PainelNuvem() { _parar_relogio(); }

// The host's frame may go before the panel: then there is nothing to show or hide.
QWidget* PainelNuvem::retry_visivel() const { return retry_a_parte_ ? op_.fr_retry.data() : btn_retry; }

void PainelNuvem::pintar(const char* chave, const char* cor, int s)
{
    // A negative s picks the text without seconds; zero or more passes the number in.
    lbl_nuvem->setText(s >= 0 ? base::i18n::tq(chave, {{"s", std::to_string(s)}}) : base::i18n::tq(chave));
    lbl_nuvem->setStyleSheet(QStringLiteral("color:%1;").arg(hex(cor)));
    // the host's layouts do not all ask a wrapped label for its height: give it
    lbl_nuvem->setMinimumHeight(lbl_nuvem->heightForWidth(op_.wrap));
}

void PainelNuvem::pintar_estado()
{
    const std::string e = op_.estado();
    if (e == "enviando") {
        // A repeated "enviando" leaves a running count alone; restarting here would push the
        // timeout back each time.
        if (!_relogio_id) _reiniciar_relogio();
        return;
    }
    _parar_relogio();
    if (e == "ok") {
        pintar("execucao.nuvem_ok", cor::ok);
        if (QWidget* r = retry_visivel()) r->hide();
    } else if (e == "sem_k1") {
        pintar("execucao.nuvem_sem_chave", cor::erro);
    } else {
        pintar("execucao.nuvem_falha", cor::erro);
        mostrar_retry();
    }
    if (op_.bloquear) op_.bloquear(false);
}

void PainelNuvem::_parar_relogio()
{
    if (_relogio_id) tempo_.cancelar(_relogio_id);
    _relogio_id = 0;
}

void PainelNuvem::_reiniciar_relogio()
{
    _parar_relogio();
    _resta = op_.espera;
    if (op_.bloquear) op_.bloquear(true);
    _tique();
}

void PainelNuvem::_tique()
{
    // This tick's timer has already fired, so its id is dropped first; kept, it would make
    // pintar_estado take the count as still running after a timeout.
    _relogio_id = 0;
    if (op_.estado() != "enviando") {
        pintar_estado();
        return;
    }
    if (_resta <= 0) {
        // With espera at 30 the label shows 30, 29 and so on down to 1, and the next tick lands
        // here, about 30 seconds after the start. The upload itself is not cancelled; only the
        // exit is released.
        pintar("execucao.nuvem_demorou", cor::aviso_demora);
        mostrar_retry();
        if (op_.bloquear) op_.bloquear(false);
        return;
    }
    pintar("execucao.nuvem_enviando", cor::texto_mudo, _resta);
    --_resta;
    QPointer<PainelNuvem> eu(this);
    _relogio_id = tempo_.armar(1000, [eu]() {
        if (eu) eu->_tique();
    });
}

void PainelNuvem::mostrar_retry()
{
    if (QWidget* r = retry_visivel(); r && r->isHidden()) r->show();
}

void PainelNuvem::retry()
{
    // After a timeout the state is still "enviando", so this holds the exit again and counts from
    // the full espera.
    _reiniciar_relogio();
    // One attempt at a time: while one still runs (a timeout), only the count restarts.
    if (op_.estado() != "enviando") op_.tentar();
}

}  // namespace veltramond::telas::encerramento
