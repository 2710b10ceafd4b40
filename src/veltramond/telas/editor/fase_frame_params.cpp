// The parameter fields of the phase form: one layout per schedule, the
// change of schedule, and the value-list generator button.

#include <random>

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "telas/editor/fase_frame.h"
#include "fases/catalogo.h"
#include "fases/valores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::editor {

namespace {

std::mt19937_64& gerador() {
    static std::mt19937_64 rng{std::random_device{}()};
    return rng;
}

bool nao_vazio(const json& v) {
    if (v.is_null()) return false;
    if (v.is_string()) return !v.get<std::string>().empty();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_boolean()) return v.get<bool>();
    return true;
}

std::vector<std::string> de_1_a(int n) {
    std::vector<std::string> r;
    for (int k = 1; k <= n; ++k) r.push_back(std::to_string(k));
    return r;
}

}  // namespace

void FaseFrame::_renderizar_params(const std::string& esquema) {
    const json armazenados =
        _dados.contains("params") && _dados["params"].is_object() ? _dados["params"] : json::object();
    auto* area = qobject_cast<QBoxLayout*>(_frame_params->layout());
    _esquema_mostrado = esquema;

    auto texto_inicial = [&](const std::string& chave, const std::string& proposto) {
        const json v = armazenados.contains(chave) ? armazenados[chave] : json(proposto);
        return nao_vazio(v) ? QString::fromStdString(fases::texto_de(v)) : QString();
    };
    auto celula_de = [&](QWidget* pai, const QString& label, const std::string& chave_ajuda, const std::string& chave,
                         const std::string& proposto, int largura, const QString& sufixo) {
        auto* cel = criar_transparente(pai);
        auto* v = new QVBoxLayout(cel);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        _label_com_ajuda(cel, label, chave_ajuda);
        v->addSpacing(3);
        auto* r = criar_transparente(cel);
        auto* h = new QHBoxLayout(r);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        auto* e = criar_entrada(r, largura, _font_label);
        e->setText(texto_inicial(chave, proposto));
        h->addWidget(e);
        if (!sufixo.isEmpty()) {
            h->addSpacing(6);
            h->addWidget(comum::estilo::rotulo(r, sufixo, _font_label, cor::texto_mudo, false));
        }
        h->addStretch(1);
        v->addWidget(r);
        _registrar_entrada(chave, e);
        return std::make_pair(cel, e);
    };
    auto entry_param = [&](const std::string& chave_ajuda, const QString& label, const std::string& chave,
                           const std::string& proposto, int largura = 120, const QString& sufixo = {}) {
        auto* col = criar_transparente(_frame_params);
        auto* v = new QVBoxLayout(col);
        v->setContentsMargins(0, 0, 12, 0);
        v->setSpacing(0);
        auto [cel, e] = celula_de(col, label, chave_ajuda, chave, proposto, largura, sufixo);
        v->addWidget(cel);
        area->addWidget(col, 0, Qt::AlignTop);
    };
    auto render_variavel = [&](const char* label_media, const std::string& chave_media, const std::string& media,
                               const std::string& chave_amp, const std::string& chave_lista, const std::string& lista,
                               int media_padrao) {
        auto* grade = criar_transparente(_frame_params);
        auto* g = new QGridLayout(grade);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(0);
        g->setVerticalSpacing(0);
        auto [c_media, e_media] = celula_de(grade, base::i18n::tq(label_media), chave_media, chave_media, media, 72, {});
        c_media->setContentsMargins(0, 0, 16, 6);
        g->addWidget(c_media, 0, 0, Qt::AlignBottom | Qt::AlignLeft);
        auto [c_lista, e_lista] =
            celula_de(grade, base::i18n::tq("editor.lista_param"), chave_lista, chave_lista, lista, 120, {});
        c_lista->setContentsMargins(0, 0, 0, 6);
        g->addWidget(c_lista, 0, 1, Qt::AlignBottom | Qt::AlignLeft);
        auto [c_amp, e_amp] = celula_de(grade, base::i18n::tq("editor.amplitude_param"), "amplitude", chave_amp, "2", 64, {});
        c_amp->setContentsMargins(0, 0, 16, 0);
        g->addWidget(c_amp, 1, 0, Qt::AlignTop | Qt::AlignLeft);
        auto* botao = criar_botao(grade, base::i18n::tq("editor.gerar_valores"), _font_ajuda, cor::ouro,
                                  cor::ouro_escuro, 6, cor::texto_sobre_claro);
        botao->setObjectName(QStringLiteral("btn_gerar_valores"));
        botao->setMinimumWidth(std::max(150, 13 * _font_ajuda));
        botao->setFixedHeight(28);
        QPointer<QLineEdit> alvo(e_lista);
        connect(botao, &QPushButton::clicked, this, [this, chave_media, chave_amp, media_padrao, alvo] {
            if (!alvo) return;
            _gerar_e_preencher(chave_media, chave_amp, media_padrao, alvo);
            emit alterado();
        });
        g->addWidget(botao, 1, 1, Qt::AlignBottom | Qt::AlignLeft);
        area->addWidget(grade, 0, Qt::AlignTop | Qt::AlignLeft);
        (void)e_media;
        (void)e_amp;
    };
    auto menu_param = [&](const char* label, const std::string& chave, int n, const std::string& inicial) {
        auto* col = criar_transparente(_frame_params);
        auto* v = new QVBoxLayout(col);
        v->setContentsMargins(0, 0, 12, 0);
        v->setSpacing(0);
        _label_com_ajuda(col, base::i18n::tq(label), chave);
        v->addSpacing(3);
        auto* var = new VarTexto(inicial, col);
        auto* menu = new MenuOpcoes(col, de_1_a(n), var, 100, _font_label, [this](const std::string&) { emit alterado(); });
        QFont fl = menu->font();
        fl.setPixelSize(std::max(14, _font_label + 4));
        menu->definir_fonte_lista(fl);
        v->addWidget(menu, 0, Qt::AlignLeft);
        area->addWidget(col, 0, Qt::AlignTop);
        _opt_param_menu = menu;
        return std::make_pair(col, menu);
    };

    if (esquema == "FR") {
        entry_param("fr_valor", base::i18n::tq("editor.fr_valor"), "fr_valor", "3");
    } else if (esquema == "FI") {
        entry_param("fi_segundos", base::i18n::tq("editor.fi_segundos"), "fi_segundos", "5");
    } else if (esquema == "FT") {
        entry_param("ft_segundos", base::i18n::tq("editor.ft_segundos"), "ft_segundos", "5");
    } else if (esquema == "DRL") {
        entry_param("drl_segundos", base::i18n::tq("editor.drl_segundos"), "drl_segundos", "4");
    } else if (esquema == "DRH") {
        entry_param("drh_janela", base::i18n::tq("editor.drh_janela"), "drh_janela", "4", 120, base::i18n::tq("editor.sufixo_segundos"));
        entry_param("drh_respostas", base::i18n::tq("editor.drh_respostas"), "drh_respostas", "3");
    } else if (esquema == "VR") {
        render_variavel("editor.vr_media", "vr_media", "3", "vr_amplitude", "vr_lista", "1,2,3,4,5",
                        fases::media_padrao_gerador("VR"));
    } else if (esquema == "VI") {
        render_variavel("editor.vi_media", "vi_media", "5", "vi_amplitude", "vi_lista", "3,4,5,6,7",
                        fases::media_padrao_gerador("VI"));
    } else if (esquema == "VT") {
        render_variavel("editor.vt_media", "vt_media", "5", "vt_amplitude", "vt_lista", "3,4,5,6,7",
                        fases::media_padrao_gerador("VT"));
    } else if (esquema == "LAG") {
        const json v = armazenados.contains("lag_n") ? armazenados["lag_n"] : json("1");
        std::string s = fases::texto_de(v);
        const auto escolhas = de_1_a(8);
        if (std::find(escolhas.begin(), escolhas.end(), s) == escolhas.end()) s = "1";
        auto [col, menu] = menu_param("editor.lag_n", "lag_n", 8, s);
        QPointer<MenuOpcoes> p(menu);
        _params_widgets.emplace_back("lag_n", [p] { return p ? p->get() : std::string(); });
        (void)col;
    } else if (esquema == "EXT") {
        const json v = armazenados.contains("ext_inatividade") ? armazenados["ext_inatividade"] : json("2");
        std::string s = fases::aparar(fases::texto_de(v));
        const auto escolhas = de_1_a(10);
        const bool sem = std::find(escolhas.begin(), escolhas.end(), s) == escolhas.end();
        if (sem) s = "2";
        auto [col, menu] = menu_param("editor.ext_inatividade", "ext_inatividade", 10, s);
        auto* caixa = criar_caixa(col, base::i18n::tq("editor.ext_sem_inatividade"), _font_ajuda);
        caixa->setChecked(sem);
        qobject_cast<QBoxLayout*>(col->layout())->addSpacing(6);
        qobject_cast<QBoxLayout*>(col->layout())->addWidget(caixa, 0, Qt::AlignLeft);
        _chk_sem_inatividade = caixa;
        QPointer<MenuOpcoes> pm(menu);
        auto _toggle_inativ = [pm, caixa] {
            if (pm) pm->setEnabled(!caixa->isChecked());
        };
        connect(caixa, &QCheckBox::toggled, this, [this, _toggle_inativ] {
            _toggle_inativ();
            emit alterado();
        });
        _toggle_inativ();
        QPointer<QCheckBox> pc(caixa);
        _params_widgets.emplace_back("ext_inatividade", [pm, pc] {
            return _ExtInativGetter{pm.data(), pc.data()}.get();
        });
    }
}

void FaseFrame::_ao_mudar_esquema(const std::string& esquema) {
    for (QWidget* w : _frame_params->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
    _params_widgets.clear();
    _params_entradas.clear();
    _opt_param_menu = nullptr;
    _chk_sem_inatividade = nullptr;
    _renderizar_params(esquema);
    _col_ref->setVisible(esquema != "EXT");
    if (_sec_figura_alvo) _sec_figura_alvo->setVisible(esquema != "LAG" && esquema != "EXT");
    if (_editor) _editor->rc_ao_mudar_esquema(esquema);
}

void FaseFrame::_gerar_e_preencher(const std::string& chave_media, const std::string& chave_amplitude,
                                   int default_media, QLineEdit* entry_lista) {
    auto texto_de_campo = [this](const std::string& chave) {
        for (const auto& [k, get] : _params_widgets)
            if (k == chave) return get();
        return std::string();
    };
    const std::string lista =
        fases::gerar_lista_dos_campos(texto_de_campo(chave_media), texto_de_campo(chave_amplitude), default_media, gerador());
    entry_lista->setText(QString::fromStdString(lista));
}

}  // namespace veltramond::telas::editor
