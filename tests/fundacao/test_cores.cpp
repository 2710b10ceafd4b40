// Status colours per colour-blindness profile.
#include "base/cores.h"

#include <gtest/gtest.h>

#include "base/_base.h"
#include "auxiliar.h"
#include "base/config_store.h"

namespace fs = std::filesystem;
namespace cores = veltramond::base::cores;
namespace store = veltramond::base::config_store;
using nlohmann::ordered_json;

// Checks which colour a status role gets under the stored colour-blindness profile, under a
// profile named in the call, and for plain colour names. The profile lives in the settings file
// under daltonismo, so the tests change it through the store or definir_perfil and then ask for
// colours. Removing the dados folder around each test brings the profile back to padrao.
class Cores : public ::testing::Test {
protected:
    void SetUp() override
    {
        veltramond::base::_reiniciar_para_testes();
        fs::remove_all(veltramond::base::PASTA_DADOS() / "dados");
    }
    void TearDown() override { fs::remove_all(veltramond::base::PASTA_DADOS() / "dados"); }
};

TEST_F(Cores, ValorGuardadoInvalidoEPadrao)
{
    EXPECT_EQ(cores::perfil_atual(), "padrao");
    EXPECT_EQ(cores::cor("ERRO"), "#EF5350");
    // A known profile in the wrong case, an unknown name, an array and a number: matching is
    // exact, and a value that is not text must not throw.
    for (const ordered_json& v :
         {ordered_json("Protanopia"), ordered_json("verde"), ordered_json::array({1}), ordered_json(3)}) {
        store::atualizar({{"daltonismo", v}});
        EXPECT_EQ(cores::perfil_atual(), "padrao") << v.dump();
        EXPECT_EQ(store::obter("daltonismo"), v);  // the stored value is left alone
    }
}

TEST_F(Cores, DefinirPerfilSoAceitaOsCinco)
{
    cores::definir_perfil("tritanopia");
    EXPECT_EQ(cores::cor("OK"), "#FFFFFF");
    // The file is compared as bytes around the refused name, so a rewrite that altered anything
    // would show, and tritanopia stays stored.
    const std::string antes = vt_fund::ler(store::caminho_config());
    cores::definir_perfil("sepia");
    EXPECT_EQ(vt_fund::ler(store::caminho_config()), antes);
    EXPECT_EQ(cores::cor("ATENCAO", "protanopia"), "#92FEB4");
    EXPECT_EQ(cores::cor("ATENCAO", "xyz"), "#FFB300");  // the stored profile
    EXPECT_EQ(cores::cor("ATENCAO", "monocromatico"), cores::cor("ERRO", "monocromatico"));
    // An unknown role throws, unlike an unknown profile, which falls back.
    EXPECT_THROW(cores::cor("AZUL"), std::out_of_range);
    auto p = cores::paleta();
    p["OK"] = "#000000";
    EXPECT_EQ(cores::paleta()["OK"], "#FFFFFF");
    EXPECT_EQ(cores::paleta("deuteranopia"),
              (std::map<std::string, std::string>{
                  {"OK", "#64B5F6"}, {"ATENCAO", "#F0E442"}, {"ERRO", "#FF8A80"}, {"INATIVO", "#8A8A8A"}}));
}

TEST(NomesDeCor, CinzasENomes)
{
    struct Caso {
        const char* nome;
        QColor esperado;
    };
    // The number after gray is a percentage of 255: 12 gives 30.6, so 31 or 0x1F. At 50 the
    // expected value is 0x7F, not the 0x80 that rounding 127.5 up would give.
    for (const auto& [nome, esperado] :
         {Caso{"gray12", QColor(0x1F, 0x1F, 0x1F)}, Caso{"gray17", QColor(0x2B, 0x2B, 0x2B)},
          Caso{"gray25", QColor(0x40, 0x40, 0x40)}, Caso{"grey85", QColor(0xD9, 0xD9, 0xD9)},
          Caso{"gray50", QColor(0x7F, 0x7F, 0x7F)}, Caso{"#1B365D", QColor(0x1B, 0x36, 0x5D)},
          Caso{"lime", QColor(0, 255, 0)}, Caso{"white", QColor(255, 255, 255)}})
        EXPECT_EQ(cores::qcor(nome), esperado) << nome;
    EXPECT_EQ(cores::qcor("transparent").alpha(), 0);
    EXPECT_FALSE(cores::qcor("nada").isValid());
}
