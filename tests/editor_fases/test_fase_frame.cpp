// The phase form: what it shows for a record and the record it collects
// back (what the editor stores for the phase).

#include <numeric>
#include <sstream>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QWheelEvent>

#include "fases_teste.h"
#include "suporte/como_pessoa.h"
#include "editor_falso.h"
#include "telas/editor/fase_frame.h"
#include "fases/registro.h"
#include "base/i18n.h"

namespace ed = veltramond::telas::editor;
namespace gl = veltramond::telas::galerias;
using json = nlohmann::ordered_json;
using vt_teste::figura;

namespace {

std::string pasta() { return gl::PASTA_FIGURAS().string(); }

// Owns the editor and the form built on it. The editor is declared first, so it is destroyed last
// and the form's pointer to it stays valid for the form's whole life. The index counts from 1:
// index 2 is the record at fases[1].
struct Forma {
    vt_teste::EditorFalso editor;
    std::unique_ptr<ed::FaseFrame> f;
    explicit Forma(const json& dados, int indice = 1, json fases = json::array())
    {
        // The phase list is filled before the form exists, so that the constructor already finds
        // the neighbouring phases.
        editor.fases = std::move(fases);
        f = std::make_unique<ed::FaseFrame>(nullptr, indice, dados, &editor);
        editor.forma = f.get();
    }
    // The form on screen, as a person sees it, before it is pressed.
    void mostrar() const
    {
        f->resize(1200, 900);
        // A failed ASSERT only leaves this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(vt_teste::mostrar(f.get()));
    }
    // Searches the fields now on the form, so a test asks again after a schedule change instead of
    // keeping the pointer. Gives null when the current schedule has no field with that key.
    QLineEdit* param(const std::string& chave) const
    {
        for (const auto& [k, e] : ver(f).params_entradas())
            if (k == chave) return e;
        return nullptr;
    }
    // Picks by position, as the menu does. The schedule must be one of the menu's values;
    // otherwise the index is one past the last.
    void escolher_esquema(const std::string& e) const
    {
        const auto& v = f->opt_esquema->valores();
        f->opt_esquema->escolher(static_cast<int>(std::find(v.begin(), v.end(), e) - v.begin()));
    }
};

// A full record as the editor writes it (keys 1 to 15).
json registro(const std::string& esquema, json params, json extra = json::object())
{
    json r = {{"esquema", esquema},
              {"n_segundos", 90},
              {"x_segundos", 0},
              {"criterio_reforcos", "30"},
              {"criterio_tempo_min", "7"},
              {"figura_alvo", "Sorteada"},
              {"figura_fixa", ""},
              {"pasta_figuras", pasta()},
              {"estimulos", json::array()},
              {"num_figuras", 0},
              {"posicoes_estimulos",
               json::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr})},
              {"modo_posicao", "Sorteada"},
              {"params", std::move(params)},
              {"tipo_entre_fases", "Só texto"},
              {"texto_entre_fases", "Muito bem!"}};
    // Overrides keep their key's place, because assigning to an existing key of an ordered_json
    // does not move it; a new key would go to the end. The place matters, since comparing two
    // ordered_json objects also compares the order of their keys.
    for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
    return r;
}

}  // namespace

// Opening a stored phase and collecting it untouched gives the same record.
TEST(FaseFrame, RegistroIdaEVolta)
{
    // The second picture lies in a sub-folder, while figura_fixa names it as plain b.png: the
    // fixed picture is stored by file name, the stimuli by path.
    const auto A = figura("a.png"), B = figura("sub/b.png");
    json pos_fixa = json::array({nullptr, nullptr, A, nullptr, nullptr, nullptr, B, nullptr, nullptr});
    // The cases include values a form might be tempted to tidy up: " 12 " must keep its spaces, an
    // empty amplitude must stay empty, and LAG must keep its fixed target picture although that
    // section is hidden for it. The EXT records have an empty criterio_reforcos because the form
    // collects none for that schedule.
    const std::vector<json> casos = {
        registro("CRF", json::object()),
        registro("FR", {{"fr_valor", " 12 "}}, {{"criterio_reforcos", ""}, {"criterio_tempo_min", ""}}),
        registro("VR", {{"vr_media", "4"}, {"vr_lista", "2,4,6"}, {"vr_amplitude", ""}}),
        registro("VI", {{"vi_media", "5"}, {"vi_lista", "3,4,5,6,7"}, {"vi_amplitude", "2"}},
                 {{"figura_alvo", "Fixa"},
                  {"figura_fixa", "b.png"},
                  {"estimulos", {A, B}},
                  {"num_figuras", 2},
                  {"posicoes_estimulos", pos_fixa},
                  {"modo_posicao", "Fixa"}}),
        registro("FI", {{"fi_segundos", "8"}}),
        registro("FT", {{"ft_segundos", "6"}}),
        registro("VT", {{"vt_media", "9"}, {"vt_lista", "8,10"}, {"vt_amplitude", "1"}}),
        registro("DRL", {{"drl_segundos", "3"}}),
        registro("DRH", {{"drh_janela", "4"}, {"drh_respostas", "3"}}),
        registro("LAG", {{"lag_n", "6"}},
                 {{"figura_alvo", "Fixa"},
                  {"figura_fixa", "a.png"},
                  {"estimulos", {A}},
                  {"num_figuras", 1},
                  {"posicoes_estimulos", {A, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}}}),
        registro("EXT", {{"ext_inatividade", ""}}, {{"criterio_reforcos", ""}}),
        registro("EXT", {{"ext_inatividade", "10"}}, {{"criterio_reforcos", ""}}),
    };
    for (const auto& r : casos) {
        // Opened as phase 2, with an empty record before it, so that the form offers what it
        // offers to a phase with a predecessor.
        Forma t(r, 2, json::array({json::object(), r}));
        EXPECT_EQ(t.f->coletar(), r) << r.dump();
    }
    // A form built in parts and read before its last part: the parts not yet
    // built are built first, never read as their defaults.
    for (const auto& r : casos)
        for (std::size_t feitas = 0; feitas < ed::FaseFrame::N_ETAPAS; ++feitas) {
            // Tries every unfinished state, from no part built to all but the last. The editor is
            // declared before the form here too, for the same lifetime reason as in Forma.
            vt_teste::EditorFalso editor;
            editor.fases = json::array({json::object(), r});
            ed::FaseFrame f(nullptr, 2, r, &editor, ed::FaseFrame::Montagem::por_etapas);
            editor.forma = &f;
            for (std::size_t k = 0; k < feitas; ++k) f.montar_etapa();
            EXPECT_FALSE(f.montada());
            // Collecting has to build the remaining parts itself, which the montada checks before
            // and after this line confirm.
            EXPECT_EQ(f.coletar(), r) << feitas << " parts built: " << r.dump();
            EXPECT_TRUE(f.montada());
        }
}

TEST(FaseFrame, FaseNovaAbreComOsPadroes)
{
    Forma t(veltramond::fases::fase_nova());
    const json r = t.f->coletar();
    EXPECT_EQ(r["esquema"], "CRF");
    EXPECT_EQ(r["n_segundos"], 10);
    EXPECT_EQ(r["x_segundos"], 3);
    EXPECT_EQ(r["criterio_reforcos"], "25");
    EXPECT_EQ(r["criterio_tempo_min"], "5");
    EXPECT_EQ(r["figura_alvo"], "Sorteada");
    EXPECT_EQ(r["modo_posicao"], "Sorteada");
    EXPECT_EQ(r["params"], json::object());
    EXPECT_EQ(r["tipo_entre_fases"], "Sem texto");
    EXPECT_EQ(r["texto_entre_fases"], "");
    EXPECT_FALSE(r.contains("reforco_condicionado"));  // the editor completes it
    EXPECT_EQ(t.f->entry_n_min->text(), QStringLiteral("0"));
    EXPECT_EQ(t.f->entry_n_seg->text(), QStringLiteral("10"));
    // The first phase has nothing to copy from, so the button is not created and its pointer is
    // null.
    EXPECT_FALSE(t.f->btn_copiar_anterior);
    // A first phase gets two target choices in a narrow menu; FiguraAlvoFixaSegueAsFiguras expects
    // three choices and a width of 220 for a second phase.
    EXPECT_EQ(t.f->opt_figura_alvo->chaves().size(), 2u);
    EXPECT_EQ(t.f->opt_figura_alvo->width(), 140);
}

// The total is minutes * 60 + seconds, with an empty field counting as 0 and spaces around a
// number ignored. Text that is not a whole number makes the total 0 rather than dropping one
// field: "2" with "5.5" gives 0, not 120. A negative part is simply added, so -1 min and 90 s give
// 30.
TEST(FaseFrame, TemposEmMinutosESegundos)
{
    struct Caso {
        const char *min, *seg;
        int esperado;
    };
    Forma t(json::object());
    for (const Caso c : {Caso{"2", "", 120}, Caso{"2", "5.5", 0}, Caso{"", "", 0}, Caso{" 1 ", "30", 90},
                         Caso{"1", "x", 0}, Caso{"-1", "90", 30}}) {
        t.f->entry_n_min->setText(QString::fromUtf8(c.min));
        t.f->entry_n_seg->setText(QString::fromUtf8(c.seg));
        t.f->entry_x_min->setText(QString::fromUtf8(c.min));
        t.f->entry_x_seg->setText(QString::fromUtf8(c.seg));
        const json r = t.f->coletar();
        EXPECT_EQ(r["n_segundos"], c.esperado) << c.min << "|" << c.seg;
        EXPECT_EQ(r["x_segundos"], c.esperado) << c.min << "|" << c.seg;
    }
}

TEST(FaseFrame, CriterioDeReforcos)
{
    {
        // A stored empty text means no criterion, which shows as the box ticked and the field
        // empty and disabled.
        Forma t(json{{"criterio_reforcos", ""}});
        EXPECT_TRUE(t.f->var_sem_crit_ref->isChecked());
        EXPECT_FALSE(t.f->entry_criterio_ref->isEnabled());
        EXPECT_TRUE(t.f->entry_criterio_ref->text().isEmpty());
        t.f->var_sem_crit_ref->setChecked(false);
        EXPECT_TRUE(t.f->entry_criterio_ref->isEnabled());
        // Unticking only enables the field. It is still empty, so the phase still has no criterion
        // until something is typed.
        EXPECT_EQ(t.f->coletar()["criterio_reforcos"], "");
    }
    {
        // A number is accepted as well as a text.
        Forma t(json{{"criterio_reforcos", 30}});
        EXPECT_EQ(t.f->entry_criterio_ref->text(), QStringLiteral("30"));
        t.f->var_sem_crit_ref->setChecked(true);
        EXPECT_EQ(t.f->coletar()["criterio_reforcos"], "");  // box on wins over the text
    }
    {
        // Null counts as not stored and brings the proposed 25, unlike the empty text above, which
        // is a choice of its own.
        Forma t(json{{"criterio_reforcos", nullptr}});
        EXPECT_EQ(t.f->entry_criterio_ref->text(), QStringLiteral("25"));
        EXPECT_FALSE(t.f->var_sem_crit_ref->isChecked());
    }
}

TEST(FaseFrame, TrocaDeEsquemaAjustaOFormulario)
{
    Forma t(registro("FR", {{"fr_valor", "7"}}));
    t.param("fr_valor")->setText(QStringLiteral("10"));
    t.escolher_esquema("FR");  // the schedule already shown: nothing typed is lost
    EXPECT_EQ(t.param("fr_valor")->text(), QStringLiteral("10"));
    EXPECT_TRUE(t.editor.esquemas_rc.empty());
    t.escolher_esquema("EXT");
    // The form is never shown in this test, so isVisible would be false for every widget; isHidden
    // tells whether the section itself was hidden.
    EXPECT_TRUE(ver(t.f).col_ref()->isHidden());
    EXPECT_TRUE(ver(t.f).sec_figura_alvo()->isHidden());
    // Typed while the criterion's column is hidden: EXT collects an empty criterion, yet the text
    // stays in the field and comes back as 40 once FR is chosen again.
    t.f->entry_criterio_ref->setText(QStringLiteral("40"));
    json r = t.f->coletar();
    EXPECT_EQ(r["criterio_reforcos"], "");
    // Only the new schedule's parameter is collected, at its proposed value, since the record
    // opened here holds nothing for EXT.
    EXPECT_EQ(r["params"], (json{{"ext_inatividade", "2"}}));

    t.escolher_esquema("LAG");
    EXPECT_FALSE(ver(t.f).col_ref()->isHidden());
    EXPECT_TRUE(ver(t.f).sec_figura_alvo()->isHidden());
    EXPECT_EQ(t.f->coletar()["params"], (json{{"lag_n", "1"}}));

    // Back to FR: the stored value, not what was typed; the criterion is back before the time column.
    t.escolher_esquema("FR");
    EXPECT_FALSE(ver(t.f).sec_figura_alvo()->isHidden());
    EXPECT_EQ(t.param("fr_valor")->text(), QStringLiteral("7"));
    r = t.f->coletar();
    EXPECT_EQ(r["criterio_reforcos"], "40");
    EXPECT_EQ(r["params"], (json{{"fr_valor", "7"}}));
    // Three changes, three notices. Choosing FR while it was already shown added none.
    EXPECT_EQ(t.editor.esquemas_rc, (std::vector<std::string>{"EXT", "LAG", "FR"}));

    // A phase changed to VR stores only VR's parameters, at their proposed values.
    t.escolher_esquema("VR");
    EXPECT_EQ(t.f->coletar()["params"], (json{{"vr_media", "3"}, {"vr_lista", "1,2,3,4,5"}, {"vr_amplitude", "2"}}));
}

TEST(FaseFrame, InatividadeEMenusDeEscolha)
{
    // None of these texts is a choice of the menu, so each opens as no limit, with the box ticked
    // and the menu disabled at 2. Unticking the box then makes that 2 the collected value.
    for (const char* guardado : {"", "15", "abc"}) {
        Forma t(registro("EXT", {{"ext_inatividade", guardado}}));
        ASSERT_TRUE(ver(t.f).chk_sem_inatividade());
        EXPECT_TRUE(ver(t.f).chk_sem_inatividade()->isChecked()) << guardado;
        EXPECT_FALSE(ver(t.f).opt_param_menu()->isEnabled());
        EXPECT_EQ(ver(t.f).opt_param_menu()->get(), "2");
        ver(t.f).chk_sem_inatividade()->setChecked(false);
        EXPECT_TRUE(ver(t.f).opt_param_menu()->isEnabled());
        EXPECT_EQ(t.f->coletar()["params"]["ext_inatividade"], "2");
    }
    // A value outside the menu falls back to the first proposal, 1. The match is exact: " 3" with
    // its space is not taken as 3.
    for (const json& guardado : {json("9"), json(" 3"), json(nullptr)}) {
        Forma t(registro("LAG", {{"lag_n", guardado}}));
        EXPECT_EQ(t.f->coletar()["params"]["lag_n"], "1") << guardado.dump();
    }
    // A stored empty text shows an empty field, not the proposed value.
    Forma vazio(registro("FR", {{"fr_valor", ""}}));
    EXPECT_TRUE(vazio.param("fr_valor")->text().isEmpty());
    // A missing key, unlike an empty text, brings the proposed value.
    Forma sem(registro("FR", json::object()));
    EXPECT_EQ(sem.param("fr_valor")->text(), QStringLiteral("3"));
}

TEST(FaseFrame, GeradorDeValores)
{
    // Neither the mean nor the amplitude is usable, so the generator must work from 5 and 2:
    // values from 3 to 7 whose mean is exactly 5.
    Forma t(registro("VI", {{"vi_media", "abc"}, {"vi_lista", ""}, {"vi_amplitude", ""}}));
    ASSERT_NO_FATAL_FAILURE(t.mostrar());
    auto* gerar = vt_teste::achar(t.f.get(), "btn_gerar_valores");
    ASSERT_TRUE(gerar);
    // Repeated because one list could meet the limits by chance. A list such as 3,5,7,5 passes:
    // four values, all in range, with the sum 20 = 5 * 4.
    for (int rodada = 0; rodada < 20; ++rodada) {
        ASSERT_TRUE(vt_teste::premir(gerar));
        std::vector<int> v;
        std::stringstream ss(t.param("vi_lista")->text().toStdString());
        // stoi throws on an item that does not start with a number, so an empty or malformed item
        // also fails the test.
        for (std::string item; std::getline(ss, item, ',');) v.push_back(std::stoi(item));
        ASSERT_GE(v.size(), 4u);
        ASSERT_LE(v.size(), 7u);
        EXPECT_EQ(std::accumulate(v.begin(), v.end(), 0), 5 * static_cast<int>(v.size()));
        for (int x : v) {
            EXPECT_GE(x, 3);
            EXPECT_LE(x, 7);
        }
    }
}

TEST(FaseFrame, CopiaAsFigurasDaFaseAnterior)
{
    const auto A = figura("a.png"), B = figura("b.png"), C = figura("c.png");
    json f1 = registro("CRF", json::object(), {{"estimulos", {A}}});
    json f2 = registro("CRF", json::object(), {{"estimulos", {C, B}}});
    json pos = json::array({nullptr, nullptr, nullptr, nullptr, A, nullptr, nullptr, nullptr, nullptr});
    // As phase 3, the form must copy from fases[1], with C and B, and not from the first phase,
    // which holds A.
    Forma t(registro("CRF", json::object(),
                     {{"estimulos", {A}}, {"posicoes_estimulos", pos}, {"modo_posicao", "Fixa"}}),
            3, json::array({f1, f2, json::object()}));
    ASSERT_NO_FATAL_FAILURE(t.mostrar());
    ASSERT_TRUE(vt_teste::premir(t.f.get(), "btn_copiar_anterior"));
    json r = t.f->coletar();
    EXPECT_EQ(r["estimulos"], (json{C, B}));
    // The copied pictures take the cells from the first one on, in their order, instead of the old
    // layout with A in cell 4; the position mode is left as it was.
    EXPECT_EQ(r["posicoes_estimulos"][0], C);
    EXPECT_EQ(r["posicoes_estimulos"][1], B);
    EXPECT_EQ(r["modo_posicao"], "Fixa");

    // Changed after the form was built: the button reads the previous phase when it is pressed. An
    // empty previous phase empties the grid rather than leaving the pictures in place.
    t.editor.fases[1]["estimulos"] = json::array();
    ASSERT_TRUE(vt_teste::premir(t.f.get(), "btn_copiar_anterior"));
    EXPECT_EQ(t.f->coletar()["estimulos"], json::array());
}

TEST(FaseFrame, FiguraAlvoFixaSegueAsFiguras)
{
    const auto A = figura("a.png"), B = figura("b.png");
    Forma t(registro("CRF", json::object(), {{"figura_alvo", "Fixa"}, {"figura_fixa", ""}}), 2,
            json::array({json::object(), json::object()}));
    EXPECT_EQ(t.f->opt_figura_alvo->chaves().size(), 3u);
    EXPECT_EQ(t.f->opt_figura_alvo->width(), 220);
    // With no pictures to choose from, the menu shows a dash and the thumbnail takes no width.
    EXPECT_EQ(t.f->var_figura_fixa->get(), "\u2014");
    EXPECT_EQ(ver(t.f).lbl_thumb_fixa()->width(), 0);

    // Pictures arrive: the menu switches to the first name.
    t.f->mini_grade->ao_confirmar({A, B});
    EXPECT_EQ(t.f->var_figura_fixa->get(), "a.png");
    ver(t.f).opt_figura_fixa()->escolher(1);
    EXPECT_EQ(t.f->var_figura_fixa->get(), "b.png");
    EXPECT_EQ(ver(t.f).lbl_thumb_fixa()->width(), ver(t.f).ts() + 4);
    // The fixed picture is removed from the grid: the first remaining one.
    ASSERT_NO_FATAL_FAILURE(t.mostrar());
    // Cells count from 0, so this right click removes B, the fixed picture at that moment. The
    // form must be on screen for the press.
    ASSERT_TRUE(vt_teste::premir(vt_teste::achar(t.f->mini_grade, "celula_grade_1"), {}, Qt::RightButton));
    EXPECT_EQ(t.f->var_figura_fixa->get(), "a.png");
    const json r = t.f->coletar();
    EXPECT_EQ(r["figura_fixa"], "a.png");

    // A stored path in figura_fixa is stored back as the bare file name.
    Forma p(registro("CRF", json::object(),
                     {{"figura_alvo", "Fixa"}, {"figura_fixa", "../../b.png"}, {"estimulos", {A, B}}}));
    EXPECT_EQ(p.f->coletar()["figura_fixa"], "b.png");
}

TEST(FaseFrame, AjudaAbreEFecha)
{
    Forma t(json::object());
    ASSERT_NO_FATAL_FAILURE(t.mostrar());
    auto* ajuda = vt_teste::achar(t.f.get(), "ajuda_n_segundos");
    ASSERT_TRUE(ajuda);
    // Counts the labels that are visible and carry the help text, searching anew each time so that
    // a label created by the first press is found. The text comes from the translations, so the
    // check does not depend on the language.
    auto visiveis = [&] {
        int n = 0;
        for (auto* l : t.f->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == veltramond::base::i18n::tq("ajuda.n_segundos")) ++n;
        return n;
    };
    EXPECT_EQ(visiveis(), 0);
    ASSERT_TRUE(vt_teste::premir(ajuda));
    EXPECT_EQ(visiveis(), 1);
    ASSERT_TRUE(vt_teste::premir(ajuda));
    EXPECT_EQ(visiveis(), 0);
}

// Scrolling the form with the pointer over a menu must not change the phase.
TEST(FaseFrame, RodaSobreMenuNaoMudaEscolha)
{
    Forma t(registro("FR", {{"fr_valor", "7"}}, {{"figura_alvo", "Fixa"}}), 2,
            json::array({json::object(), json::object()}));
    t.f->show();
    const json antes = t.f->coletar();
    for (QWidget* menu : std::vector<QWidget*>{t.f->opt_esquema, t.f->opt_figura_alvo}) {
        // One wheel notch is 120, so this sends a notch each way and then two at once. Both
        // directions are needed, since a menu standing at one end of its list could not move
        // further that way.
        for (int delta : {-120, 120, -240}) {
            QWheelEvent ev(QPointF(10, 10), menu->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(menu, &ev);
        }
    }
    EXPECT_EQ(t.f->coletar(), antes);
    // Catches a schedule that changed and changed back, which the comparison of records alone
    // would miss.
    EXPECT_TRUE(t.editor.esquemas_rc.empty());
}

// The menus' popup lists get their dark look and list font when first
// opened, not while the form is built; the keys that change a choice in
// place work before that.
TEST(FaseFrame, ListasDosMenusArrumadasAoAbrir)
{
    const auto fases = json::array({json::object(), json::object()});
    // Two forms are needed to reach all four menus: the parameter menu belongs to LAG, and the
    // fixed picture's menu needs the target section, which LAG hides.
    Forma lag(registro("LAG", {{"lag_n", "2"}}), 2, fases);
    Forma fixa(registro("FR", {{"fr_valor", "7"}}, {{"figura_alvo", "Fixa"}}), 2, fases);
    lag.f->show();
    fixa.f->show();
    // The list font is four pixels above the label font, but at least 14: a label font of 20 gives
    // 24, one of 9 gives 14.
    const int maior = std::max(14, lag.editor.medidas().font_label + 4);
    // Menu, the list's pixel size.
    const std::vector<std::pair<QComboBox*, int>> menus{{ver(lag.f).opt_param_menu(), maior},
                                                        {fixa.f->opt_esquema, maior},
                                                        {fixa.f->opt_figura_alvo, maior},
                                                        {ver(fixa.f).opt_figura_fixa(),
                                                         ver(fixa.f).opt_figura_fixa()->font().pixelSize()}};
    for (const auto& [m, tam] : menus) {
        ASSERT_TRUE(m && m->isVisible());
        EXPECT_TRUE(m->view()->styleSheet().isEmpty()) << m->metaObject()->className();
    }
    // A key that moves the choice picks as a click in the list would.
    QKeyEvent baixo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Sent before any popup opens, to show that the key works on a list not yet styled. It goes to
    // the FR form, so the parameter menu of the LAG form in menus is not affected by the schedule
    // change.
    QCoreApplication::sendEvent(fixa.f->opt_esquema, &baixo);
    EXPECT_NE(fixa.f->var_esquema->get(), "FR");
    EXPECT_EQ(fixa.editor.esquemas_rc.size(), 1u);
    for (const auto& [m, tam] : menus) {
        m->showPopup();
        EXPECT_TRUE(m->view()->isVisible());
        EXPECT_EQ(m->view()->font().pixelSize(), tam) << m->metaObject()->className();
        EXPECT_TRUE(m->view()->styleSheet().contains(QStringLiteral("#2b2b2b")));
        m->hidePopup();
    }
}
