/*
 * Builds a small form that sends the session's files by e-mail without blocking the interface.
 * _enviar checks and remembers the address, locks the Send button and gives a worker its own
 * copies of the data. The worker leaves its outcome in a mutex-guarded slot shared with the form,
 * and _aguardar_envio takes it from there and updates the widgets. The host learns through
 * on_ocupado when a send begins and when it no longer has to wait for one.
 */
#include "telas/encerramento/form_email.h"

#include <utility>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "dados/email_csv.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::encerramento {

namespace {
using comum::estilo::hex;
using comum::estilo::qs;
}  // namespace

// A plausibility check, not a full address grammar: exactly one @, which is not the first
// character, no separators, quotes or blanks, and a dotted domain.
bool endereco_valido(const std::string& e)
{
    const auto arroba = e.find('@');
    if (arroba == std::string::npos || arroba == 0 || e.find('@', arroba + 1) != std::string::npos) return false;
    // The cast matters where char is signed: bytes of non-ASCII UTF-8 text would be negative there
    // and be refused as control characters.
    for (const char c : e)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == ',' || c == ';' || c == '<' || c == '>' ||
            c == '"')
            return false;
    const std::string dominio = e.substr(arroba + 1);
    const auto ponto = dominio.find('.');
    // The domain b.c passes with ponto at 1; bc has no dot, .c has it at 0, and b. ends in one, so
    // all three fail. An empty domain stops at the first test, before back() could be called on
    // it.
    return ponto != std::string::npos && ponto > 0 && dominio.back() != '.' && dominio.find("..") == std::string::npos;
}

std::string _chave_erro_email(const std::string& err)
{
    try {
        return dados::email_csv::chave_erro(err);
    } catch (...) {
        // The caller gets a text key even when the lookup throws, so a failed send still has a
        // message to show.
        return "execucao.email_erro_generico";
    }
}

// The reference lets a test assign a replacement that every form then uses; while it is empty,
// _enviar calls the real sender.
FormEmailCSV::Enviar& FormEmailCSV::enviar_para_testes()
{
    static Enviar e;
    return e;
}
// Same pattern for how the work is run: a function set here receives the job instead of the
// background worker, and may run it in place.
std::function<void(std::function<void()>)>& FormEmailCSV::executar_para_testes()
{
    static std::function<void(std::function<void()>)> x;
    return x;
}

// A missing on_ocupado becomes a function that does nothing, so later calls need no test;
// on_cancelar may stay empty and is tested before its call.
FormEmailCSV::FormEmailCSV(QWidget* parent, std::vector<std::string> caminhos, std::string nome_exp,
                           std::string nome_part, std::string perfil, int sh, int largura,
                           std::function<void(bool)> on_ocupado, std::function<void()> on_cancelar)
    : QFrame(parent), _nome_exp(std::move(nome_exp)), _nome_part(std::move(nome_part)), _perfil(std::move(perfil)),
      _on_ocupado(on_ocupado ? std::move(on_ocupado) : [](bool) {})
{
    for (auto& c : caminhos)
        if (!c.empty()) _caminhos.push_back(std::move(c));
    setObjectName(QStringLiteral("FormEmailCSV"));
    setStyleSheet(QStringLiteral("QFrame#FormEmailCSV{background:transparent;}"));
    // Sizes follow the height sh down to a floor: 1080 gives a font of 15 and a row of 33, while
    // 600 would give 8 and 18 and is raised to 12 and 32.
    const int font_info = std::max(12, sh / 70), alt = std::max(32, sh / 32);
    auto fonte = [](QWidget* w, int px) {
        QFont f = w->font();
        f.setPixelSize(px);
        w->setFont(f);
    };
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    std::string lembrado;
    // A failure to read the remembered address only leaves the field blank and the label above it
    // out.
    try {
        lembrado = dados::email_csv::ler_email_salvo(_nome_part);
    } catch (...) {
    }
    if (!lembrado.empty()) {
        auto* l = new QLabel(base::i18n::tq("execucao.email_lembrado"), this);
        fonte(l, std::max(10, sh / 95));
        l->setStyleSheet(QStringLiteral("color:%1;").arg(css(cor::texto_apagado)));
        lay->addWidget(l, 0, Qt::AlignHCenter);
    }
    _entry = new QLineEdit(qs(lembrado), this);
    _entry->setObjectName(QStringLiteral("entry_email"));
    _entry->setPlaceholderText(base::i18n::tq("execucao.email_exemplo"));
    _entry->setFixedSize(largura, alt);
    _entry->setStyleSheet(
        QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:6px;padding:0 8px;}")
            .arg(css(cor::fundo_elevado), css(cor::texto_forte), css(cor::borda_campo)));
    fonte(_entry, font_info);
    lay->addSpacing(4);
    lay->addWidget(_entry, 0, Qt::AlignHCenter);
    lay->addSpacing(6);
    auto* linha = new QWidget(this);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    _btn_enviar = new QPushButton(base::i18n::tq("comum.enviar"), linha);
    _btn_enviar->setObjectName(QStringLiteral("btn_enviar_email"));
    fonte(_btn_enviar, font_info);
    // Wide enough for each text it will show, so that none is cut later.
    int larg_enviar = std::max(100, sh / 12);
    // Measured with the font set above, so the font has to come first. At sh 1080 the floor is 100
    // and the padding 30, so a text 110 pixels wide makes the button 140.
    const QFontMetrics fm(_btn_enviar->font());
    for (const char* chave : {"comum.enviar", "execucao.enviando", "execucao.email_enviado"})
        larg_enviar = std::max(larg_enviar, fm.horizontalAdvance(base::i18n::tq(chave)) + 2 * std::max(10, font_info));
    _btn_enviar->setFixedSize(larg_enviar, alt);
    estilo_enviar(cor::acao, cor::acao_escura);
    _btn_fechar = new QPushButton(base::i18n::tq("comum.cancelar"), linha);
    _btn_fechar->setObjectName(QStringLiteral("btn_fechar_email"));
    _btn_fechar->setFixedSize(std::max(90, sh / 14), alt);
    fonte(_btn_fechar, font_info);
    _btn_fechar->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:6px;}"
                             "QPushButton:hover{background:%2;}")
            .arg(css(cor::botao_claro), css(cor::botao_claro_hover)));
    h->addWidget(_btn_enviar);
    h->addWidget(_btn_fechar);
    lay->addSpacing(4);
    lay->addWidget(linha, 0, Qt::AlignHCenter);
    _lbl = new QLabel(this);
    _lbl->setObjectName(QStringLiteral("lbl_email"));
    // Messages are shown literally, never read as rich text; with the fixed width and word wrap a
    // long one grows downwards.
    _lbl->setTextFormat(Qt::PlainText);
    _lbl->setWordWrap(true);
    _lbl->setFixedWidth(largura);
    _lbl->setAlignment(Qt::AlignHCenter);
    fonte(_lbl, std::max(11, sh / 85));
    _lbl->setStyleSheet(QStringLiteral("color:%1;").arg(css(cor::ok)));
    lay->addSpacing(4);
    lay->addWidget(_lbl, 0, Qt::AlignHCenter);

    connect(_btn_enviar, &QPushButton::clicked, this, [this]() { _enviar(); });
    // Enter sends only while Send itself could be pressed.
    connect(_entry, &QLineEdit::returnPressed, this, [this]() {
        if (_btn_enviar->isEnabled()) _enviar();
    });
    connect(_btn_fechar, &QPushButton::clicked, this, [this, on_cancelar]() {
        // A send left running reports to nobody: give the host its exit back now.
        if (_ocupado) {
            _ocupado = false;
            _on_ocupado(false);
        }
        // Hidden at once but deleted later, because the button whose click is being handled is a
        // child of this form.
        hide();
        deleteLater();
        if (on_cancelar) on_cancelar();
    });
}

void FormEmailCSV::estilo_enviar(const char* cor, const char* hover)
{
    // The disabled rule keeps the text readable while the button shows the sending and sent texts.
    _btn_enviar->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:6px;}"
                             "QPushButton:hover{background:%2;}QPushButton:disabled{color:@texto_sobre_cor;}")
            .arg(hex(cor), hex(hover)));
}

void FormEmailCSV::focus_campo() { _entry->setFocus(Qt::OtherFocusReason); }

void FormEmailCSV::_enviar()
{
    if (!_btn_enviar->isEnabled()) return;
    const std::string dest = _entry->text().trimmed().toStdString();
    // An invalid address returns before anything is saved or locked, so the person can correct it
    // and press Send again.
    if (!endereco_valido(dest)) {
        _lbl->setText(QStringLiteral("\u2717 ") + base::i18n::tq("execucao.email_invalido"));
        _lbl->setStyleSheet(QStringLiteral("color:%1;").arg(css(cor::erro)));
        return;
    }
    _lbl->setText(QString());
    // Remembered before the outcome is known, so it is kept even if the send fails; failing to
    // save it does not stop the send.
    try {
        dados::email_csv::salvar_email(_nome_part, dest);
    } catch (...) {
    }
    // Locked before the job starts: this is what keeps a second click or Enter from starting
    // another send.
    _btn_enviar->setEnabled(false);
    _btn_enviar->setText(base::i18n::tq("execucao.enviando"));
    _ocupado = true;
    _on_ocupado(true);
    // Shared ownership lets a worker that outlasts the form still write its result somewhere
    // valid.
    auto resultado = std::make_shared<ResultadoEnvio>();
    Enviar enviar = enviar_para_testes() ? enviar_para_testes() : Enviar(&dados::email_csv::enviar_csvs);
    QPointer<FormEmailCSV> eu(this);
    // Everything the send needs is copied in, so the worker reads no member of the form; eu is
    // only passed on for the hand-back.
    auto trabalho = [eu, resultado, enviar, c = _caminhos, e = _nome_exp, p = _nome_part, dest, pf = _perfil]() {
        std::pair<bool, std::string> r;
        // Exceptions become an ordinary failure here; without that no result would be stored and
        // the form would stay in its sending state.
        try {
            r = enviar(c, e, p, dest, pf);
        } catch (const std::exception& ex) {
            r = {false, ex.what()};
        } catch (...) {
            r = {false, "erro"};
        }
        {
            std::lock_guard t(resultado->m);
            resultado->r = std::move(r);
        }
        // Comes after the result is stored, since _aguardar_envio returns without effect when it
        // finds the slot empty.
        comum::entregar(eu, [eu, resultado] { eu->_aguardar_envio(resultado); });
    };
    if (executar_para_testes())
        executar_para_testes()(trabalho);
    else
        comum::em_trabalhador("email_csv", trabalho);
    _aguardar_envio(resultado);
}

void FormEmailCSV::_aguardar_envio(std::shared_ptr<ResultadoEnvio> resultado)
{
    // Called once when the send starts (a worker run in place has its result
    // already) and once by the worker's hand-back: the first to find the
    // result takes it.
    std::optional<std::pair<bool, std::string>> r;
    {
        std::lock_guard t(resultado->m);
        // Emptying the slot under the lock makes the second call return early, so the outcome is
        // shown and reported once. The lock is released before any widget is touched.
        r = std::exchange(resultado->r, std::nullopt);
    }
    if (!r) return;
    if (r->first) {
        // After a success Send stays disabled, so this form sends only once, and the other button
        // now reads as close instead of cancel.
        _btn_enviar->setEnabled(false);
        _btn_enviar->setText(base::i18n::tq("execucao.email_enviado"));
        estilo_enviar(cor::sucesso, cor::sucesso_escuro);
        _lbl->setText(base::i18n::tq("execucao.email_enviado"));
        _lbl->setStyleSheet(QStringLiteral("color:%1;").arg(qs(base::cores::cor("OK"))));
        _btn_fechar->setText(base::i18n::tq("comum.fechar"));
    } else {
        // After a failure Send works again with the typed address still in the field.
        _btn_enviar->setEnabled(true);
        _btn_enviar->setText(base::i18n::tq("comum.enviar"));
        estilo_enviar(cor::acao, cor::acao_escura);
        _lbl->setText(base::i18n::tq(_chave_erro_email(r->second)));
        _lbl->setStyleSheet(QStringLiteral("color:%1;").arg(qs(base::cores::cor("ERRO"))));
    }
    // Both outcomes end here, so the host is released whether the send worked or not.
    _ocupado = false;
    _on_ocupado(false);
}

}  // namespace veltramond::telas::encerramento
