/*
 * Checks the messages the editor's validation gives for a list of phases, and their order. The
 * table-driven suite alters one valid phase and expects an exact list of messages; the later
 * suites cover rules that need several phases or real files, such as inherited targets and
 * pictures sharing a file name. Expected messages are built with the same translation function as
 * the real ones, so the tests depend on keys and fields, not on wording. The loaded language is
 * shared state: the fixtures load Portuguese, and the last test, which goes through three
 * languages, puts it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "suporte/pasta_temporaria.h"
#include "fases/validacao.h"
#include "base/i18n.h"

namespace fa = veltramond::fases;
namespace i18n = veltramond::base::i18n;
using json = fa::json;

namespace {

// Marks a key to be removed. Null cannot serve for this, because a key holding null is a case of
// its own: a null blank time is unreadable, while an absent display time is out of range.
const char* const REMOVER = "__remover__";

// Breaks none of the rules: the cycle of 10 + 3 = 13 seconds is far below the 5 minutes allowed,
// two pictures are counted and one sound is chosen. A message in a case therefore comes from its
// changes. Tests that alter it rely on the pictures a.jpg and c.jpg in "/f".
json fase_valida()
{
    return json::parse(R"({
      "esquema": "FR", "n_segundos": 10, "x_segundos": 3, "criterio_reforcos": "25",
      "criterio_tempo_min": "5", "figura_alvo": "Sorteada", "figura_fixa": "",
      "pasta_figuras": "/f", "estimulos": ["/f/a.jpg", "/f/c.jpg"], "num_figuras": 2,
      "posicoes_estimulos": ["/f/a.jpg", "/f/c.jpg", null, null, null, null, null, null, null],
      "modo_posicao": "Sorteada", "params": {"fr_valor": "3"},
      "tipo_entre_fases": "Sem texto", "texto_entre_fases": "",
      "reforco_condicionado": {"espiral": true, "som": true, "sons": [1], "brilho": true, "mais1": true}})");
}

// Takes the phase by value, so the caller's phase is left alone. Changes replace whole values and
// are not merged: giving "params" with lag_n drops fr_valor, which is why a case that changes the
// scheme also gives all the parameters it wants present.
json com(json fase, const json& mudancas)
{
    for (auto it = mudancas.begin(); it != mudancas.end(); ++it) {
        // The type is tested first because get<std::string> throws on numbers, null and objects,
        // which are frequent values here.
        if (it.value().is_string() && it.value().get<std::string>() == REMOVER)
            fase.erase(it.key());
        else
            fase[it.key()] = it.value();
    }
    return fase;
}

// An expected message kept as key and fields. textos() renders it inside the test body, after the
// suite's set-up has loaded Portuguese.
struct Msg {
    std::string chave;
    std::vector<i18n::Campo> campos;
};

std::vector<std::string> textos(const std::vector<Msg>& msgs)
{
    std::vector<std::string> r;
    for (const auto& m : msgs) r.push_back(i18n::t(m.chave, m.campos));
    return r;
}

// nome becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct CasoFase {
    const char* nome;
    const char* mudancas;  // keys set on a valid FR phase ("__remover__" drops the key)
    std::vector<Msg> esperado;
};

class ValidacaoDeUmaFase : public ::testing::TestWithParam<CasoFase> {
protected:
    // Runs once before the suite's first test. Each fixture loads the language itself so that its
    // tests also work when run alone.
    static void SetUpTestSuite() { i18n::carregar("pt"); }
};

TEST_P(ValidacaoDeUmaFase, Mensagens)
{
    const auto& c = GetParam();
    // The altered phase is alone in the list, so it is phase 1 in each message, and a target kept
    // from the previous phase has no source to find.
    const json fases = json::array({com(fase_valida(), json::parse(c.mudancas))});
    std::vector<std::string> erros;
    fa::_validar_fases(fases, erros);
    // Whole lists are compared, so an extra message or a different order fails too.
    EXPECT_EQ(erros, textos(c.esperado));
}

// Expected when a required parameter is empty or absent; the two are not told apart. The label is
// translated text placed inside the message, not a key.
Msg obrig(int n, const char* esq, const char* label_chave)
{
    return {"editor.erro_param_obrigatorio", {{"n", n}, {"esquema", esq}, {"label", i18n::t(label_chave)}}};
}
// Expected for a value that is present but is not a whole number above zero: "0", "-3", "abc",
// "2.5" and "1e3" are refused, while " 4 " passes because surrounding blanks are ignored.
Msg positivo(const char* esq, const char* label_chave)
{
    return {"editor.erro_param_positivo", {{"n", 1}, {"esquema", esq}, {"label", i18n::t(label_chave)}}};
}
// Empty pieces between commas are skipped, so "3,,5, 7," is a good list. Refused are "3;5", whose
// single piece is not a number, "3,0,4", because of the zero, and " , ,", which leaves no value at
// all. An entirely empty list gets the required-parameter message instead.
Msg lista(const char* esq, const char* label_chave)
{
    return {"editor.erro_param_lista_invalida", {{"n", 1}, {"esquema", esq}, {"label", i18n::t(label_chave)}}};
}
// The table expects this for "-2", "-1" and "x", but not for an empty amplitude. It comes between
// the average's message and the list's, although the amplitude is the last of the three in the
// form's parameters.
Msg amp(const char* esq) { return {"editor.erro_param_amplitude", {{"n", 1}, {"esquema", esq}}}; }
// One message serves every refused LAG value, empty or out of range. The value must be plain
// digits worth 1 to 8: "008" and the JSON number 8 pass, while "009", "080", "+3", "1.0" and a
// digit of another script do not. The label is the literal "N", not a translated key.
Msg lag() { return {"editor.erro_param_obrigatorio", {{"n", 1}, {"esquema", "LAG"}, {"label", "N"}}}; }
// Target messages are rendered first and then placed in the text that names the phase. An empty
// name or a lone dash counts as nothing selected. A name is looked for among the phase's pictures
// by file name, so "/f/c.jpg" is accepted like "c.jpg", while "b.jpg" is reported as outside them.
Msg alvo(const char* chave, std::vector<i18n::Campo> campos = {})
{
    return {"editor.erro_fase_prefixo", {{"n", 1}, {"erro", i18n::t(chave, campos)}}};
}

// The display time must be from 1 to 3600 seconds. An absent key gives this message and not the
// unreadable one, and the phase's other rules still run.
const Msg N_RANGE{"editor.erro_n_range", {{"n", 1}}};
// Text that is not a whole number, null and booleans are unreadable. A JSON number with a fraction
// is accepted, so 12.7 passes while "10.5" does not. In exibicao_texto the picture count is also
// 0, and its message must not appear.
const Msg TEMPO_INV{"editor.erro_tempo_invalido", {{"n", 1}}};
// The count comes from num_figuras, not from the length of the picture list: the two pictures of
// the valid phase do not help once that key is removed.
const Msg MIN_FIG{"editor.erro_min_figuras", {{"n", 1}}};

// The cycle may equal the ceiling: 30 + 30 = 60 seconds fits 1 minute, 30 + 31 = 61 does not. The
// criterion " 2 " is read as 120 seconds but shown as typed, and "2.5" is not compared at all. In
// the FI case the blank of -40 keeps the cycle at 50, within 60, so that only the display time of
// 90 exceeds it; the same times on FR pass. The case of 3601 seconds allows 100 minutes so that
// the range rule alone speaks.
INSTANTIATE_TEST_SUITE_P(
    Regras, ValidacaoDeUmaFase,
    ::testing::Values(
        CasoFase{"valida", "{}", {}},
        // Rule 1: unreadable times stop the phase's other rules.
        CasoFase{"exibicao_texto", R"({"n_segundos": "abc", "num_figuras": 0})", {TEMPO_INV}},
        CasoFase{"exibicao_fracao_texto", R"({"n_segundos": "10.5"})", {TEMPO_INV}},
        CasoFase{"branco_nulo", R"({"x_segundos": null})", {TEMPO_INV}},
        CasoFase{"branco_booleano", R"({"x_segundos": true})", {TEMPO_INV}},
        CasoFase{"exibicao_real_truncada", R"({"n_segundos": 12.7})", {}},
        CasoFase{"exibicao_texto_com_brancos", R"({"n_segundos": " 12 "})", {}},
        // Rule 2: bounds, and the other rules still run.
        CasoFase{"exibicao_0", R"({"n_segundos": 0, "num_figuras": 0})", {N_RANGE, MIN_FIG}},
        CasoFase{"exibicao_ausente", R"({"n_segundos": "__remover__"})", {N_RANGE}},
        CasoFase{"exibicao_1", R"({"n_segundos": 1})", {}},
        CasoFase{"exibicao_3600", R"({"n_segundos": 3600, "x_segundos": 0, "criterio_tempo_min": "60"})", {}},
        CasoFase{"exibicao_3601", R"({"n_segundos": 3601, "x_segundos": 0, "criterio_tempo_min": "100"})", {N_RANGE}},
        // Rule 3: the cycle against the time criterion.
        CasoFase{"ciclo_igual_ao_teto", R"({"n_segundos": 30, "x_segundos": 30, "criterio_tempo_min": "1"})", {}},
        CasoFase{"ciclo_excede",
                 R"({"n_segundos": 30, "x_segundos": 31, "criterio_tempo_min": "1"})",
                 {{"editor.erro_ciclo_excede", {{"n", 1}, {"ciclo", 61}, {"tmp_min", "1"}, {"teto", 60}}}}},
        CasoFase{"criterio_com_brancos_conta",
                 R"({"n_segundos": 100, "x_segundos": 21, "criterio_tempo_min": " 2 "})",
                 {{"editor.erro_ciclo_excede", {{"n", 1}, {"ciclo", 121}, {"tmp_min", " 2 "}, {"teto", 120}}}}},
        CasoFase{"criterio_fracionario_nao_compara", R"({"n_segundos": 3000, "criterio_tempo_min": "2.5"})", {}},
        CasoFase{"exibicao_excede_em_esquema_de_tempo",
                 R"({"esquema": "FI", "params": {"fi_segundos": "5"}, "n_segundos": 90, "x_segundos": -40,
                     "criterio_tempo_min": "1"})",
                 {{"editor.erro_n_excede",
                   {{"n", 1}, {"esquema", "FI"}, {"n_seg", 90}, {"tmp_min", "1"}, {"teto", 60}}}}},
        CasoFase{"exibicao_excede_fora_do_tempo_passa",
                 R"({"n_segundos": 90, "x_segundos": -40, "criterio_tempo_min": "1"})",
                 {}},
        // Rule 4: the count is read from num_figuras.
        CasoFase{"sem_num_figuras", R"({"num_figuras": "__remover__"})", {MIN_FIG}},
        // Rule 5.
        CasoFase{"sem_criterio_de_tempo",
                 R"({"criterio_tempo_min": "  "})",
                 {{"editor.erro_sem_tempo", {{"n", 1}, {"esquema", "FR"}}}}},
        CasoFase{"ext_sem_criterio_de_tempo",
                 R"({"esquema": "EXT", "criterio_tempo_min": "", "criterio_reforcos": "",
                     "params": {"ext_inatividade": ""}})",
                 {}},
        // Rule 6: parameters.
        CasoFase{"fr_vazio", R"({"params": {"fr_valor": ""}})", {obrig(1, "FR", "editor.fr_valor")}},
        CasoFase{"fr_ausente", R"({"params": {}})", {obrig(1, "FR", "editor.fr_valor")}},
        CasoFase{"fr_zero", R"({"params": {"fr_valor": "0"}})", {positivo("FR", "editor.fr_valor")}},
        CasoFase{"fr_negativo", R"({"params": {"fr_valor": "-3"}})", {positivo("FR", "editor.fr_valor")}},
        CasoFase{"fr_texto", R"({"params": {"fr_valor": "abc"}})", {positivo("FR", "editor.fr_valor")}},
        CasoFase{"fr_fracao", R"({"params": {"fr_valor": "2.5"}})", {positivo("FR", "editor.fr_valor")}},
        CasoFase{"fr_com_brancos", R"({"params": {"fr_valor": " 4 "}})", {}},
        CasoFase{"vr_tres_mensagens_em_ordem",
                 R"({"esquema": "VR", "params": {"vr_media": "", "vr_lista": "", "vr_amplitude": "-2"}})",
                 {obrig(1, "VR", "editor.vr_media"), amp("VR"), obrig(1, "VR", "editor.vr_lista")}},
        CasoFase{"vi_lista_com_peca_vazia",
                 R"({"esquema": "VI", "criterio_tempo_min": "5",
                     "params": {"vi_media": "5", "vi_lista": "3,,5, 7,", "vi_amplitude": "-0.5"}})",
                 {}},
        CasoFase{"vi_lista_com_ponto_e_virgula",
                 R"({"esquema": "VI", "params": {"vi_media": "5", "vi_lista": "3;5", "vi_amplitude": ""}})",
                 {lista("VI", "editor.vi_lista")}},
        CasoFase{"vt_lista_com_zero",
                 R"({"esquema": "VT", "params": {"vt_media": "5", "vt_lista": "3,0,4", "vt_amplitude": "x"}})",
                 {amp("VT"), lista("VT", "editor.vt_lista")}},
        CasoFase{"vt_lista_so_virgulas",
                 R"({"esquema": "VT", "params": {"vt_media": "5", "vt_lista": " , ,", "vt_amplitude": "-1"}})",
                 {amp("VT"), lista("VT", "editor.vt_lista")}},
        CasoFase{"drh_sem_nada",
                 R"({"esquema": "DRH", "params": {}})",
                 {obrig(1, "DRH", "editor.drh_janela"), obrig(1, "DRH", "editor.drh_respostas")}},
        CasoFase{"drl_e_ft",
                 R"({"esquema": "DRL", "params": {"drl_segundos": "1e3"}})",
                 {positivo("DRL", "editor.drl_segundos")}},
        CasoFase{"lag_8", R"({"esquema": "LAG", "params": {"lag_n": "8"}})", {}},
        CasoFase{"lag_9", R"({"esquema": "LAG", "params": {"lag_n": "9"}})", {lag()}},
        CasoFase{"lag_0", R"({"esquema": "LAG", "params": {"lag_n": "0"}})", {lag()}},
        CasoFase{"lag_1_0", R"({"esquema": "LAG", "params": {"lag_n": "1.0"}})", {lag()}},
        CasoFase{"lag_vazio", R"({"esquema": "LAG", "params": {"lag_n": ""}})", {lag()}},
        // Any digit string worth 1 to 8, however many leading zeros it carries.
        CasoFase{"lag_008", R"({"esquema": "LAG", "params": {"lag_n": "008"}})", {}},
        CasoFase{"lag_01", R"({"esquema": "LAG", "params": {"lag_n": "01"}})", {}},
        CasoFase{
            "lag_0000000000000000000005", R"({"esquema": "LAG", "params": {"lag_n": "0000000000000000000005"}})", {}},
        CasoFase{"lag_numero_json_8", R"({"esquema": "LAG", "params": {"lag_n": 8}})", {}},
        CasoFase{"lag_000", R"({"esquema": "LAG", "params": {"lag_n": "000"}})", {lag()}},
        CasoFase{"lag_009", R"({"esquema": "LAG", "params": {"lag_n": "009"}})", {lag()}},
        CasoFase{"lag_080", R"({"esquema": "LAG", "params": {"lag_n": "080"}})", {lag()}},
        CasoFase{"lag_muito_longo", R"({"esquema": "LAG", "params": {"lag_n": "99999999999999999999999"}})", {lag()}},
        CasoFase{"lag_sinal", R"({"esquema": "LAG", "params": {"lag_n": "+3"}})", {lag()}},
        CasoFase{"lag_negativo", R"({"esquema": "LAG", "params": {"lag_n": "-3"}})", {lag()}},
        CasoFase{"lag_digito_arabe", R"({"esquema": "LAG", "params": {"lag_n": "\u0663"}})", {lag()}},
        // Rule 7: the target; LAG and EXT are never checked.
        CasoFase{"fixa_sem_nome",
                 R"({"figura_alvo": "Fixa", "figura_fixa": ""})",
                 {alvo("editor.erro_figura_alvo_fixa_nao_selecionada")}},
        CasoFase{"fixa_travessao",
                 R"({"figura_alvo": "Fixa", "figura_fixa": "\u2014"})",
                 {alvo("editor.erro_figura_alvo_fixa_nao_selecionada")}},
        CasoFase{"fixa_fora",
                 R"({"figura_alvo": "Fixa", "figura_fixa": "b.jpg"})",
                 {alvo("editor.erro_figura_alvo_fora_estimulos", {{"nome", "b.jpg"}})}},
        CasoFase{"fixa_valida", R"({"figura_alvo": "Fixa", "figura_fixa": "c.jpg"})", {}},
        CasoFase{"fixa_dada_como_caminho", R"({"figura_alvo": "Fixa", "figura_fixa": "/f/c.jpg"})", {}},
        CasoFase{"manter_na_primeira",
                 R"({"figura_alvo": "Manter da fase anterior"})",
                 {alvo("editor.erro_fase_anterior_nao_encontrada")}},
        CasoFase{"lag_nao_checa_alvo",
                 R"({"esquema": "LAG", "params": {"lag_n": "2"}, "figura_alvo": "Fixa", "figura_fixa": ""})",
                 {}},
        // Rule 8.
        CasoFase{"texto_entre_fases_em_branco",
                 R"({"tipo_entre_fases": "Só texto", "texto_entre_fases": "  \n"})",
                 {{"editor.erro_texto_fim_fase", {{"n", 1}}}}},
        CasoFase{"sem_texto_com_texto", R"({"tipo_entre_fases": "Sem texto", "texto_entre_fases": "oi"})", {}},
        // Rule 9.
        CasoFase{
            "som_sem_escolha",
            R"({"reforco_condicionado": {"espiral": true, "som": true, "sons": [], "brilho": true, "mais1": true}})",
            {{"editor.erro_rc_sem_som", {{"n", 1}}}}},
        CasoFase{
            "som_desligado_sem_escolha",
            R"({"reforco_condicionado": {"espiral": true, "som": false, "sons": [], "brilho": true, "mais1": true}})",
            {}}),
    [](const ::testing::TestParamInfo<CasoFase>& i) { return std::string(i.param.nome); });

// For rules that look at more than one phase, which the one-phase table cannot show.
class ValidacaoDoExperimento : public ::testing::Test {
protected:
    static void SetUpTestSuite() { i18n::carregar("pt"); }
};

// Inheritance skips LAG and EXT and needs every picture of its source.
TEST_F(ValidacaoDoExperimento, HerancaDaFiguraAlvo)
{
    // Despite its name this is an FR phase; what matters is that its scheme is neither LAG nor
    // EXT, so a later phase can inherit from it.
    const json crf = fase_valida();
    // The changes give a valid EXT phase, so it adds no messages of its own when the whole list is
    // checked.
    const json ext = com(fase_valida(), json::parse(R"({"esquema": "EXT", "criterio_reforcos": "",
        "params": {"ext_inatividade": "2"}})"));
    json herda = com(fase_valida(), json::parse(R"({"figura_alvo": "Manter da fase anterior"})"));
    // Positions count from 0 here: from phase 2 the walk passes over EXT at 1 and stops at 0. With
    // only EXT before it, the next call finds no source.
    EXPECT_EQ(fa::_fase_de_onde_herda(2, json::array({crf, ext, herda})), 0);
    EXPECT_EQ(fa::_fase_de_onde_herda(1, json::array({ext, herda})), std::nullopt);

    std::vector<std::string> erros;
    fa::_validar_fases(json::array({crf, ext, herda}), erros);
    // The streamed text is evaluated only on failure, when the list is not empty, so front() is
    // valid there.
    EXPECT_TRUE(erros.empty()) << erros.front();

    // c.jpg, which the source phase has, is gone. num_figuras still says 2, so the count rule
    // stays quiet and one message is left.
    herda["estimulos"] = json::array({"/f/a.jpg", "/outra/d.jpg"});
    erros.clear();
    fa::_validar_fases(json::array({crf, ext, herda}), erros);
    ASSERT_EQ(erros.size(), 1u);
    // Messages number phases from 1: the inheriting phase at position 2 is shown as 3, and its
    // source at position 0 as 1.
    EXPECT_EQ(erros[0], i18n::t("editor.erro_fase_prefixo",
                                {{"n", 3}, {"erro", i18n::t("editor.erro_manter_figuras_diferentes", {{"m", 1}})}}));
}

// The walk back judges a fixed name of an earlier phase against this phase's pictures.
TEST_F(ValidacaoDoExperimento, CadeiaAteUmaFixa)
{
    const json fixa = com(fase_valida(), json::parse(R"({"figura_alvo": "Fixa", "figura_fixa": "c.jpg"})"));
    // Holding more pictures than the source is allowed: a, c and e include both a and c, and the
    // fixed c.jpg is among them.
    const json herda = com(fase_valida(), json::parse(R"({"figura_alvo": "Manter da fase anterior",
        "estimulos": ["/f/a.jpg", "/f/c.jpg", "/f/e.jpg"]})"));
    // The first argument is the phase number counted from 1, unlike the position taken by
    // _fase_de_onde_herda.
    EXPECT_EQ(fa::_validar_figura_alvo_fase(2, herda, json::array({fixa, herda})), std::nullopt);

    const json sem_c = com(fase_valida(), json::parse(R"({"figura_alvo": "Manter da fase anterior",
        "estimulos": ["/f/a.jpg"]})"));
    // Both phases have just a.jpg, so the comparison of pictures passes and the walk reaches the
    // fixed name c.jpg, which is not among the inheriting phase's pictures.
    const json fixa_a = com(fixa, json::parse(R"({"estimulos": ["/f/a.jpg"], "figura_fixa": "c.jpg"})"));
    // Called directly, the function returns the bare message; the text naming the phase is added
    // when the whole list is validated.
    EXPECT_EQ(fa::_validar_figura_alvo_fase(2, sem_c, json::array({fixa_a, sem_c})),
              i18n::t("editor.erro_figura_alvo_fora_estimulos", {{"nome", "c.jpg"}}));
}

// Creates the folders too. The temporary stream closes at the end of its statement, so the file is
// complete when validation looks for it.
void tocar(const std::filesystem::path& p)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// Phase messages come first, in phase order, then the same-named pictures.
TEST_F(ValidacaoDoExperimento, FigurasHomonimasEOrdem)
{
    const auto pasta = vt_teste::nova_pasta("homonimas");
    const std::string a1 = (pasta / "um" / "a.jpg").string();
    const std::string a2 = (pasta / "dois" / "a.jpg").string();
    const std::string a3 = (pasta / "tres" / "a.jpg").string();
    const std::string fantasma = (pasta / "quatro" / "a.jpg").string();
    // fantasma is left out on purpose: a path with the same name but no file behind it must not be
    // reported.
    for (const auto& p : {a1, a2, a3}) tocar(p);

    // Each phase also breaks a rule of its own, a count of 0 here and a display time of 0 in the
    // next, so that the order of phase messages and picture messages can be seen.
    json f1 = com(fase_valida(), json{{"estimulos", {a1, a2}}, {"num_figuras", 0}});
    json f2 = com(fase_valida(), json{{"estimulos", {a1, fantasma, a3}}, {"n_segundos", 0}});
    std::vector<std::string> erros;
    fa::_validar_fases(json::array({f1, f2}), erros);
    // Clashes are gathered over all phases and reported against the first path found: a1 with a2,
    // then a1 with a3, but not a2 with a3. The repeated a1 does not clash with itself.
    const std::vector<std::string> esperado{
        i18n::t("editor.erro_min_figuras", {{"n", 1}}),
        i18n::t("editor.erro_n_range", {{"n", 2}}),
        i18n::t("editor.erro_figuras_homonimas", {{"nome", "a.jpg"}, {"caminho1", a1}, {"caminho2", a2}}),
        i18n::t("editor.erro_figuras_homonimas", {{"nome", "a.jpg"}, {"caminho1", a1}, {"caminho2", a3}}),
    };
    EXPECT_EQ(erros, esperado);

    // One path used by two phases is the same picture, not two with the same name.
    erros.clear();
    fa::_validar_fases(json::array({com(fase_valida(), json{{"estimulos", {a1}}}),
                                    com(fase_valida(), json{{"estimulos", {a1}}})}),
                       erros);
    EXPECT_TRUE(erros.empty());
}

TEST(ListaDeErros, UmaLinhaPorMensagem)
{
    // The line break goes between messages, so there is none at the end, and an empty list gives
    // an empty text without a bullet.
    EXPECT_EQ(fa::texto_lista_erros({}), "");
    EXPECT_EQ(fa::texto_lista_erros({"a"}), "\u2022 a");
    EXPECT_EQ(fa::texto_lista_erros({"a", "b"}), "\u2022 a\n\u2022 b");
}

// Every key the validation and saving raise has a real text in each language.
TEST(TextosDasMensagens, ExistemNasTresLinguas)
{
    // Written by hand: a message key added to the validation is covered only once it is listed
    // here as well.
    const std::vector<std::string> chaves{"editor.erro_tempo_invalido",
                                          "editor.erro_n_range",
                                          "editor.erro_ciclo_excede",
                                          "editor.erro_n_excede",
                                          "editor.erro_min_figuras",
                                          "editor.erro_sem_tempo",
                                          "editor.erro_param_obrigatorio",
                                          "editor.erro_param_positivo",
                                          "editor.erro_param_lista_invalida",
                                          "editor.erro_param_amplitude",
                                          "editor.erro_fase_prefixo",
                                          "editor.erro_texto_fim_fase",
                                          "editor.erro_rc_sem_som",
                                          "editor.erro_figuras_homonimas",
                                          "editor.erro_fase_anterior_nao_encontrada",
                                          "editor.erro_manter_figuras_diferentes",
                                          "editor.erro_figura_alvo_fixa_nao_selecionada",
                                          "editor.erro_figura_alvo_fora_estimulos",
                                          "editor.fr_valor",
                                          "editor.vr_media",
                                          "editor.vr_lista",
                                          "editor.fi_segundos",
                                          "editor.vi_media",
                                          "editor.vi_lista",
                                          "editor.ft_segundos",
                                          "editor.vt_media",
                                          "editor.vt_lista",
                                          "editor.drl_segundos",
                                          "editor.drh_janela",
                                          "editor.drh_respostas",
                                          "editor.erro_nome",
                                          "editor.erro_salvar",
                                          "editor.salvando",
                                          "editor.salvo_as",
                                          "editor.pre_teste_validado"};
    for (const char* idioma : {"pt", "en", "es"}) {
        i18n::carregar(idioma);
        // A key without a text comes back as the key itself, so a result equal to the key means
        // the language lacks it.
        for (const auto& c : chaves) EXPECT_NE(i18n::t(c), c) << idioma << " " << c;
    }
    // The language outlives this test, so it is set back for those that run later in the same
    // process.
    i18n::carregar("pt");
}

}  // namespace
