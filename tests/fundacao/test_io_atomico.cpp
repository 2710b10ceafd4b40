// Atomic writes: whole files or nothing, and the JSON form the stores rely on.
#include "dados/io_atomico.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <unistd.h>

#include "auxiliar.h"
#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;
using namespace veltramond::dados::io_atomico;
using nlohmann::ordered_json;

namespace {
bool sem_temporarios(const fs::path& pasta)
{
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().filename().string().find(".tmp") != std::string::npos) return false;
    return true;
}
}  // namespace

TEST(EscreverAtomico, CriaPastasSubstituiENaoDeixaTemporario)
{
    const fs::path alvo = vt_teste::nova_pasta("io") / "a" / "b" / "x.bin";
    escrever_atomico(alvo, std::string("um\r\n\0dois", 9));
    EXPECT_EQ(vt_fund::ler(alvo), std::string("um\r\n\0dois", 9));  // bytes as given
    escrever_atomico(alvo, "");
    EXPECT_TRUE(fs::exists(alvo));
    EXPECT_EQ(fs::file_size(alvo), 0u);
    EXPECT_TRUE(sem_temporarios(alvo.parent_path()));
}

TEST(EscreverAtomico, RenomeRecusadoMantemOAlvoELancaErro)
{
    const fs::path pasta = vt_teste::nova_pasta("io");
    // A non-empty folder where the file should go refuses the rename.
    fs::create_directories(pasta / "alvo" / "dentro");
    EXPECT_THROW(escrever_atomico(pasta / "alvo", "novo"), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(pasta / "alvo" / "dentro"));
    const fs::path tmp = pasta / ("alvo.tmp" + std::to_string(::getpid()));
    EXPECT_EQ(vt_fund::ler(tmp), "novo");  // left for the next write to overwrite

    vt_fund::escrever(pasta / "bloqueio", "x");
    EXPECT_THROW(escrever_atomico(pasta / "bloqueio" / "f.txt", "y"), std::filesystem::filesystem_error);
}

TEST(EscreverJson, Utf8SemEscapesSemBomSemQuebraFinalNaOrdemDada)
{
    const fs::path alvo = vt_teste::nova_pasta("json") / "d.json";
    ordered_json v;
    v["zeta"] = "ação";
    v["alfa"] = ordered_json::array({1, 2.5});
    v["vazio"] = ordered_json::object();
    escrever_json_atomico(alvo, v);
    EXPECT_EQ(vt_fund::ler(alvo),
              "{\n  \"zeta\": \"ação\",\n  \"alfa\": [\n    1,\n    2.5\n  ],\n  \"vazio\": {}\n}");
    escrever_json_atomico(alvo, v, -1);
    EXPECT_EQ(vt_fund::ler(alvo), "{\"zeta\": \"ação\", \"alfa\": [1, 2.5], \"vazio\": {}}");
    escrever_json_atomico(alvo, {{"a", "é"}}, OpcoesJson{std::nullopt, true});
    EXPECT_EQ(vt_fund::ler(alvo), "{\"a\": \"\\u00e9\"}");
}

TEST(EscreverJson, ValorNaoRepresentavelNaoTocaNoAlvo)
{
    const fs::path alvo = vt_teste::nova_pasta("json") / "d.json";
    vt_fund::escrever(alvo, "antigo");
    EXPECT_ANY_THROW(escrever_json_atomico(alvo, {{"x", std::numeric_limits<double>::quiet_NaN()}}));
    EXPECT_ANY_THROW(escrever_json_atomico(alvo, {{"x", std::string("\xff")}}));
    EXPECT_EQ(vt_fund::ler(alvo), "antigo");
    EXPECT_TRUE(sem_temporarios(alvo.parent_path()));
}
