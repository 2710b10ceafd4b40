/*
 * Checks the start-up sequence: its log lines and progress values, the order of its tasks when
 * steps throw, the reading of the link record, and the removal of abandoned temporaries. The first
 * tests pass plain values, small files or recording callbacks to the arranque functions and
 * compare what comes back. The last two plant real files in the program's folders, then call
 * limpar_temporarios, which works on the disk and returns a count. Those counts are compared
 * exactly, so any other removable leftover in the same folders would fail them.
 */
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "base/_base.h"
#include "arranque/arranque.h"
#include "telas/janela/arranque_servicos.h"
#include "dados/gerenciador.h"
#include "telas/galerias/modulo.h"
#include "dados/csv_recuperacao.h"
#include "suporte/ambiente_temporario.h"
#include "suporte/pasta_temporaria.h"

namespace ar = veltramond::arranque;

TEST(Arranque, LinhaDaTarefaCortaOsMilissegundos)
{
    // The difference is 412.9 ms: it is cut to 412, where rounding would give 413.
    EXPECT_EQ(ar::ms_entre(10.0, 10.4129), 412);
    EXPECT_EQ(ar::linha_tarefa(1, 3, "dados", ar::ms_entre(10.0, 10.4129)), "[ARRANQUE] 1/3 dados: 412 ms");
    EXPECT_EQ(ar::linha_tarefa(3, 3, "tela", 95, "perfil"), "[ARRANQUE] 3/3 tela: 95 ms (perfil)");
    EXPECT_EQ(ar::nome_curto("splash.arranque.provisionamento"), "provisionamento");
}

TEST(Arranque, PinturaPorEstado)
{
    struct Caso {
        int n;
        bool pronto;
        int m;
        const char* chave;
        double fracao;
    };
    // The fraction counts finished tasks, not the one under way: n = 2 shows task 2 with 1/3 done.
    // n = 0, before any task is marked, is painted as task 1. With n = 3 only pronto tells the
    // last task still running (2/3) from the end (1.0).
    const Caso casos[] = {
        {0, false, 1, "splash.arranque.dados", 0.0},
        {1, false, 1, "splash.arranque.dados", 0.0},
        {2, false, 2, "splash.arranque.provisionamento", 1.0 / 3},
        {3, false, 3, "splash.arranque.tela", 2.0 / 3},
        {3, true, 3, "splash.arranque.pronto", 1.0},
    };
    for (const auto& c : casos) {
        const auto p = ar::pintura_de(c.n, c.pronto);
        EXPECT_EQ(p.n, c.m);
        EXPECT_EQ(p.total, 3);
        EXPECT_EQ(p.chave, c.chave);
        EXPECT_DOUBLE_EQ(p.fracao, c.fracao);
    }
}

TEST(Arranque, FalhasDasTarefasNaoInterrompemOArranque)
{
    // Each callback adds its name before it throws, so the list shows that a step was reached even
    // when it failed.
    std::vector<std::string> ordem;
    ar::Passos p;
    p.marcar_tarefa = [&](int n) { ordem.push_back("tarefa" + std::to_string(n)); };
    p.migrar = [&] {
        ordem.push_back("migrar");
        throw std::runtime_error("migracao");
    };
    p.limpar_temporarios = [&] {
        ordem.push_back("limpar");
        throw std::runtime_error("pasta");
    };
    p.importar_exemplos = [&] {
        ordem.push_back("exemplos");
        throw std::runtime_error("zip");
    };
    p.registrar_crash = [&] { ordem.push_back("crash"); };
    p.provisionar = [&] {
        ordem.push_back("prov");
        // An int is not a std::exception, so a handler for that type alone would let this one
        // through and end the start-up.
        throw 1;
    };
    p.fim_tarefa = [&](const std::string&) { ordem.push_back("fim"); };
    p.terminou = [&] { ordem.push_back("terminou"); };
    ar::executar_tarefas(p);
    // Each step of task 1 is guarded on its own: migrar, limpar and exemplos all throw, yet crash
    // still runs. A task gives one "fim" however many of its steps failed, and "terminou" comes
    // last, once.
    const std::vector<std::string> esperado = {"tarefa1", "migrar",  "limpar", "exemplos", "crash",
                                               "fim",     "tarefa2", "prov",   "fim",      "terminou"};
    EXPECT_EQ(ordem, esperado);
}

TEST(Arranque, GrupoDoVinculo)
{
    using J = nlohmann::ordered_json;
    EXPECT_EQ(ar::grupo_de(J::object()), "");
    // An empty institution counts as none, so the fingerprint names the group; when both are
    // filled in, the institution wins.
    EXPECT_EQ(ar::grupo_de(J{{"instituicao", ""}, {"fingerprint", "fp1"}}), "fp1");
    EXPECT_EQ(ar::grupo_de(J{{"instituicao", "UFX"}, {"fingerprint", "fp1"}}), "UFX");
    // A value of the wrong type gives an empty group instead of the exception a direct conversion
    // to string would throw.
    EXPECT_EQ(ar::grupo_de(J{{"instituicao", 5}}), "");
}

TEST(Arranque, VinculoIlegivelDaRegistroVazio)
{
    const auto pasta = vt_teste::nova_pasta();
    EXPECT_EQ(ar::ler_vinculo(pasta / "nao_existe.json"), nlohmann::ordered_json::object());
    // Valid JSON, but not an object. The unnamed stream is closed at the end of the statement, so
    // the text is on disk before ler_vinculo opens the file.
    std::ofstream(pasta / "lista.json") << "[1,2]";
    EXPECT_EQ(ar::ler_vinculo(pasta / "lista.json"), nlohmann::ordered_json::object());
    std::ofstream(pasta / "quebrado.json") << "{\"plano_id\": ";
    EXPECT_EQ(ar::ler_vinculo(pasta / "quebrado.json"), nlohmann::ordered_json::object());
    std::ofstream(pasta / "ok.json") << R"({"instituicao":"UFX","campus_id":"c1"})";
    EXPECT_EQ(ar::ler_vinculo(pasta / "ok.json").at("campus_id"), "c1");
}

// The start-up clears what writes of crashed runs left in every folder the
// program writes to: its own, the text galleries with their sub-folders, and
// a folder outside them once something was saved there (a download, an
// export); a folder it never wrote to is not touched.
TEST(Arranque, TemporariosAbandonadosDasPastasDoProgramaSaoRemovidos)
{
    namespace fs = std::filesystem;
    namespace base = veltramond::base;
    // The sound copies' folders are looked for here: not the machine's own.
    const vt_teste::VariavelTemporaria tmpdir("TMPDIR", vt_teste::nova_pasta("tmp").string());
    // A child that exits at once and is waited for leaves a process number that no longer belongs
    // to a running program, as a crashed run would. Without the wait it would linger as a zombie
    // and its number would still be in use.
    const pid_t filho = ::fork();
    // _exit skips the exit handlers and buffered output copied from the test process, which would
    // otherwise run or print twice.
    if (filho == 0) ::_exit(0);
    ::waitpid(filho, nullptr, 0);
    const std::string sufixo = ".tmp" + std::to_string(filho);
    const fs::path fora = vt_teste::nova_pasta("resultados") / ("sessao.csv" + sufixo);
    const fs::path baixados = vt_teste::nova_pasta("baixados");
    // This export is what makes the folder one the program has written to. It has to come before
    // the cleaning, or res_0.csv would stay and the count would be 10, not 11.
    veltramond::dados::gerenciador::exportar({{"id", "x"}, {"nome", "E"}, {"fases", nlohmann::ordered_json::array()}},
                                             baixados / "E.vltmd");
    std::vector<fs::path> orfaos = {
        base::PASTA_DADOS() / "dados" / ("experimentos_aula.json" + sufixo),
        base::PASTA_LOCAL() / ("fila_upload.json" + sufixo), base::PASTA_LOG() / ("veltramond.log" + sufixo),
        veltramond::telas::galerias::PASTA_INSTRUCOES() / ("Leitura.txt" + sufixo),
        veltramond::telas::galerias::PASTA_INSTRUCOES() / "Grupo A" / ("Texto.txt" + sufixo),
        veltramond::telas::galerias::PASTA_TEXTOS_ENTRE_FASES() / ("Pausa.txt" + sufixo),
        baixados / ("res_0.csv" + sufixo),
        // an archive import cut short, in the pool and in a sub-folder of it
        veltramond::dados::gerenciador::PASTA_FIGURAS() / ("gato.png" + sufixo + "-0"),
        veltramond::dados::gerenciador::PASTA_FIGURAS() / "aula" / ("rato.png" + sufixo + "-7"),
        veltramond::dados::gerenciador::PASTA_ESPELHO() / "e1" / ("a.png" + sufixo + "-1"),
        veltramond::dados::csv_recuperacao::pasta() / ("Ana.csv" + sufixo)};
    std::vector<fs::path> todos = orfaos;
    // It gets the same suffix, content and age as the orphans, so only its folder can be what
    // spares it.
    todos.push_back(fora);
    for (const auto& p : todos) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
        // Set after the write, which would otherwise leave the file with the present time.
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    EXPECT_EQ(veltramond::telas::janela::servicos::limpar_temporarios(), static_cast<int>(orfaos.size()));
    for (const auto& p : orfaos) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(fora));
    EXPECT_TRUE(fs::exists(baixados / "E.vltmd"));
}

// The names that the rule for the program's folders cannot claim everywhere:
// the settings store's fixed temporary (once an hour old), the installer's in
// ~/Downloads, the sound copies and the log's temporary of a run that is
// gone. Everything else in ~/Downloads is the user's and stays.
TEST(Arranque, TemporariosDeNomeFixoDoInstaladorEDosSonsSaoRemovidos)
{
    namespace fs = std::filesystem;
    namespace base = veltramond::base;
    const fs::path tmp = vt_teste::nova_pasta("tmp");
    const vt_teste::VariavelTemporaria tmpdir("TMPDIR", tmp.string());
    const pid_t filho = ::fork();
    if (filho == 0) ::_exit(0);
    ::waitpid(filho, nullptr, 0);
    const std::string morto = std::to_string(filho);
    const auto escrever_antigo = [](const fs::path& p, std::chrono::minutes idade) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
        fs::last_write_time(p, fs::file_time_type::clock::now() - idade);
        return p;
    };
    // Real files are written here, so HOME decides which Downloads folder the test touches.
    const fs::path downloads = fs::path(std::getenv("HOME")) / "Downloads";
    // This name carries no process number, so only age can mark it as abandoned: 90 minutes goes,
    // the 5 minutes tried at the end stays.
    const fs::path config_tmp =
        escrever_antigo(base::PASTA_DADOS() / "dados" / "config.json.tmp", std::chrono::minutes(90));
    const fs::path instalador_tmp =
        escrever_antigo(downloads / ("Instalador_Veltramond_Analisador.exe.tmp" + morto), std::chrono::minutes(60));
    // Only a minute old: the number of the ended run is in the folder's name, not the file's.
    const fs::path copia_tmp =
        escrever_antigo(tmp / ("veltramond_som_" + morto + "_AbC123") / "rc_04_070.wav.tmp", std::chrono::minutes(1));
    std::ofstream(copia_tmp.parent_path() / ".veltramond_som") << "veltramond\n";
    // The log's temporary of a run ended mid-write (a SIGKILL after a logout's
    // SIGTERM): gone at the next start, however recent.
    const fs::path log_tmp =
        escrever_antigo(base::PASTA_LOG() / ("veltramond.log.tmp" + morto), std::chrono::minutes(0));
    // All three are older than anything removed here, so age does not save them. The first has the
    // dead run's number on a foreign name, the second the installer's name without the temporary
    // ending, the third the settings temporary's name outside its own folder.
    const std::vector<fs::path> ficam = {
        escrever_antigo(downloads / ("relatorio.pdf.tmp" + morto), std::chrono::minutes(120)),
        escrever_antigo(downloads / "Instalador_Veltramond_Analisador.exe.backup", std::chrono::minutes(120)),
        escrever_antigo(downloads / "config.json.tmp", std::chrono::minutes(120)),
    };
    // The settings, installer and log temporaries count one each, and the sound folder counts one
    // although it holds two files.
    EXPECT_EQ(veltramond::telas::janela::servicos::limpar_temporarios(), 4);
    EXPECT_FALSE(fs::exists(log_tmp));
    EXPECT_FALSE(fs::exists(config_tmp));
    EXPECT_FALSE(fs::exists(instalador_tmp));
    EXPECT_FALSE(fs::exists(copia_tmp.parent_path()));
    for (const auto& p : ficam) EXPECT_TRUE(fs::exists(p)) << p;

    // A settings write may be on its way: a recent temporary stays.
    escrever_antigo(config_tmp, std::chrono::minutes(5));
    EXPECT_EQ(veltramond::telas::janela::servicos::limpar_temporarios(), 0);
    EXPECT_TRUE(fs::exists(config_tmp));
}
