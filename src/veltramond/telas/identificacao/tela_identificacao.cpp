/*
 * Builds a card where a person types or picks a name, checks that name and hands it to the app
 * before moving on to the "selecao" screen. The constructor lays the card out from top to bottom,
 * and each building step leaves widgets that later steps and the handlers rely on. Continue runs
 * validation, then a comparison with the names kept on this machine, then a question if one is
 * similar, and finally registration. When the local service is active, the subject's history is
 * listed on a worker while the screen polls a shared slot with a timer. The error label and the
 * rules line take turns in one layout, and being in that layout is what counts as visible.
 */
#include "telas/identificacao/tela_identificacao.h"

#include <algorithm>
#include <mutex>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dados/historico.h"
#include "dados/sync_sessao.h"
#include "base/cores.h"
#include "dados/nomes_participante.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/pergunta.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/toque_unico.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::identificacao {

namespace {
using Json = nlohmann::ordered_json;
namespace nomes = dados::nomes_participante;

using estilo::css;
using estilo::qs;
std::string us(const QString& s) { return s.toUtf8().toStdString(); }

// Falls back to `padrao` for a non-object, a missing key, a null or a value of another type. The
// type test comes before get<std::string>(), which throws on anything but a string.
std::string texto_de(const Json& s, const char* k, const std::string& padrao)
{
    if (!s.is_object()) return padrao;
    auto it = s.find(k);
    if (it == s.end() || it->is_null() || !it->is_string()) return padrao;
    return it->get<std::string>();
}

// Profiles other than the two named ones share the accent colour. cor_hover_de has the same
// branches, so a new profile needs an entry in both to get a matching pair.
std::string cor_glow_de(const std::string& perfil)
{
    if (perfil == "aluno") return cor::perfil_aluno;
    if (perfil == "participante") return cor::perfil_participante;
    return cor::destaque;
}
std::string cor_hover_de(const std::string& perfil)
{
    if (perfil == "aluno") return cor::marca;
    if (perfil == "participante") return cor::perfil_participante_escuro;
    return cor::destaque_escuro;
}

// The style markers are numbered by argument, not by position: the three-value arg() fills %1 to
// %3 with background, hover and text colour, then the radius takes %4 and the disabled colour %5.
// arg() replaces the lowest markers left, so the order of the chained calls matters.
QPushButton* botao(QWidget* pai, const QString& texto, int tam, bool negrito, const std::string& fundo,
                   const std::string& hover, const std::string& cor_texto, int raio)
{
    auto* b = new QPushButton(texto, pai);
    QFont f = b->font();
    f.setPixelSize(tam);
    f.setBold(negrito);
    b->setFont(f);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:%4px;padding:0 10px;}"
                                    "QPushButton:hover{background:%2;}QPushButton:disabled{color:%5;}")
                         .arg(css(fundo), css(hover), css(cor_texto))
                         .arg(raio)
                         .arg(css(cor::texto_apagado)));
    return b;
}

// Strips white space at both ends and keeps inner spaces: "  Lua Azul " gives "Lua Azul". A text
// of blanks alone becomes empty.
std::string tira_brancos(const QString& s) { return us(s.trimmed()); }

// The screen's sizes, from the usable height.
struct MedidasIdentificacao {
    int sh, font_titulo, font_label, font_info, font_ajuda, font_botao, font_icone, btn_height, btn_width, entry_width,
        card_pad, row_h, coluna, recuo;
};

// Each size is a share of the usable height with a floor for small screens. With sh = 1080 the
// title font is 1080 / 42 = 25 and the entry 360 wide; with sh = 600 the title would be 14, so it
// stays at 18, and the entry at 320.
MedidasIdentificacao medidas_identificacao(int sh)
{
    const int font_titulo = std::max(18, sh / 42), font_label = std::max(14, sh / 60),
              font_info = std::max(12, sh / 72);
    const int font_ajuda = std::max(11, sh / 80), font_botao = std::max(14, sh / 55),
              font_icone = std::max(36, sh / 18);
    const int btn_height = std::max(44, sh / 20), btn_width = std::max(180, sh / 6),
              entry_width = std::max(320, sh / 3);
    const int card_pad = std::max(28, sh / 28), row_h = std::max(30, sh / 30);
    // One column for the whole card, as wide as its widest row (the entry's
    // frame or the two buttons). Everything anchored left starts at the
    // entry frame's left edge, and nothing shown later (a long error, the
    // recent names) can widen the card and shift the rows against each other.
    const int largura_entry = entry_width + 2 * 8 + 2 * 1;  // the entry, its side gaps, the frame's border
    // The 16 is the spacing between the two buttons in _montar_botoes, and the 8 and 1 above are
    // the frame's side margin and border; a change there must be made here too. With sh = 600 the
    // entry needs 320 + 18 = 338 and the buttons 2 * 180 + 16 = 376, so the column is 376.
    const int coluna = std::max(largura_entry, 2 * btn_width + 16);
    // Left inset that lines labels up with the centred entry frame: (376 - 338) / 2 = 19 for sh =
    // 600. It is 0 when the entry frame is the widest row, as with sh = 1080, where 378 beats 376.
    const int recuo = (coluna - largura_entry) / 2;
    return {.sh = sh,
            .font_titulo = font_titulo,
            .font_label = font_label,
            .font_info = font_info,
            .font_ajuda = font_ajuda,
            .font_botao = font_botao,
            .font_icone = font_icone,
            .btn_height = btn_height,
            .btn_width = btn_width,
            .entry_width = entry_width,
            .card_pad = card_pad,
            .row_h = row_h,
            .coluna = coluna,
            .recuo = recuo};
}

}  // namespace

// One-slot hand-over between the history worker and the waiting step.
struct TelaIdentificacao::Resultado {
    // Guards both fields below, which the worker writes and the interface thread reads.
    std::mutex m;
    // Tells a delivered null, the result of a listing that threw, from a slot nobody has filled
    // yet.
    bool evento = false;
    nlohmann::json slot;  // null until the worker delivers
};

// The JSON argument is ignored. The empty set of services is filled with the real ones by the
// constructor it delegates to.
TelaIdentificacao::TelaIdentificacao(comum::AppTelas* app_principal, const Json&)
    : TelaIdentificacao(app_principal, ServicosIdentificacao{})
{}

TelaIdentificacao::TelaIdentificacao(comum::AppTelas* a, ServicosIdentificacao servicos)
    : QFrame(a->janela()), app(a), servicos_(std::move(servicos))
{
    // Must run before any handler can fire, since _prosseguir calls these functions without
    // testing whether they are set.
    _completar_servicos();

    setObjectName(QStringLiteral("TelaIdentificacao"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QFrame#TelaIdentificacao{background:%1;}").arg(css(cor::fundo_janela)));

    const MedidasIdentificacao m = medidas_identificacao(app->area_util().second);
    const std::string perfil = app->perfil("aluno");
    // Every profile but "aluno" works in "pesquisa". This value selects the local list of names
    // and goes into the history query, so names of one environment are looked up apart from the
    // other's.
    _ambiente = perfil == "aluno" ? "aula" : "pesquisa";
    const std::string cor_glow = cor_glow_de(perfil), cor_hover = cor_hover_de(perfil);

    _montar_cartao(m.card_pad, m.coluna, cor_glow);
    _montar_cabecalho(perfil, cor_glow, m.sh, m.font_icone, m.font_titulo);
    _montar_info_e_dica(m.sh, m.entry_width, m.font_info, m.font_ajuda);
    _montar_rotulo_nome(m.recuo, m.entry_width, m.font_label, m.font_ajuda);
    _montar_entrada(m.entry_width, m.btn_height, m.font_label);
    _montar_regras(m.recuo, m.font_ajuda);
    QWidget* bloco_recentes = _montar_recentes(m.sh, m.recuo, m.coluna, m.entry_width, m.row_h, m.font_ajuda, cor_glow);
    _montar_erro(m.font_label, m.recuo);
    _montar_botoes(m.sh, m.btn_width, m.btn_height, m.font_botao, cor_glow, cor_hover);
    // Connected once the widgets exist, because the connections dereference the entry, the help
    // button and both bottom buttons.
    _ligar_sinais();

    const std::string previo = app->nome_ficticio();
    if (!previo.empty()) entry_nome->setText(qs(previo));

    // Kept as members because the similar-name dialog takes these colours through c_str() long
    // after the constructor's local strings are gone.
    _cor_glow = cor_glow;
    _cor_hover = cor_hover;
    // Marks where the rules line belongs: _mostrar_regras puts it back just before this block.
    _apos_regras = bloco_recentes;

    entry_nome->setFocus(Qt::OtherFocusReason);
    // The handler is handed to the app and may be called after this screen is destroyed; the
    // QPointer is null by then and the call does nothing.
    QPointer<TelaIdentificacao> eu(this);
    app->bind_escape([eu]() {
        if (eu) eu->_voltar();
    });
}

// Fills just the functions the caller left empty, so a caller can replace one of them and keep the
// real ones for the rest.
void TelaIdentificacao::_completar_servicos()
{
    if (!servicos_.ativo_local) servicos_.ativo_local = [] { return dados::sync_sessao::ativo_local(); };
    if (!servicos_.listar)
        servicos_.listar = [](const std::string& inst, const std::string& amb, const std::string& suj, int dias,
                              int lim) { return dados::historico::listar(inst, {}, amb, suj, dias, lim); };
    if (!servicos_.lancar)
        servicos_.lancar = [](std::function<void()> f) { comum::em_trabalhador("identificacao", std::move(f)); };
}

// Nests the column container in a centred card and sets the layout that the later building steps
// append to, so it has to come first. The style rule names the object because QLabel is a QFrame
// too: a bare QFrame rule would draw the card's border around the labels inside.
void TelaIdentificacao::_montar_cartao(int card_pad, int coluna, const std::string& cor_glow)
{
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(0, 0, 0, 0);
    _card = new QFrame(this);
    _card->setObjectName(QStringLiteral("card"));
    _card->setStyleSheet(QStringLiteral("QFrame#card{background:%1;border-radius:20px;border:2px solid %2;}")
                             .arg(css(cor::fundo_cartao), css(cor_glow)));
    grade->addWidget(_card, 0, 0, Qt::AlignCenter);
    auto* lc = new QVBoxLayout(_card);
    lc->setContentsMargins(card_pad, card_pad, card_pad, card_pad);
    container = new QWidget(_card);
    container->setStyleSheet(QStringLiteral("background:transparent;"));
    lc->addWidget(container);
    container->setFixedWidth(coluna);
    auto* lay = lay_container_ = new QVBoxLayout(container);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
}

// Adds the icon, the profile badge and the title, in that order. A profile other than "aluno" gets
// the participant's subtitle, in line with the choice of environment.
void TelaIdentificacao::_montar_cabecalho(const std::string& perfil, const std::string& cor_glow, int sh,
                                          int font_icone, int font_titulo)
{
    auto* lay = lay_container_;
    const QString subtitulo = base::i18n::tq(perfil == "aluno" ? "identificacao.aluno" : "identificacao.participante");
    auto* icone = comum::estilo::rotulo(container, QStringLiteral("\U0001F464"), font_icone, cor::texto, false);
    lay->addWidget(icone, 0, Qt::AlignHCenter);
    lay->addSpacing(std::max(6, sh / 100));

    auto* badge = new QFrame(container);
    badge->setObjectName(QStringLiteral("badge"));
    // The label goes in before the style is set, since the corner radius comes from the badge's
    // size hint: a hint 30 high gives 15, and one of 50 is capped at 20.
    auto* lb = new QHBoxLayout(badge);
    lb->setContentsMargins(8, 4, 8, 4);
    lb->addWidget(comum::estilo::rotulo(badge, QStringLiteral("  ") + subtitulo + QStringLiteral("  "),
                                        std::max(12, sh / 68), cor::texto_sobre_claro, true));
    // A radius above half the height draws square corners: the badge is a pill.
    badge->setStyleSheet(QStringLiteral("QFrame#badge{background:%1;border-radius:%2px;}")
                             .arg(css(cor_glow))
                             .arg(std::min(20, badge->sizeHint().height() / 2)));
    lay->addWidget(badge, 0, Qt::AlignHCenter);
    lay->addSpacing(std::max(10, sh / 70));

    auto* titulo =
        comum::estilo::rotulo(container, base::i18n::tq("identificacao.titulo"), font_titulo, cor::texto, true);
    lay->addWidget(titulo, 0, Qt::AlignHCenter);
    lay->addSpacing(std::max(6, sh / 90));
}

void TelaIdentificacao::_montar_info_e_dica(int sh, int entry_width, int font_info, int font_ajuda)
{
    auto* lay = lay_container_;
    // Centred between stretches rather than with an alignment flag: the
    // layout then asks the label's height for its own width, not for the
    // card's, which is wider (the buttons, a long error) and gave too few
    // lines, so the last words fell off.
    auto centrado = [&](const QString& texto, int tam, const std::string& cor, int gap) {
        auto* l = comum::estilo::rotulo(container, texto, tam, cor, false);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignHCenter);
        l->setFixedWidth(entry_width);
        auto* linha = new QHBoxLayout();
        linha->setContentsMargins(0, 0, 0, 0);
        linha->addStretch(1);
        linha->addWidget(l);
        linha->addStretch(1);
        lay->addLayout(linha);
        lay->addSpacing(gap);
        return l;
    };
    lbl_info = centrado(base::i18n::tq("identificacao.info"), font_info, cor::texto_mudo, std::max(4, sh / 120));
    lbl_dica = centrado(base::i18n::tq("identificacao.dica"), font_ajuda, cor::dica, std::max(16, sh / 55));
}

// Builds the heading row with its help button, inset by `recuo` on both sides so that it starts at
// the entry's left edge.
void TelaIdentificacao::_montar_rotulo_nome(int recuo, int entry_width, int font_label, int font_ajuda)
{
    auto* lay = lay_container_;
    // The number shown in the texts comes from the constant in nomes_participante, as it does in
    // the rules line and the error messages, so a change of the limit reaches them together.
    const base::i18n::Campo limite{"limite", nomes::LIMITE_NOME};
    auto* bloco_label = new QWidget(container);
    lay_bloco_ = new QVBoxLayout(bloco_label);
    lay_bloco_->setContentsMargins(recuo, 0, recuo, 0);
    lay_bloco_->setSpacing(0);
    auto* row_label = new QWidget(bloco_label);
    auto* lr = new QHBoxLayout(row_label);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(8);
    lr->addWidget(comum::estilo::rotulo(row_label, base::i18n::tq("identificacao.label_nome"), font_label,
                                        cor::texto_secundario, true));
    btn_ajuda = new QPushButton(QStringLiteral(" ? "), row_label);
    btn_ajuda->setObjectName(QStringLiteral("btn_ajuda"));
    {
        QFont f = btn_ajuda->font();
        f.setPixelSize(font_ajuda);
        f.setBold(true);
        btn_ajuda->setFont(f);
        btn_ajuda->setCursor(Qt::PointingHandCursor);
        btn_ajuda->setStyleSheet(
            QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:4px;padding:0 2px;}")
                .arg(css(cor::info), css(cor::fundo_destaque)));
    }
    lr->addWidget(btn_ajuda);
    lr->addStretch(1);
    lay_bloco_->addWidget(row_label);
    // Given a parent but not put in lay_bloco_: it takes no room until toggle_ajuda inserts it,
    // and the parent still deletes it.
    lbl_ajuda = comum::estilo::rotulo(bloco_label, base::i18n::tq("identificacao.ajuda", {limite}), font_ajuda,
                                      cor::info, false);
    lbl_ajuda->setWordWrap(true);
    lbl_ajuda->setFixedWidth(entry_width);
    lbl_ajuda->setContentsMargins(0, 4, 0, 0);
    lbl_ajuda->hide();
    lay->addWidget(bloco_label);
}

void TelaIdentificacao::_montar_entrada(int entry_width, int btn_height, int font_label)
{
    auto* lay = lay_container_;
    // Has to be set before _pintar_borda below, which writes the radius into the frame's style.
    raio_entry_ = btn_height / 4;
    _entry_frame = new QFrame(container);
    _entry_frame->setObjectName(QStringLiteral("entry_frame"));
    auto* le = new QHBoxLayout(_entry_frame);
    // These side margins of 8 are counted in the column width by medidas_identificacao.
    le->setContentsMargins(8, 0, 8, 0);
    entry_nome = new QLineEdit(_entry_frame);
    entry_nome->setObjectName(QStringLiteral("entry_nome"));
    entry_nome->setFixedSize(entry_width, btn_height);
    entry_nome->setPlaceholderText(base::i18n::tq("identificacao.placeholder"));
    {
        QFont f = entry_nome->font();
        f.setPixelSize(font_label);
        entry_nome->setFont(f);
    }
    entry_nome->setStyleSheet(
        QStringLiteral("QLineEdit{background:transparent;border:0;color:%1;}").arg(css(cor::texto_forte)));
    le->addWidget(entry_nome);
    _pintar_borda(cor::borda_campo);
    lay->addSpacing(6);
    lay->addWidget(_entry_frame, 0, Qt::AlignHCenter);
}

// The rules line starts inside the layout, so regras_visiveis() is true until the first error
// takes it out.
void TelaIdentificacao::_montar_regras(int recuo, int font_ajuda)
{
    auto* lay = lay_container_;
    const base::i18n::Campo limite{"limite", nomes::LIMITE_NOME};
    // The rules line's gaps (4 above, 0 below) travel with it as margins, so
    // putting it back restores exactly its place.
    _lbl_regras = comum::estilo::rotulo(container, base::i18n::tq("identificacao.regras_nome", {limite}), font_ajuda,
                                        cor::texto_apagado, false);
    _lbl_regras->setWordWrap(true);
    _lbl_regras->setContentsMargins(recuo, 4, recuo, 0);
    lay->addWidget(_lbl_regras);
}

// The recent names sit in a block of constant height (the heading and
// three rows), empty on a machine without names: the card keeps its size
// and Back its place from the first visit on, however many names the
// list has gathered when the person comes back.
QWidget* TelaIdentificacao::_montar_recentes(int sh, int recuo, int coluna, int entry_width, int row_h, int font_ajuda,
                                             const std::string& cor_glow)
{
    auto* lay = lay_container_;
    // Read once while building, so the buttons show the names as they were when the screen opened.
    // _continuar reads the list again for its comparison.
    const std::vector<std::string> recentes = nomes::_listar_nomes_locais(_ambiente);
    auto* bloco_recentes = new QWidget(container);
    bloco_recentes->setObjectName(QStringLiteral("bloco_recentes"));
    auto* lay_recentes = new QVBoxLayout(bloco_recentes);
    lay_recentes->setContentsMargins(0, 0, 0, 0);
    lay_recentes->setSpacing(0);
    {
        auto* cabecalho = comum::estilo::rotulo(bloco_recentes, base::i18n::tq("identificacao.nomes_usados"),
                                                font_ajuda, cor::texto_apagado, false);
        cabecalho->setWordWrap(true);
        cabecalho->setContentsMargins(recuo, std::max(10, sh / 80), recuo, 4);
        const int altura_max = 3 * (row_h + 4) + 6;
        // The heading wraps, so its height is asked for the real column width, after its margins
        // are set. With rows of 36 the list's share is 3 * 40 + 6 = 126. The height is set even
        // when the heading is hidden below.
        bloco_recentes->setFixedHeight(cabecalho->heightForWidth(coluna) + altura_max);
        lay_recentes->addWidget(cabecalho);
        if (recentes.empty()) cabecalho->hide();
    }
    lay->addWidget(bloco_recentes);
    if (!recentes.empty())
        _montar_lista_nomes(bloco_recentes, lay_recentes, recentes, sh, entry_width, row_h, font_ajuda, cor_glow);
    lay_recentes->addStretch(1);
    return bloco_recentes;
}

// Fills a scroll area with one button per name. It shows up to three rows and scrolls for more:
// two names at a row height of 36 give 2 * 40 + 6 = 86, which fits in the 126 reserved by the
// block around it.
void TelaIdentificacao::_montar_lista_nomes(QWidget* bloco_recentes, QVBoxLayout* lay_recentes,
                                            const std::vector<std::string>& recentes, int sh, int entry_width,
                                            int row_h, int font_ajuda, const std::string& cor_glow)
{
    const int vis = std::min<int>(static_cast<int>(recentes.size()), 3);
    const int altura = vis * (row_h + 4) + 6;
    auto* rolagem = new comum::utils::CTkScrollRapido(bloco_recentes, css(cor::fundo_elevado));
    rolagem->setObjectName(QStringLiteral("lista_nomes"));
    rolagem->setFixedSize(entry_width, altura);
    rolagem->setStyleSheet(QStringLiteral("QScrollArea#lista_nomes{background:%1;border-radius:8px;border:none;}"
                                          "QScrollBar:vertical{width:%2px;}")
                               .arg(css(cor::fundo_elevado))
                               .arg(std::max(12, sh / 80)));
    // The scroll widget's content may already have a layout; a vertical one is reused, and one is
    // created when the cast yields null.
    auto* lv = qobject_cast<QVBoxLayout*>(rolagem->conteudo()->layout());
    if (!lv) lv = new QVBoxLayout(rolagem->conteudo());
    lv->setContentsMargins(2, 2, 2, 2);
    lv->setSpacing(4);
    for (const std::string& nome : recentes) {
        auto* b = botao(rolagem->conteudo(), qs(nome), font_ajuda, false, cor::fundo_destaque, cor_glow, cor::texto, 6);
        // Added to the rule from botao() rather than replacing it, so the colours and radius stay.
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton{text-align:left;}"));
        b->setFixedHeight(row_h);
        b->setObjectName(QStringLiteral("btn_nome_recente"));
        // The name is captured by value because the loop's reference does not outlive this
        // function.
        connect(b, &QPushButton::clicked, this, [this, nome]() { _usar_nome(nome); });
        lv->addWidget(b);
        botoes_nomes.push_back(b);
    }
    lv->addStretch(1);
    lista = rolagem;
    lay_recentes->addWidget(rolagem, 0, Qt::AlignHCenter);
}

void TelaIdentificacao::_montar_erro(int font_label, int recuo)
{
    // Created with a parent but outside the layout, hence erro_visivel() is false at the start;
    // _mostrar_erro inserts it above the buttons.
    lbl_erro = comum::estilo::rotulo(container, QString(), font_label, cor::erro, false);
    lbl_erro->setWordWrap(true);
    lbl_erro->setContentsMargins(recuo, 8, recuo, 0);
    lbl_erro->hide();
}

// The top margin lives inside the button row, so a label inserted just before that row keeps the
// same gap to the buttons.
void TelaIdentificacao::_montar_botoes(int sh, int btn_width, int btn_height, int font_botao,
                                       const std::string& cor_glow, const std::string& cor_hover)
{
    auto* lay = lay_container_;
    _frame_btns = new QWidget(container);
    auto* lbt = new QHBoxLayout(_frame_btns);
    lbt->setContentsMargins(0, std::max(20, sh / 44), 0, 0);
    lbt->setSpacing(16);
    btn_voltar = botao(_frame_btns, base::i18n::tq("comum.voltar"), font_botao, false, cor::botao, cor::botao_hover,
                       cor::texto_forte, btn_height / 4);
    btn_voltar->setObjectName(QStringLiteral("btn_voltar"));
    btn_voltar->setFixedSize(btn_width, btn_height);
    _btn_continuar = botao(_frame_btns, base::i18n::tq("comum.continuar"), font_botao, true, cor_glow, cor_hover,
                           cor::texto_sobre_claro, btn_height / 4);
    _btn_continuar->setObjectName(QStringLiteral("btn_continuar"));
    _btn_continuar->setFixedSize(btn_width, btn_height);
    lbt->addWidget(btn_voltar);
    lbt->addWidget(_btn_continuar);
    lay->addWidget(_frame_btns, 0, Qt::AlignHCenter);
}

// Enter in the entry and a click on Continue lead to the same method. The event filter on the
// entry is what brings key releases to _revalidar.
void TelaIdentificacao::_ligar_sinais()
{
    connect(entry_nome, &QLineEdit::returnPressed, this, [this]() { _continuar(); });
    entry_nome->installEventFilter(this);
    connect(btn_ajuda, &QPushButton::clicked, this, [this]() { toggle_ajuda(); });
    connect(btn_voltar, &QPushButton::clicked, this, [this]() { _voltar(); });
    connect(_btn_continuar, &QPushButton::clicked, this, [this]() { _continuar(); });
    for (auto* b : {btn_voltar, _btn_continuar}) comum::toque_unico::proteger(b);
}

TelaIdentificacao::~TelaIdentificacao()
{
    // The dialog's parent is the main window, not this screen, so it would stay open after the
    // screen is gone. The guarded pointer is null if the dialog was already deleted.
    if (dialogo) delete dialogo.data();
}

// Looks at the entry's key releases, when the typed text is already in place, and passes the event
// on so that the entry still handles it.
bool TelaIdentificacao::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == entry_nome && ev->type() == QEvent::KeyRelease) _revalidar();
    return QFrame::eventFilter(obj, ev);
}

// Membership in the layout is tested instead of isVisible(), which is also false while a parent is
// not shown.
bool TelaIdentificacao::erro_visivel() const { return lay_container_->indexOf(lbl_erro) >= 0; }
bool TelaIdentificacao::regras_visiveis() const { return lay_container_->indexOf(_lbl_regras) >= 0; }

// The parameter hides the colour namespace, yet cor::fundo_destaque still resolves, since lookup
// before "::" skips variables. The style is written whole each time, so background and radius must
// be repeated along with the new border.
void TelaIdentificacao::_pintar_borda(const std::string& cor)
{
    cor_borda_ = cor;
    _entry_frame->setStyleSheet(
        QStringLiteral("QFrame#entry_frame{background:%1;border:1px solid %2;border-radius:%3px;}")
            .arg(css(cor::fundo_destaque), css(cor))
            .arg(raio_entry_));
}

void TelaIdentificacao::toggle_ajuda()
{
    // Hiding goes together with removal, so that the block gives back the spacing and the next
    // click finds the label absent and inserts it again.
    if (lay_bloco_->indexOf(lbl_ajuda) >= 0) {
        lay_bloco_->removeWidget(lbl_ajuda);
        lbl_ajuda->hide();
    } else {
        lay_bloco_->addWidget(lbl_ajuda, 0, Qt::AlignLeft);
        lbl_ajuda->show();
    }
}

// Validates first, then compares with the stored names; the person is asked only when a similar
// one comes back, otherwise the flow goes straight to _prosseguir.
void TelaIdentificacao::_continuar()
{
    const std::string nome = tira_brancos(entry_nome->text());
    // Empty means valid; anything else is a translation key, with the limit passed for its
    // placeholder.
    const std::string erro = nomes::validar_nome(nome);
    if (!erro.empty()) {
        _mostrar_erro(base::i18n::tq(erro, {{"limite", nomes::LIMITE_NOME}}));
        return;
    }
    lay_container_->removeWidget(lbl_erro);
    lbl_erro->hide();
    _mostrar_regras();
    // Stays off while the question is open or the history is awaited. _fechar_dialogo turns it on
    // again if the person goes back to the entry.
    _btn_continuar->setEnabled(false);
    const std::string parecido = nomes::_mais_parecido(nome, nomes::_listar_nomes_locais(_ambiente));
    if (!parecido.empty())
        _confirmar_nome(nome, parecido);
    else
        _prosseguir(nome);
}

void TelaIdentificacao::_voltar() { app->navegar("perfil", Json::object()); }

// Puts the name in the entry without going on, so the person still has to press Continue.
// setText() produces no key release, so the check that clears an old error is called by hand.
void TelaIdentificacao::_usar_nome(const std::string& nome)
{
    entry_nome->setText(qs(nome));
    entry_nome->setFocus(Qt::OtherFocusReason);
    _revalidar();
}

// Updates an error that is already showing and does not raise a new one, so nobody is corrected
// before the first Continue.
void TelaIdentificacao::_revalidar()
{
    if (!erro_visivel()) return;
    // Key releases that change nothing are dropped. Pressing Enter on an empty entry shows the
    // error on the press; without this line the release of that same key would reach the empty
    // case below and clear the message at once.
    if (entry_nome->text() == texto_verificado_) return;
    texto_verificado_ = entry_nome->text();
    const std::string nome = tira_brancos(entry_nome->text());
    if (nome.empty()) {
        _limpar_erro();
        return;
    }
    const std::string erro = nomes::validar_nome(nome);
    if (!erro.empty())
        lbl_erro->setText(base::i18n::tq(erro, {{"limite", nomes::LIMITE_NOME}}));
    else
        _limpar_erro();
}

// Swaps the error for the rules line. The border is left to the timer started in _mostrar_erro,
// which restores its normal colour.
void TelaIdentificacao::_limpar_erro()
{
    if (!erro_visivel()) return;
    lay_container_->removeWidget(lbl_erro);
    lbl_erro->hide();
    _mostrar_regras();
}

void TelaIdentificacao::_mostrar_regras()
{
    if (regras_visiveis()) return;
    // Without a reference block the position is -1, which makes insertWidget append at the end.
    const int pos = _apos_regras ? lay_container_->indexOf(_apos_regras) : -1;
    lay_container_->insertWidget(pos, _lbl_regras);
    _lbl_regras->show();
}

// Takes the rules line out and puts the message directly above the buttons. The message stays
// until the text is corrected or emptied, while the red border goes back to normal after two
// seconds.
void TelaIdentificacao::_mostrar_erro(const QString& texto)
{
    // Remembers the text this error speaks of, so that _revalidar acts only once it has changed.
    texto_verificado_ = entry_nome->text();
    lay_container_->removeWidget(_lbl_regras);
    _lbl_regras->hide();
    lbl_erro->setText(texto);
    // A second Continue can find the error still in place; then just its text changes and it is
    // not inserted twice.
    if (!erro_visivel()) lay_container_->insertWidget(lay_container_->indexOf(_frame_btns), lbl_erro);
    lbl_erro->show();
    _pintar_borda(cor::erro);
    QPointer<TelaIdentificacao> eu(this);
    comum::utils::after(this, 2000, [eu]() {
        if (eu) eu->_pintar_borda(cor::borda_campo);
    });
}

// Counts code points, not bytes, so an accented letter is one unit and is not cut in half. Up to
// 22 pass unchanged; 23 or more become the first 19 plus an ellipsis, 20 in total.
std::string TelaIdentificacao::_trunc(const std::string& n)
{
    const std::u32string u = QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size())).toStdU32String();
    if (u.size() <= 22) return n;
    return us(QString::fromStdU32String(u.substr(0, 19) + U"\u2026"));
}

void TelaIdentificacao::_fechar_dialogo()
{
    _btn_continuar->setEnabled(true);
    if (dialogo) {
        auto* d = qobject_cast<estilo::Dialogo*>(dialogo.data());
        // Cleared before close(), so that closing cannot lead back into this method through the
        // callback.
        if (d) d->ao_fechar = nullptr;
        dialogo->close();
        // Deferred because this can run inside a click of one of the dialog's own buttons, which
        // must outlive its signal.
        dialogo->deleteLater();
    }
}

// Asks whether the similar stored name was meant. "sim" stands for the earlier name, which returns
// to the entry, and "nao" for the new one, which goes on. Closing the dialog does neither and just
// enables Continue again.
void TelaIdentificacao::_confirmar_nome(const std::string& nome_novo, const std::string& nome_anterior)
{
    const auto [sw, sh] = app->area_util();
    const int font_sz = std::max(13, sh / 65);

    auto* dlg = new estilo::Dialogo(app->janela());
    dialogo = dlg;
    dlg->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The name used before goes first, in the screen's colours; each button as wide as its text.
    const comum::pergunta::Botoes b = comum::pergunta::montar(
        dlg, {.nome = QStringLiteral("dlg_nome_parecido"),
              .largura = std::max(460, sw / 3),
              .altura = std::max(220, sh / 4),
              .sw = sw,
              .sh = sh,
              .margens = QMargins(24, 24, 24, 24),
              .titulo = {.traduzido = base::i18n::tq("identificacao.nome_parecido_msg",
                                                     {{"nome_anterior", nome_anterior}, {"nome_novo", nome_novo}}),
                         .fonte = font_sz,
                         .quebra = true,
                         .estica = 1},
              .folga = 8,
              .fonte_botao = font_sz,
              .altura_botao = std::max(36, sh / 24),
              .raio_botao = 6,
              .entre_botoes = 10,
              .lados_botao = 10,
              .cor_desativado = cor::texto_apagado,
              .sim_primeiro = true,
              .mao = true,
              .nao = {.cor = cor::botao,
                      .hover = cor::botao_hover,
                      .nome = "btn_usar_novo",
                      .traduzido = base::i18n::tq("identificacao.continuar_com_btn", {{"nome", _trunc(nome_novo)}}),
                      .cor_texto = cor::texto_forte},
              .sim = {.cor = _cor_glow.c_str(),
                      .hover = _cor_hover.c_str(),
                      .nome = "btn_usar_anterior",
                      .traduzido = base::i18n::tq("identificacao.usar_nome_btn", {{"nome", _trunc(nome_anterior)}}),
                      .negrito = true,
                      .cor_texto = cor::texto_sobre_claro}});
    dlg->setWindowModality(Qt::ApplicationModal);
    btn_usar_anterior = b.sim;
    btn_usar_novo = b.nao;

    QPointer<TelaIdentificacao> eu(this);
    dlg->ao_fechar = [eu]() {
        if (eu) eu->_fechar_dialogo();
    };
    // Escape puts the question aside as the close box does: back to the entry.
    dlg->escape_fecha = true;
    // Both names are captured by value, since the references belong to the caller and are gone
    // when a button is clicked.
    connect(btn_usar_anterior, &QPushButton::clicked, this, [this, nome_anterior]() {
        _fechar_dialogo();
        _usar_nome(nome_anterior);
    });
    connect(btn_usar_novo, &QPushButton::clicked, this, [this, nome_novo]() {
        // Must come before _prosseguir: it enables Continue, which _prosseguir then disables for
        // the wait. The other way round the button would be live while the history loads.
        _fechar_dialogo();
        _prosseguir(nome_novo);
    });
    QPointer<QDialog> pd(dlg);
    // The timer needs the event loop, so it fires after the show() below, when the window can be
    // activated and take the focus.
    comum::utils::after(dlg, 50, [pd]() {
        if (!pd) return;
        pd->activateWindow();
        pd->raise();
        pd->setFocus(Qt::OtherFocusReason);
    });
    dlg->show();
}

// Stores the name locally and in the app before looking at the history, so a failed or slow
// listing does not lose it.
void TelaIdentificacao::_prosseguir(const std::string& nome)
{
    nomes::_registrar_nome_local(nome, _ambiente);
    app->definir_nome_ficticio(nome);
    _btn_continuar->setEnabled(false);
    _btn_continuar->setText(QStringLiteral("..."));
    // With the service off there is nothing to list: the history is set to the text "desativado"
    // instead of a list or null, and no worker is started.
    if (!servicos_.ativo_local()) {
        app->definir_historico_sujeito("desativado");
        app->navegar("selecao", Json::object());
        return;
    }
    // Shared by the worker and the polling chain. Whichever ends last frees it, so a listing that
    // finishes after the screen has gone still has a place to write.
    auto r = std::make_shared<Resultado>();
    std::string instituicao;
    // The institution stays empty when the app has no link object or the link holds no such text.
    if (const auto v = app->vinculo(); v && v->is_object()) instituicao = texto_de(*v, "instituicao", "");
    auto listar = servicos_.listar;
    const std::string ambiente = _ambiente;
    // Captures copies and not `this`, because the screen can be destroyed while the listing runs.
    servicos_.lancar([r, listar, instituicao, ambiente, nome]() {
        nlohmann::json valor;
        try {
            valor = nlohmann::json(listar(instituicao, ambiente, nome, DIAS_HISTORICO, LIMITE_HISTORICO));
        } catch (...) {
            // A failed listing is delivered as null, which ends the wait at once instead of
            // letting it run to its limit, and no exception leaves the worker.
            valor = nullptr;
        }
        // Taken after the listing is done, so the interface thread is not held up by it when it
        // polls.
        std::lock_guard<std::mutex> g(r->m);
        r->slot = std::move(valor);
        r->evento = true;
    });
    _aguardar(r, RODADAS_ESPERA);
}

// Looks once, then schedules itself again with one round less. Starting from 3 it checks at 3, 2,
// 1 and 0, that is, it gives up after three periods. The interface thread keeps handling events
// between the checks.
void TelaIdentificacao::_aguardar(std::shared_ptr<Resultado> r, int restante)
{
    bool pronto = false;
    nlohmann::json valor;
    {
        std::lock_guard<std::mutex> g(r->m);
        pronto = r->evento;
        // When the rounds run out before delivery the slot is still null, so a timeout and a
        // failed listing reach the app as the same value.
        if (pronto || restante <= 0) valor = r->slot;
    }
    if (pronto || restante <= 0) {
        // The slot is a plain json and the app takes the ordered kind, so the value goes through
        // text. A null becomes "null" and is read back as null.
        app->definir_historico_sujeito(Json::parse(valor.dump()));
        app->navegar("selecao", Json::object());
        return;
    }
    // Owned by the screen: leaving it cancels the chain.
    QPointer<TelaIdentificacao> eu(this);
    comum::utils::after(this, PERIODO_ESPERA_MS, [eu, r, restante]() {
        if (eu) eu->_aguardar(r, restante - 1);
    });
}

}  // namespace veltramond::telas::identificacao

#include "moc_tela_identificacao.cpp"
