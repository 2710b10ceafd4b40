// The Experiments screen's widgets, built in the order they stack.
#include "telas/experimentos/tela_experimentos.h"

#include <algorithm>
#include <string>
#include <utility>

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/i18n.h"
#include "instituicao/responsavel_cache.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/experimentos/tela_experimentos_interno.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::experimentos {

using base::i18n::t;
using base::i18n::tq;
using comum::estilo::hex;
using interno::q;

// Sizes here and in the other builders come from _sh by integer division, with a floor so text
// stays readable on small values: with _sh at 1080 the title is 27 px and the top margin 36, while
// at 600 the division gives 15 and the floor of 18 wins.
void TelaExperimentos::_montar_cabecalho(QVBoxLayout* raiz)
{
    const int sh = _sh;
    auto* cab = new QHBoxLayout();
    cab->setContentsMargins(40, sh / 30, 40, 0);
    // Only the exact value "aula" picks the class title; every other value of ambiente falls to
    // the research one.
    lbl_titulo = new QLabel(tq(ambiente == "aula" ? "experimentos.titulo_aula" : "experimentos.titulo_pesquisa"), this);
    QFont ft = lbl_titulo->font();
    ft.setPixelSize(std::max(18, sh / 40));
    ft.setBold(true);
    lbl_titulo->setFont(ft);
    lbl_titulo->setStyleSheet(QStringLiteral("color:%1;").arg(css(cor::texto)));
    cab->addWidget(lbl_titulo);
    cab->addStretch(1);
    raiz->addLayout(cab);
}

void TelaExperimentos::_agendar_aviso_sync()
{
    const std::string perfil = app->perfil();
    // Profiles other than these two leave here, before a timer is started.
    if (perfil != "professor" && perfil != "pesquisador") return;
    // The callback runs 700 ms later, when the screen may already be gone. The QPointer turns null
    // in that case, and the check at the top of the callback ends it before eu->app is read.
    QPointer<TelaExperimentos> eu(this);
    comum::utils::after(this, 700, [eu, perfil] {
        if (!eu) return;
        // The notice is an extra: if it throws, the exception stops here and does not travel up
        // into the event loop.
        try {
            if (aviso_sync_fn) aviso_sync_fn(eu->app, perfil);
        } catch (...) {
        }
    });
}

void TelaExperimentos::_montar_banner_responsavel(QVBoxLayout* raiz)
{
    // For anyone else nothing is created, so _lbl_resp and _btn_pendencias are not set by this
    // method and other code has to allow for that.
    if (!_eh_responsavel) return;
    const int sh = _sh;
    // Local cache only: building the screen never waits on the network.
    std::string nome_resp;
    try {
        // A missing record, one that is not an object, a name that is not text or an exception all
        // end the same way: nome_resp stays empty and the banner shows its text without a name.
        const auto info = instituicao::responsavel_cache::info_responsavel(true);
        if (info && info->is_object() && info->contains("nome") && (*info)["nome"].is_string())
            nome_resp = (*info)["nome"].get<std::string>();
    } catch (...) {
    }
    std::string texto_resp = t("experimentos.resp_banner");
    if (!nome_resp.empty()) texto_resp += " \u00B7 " + nome_resp;
    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("banner_resp"));
    // The #banner_resp selector keeps the gold background and the rounded corners on the frame
    // itself. It matches the object name set just above, so the two have to change together.
    banner->setStyleSheet(folha("#banner_resp{background:@ouro;border-radius:8px;}"));
    auto* lb = new QHBoxLayout(banner);
    lb->setContentsMargins(0, 0, 0, 0);
    auto* l1 = new QLabel(QStringLiteral("\U0001F513 ") + q(texto_resp), banner);
    _lbl_resp = l1;
    // The label carries a name read from stored data. Plain text makes Qt show characters such as
    // < as they are and not read them as markup.
    l1->setTextFormat(Qt::PlainText);
    QFont f1 = l1->font();
    f1.setPixelSize(std::max(13, sh / 60));
    f1.setBold(true);
    l1->setFont(f1);
    l1->setStyleSheet(folha("color:@marca;margin:8px 14px;"));
    auto* l2 = new QLabel(tq("experimentos.resp_banner_sub"), banner);
    QFont f2 = l2->font();
    f2.setPixelSize(std::max(11, sh / 72));
    l2->setFont(f2);
    l2->setStyleSheet(folha("color:@texto_sobre_ouro;margin:8px 14px 8px 0;"));
    lb->addWidget(l1);
    lb->addWidget(l2);
    lb->addStretch(1);
    _btn_pendencias = new QPushButton(tq("experimentos.pendencias_btn"), banner);
    _btn_pendencias->setObjectName(QStringLiteral("btn_pendencias"));
    // The height also sets the corner radius below: with _sh at 1080 it is 33, so hp / 4 gives a
    // radius of 8 px, and the width is 135.
    const int hp = std::max(28, sh / 32);
    _btn_pendencias->setFixedSize(std::max(120, sh / 8), hp);
    QFont fp = _btn_pendencias->font();
    fp.setPixelSize(std::max(11, sh / 70));
    fp.setBold(true);
    _btn_pendencias->setFont(fp);
    _btn_pendencias->setStyleSheet(folha("QPushButton{background:@vinho;color:@creme;border:none;border-radius:%1px;}"
                                         "QPushButton:hover{background:@vinho_escuro_pub;}")
                                       .arg(hp / 4));
    lb->addWidget(_btn_pendencias);
    lb->addSpacing(14);
    auto* wrap = new QHBoxLayout();
    wrap->setContentsMargins(40, 10, 40, 0);
    wrap->addWidget(banner);
    raiz->addLayout(wrap);
    connect(_btn_pendencias, &QPushButton::clicked, this, [this] { toggle_pendencias(); });
    // Asked for last, once the button exists, is in the layout and has its click connected.
    carregar_pendencias_contagem();
}

// Builds one hidden strip with a label, an optional packages button and a close button, and
// returns its frame. The label is handed back through lbl, so the caller's member points at it as
// soon as the call returns.
QFrame* TelaExperimentos::_banner_oculto(const QString& fundo, const QString& cor_txt, const QString& hover_x,
                                         QLabel*& lbl, bool com_pacotes)
{
    const int sh = _sh;
    auto* b = new QFrame(this);
    b->setFixedHeight(46);
    // This style has no selector, so Qt applies it to the children as well. That is why the close
    // button below sets its own transparent background.
    b->setStyleSheet(QStringLiteral("background:%1;").arg(fundo));
    auto* l = new QHBoxLayout(b);
    l->setContentsMargins(16, 0, 10, 0);
    lbl = new QLabel(b);
    lbl->setTextFormat(Qt::PlainText);
    QFont f = lbl->font();
    f.setPixelSize(std::max(12, sh / 65));
    lbl->setFont(f);
    lbl->setStyleSheet(QStringLiteral("color:%1;").arg(cor_txt));
    l->addWidget(lbl);
    l->addSpacing(8);
    // cor_txt serves the label, this button and the close cross alike, so one argument recolours
    // the text of the whole strip.
    if (com_pacotes) {
        auto* ver = comum::estilo::botao_liso(b, QStringLiteral("\U0001F4E6 ") + tq("pacotes.ver_pacotes"), 120, 30,
                                              css(cor::pacote), css(cor::pacote_escuro), std::max(12, sh / 65), false,
                                              cor_txt, 7);
        ver->setObjectName(QStringLiteral("ver_pacotes"));
        // 120 at least; wider where the translated text needs it.
        ver->setMinimumWidth(120);
        ver->setMaximumWidth(QWIDGETSIZE_MAX);
        connect(ver, &QPushButton::clicked, this, [this] { _abrir_dialog_pacotes(); });
        l->addWidget(ver);
    }
    l->addStretch(1);
    auto* fechar = new QPushButton(QStringLiteral("\u00D7"), b);
    fechar->setObjectName(QStringLiteral("fechar_banner"));
    fechar->setFixedSize(28, 28);
    fechar->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:none;font-size:14px;}"
                                         "QPushButton:hover{background:%2;}")
                              .arg(cor_txt, hover_x));
    // Closing only hides the strip. The frame and its label live on, so the same banner can be
    // filled and shown again.
    connect(fechar, &QPushButton::clicked, b, &QWidget::hide);
    l->addWidget(fechar);
    // An explicit hide keeps the strip out of sight when the screen itself is shown; without it Qt
    // would show it along with its parent.
    b->hide();
    return b;
}

void TelaExperimentos::_montar_banners_ocultos(QVBoxLayout* raiz)
{
    // Shown above the list by the package and sync sides.
    _banner_pacotes = _banner_oculto(css(cor::info_fundo), css(cor::info_palido), css(cor::pacote), _lbl_pacotes, true);
    // Passing false leaves out the packages button, so this strip has only its label and the close
    // cross.
    _banner_sync =
        _banner_oculto(css(cor::sync_fundo), css(cor::ok_palido), css(cor::sucesso_escuro), _lbl_sync, false);
    // Named for the tests, which find them so.
    _banner_pacotes->setObjectName(QStringLiteral("banner_pacotes"));
    _banner_sync->setObjectName(QStringLiteral("banner_sync"));
    _lbl_pacotes->setObjectName(QStringLiteral("lbl_pacotes"));
    _lbl_sync->setObjectName(QStringLiteral("lbl_sync"));
    raiz->addWidget(_banner_pacotes);
    raiz->addWidget(_banner_sync);
}

// Puts two views in one frame: the list, and a scroll area that starts hidden. A hidden widget
// takes no room in a layout, so the list gets the whole frame at first.
void TelaExperimentos::_montar_area_da_lista(QVBoxLayout* raiz)
{
    const int sh = _sh;
    auto* area_wrap = new QHBoxLayout();
    area_wrap->setContentsMargins(40, 12, 40, 0);
    _area = new QFrame(this);
    _area->setObjectName(QStringLiteral("area_lista"));
    _area->setStyleSheet(QStringLiteral("#area_lista{background:%1;border-radius:10px;}").arg(css(cor::fundo_lista)));
    auto* la = new QVBoxLayout(_area);
    la->setContentsMargins(3, 3, 3, 3);
    // _font_item, _font_botao and _btn_h are read here, so they must have their values before this
    // method runs.
    _lista = new _ListaExperimentos(_area, sh, _font_item, _font_botao, _btn_h);
    // Never narrower than 20 px; with _sh at 1080 it is 24.
    if (auto* sb = _lista->_vista()->verticalScrollBar()) sb->setFixedWidth(std::max(20, sh / 45));
    la->addWidget(_lista);
    scroll = new CTkScrollRapido(_area);
    scroll->hide();
    la->addWidget(scroll);
    area_wrap->addWidget(_area);
    // The stretch of 1 gives this area the height left over by the header, the banners and the
    // button bar, which are added without one.
    raiz->addLayout(area_wrap, 1);
}

// Creates the buttons first, names them next and lays them out last, so the order on screen is set
// by the addWidget calls and not by the order of creation. No click is connected here;
// _ligar_barra does that and has to run afterwards.
void TelaExperimentos::_montar_barra(QVBoxLayout* raiz)
{
    const int sh = _sh;
    const std::string perfil = app->perfil();
    _frame_btns = new QFrame(this);
    auto* lbtn = new QHBoxLayout(_frame_btns);
    lbtn->setContentsMargins(20, 12, 20, 20);
    lbtn->setSpacing(0);
    const QString g30 = css(cor::botao), g20 = css(cor::botao_hover);
    _btn_voltar = _botao_barra(tq("comum.voltar"), std::max(90, sh / 10), g30, g20);
    btn_lixeira = _botao_barra(tq("experimentos.lixeira_btn"), std::max(90, sh / 10), g30, g20);
    _btn_limpar_lixeira = _botao_barra(QStringLiteral("\U0001F5D1 ") + tq("experimentos.limpar_lixeira"),
                                       std::max(110, sh / 9), css(cor::perigo), css(cor::perigo_escuro));
    _btn_sync =
        _botao_barra(QStringLiteral("\U0001F504 ") + tq("experimentos.sincronizar"), std::max(110, sh / 9), g30, g20);
    _btn_senha = _botao_barra(tq("experimentos.alterar_senha"), std::max(125, sh / 8), g30, g20);
    // A researcher gets the Mini button and the others get settings, never both. The pointer not
    // assigned here must already be null, as the naming loop, the layout and _ligar_barra tell the
    // two cases apart by that.
    if (perfil == "pesquisador") {
        _btn_mini = _botao_barra(QStringLiteral("Veltramond Mini"), std::max(160, sh / 7), css(cor::marca),
                                 css(cor::marca_escura), true, 2);
    } else {
        _btn_cfg = _botao_barra(tq("experimentos.configuracoes"), std::max(125, sh / 8), g30, g20);
    }
    _btn_novo =
        _botao_barra(tq("experimentos.novo"), std::max(175, sh / 5), css(cor::seguir), css(cor::seguir_escuro), true);
    _btn_opcoes = _botao_barra(tq("experimentos.opcoes_btn"), std::max(110, sh / 9), g30, g20);
    // Lists both alternatives, so one entry is null; the loop below skips it.
    const std::pair<QPushButton*, const char*> nomes[] = {
        {_btn_voltar, "btn_voltar"}, {btn_lixeira, "btn_lixeira"}, {_btn_limpar_lixeira, "btn_limpar_lixeira"},
        {_btn_sync, "btn_sync"},     {_btn_senha, "btn_senha"},    {_btn_mini, "btn_mini"},
        {_btn_cfg, "btn_cfg"},       {_btn_novo, "btn_novo"},      {_btn_opcoes, "btn_opcoes"}};
    for (const auto& [botao, nome] : nomes)
        if (botao != nullptr) botao->setObjectName(QLatin1String(nome));
    lbtn->addWidget(_btn_voltar);
    lbtn->addSpacing(12);
    lbtn->addWidget(btn_lixeira);
    lbtn->addSpacing(8);
    lbtn->addWidget(_btn_limpar_lixeira);
    lbtn->addSpacing(12);
    lbtn->addWidget(_btn_sync);
    // The stretch takes the spare width and splits the bar: back, bin and sync stay at the left,
    // the rest at the right.
    lbtn->addStretch(1);
    lbtn->addWidget(_btn_opcoes);
    lbtn->addSpacing(12);
    lbtn->addWidget(_btn_novo);
    lbtn->addSpacing(12);
    // Whichever of the two was created takes this same place.
    lbtn->addWidget(_btn_cfg != nullptr ? _btn_cfg : _btn_mini);
    lbtn->addSpacing(8);
    lbtn->addWidget(_btn_senha);
    // Starts hidden. The spacings around it are items of their own and remain, so 20 px then
    // separate the bin button from the sync button.
    _btn_limpar_lixeira->hide();
    raiz->addWidget(_frame_btns);
}

// Call it after _montar_barra, since the buttons are used without a check except for the two that
// depend on the profile. With this as context object, Qt drops the connections when the screen is
// destroyed.
void TelaExperimentos::_ligar_barra()
{
    connect(_btn_voltar, &QPushButton::clicked, this, [this] { _voltar(); });
    connect(btn_lixeira, &QPushButton::clicked, this, [this] { _toggle_lixeira(); });
    connect(_btn_limpar_lixeira, &QPushButton::clicked, this, [this] { _confirmar_limpar_lixeira(); });
    // The editor gets an explicit null under "experimento", as there is no record to open.
    connect(_btn_novo, &QPushButton::clicked, this, [this] { app->navegar("editor", {{"experimento", nullptr}}); });
    if (_btn_cfg != nullptr) connect(_btn_cfg, &QPushButton::clicked, this, [this] { _configuracoes(); });
    if (_btn_mini != nullptr) connect(_btn_mini, &QPushButton::clicked, this, [this] { app->navegar("mini"); });
    connect(_btn_sync, &QPushButton::clicked, this, [this] { sync_manual(); });
    connect(_btn_opcoes, &QPushButton::clicked, this, [this] { _abrir_opcoes(); });
    connect(_btn_senha, &QPushButton::clicked, this, [this] { _alterar_senha(); });
}

}  // namespace veltramond::telas::experimentos
