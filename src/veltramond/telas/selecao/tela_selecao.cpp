/*
 * Builds the screen where an experiment is picked and started. The constructor groups the history
 * by experiment, sorts the list, and makes one card per experiment plus the foot buttons. A press
 * on a card, outside its excluded labels, goes to _selecionar, which stores the choice and enables
 * the start button for _iniciar. A repeating poll lights the card under the pointer and shares
 * _hover_active with _selecionar, so that both agree on a card's state. The download label of a
 * card is disarmed while baixar_resultados has it, and armed again if the dialog is closed without
 * a choice.
 */
#include "telas/selecao/tela_selecao.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

#include "base/json_entrada.h"
#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "dados/historico.h"
#include "base/tempo_iso.h"
#include "base/cores.h"
#include "dados/csv_sessao.h"
#include "base/i18n.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/utils.h"
#include "telas/comum/estilo.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/toque_unico.h"
#include "telas/comum/app_telas.h"
#include "telas/selecao/cliques.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::selecao {

namespace {

using comum::estilo::css;
using comum::estilo::qs;

// Lenient read of a text field: a non-object, a missing key or a value that is not text, null
// included, gives `padrao` instead of throwing.
std::string texto_de(const JsonSel& s, const char* k, const std::string& padrao)
{
    if (!s.is_object()) return padrao;
    auto it = s.find(k);
    if (it == s.end() || !it->is_string()) return padrao;
    return it->get<std::string>();
}

using comum::estilo::rotulo;

// The instant in the machine's time zone, or nullopt when the text cannot be read as one. At three
// hours behind UTC, 12:00 with a closing Z comes out as 09:00.
std::optional<QDateTime> local_de(const std::string& iso)
{
    std::string s = iso;
    if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) s = s.substr(0, s.size() - 1) + "+00:00";
    const auto inst = base::tempo_iso::ler(s);
    if (!inst) return std::nullopt;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(inst->time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toLocalTime();
}

// The style sheet selects cards by this name. A bare QFrame rule would also reach the labels
// inside, since QLabel is a QFrame, and draw a border around each.
const char* const NOME_CARD = "itemSelecao";

}  // namespace

// ---- module functions ----

std::string _formatar_data(const std::string& iso)
{
    if (auto dt = local_de(iso))
        return dt->toString(QStringLiteral("dd/MM/yyyy")).toStdString() + " \xc3\xa0s " +
               dt->toString(QStringLiteral("HH'h'mm")).toStdString();
    // Unreadable text is still shown, cut to ten characters, the length of a yyyy-mm-dd date;
    // shorter text stays whole.
    return iso.size() > 10 ? iso.substr(0, 10) : iso;
}

std::string _formatar_data_curta(const std::string& iso)
{
    if (auto dt = local_de(iso)) return dt->toString(QStringLiteral("dd/MM")).toStdString();
    return "\xe2\x80\x94";
}

std::string _exp_slug(const JsonSel& exp) { return dados::csv_sessao::slug_experimento(exp); }

std::string nome_mostrado(const JsonSel& exp, const std::string& sem_nome)
{
    // A filled "nome_exibido" wins. Once the key "nome" exists its value is used, even when that
    // gives an empty text; `sem_nome` is only for a record without that key.
    const std::string ex = texto_de(exp, "nome_exibido", "");
    if (!ex.empty()) return ex;
    if (exp.is_object() && exp.contains("nome")) return texto_de(exp, "nome", "");
    return sem_nome;
}

std::string texto_duracao(const JsonSel& exp)
{
    // With 30 minutes and the flag false the text is "30 min"; with the flag true or absent the
    // same text gets a sign in front. A missing total counts as 0, which shows as "0 min" when the
    // flag is false and as a lone sign when it is not.
    long long n = 0;
    bool indefinido = true;
    if (exp.is_object()) {
        auto it = exp.find("tempo_total_min");
        // A total of minutes: a fraction loses it, past 64 bits it stays at the end of the range.
        namespace je = base::json_entrada;
        if (it != exp.end())
            n = je::inteiro(*it, {.fora = je::ForaDaFaixa::saturar, .fracao = je::Fracao::truncar}).value_or(0);
        auto jt = exp.find("tempo_total_indefinido");
        if (jt != exp.end() && jt->is_boolean()) indefinido = jt->get<bool>();
    }
    if (!indefinido) return std::to_string(n) + " min";
    if (n > 0) return "\xe2\x89\xa5 " + std::to_string(n) + " min";
    return "\xe2\x80\x94";
}

// Records keep their order within each group, and ordenar relies on it by reading only the first.
// Those without a name gather under the empty key; a history that is not an array gives an empty
// map.
std::map<std::string, std::vector<JsonSel>> agrupar_historico(const JsonSel& historico)
{
    std::map<std::string, std::vector<JsonSel>> r;
    if (!historico.is_array()) return r;
    for (const auto& reg : historico) r[texto_de(reg, "experimento_nome", "")].push_back(reg);
    return r;
}

// Experiments without sessions come first, by shown name without regard to case; those already run
// follow, by the start text of their first record, ascending. The pair compares its number before
// its text, so the two groups never mix.
std::vector<JsonSel> ordenar(const JsonSel& lista, const std::map<std::string, std::vector<JsonSel>>& hist_por_exp)
{
    struct Item {
        std::pair<int, std::string> chave;
        JsonSel exp;
    };
    std::vector<Item> itens;
    if (lista.is_array()) {
        for (const auto& exp : lista) {
            // Only an explicit false hides an experiment; a missing or non-boolean "disponivel"
            // leaves it listed.
            if (exp.is_object() && exp.contains("disponivel") && exp["disponivel"].is_boolean() &&
                !exp["disponivel"].get<bool>())
                continue;
            auto it = hist_por_exp.find(texto_de(exp, "nome", ""));
            std::pair<int, std::string> chave;
            if (it == hist_por_exp.end() || it->second.empty()) {
                chave = {0, QString::fromUtf8(nome_mostrado(exp, "").c_str()).toLower().toStdString()};
            } else {
                // ISO times of one format and offset sort as text in time order; a missing one is
                // empty and leads its group.
                chave = {1, texto_de(it->second.front(), "iniciado_em", "")};
            }
            itens.push_back({chave, exp});
        }
    }
    std::stable_sort(itens.begin(), itens.end(), [](const Item& a, const Item& b) { return a.chave < b.chave; });
    std::vector<JsonSel> r;
    for (auto& i : itens) r.push_back(std::move(i.exp));
    return r;
}

LinhaHistorico linha_historico(const JsonSel* h)
{
    // The order of the tests matters: the text "desativado" is told apart before everything else
    // that is not an array counts as offline, and the empty array is ruled out before element 0 is
    // read.
    if (h && h->is_string() && h->get<std::string>() == "desativado")
        return {base::i18n::t("selecao.historico_desativado"), cor::texto_desativado};
    if (!h || !h->is_array()) return {base::i18n::t("selecao.historico_offline"), cor::texto_desativado};
    if (h->empty()) return {base::i18n::t("selecao.primeira_sessao"), cor::ouro};
    return {base::i18n::t("selecao.ultima_sessao", {{"data", _formatar_data(texto_de((*h)[0], "iniciado_em", ""))}}),
            cor::texto_mudo};
}

// A failure of any kind keeps the analyser closed: a missing file, bad JSON, a missing key, or a
// value other than the boolean true, so 1 or "true" do not open it. email_permitido takes the
// opposite default.
bool analisador_liberado_em(const std::string& caminho)
{
    try {
        std::ifstream f(caminho, std::ios::binary);
        if (!f) return false;
        const auto j = base::json_entrada::ler<nlohmann::json>(
            std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
        if (!j.is_object()) return false;
        auto it = j.find("analisador_liberado_alunos");
        return it != j.end() && it->is_boolean() && it->get<bool>();
    } catch (...) {
        return false;
    }
}

// Values fill the struct by position, so their order must follow its fields. Each is a share of
// the screen with a floor: at a height of 1080 the first is 28, while at 720 the quotient 18 gives
// way to 20.
Medidas medidas(int sw, int sh)
{
    return {std::max(20, sh / 38), std::max(12, sh / 72), std::max(14, sh / 60), std::max(11, sh / 80),
            std::max(14, sh / 55), std::max(44, sh / 20), std::max(180, sh / 6), std::max(10, sh / 45),
            std::max(40, sw / 6),  std::max(20, sw / 40), std::max(12, sh / 60)};
}

// ---- the screen ----

std::function<std::vector<nlohmann::json>(const std::string&, const std::string&, const std::string&)>
    TelaSelecao::listar_csvs_fn = [](const std::string& i, const std::string& s, const std::string& p) {
        // Replaceable, and called from background work, so whatever is put here must not touch
        // widgets. It is copied at each use, so a change reaches only the checks and downloads
        // started afterwards.
        return dados::historico::listar_csvs(i, s, p);
    };
std::function<void(comum::AppTelas*)> TelaSelecao::abrir_analisador_fn;

TelaSelecao::TelaSelecao(comum::AppTelas* app_, const nlohmann::ordered_json& /*kwargs*/) : QFrame(app_), app(app_)
{
    setObjectName(QStringLiteral("TelaSelecao"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QFrame#TelaSelecao{background:%1;}").arg(css(cor::fundo_janela)));
    const auto [sw, sh] = comum::utils::dims_uteis(app);
    const selecao::Medidas m = selecao::medidas(sw, sh);

    const std::string perfil = app->perfil("aluno");
    // Has to come before the list is built: gerenciador::listar below is given the environment
    // read back from the app.
    app->definir_ambiente(perfil == "aluno" ? "aula" : "pesquisa");

    posicao_ponteiro = [] { return QCursor::pos(); };
    // The poll, the card presses and the Escape binding hold the screen through this pointer,
    // which turns them into no-ops once the screen is gone.
    QPointer<TelaSelecao> eu(this);
    comum::utils::agendar_repetido(
        this, 80,
        [eu] {
            if (eu) eu->_poll_hover();
        },
        200);
    installEventFilter(this);

    // Three shapes are told apart: no value, the text "desativado", or an array of sessions. The
    // first two group to an empty map, so every experiment is then treated as not yet run.
    const std::optional<JsonSel> hist = app->historico_sujeito();
    _hist_desativado = hist && hist->is_string() && hist->get<std::string>() == "desativado";
    const auto hist_por_exp = selecao::agrupar_historico(hist ? *hist : JsonSel());

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    const std::string nome = app->nome_ficticio();
    if (!nome.empty()) {
        lay->addSpacing(sh / 30);
        lbl_ola = rotulo(this, base::i18n::tq("selecao.ola", {{"nome", nome}}), m.font_titulo, cor::texto, true);
        lbl_ola->setAlignment(Qt::AlignHCenter);
        lay->addWidget(lbl_ola);
        lay->addSpacing(2);
        const auto linha = selecao::linha_historico(hist ? &*hist : nullptr);
        lbl_historico = rotulo(this, qs(linha.texto), m.font_sub, linha.cor, false);
        lbl_historico->setAlignment(Qt::AlignHCenter);
        lay->addWidget(lbl_historico);
        lay->addSpacing(std::max(4, sh / 120));
    } else {
        lay->addSpacing(sh / 30);
    }
    auto* titulo = rotulo(this, base::i18n::tq("selecao.titulo"), m.font_titulo, cor::texto, true);
    titulo->setAlignment(Qt::AlignHCenter);
    lay->addWidget(titulo);
    lay->addSpacing(sh / 40);

    auto* lista_frame = new QWidget(this);
    lista_frame->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* ll = new QVBoxLayout(lista_frame);
    ll->setContentsMargins(m.pad_lista, 0, m.pad_lista, 0);
    lay->addWidget(lista_frame, 1);

    const auto exps = selecao::ordenar(dados::gerenciador::listar(app->ambiente("aula")).registros(), hist_por_exp);
    if (exps.empty()) {
        lbl_vazio = rotulo(lista_frame, base::i18n::tq("selecao.vazio"), m.font_label, cor::texto_apagado, false);
        lbl_vazio->setAlignment(Qt::AlignCenter);
        ll->addWidget(lbl_vazio, 1, Qt::AlignCenter);
    } else {
        auto* rolagem = new comum::utils::CTkScrollRapido(lista_frame, css(cor::fundo_painel));
        // Appended to the scroll area's own sheet, since setStyleSheet replaces the whole text and
        // would drop the rules it was built with.
        rolagem->setStyleSheet(
            rolagem->styleSheet() +
            QStringLiteral("QScrollArea{border-radius:10px;}"
                           "QScrollBar:vertical{width:%1px;background:transparent;}"
                           "QScrollBar::handle:vertical{background:%2;border-radius:%3px;min-height:20px;}"
                           "QScrollBar::handle:vertical:hover{background:%4;}"
                           "QScrollBar::add-line,QScrollBar::sub-line{height:0px;}")
                .arg(m.scroll_w)
                .arg(css(cor::botao_claro))
                .arg(m.scroll_w / 2)
                .arg(css(cor::fundo_claro_hover)));
        // Wheel events arrive at the viewport first, and the area is watched as well. The filter
        // only notes them, so scrolling goes on as usual.
        rolagem->installEventFilter(this);
        rolagem->viewport()->installEventFilter(this);
        ll->addWidget(rolagem, 1);
        const JsonSel vinculo = app->vinculo().value_or(JsonSel());
        const std::string inst = texto_de(vinculo, "instituicao", "");
        for (const auto& exp : exps) {
            // Matched by "nome", not by the shown name, because the history is grouped under
            // "experimento_nome".
            auto it = hist_por_exp.find(texto_de(exp, "nome", ""));
            _criar_item(rolagem->conteudo(), exp, it == hist_por_exp.end() ? std::vector<JsonSel>{} : it->second, inst,
                        m.font_label, m.font_ajuda, m.font_sub);
        }
        if (auto* cl = qobject_cast<QVBoxLayout*>(rolagem->conteudo()->layout())) cl->addStretch(1);
    }

    auto* rodape = new QFrame(this);
    rodape->setObjectName(QStringLiteral("rodape"));
    rodape->setStyleSheet(
        QStringLiteral("QFrame#rodape{background:%1;border-radius:0px;}").arg(css(cor::fundo_recuado)));
    auto* hr = new QHBoxLayout(rodape);
    hr->setContentsMargins(0, m.pad_botao_y, 0, m.pad_botao_y);
    hr->setSpacing(0);
    auto botao = [&](const QString& texto, bool negrito, const char* fundo, const char* hover, const char* cor_texto) {
        auto* b = new QPushButton(texto, rodape);
        QFont f = b->font();
        f.setPixelSize(m.font_botao);
        f.setBold(negrito);
        b->setFont(f);
        b->setFixedSize(m.btn_width, m.btn_height);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:%4px;}"
                                        "QPushButton:hover{background:%2;}")
                             .arg(css(fundo), css(hover), css(cor_texto))
                             .arg(m.btn_height / 4));
        return b;
    };
    btn_voltar = botao(base::i18n::tq("comum.voltar"), false, cor::botao, cor::botao_hover, cor::texto_sobre_cor);
    btn_voltar->setObjectName(QStringLiteral("btn_voltar"));
    connect(btn_voltar, &QPushButton::clicked, this, [this] { _voltar(); });
    hr->addSpacing(m.pad_botao_x);
    hr->addWidget(btn_voltar);
    hr->addSpacing(m.pad_botao_x);
    if (_analisador_liberado()) {
        btn_analisador =
            botao(base::i18n::tq("selecao.analisador_btn"), false, cor::marca, cor::marca_noite, cor::texto_sobre_cor);
        btn_analisador->setObjectName(QStringLiteral("btn_analisador"));
        connect(btn_analisador, &QPushButton::clicked, this, [this] { _abrir_analisador(); });
        hr->addSpacing(m.pad_botao_x);
        hr->addWidget(btn_analisador);
        hr->addSpacing(m.pad_botao_x);
    }
    hr->addStretch(1);
    btn_iniciar =
        botao(base::i18n::tq("selecao.iniciar"), true, cor::botao_claro, cor::botao_discreto_hover, cor::texto_mudo);
    btn_iniciar->setObjectName(QStringLiteral("btn_iniciar"));
    // Nothing is chosen yet; _selecionar enables the button and gives it its active colours.
    btn_iniciar->setEnabled(false);
    connect(btn_iniciar, &QPushButton::clicked, this, [this] { _iniciar(); });
    for (auto* b : {btn_voltar, btn_iniciar}) comum::toque_unico::proteger(b);
    hr->addSpacing(m.pad_botao_x);
    hr->addWidget(btn_iniciar);
    hr->addSpacing(m.pad_botao_x);
    lay->addWidget(rodape);

    app->bind_escape([eu] {
        if (eu) eu->_voltar();
    });
}

TelaSelecao::~TelaSelecao() = default;

bool TelaSelecao::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::Wheel) _on_scroll();
    return QFrame::eventFilter(obj, ev);
}

// Forgetting one coordinate is enough for the next poll to see a move: a scroll slides cards under
// a pointer that stays put, and the light must follow.
void TelaSelecao::_on_scroll() { _last_x.reset(); }

void TelaSelecao::pintar_card(QFrame* card, const char* fundo, const char* borda)
{
    card->setProperty("fundo", QString::fromUtf8(fundo));
    card->setProperty("borda", QString::fromUtf8(borda));
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:8px;}")
                            .arg(QString::fromUtf8(NOME_CARD), css(fundo), css(borda)));
}

void TelaSelecao::_poll_hover()
{
    // One card at most is lit. Cards are checked in list order, the first that contains the
    // pointer wins, and those after it are put out if they were lit. A card is repainted only when
    // its state changes, not at each poll.
    const QPoint p = posicao_ponteiro();
    const int mx = p.x(), my = p.y();
    const bool moveu = !_last_x || !_last_y || *_last_x != mx || *_last_y != my;
    _last_x = mx;
    _last_y = my;
    bool achou = false;
    for (const auto& hc : _hover_cards) {
        try {
            QFrame* card = hc.card;
            if (!card) continue;
            const bool era = _hover_active.count(card) ? _hover_active[card] : false;
            const bool selecionado = card == _card_selecionado.data();
            // A card already covers the pointer: later ones need no geometry, only their light
            // removed. The chosen card returns to its chosen colours, another to its own resting
            // border.
            if (achou) {
                if (era) {
                    _hover_active[card] = false;
                    pintar_card(card, selecionado ? cor::selecionado : cor::fundo_elevado,
                                selecionado ? cor::seguir : hc.repouso);
                }
                continue;
            }
            // With a still pointer, unlit cards are skipped, but a lit one is checked again in
            // case it moved away.
            if (!moveu && !era) continue;
            auto g = _card_geo.find(card);
            if (g == _card_geo.end()) {
                // Before the layout has run a card has no real size. Caching it then would keep a
                // wrong area, so the card waits for a later poll.
                if (card->width() <= 1) continue;
                g = _card_geo.emplace(card, std::make_pair(card->width(), card->height())).first;
            }
            // The size comes from the cache, but the position is asked anew since scrolling
            // changes it. Both edges count as inside: a card at x = 100 and 300 wide takes 100 to
            // 400.
            const QPoint c = card->mapToGlobal(QPoint(0, 0));
            const bool dentro = c.x() <= mx && mx <= c.x() + g->second.first && c.y() <= my &&
                                my <= c.y() + g->second.second;
            if (dentro) achou = true;
            if (dentro != era) {
                _hover_active[card] = dentro;
                // A chosen card keeps its background under the pointer and changes only its
                // border, so the choice stays visible.
                if (selecionado)
                    pintar_card(card, cor::selecionado, dentro ? cor::selecionado_borda : cor::seguir);
                else
                    pintar_card(card, cor::fundo_elevado, dentro ? hc.hover : hc.repouso);
            }
        } catch (...) {
        }
    }
}

// One session run as a chip: done or not, and the day it started.
static QLabel* chip_de_ocorrencia(QWidget* pai, const JsonSel& sess, int font_ajuda)
{
    const bool ok = sess.is_object() && sess.contains("concluido") && sess["concluido"].is_boolean() &&
                    sess["concluido"].get<bool>();
    const std::string texto = std::string(" ") + (ok ? "\xe2\x9c\x93" : "\xe2\x97\x8b") + " " +
                              _formatar_data_curta(texto_de(sess, "iniciado_em", "")) + " ";
    auto* l = new QLabel(qs(texto), pai);
    l->setObjectName(QStringLiteral("chip"));
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(font_ajuda);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:4px;")
                         .arg(qs(base::cores::cor(ok ? "OK" : "INATIVO")), css(cor::botao_discreto)));
    return l;
}

// The order of the steps matters: labels with presses of their own are collected first, and
// _bind_rec comes after the rows exist, since it only reaches widgets that are in the card at that
// moment.
void TelaSelecao::_criar_item(QWidget* parent, const JsonSel& exp, const std::vector<JsonSel>& sessoes_exp,
                              const std::string& inst, int font_label, int font_ajuda, int font_sub)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QString::fromUtf8(NOME_CARD));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setCursor(Qt::PointingHandCursor);
    pintar_card(card, cor::fundo_elevado, cor::borda_suave);
    if (auto* pl = parent->layout()) {
        auto* bl = qobject_cast<QBoxLayout*>(pl);
        // The gaps between cards belong to this envelope, so they are neither painted nor counted
        // as hover.
        auto* envelope = new QWidget(parent);
        envelope->setStyleSheet(QStringLiteral("background:transparent;"));
        auto* el = new QVBoxLayout(envelope);
        el->setContentsMargins(8, 5, 8, 5);
        el->addWidget(card);
        if (bl)
            bl->addWidget(envelope);
        else
            pl->addWidget(envelope);
    }
    _hover_cards.push_back({card, cor::fundo_item, cor::borda_sob_ponteiro});
    _hover_active[card] = false;

    auto* lc = new QVBoxLayout(card);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(0);

    auto* row_topo = new QWidget(card);
    row_topo->setObjectName(QStringLiteral("row_topo"));
    auto* ht = new QHBoxLayout(row_topo);
    ht->setContentsMargins(14, 10, 14, 2);
    ht->setSpacing(0);
    auto* lbl_nome = rotulo(row_topo, qs(selecao::nome_mostrado(exp, base::i18n::t("selecao.sem_nome"))), font_label,
                            cor::texto, true);
    lbl_nome->setObjectName(QStringLiteral("lbl_nome"));
    ht->addWidget(lbl_nome, 1, Qt::AlignLeft);
    auto* lbl_dl = new QLabel(base::i18n::tq("selecao.baixar_csv"), row_topo);
    lbl_dl->setObjectName(QStringLiteral("lbl_dl"));
    lbl_dl->setTextFormat(Qt::PlainText);
    {
        QFont f = lbl_dl->font();
        f.setPixelSize(font_sub);
        f.setBold(true);
        lbl_dl->setFont(f);
    }
    lbl_dl->setStyleSheet(estilo_lbl_dl(css(cor::destaque)));
    lbl_dl->setCursor(Qt::PointingHandCursor);
    // Hidden until there is something to download: past sessions in the history, or files found by
    // the background check.
    lbl_dl->hide();
    ht->addSpacing(8);
    ht->addWidget(lbl_dl, 0, Qt::AlignRight);
    lc->addWidget(row_topo);

    const std::string nome_part = app->nome_ficticio();
    const std::string slug = _exp_slug(exp);
    QPointer<TelaSelecao> eu(this);
    _armar_download(lbl_dl, exp, inst, nome_part, slug);
    if (!sessoes_exp.empty())
        lbl_dl->show();
    else
        _checar_csv_disponivel(lbl_dl, inst, nome_part, slug);

    auto* lbl_dur = rotulo(card, qs(selecao::texto_duracao(exp)), font_ajuda, cor::texto_mudo, false);
    lbl_dur->setObjectName(QStringLiteral("lbl_duracao"));
    auto* wd = new QWidget(card);
    auto* hd = new QHBoxLayout(wd);
    // The bottom margin is 10 when this is the card's last row and 4 when the row of sessions
    // follows.
    hd->setContentsMargins(14, 0, 14, sessoes_exp.empty() ? 10 : 4);
    lbl_dur->setParent(wd);
    hd->addWidget(lbl_dur, 0, Qt::AlignLeft);
    hd->addStretch(1);
    lc->addWidget(wd);

    CartaoItem item{card, lc, font_ajuda, {lbl_dl}};
    if (!sessoes_exp.empty()) _item_ocorrencias(item, sessoes_exp);

    _bind_rec(
        card,
        [eu, exp, card] {
            if (eu) eu->_selecionar(exp, card);
        },
        item.excluir);
    _botoes_itens.emplace_back(exp, card);
}

// The card's row of the sessions already run: the first three as chips, the
// rest behind "see more", built when first opened.
void TelaSelecao::_item_ocorrencias(CartaoItem& c, const std::vector<JsonSel>& sessoes_exp)
{
    auto* frame_ind = new QWidget(c.card);
    frame_ind->setObjectName(QStringLiteral("frame_ind"));
    auto* hi = new QHBoxLayout(frame_ind);
    hi->setContentsMargins(14, 0, 14, 8);
    hi->setSpacing(0);
    hi->addWidget(rotulo(frame_ind, base::i18n::tq("selecao.realizado_em"), c.font_ajuda, cor::texto_mudo, false));
    hi->addSpacing(6);
    for (std::size_t i = 0; i < sessoes_exp.size() && i < 3; ++i) {
        hi->addWidget(chip_de_ocorrencia(frame_ind, sessoes_exp[i], c.font_ajuda));
        hi->addSpacing(4);
    }
    // With five sessions, three chips are shown and n is 2; with three or fewer there is no label
    // and no second row.
    if (sessoes_exp.size() > 3) {
        const int n = static_cast<int>(sessoes_exp.size() - 3);
        auto* frame_extra = new QWidget(c.card);
        frame_extra->setObjectName(QStringLiteral("frame_extra"));
        auto* he = new QHBoxLayout(frame_extra);
        he->setContentsMargins(14, 0, 14, 8);
        he->setSpacing(0);
        frame_extra->hide();
        auto* lbl_mais = rotulo(frame_ind, base::i18n::tq("selecao.ver_mais_ocorrencias", {{"n", n}}), c.font_ajuda,
                                cor::dica, false);
        lbl_mais->setObjectName(QStringLiteral("_lbl_mais"));
        lbl_mais->setCursor(Qt::PointingHandCursor);
        hi->addSpacing(4);
        hi->addWidget(lbl_mais);
        // Left out of the card's binding, so opening the list does not also select the experiment.
        c.excluir.push_back(lbl_mais);
        // Shared, because the lambda is const and could not change a plain captured flag.
        auto preenchido = std::make_shared<bool>(false);
        const std::vector<JsonSel> extras(sessoes_exp.begin() + 3, sessoes_exp.end());
        QPointer<QWidget> pe(frame_extra);
        ao_clicar(lbl_mais, [pe, lbl_mais, preenchido, extras, n, he, px = c.font_ajuda] {
            if (!pe) return;
            if (pe->isVisibleTo(pe->parentWidget())) {
                pe->hide();
                lbl_mais->setText(base::i18n::tq("selecao.ver_mais_ocorrencias", {{"n", n}}));
                return;
            }
            if (!*preenchido) {
                *preenchido = true;
                // These chips come after _bind_rec and have no filter of their own. A plain label
                // ignores presses, which pass to frame_extra, whose filter selects the card.
                for (const auto& sess : extras) {
                    he->addWidget(chip_de_ocorrencia(pe, sess, px));
                    he->addSpacing(4);
                }
                he->addStretch(1);
            }
            pe->show();
            lbl_mais->setText(base::i18n::tq("selecao.ocultar_ocorrencias"));
        });
        hi->addStretch(1);
        c.lc->addWidget(frame_ind);
        c.lc->addWidget(frame_extra);
    } else {
        hi->addStretch(1);
        c.lc->addWidget(frame_ind);
    }
}

void TelaSelecao::_checar_csv_disponivel(QLabel* lbl, const std::string& inst, const std::string& sujeito,
                                         const std::string& slug)
{
    // With the history switched off no listing is asked for, and the label stays hidden.
    if (_hist_desativado) return;
    QPointer<QLabel> alvo(lbl);
    auto listar = listar_csvs_fn;
    comum::em_fundo(
        lbl, "csv_disponivel",
        [listar, inst, sujeito, slug] {
            try {
                const auto lista = listar(inst, sujeito, slug + "_");
                // The prefix also matches a longer slug ("A_" finds "A_B_…"): keep whole-name matches only.
                return std::any_of(lista.begin(), lista.end(), [&](const nlohmann::json& o) {
                    return o.is_object() && o.contains("name") && o["name"].is_string() &&
                           dados::csv_sessao::nome_pertence(o["name"].get<std::string>(), slug);
                });
            } catch (...) {
                // A listing that fails counts as no files: the label stays hidden and no error is
                // shown.
                return false;
            }
        },
        [alvo](bool tem) {
            if (tem) alvo->show();
        });
}

// ---- download of earlier results ----

void TelaSelecao::_armar_download(QLabel* lbl, const JsonSel& exp, const std::string& inst,
                                  const std::string& nome_part, const std::string& slug)
{
    if (!lbl) return;
    QPointer<TelaSelecao> eu(this);
    // armar_clique replaces the action on the label's existing filter, so arming again after a
    // cancelled dialog does not make one press count twice.
    armar_clique(lbl, [eu, exp, lbl, inst, nome_part, slug] {
        if (eu) eu->_baixar_csv(exp, lbl, inst, nome_part, slug);
    });
}

void TelaSelecao::_baixar_csv(const JsonSel& exp, QLabel* lbl, const std::string& inst, const std::string& sujeito,
                              const std::string& slug)
{
    if (!lbl) return;
    // Disarmed first, so that further presses cannot start a second download. The references given
    // here stay valid: they belong to the copy of the action that the click filter is running.
    desarmar_clique(lbl);
    QPointer<TelaSelecao> eu(this);
    QPointer<QLabel> pl(lbl);
    // Called only when the dialog is closed without a choice; after a choice, or a direct save,
    // the label stays disarmed.
    auto rearmar = [eu, pl, exp, inst, sujeito, slug] {
        if (eu && pl) eu->_armar_download(pl, exp, inst, sujeito, slug);
    };
    if (QDialog* dlg = baixar_resultados(app, lbl, {exp, inst, sujeito, slug}, listar_csvs_fn, rearmar))
        dialogo_download = dlg;
}

void TelaSelecao::_bind_rec(QWidget* widget, std::function<void()> callback, const std::vector<QWidget*>& exclude)
{
    // An excluded widget is skipped with everything inside it. Each widget reached gets its own
    // filter, which takes the press, so one press runs the callback once and does not climb to the
    // parents' filters.
    if (!widget || std::find(exclude.begin(), exclude.end(), widget) != exclude.end()) return;
    ao_clicar(widget, callback);
    for (QObject* o : widget->children())
        if (auto* w = qobject_cast<QWidget*>(o)) _bind_rec(w, callback, exclude);
}

void TelaSelecao::_selecionar(const JsonSel& exp, QFrame* card)
{
    _experimento_selecionado = exp;
    _card_selecionado = card;
    // Every card goes back to rest and its hover flag is cleared to match what was painted, the
    // new choice included. The next poll that sees a move lights the card under the pointer again.
    for (auto& [e, c] : _botoes_itens) {
        if (!c) continue;
        pintar_card(c, cor::fundo_elevado, cor::borda_suave);
        _hover_active[c.data()] = false;
    }
    pintar_card(card, cor::selecionado, cor::seguir);
    const int raio = btn_iniciar->height() / 4;
    btn_iniciar->setEnabled(true);
    btn_iniciar->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:%3px;}"
                             "QPushButton:hover{background:%2;}")
            .arg(css(cor::sucesso), css(cor::sucesso_escuro))
            .arg(raio));
}

void TelaSelecao::_iniciar()
{
    if (!_experimento_selecionado) return;
    // The choice is handed to the app before leaving, so it is there when the next screen is asked
    // for.
    app->escolher_experimento(*_experimento_selecionado, false, "selecao");
    app->navegar("instrucoes");
}

void TelaSelecao::_voltar() { app->navegar("identificacao"); }

const std::vector<TelaSelecao::Item>& TelaSelecao::itens() const { return _botoes_itens; }

const std::optional<JsonSel>& TelaSelecao::escolhido() const { return _experimento_selecionado; }

bool TelaSelecao::_analisador_liberado()
{
    return selecao::analisador_liberado_em(base::config_store::caminho_config().string());
}

void TelaSelecao::_abrir_analisador()
{
    if (abrir_analisador_fn) abrir_analisador_fn(app);
}

}  // namespace veltramond::telas::selecao

#include "moc_tela_selecao.cpp"
