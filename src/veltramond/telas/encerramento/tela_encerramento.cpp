/*
 * Builds the closing screen: a title, a card with the session's details beside the copy and e-mail
 * buttons, and a bar with the End button. The constructor makes one Montagem, holding sizes, names
 * and the layouts under construction, and passes it through the _por_ methods in a fixed order,
 * since later ones add to widgets that earlier ones created. Only then is the upload panel
 * subscribed and painted, because painting can lock the End button. That button and Escape both go
 * through _encerrar, which refuses while the upload holds the exit and otherwise navigates to the
 * selection screen.
 */
#include "telas/encerramento/tela_encerramento.h"
#include "telas/comum/utils.h"
#include "telas/comum/estilo.h"
#include "telas/comum/toque_unico.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/_base.h"
#include "base/cores.h"
#include "base/memoria_livre.h"
#include "telas/comum/app_telas.h"
#include "telas/encerramento/encerrar.h"
#include "sessao/fim_sessao.h"
#include "telas/encerramento/form_email.h"
#include "base/i18n.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::encerramento {

namespace {

using Json = nlohmann::ordered_json;

using comum::estilo::css;
using comum::estilo::qs;

// Reads a field as text whatever its type: the number 12 comes back as "12" through dump, and a
// missing or null field gives padrao. An empty string is returned as it is, so a caller that wants
// a fallback for it must test for it.
std::string texto_de(const Json& s, const char* k, const std::string& padrao)
{
    if (!s.is_object()) return padrao;
    auto it = s.find(k);
    if (it == s.end() || it->is_null()) return padrao;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

using comum::estilo::rotulo;

}  // namespace

// Adds one row of label and value with a thin line under it, and returns the value label so the
// caller can keep it. The same gap goes above the row and above the line: 13 pixels with sh at
// 1080, and 8 for any height below 720.
QLabel* _linha(QWidget* parent, QVBoxLayout* lay, const QString& label, const QString& valor, int font_size, int sh,
               const char* cor_valor)
{
    const int gap = std::max(8, sh / 80);
    auto* linha = new QWidget(parent);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* l = rotulo(linha, label, font_size, cor::texto_mudo, false);
    // A width that depends only on the font size lines up the values of successive rows; at size
    // 17 it is 170 pixels.
    l->setFixedWidth(std::max(120, font_size * 10));
    auto* v = rotulo(linha, valor, font_size, cor_valor, true);
    v->setWordWrap(true);
    v->setMaximumWidth(500);
    v->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    h->addWidget(l, 0, Qt::AlignLeft | Qt::AlignTop);
    // no alignment on the value: it takes the row's width up to its wrap length
    v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    h->addWidget(v, 1);
    h->addStretch(0);
    lay->addSpacing(gap);
    lay->addWidget(linha);
    auto* sep = new QFrame(parent);
    sep->setFixedHeight(1);
    sep->setStyleSheet(QStringLiteral("background:%1;").arg(css(cor::fundo_elevado)));
    lay->addSpacing(gap);
    lay->addWidget(sep);
    return v;
}

// The screen's sizes from the screen's, what it names, and the layouts its
// parts go into while it is built.
struct TelaEncerramento::Montagem {
    int sw, sh;
    int font_titulo, font_sub, font_texto, font_botao, btn_height, btn_width, pad_h;
    std::string nome, csv, nome_exp;
    QVBoxLayout* lay = nullptr;   // the screen's column
    QFrame* card = nullptr;       // the summary's card
    QHBoxLayout* hc = nullptr;    // its two columns
    QWidget* col_info = nullptr;  // the summary and the upload's state
    QVBoxLayout* li = nullptr;

    // sw and sh are declared first, and members are initialized in order of declaration, so the
    // sizes can use them. The sizes are shares of the screen in integer division, each with a
    // floor: a height of 1080 gives a title of 30 (1080 / 35) and buttons 54 high, while 768 gives
    // 21 for the title and the floor of 22 wins.
    explicit Montagem(comum::AppTelas& app)
        : sw(app.sw()), sh(app.sh()), font_titulo(std::max(22, sh / 35)), font_sub(std::max(15, sh / 52)),
          font_texto(std::max(13, sh / 62)), font_botao(std::max(14, sh / 55)), btn_height(std::max(44, sh / 20)),
          btn_width(std::max(180, sh / 6)), pad_h(std::max(60, sw / 6)), nome(app.nome_ficticio()),
          csv(app.csv_caminho())
    {
        // A missing experiment, or one that is not an object, becomes an empty object, so the
        // lookups below need no further check.
        const Json exp = [&] {
            const auto e = app.experimento();
            return e && e->is_object() ? *e : Json::object();
        }();
        nome_exp = texto_de(exp, "nome_exibido", "");
        // nome_exibido wins when it has text, then nome; the fixed word stands in when there is no
        // nome key.
        if (nome_exp.empty()) nome_exp = exp.contains("nome") ? texto_de(exp, "nome", "") : std::string("Experimento");
    }
};

TelaEncerramento::TelaEncerramento(comum::AppTelas& app, std::unique_ptr<sessao::Tempo> tempo,
                                   encerramento::PainelNuvem::Opcoes nuvem, Costuras costuras)
    : QFrame(app.janela()), app_(&app), costuras_(std::make_shared<Costuras>(std::move(costuras))),
      tempo_(std::move(tempo))
{
    if (!tempo_) tempo_ = std::make_unique<sessao::TempoQt>(this);
    setObjectName(QStringLiteral("TelaEncerramento"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QFrame#TelaEncerramento{background:%1;}").arg(css(cor::fundo_janela)));
    // m lives only until the constructor returns, so callbacks that run later must copy what they
    // need from it.
    Montagem m(*app_);
    _por_titulo(m);
    _por_resumo(m);
    _por_nuvem(m, nuvem);
    _por_copia_e_email(m);
    _por_rodape(m);

    // painel is set only when there is an upload to show. Subscribing comes before the first
    // painting, so a change between the two is still announced and not missed.
    if (painel) {
        _pintar_nuvem = painel->assinante;
        dados::upload_sessao::assinar(app_->janela(), _pintar_nuvem);
        painel->pintar_estado();
    }

    QPointer<TelaEncerramento> eu(this);
    app_->bind_escape([eu]() {
        if (eu) eu->_encerrar();
    });
}

// The title and the experiment's name under it.
void TelaEncerramento::_por_titulo(Montagem& m)
{
    const int sh = m.sh;
    auto* lay = m.lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, sh / 30, 0, 0);
    lay->setSpacing(0);
    auto* titulo = rotulo(this, base::i18n::tq("encerramento.titulo"), m.font_titulo, cor::texto_forte, true);
    titulo->setAlignment(Qt::AlignHCenter);
    lay->addWidget(titulo);
    lay->addSpacing(4);
    auto* lbl_exp = rotulo(this, qs(m.nome_exp), m.font_sub, cor::texto_mudo, false);
    lbl_exp->setAlignment(Qt::AlignHCenter);
    lay->addWidget(lbl_exp);
    lay->addSpacing(sh / 30);
}

// The card, and in its first column the participant's name, the file's name
// and folder, and the spreadsheet tip.
void TelaEncerramento::_por_resumo(Montagem& m)
{
    const int sh = m.sh, font_texto = m.font_texto;
    auto* card = m.card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    card->setStyleSheet(QStringLiteral("QFrame#card{background:%1;border-radius:12px;}").arg(css(cor::fundo_painel)));
    auto* hc = m.hc = new QHBoxLayout(card);
    hc->setContentsMargins(0, 0, 0, 0);
    auto* col_info = m.col_info = new QWidget(card);
    auto* li = m.li = new QVBoxLayout(col_info);
    li->setContentsMargins(20, 0, 20, std::max(8, sh / 80));
    li->setSpacing(0);
    // An empty name leaves out its row, and an empty csv leaves out the file, the folder and the
    // tip; the matching label members are then not assigned here.
    if (!m.nome.empty())
        lbl_participante =
            _linha(col_info, li, base::i18n::tq("encerramento.participante"), qs(m.nome), font_texto, sh);
    if (!m.csv.empty()) {
        const std::filesystem::path p = base::caminho_utf8(m.csv);
        lbl_arquivo = _linha(col_info, li, base::i18n::tq("encerramento.arquivo"),
                             qs(base::texto_caminho(p.filename())), font_texto, sh);
        lbl_pasta = _linha(col_info, li, base::i18n::tq("encerramento.pasta"), qs(base::texto_caminho(p.parent_path())),
                           font_texto, sh, cor::texto_mudo);
        auto* dica = rotulo(col_info, base::i18n::tq("comum.dica_excel_linha"), std::max(10, font_texto - 3),
                            cor::texto_dica, false);
        dica->setWordWrap(true);
        dica->setMaximumWidth(500);  // wraps at 500, or earlier in a narrower card
        auto* linha_dica = new QHBoxLayout();
        linha_dica->setContentsMargins(0, 0, 0, 0);
        linha_dica->addWidget(dica, 1);
        linha_dica->addStretch(0);
        li->addSpacing(std::max(6, sh / 110));
        li->addLayout(linha_dica);
    }
}

// Under the summary, the upload's state while it runs (its countdown holds
// the exit); the column ends there.
void TelaEncerramento::_por_nuvem(Montagem& m, encerramento::PainelNuvem::Opcoes& nuvem)
{
    const int sw = m.sw, sh = m.sh;
    // The panel's constructor fills in a missing estado, but it has not run yet, so the same
    // fallback is needed here.
    const std::string estado = nuvem.estado ? nuvem.estado() : dados::upload_sessao::estado();
    // There is no panel without a file, nor for "ocioso" or "desligado"; the upload then never
    // holds the exit.
    if (!m.csv.empty() && estado != "ocioso" && estado != "desligado") {
        nuvem.font = m.font_texto;
        nuvem.wrap = std::max(320, sw / 2 - m.pad_h);
        nuvem.retry_w = std::max(150, sh / 7);
        nuvem.retry_h = std::max(32, sh / 32);
        nuvem.raio = m.btn_height / 4;
        nuvem.espera = ESPERA_NUVEM;
        QPointer<TelaEncerramento> eu(this);
        nuvem.bloquear = [eu](bool sim) {
            if (!eu) return;
            // The flag is set before the button is looked at, because Escape also reaches
            // _encerrar and a disabled button would not stop it.
            eu->_bloqueado_nuvem = sim;
            if (!eu->btn_encerrar) return;
            eu->btn_encerrar->setEnabled(!sim);
            eu->btn_encerrar->setText(sim ? base::i18n::tq("execucao.nuvem_aguarde")
                                          : base::i18n::tq("comum.encerrar"));
        };
        // nuvem is moved into the panel here, so its fields must be set above this line and not
        // read after it.
        painel = new encerramento::PainelNuvem(m.col_info, *tempo_, std::move(nuvem));
        m.li->addSpacing(std::max(10, sh / 70));
        m.li->addWidget(painel);
    }
    m.li->addStretch(1);
    m.hc->addWidget(m.col_info, 1);
}

// The card's second column: the copy of the file and a student's e-mail of
// it; then the card in its row.
void TelaEncerramento::_por_copia_e_email(Montagem& m)
{
    const int sw = m.sw, sh = m.sh, btn_height = m.btn_height, font_botao = m.font_botao;
    const std::string& csv = m.csv;
    auto* col_email = new QWidget(m.card);
    auto* le = new QVBoxLayout(col_email);
    le->setContentsMargins(12, std::max(12, sh / 70), std::max(16, sw / 90), std::max(12, sh / 70));
    le->setSpacing(0);
    // The copy button comes first: the e-mail form opens under its own
    // button, below everything else in the column, so nothing above it moves.
    if (!csv.empty()) {
        btn_salvar = encerramento::botao_copia(col_email, *app_, csv, app_->janela(), true, std::max(240, sw / 5),
                                               btn_height, font_botao, costuras_);
        le->addWidget(btn_salvar);
    }
    const std::string perfil = app_->perfil("aluno");
    if (perfil == "aluno" && !csv.empty() && sessao::fim_sessao::email_aluno_ativo()) {
        btn_email = new QPushButton(base::i18n::tq("execucao.enviar_email"), col_email);
        btn_email->setObjectName(QStringLiteral("btn_email"));
        QFont fe = btn_email->font();
        fe.setPixelSize(font_botao);
        btn_email->setFont(fe);
        btn_email->setFixedSize(std::max(240, sw / 5), btn_height);
        btn_email->setStyleSheet(
            comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:%3px;}"
                                 "QPushButton:hover{background:%2;}")
                .arg(css(cor::acao), css(cor::acao_escura))
                .arg(btn_height / 4));
        if (btn_salvar) le->addSpacing(8);
        le->addWidget(btn_email);
        const int larg_email = std::max(240, sw / 5);
        connect(btn_email, &QPushButton::clicked, this,
                [this, le, csv, nome_exp = m.nome_exp, nome = m.nome, perfil, sh, larg_email]() {
                    // Disabled while the form is open, so a second click cannot add another form;
                    // the cancel callback below enables it again.
                    btn_email->setEnabled(false);
                    QPointer<TelaEncerramento> eu(this);
                    form_email = new encerramento::FormEmailCSV(
                        btn_email->parentWidget(), {csv}, nome_exp, nome, perfil, sh, larg_email,
                        [eu](bool ocupado) {
                            if (eu && eu->btn_encerrar) eu->btn_encerrar->setEnabled(!ocupado);
                        },
                        [eu]() {
                            if (eu && eu->btn_email) eu->btn_email->setEnabled(true);
                        });
                    // 6 above it as its own margin, so a closed form leaves no gap behind
                    form_email->setContentsMargins(0, 6, 0, 0);
                    // Inserted right after the button and not appended, which would put the form
                    // below the column's stretch. With a copy button the items are copy at 0,
                    // spacing at 1 and e-mail at 2, so the form goes in at 3 and pushes the
                    // stretch to 4.
                    le->insertWidget(le->indexOf(btn_email) + 1, form_email);
                    form_email->focus_campo();
                });
    }
    le->addStretch(1);
    // Stretch 0 here against 1 for the summary: this column keeps the width its buttons need and
    // the summary takes the rest.
    m.hc->addWidget(col_email, 0);
    auto* card_linha = new QHBoxLayout();
    card_linha->setContentsMargins(m.pad_h, 0, m.pad_h, 0);
    card_linha->addWidget(m.card);
    m.lay->addLayout(card_linha);
    m.lay->addSpacing(sh / 30);
}

// The thanks, and the bar at the bottom with End.
void TelaEncerramento::_por_rodape(Montagem& m)
{
    const int sw = m.sw, sh = m.sh, btn_height = m.btn_height;
    auto* lay = m.lay;
    auto* obrigado = rotulo(this, base::i18n::tq("encerramento.obrigado"), m.font_sub, cor::texto_suave, false);
    obrigado->setAlignment(Qt::AlignHCenter);
    lay->addWidget(obrigado);
    lay->addSpacing(sh / 30);
    // Takes the spare height, which keeps the bar at the bottom edge however short the card is.
    lay->addStretch(1);

    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setStyleSheet(QStringLiteral("QFrame#barra{background:%1;}").arg(css(cor::fundo_recuado)));
    auto* hb = new QHBoxLayout(barra);
    hb->setContentsMargins(std::max(20, sw / 40), std::max(12, sh / 60), std::max(20, sw / 40), std::max(12, sh / 60));
    hb->addStretch(1);
    btn_encerrar = new QPushButton(base::i18n::tq("comum.encerrar"), barra);
    btn_encerrar->setObjectName(QStringLiteral("btn_encerrar"));
    QFont fb = btn_encerrar->font();
    fb.setPixelSize(m.font_botao);
    fb.setBold(true);
    btn_encerrar->setFont(fb);
    btn_encerrar->setFixedSize(m.btn_width, btn_height);
    comum::toque_unico::proteger(btn_encerrar);
    // Qt's arg fills the lowest numbered markers still left, so the calls must follow the order of
    // the numbers: the two backgrounds, the radius (a height of 54 gives 13), then the disabled
    // text colour.
    btn_encerrar->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:%3px;}"
                             "QPushButton:hover{background:%2;}QPushButton:disabled{color:%4;}")
            .arg(css(cor::seguir), css(cor::seguir_escuro))
            .arg(btn_height / 4)
            .arg(css(cor::texto_suave)));
    hb->addWidget(btn_encerrar);
    lay->addWidget(barra);
    connect(btn_encerrar, &QPushButton::clicked, this, [this]() { _encerrar(); });
}

// The session is over with this screen: what the session screen, its
// pictures and this screen freed leaves gaps in the heap (~1 MB) that
// glibc keeps resident until a trim.
TelaEncerramento::~TelaEncerramento() { base::devolver_memoria_livre(); }

void TelaEncerramento::_encerrar()
{
    if (_bloqueado_nuvem) return;
    try {
        // Hands back the same subscriber object that was registered. An exception is swallowed
        // here so that it cannot keep the person on this screen; a late announcement still meets
        // the QPointer check inside the subscriber.
        if (_pintar_nuvem) dados::upload_sessao::desassinar(_pintar_nuvem);
    } catch (...) {
    }
    // Set before navegar, so the selection screen is asked for with the pre-test mark already off.
    app_->definir_pre_teste(false);
    app_->navegar("selecao", nlohmann::ordered_json::object());
}

}  // namespace veltramond::telas::encerramento

#include "moc_tela_encerramento.cpp"
