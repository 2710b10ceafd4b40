// Figure protection of locked experiments: lock flag, mirror, prune,
// restore before a session, usage map and homonymous figures.
#include "experimentos/auxiliar.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <optional>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "suporte/espera.h"
#include "sync/publicador.h"

using namespace teste_exp;

namespace {

class Protecao : public LojaLimpa {
protected:
    fs::path espelho(const std::string& rel) { return gr::PASTA_ESPELHO() / rel; }
    void lista(const std::string& ambiente, const char* texto) { escrever(gr::_caminho(ambiente), texto); }
};

TEST_F(Protecao, TravarEspelhaEDestravarPoda)
{
    figura("animais/gato.jpg", "GATO");
    figura("fundo.png", "FUNDO");
    lista("aula", R"([{"id":"a","nome":"A","modificado_em":"M",
                       "fases":[{"estimulos":["animais/gato.jpg","sumiu.jpg"],"figura_fixa":"fundo.png"}]}])");
    gr::set_travado("aula", "a", true);
    EXPECT_EQ(ler(espelho("animais/gato.jpg")), "GATO");
    EXPECT_EQ(ler(espelho("fundo.png")), "FUNDO");
    EXPECT_FALSE(fs::exists(espelho("sumiu.jpg")));
    EXPECT_EQ(fs::last_write_time(espelho("fundo.png")), fs::last_write_time(gr::PASTA_FIGURAS() / "fundo.png"));
    const json gravado = ler_json(gr::_caminho("aula"))[0];
    EXPECT_EQ(gravado["travado"], true);
    EXPECT_EQ(gravado["modificado_em"], "M");

    // A pool picture replaced under the same name keeps the older mirror copy.
    figura("fundo.png", "NOVO");
    gr::set_travado("aula", "a", true);
    EXPECT_EQ(ler(espelho("fundo.png")), "FUNDO");

    gr::set_travado("aula", "a", false);
    EXPECT_FALSE(fs::exists(espelho("animais/gato.jpg")));
    EXPECT_FALSE(fs::exists(espelho("fundo.png")));
    EXPECT_TRUE(fs::is_directory(espelho("animais")));  // emptied folders stay
    EXPECT_EQ(ler_json(gr::_caminho("aula"))[0]["travado"], false);
}

TEST_F(Protecao, PodaGuardaOQueOutroAmbienteTravadoUsa)
{
    figura("gato.jpg");
    lista("aula", R"([{"id":"a","nome":"A","fases":[{"estimulos":["gato.jpg"]}]}])");
    lista("pesquisa", R"([{"id":"b","nome":"B","fases":[{"estimulos":["gato.jpg"]}]}])");
    gr::set_travado("aula", "a", true);
    gr::set_travado("pesquisa", "b", true);
    gr::set_travado("aula", "a", false);
    EXPECT_TRUE(fs::exists(espelho("gato.jpg")));
    gr::set_travado("pesquisa", "b", false);
    EXPECT_FALSE(fs::exists(espelho("gato.jpg")));
}

TEST_F(Protecao, PodaIgnoraMaiusculasEApagaOrfaos)
{
    escrever(espelho("Animais/Gato.JPG"), "x");
    escrever(espelho("orfao.jpg"), "x");
    lista("aula", R"([{"id":"a","travado":true,"fases":[{"estimulos":["animais/gato.jpg"]}]}])");
    gr::set_travado("aula", "nenhum", false);  // unknown id: the list is rewritten and the mirror still pruned
    EXPECT_TRUE(fs::exists(espelho("Animais/Gato.JPG")));
    EXPECT_FALSE(fs::exists(espelho("orfao.jpg")));
}

// A list that could not be read may hold locked experiments: nothing is pruned.
TEST_F(Protecao, ListaIlegivelOuDanificadaImpedeAPoda)
{
    escrever(espelho("gato.jpg"), "x");
    lista("aula", R"([{"id":"a","fases":[]}])");
    fs::create_directories(gr::_caminho("pesquisa"));  // unreadable
    gr::set_travado("aula", "a", false);
    EXPECT_TRUE(fs::exists(espelho("gato.jpg")));
    EXPECT_FALSE(gr::_rels_protegidas().has_value());

    fs::remove(gr::_caminho("pesquisa"));
    lista("pesquisa", "[{\"id\": \"b\", \"travado\": tr");  // damaged: set aside by this very load
    gr::set_travado("aula", "a", false);
    EXPECT_TRUE(fs::exists(espelho("gato.jpg")));
    gr::set_travado("aula", "a", false);  // the next prune sees a clean (empty) list
    EXPECT_FALSE(fs::exists(espelho("gato.jpg")));
}

TEST_F(Protecao, FiguraForaDoPoolNuncaVaiAoEspelho)
{
    escrever(gr::PASTA_FIGURAS().parent_path() / "fotos" / "x.jpg", "X");
    lista("aula", R"([{"id":"a","fases":[{"estimulos":["../fotos/x.jpg"]}]}])");
    gr::set_travado("aula", "a", true);
    EXPECT_TRUE(!fs::exists(gr::PASTA_ESPELHO()) || fs::is_empty(gr::PASTA_ESPELHO()));
    fs::remove_all(gr::PASTA_FIGURAS().parent_path() / "fotos");
    ASSERT_FALSE(gr::listar("aula").empty());
    EXPECT_EQ(gr::restaurar_figuras_ausentes(gr::listar("aula")[0]), 0);
}

TEST_F(Protecao, RestaurarFigurasAusentes)
{
    figura("animais/gato.jpg", "GATO");
    figura("fundo.png", "FUNDO");
    lista("aula", R"([{"id":"a","fases":[{"estimulos":["animais/gato.jpg","fundo.png","nunca.jpg"]},
                                          {"estimulos":["animais/gato.jpg"]},{"estimulos":["animais/gato.jpg"]}]}])");
    gr::set_travado("aula", "a", true);
    ASSERT_FALSE(gr::listar("aula").empty());
    const json exp = gr::listar("aula")[0];
    EXPECT_EQ(gr::restaurar_figuras_ausentes(exp), 0);

    fs::remove_all(gr::PASTA_FIGURAS() / "animais");
    fs::remove(gr::PASTA_FIGURAS() / "fundo.png");
    EXPECT_EQ(gr::restaurar_figuras_ausentes(exp), 2);  // used in three phases, counted once
    EXPECT_EQ(ler(gr::PASTA_FIGURAS() / "animais" / "gato.jpg"), "GATO");
    EXPECT_FALSE(fs::exists(gr::PASTA_FIGURAS() / "nunca.jpg"));
    // Stored relative paths are accepted too.
    fs::remove(gr::PASTA_FIGURAS() / "fundo.png");
    EXPECT_EQ(gr::restaurar_figuras_ausentes(ler_json(gr::_caminho("aula"))[0]), 1);
}

TEST_F(Protecao, MapaDeUsoDeFiguras)
{
    lista("aula",
          R"([{"id":"a","nome":"A","travado":true,"fases":[{"estimulos":["gato.jpg"],"figura_fixa":"fundo.png"}]},
                      {"id":"x","nome_exibido":"","fases":[{"estimulos":["fundo.png"]}]},
                      {"id":"a2","nome":"A","fases":[{"estimulos":["gato.jpg"]}]}])");
    lista("pesquisa", R"([{"id":"b","nome":"B","nome_exibido":"Bê","fases":[{"estimulos":["gato.jpg"]}]}])");
    escrever(gr::_caminho("aula", true),
             R"([{"id":"t","nome":"Lixo","travado":true,"fases":[{"estimulos":["lixo.jpg"]}]}])");
    const auto mapa = gr::uso_de_figuras();
    const auto gato = mapa.at(gr::chave_uso_figura(gr::PASTA_FIGURAS() / "gato.jpg"));
    EXPECT_EQ(gato.nomes, (std::vector<std::string>{"A", "Bê"}));
    EXPECT_EQ(gato.nomes_travados, (std::vector<std::string>{"A"}));
    EXPECT_TRUE(gato.travado);
    const auto fundo = mapa.at(gr::chave_uso_figura(gr::PASTA_FIGURAS() / "sub" / ".." / "fundo.png"));
    EXPECT_EQ(fundo.nomes, (std::vector<std::string>{"A", "?"}));
    EXPECT_EQ(mapa.count(gr::chave_uso_figura(gr::PASTA_FIGURAS() / "lixo.jpg")), 0u);

    // A list that cannot be read could hide a lock: the map is not given.
    escrever(gr::_caminho("pesquisa"), "[{\"id\": ");
    EXPECT_THROW(gr::uso_de_figuras(), std::runtime_error);
}

TEST_F(Protecao, FigurasHomonimas)
{
    const fs::path x = figura("x/mae.jpg");
    const fs::path y = figura("y/mae.jpg");
    const fs::path z = figura("z/mae.jpg");
    const fs::path maiuscula = figura("w/Mae.jpg");
    auto fases = [](std::vector<std::vector<std::string>> listas, std::string fixa = "") {
        json r = json::array();
        for (auto& l : listas) r.push_back({{"estimulos", l}, {"figura_fixa", fixa}});
        return r;
    };
    EXPECT_TRUE(gr::detectar_figuras_homonimas(fases({{s(x)}, {s(x)}})).empty());
    const auto um = gr::detectar_figuras_homonimas(fases({{s(x)}, {s(y)}}));
    ASSERT_EQ(um.size(), 1u);
    EXPECT_EQ(um[0].nome, "mae.jpg");
    EXPECT_EQ(um[0].caminho1, s(x));
    EXPECT_EQ(um[0].caminho2, s(y));
    const auto dois = gr::detectar_figuras_homonimas(fases({{s(x), s(y), s(z)}}));
    ASSERT_EQ(dois.size(), 2u);
    EXPECT_EQ(dois[1].caminho1, s(x));
    EXPECT_TRUE(gr::detectar_figuras_homonimas(fases({{s(x), s(maiuscula)}})).empty());
    EXPECT_TRUE(gr::detectar_figuras_homonimas(fases({{s(x)}}, s(y))).empty());
    fs::remove(y);
    EXPECT_TRUE(gr::detectar_figuras_homonimas(fases({{s(x), s(y)}})).empty());
}

TEST_F(Protecao, TravarExperimentoSemServidorTravaLocalERespondeFalso)
{
    lista("aula", R"([{"id":"a","fases":[]}])");
    EXPECT_FALSE(veltramond::sync::publicador::travar_experimento("a", "grupo", "aula", true));
    EXPECT_EQ(ler_json(gr::_caminho("aula"))[0]["travado"], true);
    fs::remove(gr::_caminho("aula"));
    fs::create_directories(gr::_caminho("aula"));
    EXPECT_THROW(veltramond::sync::publicador::travar_experimento("a", "grupo", "aula", false), gr::ErroGerenciador);
}

TEST_F(Protecao, IdsCriadosAqui)
{
    EXPECT_TRUE(gr::obter_ids_criados_aqui().empty());
    const auto copia = gr::obter_ids_criados_aqui();
    const json r = gr::criar("aula", "X");
    EXPECT_TRUE(copia.empty());
    EXPECT_EQ(gr::obter_ids_criados_aqui(), std::set<std::string>{r["id"].get<std::string>()});
}

}  // namespace

namespace trava_do_registro {

// A store of several records, one of them locked (never only the first):
// the lock asked about, and the one a save obeys, is that record's own.
json quatro_registros(std::size_t travado)
{
    json l = json::array();
    for (const char* id : {"a", "b", "c", "d"})
        l.push_back({{"id", id}, {"nome", std::string("Nome ") + id}, {"travado", false}});
    l[travado]["travado"] = true;
    return l;
}

}  // namespace trava_do_registro

TEST_F(Protecao, TravaConsultadaESempreADoProprioRegistro)
{
    for (const std::size_t travado : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        SCOPED_TRACE("locked record at " + std::to_string(travado));
        gr::_reiniciar_para_testes();
        escrever(gr::_caminho("aula"), trava_do_registro::quatro_registros(travado).dump());
        // The same ids in the other environment, none locked, and the locked id there unlocked.
        json outro = trava_do_registro::quatro_registros(travado);
        for (auto& r : outro) r["travado"] = false;
        escrever(gr::_caminho("pesquisa"), outro.dump());
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string id = outro[i]["id"];
            SCOPED_TRACE(id);
            EXPECT_EQ(gr::travado_atual("aula", id), i == travado);
            EXPECT_FALSE(gr::travado_atual("pesquisa", id));
            bool rodou = false;
            const bool gravou = gr::se_destravado("aula", id, [&] {
                rodou = true;
                gr::salvar("aula", {{"id", id}, {"nome", "Salvo " + id}});
            });
            EXPECT_EQ(gravou, i != travado);
            EXPECT_EQ(rodou, i != travado);
            EXPECT_TRUE(gr::se_destravado("pesquisa", id, [] {}));
        }
        const json depois = ler_json(gr::_caminho("aula"));
        ASSERT_EQ(depois.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(depois[i]["nome"], i == travado ? "Nome " + depois[i]["id"].get<std::string>()
                                                      : "Salvo " + depois[i]["id"].get<std::string>());
            EXPECT_EQ(depois[i]["travado"], i == travado);
        }
        EXPECT_FALSE(gr::travado_atual("aula", "nenhum"));
    }
}

namespace {

// Whether thread `tid` of this process sleeps in the kernel on the futex at
// `palavra` (the word a contended mutex waits on); nullopt when the kernel
// does not say.
std::optional<bool> espera_no_futex(pid_t tid, const void* palavra)
{
    std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long numero = -1;
    std::string primeiro;
    if (!(f >> numero)) return std::nullopt;
    if (numero != SYS_futex || !(f >> primeiro)) return false;
    return std::stoull(primeiro, nullptr, 16) == reinterpret_cast<std::uintptr_t>(palavra);
}

}  // namespace

// The lab sync locks a record while a lock-checked save of it is under way,
// between its check and its write: the lock waits for the save, so the save
// lands on the unlocked record and the lock is kept after it (never a save
// over a locked record, nor a lock overwritten by the save's stale copy).
TEST_F(Protecao, TravaEscritaDuranteOSalvamentoEsperaPorEle)
{
    if (!espera_no_futex(static_cast<pid_t>(::syscall(SYS_gettid)), nullptr))
        GTEST_SKIP() << "the kernel does not show what a thread waits on";
    for (const std::size_t alvo : {std::size_t{0}, std::size_t{2}, std::size_t{3}}) {
        SCOPED_TRACE("saved record at " + std::to_string(alvo));
        gr::_reiniciar_para_testes();
        json inicial = trava_do_registro::quatro_registros(0);
        inicial[0]["travado"] = false;
        escrever(gr::_caminho("aula"), inicial.dump());
        const std::string id = inicial[alvo]["id"];

        std::atomic<pid_t> tid_sync{0};
        std::atomic<bool> sync_terminou{false};
        json visto_pelo_sync;
        std::thread sync;
        const bool gravou = gr::se_destravado("aula", id, [&] {
            sync = std::thread([&] {
                tid_sync = static_cast<pid_t>(::syscall(SYS_gettid));
                gr::set_travado("aula", id, true);
                visto_pelo_sync = ler_json(gr::_caminho("aula"))[alvo];
                sync_terminou = true;
            });
            // Either the store makes the sync wait on its lock, or the sync
            // got through before the write below.
            EXPECT_TRUE(vt_teste::esperar_ate("the lab sync waits on the store or is done", [&] {
                const pid_t t = tid_sync;
                return sync_terminou || (t && espera_no_futex(t, gr::_lock().native_handle()).value_or(false));
            }));
            // The editor's copy, read before the lock.
            gr::salvar("aula", {{"id", id}, {"nome", "Salvo"}, {"travado", false}});
        });
        sync.join();
        EXPECT_TRUE(gravou);
        EXPECT_EQ(visto_pelo_sync["nome"], "Salvo") << "the lock was written between the check and the save";
        const json depois = ler_json(gr::_caminho("aula"));
        EXPECT_EQ(depois[alvo]["nome"], "Salvo");
        EXPECT_EQ(depois[alvo]["travado"], true) << "the save's stale copy overwrote the lab sync's lock";
        for (std::size_t i = 0; i < 4; ++i) {
            if (i != alvo) {
                EXPECT_EQ(depois[i], inicial[i]);
            }
        }
        // The next save of that record is refused.
        EXPECT_FALSE(gr::se_destravado("aula", id, [] { ADD_FAILURE() << "saved over the lock"; }));
    }
}
