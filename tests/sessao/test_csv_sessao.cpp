// The session's results file against a hand-written fixture, its names, the
// remote slug and the save that never replaces another session's file.
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "dados/historico.h"
#include "sessao/harness.h"
#include "suporte/locale_virgula.h"
#include "suporte/pasta_temporaria.h"
#include "base/celula_planilha.h"
#include "dados/csv_sessao.h"
#include "sessao/fim_sessao.h"

using namespace veltramond::dados::csv_sessao;
using namespace veltramond::sessao::fim_sessao;
using veltramond::dados::reforco::RC;

namespace {

// The read is binary so that the BOM and the \r\n line ends reach the comparison unchanged. A file
// that can't be opened gives an empty string and no error, so a caller that depends on the file
// has to test for that, as the fixture test does.
std::string ler(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The date is fixed, so hora(10, 7, 2) becomes the stamp 20260305_100702 that the save test
// expects in its file names.
QDateTime hora(int h, int m, int s) { return QDateTime(QDate(2026, 3, 5), QTime(h, m, s)); }

// d holds raw pointers to the row vectors of this same object. A copied Sessao would still point
// at the source's rows, so build one in place. The pointers are to the vectors, not to single
// rows, so a test may edit or reassign p1 or p3 after construction and compor_csv sees the change.
struct Sessao {
    std::vector<Linha> p1, p2, p3, pmin, som;
    DadosSessaoCsv d;
    Sessao()
    {
        // The phases differ in what they leave out and in how values are typed: a real 4.5, the
        // padded text " 3 " and a FI with no parameters. The title holds a comma and quotes so
        // that its cell needs CSV quoting.
        d.exp = Json::parse(R"({"nome":"exp_a","nome_exibido":"Teste, \"A\"","fases":[
          {"esquema":"FR","params":{"fr_valor":5},"num_figuras":3,"n_segundos":4,"x_segundos":0,
           "criterio_reforcos":0,"criterio_tempo_min":2,"figura_alvo":"a.png"},
          {"esquema":"LAG","params":{"lag_n":2},"num_figuras":3,"n_segundos":4.5,"criterio_reforcos":10,
           "figura_alvo":"b.png"},
          {"esquema":"EXT","params":{"ext_inatividade":" 3 "}},
          {"esquema":"FI","params":{}}]})");
        d.vinculo = Json{{"instituicao", "x"}, {"numero_maquina", 3}};
        d.nome_part = "Lua Azul";
        d.inicio = hora(9, 7, 1);
        d.reg_por_min = true;
        d.com_som = true;
        d.hostname = "lab-pc";
        d.perfil_cor = "deuteranopia";
        d.versao = "2.1.4";
        d.cliques_fig = {{"a.png", 6}, {"b.png", 4}, {"c.png", 3}};
        d.rc_da_fase = [](const Json& f) {
            RC rc;
            if (f.value("esquema", "") == "FR") rc = RC{true, {2, 5}, false, true};
            return rc;
        };
        const std::vector<Json> g1{"a.png", "vazio", "b.png", "vazio", "c.png", "vazio", "vazio", "vazio", "vazio"};
        const std::vector<Json> g2{"vazio", "c.png", "vazio", "a.png", "vazio", "vazio", "b.png", "vazio", "vazio"};
        // Appends the nine grid cells to the 21 leading ones, so a full row has 30. Index 15 is
        // the target figure and index 21 the first grid cell; a later test overwrites both by
        // number.
        auto p1 = [&](std::vector<Json> ini, std::vector<Json> g) {
            ini.insert(ini.end(), g.begin(), g.end());
            return Linha(ini);
        };
        // this-> is needed because the lambda above hides the member of the same name. Cells 2 to
        // 10 are running click counts for nine figures, so the last row's 6, 4, 3 agree with the
        // totals in cliques_fig.
        this->p1 = {
            p1({1, 1, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, "FR5:3/5", "Sim", 3, "a.png", 0, 0, "", 0, "Fixa"}, g1),
            p1({2, 1, 5, 3, 2, 0, 0, 0, 0, 0, 0, 2, "FR5:0/5", "Sim", 3, "a.png", 1, 1, 0.5, 2, "Fixa"}, g1),
            p1({3, 2, 5, 4, 3, 0, 0, 0, 0, 0, 0, 3, "\u2014", "Nao", 3, "\u2014", 2, 3, 1.0, 2, "Sorteada"}, g2),
            p1({4, 2, 6, 4, 3, 0, 0, 0, 0, 0, 0, 3, "\u2014", "Nao", 3, "\u2014", 1, 4, 0.1234, 2, "Sorteada"}, g2)};
        p2 = {{1, 1, 0}, {1, 1, 2}};
        // These rows bring the awkward CSV cells: inner quotes, a comma with a line break, a
        // leading = and an empty answer.
        p3 = {{1, "Diga: \"o qu\u00ea\"?", "sim,\nn\u00e3o"}, {2, "Fim", "=SOMA(A1)"}, {3, "Sem caixa", ""}};
        pmin = {{1, 1, 2, 2, 5, 3, 2, 0, 0, 0, 0, 0, 0}, {1, 2, 2, 4, 6, 4, 3, 0, 0, 0, 0, 0, 0}};
        // The seconds are already text here, "1.75", so this row says nothing about how the engine
        // formats them. The locale test covers that with a row the engine made.
        som = {{1, 1, 2, "1.75", "ponto", 5, 70}};
        d.linhas_p1 = &this->p1;
        d.linhas_p2 = &p2;
        d.linhas_p3 = &p3;
        d.linhas_pmin = &pmin;
        d.linhas_som = &som;
    }
};

}  // namespace

TEST(CsvSessao, ComposicaoIgualAoArquivoEscritoAMao)
{
    Sessao s;
    const std::string esperado = ler(vt_teste::pasta_fixtures() / "encerramento" / "sessao_completa.csv");
    // Stopping on an empty fixture reports a missing file as such, and not as a long mismatch.
    ASSERT_FALSE(esperado.empty());
    EXPECT_EQ(compor_csv(s.d, hora(10, 7, 2)), esperado);
}

// A whole session run and written under the users' decimal-comma locale: the
// sound rows' seconds and the interval schedules' progress keep a full stop.
TEST(CsvSessao, SessaoSobLocaleDeVirgulaEscreveNumerosComPonto)
{
    // The locale is in place before the engine starts and until the CSV is composed, because a
    // number may be turned into text at either stage.
    vt_teste::LocaleVirgula virgula;
    VT_EXIGIR_LOCALE_VIRGULA();
    vt_sessao_teste::Sessao s;
    veltramond::sessao::OpcoesSessao op;
    op.com_som = true;
    const Json fases = Json::array({s.fase(
        {{"esquema", "FI"}, {"params", {{"fi_segundos", "1"}}}, {"n_segundos", "60"}, {"_rc", {{"sons", {1}}}}})});
    s.iniciar(fases, op);
    // At 1.5 s the one-second interval has passed, so the click earns its reinforcement and plays
    // one sound, the single row checked below. The further 2 s give the session time to log more
    // progress tokens.
    s.avancar(1.5);
    s.clicar_alvo();
    s.avancar(2.0);
    ASSERT_EQ(s.m->linhas_som().size(), 1u);

    EntradaSessao e;
    e.exp = Json{{"nome", "t"}, {"fases", fases}};
    e.inicio = hora(9, 0, 0);
    const std::string csv = compor_csv(dados_do_motor(*s.m, e), hora(9, 0, 4));
    EXPECT_NE(csv.find(",1.50,ponto,1,"), std::string::npos) << csv;
    // The separator is captured as any character, so a token with a comma, such as FI1:1,5/1s,
    // still matches and then fails the comparison. A pattern with a literal full stop would pass
    // over it unnoticed.
    const std::regex token_fi(R"(FI1:\d+(.)\d/1s)");
    int tokens = 0;
    for (auto it = std::sregex_iterator(csv.begin(), csv.end(), token_fi); it != std::sregex_iterator(); ++it, ++tokens)
        EXPECT_EQ((*it)[1].str(), ".") << (*it)[0].str();
    // Without a minimum, a CSV with no tokens would pass, since the loop would compare nothing.
    EXPECT_GE(tokens, 3);
    // A number with a decimal comma has to be quoted in a CSV, as in "1,50", so an opening quote
    // followed by 1 and a comma gives it away.
    EXPECT_EQ(csv.find("\"1,"), std::string::npos) << csv;
}

TEST(CsvSessao, SecoesOpcionaisEExperimentoSemFases)
{
    Sessao s;
    s.d.exp = Json::object();
    s.d.vinculo = nullptr;
    s.d.cliques_fig.clear();
    // linhas_pmin still points at two rows, so the flag alone has to keep the per-minute section
    // out.
    s.d.reg_por_min = false;
    s.d.com_som = false;
    s.d.nome_part.reset();
    s.d.linhas_p1 = s.d.linhas_p2 = s.d.linhas_p3 = s.d.linhas_som = nullptr;
    s.d.freq_tipo = "absoluta";
    const std::string csv = compor_csv(s.d, hora(10, 0, 0));
    // An absent title or participant leaves an empty cell, not a missing row. With vinculo null
    // the machine number falls back to 1, and the host name still follows it.
    EXPECT_NE(csv.find("\xEF\xBB\xBFTitulo,\r\nParticipante,\r\nMaquina,M\u00e1q. 1 \u2014 lab-pc\r\n"),
              std::string::npos);
    // configuration header directly followed by the empty row, then section 1
    EXPECT_NE(csv.find("Reforco_condicionado_sons\r\n\r\nRespostas por segundo durante exibicao das figuras "
                       "(frequencia absoluta)\r\nTempo_em_segundos,Fase,Cliques_fig1,Cliques_fig2"),
              std::string::npos);
    EXPECT_NE(csv.find("Cliques_durante_tela_vazia_no_segundo\r\n\r\n"), std::string::npos);
    // the file ends with section 3's header: no section 4 or 5, nothing after
    const std::string fim = "Fase,Texto_exibido,Resposta\r\n";
    EXPECT_EQ(csv.substr(csv.size() - fim.size()), fim);
    EXPECT_EQ(csv.find("por minuto"), std::string::npos);
    EXPECT_EQ(csv.find("Sons do"), std::string::npos);

    // a sound phase with nothing played: section 5 title and header only
    s.d.com_som = true;
    const std::string com_som = compor_csv(s.d, hora(10, 0, 0));
    // The first of the five line ends closes the line before; the other four are empty rows.
    const std::string fim5 =
        "\r\n\r\n\r\n\r\n\r\nSons do reforco condicionado\r\nApresentacao,Fase,Tempo_em_segundos,"
        "Segundos_desde_o_inicio,Origem,Som,Volume\r\n";
    EXPECT_EQ(com_som.substr(com_som.size() - fim5.size()), fim5);
}

TEST(CsvSessao, DozeFigurasGuardamNoveColunasDeCliques)
{
    Sessao s;
    s.d.cliques_fig.clear();
    for (int i = 1; i <= 12; ++i) s.d.cliques_fig.emplace_back("f" + std::to_string(i) + ".png", i);
    const std::string csv = compor_csv(s.d, hora(10, 0, 0));
    // Pontos comes straight after the ninth figure, so figures 10 to 12 get no column. The rows
    // carry nine click cells whatever the number of figures, and a tenth header would shift the
    // columns to its right.
    EXPECT_NE(csv.find("Fase,Cliques_f1.png,Cliques_f2.png,Cliques_f3.png,Cliques_f4.png,Cliques_f5.png,"
                       "Cliques_f6.png,Cliques_f7.png,Cliques_f8.png,Cliques_f9.png,Pontos,"),
              std::string::npos);
    EXPECT_EQ(csv.find("f10.png"), std::string::npos);
    EXPECT_NE(csv.find("Tempo_em_segundos_fim,Cliques_f1.png,"), std::string::npos);
}

TEST(CsvSessao, TextoDosParametros)
{
    // A value typed as text reads like a number: "7" gives media=7s. A missing FI value is a dash
    // that keeps its unit, while a missing or blank EXT limit is a bare dash without "min". CRF
    // ignores a stray fr_valor.
    const struct {
        const char* fase;
        const char* texto;
    } casos[] = {
        {R"({"esquema":"VR","params":{"vr_media":5}})", "media=5"},
        {R"({"esquema":"DRH","params":{"drh_respostas":3,"drh_janela":4}})", "3resp/4s"},
        {R"({"esquema":"FI"})", "\u2014s"},
        {R"({"esquema":"VI","params":{"vi_media":2.5}})", "media=2.5s"},
        {R"({"esquema":"FT","params":{"ft_segundos":10}})", "10s"},
        {R"({"esquema":"VT","params":{"vt_media":"7"}})", "media=7s"},
        {R"({"esquema":"DRL","params":{"drl_segundos":3}})", "3s"},
        {R"({"esquema":"EXT","params":{"ext_inatividade":3}})", "3min"},
        {R"({"esquema":"EXT","params":{"ext_inatividade":"  "}})", "\u2014"},
        {R"({"esquema":"EXT"})", "\u2014"},
        {R"({"esquema":"LAG","params":{"lag_n":4}})", "LAG 4"},
        {R"({"esquema":"CRF","params":{"fr_valor":4}})", "\u2014"},
        {R"({})", "\u2014"},
    };
    for (const auto& c : casos) EXPECT_EQ(_param_esquema(Json::parse(c.fase)), c.texto) << c.fase;
}

TEST(CsvSessao, NumerosDoRegistroEValorU)
{
    // A JSON real keeps its decimal point even when it is whole, 1.0 and not 1; an integer has
    // none, and null is an empty cell.
    EXPECT_EQ(texto_celula(Json(0.5)), "0.5");
    EXPECT_EQ(texto_celula(Json(1.0)), "1.0");
    EXPECT_EQ(texto_celula(Json(0.0)), "0.0");
    EXPECT_EQ(texto_celula(Json(0.1235)), "0.1235");
    EXPECT_EQ(texto_celula(Json(-3)), "-3");
    EXPECT_EQ(texto_celula(Json(nullptr)), "");
}

TEST(CsvSessao, NomesDoArquivo)
{
    const std::string ts = "20260305_100702";
    EXPECT_EQ(nome_arquivo_sessao(std::string("Lua Azul"), ts), "Lua_Azul_20260305_100702.csv");
    // The nine characters that Windows bars from file names each become one "_", as the space does
    // above. The ç stays, because local names keep their accents.
    EXPECT_EQ(nome_arquivo_sessao(std::string("a\\b/c:d\"e*f?g<h>i|j\u00e7"), ts),
              "a_b_c_d_e_f_g_h_i_j\u00e7_20260305_100702.csv");
    EXPECT_EQ(nome_arquivo_pre_teste(Json{{"nome", "x"}, {"nome_exibido", "Teste 1"}}, ts),
              "pre_teste_Teste_1_20260305_100702.csv");
    // The displayed name is used when it has text, then the plain name, and "exp" when the
    // experiment has neither.
    EXPECT_EQ(nome_arquivo_pre_teste(Json::object(), ts), "pre_teste_exp_20260305_100702.csv");
    EXPECT_EQ(nome_arquivo_pre_teste(Json{{"nome", "a/b:c"}, {"nome_exibido", ""}}, ts),
              "pre_teste_a_b_c_20260305_100702.csv");
}

TEST(CsvSessao, DownloadGuardaOArquivoComOMesmoNome)
{
    // A session's file and the same file downloaded later lie under one name.
    for (const char* nome : {"Lua Azul", "Jo\u00e3o d'\u00c1vila", "a_b", "x.y-z", "\u6771\u4eac 2"}) {
        const std::string ts = "20260305_100702";
        // The download keeps the stamp of the remote name and drops its Exp_1 prefix. Both
        // functions must clean the participant's name in the same way: if one changes alone, a
        // downloaded copy no longer matches the session's own file.
        EXPECT_EQ(veltramond::dados::historico::nome_local_do_csv(nome, "Exp_1_" + ts + ".csv"),
                  nome_arquivo_sessao(std::string(nome), ts))
            << nome;
    }
}

TEST(CsvSessao, NomeRemoto)
{
    const std::string ts = "20260305_100702";
    // Remote names are reduced to ASCII, unlike local ones, so ç and ã lose their marks.
    EXPECT_EQ(nome_remoto(Json{{"nome", "A\u00e7\u00e3o 1"}}, ts), "Acao_1_20260305_100702.csv");
    // cut to 30 characters before the accents go: 29 letters, then "é" (kept as e), then the rest dropped
    const std::string longo = std::string(29, 'a') + "\u00e9" + "bcdefghij";
    EXPECT_EQ(slug_experimento(Json{{"nome", longo}}), std::string(29, 'a') + "e");
    EXPECT_EQ(slug_experimento(Json{{"nome", "\u6771\u4eac"}, {"nome_exibido", ""}}), "");
    // Characters with no ASCII form vanish, so the slug can be empty and the file name then begins
    // with "_". The "exp" fallback is for an experiment without names, not for a slug that came
    // out empty.
    EXPECT_EQ(nome_remoto(Json{{"nome", "\u6771\u4eac"}}, ts), "_20260305_100702.csv");
    EXPECT_EQ(slug_experimento(Json::object()), "exp");
    // The full-width A folds to A, the hyphen stays, the space and the slash become "_" and the
    // emoji is dropped.
    EXPECT_EQ(slug_experimento(Json{{"nome_exibido", "\uff21-b c/\U0001F600"}}), "A-b_c_");
}

TEST(CsvSessao, ArquivoDoExperimentoPeloNomeInteiro)
{
    EXPECT_TRUE(nome_pertence("A_20260305_100702.csv", "A"));
    // This file belongs to an experiment called A_B; a plain prefix test would wrongly give it to
    // A.
    EXPECT_FALSE(nome_pertence("A_B_20260305_100702.csv", "A"));
    EXPECT_FALSE(nome_pertence("A_20260305_100702.csv.bak", "A"));
    // Seven and seven digits add up to the same 14 as eight and six, so the length of each group
    // counts, not just the total.
    EXPECT_FALSE(nome_pertence("A_2026030_1007021.csv", "A"));
}

// Names that sanitise alike, saved in one second: every file is kept under
// its own name, and each records the clock's time, never a moved one.
TEST(CsvSessao, SalvarNaoSubstituiOutraSessaoDoMesmoSegundo)
{
    struct Caso {
        const char* participante;  // nullptr: a pre-test
        const char* nome;
    };
    // The order matters: these saves share one folder and one second, so a suffix depends on the
    // saves before it. The three participants all clean up to Lua_Azul, hence no suffix, then _1,
    // then _2. The pre-test name comes from the title, whose space and two quotes turn into "_".
    const Caso casos[] = {
        {"Lua Azul", "Lua_Azul_20260305_100702.csv"},
        {"Lua/Azul", "Lua_Azul_20260305_100702_1.csv"},
        {"Lua:Azul", "Lua_Azul_20260305_100702_2.csv"},
        {nullptr, "pre_teste_Teste,__A__20260305_100702.csv"},
        {nullptr, "pre_teste_Teste,__A__20260305_100702_1.csv"},
    };
    // The test doesn't create these two levels, so the first save has to.
    const auto pasta = vt_teste::nova_pasta() / "nova" / "resultados";
    std::vector<std::string> salvos;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sessao s;
        // nome_part stays "Lua Azul" in a pre-test, so it is this flag that makes the file take
        // the experiment's name.
        s.d.pre_teste = c.participante == nullptr;
        if (c.participante) s.d.nome_part = c.participante;
        const auto r = salvar_csv(s.d, pasta, hora(10, 7, 2));
        EXPECT_EQ(std::filesystem::path(r.caminho).filename(), c.nome);
        // The suffix is no part of ts: the file ending in _2 reports the same stamp as the first.
        EXPECT_EQ(r.ts, "20260305_100702");
        const std::string csv = ler(r.caminho);
        EXPECT_NE(csv.find("Hora_fim,10:07:02\r\n"), std::string::npos);
        if (c.participante) {
            EXPECT_NE(csv.find(std::string("Participante,") + c.participante + "\r\n"), std::string::npos);
        }
        salvos.push_back(csv);
    }
    // The earlier files are still there, as they were written.
    EXPECT_EQ(ler(pasta / "Lua_Azul_20260305_100702.csv"), salvos[0]);
    EXPECT_EQ(ler(pasta / "Lua_Azul_20260305_100702_1.csv"), salvos[1]);
    // Five saves and five entries also rule out a temporary file left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 5);
}

TEST(CsvSessao, PastaImpossivelFalhaSemArquivo)
{
    const auto base = vt_teste::nova_pasta();
    // A regular file stands where the parent folder should be, so creating sub fails whatever
    // rights the user has. The unnamed stream closes at the end of this statement, so the file is
    // on disk before the save.
    std::ofstream(base / "arquivo") << "x";
    Sessao s;
    EXPECT_ANY_THROW(salvar_csv(s.d, base / "arquivo" / "sub", hora(10, 7, 2)));
    EXPECT_FALSE(std::filesystem::exists(base / "arquivo" / "sub"));
}

// The spreadsheet rule, one table: what a spreadsheet could run gets a "'",
// a sign before a plain number (alone or followed by plain words) stays as
// typed; the full-width signs count as the ASCII ones.
TEST(CelulaPlanilha, SoGanhaApostrofoOQuePodeSerFormula)
{
    // Neighbouring cases mark the limits: "-5 pontos" is left alone but "-5pontos" is not, for
    // lack of the blank, and "-5+3" fails on its second sign. Commas and full stops may stand
    // among the words; quotes, brackets, pipes and equals signs may not. A sign with no digit
    // after it is always marked here.
    const std::pair<const char*, const char*> casos[] = {
        {"", ""},
        {"sim", "sim"},
        {"5+5", "5+5"},
        {"Lua Azul", "Lua Azul"},
        {" =1+1", " =1+1"},  // a blank first: text to every spreadsheet
        {"-5", "-5"},
        {"+2,5", "+2,5"},
        {"-0.75", "-0.75"},
        {"-5.", "-5."},
        {"-5 pontos", "-5 pontos"},
        {"+3 acertos, acho", "+3 acertos, acho"},
        {"-5 não sei.", "-5 não sei."},
        {"=SOMA(A1)", "'=SOMA(A1)"},
        {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
        {"@usuario", "'@usuario"},
        {"+", "'+"},
        {"-", "'-"},
        {"- nada", "'- nada"},
        {"-5+3", "'-5+3"},
        {"-5pontos", "'-5pontos"},
        {"-.", "'-."},
        {"+5 HYPERLINK(\"x\")", "'+5 HYPERLINK(\"x\")"},
        {"-2 cmd|' /C calc'!A0", "'-2 cmd|' /C calc'!A0"},
        {"-1.2.3", "'-1.2.3"},
        {"\tx", "'\tx"},
        {"\r=1", "'\r=1"},
        {"'=1", "'=1"},  // already text
        // Full-width signs.
        {"\uFF1DSOMA(A1)", "'\uFF1DSOMA(A1)"},
        {"\uFF0B1", "\uFF0B1"},
        {"\uFF0D5 pontos", "\uFF0D5 pontos"},
        {"\uFF0D5\uFF0B3", "'\uFF0D5\uFF0B3"},
        {"\uFF20cmd", "'\uFF20cmd"},
        {"\uFF0B", "'\uFF0B"},
        {"-5 \uFF1Dx", "'-5 \uFF1Dx"},
        {"-5 \uFF08x\uFF09", "'-5 \uFF08x\uFF09"},
        {"\uFF41=1", "\uFF41=1"},  // a full-width letter first: text
        // A malformed byte is no sign.
        {"\xFF=1", "\xFF=1"},
        {"-5 \xC3", "-5 \xC3"},
    };
    for (const auto& [digitado, celula] : casos)
        EXPECT_EQ(veltramond::base::celula_planilha::protegida(digitado), celula) << digitado;
}

// Every cell a person typed goes through the rule: title, participant,
// figure names (target and grid cells), parameters, texts and answers.
TEST(CsvSessao, TodaCelulaDigitadaPassaPelaRegraDaPlanilha)
{
    Sessao s;
    s.d.exp["nome_exibido"] = "=HYPERLINK(\"x\")";
    s.d.exp["fases"][0]["params"]["fr_valor"] = "@soma";
    s.d.exp["fases"][0]["figura_alvo"] = "+a.png";
    s.d.exp["fases"][1]["num_figuras"] = "\uFF1D1";
    s.d.nome_part = "-2 cmd|' /C calc'!A0";
    s.d.cliques_fig = {{"=x.png", 6}, {"b.png", 4}};
    // Fixed positions in the 30-cell row: 15 is the target figure, 21 the first grid cell.
    s.p1[0][15] = "=x.png";
    s.p1[0][21] = "=x.png";
    s.p3 = {{1, "-5 pontos", "-5 pontos"}, {2, "=1+1", "+1 cmd|x"}, {3, "\uFF20a", "\tb"}};
    const std::string csv = compor_csv(s.d, hora(10, 0, 0));
    // The first piece shows the order of the steps: the apostrophe is added first, then the cell
    // is quoted for CSV, so it ends up inside the quotes. In the FR row a criterio_reforcos of 0
    // is written as a dash, between x_segundos 0 and the 2 minutes.
    for (const char* trecho : {
             "\xEF\xBB\xBFTitulo,\"'=HYPERLINK(\"\"x\"\")\"\r\n",
             "\r\nParticipante,'-2 cmd|' /C calc'!A0\r\n",
             ",1,FR,'@soma,3,4,0,\xE2\x80\x94,2,'+a.png,",
             ",2,LAG,LAG 2,'\uFF1D1,",
             ",Cliques_=x.png,Cliques_b.png,Cliques_fig3,",  // a header starts with its own name
             ",Sim,3,'=x.png,0,0,,0,Fixa,'=x.png,vazio,",
             "Fase,Texto_exibido,Resposta\r\n1,-5 pontos,-5 pontos\r\n2,'=1+1,'+1 cmd|x\r\n3,'\uFF20a,'\tb\r\n",
         })
        EXPECT_NE(csv.find(trecho), std::string::npos) << trecho << "\n" << csv;
    // The program's own cells are untouched: the hand-written fixture holds
    // signed numbers, dashes and headers only.
    Sessao limpa;
    EXPECT_EQ(compor_csv(limpa.d, hora(10, 7, 2)),
              ler(vt_teste::pasta_fixtures() / "encerramento" / "sessao_completa.csv"));
}
