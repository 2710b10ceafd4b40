// Atomic writes: whole files or nothing, and the JSON form the stores rely on.
#include "base/io_atomico.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "auxiliar.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;
using namespace veltramond::base::io_atomico;
using nlohmann::ordered_json;

namespace {
fs::perms umask_atual()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return fs::perms(m);
}

// Each writer that replaces a whole file, by name.
using Escritor = void (*)(const fs::path&, std::string_view);
const std::pair<const char*, Escritor> ESCRITORES[] = {
    {"comum", [](const fs::path& p, std::string_view d) { escrever_atomico(p, d); }},
    {"privado", [](const fs::path& p, std::string_view d) { escrever_atomico_privado(p, d); }},
    {"sem pasta", [](const fs::path& p, std::string_view d) { escrever_atomico_sem_sincronizar_pasta(p, d); }},
    {"por nome fixo", [](const fs::path& p, std::string_view d) { escrever_atomico_por(fs::path(p) += ".tmp", p, d); }},
    {"aos poucos",
     [](const fs::path& p, std::string_view d) {
         EscritaAtomica e(p);
         e.escrever(d);
         e.concluir();
     }},
};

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

// The writers make the target's missing folders, and only those: for each
// writer and each depth of missing folders the file lands with its bytes and
// no temporary; a private write makes its new folders 0700 and leaves an
// existing folder's mode alone.
TEST(EscreverAtomico, PastasQueFaltamSaoFeitasAsQueExistemFicam)
{
    for (const auto& [nome, escrever] : ESCRITORES) {
        if (std::string_view(nome) == "aos poucos") continue;  // its folder must exist
        for (const int faltam : {0, 1, 3}) {
            SCOPED_TRACE(std::string(nome) + ", folders missing: " + std::to_string(faltam));
            const fs::path raiz = vt_teste::nova_pasta("io");
            fs::permissions(raiz, fs::perms(0755), fs::perm_options::replace);
            fs::path pasta = raiz;
            for (int i = 0; i < faltam; ++i) pasta /= "n" + std::to_string(i);
            escrever(pasta / "x.json", "um");
            EXPECT_EQ(vt_fund::ler(pasta / "x.json"), "um");
            EXPECT_TRUE(sem_temporarios(pasta));
            const bool privado = std::string_view(nome) == "privado";
            EXPECT_EQ(fs::status(raiz).permissions(), fs::perms(0755));
            for (fs::path p = pasta; p != raiz; p = p.parent_path()) {
                EXPECT_EQ(fs::status(p).permissions(), privado ? fs::perms(0700) : fs::perms(0777) & ~umask_atual())
                    << p;
            }
            EXPECT_EQ(fs::status(pasta / "x.json").permissions(),
                      privado ? fs::perms(0600) : fs::perms(0666) & ~umask_atual());
        }
    }
}

TEST(EscreverAtomico, RenomeRecusadoMantemOAlvoELancaErro)
{
    const fs::path pasta = vt_teste::nova_pasta("io");
    // A non-empty folder where the file should go refuses the rename.
    fs::create_directories(pasta / "alvo" / "dentro");
    EXPECT_THROW(escrever_atomico(pasta / "alvo", "novo"), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(pasta / "alvo" / "dentro"));
    EXPECT_TRUE(sem_temporarios(pasta));  // the writer takes its temporary with it

    vt_fund::escrever(pasta / "bloqueio", "x");
    EXPECT_THROW(escrever_atomico(pasta / "bloqueio" / "f.txt", "y"), std::filesystem::filesystem_error);
}

// A disk that fills mid-file, a flush or close the system refuses, a rename
// refused: each writer throws, keeps the old target and leaves no temporary
// (a partial results file must not stay in the user's folder).
TEST(EscreverAtomico, FalhaEmCadaEtapaNaoDeixaTemporarioNemTocaNoAlvo)
{
    struct Caso {
        const char* nome;
        Etapa etapa;
        std::size_t apos_bytes;
    };
    const Caso casos[] = {
        {"disco cheio no inicio", Etapa::escrita, 0},
        {"disco cheio no meio", Etapa::escrita, 5},
        {"fsync", Etapa::fsync, 0},
        {"close", Etapa::fechar, 0},
        {"rename", Etapa::renomear, 0},
    };
    using Escritor = void (*)(const fs::path&, std::string_view);
    const std::pair<const char*, Escritor> escritores[] = {
        {"comum", [](const fs::path& p, std::string_view d) { escrever_atomico(p, d); }},
        {"pedacos",
         [](const fs::path& p, std::string_view d) {
             escrever_atomico(p, std::vector<std::string_view>{d.substr(0, 3), d.substr(3)});
         }},
        {"privado", [](const fs::path& p, std::string_view d) { escrever_atomico_privado(p, d); }},
        {"sem pasta", [](const fs::path& p, std::string_view d) { escrever_atomico_sem_sincronizar_pasta(p, d); }},
        {"por nome fixo",
         [](const fs::path& p, std::string_view d) { escrever_atomico_por(fs::path(p) += ".tmp", p, d); }},
        {"aos poucos",
         [](const fs::path& p, std::string_view d) {
             EscritaAtomica e(p);
             e.escrever(d.substr(0, 3));
             e.escrever(d.substr(3));
             e.concluir();
         }},
    };
    for (const auto& [nome_escritor, escrever] : escritores) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(nome_escritor) + ": " + c.nome);
            const fs::path pasta = vt_teste::nova_pasta("io");
            const fs::path alvo = pasta / "sessao.csv";
            vt_fund::escrever(alvo, "antigo");
            _simular_falha(Falha{c.etapa, c.apos_bytes, ENOSPC, [&](const fs::path& p) { return p == alvo; }});
            try {
                escrever(alvo, "conteudo novo e longo");
                ADD_FAILURE() << "no error";
            } catch (const fs::filesystem_error& e) {
                EXPECT_EQ(e.code().value(), ENOSPC);
            }
            _simular_falha(std::nullopt);
            EXPECT_EQ(vt_fund::ler(alvo), "antigo");
            EXPECT_TRUE(sem_temporarios(pasta));
            // Another target was never concerned, and the next write goes through.
            escrever(alvo, "novo");
            EXPECT_EQ(vt_fund::ler(alvo), "novo");
        }
    }
}

namespace {
// This process's descriptors open on the file at `alvo`, or on one that stood there and was replaced.
int abertos_em(const fs::path& alvo)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string destino = fs::read_symlink(e.path(), ec).string();
        if (destino == alvo.string() || destino == alvo.string() + " (deleted)") ++n;
    }
    return n;
}
}  // namespace

// The file a write replaces is held open across the rename, so that its
// blocks are freed after the write returns rather than inside it, and it is
// always let go: after a write that went through, once the writers' closing
// thread has run; after one that failed, at once. No name of it stays.
TEST(EscreverAtomico, ArquivoSubstituidoSempreSolto)
{
    for (const auto& [nome, escrever] : ESCRITORES) {
        SCOPED_TRACE(nome);
        const fs::path pasta = vt_teste::nova_pasta("io");
        const fs::path alvo = pasta / "loja.json";
        vt_fund::escrever(alvo, std::string(100000, 'a'));
        for (int i = 0; i < 3; ++i) escrever(alvo, "novo " + std::to_string(i));
        ASSERT_TRUE(_esperar_fechamentos());
        EXPECT_EQ(abertos_em(alvo), 0);
        EXPECT_EQ(vt_fund::ler(alvo), "novo 2");
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
        EXPECT_EQ(nomes, std::vector<std::string>{"loja.json"});

        _simular_falha(Falha{Etapa::renomear, 0, EIO, [&](const fs::path& p) { return p == alvo; }});
        EXPECT_THROW(escrever(alvo, "perdido"), fs::filesystem_error);
        _simular_falha(std::nullopt);
        EXPECT_EQ(abertos_em(alvo), 0);  // no wait: a failed write lets go before it throws
        EXPECT_EQ(vt_fund::ler(alvo), "novo 2");
    }
    // A closing thread that gets no processor: past a few old files waiting
    // for it, each writer lets go of its own, so that a busy machine never
    // runs out of descriptors.
    {
        const fs::path alvo = vt_teste::nova_pasta("io") / "muitas.json";
        vt_fund::escrever(alvo, "0");
        _segurar_fechamentos(true);
        for (std::size_t i = 0; i < 3 * _maximo_a_fechar(); ++i) escrever_atomico(alvo, std::to_string(i));
        const int esperando = abertos_em(alvo);
        _segurar_fechamentos(false);
        EXPECT_EQ(static_cast<std::size_t>(esperando), _maximo_a_fechar());
        ASSERT_TRUE(_esperar_fechamentos());
        EXPECT_EQ(abertos_em(alvo), 0);
    }
    // The thread took what waited and then got no processor: what it holds
    // counts against the limit as much as what waits, so the process never
    // holds more than the limit of old files.
    {
        const fs::path alvo = vt_teste::nova_pasta("io") / "tomadas.json";
        vt_fund::escrever(alvo, "0");
        ASSERT_TRUE(_esperar_fechamentos());
        _segurar_fechamentos(true);
        for (std::size_t i = 0; i < _maximo_a_fechar() / 2; ++i) escrever_atomico(alvo, std::to_string(i));
        _segurar_fechamentos_com_fila(true);
        _segurar_fechamentos(false);
        const bool tomou = vt_teste::esperar_ate("o fechador com a fila na mao",
                                                 [] { return _em_fechamento() == _maximo_a_fechar() / 2; });
        if (tomou)
            for (std::size_t i = 0; i < 3 * _maximo_a_fechar(); ++i) escrever_atomico(alvo, std::to_string(i));
        const int esperando = abertos_em(alvo);
        _segurar_fechamentos_com_fila(false);
        ASSERT_TRUE(tomou);
        EXPECT_EQ(static_cast<std::size_t>(esperando), _maximo_a_fechar());
        ASSERT_TRUE(_esperar_fechamentos());
        EXPECT_EQ(abertos_em(alvo), 0);
        EXPECT_EQ(_em_fechamento(), 0u);
    }
    // A rename the system refuses (a folder where the file should go) lets go of what it held too.
    const fs::path pasta = vt_teste::nova_pasta("io");
    fs::create_directories(pasta / "alvo" / "dentro");
    EXPECT_THROW(escrever_atomico(pasta / "alvo", "novo"), std::runtime_error);
    EXPECT_EQ(abertos_em(pasta / "alvo"), 0);
}

TEST(EscreverJson, Utf8SemEscapesSemBomSemQuebraFinalNaOrdemDada)
{
    const fs::path alvo = vt_teste::nova_pasta("json") / "d.json";
    ordered_json v;
    v["zeta"] = "ação";
    v["alfa"] = ordered_json::array({1, 2.5});
    v["vazio"] = ordered_json::object();
    escrever_json_atomico(alvo, v);
    EXPECT_EQ(vt_fund::ler(alvo), "{\n  \"zeta\": \"ação\",\n  \"alfa\": [\n    1,\n    2.5\n  ],\n  \"vazio\": {}\n}");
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

namespace {
// The id of a process that has ended (and been reaped).
pid_t pid_encerrado()
{
    const pid_t filho = ::fork();
    if (filho == 0) ::_exit(0);
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    return filho;
}

fs::path antigo(const fs::path& p, const std::string& conteudo = "x")
{
    vt_fund::escrever(p, conteudo);
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(2));
    return p;
}
}  // namespace

// A crash between the write and the rename leaves "<name>.tmp<pid>"; nothing
// else (a live process's file, another name, a link, a folder) may go.
TEST(EscreverAtomico, TemporariosAbandonadosSaoRemovidosOsDemaisFicam)
{
    const fs::path pasta = vt_teste::nova_pasta("io");
    const std::string morto = std::to_string(pid_encerrado());
    const fs::path orfao1 = antigo(pasta / ("experimentos_aula.json.tmp" + morto));
    const fs::path orfao2 = antigo(pasta / ("veltramond.log.tmp" + morto));
    const std::vector<fs::path> ficam = {
        antigo(pasta / ("config.json.tmp" + std::to_string(::getppid()))),  // a live process
        antigo(pasta / ("fila.json.tmp" + std::to_string(::getpid()))),     // this process
        antigo(pasta / "config.json.tmp"),                                  // no process id
        antigo(pasta / ("notas.tmp" + morto + "x")),
        antigo(pasta / ("a.json.tmp0" + morto)),
        antigo(pasta / (".tmp" + morto)),
        antigo(pasta / "experimentos_aula.json"),
    };
    vt_fund::escrever(pasta / ("recente.json.tmp" + morto), "x");  // may still be on its way
    fs::create_directories(pasta / ("pasta.tmp" + morto));
    fs::create_symlink(pasta / "experimentos_aula.json", pasta / ("atalho.tmp" + morto));

    EXPECT_EQ(remover_temporarios_abandonados(pasta), 2);
    EXPECT_FALSE(fs::exists(orfao1));
    EXPECT_FALSE(fs::exists(orfao2));
    for (const auto& p : ficam) EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(pasta / ("recente.json.tmp" + morto)));
    EXPECT_TRUE(fs::is_directory(pasta / ("pasta.tmp" + morto)));
    EXPECT_TRUE(fs::is_symlink(pasta / ("atalho.tmp" + morto)));
    EXPECT_EQ(remover_temporarios_abandonados(pasta / "nao_existe"), 0);
}

// Every temporary name the program makes is known to the clean-up: the
// numbered one of pictures written into the figure pool, and the hidden ones
// without a process id (those only when an hour old).
TEST(EscreverAtomico, TodoNomeTemporarioDoProgramaEReconhecido)
{
    const fs::path pasta = vt_teste::nova_pasta("io");
    const std::string morto = std::to_string(pid_encerrado());
    const fs::path figura = antigo(pasta / ("gato.png.tmp" + morto + "-3"));
    const fs::path pacote = antigo(pasta / (std::string(PREFIXO_PACOTE) + "aB3xYz.tmp"));
    const fs::path importando = antigo(pasta / (std::string(PREFIXO_IMPORTACAO) + "Q1w2E3"));
    const fs::path pacote_recente = pasta / (std::string(PREFIXO_PACOTE) + "zzzzzz.tmp");
    vt_fund::escrever(pacote_recente, "x");
    fs::last_write_time(pacote_recente, fs::file_time_type::clock::now() - std::chrono::minutes(30));
    const std::vector<fs::path> ficam = {
        antigo(pasta / ("gato.png.tmp" + morto + "-")),
        antigo(pasta / ("gato.png.tmp" + morto + "-3x")),
        antigo(pasta / (std::string(PREFIXO_PACOTE) + "abc.tmp")),
        antigo(pasta / (std::string(PREFIXO_IMPORTACAO) + "Q1w2E3.png")),
        antigo(pasta / "config.json.tmp"),  // its own writer takes it over
    };
    // The names come from the same place as the writers' own.
    EXPECT_EQ(dono_do_temporario(nome_temporario(pasta / "a.csv").filename().string()), ::getpid());
    EXPECT_EQ(dono_do_temporario(nome_temporario_numerado(pasta / "a.png", 12).filename().string()), ::getpid());
    EXPECT_EQ(remover_temporarios_abandonados(pasta), 3);
    for (const auto& p : {figura, pacote, importando}) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(pacote_recente));
    for (const auto& p : ficam) EXPECT_TRUE(fs::exists(p)) << p;
}

// The liveness check: only "no such process" lets a temporary go; a process
// of another user (the system answers "not permitted") is alive.
TEST(EscreverAtomico, TemporarioDeProcessoDeOutroUsuarioFica)
{
    const fs::path pasta = vt_teste::nova_pasta("io");
    const fs::path alheio = antigo(pasta / "fila.json.tmp4001");
    const fs::path alheio_numerado = antigo(pasta / "foto.png.tmp4001-2");
    const fs::path vivo = antigo(pasta / "config.json.tmp4002");
    const fs::path morto = antigo(pasta / "veltramond.log.tmp4003");
    std::vector<long> perguntados;
    const auto sinal = [&](long pid) {
        perguntados.push_back(pid);
        return pid == 4001 ? EPERM : pid == 4002 ? 0 : ESRCH;
    };
    EXPECT_EQ(remover_temporarios_abandonados(pasta, std::chrono::minutes(10), sinal), 1);
    EXPECT_TRUE(fs::exists(alheio));
    EXPECT_TRUE(fs::exists(alheio_numerado));
    EXPECT_TRUE(fs::exists(vivo));
    EXPECT_FALSE(fs::exists(morto));
    EXPECT_EQ(perguntados.size(), 4u);
}

// A file written piece by piece (a download): the old target stays readable
// until the end, the temporary carries the name the start-up clean-up knows,
// and a write given up leaves nothing behind.
TEST(EscreverAtomico, EscritaAosPoucosSoTrocaOAlvoNoFim)
{
    const fs::path pasta = vt_teste::nova_pasta("io");
    const fs::path alvo = pasta / "instalador.exe";
    vt_fund::escrever(alvo, "antigo");
    {
        EscritaAtomica e(alvo);
        EXPECT_EQ(e.temporario(), nome_temporario(alvo));
        EXPECT_EQ(dono_do_temporario(e.temporario().filename().string()), ::getpid());
        e.escrever("MZ");
        e.escrever(std::string(70000, 'x'));
        EXPECT_EQ(vt_fund::ler(alvo), "antigo");
        e.concluir();
        EXPECT_THROW(e.escrever("mais"), std::logic_error);
    }
    EXPECT_EQ(vt_fund::ler(alvo), "MZ" + std::string(70000, 'x'));
    EXPECT_TRUE(sem_temporarios(pasta));

    for (const bool cancelar : {true, false}) {
        SCOPED_TRACE(cancelar ? "cancelada" : "largada");
        {
            EscritaAtomica e(alvo);
            e.escrever("pela metade");
            EXPECT_TRUE(fs::exists(e.temporario()));
            if (cancelar) e.cancelar();
        }
        EXPECT_EQ(vt_fund::ler(alvo), "MZ" + std::string(70000, 'x'));
        EXPECT_TRUE(sem_temporarios(pasta));
    }
    EXPECT_THROW(EscritaAtomica(pasta / "nao_existe" / "x.exe"), fs::filesystem_error);
}

// The clean-up of one target's temporaries, name by name: the target's own
// temporary names of a process that is gone (and the fixed name once an hour
// old) go; a live or this process's, a recent one and every look-alike stay.
TEST(EscreverAtomico, TemporariosDeUmAlvoSoOsDeleAbandonados)
{
    const std::string morto = std::to_string(pid_encerrado());
    const std::string vivo = std::to_string(::getppid());
    const std::string eu = std::to_string(::getpid());
    const std::string cfg = "config.json";
    const std::string inst = "Instalador_Veltramond_Analisador.exe";
    struct Caso {
        std::string alvo;
        std::string nome;
        std::chrono::minutes idade;
        bool sai;
    };
    const std::vector<Caso> casos = {
        {cfg, "config.json.tmp", std::chrono::minutes(120), true},
        {cfg, "config.json.tmp", std::chrono::minutes(30), false},  // may be a write in progress
        {cfg, "config.json.tmp" + morto, std::chrono::minutes(20), true},
        {cfg, "config.json.tmp" + morto, std::chrono::minutes(5), false},
        {cfg, "config.json.tmp" + morto + "-2", std::chrono::minutes(120), true},
        {cfg, "config.json.tmp" + vivo, std::chrono::minutes(120), false},
        {cfg, "config.json.tmp" + eu, std::chrono::minutes(120), false},
        {cfg, "config.json", std::chrono::minutes(120), false},
        {cfg, "config.json.tmpx", std::chrono::minutes(120), false},
        {cfg, "config.json.tmp.bak", std::chrono::minutes(120), false},
        {cfg, "config.json.tmp0" + morto, std::chrono::minutes(120), false},
        {cfg, "config.json.tmp" + morto + ".tmp" + morto, std::chrono::minutes(120), false},
        {cfg, "config.json.tmp" + morto + "x", std::chrono::minutes(120), false},
        {cfg, "velho_config.json.tmp", std::chrono::minutes(120), false},
        {cfg, "velho_config.json.tmp" + morto, std::chrono::minutes(120), false},
        {cfg, "fila.json.tmp" + morto, std::chrono::minutes(120), false},  // another target's
        {cfg, "config.json.TMP", std::chrono::minutes(120), false},
        {inst, inst + ".tmp" + morto, std::chrono::minutes(20), true},
        {inst, inst + ".tmp" + vivo, std::chrono::minutes(120), false},
        {inst, inst + ".backup", std::chrono::minutes(120), false},
        {inst, inst + ".AbCdEf", std::chrono::minutes(120), false},
        {inst, inst + ".part", std::chrono::minutes(120), false},
        {inst, "Instalador_Veltramond_Analisador (1).exe.tmp" + morto, std::chrono::minutes(120), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const fs::path pasta = vt_teste::nova_pasta("io");
        const fs::path p = pasta / c.nome;
        vt_fund::escrever(p, "x");
        fs::last_write_time(p, fs::file_time_type::clock::now() - c.idade);
        EXPECT_EQ(remover_temporarios_de(pasta / c.alvo), c.sai ? 1 : 0);
        EXPECT_EQ(fs::exists(p), !c.sai);
    }

    // Only regular files: neither a folder nor a link of the name goes.
    const fs::path pasta = vt_teste::nova_pasta("io");
    fs::create_directories(pasta / "config.json.tmp");
    fs::last_write_time(pasta / "config.json.tmp", fs::file_time_type::clock::now() - std::chrono::hours(2));
    const fs::path fora = antigo(vt_teste::nova_pasta("fora") / "dados.json");
    fs::create_symlink(fora, pasta / ("config.json.tmp" + morto));
    EXPECT_EQ(remover_temporarios_de(pasta / cfg), 0);
    EXPECT_TRUE(fs::is_directory(pasta / "config.json.tmp"));
    EXPECT_TRUE(fs::is_symlink(pasta / ("config.json.tmp" + morto)));
    EXPECT_TRUE(fs::exists(fora));
    EXPECT_EQ(remover_temporarios_de(vt_teste::nova_pasta("io") / "nao_existe" / cfg), 0);
}

// The probe of a folder leaves nothing there, whether the folder took the
// byte or refused it at any step (a full disk at the write, an error at the
// close, a read-only medium); when it refuses, the folders the probe made go
// too, and a probe that an older run left behind goes with the next probe.
TEST(SondarPasta, NadaFicaNaPastaComOuSemFalha)
{
    struct Caso {
        const char* nome;
        std::optional<Falha> falha;
        int erro;  // 0: the folder takes files
    };
    const Caso casos[] = {
        {"aceita", std::nullopt, 0},
        {"disco cheio na escrita", Falha{Etapa::escrita, 0, ENOSPC, {}}, ENOSPC},
        {"somente leitura", Falha{Etapa::escrita, 0, EROFS, {}}, EROFS},
        {"erro ao fechar", Falha{Etapa::fechar, 0, EIO, {}}, EIO},
    };
    for (const Caso& c : casos) {
        for (const bool existia : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (existia ? ", pasta existente" : ", pastas a criar"));
            const fs::path raiz = vt_teste::nova_pasta("sonda");
            const fs::path pasta = existia ? raiz : raiz / "a" / "b";
            if (existia) vt_fund::escrever(raiz / NOME_SONDA, "de uma rodada antiga");
            if (c.falha) {
                Falha f = *c.falha;
                f.alvo = [&](const fs::path& p) { return p == pasta / NOME_SONDA; };
                _simular_falha(f);
            }
            const std::error_code ec = sondar_pasta(pasta);
            _simular_falha(std::nullopt);
            EXPECT_EQ(ec.value(), c.erro);
            EXPECT_FALSE(fs::exists(pasta / NOME_SONDA));
            EXPECT_EQ(fs::exists(pasta), existia || c.erro == 0);
            EXPECT_TRUE(fs::exists(raiz));
            if (!existia && c.erro) {
                EXPECT_FALSE(fs::exists(raiz / "a"));
            }
        }
    }
    // A file where the folder should be is a refusal that touches nothing.
    const fs::path raiz = vt_teste::nova_pasta("sonda");
    vt_fund::escrever(raiz / "arquivo", "x");
    EXPECT_TRUE(sondar_pasta(raiz / "arquivo"));
    EXPECT_TRUE(sondar_pasta(raiz / "arquivo" / "dentro"));
    EXPECT_EQ(vt_fund::ler(raiz / "arquivo"), "x");
    EXPECT_TRUE(sondar_pasta(fs::path()));
}
