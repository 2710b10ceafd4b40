// The history screen's core: formatting, filters, the matching of a session's
// stored files, the subject folder names, the export file and the remembered
// staff address.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "_base.h"
#include "suporte/pasta_temporaria.h"
#include "telas/i18n.h"
#include "telas/tela_historico_nucleo.h"

namespace fs = std::filesystem;
namespace h = veltramond::telas::historico;
using J = nlohmann::json;

namespace {

// The machine three hours behind UTC while a test runs.
class FusoMenos3 {
public:
    FusoMenos3() {
        if (const char* v = std::getenv("TZ")) antes_ = v;
        ::setenv("TZ", "<-03>3", 1);
        ::tzset();
    }
    ~FusoMenos3() {
        if (antes_) ::setenv("TZ", antes_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> antes_;
};

std::string ler(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class Nucleo : public ::testing::Test {
protected:
    void SetUp() override { veltramond::telas::i18n::carregar("pt"); }
    FusoMenos3 fuso_;
};

}  // namespace

TEST_F(Nucleo, Duracoes) {
    const std::vector<std::pair<J, std::string>> casos = {
        {0, "0s"},           {59, "59s"},          {60, "1m00s"}, {65, "1m05s"},  {3725, "62m05s"},
        {75.9, "1m15s"},     {"90", "1m30s"},      {-5, "-5s"},   {"90.5", "—"},  {J(), "—"},
        {"", "—"},           {"abc", "—"},         {J::array(), "—"}};
    for (const auto& [v, esperado] : casos) EXPECT_EQ(h::_fmt_dur(v), esperado) << v.dump();
}

TEST_F(Nucleo, DatasCurtasELocais) {
    EXPECT_EQ(h::_fmt_data("2026-08-15T12:30:00Z"), "15/08 09h30");
    EXPECT_EQ(h::_fmt_data("2026-08-15T12:30:00+00:00"), "15/08 09h30");
    EXPECT_EQ(h::_fmt_data("2026-08-15"), "15/08 00h00");  // no offset: already local
    EXPECT_EQ(h::_fmt_data("ontem à noite"), "ontem à no");
    EXPECT_EQ(h::_fmt_data(""), "—");
    EXPECT_EQ(h::_fmt_data(J()), "—");
    for (const char* s : {"2026-09-03T14:11:29+00:00", "2026-09-03T14:11:29Z", "2026-09-03T14:11:29",
                          "2026-09-03T14:11:29.123456+00:00"})
        EXPECT_EQ(h::_iso_local(s), "2026-09-03 11:11:29") << s;
    EXPECT_EQ(h::_iso_local(""), "");
    EXPECT_EQ(h::_iso_local(J()), "");
    EXPECT_EQ(h::_iso_local("sem data"), "sem data");
}

TEST_F(Nucleo, CelulasDaTabela) {
    auto c = h::celulas(J{{"iniciado_em", "2026-08-15T12:30:00Z"}, {"numero_maquina", 3}, {"experimento_nome", ""},
                          {"sujeito", "Ana"}, {"total_respostas", 12}, {"total_reforcos", 4}, {"concluido", true}});
    EXPECT_EQ(c, (std::vector<std::string>{"15/08 09h30", "Máquina 3", "", "Ana", "12", "4", "✓"}));
    c = h::celulas(J::object());
    EXPECT_EQ(c, (std::vector<std::string>{"—", "Máquina 1", "—", "—", "0", "0", "✗"}));
    EXPECT_EQ(h::celulas(J{{"sujeito", ""}})[3], "—");
}

TEST_F(Nucleo, LargurasDasColunas) {
    EXPECT_EQ(h::calc_col_widths(1920), (std::vector<int>{262, 262, 525, 262, 131, 131, 262}));
    EXPECT_EQ(h::calc_col_widths(1366), (std::vector<int>{183, 183, 367, 183, 91, 91, 183}));
    EXPECT_EQ(h::calc_col_widths(100), (std::vector<int>(7, 30)));
    int soma = 0;
    for (const auto& c : h::_colunas()) soma += c.second;
    EXPECT_EQ(soma, 14);
    EXPECT_EQ(h::dias_do_periodo("1 ano"), 365);
    EXPECT_EQ(h::dias_do_periodo("2 anos"), 30);
}

TEST_F(Nucleo, Filtros) {
    const std::vector<J> dados = {
        J{{"ambiente", "aula"}, {"numero_maquina", 2}, {"experimento_nome", "Alfa"}, {"sujeito", "Mariana"}},
        J{{"ambiente", "pesquisa"}, {"numero_maquina", 10}, {"experimento_nome", "alfa"}, {"sujeito", "ana"}},
        J{{"ambiente", "Aula"}, {"experimento_nome", ""}, {"sujeito", "Ána"}},
        J{{"ambiente", "pesquisa"}, {"sujeito", nullptr}},
    };
    auto f = [](std::string amb, std::string maq, std::string exp, std::string suj) {
        return h::Filtros{amb, maq, exp, suj, "Todas", "Todos"};
    };
    auto n = [&](const h::Filtros& fl) { return h::aplicar_filtros(dados, fl).size(); };
    EXPECT_EQ(n(f("Todos", "Todas", "Todos", "")), 4u);
    EXPECT_EQ(n(f("Aula", "Todas", "Todos", "")), 1u);  // exact "aula", not "Aula"
    EXPECT_EQ(n(f("Pesquisa", "Todas", "Todos", "")), 2u);
    EXPECT_EQ(n(f("Todos", "Máquina 1", "Todos", "")), 2u);
    EXPECT_EQ(n(f("Todos", "Todas", "Alfa", "")), 1u);
    EXPECT_EQ(n(f("Todos", "Todas", "Todos", "  ANA ")), 2u);  // Mariana and ana, not Ána
    EXPECT_EQ(h::escolhas_maquina(dados), (std::vector<std::string>{"Máquina 1", "Máquina 10", "Máquina 2"}));
    EXPECT_EQ(h::escolhas_experimento(dados), (std::vector<std::string>{"Alfa", "alfa"}));
    const auto r = h::resumo_lote({J{{"sujeito", "bia"}}, J{{"sujeito", "Érica"}}, J{{"sujeito", "Bia"}},
                                   J{{"sujeito", "bia"}, {"experimento_nome", "X"}}, J{{"sujeito", ""}}});
    EXPECT_EQ(r.sujeitos, (std::vector<std::string>{"Bia", "bia", "Érica"}));
    EXPECT_EQ(r.experimentos, (std::vector<std::string>{"X"}));
    EXPECT_EQ(r.sessoes, 5u);
}

TEST_F(Nucleo, DatasDaSessao) {
    EXPECT_EQ(h::datas_sessao("2023-03-01T00:30:00+00:00"), (std::set<std::string>{"20230227", "20230228", "20230301"}));
    EXPECT_EQ(h::datas_sessao("2023-03-01T00:30:00Z"), (std::set<std::string>{"20230227", "20230228", "20230301"}));
    EXPECT_EQ(h::datas_sessao("2024-03-01T00:30:00Z"), (std::set<std::string>{"20240228", "20240229", "20240301"}));
    EXPECT_EQ(h::datas_sessao("2025-12-31T12:00:00"), (std::set<std::string>{"20251230", "20251231", "20260101"}));
    EXPECT_TRUE(h::datas_sessao("").empty());
    EXPECT_TRUE(h::datas_sessao(J()).empty());
    EXPECT_TRUE(h::datas_sessao("ontem").empty());
}

TEST_F(Nucleo, ArquivosDaSessao) {
    int chamadas = 0;
    std::vector<J> listagem;
    auto listar = [&](const std::string& inst, const std::string& suj) {
        ++chamadas;
        EXPECT_EQ(inst, "Inst");
        EXPECT_EQ(suj, "Ana");
        return listagem;
    };
    const J row{{"sujeito", "Ana"}, {"iniciado_em", "2023-03-01T00:30:00+00:00"}};
    auto nomes = [](const std::vector<J>& v) {
        std::vector<std::string> r;
        for (const auto& x : v) r.push_back(x.value("name", "?"));
        return r;
    };
    listagem = {J{{"name", "Alfa_20230301_101010.csv"}}, J{{"name", "Alfa_20230302_101010.csv"}},
                J{{"name", "Beta_20230227_090000.csv"}}, J::object()};
    EXPECT_EQ(nomes(h::_encontrar_csvs_sessao(row, "Inst", listar)),
              (std::vector<std::string>{"Alfa_20230301_101010.csv", "Beta_20230227_090000.csv"}));
    // No day stamp: only "_<month>." stands; a time of day equal to a month passes.
    listagem = {J{{"name", "Alfa_20230401_202302.csv"}}, J{{"name", "Velho_12345678_202302.csv"}},
                J{{"name", "Alfa_20230401_101010.csv"}}, J::object()};
    EXPECT_EQ(nomes(h::_encontrar_csvs_sessao(row, "Inst", listar)),
              (std::vector<std::string>{"Alfa_20230401_202302.csv", "Velho_12345678_202302.csv"}));
    // Unreadable start: everything, the record without a name included.
    EXPECT_EQ(h::_encontrar_csvs_sessao(J{{"sujeito", "Ana"}, {"iniciado_em", "x"}}, "Inst", listar).size(), 4u);
    const int antes = chamadas;
    EXPECT_TRUE(h::_encontrar_csvs_sessao(J{{"sujeito", ""}}, "Inst", listar).empty());
    EXPECT_TRUE(h::_encontrar_csvs_sessao(J::object(), "Inst", listar).empty());
    EXPECT_EQ(chamadas, antes);  // no subject: no listing
}

TEST_F(Nucleo, PastaDoSujeitoNuncaSaiDoDestino) {
    const fs::path base = "/destino";
    for (const std::string nome : {"Ana Maria", "..", ".", "...", "../../etc", "a/b", "a\\b", "C:x", "x\ny", "/abs", ""}) {
        const std::string p = h::pasta_do_sujeito(nome);
        const fs::path dentro = (base / fs::path(p)).lexically_normal();
        EXPECT_EQ(dentro.parent_path(), base) << nome << " -> " << p;
        EXPECT_NE(p.find_first_not_of('.'), std::string::npos) << nome;
    }
    EXPECT_EQ(h::pasta_do_sujeito("José Ñ"), "José Ñ");
    const auto d = h::destino_arquivo("/destino", "../x", "Alfa_20260903_141129.csv");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->parent_path().parent_path(), fs::path("/destino"));
    // Stored names come from the server: whatever they hold, the file lands in the subject's folder.
    for (const std::string hostil : {"..", "../x.csv", "a/../../b.csv", "/etc/passwd", "..\\..\\c.csv", "."}) {
        const auto p = h::destino_arquivo("/destino", "Ana", hostil);
        if (!p) continue;
        EXPECT_EQ(p->lexically_normal().parent_path(), fs::path("/destino/Ana")) << hostil;
        EXPECT_NE(p->filename(), "..") << hostil;
    }
    EXPECT_EQ(h::texto_salvos(1, "/p"), "1 arquivo salvo em:\n/p");
    EXPECT_EQ(h::texto_salvos(2, "/p"), "2 arquivos salvos em:\n/p");
    EXPECT_EQ(h::texto_encontrados(1), "1 arquivo encontrado.");
    EXPECT_EQ(h::texto_encontrados(3), "3 arquivos encontrados.");
}

TEST_F(Nucleo, ArquivoExportado) {
    const std::vector<J> linhas = {
        J{{"iniciado_em", "2026-09-03T14:11:29Z"}, {"finalizado_em", nullptr}, {"duracao_segundos", 75.5},
          {"sujeito", "Silva, \"Zé\" Ação"}, {"experimento_nome", "=HYPERLINK(\"x\")"}, {"numero_maquina", 2},
          {"concluido", true}, {"extra", "ignorado"}},
        J{{"sujeito", "-5"}, {"ambiente", "@cmd"}, {"concluido", false}},
    };
    const std::string txt = h::texto_exportacao(linhas);
    ASSERT_EQ(txt.rfind("\xEF\xBB\xBF", 0), 0u);
    std::vector<std::string> recs;
    std::string resto = txt.substr(3);
    for (std::size_t p; (p = resto.find("\r\n")) != std::string::npos; resto = resto.substr(p + 2))
        recs.push_back(resto.substr(0, p));
    EXPECT_TRUE(resto.empty());
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0],
              "iniciado_em,finalizado_em,duracao_segundos,ambiente,experimento_nome,sujeito,numero_maquina,"
              "total_respostas,total_erros,total_reforcos,fase_final,total_fases,concluido");
    EXPECT_EQ(recs[1], "2026-09-03 11:11:29,,75.5,,\"'=HYPERLINK(\"\"x\"\")\",\"Silva, \"\"Zé\"\" Ação\",2,,,,,,True");
    EXPECT_EQ(recs[2], ",,,'@cmd,,-5,,,,,,,False");

    const fs::path pasta = vt_teste::nova_pasta("export");
    const fs::path alvo = pasta / "historico.csv";
    ASSERT_TRUE(h::exportar_csv(alvo, linhas).first);
    EXPECT_EQ(ler(alvo), txt);
    // A target that cannot be replaced (a folder): the failure's text, and the
    // earlier export beside it untouched.
    fs::create_directories(pasta / "pasta.csv" / "dentro");
    const auto r = h::exportar_csv(pasta / "pasta.csv", {});
    EXPECT_FALSE(r.first);
    EXPECT_FALSE(r.second.empty());
    EXPECT_EQ(ler(alvo), txt);
}

TEST_F(Nucleo, EnderecoLembradoPorInstituicao) {
    const fs::path arq = veltramond::base::PASTA_LOCAL() / "emails_sujeitos.json";
    std::error_code ec;
    fs::remove(arq, ec);
    EXPECT_EQ(h::_ler_email_prof("Inst A"), "");
    h::_salvar_email_prof("Inst A", "prof@uni.br");
    EXPECT_EQ(h::_ler_email_prof("Inst A"), "prof@uni.br");
    EXPECT_EQ(h::_ler_email_prof("Inst B"), "");
    {
        std::ofstream f(arq, std::ios::binary | std::ios::trunc);
        f << R"({"Ana": "ana@x.org", "professor_Inst A": "velho@uni.br"})";
    }
    h::_salvar_email_prof("Inst A", "novo@uni.br");
    EXPECT_EQ(ler(arq), R"({"Ana": "ana@x.org", "professor_Inst A": "novo@uni.br"})");
    {
        std::ofstream f(arq, std::ios::binary | std::ios::trunc);
        f << R"(["lista"])";
    }
    EXPECT_EQ(h::_ler_email_prof("Inst A"), "");
    h::_salvar_email_prof("Inst A", "x@y.br");
    EXPECT_EQ(ler(arq), R"(["lista"])");
    fs::remove(arq, ec);
}

TEST_F(Nucleo, AvisoDeCopiaLocal) {
    EXPECT_EQ(h::_aviso_copia_local(0), "");
    EXPECT_NE(h::_aviso_copia_local(1), h::_aviso_copia_local(2));
    EXPECT_NE(h::_aviso_copia_local(2).find('2'), std::string::npos);
}
