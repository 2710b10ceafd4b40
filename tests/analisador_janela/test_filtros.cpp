/*
 * Checks the date reader, the record filter, the row label, the experiment choices and the folder
 * listing, mostly against small tables of input and expected result. The date and filter tables
 * are parameterized tests, so each row runs and fails under its own name. The filter rows share
 * one fixed set of records, whose dates, letter case and order are picked so that each rule keeps
 * a different subset. Only the listing test touches the disk, in a temporary folder it fills
 * itself.
 */
#include "janela/filtros.h"

#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string_view>

using namespace analisador::janela;
using namespace std::chrono;

namespace {

// Since ano 0 marks a refusal, a row cannot expect the year 0 itself; "0000-01-01" sits in the
// table as a refused text.
struct CasoData {
    const char* texto;
    int ano, mes, dia;  // ano 0: unparsable
};

// Test name: the case's position and its text with every other character as
// '_' (several texts differ only in their separators).
std::string nome_do_caso(std::size_t indice, std::string_view texto)
{
    // gtest needs unique names made of letters, digits and underscores. "05/03/2024" and
    // "05-03-2024" both flatten to 05_03_2024; the index keeps them apart as 0_05_03_2024 and
    // 16_05_03_2024.
    std::string r = std::to_string(indice) + "_";
    // The cast matters because isalnum is undefined for a negative char, which a non-ASCII byte
    // can be.
    for (const char c : texto) r += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return texto.empty() ? r + "vazio" : r;
}

class LerData : public ::testing::TestWithParam<CasoData> {};

TEST_P(LerData, LeAsTresFormasNaOrdem)
{
    const auto& c = GetParam();
    const auto d = ler_data(c.texto);
    if (c.ano == 0) {
        EXPECT_FALSE(d.has_value()) << c.texto;
    } else {
        // ASSERT, not EXPECT: the next check dereferences the optional, which must not happen when
        // it is empty.
        ASSERT_TRUE(d.has_value()) << c.texto;
        EXPECT_EQ(*d,
                  year_month_day(year(c.ano), month(static_cast<unsigned>(c.mes)), day(static_cast<unsigned>(c.dia))));
    }
}

// Two-digit years turn at 69: "01/01/69" is 1969 and "01/01/68" is 2068. A leading space is
// accepted, but trailing text such as a time, a three-digit year and days missing from the
// calendar (29/02/2023) are refused.
INSTANTIATE_TEST_SUITE_P(Tabela, LerData,
                         ::testing::Values(CasoData{"05/03/2024", 2024, 3, 5}, CasoData{"5/3/2024", 2024, 3, 5},
                                           CasoData{"05/03/24", 2024, 3, 5}, CasoData{"1/3/24", 2024, 3, 1},
                                           CasoData{"2024-03-01", 2024, 3, 1}, CasoData{"2024-3-1", 2024, 3, 1},
                                           CasoData{"01/01/69", 1969, 1, 1}, CasoData{"01/01/68", 2068, 1, 1},
                                           CasoData{"31/12/99", 1999, 12, 31}, CasoData{" 5/03/2024", 2024, 3, 5},
                                           CasoData{"31/02/2024", 0, 0, 0}, CasoData{"29/02/2023", 0, 0, 0},
                                           CasoData{"99/99/9999", 0, 0, 0}, CasoData{"10/03/2024 10:00", 0, 0, 0},
                                           CasoData{"", 0, 0, 0}, CasoData{"0/3/2024", 0, 0, 0},
                                           CasoData{"05-03-2024", 0, 0, 0}, CasoData{"05/03/024", 0, 0, 0},
                                           CasoData{"0000-01-01", 0, 0, 0}),
                         [](const auto& info) { return nome_do_caso(info.index, info.param.texto); });

// The filter table depends on these details: b and c share a day written in two forms, e and f
// have no readable date, Exp1 and exp1 differ only in case, and "ana" occurs inside Mariana and
// Joana but not in Ane. Changing a record means rechecking every expected string.
std::vector<RegistroArquivo> registros()
{
    return {
        {"a.csv", "/p/a.csv", "Exp1", "Mariana", "09/03/2024"},
        {"b.csv", "/p/b.csv", "Exp1", "ana", "10/03/2024"},
        {"c.csv", "/p/c.csv", "Exp2", "Joana", "2024-03-10"},
        {"d.csv", "/p/d.csv", "Exp2", "Ane", "11/03/2024"},
        {"e.csv", "/p/e.csv", "e.csv", "?", ""},
        {"f.csv", "/p/f.csv", "exp1", "ANA", "sem data"},
    };
}

// The first letters are unique among the records, so one short string shows which were kept, in
// what order, and any repeat.
std::string nomes(const std::vector<EntradaLista>& l)
{
    std::string s;
    for (const auto& e : l) s += e.nome.substr(0, 1);
    return s;
}

struct CasoFiltro {
    const char* nome;
    ValoresFiltro filtro;
    const char* esperado;  // first letters of the passing file names, in order
};

class Filtrar : public ::testing::TestWithParam<CasoFiltro> {};

TEST_P(Filtrar, EscolheOsRegistrosNaOrdemCarregada)
{
    EXPECT_EQ(nomes(filtrar(registros(), GetParam().filtro)), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, Filtrar,
    ::testing::Values(CasoFiltro{"todos", {"Todos", "", "", ""}, "abcdef"},
                      // Substring, trimmed, case-insensitive on the participant.
                      CasoFiltro{"participante_aparado_sem_caixa", {"Todos", "  ANA ", "", ""}, "abcf"},
                      // Experiment: exact, case kept.
                      CasoFiltro{"experimento_exato", {"Exp1", "", "", ""}, "ab"},
                      CasoFiltro{"experimento_com_outra_caixa", {"EXP1", "", "", ""}, ""},
                      // Same day at both ends keeps that day and the undatable records.
                      CasoFiltro{"mesmo_dia_nas_duas_pontas", {"Todos", "", "10/03/2024", "10/03/2024"}, "bcef"},
                      // Crossed bounds leave only the undatable ones.
                      CasoFiltro{"pontas_cruzadas", {"Todos", "", "11/03/2024", "09/03/2024"}, "ef"},
                      // An unparsable bound is no bound.
                      CasoFiltro{"ponta_ilegivel", {"Todos", "", "99/99/9999", ""}, "abcdef"},
                      CasoFiltro{"inicio_com_ano_curto", {"Todos", "", "10/3/24", ""}, "bcdef"},
                      CasoFiltro{"fim_iso_com_espacos", {"Todos", "", "", " 2024-03-09 "}, "aef"},
                      CasoFiltro{"experimento_do_nome_do_arquivo", {"e.csv", "", "", ""}, "e"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(RotuloLinha, CortaEm32CaracteresDepoisDe34)
{
    const std::string n34(34, 'x');
    EXPECT_EQ(rotulo_linha(n34), n34);
    // 35 characters become 32 plus the ellipsis, 33 in all; a text of 33 or 34 is left whole.
    EXPECT_EQ(rotulo_linha(n34 + "y"), std::string(32, 'x') + "…");
    // Characters, not bytes: 34 accented letters fit.
    std::string acentos;
    // Each "é" takes two bytes in UTF-8, so a limit counted in bytes would cut this 68-byte text.
    for (int i = 0; i < 34; ++i) acentos += "é";
    EXPECT_EQ(rotulo_linha(acentos), acentos);
    std::string corte;
    for (int i = 0; i < 32; ++i) corte += "é";
    EXPECT_EQ(rotulo_linha(acentos + "é"), corte + "…");
}

TEST(EscolhasExperimento, DistintasPorCodigoComTodosPrimeiro)
{
    const std::vector<RegistroArquivo> r{{"1", "1", "alfa", "", ""},
                                         {"2", "2", "Zeta", "", ""},
                                         {"3", "3", "alfa", "", ""},
                                         {"4", "4", "Todos", "", ""}};
    EXPECT_EQ(escolhas_experimento(r), (std::vector<std::string>{"Todos", "Todos", "Zeta", "alfa"}));
}

void tocar(const std::filesystem::path& p) { std::ofstream(p) << "x"; }

TEST(ListarSessoes, SufixosEmQualquerCaixaOrdemPorCodigo)
{
    const auto pasta = vt_teste::nova_pasta("lista");
    for (const char* n : {"P2.csv", "P10.csv", "p1.csv", "a.CSV", "b.csv.vtrm", "c.txt", "d.csv.bak", "Z.Csv.VTRM"})
        tocar(pasta / n);
    // A folder with a matching suffix is expected in the list too: the name decides, not the kind
    // of entry.
    std::filesystem::create_directory(pasta / "x.csv");
    const auto r = listar_sessoes(pasta.string());
    ASSERT_TRUE(r.has_value());
    std::vector<std::string> nomes_r;
    for (const auto& c : *r) {
        EXPECT_EQ(c.rfind(pasta.string() + "/", 0), 0u);
        nomes_r.push_back(nome_do_caminho(c));
    }
    // Code order puts P10 before P2 ('1' < '2') and every capital before the small letters; c.txt
    // and d.csv.bak are left out because the suffix must end the name.
    EXPECT_EQ(nomes_r,
              (std::vector<std::string>{"P10.csv", "P2.csv", "Z.Csv.VTRM", "a.CSV", "b.csv.vtrm", "p1.csv", "x.csv"}));
    // A folder text that already ends in a separator is not doubled.
    EXPECT_EQ(listar_sessoes(pasta.string() + "/")->front(), pasta.string() + "/P10.csv");
    // A missing folder gives no value, which callers can tell from an empty list.
    EXPECT_FALSE(listar_sessoes((pasta / "nao_existe").string()).has_value());
}

}  // namespace
