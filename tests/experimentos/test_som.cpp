// Sound player and attenuated copies. Playback goes through a fake player
// script put first on PATH; it reports the arguments and environment it got
// through a named pipe, so the test waits for an event, never for time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/_base.h"
#include "dados/reforco.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"
#include "sessao/som.h"
#include "sessao/tempo.h"

#include <QObject>

#include <QStandardPaths>

namespace fs = std::filesystem;
namespace som = veltramond::sessao::som;

namespace {

std::optional<std::string> env(const char* nome)
{
    const char* v = std::getenv(nome);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void restaurar_env(const char* nome, const std::optional<std::string>& v)
{
    if (v)
        ::setenv(nome, v->c_str(), 1);
    else
        ::unsetenv(nome);
}

void gravar_wav(const fs::path& p, int formato, int canais, int taxa, const std::vector<short>& amostras)
{
    fs::create_directories(p.parent_path());
    SF_INFO info{};
    info.channels = canais;
    info.samplerate = taxa;
    info.format = SF_FORMAT_WAV | formato;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_write_short(f, amostras.data(), static_cast<sf_count_t>(amostras.size()));
    sf_close(f);
}

struct Lido {
    int canais = 0, taxa = 0;
    std::vector<short> amostras;
};

Lido ler_wav(const fs::path& p)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
    Lido r;
    if (!f) return r;
    r.canais = info.channels;
    r.taxa = info.samplerate;
    r.amostras.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(f, r.amostras.data(), info.frames);
    sf_close(f);
    return r;
}

// The id of a process that has ended, to name a crashed run's folder.
std::string pid_encerrado_som()
{
    const pid_t filho = ::fork();
    if (filho == 0) ::_exit(0);
    ::waitpid(filho, nullptr, 0);
    return std::to_string(filho);
}

class Som : public ::testing::Test {
protected:
    std::optional<std::string> appdir_antes = env("APPDIR");
    std::optional<std::string> tmpdir_antes = env("TMPDIR");
    std::optional<std::string> path_antes = env("PATH");
    std::optional<std::string> ld_antes = env("LD_LIBRARY_PATH");
    std::optional<std::string> home_antes = env("HOME");
    fs::path tmp;
    std::mutex log_mutex;
    std::vector<std::string> linhas;

    void SetUp() override
    {
        tmp = vt_teste::nova_pasta("tmp-som");
        ::setenv("TMPDIR", tmp.c_str(), 1);
        som::_definir_log_para_testes([this](std::string_view nivel, std::string_view msg) {
            std::lock_guard<std::mutex> g(log_mutex);
            linhas.push_back(std::string(nivel) + " " + std::string(msg));
        });
        som::_reiniciar_para_testes();
    }
    void TearDown() override
    {
        som::_pausar_para_testes(false);
        som::_reiniciar_para_testes();
        restaurar_env("APPDIR", appdir_antes);
        restaurar_env("TMPDIR", tmpdir_antes);
        restaurar_env("PATH", path_antes);
        restaurar_env("LD_LIBRARY_PATH", ld_antes);
        restaurar_env("HOME", home_antes);
        veltramond::base::_reiniciar_para_testes();
    }
    std::vector<std::string> log()
    {
        std::lock_guard<std::mutex> g(log_mutex);
        return linhas;
    }
    // Sounds of our own in a resource folder of our own.
    fs::path usar_appdir(const std::string& nome = "app")
    {
        const fs::path app = vt_teste::nova_pasta(nome);
        ::setenv("APPDIR", app.c_str(), 1);
        veltramond::base::_reiniciar_para_testes();
        return app;
    }
    std::vector<fs::path> pastas_de_copias()
    {
        std::vector<fs::path> r;
        for (const auto& e : fs::directory_iterator(tmp))
            if (e.path().filename().string().rfind("veltramond_som_", 0) == 0) r.push_back(e.path());
        return r;
    }
};

// ---------------------------------------------------------------- copies

TEST_F(Som, CopiaAtenuadaArredondaParaOParEMantemOFormato)
{
    const fs::path app = usar_appdir();
    gravar_wav(app / "sons" / "rc_04.wav", SF_FORMAT_PCM_16, 1, 44100, {1, 3, 5, 7, -3, 32767, -32768});
    const fs::path c = som::copia_atenuada(4, 50);
    EXPECT_EQ(c.filename(), "rc_04_050.wav");
    EXPECT_EQ(c.parent_path().parent_path(), tmp);
    EXPECT_EQ(c.parent_path().filename().string().rfind("veltramond_som_", 0), 0u);
    EXPECT_EQ((fs::status(c.parent_path()).permissions() & (fs::perms::group_all | fs::perms::others_all)),
              fs::perms::none);
    EXPECT_EQ(fs::file_size(c), 44u + 7 * 2);
    EXPECT_EQ(ler_wav(c).amostras, (std::vector<short>{0, 2, 2, 4, -2, 16384, -16384}));

    // Reused without writing; made again when the file is gone.
    const auto t = fs::last_write_time(c);
    fs::last_write_time(c, t - std::chrono::hours(1));
    EXPECT_EQ(som::copia_atenuada(4, 50), c);
    EXPECT_EQ(fs::last_write_time(c), t - std::chrono::hours(1));
    fs::remove(c);
    EXPECT_EQ(som::copia_atenuada(4, 50), c);
    EXPECT_TRUE(fs::exists(c));

    const Lido zero = ler_wav(som::copia_atenuada(4, 0));
    EXPECT_EQ(zero.amostras, std::vector<short>(7, 0));
    EXPECT_EQ(som::copia_atenuada(4, 70).filename(), "rc_04_070.wav");
}

TEST_F(Som, CopiaEstereoEOutrasLargurasDeAmostra)
{
    const fs::path app = usar_appdir();
    gravar_wav(app / "sons" / "rc_01.wav", SF_FORMAT_PCM_16, 2, 22050, {100, -100, 200, -200, 300, -300});
    gravar_wav(app / "sons" / "rc_02.wav", SF_FORMAT_PCM_U8, 1, 8000, {0, 256, -256});
    gravar_wav(app / "sons" / "rc_03.wav", SF_FORMAT_PCM_24, 1, 8000, {0, 1, 2});
    gravar_wav(app / "sons" / "rc_05.wav", SF_FORMAT_FLOAT, 1, 8000, {0, 1, 2});
    gravar_wav(app / "sons" / "rc_06.wav", SF_FORMAT_PCM_16, 1, 8000, {30000, 10});
    gravar_wav(app / "sons" / "rc_07.wav", SF_FORMAT_PCM_16, 1, 8000, {20000, -20000});

    const fs::path c = som::copia_atenuada(1, 25);
    const Lido l = ler_wav(c);
    EXPECT_EQ(l.canais, 2);
    EXPECT_EQ(l.taxa, 22050);
    EXPECT_EQ(l.amostras, (std::vector<short>{25, -25, 50, -50, 75, -75}));
    EXPECT_EQ(fs::file_size(c), 44u + 12);

    EXPECT_EQ(som::copia_atenuada(2, 50), veltramond::dados::reforco::caminho_som(2));
    EXPECT_EQ(som::copia_atenuada(3, 50), veltramond::dados::reforco::caminho_som(3));
    EXPECT_THROW(som::copia_atenuada(5, 50), std::exception);   // not PCM
    EXPECT_THROW(som::copia_atenuada(6, 150), std::exception);  // leaves 16 bits
    EXPECT_FALSE(fs::exists(c.parent_path() / "rc_06_150.wav"));
    EXPECT_EQ(ler_wav(som::copia_atenuada(7, 150)).amostras, (std::vector<short>{30000, -30000}));
    EXPECT_THROW(som::copia_atenuada(9, 50), std::exception);  // missing
}

TEST_F(Som, PastaDeCopiasLimpaNoFimENaAberturaSoAsNossas)
{
    const fs::path app = usar_appdir();
    gravar_wav(app / "sons" / "rc_04.wav", SF_FORMAT_PCM_16, 1, 8000, {10, 20});
    const fs::path primeira = som::copia_atenuada(4, 50).parent_path();
    som::encerrar();
    EXPECT_FALSE(fs::exists(primeira));
    const fs::path segunda = som::copia_atenuada(4, 50).parent_path();
    EXPECT_NE(segunda, primeira);

    // Left-overs: a stale folder of ours, someone else's folder, a plain file and a link.
    const fs::path velha = tmp / "veltramond_som_velha";
    fs::create_directories(velha / "sub");
    std::ofstream(velha / ".veltramond_som") << "veltramond\n";
    std::ofstream(velha / "sub" / "rc_01_050.wav") << "x";
    const fs::path alheia = tmp / "veltramond_som_alheia";
    fs::create_directories(alheia);
    std::ofstream(alheia / "dados.txt") << "x";
    std::ofstream(tmp / "veltramond_som_arquivo") << "x";
    const fs::path alvo = vt_teste::nova_pasta("alvo-link");
    std::ofstream(alvo / ".veltramond_som") << "veltramond\n";
    fs::create_directory_symlink(alvo, tmp / "veltramond_som_link");

    som::iniciar({});
    EXPECT_FALSE(fs::exists(velha));
    EXPECT_TRUE(fs::exists(segunda));  // the current folder is kept
    EXPECT_TRUE(fs::exists(alheia / "dados.txt"));
    EXPECT_TRUE(fs::exists(tmp / "veltramond_som_arquivo"));
    EXPECT_TRUE(fs::exists(alvo / ".veltramond_som"));
    som::encerrar();
    som::iniciar({});
    EXPECT_FALSE(fs::exists(segunda));
}

// Start-up clears the copy folders of runs that are gone, and only what is
// unmistakably ours: a folder of a live run, a folder without a process id,
// unmarked or linked folders and files that are not copies all stay.
TEST_F(Som, ArranqueRemoveSoAsCopiasDeRodadasEncerradas)
{
    const std::string morto = pid_encerrado_som();
    const std::string vivo = std::to_string(::getppid());
    const std::string eu = std::to_string(::getpid());
    struct Caso {
        std::string pasta;
        bool marca;
        std::vector<std::string> arquivos;
        bool pasta_sai;
        std::vector<std::string> ficam;  // files that stay when the folder does
    };
    const std::vector<Caso> casos = {
        {"veltramond_som_" + morto + "_AbC123", true, {"rc_04_050.wav", "rc_04_070.wav.tmp"}, true, {}},
        {"veltramond_som_" + morto + "_Vaz123", true, {}, true, {}},
        {"veltramond_som_" + vivo + "_AbC123", true, {"rc_04_070.wav.tmp"}, false, {"rc_04_070.wav.tmp"}},
        {"veltramond_som_" + eu + "_AbC123", true, {"rc_04_070.wav.tmp"}, false, {"rc_04_070.wav.tmp"}},
        {"veltramond_som_velha", true, {"rc_01_050.wav.tmp"}, false, {"rc_01_050.wav.tmp"}},
        {"veltramond_som_" + morto + "_Sem123", false, {"rc_01_050.wav.tmp"}, false, {"rc_01_050.wav.tmp"}},
        {"veltramond_som_" + morto + "_Mix123", true, {"rc_01_050.wav.tmp", "dados.txt"}, false, {"dados.txt"}},
        {"veltramond_som_" + morto + "_Par123",
         true,
         {"rc_04_050.wav.tmp.bak", "rc_4_050.wav.tmp", "xrc_04_050.wav", "rc_04_050.WAV"},
         false,
         {"rc_04_050.wav.tmp.bak", "rc_4_050.wav.tmp", "xrc_04_050.wav", "rc_04_050.WAV"}},
        {"veltramond_som_" + morto + "_AbC12", true, {"rc_01_050.wav"}, false, {"rc_01_050.wav"}},
        {"veltramond_som_" + morto + "_AbC1234", true, {"rc_01_050.wav"}, false, {"rc_01_050.wav"}},
        {"veltramond_som_0" + morto + "_AbC123", true, {"rc_01_050.wav"}, false, {"rc_01_050.wav"}},
        {"veltramond_som" + morto + "_AbC123", true, {"rc_01_050.wav"}, false, {"rc_01_050.wav"}},
    };
    for (const Caso& c : casos) {
        fs::create_directories(tmp / c.pasta);
        if (c.marca) std::ofstream(tmp / c.pasta / ".veltramond_som") << "veltramond\n";
        for (const auto& a : c.arquivos) std::ofstream(tmp / c.pasta / a) << "x";
    }
    // A sub-folder is not ours to empty; a link and a plain file of the name stay.
    const fs::path com_sub = tmp / ("veltramond_som_" + morto + "_Sub123");
    fs::create_directories(com_sub / "sub");
    std::ofstream(com_sub / ".veltramond_som") << "veltramond\n";
    std::ofstream(com_sub / "sub" / "rc_01_050.wav") << "x";
    const fs::path alvo = vt_teste::nova_pasta("alvo-link");
    std::ofstream(alvo / ".veltramond_som") << "veltramond\n";
    std::ofstream(alvo / "rc_01_050.wav") << "x";
    fs::create_directory_symlink(alvo, tmp / ("veltramond_som_" + morto + "_Lnk123"));
    std::ofstream(tmp / ("veltramond_som_" + morto + "_Arq123")) << "x";

    EXPECT_EQ(som::remover_pastas_abandonadas(), 3);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pasta);
        EXPECT_EQ(fs::exists(tmp / c.pasta), !c.pasta_sai);
        if (c.pasta_sai) continue;
        std::vector<std::string> ficaram;
        for (const auto& e : fs::directory_iterator(tmp / c.pasta))
            if (e.path().filename() != ".veltramond_som") ficaram.push_back(e.path().filename().string());
        std::sort(ficaram.begin(), ficaram.end());
        std::vector<std::string> esperado = c.ficam;
        std::sort(esperado.begin(), esperado.end());
        EXPECT_EQ(ficaram, esperado);
        EXPECT_EQ(fs::exists(tmp / c.pasta / ".veltramond_som"), c.marca);
    }
    EXPECT_TRUE(fs::exists(com_sub / "sub" / "rc_01_050.wav"));
    EXPECT_TRUE(fs::exists(alvo / "rc_01_050.wav"));
    EXPECT_TRUE(fs::exists(tmp / ("veltramond_som_" + morto + "_Arq123")));
}

// The copy folder's name carries this run's id, so that a session opening in
// another run leaves it alone while this run is alive.
TEST_F(Som, AberturaDaSessaoPoupaAPastaDeOutraRodadaViva)
{
    const fs::path app = usar_appdir();
    gravar_wav(app / "sons" / "rc_04.wav", SF_FORMAT_PCM_16, 1, 8000, {10, 20});
    const std::string nome = som::copia_atenuada(4, 50).parent_path().filename().string();
    EXPECT_EQ(nome.rfind("veltramond_som_" + std::to_string(::getpid()) + "_", 0), 0u) << nome;
    som::encerrar();

    const fs::path viva = tmp / ("veltramond_som_" + std::to_string(::getppid()) + "_Viv123");
    const fs::path morta = tmp / ("veltramond_som_" + pid_encerrado_som() + "_Mor123");
    for (const auto& p : {viva, morta}) {
        fs::create_directories(p);
        std::ofstream(p / ".veltramond_som") << "veltramond\n";
        std::ofstream(p / "rc_04_050.wav") << "x";
    }
    som::iniciar({});
    EXPECT_TRUE(fs::exists(viva / "rc_04_050.wav"));
    EXPECT_FALSE(fs::exists(morta));
}

TEST_F(Som, DuracaoEmSegundosGuardadaParaARodada)
{
    const fs::path app = usar_appdir();
    gravar_wav(app / "sons" / "rc_01.wav", SF_FORMAT_PCM_16, 1, 44100, std::vector<short>(22050, 5));
    EXPECT_DOUBLE_EQ(som::duracao(1), 0.5);
    EXPECT_DOUBLE_EQ(som::duracao(2), 0.0);
    gravar_wav(app / "sons" / "rc_02.wav", SF_FORMAT_PCM_16, 1, 44100, std::vector<short>(44100, 5));
    EXPECT_DOUBLE_EQ(som::duracao(2), 0.0);  // failed once: 0.0 for the rest of the run
}

// ---------------------------------------------------------------- player

TEST_F(Som, FilaDeUmLugarGuardaSoOUltimo)
{
    som::_pausar_para_testes(true);
    som::tocar(1, 100);
    som::tocar(2, 100);
    som::tocar(3, 100);
    EXPECT_EQ(som::_item_na_fila_para_testes(), veltramond::dados::reforco::caminho_som(3).string());
    som::parar();
    EXPECT_EQ(som::_item_na_fila_para_testes(), "<parar>");
    som::tocar(4, 100);
    EXPECT_EQ(som::_item_na_fila_para_testes(), veltramond::dados::reforco::caminho_som(4).string());
}

// A sound asked for among the session clock's due deadlines reaches the
// player once they have all run, so that the player's start does not hold
// those due at the same instant; a stop asked for in the same round still
// wins, and outside a round a sound goes at once.
TEST_F(Som, SomPedidoNosPrazosChegaAoPlayerDepoisDeles)
{
    namespace ss = veltramond::sessao;
    som::iniciar({});
    som::_pausar_para_testes(true);
    const std::string som1 = veltramond::dados::reforco::caminho_som(1).string();
    const std::string som2 = veltramond::dados::reforco::caminho_som(2).string();
    struct Caso {
        const char* nome;
        bool parar_depois;
        std::optional<std::string> esperado;
    };
    const Caso casos[] = {{"som", false, som2}, {"som e depois parar", true, "<parar>"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        som::parar();
        QObject dono;
        ss::TempoQt t(&dono);
        std::optional<std::string> no_ponto, no_prazo_seguinte;
        bool rodou = false;
        t.armar(0, [&]() {
            som::tocar(1, 100);
            som::tocar(2, 100);
            if (c.parar_depois) som::parar();
            no_ponto = som::_item_na_fila_para_testes();
        });
        t.armar(0, [&]() {
            no_prazo_seguinte = som::_item_na_fila_para_testes();
            rodou = true;
        });
        ASSERT_TRUE(vt_teste::esperar_ate("the deadlines", [&] { return rodou; }));
        EXPECT_EQ(no_ponto, "<parar>");
        EXPECT_EQ(no_prazo_seguinte, "<parar>");
        EXPECT_EQ(som::_item_na_fila_para_testes(), c.esperado);
    }
    som::tocar(1, 100);
    EXPECT_EQ(som::_item_na_fila_para_testes(), som1);
}

TEST_F(Som, VolumeDaSessaoEscolheACopia)
{
    som::iniciar({3});
    EXPECT_EQ(som::volume(), 50);
    som::_pausar_para_testes(true);
    som::definir_volume(70);
    som::tocar(3);
    EXPECT_EQ(fs::path(*som::_item_na_fila_para_testes()).filename(), "rc_03_070.wav");
    som::tocar(3, 35);
    EXPECT_EQ(fs::path(*som::_item_na_fila_para_testes()).filename(), "rc_03_035.wav");
    EXPECT_EQ(som::volume(), 70);
    som::tocar(3, 120);
    EXPECT_EQ(*som::_item_na_fila_para_testes(), veltramond::dados::reforco::caminho_som(3).string());
    som::_pausar_para_testes(false);
    som::iniciar({});
    EXPECT_EQ(som::volume(), 50);
}

TEST_F(Som, CadaTipoDeFalhaUmaLinhaSo)
{
    const fs::path app = usar_appdir();
    gravar_wav(app / "sons" / "rc_04.wav", SF_FORMAT_PCM_16, 1, 8000, {1, 2});
    som::_pausar_para_testes(true);
    som::tocar(16);
    som::tocar(16, 100);
    som::iniciar({4, 7});
    som::tocar(7, 100);
    som::tocar(7, 50);
    som::tocar(8, 50);
    EXPECT_EQ(log(),
              (std::vector<std::string>{"SOM som 16 desconhecido", "SOM som 7 ausente: No such file or directory",
                                        "SOM falha ao preparar o som 7: Erro('nao foi possivel abrir " +
                                            (app / "sons" / "rc_07.wav").string() + " como WAVE')"}));
    // A log writer that could not be bound costs the log lines, never the sound.
    som::_definir_log_para_testes(nullptr);
    som::tocar(99);
    som::tocar(4, 100);
    EXPECT_EQ(som::_item_na_fila_para_testes(), (app / "sons" / "rc_04.wav").string());
}

TEST(SomAmbiente, EnvLinuxTiraAsBibliotecasDaImagem)
{
    const auto appdir = env("APPDIR");
    const auto ld = env("LD_LIBRARY_PATH");
    ::setenv("APPDIR", "/tmp/.mount_x/", 1);
    ::setenv("LD_LIBRARY_PATH", "/tmp/.mount_x/usr/lib:/tmp/.mount_x::/opt/lib:/tmp/.mount_xy/lib:/tmp/./.mount_x/lib",
             1);
    EXPECT_EQ(som::_env_linux().value(QStringLiteral("LD_LIBRARY_PATH")),
              QStringLiteral("/opt/lib:/tmp/.mount_xy/lib"));
    ::setenv("LD_LIBRARY_PATH", "/tmp/.mount_x/usr/lib:/tmp/.mount_x", 1);
    EXPECT_FALSE(som::_env_linux().contains(QStringLiteral("LD_LIBRARY_PATH")));
    ::unsetenv("APPDIR");
    ::setenv("LD_LIBRARY_PATH", "/tmp/.mount_x/usr/lib", 1);
    EXPECT_EQ(som::_env_linux().value(QStringLiteral("LD_LIBRARY_PATH")), QStringLiteral("/tmp/.mount_x/usr/lib"));
    restaurar_env("APPDIR", appdir);
    restaurar_env("LD_LIBRARY_PATH", ld);
}

// ---- through a fake player on PATH

class SomComPlayer : public Som {
protected:
    fs::path bin;
    fs::path fifo;
    int fd = -1;

    // `depois`: what the fake player does once it has reported (e.g. keep
    // playing). Its folder is the whole search path, so that it is the only
    // player the program finds (a machine may have pw-play, paplay or aplay):
    // the scripts name every other program by its full path.
    void instalar_player(const std::string& nome, const std::string& depois = "")
    {
        bin = vt_teste::nova_pasta("player");
        fifo = bin / "saida.fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const fs::path script = bin / nome;
        std::ofstream(script) << "#!/bin/sh\n"
                                 "{ for a in \"$@\"; do printf 'ARG=%s\\n' \"$a\"; done\n"
                                 "  printf 'LD=%s\\n' \"${LD_LIBRARY_PATH-<nenhum>}\"\n"
                                 "  printf 'OUTRA=%s\\n' \"$VT_TESTE_OUTRA\"; } > \""
                              << fifo.string() << "\"\n"
                              << depois << "\n";
        fs::permissions(script, fs::perms::owner_all);
        ::setenv("PATH", bin.c_str(), 1);
        fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        som::_reiniciar_para_testes();
    }
    // Another player beside the first, which never reports: it writes its
    // name into `vezes` at each start and then runs `corpo`.
    fs::path outro_player(const std::string& nome, const std::string& corpo)
    {
        const fs::path vezes = bin / (nome + ".vezes");
        std::ofstream(bin / nome) << "#!/bin/sh\necho " << nome << " >> \"" << vezes.string() << "\"\n"
                                  << corpo << "\n";
        fs::permissions(bin / nome, fs::perms::owner_all);
        som::_reiniciar_para_testes();
        return vezes;
    }
    std::vector<std::string> linhas_com(const std::string& parte)
    {
        std::vector<std::string> r;
        for (const auto& l : log())
            if (l.find(parte) != std::string::npos) r.push_back(l);
        return r;
    }
    void TearDown() override
    {
        if (fd >= 0) ::close(fd);
        Som::TearDown();
    }
    // One report of the fake player (it closes the pipe when done).
    std::vector<std::string> relatorio()
    {
        std::string texto;
        // A guard against a hang, not a timing: the report normally arrives at once.
        const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < prazo) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) < 0) break;
            char buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                texto.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (!texto.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<std::string> linhas;
        std::size_t i = 0;
        while (i < texto.size()) {
            const auto j = texto.find('\n', i);
            linhas.push_back(texto.substr(i, j - i));
            i = j == std::string::npos ? texto.size() : j + 1;
        }
        return linhas;
    }
};

TEST_F(SomComPlayer, PlayerRecebeOArquivoEOAmbienteSemShell)
{
    // A resource folder whose name a shell would misread.
    const fs::path app = vt_teste::nova_pasta("app $(touch PWNED); 'x'");
    fs::create_directories(app / "usr" / "lib");
    fs::create_directories(app / "sons");
    fs::copy_file(veltramond::dados::reforco::caminho_som(4), app / "sons" / "rc_04.wav");
    instalar_player("aplay");
    ::setenv("APPDIR", app.c_str(), 1);
    veltramond::base::_reiniciar_para_testes();
    ::setenv("LD_LIBRARY_PATH", ((app / "usr" / "lib").string() + ":/opt/lib").c_str(), 1);
    ::setenv("VT_TESTE_OUTRA", "passa", 1);

    som::tocar(4, 100);
    EXPECT_EQ(relatorio(),
              (std::vector<std::string>{"ARG=" + (app / "sons" / "rc_04.wav").string(), "LD=/opt/lib", "OUTRA=passa"}));
    som::iniciar({4});
    som::tocar(4);
    const auto r = relatorio();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(fs::path(r[0].substr(4)).filename(), "rc_04_050.wav");
    EXPECT_FALSE(fs::exists(fs::current_path() / "PWNED"));
    EXPECT_FALSE(fs::exists(app / "PWNED"));
    ::unsetenv("VT_TESTE_OUTRA");
}

TEST_F(SomComPlayer, SomNovoCortaOQueToca)
{
    instalar_player("pw-play", "exec /bin/sleep 300");
    const int antes = som::_interrompidos_para_testes();
    som::tocar(1, 100);
    EXPECT_EQ(relatorio().at(0), "ARG=" + veltramond::dados::reforco::caminho_som(1).string());
    som::tocar(2, 100);
    EXPECT_EQ(relatorio().at(0), "ARG=" + veltramond::dados::reforco::caminho_som(2).string());
    ASSERT_TRUE(som::_aguardar_ociosidade_para_testes());
    EXPECT_EQ(som::_interrompidos_para_testes(), antes + 1);
    som::parar();
    ASSERT_TRUE(som::_aguardar_ociosidade_para_testes());
    EXPECT_EQ(som::_interrompidos_para_testes(), antes + 2);
    EXPECT_TRUE(log().empty());
}

TEST_F(SomComPlayer, SemPlayerNoSistemaAvisaUmaVez)
{
    const fs::path vazio = vt_teste::nova_pasta("sem-player");
    ::setenv("PATH", vazio.c_str(), 1);
    som::_reiniciar_para_testes();
    som::tocar(1, 100);
    som::tocar(2, 100);
    ASSERT_TRUE(som::_aguardar_ociosidade_para_testes());
    const auto l = log();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NE(l[0].find("nenhum player de som"), std::string::npos);
}

// A player that cannot play here (pw-play where no PipeWire server runs,
// one whose start fails) is given up for the run in favour of the next one
// found, with one log line; the sound it lost goes to that one. With every
// player given up, the last one stays and each session says it has no sound.
TEST_F(SomComPlayer, PlayerQueNaoTocaPassaAoSeguinteUmaVezPorRodada)
{
    const std::string sem_servidor = "echo 'error: pw_context_connect() failed: Host is down' >&2\nexit 1";
    struct Caso {
        const char* nome;
        std::vector<std::pair<std::string, std::string>> antes;  // players ahead of aplay, each in its way
        std::vector<std::string> ditas;                          // what each hand-over says
    };
    const Caso casos[] = {
        {"pw-play sem servidor",
         {{"pw-play", sem_servidor}},
         {"pw-play saiu com codigo 1: error: pw_context_connect() failed: Host is down"}},
        {"pw-play e paplay sem servidor",
         {{"pw-play", sem_servidor}, {"paplay", "echo 'Connection failure: Connection refused' >&2\nexit 1"}},
         {"pw-play saiu com codigo 1", "paplay saiu com codigo 1: Connection failure: Connection refused"}},
        {"pw-play que morre", {{"pw-play", "kill -SEGV $$"}}, {"pw-play terminou por sinal"}},
        {"pw-play que nao inicia", {{"pw-play", "#!/nao/existe\n"}}, {"falha ao iniciar"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        instalar_player("aplay");
        std::vector<fs::path> vezes;
        for (const auto& [nome, corpo] : c.antes) {
            vezes.push_back(outro_player(nome, corpo));
            if (corpo.rfind("#!", 0) == 0) std::ofstream(bin / nome) << corpo;  // no interpreter: the start fails
        }
        {
            std::lock_guard<std::mutex> g(log_mutex);
            linhas.clear();
        }
        for (int sessao = 1; sessao <= 2; ++sessao) {
            som::iniciar({});
            // The first sound is lost by the player that cannot play, and played by aplay.
            for (const int n : {1, 2}) {
                som::tocar(n, 100);
                const auto r = relatorio();
                ASSERT_FALSE(r.empty()) << "sessao " << sessao << ", som " << n;
                EXPECT_EQ(r[0], "ARG=" + veltramond::dados::reforco::caminho_som(n).string());
            }
            som::encerrar();
            ASSERT_TRUE(som::_aguardar_ociosidade_para_testes());
        }
        const auto trocas = linhas_com("os sons passam a ser tocados por");
        ASSERT_EQ(trocas.size(), c.ditas.size()) << "one line per player given up, for the whole run";
        for (std::size_t i = 0; i < trocas.size(); ++i)
            EXPECT_NE(trocas[i].find(c.ditas[i]), std::string::npos) << trocas[i];
        EXPECT_NE(trocas.back().find((bin / "aplay").string()), std::string::npos) << trocas.back();
        EXPECT_TRUE(linhas_com("nao puderam ser tocados").empty());
        // Each player given up was started once in the run, never again.
        for (const fs::path& v : vezes) {
            std::ifstream in(v);
            int n = 0;
            for (std::string l; std::getline(in, l);) ++n;
            EXPECT_LE(n, 1) << v;
        }
        ::close(fd);
        fd = -1;
    }
}

// A player that fails is said when it ends, with no sound after it and no
// session end that takes it back (a session ended by closing the window
// ends the program before either): the line is there all the same.
TEST_F(SomComPlayer, FalhaDoPlayerDitaSemOutroSomNemFimDeSessao)
{
    instalar_player("aplay", "echo 'aplay: main:850: audio open error: No such file or directory' >&2\nexit 1");
    som::iniciar({});
    som::tocar(1, 100);
    ASSERT_FALSE(relatorio().empty());
    EXPECT_TRUE(
        vt_teste::esperar_ate("a linha do som", [&] { return !linhas_com("nao puderam ser tocados").empty(); }));
    const auto l = linhas_com("nao puderam ser tocados");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NE(l[0].find("audio open error"), std::string::npos) << l[0];
}

// A player that runs but plays nothing (a machine without an audio device:
// aplay says "Unknown PCM default" and exits with 1) leaves one line per
// session saying so, with the player's own reason; one that played leaves none.
TEST_F(SomComPlayer, PlayerQueFalhaDeixaUmaLinhaPorSessao)
{
    struct Caso {
        const char* nome;
        const char* fim;  // what the fake player does once it has reported
        bool falha;
    };
    const Caso casos[] = {
        {"sem dispositivo",
         "echo 'ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default' >&2\n"
         "echo 'aplay: main:850: audio open error: No such file or directory' >&2\nexit 1",
         true},
        {"tocou", "exit 0", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const fs::path marca = vt_teste::nova_pasta("pid-player") / "pid";
        instalar_player("aplay", "echo $$ > \"" + marca.string() + "\"\n" + c.fim);
        {
            std::lock_guard<std::mutex> g(log_mutex);
            linhas.clear();
        }
        // The check is made when the player's process is taken back: at the
        // next sound or at the session's end. It looks only at a player that
        // has ended on its own, so the test waits for that first.
        auto tocar_e_esperar_o_fim = [&](int n) {
            std::error_code ec;
            fs::remove(marca, ec);
            som::tocar(n, 100);
            ASSERT_FALSE(relatorio().empty());
            std::string pid;
            ASSERT_TRUE(vt_teste::esperar_ate("o pid do player", [&] {
                std::ifstream(marca) >> pid;
                return !pid.empty();
            }));
            ASSERT_TRUE(vt_teste::esperar_ate("o fim do player", [&] {
                std::ifstream stat("/proc/" + pid + "/stat");
                std::string p, nome, estado;
                stat >> p >> nome >> estado;
                return !stat || estado == "Z" || estado == "X";
            }));
        };
        for (int sessao = 1; sessao <= 2; ++sessao) {
            som::iniciar({});
            tocar_e_esperar_o_fim(1);
            tocar_e_esperar_o_fim(2);
            som::encerrar();
            ASSERT_TRUE(som::_aguardar_ociosidade_para_testes());
            std::vector<std::string> ditas;
            for (const auto& l : log())
                if (l.find("nao puderam ser tocados") != std::string::npos) ditas.push_back(l);
            ASSERT_EQ(ditas.size(), c.falha ? static_cast<std::size_t>(sessao) : 0u) << "sessao " << sessao;
            if (c.falha) {
                EXPECT_NE(ditas.back().find("Unknown PCM default"), std::string::npos) << ditas.back();
                EXPECT_NE(ditas.back().find("codigo 1"), std::string::npos) << ditas.back();
            }
        }
        ::close(fd);
        fd = -1;
    }
}

// The real ALSA player, when the machine has it: its default device is
// pointed (through ~/.asoundrc) at a file plugin writing into our pipe, so
// the test hears exactly the samples that were played.
TEST_F(SomComPlayer, AplayTocaOsSonsEmbarcados)
{
    const QString aplay = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (aplay.isEmpty()) GTEST_SKIP() << "aplay is not installed on this machine";
    const fs::path bin = vt_teste::nova_pasta("so-aplay");
    fs::create_symlink(aplay.toStdString(), bin / "aplay");
    fifo = bin / "audio.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const fs::path home = vt_teste::nova_pasta("home-alsa");
    std::ofstream(home / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" << fifo.string()
                                      << "\"\n  format \"raw\"\n}\n";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("PATH", bin.c_str(), 1);
    som::_reiniciar_para_testes();

    auto tocado = [&] {
        std::string bytes;
        // A closed writer keeps the pipe readable with nothing in it: only
        // the deadline ends the wait for a player that never plays.
        const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < prazo) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) < 0) break;
            char buf[65536];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                bytes.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (!bytes.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return bytes;
    };
    auto amostras_em_bytes = [](const fs::path& wav) {
        const Lido l = ler_wav(wav);
        return std::string(reinterpret_cast<const char*>(l.amostras.data()), l.amostras.size() * 2);
    };

    som::tocar(4, 100);
    const std::string cheio = tocado();
    const std::string esperado = amostras_em_bytes(veltramond::dados::reforco::caminho_som(4));
    ASSERT_GE(cheio.size(), esperado.size());
    EXPECT_EQ(cheio.substr(0, esperado.size()), esperado);

    som::iniciar({4});
    som::tocar(4);
    const std::string metade = tocado();
    const std::string esperado_metade = amostras_em_bytes(som::copia_atenuada(4, 50));
    ASSERT_GE(metade.size(), esperado_metade.size());
    EXPECT_EQ(metade.substr(0, esperado_metade.size()), esperado_metade);
    EXPECT_NE(esperado_metade, esperado);
    EXPECT_TRUE(log().empty());
}

}  // namespace
