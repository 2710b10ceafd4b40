// A save that fails or is killed half-way must neither leave a stray or
// half-made record nor make the next save create a second one.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dados/gerenciador.h"
#include "fases/gravacao.h"
#include "base/i18n.h"

namespace fa = veltramond::fases;
namespace ger = veltramond::dados::gerenciador;
using json = fa::json;

namespace {

int quantos_com_nome(const std::string& ambiente, const std::string& nome)
{
    int n = 0;
    for (const auto& e : ger::listar(ambiente)) n += e.value("nome", std::string()) == nome;
    return n;
}

// A full disk, as the file system reports it.
std::filesystem::filesystem_error disco_cheio()
{
    return std::filesystem::filesystem_error("gravar", std::error_code(ENOSPC, std::system_category()));
}

// The real store, with its writes failing the first `falhas` times.
fa::Armazem armazem_que_falha(int& falhas)
{
    fa::Armazem a = fa::armazem_padrao();
    auto criar = a.criar;
    auto salvar = a.salvar;
    a.criar = [&falhas, criar](const std::string& amb, const json& exp) {
        if (falhas > 0) {
            --falhas;
            throw disco_cheio();
        }
        return criar(amb, exp);
    };
    a.salvar = [&falhas, salvar](const std::string& amb, const json& exp) {
        if (falhas > 0) {
            --falhas;
            throw disco_cheio();
        }
        salvar(amb, exp);
    };
    return a;
}

TEST(GravacaoRepetida, FalhaNaoDeixaRegistroERepeticaoCriaUmSo)
{
    veltramond::base::i18n::carregar("pt");
    fa::TextosExperimento t;
    t.nome = "Retentado";
    int falhas = 2;
    const fa::Armazem armazem = armazem_que_falha(falhas);

    const std::optional<json> copia;  // the editor's copy of a new experiment
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        const auto r = fa::gravar_no_armazem("aula", copia, fa::compor_registro(t, json::array()), armazem);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.erro, veltramond::base::i18n::t("comum.erro_sem_espaco"));
        EXPECT_EQ(quantos_com_nome("aula", "Retentado"), 0) << "a half-made record stayed in the list";
    }
    const auto ok = fa::gravar_no_armazem("aula", copia, fa::compor_registro(t, json::array()), armazem);
    ASSERT_TRUE(ok.ok) << ok.erro;
    EXPECT_EQ(quantos_com_nome("aula", "Retentado"), 1);
    EXPECT_TRUE(ok.experimento["id"].is_string());
    EXPECT_EQ(ger::listar_lixeira("aula").size(), 0u);
}

// A kill -9 at any moment of a new experiment's save leaves the list with
// the whole record or without it: never one with the name and no phases,
// which the user never saw saved. Each round starts a process that saves
// new experiments in a loop and kills it a random moment after its first
// save; the list is then read as the next start would read it.
TEST(GravacaoRepetida, MorteDuranteAGravacaoNuncaDeixaRegistroPelaMetade)
{
    veltramond::base::i18n::carregar("pt");
    fa::TextosExperimento t;
    t.nome = "Morto";
    json fase = {{"esquema", "FR"}, {"criterio_reforcos", "5"}, {"criterio_tempo_min", "2"}};
    const json fases = json::array({fase, fase, fase});
    const json composto = fa::compor_registro(t, fases);
    // Records other tests of this process left in the list are not this test's.
    std::set<std::string> de_antes;
    for (const auto& e : ger::listar("pesquisa")) de_antes.insert(e.value("id", std::string()));
    // Some records to rewrite with each save, as a real list has.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(fa::gravar_no_armazem("pesquisa", std::nullopt, composto).ok);

    std::mt19937 acaso(20261218);
    constexpr int RODADAS = 120;
    int mortos_a_meio = 0;
    for (int rodada = 0; rodada < RODADAS; ++rodada) {
        int cano[2];
        ASSERT_EQ(::pipe(cano), 0);
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            ::close(cano[0]);
            // Bounded even if nobody kills it.
            const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            bool avisou = false;
            while (std::chrono::steady_clock::now() < fim) {
                if (!fa::gravar_no_armazem("pesquisa", std::nullopt, composto).ok) ::_exit(3);
                if (!avisou) {
                    const char c = 'x';
                    avisou = ::write(cano[1], &c, 1) == 1;
                }
            }
            ::_exit(0);
        }
        ::close(cano[1]);
        pollfd p{cano[0], POLLIN, 0};
        const bool gravou = ::poll(&p, 1, 20000) == 1;
        ::close(cano[0]);
        if (gravou)
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(acaso)));
        ::kill(filho, SIGKILL);
        int estado = 0;
        ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
        ASSERT_TRUE(gravou) << "the saving process never finished a save";
        mortos_a_meio += WIFSIGNALED(estado);
    }
    EXPECT_EQ(mortos_a_meio, RODADAS);

    // Read as a fresh start reads it: the file itself, not this process's copy.
    ger::_reiniciar_para_testes();
    std::size_t vistos = 0;
    for (const auto& e : ger::listar("pesquisa")) {
        if (de_antes.count(e.value("id", std::string()))) continue;
        ++vistos;
        EXPECT_EQ(e.value("nome", std::string()), "Morto");
        ASSERT_TRUE(e.contains("fases") && e["fases"].is_array());
        EXPECT_EQ(e["fases"].size(), 3u) << "a record without its phases: " << e.value("id", std::string());
    }
    EXPECT_GT(vistos, 30u + RODADAS - 1);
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
