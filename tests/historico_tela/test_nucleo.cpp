// The history screen's core: formatting, filters, the matching of a session's
// stored files, the subject folder names, the export file and the remembered
// staff address.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/_base.h"
#include "dados/gerenciador.h"
#include "suporte/ambiente_temporario.h"
#include "suporte/pasta_temporaria.h"
#include "base/i18n.h"
#include "telas/historico/tela_historico_nucleo.h"

namespace fs = std::filesystem;
namespace h = veltramond::telas::historico;
using J = nlohmann::json;

namespace {

// googletest builds a new fixture for each test, so the time zone member is in place before SetUp
// runs and is destroyed when that test ends.
class Nucleo : public ::testing::Test {
protected:
    // The expected texts below, such as "Máquina 3" or "1 arquivo salvo em:", are the Portuguese
    // ones.
    void SetUp() override { veltramond::base::i18n::carregar("pt"); }
    // In a POSIX zone the number is what is added to local time to reach UTC, so a positive 3
    // means west: 12:30 UTC reads as 09:30 here. No daylight saving rule is given, so the offset
    // is the same all year.
    vt_teste::FusoTemporario fuso_{"<-03>3"};  // the machine three hours behind UTC
};

}  // namespace

TEST_F(Nucleo, Duracoes)
{
    // Minutes are not folded into hours: 3725 is 62 * 60 + 5, hence "62m05s". A fraction is cut,
    // not rounded (75.9 gives 75 seconds), and text counts only when it is a whole number, so "90"
    // is read and "90.5" is not.
    const std::vector<std::pair<J, std::string>> casos = {{0, "0s"},
                                                          {59, "59s"},
                                                          {60, "1m00s"},
                                                          {65, "1m05s"},
                                                          {3725, "62m05s"},
                                                          {75.9, "1m15s"},
                                                          {"90", "1m30s"},
                                                          {-5, "-5s"},
                                                          {"90.5", "—"},
                                                          {J(), "—"},
                                                          {"", "—"},
                                                          {"abc", "—"},
                                                          {J::array(), "—"},
                                                          // Past 64 bits a number is no duration.
                                                          {1e21, "—"},
                                                          {-1e21, "—"},
                                                          {J(18446744073709551615ULL), "—"},
                                                          {-0.0, "0s"}};
    for (const auto& [v, esperado] : casos) EXPECT_EQ(h::_fmt_dur(v), esperado) << v.dump();
}

TEST_F(Nucleo, DatasCurtasELocais)
{
    EXPECT_EQ(h::_fmt_data("2026-08-15T12:30:00Z"), "15/08 09h30");
    EXPECT_EQ(h::_fmt_data("2026-08-15T12:30:00+00:00"), "15/08 09h30");
    // The backend writes UTC: a stamp without an offset is UTC too.
    EXPECT_EQ(h::_fmt_data("2026-08-15"), "14/08 21h00");
    // Text that is no date is cut to ten characters, not ten bytes: the "à" takes two bytes in
    // UTF-8, and a cut by bytes would lose the last "o" or could split a letter.
    EXPECT_EQ(h::_fmt_data("ontem à noite"), "ontem à no");
    EXPECT_EQ(h::_fmt_data(""), "—");
    EXPECT_EQ(h::_fmt_data(J()), "—");
    // The four spellings name one moment; the fraction of a second is dropped.
    for (const char* s : {"2026-09-03T14:11:29+00:00", "2026-09-03T14:11:29Z", "2026-09-03T14:11:29",
                          "2026-09-03T14:11:29.123456+00:00"})
        EXPECT_EQ(h::_iso_local(s), "2026-09-03 11:11:29") << s;
    EXPECT_EQ(h::_iso_local(""), "");
    EXPECT_EQ(h::_iso_local(J()), "");
    // Unlike the table's short form, the export's form returns unreadable text whole, and an empty
    // value as empty text instead of a dash.
    EXPECT_EQ(h::_iso_local("sem data"), "sem data");
}

// One stamp without an offset, near midnight UTC: the table, the export and
// the match of the session's files must all read it as the same moment.
TEST_F(Nucleo, CarimboSemFusoLidoComoUtcPorTodos)
{
    const std::string s = "2026-03-01T01:30:00";
    EXPECT_EQ(h::_fmt_data(s), "28/02 22h30");
    EXPECT_EQ(h::_iso_local(s), "2026-02-28 22:30:00");
    // The window is centred on the local day. 01:30 UTC on 1 March is 22:30 on 28 February here,
    // so it runs from 27 February to 1 March; centred on the UTC day it would end on 2 March.
    EXPECT_EQ(h::datas_sessao(s), (std::set<std::string>{"20260227", "20260228", "20260301"}));
    EXPECT_EQ(h::datas_sessao(s), h::datas_sessao(s + "Z"));
    EXPECT_EQ(h::_fmt_data(s), h::_fmt_data(s + "+00:00"));
}

TEST_F(Nucleo, CelulasDaTabela)
{
    auto c = h::celulas(J{{"iniciado_em", "2026-08-15T12:30:00Z"},
                          {"numero_maquina", 3},
                          {"experimento_nome", ""},
                          {"sujeito", "Ana"},
                          {"total_respostas", 12},
                          {"total_reforcos", 4},
                          {"concluido", true}});
    EXPECT_EQ(c, (std::vector<std::string>{"15/08 09h30", "Máquina 3", "", "Ana", "12", "4", "✓"}));
    // Absent fields get defaults: machine 1, zero counts, not concluded, and a dash for the rest.
    // An experiment name that is present but empty stays empty, as in the row above, while an
    // empty subject turns into a dash.
    c = h::celulas(J::object());
    EXPECT_EQ(c, (std::vector<std::string>{"—", "Máquina 1", "—", "—", "0", "0", "✗"}));
    EXPECT_EQ(h::celulas(J{{"sujeito", ""}})[3], "—");
}

TEST_F(Nucleo, LargurasDasColunas)
{
    // The columns share the width in the ratio 2:2:4:2:1:1:2, which adds up to the 14 checked
    // below, after about 80 pixels are held back. Each share is cut to a whole pixel, so at 1366
    // the columns sum to 1281.
    EXPECT_EQ(h::calc_col_widths(1920), (std::vector<int>{262, 262, 525, 262, 131, 131, 262}));
    EXPECT_EQ(h::calc_col_widths(1366), (std::vector<int>{183, 183, 367, 183, 91, 91, 183}));
    // Every share would fall below the 30 pixel minimum, so the minimum wins and the columns
    // together (210) are wider than the space given.
    EXPECT_EQ(h::calc_col_widths(100), (std::vector<int>(7, 30)));
    int soma = 0;
    for (const auto& c : h::_colunas()) soma += c.second;
    EXPECT_EQ(soma, 14);
    EXPECT_EQ(h::dias_do_periodo("1 ano"), 365);
    // A period text that is not recognised falls back to 30 days.
    EXPECT_EQ(h::dias_do_periodo("2 anos"), 30);
}

TEST_F(Nucleo, Filtros)
{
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
    // The two rows without a machine number count as machine 1. The comparison is on the whole
    // label, so "Máquina 10" does not match.
    EXPECT_EQ(n(f("Todos", "Máquina 1", "Todos", "")), 2u);
    EXPECT_EQ(n(f("Todos", "Todas", "Alfa", "")), 1u);
    // The subject is trimmed and matched anywhere in the name without regard to case, but accents
    // still count.
    EXPECT_EQ(n(f("Todos", "Todas", "Todos", "  ANA ")), 2u);  // Mariana and ana, not Ána
    // Labels are sorted as text, which puts 10 before 2. Machine 1 appears because of the rows
    // that carry no number.
    EXPECT_EQ(h::escolhas_maquina(dados), (std::vector<std::string>{"Máquina 1", "Máquina 10", "Máquina 2"}));
    // Empty and absent names are left out, and names that differ only in case remain separate
    // choices.
    EXPECT_EQ(h::escolhas_experimento(dados), (std::vector<std::string>{"Alfa", "alfa"}));
    const auto r = h::resumo_lote({J{{"sujeito", "bia"}}, J{{"sujeito", "Érica"}}, J{{"sujeito", "Bia"}},
                                   J{{"sujeito", "bia"}, {"experimento_nome", "X"}}, J{{"sujeito", ""}}});
    // Repeated subjects collapse only when spelled identically; capitals sort before small letters
    // and accented ones last. The row with an empty subject adds no name here, yet is still
    // counted among the five sessions.
    EXPECT_EQ(r.sujeitos, (std::vector<std::string>{"Bia", "bia", "Érica"}));
    EXPECT_EQ(r.experimentos, (std::vector<std::string>{"X"}));
    EXPECT_EQ(r.sessoes, 5u);
}

TEST_F(Nucleo, DatasDaSessao)
{
    // 00:30 UTC on 1 March is still 28 February locally. 2023 has no 29 February, so the day
    // before is the 27th; the leap year 2024 below centres on the 29th instead.
    EXPECT_EQ(h::datas_sessao("2023-03-01T00:30:00+00:00"),
              (std::set<std::string>{"20230227", "20230228", "20230301"}));
    EXPECT_EQ(h::datas_sessao("2023-03-01T00:30:00Z"), (std::set<std::string>{"20230227", "20230228", "20230301"}));
    EXPECT_EQ(h::datas_sessao("2024-03-01T00:30:00Z"), (std::set<std::string>{"20240228", "20240229", "20240301"}));
    // Noon UTC is 09:00 on the same local day, and the day after crosses into the next year.
    EXPECT_EQ(h::datas_sessao("2025-12-31T12:00:00"), (std::set<std::string>{"20251230", "20251231", "20260101"}));
    EXPECT_TRUE(h::datas_sessao("").empty());
    EXPECT_TRUE(h::datas_sessao(J()).empty());
    EXPECT_TRUE(h::datas_sessao("ontem").empty());
}

TEST_F(Nucleo, ArquivosDaSessao)
{
    // Counts the listings asked for, so that the end of the test can show that a row without a
    // subject asks for none.
    int chamadas = 0;
    // The fake listing returns this vector, captured by reference, so refilling it changes what
    // the next search sees.
    std::vector<J> listagem;
    auto listar = [&](const std::string& inst, const std::string& suj) {
        ++chamadas;
        EXPECT_EQ(inst, "Inst");
        EXPECT_EQ(suj, "Ana");
        return listagem;
    };
    // The experiment "Alfa" is stored under its own slug and, on machines
    // where it has a display name, under "Alfa_Nova".
    auto slugs = [](const std::string& nome, const std::string& amb) {
        EXPECT_EQ(amb, "pesquisa");
        return nome == "Alfa" ? std::set<std::string>{"Alfa", "Alfa_Nova"} : std::set<std::string>{nome};
    };
    const J row{{"sujeito", "Ana"},
                {"experimento_nome", "Alfa"},
                {"ambiente", "pesquisa"},
                {"iniciado_em", "2023-03-01T00:30:00+00:00"}};
    // Keeps the order in which the files were returned. A file without a name would show up as "?"
    // and fail the comparison.
    auto achados = [&](const J& r) {
        std::vector<std::string> v;
        for (const auto& x : h::_encontrar_csvs_sessao(r, "Inst", listar, slugs)) v.push_back(x.value("name", "?"));
        return v;
    };
    using V = std::vector<std::string>;
    // The window is 27 February to 1 March. "Alfa_20230302" is a day late, "Alfa_2" and "xAlfa"
    // are not among this experiment's slugs even though they contain one, the ".bak" name does not
    // end in ".csv", and the last entry has no name at all.
    listagem = {J{{"name", "Alfa_20230301_101010.csv"}},     J{{"name", "Alfa_Nova_20230227_090000.csv"}},
                J{{"name", "Alfa_20230302_101010.csv"}},     J{{"name", "Beta_20230301_101010.csv"}},
                J{{"name", "Alfa_2_20230301_101010.csv"}},   J{{"name", "xAlfa_20230301_101010.csv"}},
                J{{"name", "Alfa_20230301_101010.csv.bak"}}, J::object()};
    EXPECT_EQ(achados(row), (V{"Alfa_20230301_101010.csv", "Alfa_Nova_20230227_090000.csv"}))
        << "only this experiment's files, dated within a day";

    // No day matches: older names of this experiment ending in the month.
    listagem = {J{{"name", "Alfa_12345678_202302.csv"}}, J{{"name", "Beta_12345678_202302.csv"}},
                J{{"name", "Alfa_20230401_101010.csv"}}, J{{"name", "Velho_202302.csv"}}};
    // The month is that of the local start, February (202302), although the UTC stamp is already
    // in March. The slug is still required, which leaves "Beta" and "Velho" out.
    EXPECT_EQ(achados(row), (V{"Alfa_12345678_202302.csv"}));

    // No readable start: no session to tie a file to, so nothing is offered.
    for (const J& inicio : {J("x"), J(""), J()}) {
        J r = row;
        r["iniciado_em"] = inicio;
        EXPECT_TRUE(achados(r).empty()) << inicio.dump();
    }
    J sem_inicio = row;
    sem_inicio.erase("iniciado_em");
    EXPECT_TRUE(achados(sem_inicio).empty());
    const int antes = chamadas;
    EXPECT_TRUE(achados(J{{"sujeito", ""}, {"iniciado_em", "2023-03-01T00:30:00Z"}}).empty());
    EXPECT_TRUE(h::_encontrar_csvs_sessao(J::object(), "Inst", listar, slugs).empty());
    EXPECT_EQ(chamadas, antes);  // no subject: no listing
}

TEST_F(Nucleo, SlugsDoExperimentoIncluemONomeExibidoDestaMaquina)
{
    namespace g = veltramond::dados::gerenciador;
    // Both environments get an experiment with the same name but different display names, so the
    // result shows which environment was searched.
    g::salvar("pesquisa",
              nlohmann::ordered_json{{"id", "h1"}, {"nome", "Esquema FR"}, {"nome_exibido", "Ação — teste"}});
    g::salvar("aula", nlohmann::ordered_json{{"id", "h2"}, {"nome", "Esquema FR"}, {"nome_exibido", "Aula X"}});
    // Accents are stripped and each space becomes an underscore. The long dash in "Ação — teste"
    // vanishes while the spaces on both sides stay, hence the double underscore.
    EXPECT_EQ(h::slugs_experimento_padrao("Esquema FR", "pesquisa"),
              (std::set<std::string>{"Esquema_FR", "Acao__teste"}));
    // An empty environment searches both, so the display names of each are collected.
    EXPECT_EQ(h::slugs_experimento_padrao("Esquema FR", ""),
              (std::set<std::string>{"Esquema_FR", "Acao__teste", "Aula_X"}));
    // With no stored experiment of that name, only the slug of the name itself is left.
    EXPECT_EQ(h::slugs_experimento_padrao("Outro", "aula"), (std::set<std::string>{"Outro"}));
    EXPECT_EQ(h::slugs_experimento_padrao("", "aula"), (std::set<std::string>{"", "exp"}));
    // The stamp is what stands between a known slug and the extension; a name that starts with
    // none of the given slugs has no stamp.
    EXPECT_EQ(h::carimbo_do_nome("Acao__teste_20260903_111129.csv", {"Esquema_FR", "Acao__teste"}), "20260903_111129");
    EXPECT_EQ(h::carimbo_do_nome("Outro_20260903_111129.csv", {"Esquema_FR"}), std::nullopt);
}

TEST_F(Nucleo, LoteSoLevaOsExperimentosDasLinhasDoSujeito)
{
    // Ana's folder holds a class session the batch's rows do not show, and
    // Bia's holds Alfa, which only Ana's rows carry.
    const auto lote = h::resumo_lote({J{{"sujeito", "Ana"}, {"experimento_nome", "Alfa"}, {"ambiente", "pesquisa"}},
                                      J{{"sujeito", "Bia"}, {"experimento_nome", "Beta"}, {"ambiente", "pesquisa"}}});
    // The rows carry no start time, so files here are chosen by subject and experiment alone, not
    // by date.
    const std::map<std::string, std::vector<J>> pastas = {
        {"Ana", {J{{"name", "Alfa_20260903_111129.csv"}}, J{{"name", "Aula1_20260903_090000.csv"}}}},
        {"Bia", {J{{"name", "Alfa_20260903_111129.csv"}}, J{{"name", "Beta_20260902_111129.csv"}}}}};
    // at() throws for a subject missing from the map, so listing a folder outside the batch fails
    // the test.
    auto listar = [&](const std::string&, const std::string& suj) { return pastas.at(suj); };
    auto slugs = [](const std::string& nome, const std::string&) { return std::set<std::string>{nome}; };
    std::vector<std::string> r;
    for (const auto& [suj, it] : h::arquivos_do_lote("Inst", lote, listar, slugs))
        r.push_back(suj + "/" + it["name"].get<std::string>());
    // Alfa and Beta are both in the batch as a whole, so filtering by one shared list would also
    // bring "Bia/Alfa_20260903_111129.csv". The pairing has to stay per subject.
    EXPECT_EQ(r, (std::vector<std::string>{"Ana/Alfa_20260903_111129.csv", "Bia/Beta_20260902_111129.csv"}));
}

TEST_F(Nucleo, NomesLocaisDeUmaExecucaoNuncaSeRepetem)
{
    // One object stands for one run: it remembers each path it has given out, so the cases below
    // depend on their order.
    h::NomesUnicos n;
    // Paths are compared without regard to case, because on a file system that ignores case
    // "ANA_1.csv" would overwrite "Ana_1.csv"; with the plain name and (2) taken, it gets (3) and
    // keeps its own spelling. A name given out as a numbered variant is taken too, so asking for
    // "Ana_1 (2).csv" yields "Ana_1 (2) (2).csv". The number goes before the extension, or at the
    // end if there is none.
    const std::vector<std::pair<fs::path, fs::path>> casos = {{"/d/Ana/Ana_1.csv", "/d/Ana/Ana_1.csv"},
                                                              {"/d/Ana/Ana_1.csv", "/d/Ana/Ana_1 (2).csv"},
                                                              {"/d/ana/ANA_1.csv", "/d/ana/ANA_1 (3).csv"},
                                                              {"/d/Bia/Ana_1.csv", "/d/Bia/Ana_1.csv"},
                                                              {"/d/Ana/Ana_1 (2).csv", "/d/Ana/Ana_1 (2) (2).csv"},
                                                              {"/d/Ana/sem_ext", "/d/Ana/sem_ext"},
                                                              {"/d/Ana/sem_ext", "/d/Ana/sem_ext (2)"}};
    for (const auto& [pedido, esperado] : casos) EXPECT_EQ(n.reservar(pedido), esperado) << pedido;
}

TEST_F(Nucleo, PastaDoSujeitoNuncaSaiDoDestino)
{
    const fs::path base = "/destino";
    for (const std::string nome :
         {"Ana Maria", "..", ".", "...", "../../etc", "a/b", "a\\b", "C:x", "x\ny", "/abs", ""}) {
        const std::string p = h::pasta_do_sujeito(nome);
        // Normalising resolves ".." on the text alone, without touching the disk, so a name that
        // climbs out or adds a level shows up as a different parent.
        const fs::path dentro = (base / fs::path(p)).lexically_normal();
        EXPECT_EQ(dentro.parent_path(), base) << nome << " -> " << p;
        // At least one character must not be a dot. This also rules out an empty result, which
        // would put the files straight into the destination.
        EXPECT_NE(p.find_first_not_of('.'), std::string::npos) << nome;
    }
    EXPECT_EQ(h::pasta_do_sujeito("José Ñ"), "José Ñ");
    const auto d = h::destino_arquivo("/destino", "../x", "Alfa_20260903_141129.csv");
    ASSERT_TRUE(d);
    // Two levels up from the file, past the subject's folder, must be the destination itself.
    EXPECT_EQ(d->parent_path().parent_path(), fs::path("/destino"));
    // Stored names come from the server: whatever they hold, the file lands in the subject's folder.
    for (const std::string hostil : {"..", "../x.csv", "a/../../b.csv", "/etc/passwd", "..\\..\\c.csv", "."}) {
        const auto p = h::destino_arquivo("/destino", "Ana", hostil);
        // Refusing the name outright is an accepted answer; only a path that is returned has to
        // stay in the folder.
        if (!p) continue;
        EXPECT_EQ(p->lexically_normal().parent_path(), fs::path("/destino/Ana")) << hostil;
        EXPECT_NE(p->filename(), "..") << hostil;
    }
    EXPECT_EQ(h::texto_salvos(1, "/p"), "1 arquivo salvo em:\n/p");
    EXPECT_EQ(h::texto_salvos(2, "/p"), "2 arquivos salvos em:\n/p");
    EXPECT_EQ(h::texto_encontrados(1), "1 arquivo encontrado.");
    EXPECT_EQ(h::texto_encontrados(3), "3 arquivos encontrados.");
}

TEST_F(Nucleo, ArquivoExportado)
{
    const std::vector<J> linhas = {
        J{{"iniciado_em", "2026-09-03T14:11:29Z"},
          {"finalizado_em", nullptr},
          {"duracao_segundos", 75.5},
          {"sujeito", "Silva, \"Zé\" Ação"},
          {"experimento_nome", "=HYPERLINK(\"x\")"},
          {"numero_maquina", 2},
          {"concluido", true},
          {"extra", "ignorado"}},
        J{{"sujeito", "-5"}, {"ambiente", "@cmd"}, {"concluido", false}},
        // Unreadable stamps are written as they came, escaped like any text.
        J{{"iniciado_em", "=HYPERLINK(\"x\")"}, {"finalizado_em", "+cmd"}},
    };
    const std::string txt = h::texto_exportacao(linhas);
    // The text opens with the three-byte UTF-8 mark, by which spreadsheet programs recognise the
    // encoding and show accents properly.
    ASSERT_EQ(txt.rfind("\xEF\xBB\xBF", 0), 0u);
    std::vector<std::string> recs;
    std::string resto = txt.substr(3);
    // Splitting on the line ending is enough because no field here contains one. What is left must
    // be empty, which shows that the last record is terminated as well.
    for (std::size_t p; (p = resto.find("\r\n")) != std::string::npos; resto = resto.substr(p + 2))
        recs.push_back(resto.substr(0, p));
    EXPECT_TRUE(resto.empty());
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0],
              "iniciado_em,finalizado_em,duracao_segundos,ambiente,experimento_nome,sujeito,numero_maquina,"
              "total_respostas,total_erros,total_reforcos,fase_final,total_fases,concluido");
    // Two steps apply in order: a formula gets an apostrophe in front, then a field holding quotes
    // or commas is quoted with its inner quotes doubled. A null end time becomes an empty field,
    // and the "extra" key has no column, so it is dropped.
    EXPECT_EQ(recs[1], "2026-09-03 11:11:29,,75.5,,\"'=HYPERLINK(\"\"x\"\")\",\"Silva, \"\"Zé\"\" Ação\",2,,,,,,True");
    // "-5" is a plain signed number and stays as it is, while "@cmd" could be run as a formula and
    // gets the apostrophe. An absent value is empty, but false is written out as "False".
    EXPECT_EQ(recs[2], ",,,'@cmd,,-5,,,,,,,False");
    EXPECT_EQ(recs[3], "\"'=HYPERLINK(\"\"x\"\")\",'+cmd,,,,,,,,,,,");

    const fs::path pasta = vt_teste::nova_pasta("export");
    const fs::path alvo = pasta / "historico.csv";
    ASSERT_TRUE(h::exportar_csv(alvo, linhas).first);
    EXPECT_EQ(vt_teste::ler_arquivo(alvo), txt);
    // A target that cannot be replaced (a folder): the failure's text, and the
    // earlier export beside it untouched.
    fs::create_directories(pasta / "pasta.csv" / "dentro");
    // The folder inside keeps "pasta.csv" from being empty, so a plain remove could not clear it
    // out of the way either.
    const auto r = h::exportar_csv(pasta / "pasta.csv", {});
    EXPECT_FALSE(r.first);
    EXPECT_FALSE(r.second.empty());
    EXPECT_EQ(vt_teste::ler_arquivo(alvo), txt);
}

// The export follows the session file's spreadsheet rule, full-width signs
// and signed numbers followed by words included.
TEST_F(Nucleo, ExportacaoSegueARegraDaPlanilhaDoArquivoDeSessao)
{
    const std::pair<const char*, const char*> casos[] = {
        {"-5 pontos", "-5 pontos"},  {"+2,5", "\"+2,5\""},   {"-5+3", "'-5+3"}, {"\uFF1Dcmd", "'\uFF1Dcmd"},
        {"\uFF20ana", "'\uFF20ana"}, {"\uFF0D5", "\uFF0D5"}, {"Ana", "Ana"},
    };
    for (const auto& [sujeito, celula] : casos) {
        const std::string txt = h::texto_exportacao({J{{"sujeito", sujeito}}});
        // The subject is the sixth of 13 columns: five commas before it and seven after. The
        // leading line break belongs to the header, so the match covers a whole record.
        EXPECT_NE(txt.find("\r\n,,,,," + std::string(celula) + ",,,,,,,\r\n"), std::string::npos) << sujeito << "\n"
                                                                                                  << txt;
    }
}

TEST_F(Nucleo, EnderecoLembradoPorInstituicao)
{
    const fs::path arq = veltramond::base::PASTA_LOCAL() / "emails_sujeitos.json";
    std::error_code ec;
    // Start without the file, so the first read shows that a missing file gives an empty address.
    fs::remove(arq, ec);
    EXPECT_EQ(h::_ler_email_prof("Inst A"), "");
    h::_salvar_email_prof("Inst A", "prof@uni.br");
    EXPECT_EQ(h::_ler_email_prof("Inst A"), "prof@uni.br");
    EXPECT_EQ(h::_ler_email_prof("Inst B"), "");
    {
        // The inner block closes the stream, so the content is on disk before the next call reads
        // it.
        std::ofstream f(arq, std::ios::binary | std::ios::trunc);
        f << R"({"Ana": "ana@x.org", "professor_Inst A": "velho@uni.br"})";
    }
    h::_salvar_email_prof("Inst A", "novo@uni.br");
    // Only this institution's key changes: the subject's entry, the order of the keys and the
    // spacing are kept.
    EXPECT_EQ(vt_teste::ler_arquivo(arq), R"({"Ana": "ana@x.org", "professor_Inst A": "novo@uni.br"})");
    {
        std::ofstream f(arq, std::ios::binary | std::ios::trunc);
        f << R"(["lista"])";
    }
    EXPECT_EQ(h::_ler_email_prof("Inst A"), "");
    // Not an object: set aside whole, and a new file remembers the address.
    h::_salvar_email_prof("Inst A", "x@y.br");
    EXPECT_EQ(vt_teste::ler_arquivo(arq), R"({"professor_Inst A": "x@y.br"})");
    int postos = 0;
    // The file set aside keeps the original name plus ".corrompido-" and a suffix, so it is found
    // by its prefix. It must hold the old content unchanged.
    for (const auto& f : fs::directory_iterator(arq.parent_path()))
        if (f.path().filename().string().rfind(arq.filename().string() + ".corrompido-", 0) == 0) {
            EXPECT_EQ(vt_teste::ler_arquivo(f.path()), R"(["lista"])");
            fs::remove(f.path(), ec);
            ++postos;
        }
    // Exactly one copy: the read before the save sets nothing aside.
    EXPECT_EQ(postos, 1);
    fs::remove(arq, ec);
}

TEST_F(Nucleo, AvisoDeCopiaLocal)
{
    // With nothing kept locally there is no notice; one and several have different wordings, and
    // the plural one contains the count.
    EXPECT_EQ(h::_aviso_copia_local(0), "");
    EXPECT_NE(h::_aviso_copia_local(1), h::_aviso_copia_local(2));
    EXPECT_NE(h::_aviso_copia_local(2).find('2'), std::string::npos);
}
