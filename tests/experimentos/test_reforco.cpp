/*
 * Feeds small JSON phases to the reinforcement functions and compares the results, first one phase
 * at a time and then over a list of phases. The table fixes what takes effect in a phase; the
 * tests after it cover the stored configuration, the cleaning of sound lists, a change of scheme
 * and the mirroring into the legacy parameter. Scheme EXT is the special case throughout: it has
 * no sound, and its spiral may come from that legacy parameter. The last test reads the real sound
 * files from disk, so it needs them beside the program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "dados/reforco.h"

namespace rf = veltramond::dados::reforco;
using json = rf::json;

namespace {

json fase(const char* texto) { return json::parse(texto); }

// An empty fase text means a null phase. The three expectations come from three separate
// functions, so a row can show where they disagree.
struct CasoRC {
    const char* nome;
    const char* fase;
    rf::RC esperado;
    bool efetivo;
    bool sem_escolha;
};

class TabelaRC : public ::testing::TestWithParam<CasoRC> {};

TEST_P(TabelaRC, EfeitoDaFase)
{
    const auto& c = GetParam();
    // Empty text is not valid JSON and could not be parsed, so it is turned into a null value
    // here.
    const json f = c.fase[0] ? fase(c.fase) : json();
    EXPECT_EQ(rf::rc_da_fase(f), c.esperado);
    EXPECT_EQ(rf::rc_efetivo(f), c.efetivo);
    // The list in RC is empty both when sound is off and when it is on with nothing chosen. Only
    // this function tells them apart: true for som_sem_sons, false for
    // som_desligado_mantem_escolha.
    EXPECT_EQ(rf::som_sem_escolha(f), c.sem_escolha);
}

// A missing or non-object record gives the defaults, with sounds 1, 4 and 8. Under EXT only the
// spiral can be on, and a stored espiral wins over the legacy parameter. The scheme must match
// exactly: "ext" gets the defaults. The names must be unique, since googletest builds the test
// names from them.
INSTANTIATE_TEST_SUITE_P(
    Reforco, TabelaRC,
    ::testing::Values(
        CasoRC{"fr_padrao", R"({"esquema":"FR"})", {true, {1, 4, 8}, true, true}, true, false},
        CasoRC{"sem_esquema_e_crf", R"({})", {true, {1, 4, 8}, true, true}, true, false},
        CasoRC{"fase_nula", "", {true, {1, 4, 8}, true, true}, true, false},
        CasoRC{"ext_legado_espiral",
               R"({"esquema":"EXT","params":{"ext_reforco_condicionado":true}})",
               {true, {}, false, false},
               true,
               false},
        CasoRC{
            "ext_campo_guardado_vence_legado",
            R"({"esquema":"EXT","params":{"ext_reforco_condicionado":true},"reforco_condicionado":{"espiral":false}})",
            {false, {}, false, false},
            false,
            false},
        CasoRC{"ext_minusculo_tem_pontos", R"({"esquema":"ext"})", {true, {1, 4, 8}, true, true}, true, false},
        CasoRC{"ext_mais1_guardado_nao_vale",
               R"({"esquema":"EXT","reforco_condicionado":{"mais1":true}})",
               {false, {}, false, false},
               false,
               false},
        CasoRC{"som_sem_sons",
               R"({"esquema":"FR","reforco_condicionado":{"som":true,"sons":[]}})",
               {true, {}, true, true},
               true,
               true},
        CasoRC{
            "som_desligado_mantem_escolha",
            R"({"esquema":"VI","reforco_condicionado":{"espiral":false,"som":false,"sons":[3],"brilho":false,"mais1":false}})",
            {false, {}, false, false},
            false,
            false},
        CasoRC{"esquema_nulo_tem_pontos", R"({"esquema":null})", {true, {1, 4, 8}, true, true}, true, false},
        CasoRC{"registro_nao_objeto_ignorado",
               R"({"esquema":"FR","reforco_condicionado":[1,2]})",
               {true, {1, 4, 8}, true, true},
               true,
               false}),
    [](const auto& info) { return std::string(info.param.nome); });

// Unlike rc_da_fase, which drops mais1 under EXT, this configuration keeps it. The spiral comes
// from the legacy parameter because the record has no espiral.
TEST(Reforco, ConfigDaFaseMostraCamposQueOEsquemaEsconde)
{
    const json f =
        fase(R"({"esquema":"EXT","params":{"ext_reforco_condicionado":true},"reforco_condicionado":{"mais1":true}})");
    const json cfg = rf::config_da_fase(f);
    // Comparing the dumped text fixes the order of the keys as well as their values.
    EXPECT_EQ(cfg.dump(), R"({"espiral":true,"som":false,"sons":[1,4,8],"brilho":false,"mais1":true})");
    const json som_off = rf::config_da_fase(fase(R"({"reforco_condicionado":{"som":false,"sons":[3]}})"));
    EXPECT_EQ(som_off["sons"], json({3}));
}

TEST(Reforco, SonsValidosConverteFiltraERemoveRepetidos)
{
    // Order of first appearance is kept, not sorted. "4" converts to 4 and is a repeat, 16 and 0
    // fall outside 1 to 15, "x" and null do not convert, and 2.9 is cut to 2.
    EXPECT_EQ(rf::sons_validos(json::parse(R"([4, "4", 16, 0, "x", null, 2.9, 1])")), (std::vector<int>{4, 2, 1}));
    // Spaces around a number are ignored, true counts as 1 and false as 0, which is out of range.
    // 15.99 is cut to 15, already present.
    EXPECT_EQ(rf::sons_validos(json::parse(R"([" 7 ", true, false, -3, 15, 15.99])")), (std::vector<int>{7, 1, 15}));
    for (const char* nao_lista : {"null", "false", "3", "\"1,2\"", "{\"a\":1}", "[]"})
        EXPECT_TRUE(rf::sons_validos(json::parse(nao_lista)).empty()) << nao_lista;
}

TEST(Reforco, TrocarEsquemaSoMexeAoEntrarOuSairDeExt)
{
    const json cfg = json::parse(R"({"espiral":true,"som":true,"sons":[8,99,8,1],"brilho":true,"mais1":true})");
    json r = rf::trocar_esquema(cfg, "FR", "VI");
    // Neither side is EXT, so the switches stay, yet the list is still cleaned: 99 goes and so
    // does the second 8.
    EXPECT_EQ(r.dump(), R"({"espiral":true,"som":true,"sons":[8,1],"brilho":true,"mais1":true})");
    EXPECT_EQ(rf::trocar_esquema(cfg, "EXT", "EXT")["espiral"], true);

    // Entering EXT turns off spiral, sound and brightness but keeps mais1 and the chosen sounds.
    r = rf::trocar_esquema(cfg, "FR", "EXT");
    EXPECT_EQ(r.dump(), R"({"espiral":false,"som":false,"sons":[8,1],"brilho":false,"mais1":true})");

    // Leaving EXT turns every switch on. The list is filled with 1, 4, 8 only when empty, so a
    // choice of 7 survives.
    const json ext_vazio = json::parse(R"({"espiral":false,"som":false,"sons":[],"brilho":false,"mais1":false})");
    r = rf::trocar_esquema(ext_vazio, "EXT", "CRF");
    EXPECT_EQ(r.dump(), R"({"espiral":true,"som":true,"sons":[1,4,8],"brilho":true,"mais1":true})");
    json com_sete = ext_vazio;
    com_sete["sons"] = {7};
    EXPECT_EQ(rf::trocar_esquema(com_sete, "EXT", "CRF")["sons"], json({7}));
}

TEST(Reforco, EspelharExtReescreveOSwitchLegado)
{
    // The function changes its argument in place, and a null params has to become an object before
    // it can hold the switch.
    json f = fase(R"({"esquema":"EXT","params":null,"reforco_condicionado":{"espiral":true}})");
    rf::espelhar_ext(f);
    EXPECT_EQ(f["params"].dump(), R"({"ext_reforco_condicionado":true})");

    json g = fase(
        R"({"esquema":"EXT","params":{"ext_reforco_condicionado":true,"x":1},"reforco_condicionado":{"espiral":false}})");
    rf::espelhar_ext(g);
    EXPECT_EQ(g["params"].dump(), R"({"ext_reforco_condicionado":false,"x":1})");

    // Outside EXT nothing may change, not even the null params, hence the copy taken before the
    // call.
    json fr = fase(R"({"esquema":"FR","params":null})");
    const json antes = fr;
    rf::espelhar_ext(fr);
    EXPECT_EQ(fr, antes);
}

TEST(Reforco, ResumosSobreAsFases)
{
    // Sounds 8 and 1 come from the first phase; EXT adds none, and the 5 is ignored because its
    // sound is off. The result is sorted, unlike that of sons_validos.
    const json fases = json::parse(R"([
        {"esquema":"FR","reforco_condicionado":{"sons":[8,1]}},
        {"esquema":"EXT"},
        {"esquema":"VI","reforco_condicionado":{"som":false,"sons":[5]}}])");
    EXPECT_EQ(rf::sons_em_uso(fases), (std::vector<int>{1, 8}));
    EXPECT_TRUE(rf::tem_som(fases));
    EXPECT_TRUE(rf::tem_espiral(fases));
    EXPECT_EQ(rf::reforcos_em_uso(json::parse(R"([{"esquema":"FR"}])")),
              (std::vector<std::string>{"brilho", "espiral", "mais1", "som"}));

    // Sound switched on with an empty list counts as no sound at all.
    const json sem_som =
        json::parse(R"([{"esquema":"FR","reforco_condicionado":{"som":true,"sons":[]}},{"esquema":"EXT"}])");
    EXPECT_FALSE(rf::tem_som(sem_som));
    EXPECT_TRUE(rf::sons_em_uso(sem_som).empty());
    for (const json& vazio : {json(), json::array()}) {
        EXPECT_FALSE(rf::tem_som(vazio));
        EXPECT_FALSE(rf::tem_espiral(vazio));
        EXPECT_TRUE(rf::sons_em_uso(vazio).empty());
        EXPECT_TRUE(rf::reforcos_em_uso(vazio).empty());
    }
}

TEST(Reforco, CaminhoDoSomEOsArquivosEmbarcados)
{
    EXPECT_EQ(rf::caminho_som(3).filename(), "rc_03.wav");
    EXPECT_EQ(rf::caminho_som(3).parent_path().filename(), "sons");
    EXPECT_EQ(rf::caminho_som(15).filename(), "rc_15.wav");
    // Every shipped sound exists beside the program and they all differ.
    std::set<std::string> conteudos;
    for (int n : rf::SONS) {
        const auto p = rf::caminho_som(n);
        // Stops here when the file is missing, because file_size would throw on it.
        ASSERT_TRUE(std::filesystem::is_regular_file(p)) << p;
        EXPECT_GT(std::filesystem::file_size(p), 4000u) << p;
        std::ifstream f(p, std::ios::binary);
        conteudos.insert(std::string(std::istreambuf_iterator<char>(f), {}));
    }
    // Files with equal bytes collapse into one entry of the set, so a duplicate makes it smaller
    // than SONS.
    EXPECT_EQ(conteudos.size(), rf::SONS.size());
}

}  // namespace
