// Password changes from the Experiments screen: the choice of profile, the
// staff profile form and the Responsible Professor's form. The checks and
// the backend calls run on a worker thread; the form only shows the outcome.

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "instituicao/responsavel_cache.h"
#include "dados/gerenciador_senhas.h"
#include "telas/experimentos/senhas_nucleo.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/experimentos/tela_experimentos_interno.h"
#include "base/i18n.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::experimentos {

using base::i18n::t;
using base::i18n::tq;
using comum::estilo::hex;
using interno::q;
using json = nlohmann::ordered_json;
namespace dlg = senhas;

namespace {

// The fields and buttons both forms share.
struct Formulario {
    QDialog* top = nullptr;
    // Stays null when montar_form is called with com_atual false. The Responsible Professor's form
    // passes true and relies on this pointer without testing it.
    QLineEdit* atual = nullptr;
    QLineEdit* nova = nullptr;
    QLineEdit* confirmar = nullptr;
    QLabel* msg = nullptr;
    QPushButton* salvar = nullptr;
    QPushButton* cancelar = nullptr;
};

// Builds the dialog but neither wires Save nor shows it; the caller does that with ligar_salvar
// and modal_em. Sizes follow the screen height with a floor for small screens: sh = 768 gives W =
// max(420, 256) = 420 and H = max(380, 424) = 424, while sh = 1440 gives 480 and 760.
Formulario montar_form(QWidget* pai, const QString& cabecalho, bool com_atual, int sw, int sh)
{
    const int font_label = std::max(14, sh / 60), font_botao = std::max(13, sh / 65), btn_h = std::max(40, sh / 24);
    const int btn_w = std::max(130, sh / 8), entry_w = std::max(280, sh / 4);
    const int W = std::max(420, sh / 3), H = std::max(380, sh / 2 + 40);
    Formulario f;
    f.top = comum::utils::novo_dialogo(pai, QStringLiteral("dlg_senha"), tq("senha.titulo"), W, H, sw, sh);
    auto* lay = new QVBoxLayout(f.top);
    lay->setContentsMargins(20, std::max(20, sh / 40), 20, std::max(16, sh / 50));
    lay->setSpacing(0);
    auto* cab = comum::estilo::rotulo(f.top, cabecalho, font_label + 2, cor::texto, true);
    cab->setAlignment(Qt::AlignCenter);
    lay->addWidget(cab);
    lay->addSpacing(std::max(16, sh / 50));
    // Adds a caption and its masked entry to the end of the layout, so the order of the calls is
    // the order on screen. It captures this function's locals by reference and must not outlive
    // it.
    auto campo = [&](const char* chave, const char* nome) {
        auto* l = comum::estilo::rotulo(f.top, tq(chave), font_label, cor::texto_suave, false);
        l->setAlignment(Qt::AlignCenter);
        lay->addWidget(l);
        lay->addSpacing(4);
        auto* e = new QLineEdit(f.top);
        e->setObjectName(QString::fromUtf8(nome));
        e->setEchoMode(QLineEdit::Password);
        e->setFixedSize(entry_w, btn_h);
        QFont fe = e->font();
        fe.setPixelSize(font_label);
        e->setFont(fe);
        e->setStyleSheet(
            QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:6px;padding:0 8px;}")
                .arg(css(cor::fundo_elevado), css(cor::texto_forte), css(cor::borda_campo)));
        lay->addWidget(e, 0, Qt::AlignHCenter);
        lay->addSpacing(std::max(10, sh / 70));
        return e;
    };
    if (com_atual) f.atual = campo("senha.atual", "entry_atual");
    f.nova = campo("senha.nova", "entry_nova");
    f.confirmar = campo("senha.confirmar", "entry_confirmar");
    f.msg = comum::estilo::rotulo(f.top, QString(), font_label, cor::erro, false);
    f.msg->setObjectName(QStringLiteral("lbl_msg"));
    f.msg->setWordWrap(true);
    f.msg->setAlignment(Qt::AlignCenter);
    // W less the 20 px margin on each side: a long refusal wraps inside the dialog instead of
    // widening it.
    f.msg->setFixedWidth(W - 40);
    lay->addWidget(f.msg, 0, Qt::AlignHCenter);
    lay->addSpacing(std::max(8, sh / 80));
    // Takes the height left over, so the buttons stay at the bottom however many fields were
    // added.
    lay->addStretch(1);
    auto* linha = new QHBoxLayout();
    linha->addStretch(1);
    f.cancelar = comum::estilo::botao_liso(f.top, tq("comum.cancelar"), btn_w, btn_h, css(cor::botao),
                                           css(cor::botao_hover), font_botao);
    f.cancelar->setObjectName(QStringLiteral("cancelar"));
    f.salvar = comum::estilo::botao_liso(f.top, tq("comum.salvar"), btn_w, btn_h, css(cor::seguir),
                                         css(cor::seguir_escuro), font_botao, true);
    f.salvar->setObjectName(QStringLiteral("salvar"));
    linha->addWidget(f.cancelar);
    linha->addSpacing(12);
    linha->addWidget(f.salvar);
    linha->addStretch(1);
    lay->addLayout(linha);
    // Enter walks the fields, and saves from the confirmation.
    if (f.atual) QObject::connect(f.atual, &QLineEdit::returnPressed, f.nova, [n = f.nova] { n->setFocus(); });
    // The receiving entry is also the connection's context, so Qt drops the connection with it and
    // the raw pointer captured is not used after that.
    QObject::connect(f.nova, &QLineEdit::returnPressed, f.confirmar, [c = f.confirmar] { c->setFocus(); });
    // Goes through click(), which does nothing on a disabled button: Enter cannot send a second
    // request while the first is running.
    QObject::connect(f.confirmar, &QLineEdit::returnPressed, f.salvar, &QPushButton::click);
    QObject::connect(f.cancelar, &QPushButton::clicked, f.top, &QDialog::close);
    return f;
}

// The label must still exist, as it is not tested here. The parameter `cor` hides the colour
// namespace of the same name inside this body.
void mostrar_msg(QLabel* l, const QString& texto, const char* cor)
{
    l->setText(texto);
    comum::estilo::cor_rotulo(l, cor);
}

// Wires Save: `trabalho` runs on a worker thread with the typed values and
// returns the outcome; while it runs (and after a success, until the form
// closes) Save stays disabled, so one press sends one request.
void ligar_salvar(
    const Formulario& f,
    std::function<dlg::ResultadoSenha(const std::string&, const std::string&, const std::string&)> trabalho)
{
    // The handlers below run long after this call returns, when `f` may be gone and the form
    // closed. They copy these guarded pointers, which turn null once Qt deletes the widget.
    QPointer<QDialog> top = f.top;
    QPointer<QLineEdit> atual = f.atual, nova = f.nova, confirmar = f.confirmar;
    QPointer<QLabel> msg = f.msg;
    QPointer<QPushButton> salvar = f.salvar;
    QObject::connect(f.salvar, &QPushButton::clicked, f.top, [=] {
        if (!top || !salvar || !salvar->isEnabled()) return;
        // The texts are copied here, on the interface thread, because the worker may not touch
        // widgets. A form without the current password sends an empty string, which
        // trocar_senha_perfil does not look at in that case.
        const std::string a = atual ? atual->text().toStdString() : std::string();
        const std::string n = nova->text().toStdString(), c = confirmar->text().toStdString();
        // Disabled before the work is handed over, so there is no moment in which another press
        // would be accepted.
        salvar->setEnabled(false);
        mostrar_msg(msg, tq("senha.aguarde"), cor::texto_secundario);
        comum::em_fundo(
            top.data(), "senha",
            [trabalho, a, n, c] {
                dlg::ResultadoSenha r;
                // An exception becomes an ordinary refusal: `ok` is still false, so the code below
                // shows the message and enables Save again.
                try {
                    r = trabalho(a, n, c);
                } catch (...) {
                    r.chave = "senha.erro_servidor";
                }
                return r;
            },
            [=](const dlg::ResultadoSenha& r) {
                // Only the entries the outcome names are emptied. A mistyped confirmation, for
                // example, clears that entry and leaves the new password in place.
                if (r.limpar_atual && atual) atual->clear();
                if (r.limpar_nova && nova) nova->clear();
                if (r.limpar_confirmar && confirmar) confirmar->clear();
                if (!r.ok) {
                    // A refusal may carry two sentences: why it failed and, when `vigente` holds a
                    // key, which password opens the profile now. The second has fields of its own,
                    // filled from campos_senhas().
                    QString texto = tq(r.chave);
                    if (!r.vigente.empty())
                        texto += QLatin1Char(' ') + tq(r.vigente, dados::gerenciador::campos_senhas());
                    mostrar_msg(msg, texto, cor::erro);
                    // Reached on a refusal only; after a success Save stays disabled until the
                    // form closes.
                    if (salvar) salvar->setEnabled(true);
                    return;
                }
                mostrar_msg(msg, tq(r.chave), cor::ok_forte);
                // Leaves the success message readable for 1.8 seconds. The person may close the
                // form sooner, hence the test of `top` when the time comes.
                comum::utils::after(top, 1800, [top] {
                    if (top) top->close();
                });
            });
    });
}

}  // namespace

// Professor and technician choose whose password to change. Every other profile goes straight to
// the researcher's form, with the current password required.
void TelaExperimentos::_alterar_senha()
{
    const std::string perfil = app->perfil("professor");
    if (perfil == "professor" || perfil == "tecnico")
        _escolher_perfil_senha();
    else
        _form_senha("pesquisador", true);
}

// Each choice closes this dialog and opens the matching form on the same screen. The Responsible
// Professor's own entry is offered only when _eh_responsavel is set.
void TelaExperimentos::_escolher_perfil_senha()
{
    const int sh = _sh, sw = app->sw() > 0 ? app->sw() : 1366;
    const int font_label = std::max(14, sh / 60), font_botao = std::max(13, sh / 65), btn_h = std::max(40, sh / 24);
    const int btn_w = std::max(200, sh / 5), dlg_w = std::max(360, sw / 4);
    // Must match the number of add() calls below, Cancel included, because the height is computed
    // from it. With sh = 768 and five buttons: 24 + 28 + 16 + 5 * 48 + 16 = 324, which wins over
    // the minimum of 220; four buttons need 276.
    const int n_botoes = _eh_responsavel ? 5 : 4;
    // Tall enough for every button on small screens too.
    const int dlg_h = std::max(std::max(220, sh / 4), std::max(24, sh / 40) + font_label * 2 + std::max(16, sh / 55) +
                                                          n_botoes * (btn_h + 8) + 16);
    QDialog* d =
        comum::utils::novo_dialogo(this, QStringLiteral("dlg_escolha_senha"), tq("senha.titulo"), dlg_w, dlg_h, sw, sh);
    auto* lay = new QVBoxLayout(d);
    lay->setContentsMargins(0, std::max(24, sh / 40), 0, 16);
    lay->setSpacing(0);
    auto* tit = comum::estilo::rotulo(d, tq("senha.escolher_perfil"), font_label + 1, cor::texto, true);
    tit->setAlignment(Qt::AlignCenter);
    lay->addWidget(tit);
    lay->addSpacing(std::max(16, sh / 55));
    // The click handlers outlive this function, so they hold guarded pointers to the screen and
    // the dialog rather than `this` and `d`.
    QPointer<TelaExperimentos> eu(this);
    QPointer<QDialog> pd = d;
    // Buttons appear in the order of the calls. The dialog is the context of each connection, so
    // the actions go away with it.
    auto add = [&](const QString& texto, const char* fg, const char* hover, const char* nome,
                   std::function<void()> acao) {
        auto* b = comum::estilo::botao_liso(d, texto, btn_w, btn_h, QString::fromUtf8(fg), QString::fromUtf8(hover),
                                            font_botao);
        b->setObjectName(QString::fromUtf8(nome));
        lay->addWidget(b, 0, Qt::AlignHCenter);
        lay->addSpacing(8);
        connect(b, &QPushButton::clicked, d, std::move(acao));
    };
    // Returns the click handler for one profile. `alvo` is copied into it because the argument is
    // gone by the time of the click.
    auto abrir = [eu, pd](const std::string& alvo) {
        return [eu, pd, alvo] {
            if (!eu) return;
            // The chooser closes first, so that the form does not open on top of it.
            if (pd) pd->close();
            // Asks for the current password when the target is the profile in use. A technician
            // choosing "professor" passes false here, and _form_senha still asks for it unless
            // _eh_responsavel is set.
            eu->_form_senha(alvo, alvo == eu->app->perfil("professor"));
        };
    };
    add(tq("perfil.professor"), cor::seguir, cor::seguir_escuro, "professor", abrir("professor"));
    add(tq("perfil.pesquisador"), cor::seguir, cor::seguir_escuro, "pesquisador", abrir("pesquisador"));
    add(tq("perfil.tecnico"), cor::seguir, cor::seguir_escuro, "tecnico", abrir("tecnico"));
    if (_eh_responsavel)
        add(tq("senha.perfil_responsavel"), cor::vinho, cor::vinho_escuro_senhas, "responsavel", [eu, pd] {
            if (!eu) return;
            if (pd) pd->close();
            eu->_form_senha_responsavel();
        });
    add(tq("comum.cancelar"), cor::botao, cor::botao_hover, "cancelar", [pd] {
        if (pd) pd->close();
    });
    // Holds the password dialog opened last: the form chosen here replaces it with its own.
    _dlg_senha = d;
    comum::utils::modal_em(d, 250);
}

void TelaExperimentos::_form_senha(const std::string& perfil_alvo, bool requer_senha_atual)
{
    // Another profile's password is set without its current one only by the
    // Responsible Professor; anyone else must know it.
    const bool pede_atual = requer_senha_atual || !_eh_responsavel;
    const int sh = _sh, sw = app->sw() > 0 ? app->sw() : 1366;
    // Any value other than the two named gets the researcher's title.
    const char* chave_nome = perfil_alvo == "professor" ? "perfil.professor"
                             : perfil_alvo == "tecnico" ? "perfil.tecnico"
                                                        : "perfil.pesquisador";
    Formulario f =
        montar_form(this, tq("senha.titulo") + QStringLiteral(" \u2014 ") + tq(chave_nome), pede_atual, sw, sh);
    // The same `pede_atual` decides whether the field exists and whether it is checked; if the two
    // differed, an empty string would be verified or a typed password ignored. The services are
    // built on the worker at each press.
    ligar_salvar(f, [perfil_alvo, pede_atual](const std::string& a, const std::string& n, const std::string& c) {
        return dlg::trocar_senha_perfil(perfil_alvo, pede_atual, a, n, c, dlg::servicos_senha_padrao());
    });
    _dlg_senha = f.top;
    comum::utils::modal_em(f.top, 50);
    f.top->show();
    (f.atual ? f.atual : f.nova)->setFocus();
}

// The current password is always asked for here, and it is the backend that verifies it, not this
// machine.
void TelaExperimentos::_form_senha_responsavel()
{
    const int sh = _sh, sw = app->sw() > 0 ? app->sw() : 1366;
    // Stays empty without a usable membership. The form still opens, and trocar_senha_responsavel
    // refuses at Save before any request is made.
    std::string plano_id;
    if (const auto v_ = app->vinculo(); v_ && v_->is_object()) {
        const json& v = *v_;
        // The id may be stored as text or as an integer: 42 and "42" both give "42". Any other
        // type, null included, leaves it empty.
        if (v.contains("plano_id")) {
            if (v["plano_id"].is_string())
                plano_id = v["plano_id"].get<std::string>();
            else if (v["plano_id"].is_number_integer())
                plano_id = std::to_string(v["plano_id"].get<long long>());
        }
    }
    Formulario f = montar_form(this, tq("senha.titulo") + QStringLiteral(" \u2014 ") + tq("senha.perfil_responsavel"),
                               true, sw, sh);
    // The request and the cache refresh both run on the worker, the refresh only after the backend
    // accepts.
    ligar_salvar(f, [plano_id](const std::string& a, const std::string& n, const std::string& c) {
        return dlg::trocar_senha_responsavel(plano_id, a, n, c, dlg::_chamar_alterar_senha_responsavel,
                                             [] { instituicao::responsavel_cache::sincronizar(); });
    });
    _dlg_senha = f.top;
    comum::utils::modal_em(f.top, 50);
    f.top->show();
    f.atual->setFocus();
}

}  // namespace veltramond::telas::experimentos
