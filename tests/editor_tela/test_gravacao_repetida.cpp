// A save that fails half-way must neither leave a stray record nor make the
// next save create a second one.
#include <gtest/gtest.h>

#include <stdexcept>

#include "dados/gerenciador.h"
#include "telas/fases/gravacao.h"
#include "telas/i18n.h"

namespace fa = veltramond::telas::fases;
namespace ger = veltramond::dados::gerenciador;
using json = fa::json;

namespace {

int quantos_com_nome(const std::string& ambiente, const std::string& nome)
{
    int n = 0;
    for (const auto& e : ger::listar(ambiente)) n += e.value("nome", std::string()) == nome;
    return n;
}

// The real store, with `salvar` failing the first `falhas` times.
fa::Armazem armazem_que_falha(int& falhas)
{
    fa::Armazem a = fa::armazem_padrao();
    auto salvar = a.salvar;
    a.salvar = [&falhas, salvar](const std::string& amb, const json& exp) {
        if (falhas > 0) {
            --falhas;
            throw std::runtime_error("disco cheio");
        }
        salvar(amb, exp);
    };
    return a;
}

TEST(GravacaoRepetida, FalhaDepoisDeCriarNaoDeixaOrfaoERepeticaoNaoDuplica)
{
    veltramond::telas::i18n::carregar("pt");
    fa::TextosExperimento t;
    t.nome = "Retentado";
    int falhas = 2;
    const fa::Armazem armazem = armazem_que_falha(falhas);

    std::optional<json> copia;  // the editor's copy of a new experiment
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        const auto r = fa::gravar_no_armazem("aula", copia, fa::compor_registro(t, json::array()), armazem);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.erro, "disco cheio");
        // Only the first try creates; the retry updates the record it named.
        ASSERT_EQ(r.identidade.has_value(), tentativa == 0);
        EXPECT_EQ(quantos_com_nome("aula", "Retentado"), 0) << "a half-made record stayed in the list";
        if (r.identidade) {
            // What the editor does with a failed save: keeps the identity.
            json c = copia.value_or(json::object());
            for (auto it = r.identidade->begin(); it != r.identidade->end(); ++it) c[it.key()] = it.value();
            copia = c;
        }
    }
    const auto ok = fa::gravar_no_armazem("aula", copia, fa::compor_registro(t, json::array()), armazem);
    ASSERT_TRUE(ok.ok) << ok.erro;
    EXPECT_EQ(quantos_com_nome("aula", "Retentado"), 1);
    EXPECT_EQ(ok.experimento["id"], (*copia)["id"]);
    EXPECT_EQ(ger::listar_lixeira("aula").size(), 0u) << "the taken-back record must not wait in the trash";
}

TEST(GravacaoRepetida, RegistroSemDataDeCriacaoGuardaADoDisco)
{
    json criado = ger::criar("pesquisa", "Sem data");
    json copia = criado;
    copia.erase("criado_em");
    fa::TextosExperimento t;
    t.nome = "Com nome novo";
    const auto r = fa::gravar_no_armazem("pesquisa", copia, fa::compor_registro(t, json::array()));
    ASSERT_TRUE(r.ok) << r.erro;
    int achados = 0;
    for (const auto& e : ger::listar("pesquisa")) {
        if (e["id"] != criado["id"]) continue;
        ++achados;
        EXPECT_EQ(e["nome"], "Com nome novo");
        EXPECT_EQ(e["criado_em"], criado["criado_em"]);
    }
    EXPECT_EQ(achados, 1);
}

}  // namespace
