/*
 * Tests the guard that lets one copy of the program run per machine. Most tests give _garantir a
 * simulated environment, so its waits cost no real time, and then check its result, the PID file,
 * the log lines and the notice. True means this copy may go on, false that it must stop. The
 * remaining tests call the helpers directly, one of them with a real file lock.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "telas/janela/instancia_unica.h"
#include "suporte/pasta_temporaria.h"

namespace iu = veltramond::telas::janela::instancia_unica;
namespace fs = std::filesystem;

namespace {

// A made-up world: a clock that advances only when the guard sleeps, a lock
// that another copy holds until `libera_apos` attempts, and a record of the
// log lines and of the notice.
struct Mundo {
    double relogio = 100.0;
    int tentativas = 0;
    int libera_apos = -1;  // -1: the other copy never lets go
    bool dono_vivo = false;
    bool trouxe = false;
    int avisos = 0;
    std::vector<std::string> log;

    // The callbacks keep a pointer to this Mundo, so it must outlive the guard's run. Changes to
    // its fields take effect even after this returns, except for the folder and the PID, which are
    // copied.
    iu::Ambiente ambiente(const fs::path& pasta)
    {
        iu::Ambiente a;
        a.pasta = pasta;
        a.nome_maquina = [] { return std::string("lab-01"); };
        a.agora = [this] { return relogio; };
        // Sleeping has to move the clock, or a wait measured with agora would never reach its
        // limit.
        a.dormir = [this](double s) { relogio += s; };
        a.reservar = [this](const fs::path&) {
            ++tentativas;
            // The attempt is counted before the comparison: with libera_apos at 0 the first try
            // succeeds, with 3 the fourth does.
            return libera_apos >= 0 && tentativas > libera_apos;
        };
        a.dono_vivo = [this](long long) { return dono_vivo; };
        a.trazer_para_frente = [this](long long) { return trouxe; };
        a.avisar = [this] { ++avisos; };
        a.pid_proprio = 4242;
        return a;
    }
    iu::FuncaoLog registrador()
    {
        return [this](std::string_view nivel, std::string_view msg) {
            // The views are copied into a string because their text may be gone once the call
            // returns.
            log.push_back(std::string(nivel) + " " + std::string(msg));
        };
    }
};

void gravar(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

}  // namespace

// Spaces and dots become underscores, while hyphens, underscores and accented letters stay. An
// empty host name gets a fixed word, and 45 letters are cut to 40.
TEST(InstanciaUnica, SufixoDaMaquina)
{
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"lab pc.local", "lab_pc_local"},
        {"", "maquina"},
        {"sala-3_b", "sala-3_b"},
        {"Laboratório", "Laboratório"},
        {std::string(45, 'a'), std::string(40, 'a')},
    };
    for (const auto& [host, esperado] : casos) EXPECT_EQ(iu::_sufixo_maquina(host), esperado) << host;
}

TEST(InstanciaUnica, PrimeiraCopiaReservaGravaPidESemLog)
{
    Mundo m;
    m.libera_apos = 0;
    // The "log" subfolder is not created here, yet the PID file must be readable in it afterwards.
    const fs::path pasta = vt_teste::nova_pasta() / "log";
    EXPECT_TRUE(iu::_garantir(m.registrador(), m.ambiente(pasta)));
    EXPECT_EQ(iu::_ler_pid(pasta / "instancia_lab-01.pid"), 4242);
    EXPECT_TRUE(m.log.empty());
    EXPECT_EQ(m.avisos, 0);
}

TEST(InstanciaUnica, SegundaCopiaComDonoVivoEsperaCurtoEAvisa)
{
    Mundo m;
    m.dono_vivo = true;
    const fs::path pasta = vt_teste::nova_pasta();
    // The blank and the newline around the number must not stop it from being read as 777.
    gravar(pasta / "instancia_lab-01.pid", " 777\n");
    EXPECT_FALSE(iu::_garantir(m.registrador(), m.ambiente(pasta)));
    ASSERT_EQ(m.log.size(), 2u);
    EXPECT_EQ(m.log[0], "INFO [INSTANCIA] ja ha instancia (pid 777); aguardando ate 1.5s");
    EXPECT_EQ(m.log[1], "INFO [INSTANCIA] segunda instancia barrada; janela do pid 777 nao localizada — avisando");
    EXPECT_EQ(m.avisos, 1);
    // The first attempt plus about one every 0.2 s of the 1.5 s wait.
    EXPECT_GE(m.tentativas, 8);
    EXPECT_LE(m.tentativas, 10);
}

TEST(InstanciaUnica, PidIlegivelEsperaLongaENone)
{
    Mundo m;
    m.dono_vivo = true;  // never asked: there is no PID to ask about
    const fs::path pasta = vt_teste::nova_pasta();
    gravar(pasta / "instancia_lab-01.pid", "abc");
    EXPECT_FALSE(iu::_garantir(m.registrador(), m.ambiente(pasta)));
    EXPECT_EQ(m.log.at(0), "INFO [INSTANCIA] ja ha instancia (pid None); aguardando ate 5.0s");
    EXPECT_NE(m.log.at(1).find("janela do pid None nao localizada"), std::string::npos);
    // 5.0 s in steps of about 0.2 s gives some 25 attempts.
    EXPECT_GE(m.tentativas, 25);
}

// The fourth attempt succeeds, after about 0.6 s of simulated waiting. The new owner then replaces
// 777 in the PID file with its own number.
TEST(InstanciaUnica, DonoLiberaDuranteAEspera)
{
    Mundo m;
    m.libera_apos = 3;
    const fs::path pasta = vt_teste::nova_pasta();
    gravar(pasta / "instancia_lab-01.pid", "777");
    EXPECT_TRUE(iu::_garantir(m.registrador(), m.ambiente(pasta)));
    ASSERT_FALSE(m.log.empty());
    EXPECT_EQ(m.log.back(), "INFO [INSTANCIA] a instancia anterior liberou — seguindo");
    EXPECT_EQ(iu::_ler_pid(pasta / "instancia_lab-01.pid"), 4242);
    EXPECT_EQ(m.avisos, 0);
}

// Bringing the other window forward replaces the notice, but this copy still has to stop. The null
// log function shows that logging is optional.
TEST(InstanciaUnica, JanelaTrazidaAFrenteNaoAvisa)
{
    Mundo m;
    m.trouxe = true;
    const fs::path pasta = vt_teste::nova_pasta();
    gravar(pasta / "instancia_lab-01.pid", "31");
    EXPECT_FALSE(iu::_garantir(nullptr, m.ambiente(pasta)));
    EXPECT_EQ(m.avisos, 0);
}

TEST(InstanciaUnica, TravaDeArquivoRealExcluiUmSegundoDono)
{
    const fs::path lock = vt_teste::nova_pasta() / "instancia_x.lock";
    ASSERT_TRUE(iu::_reservar(lock));
    // flock belongs to the open file: a second open in this process is refused
    // just as another process would be.
    EXPECT_FALSE(iu::_reservar(lock));
    // _reservar returns only a bool and keeps the lock held after it returns, so it takes this
    // call to free it for the next attempt.
    iu::_liberar_para_testes();
    EXPECT_TRUE(iu::_reservar(lock));
    iu::_liberar_para_testes();
    // On this platform no other process's window can be found.
    EXPECT_FALSE(iu::_trazer_para_frente(1));
}

TEST(InstanciaUnica, AvisoEmbutidoPorIdioma)
{
    EXPECT_EQ(iu::_aviso_embutido("es").second, "Veltramond ya está abierto en esta máquina.");
    EXPECT_EQ(iu::_aviso_embutido("en").second, "Veltramond is already running on this machine.");
    // An unknown language code falls back to the Portuguese text.
    EXPECT_EQ(iu::_aviso_embutido("xx").second, "O Veltramond já está aberto nesta máquina.");
}
