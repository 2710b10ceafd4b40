// A hand walk of the publication side on a real X server: the Experiments
// screen against the stand-in backend, held open for xdotool and
// screenshots. Runs only when VT_PASSEIO_PUB names a flag file; the walk
// ends when that file appears (or after five minutes).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <QApplication>
#include <gtest/gtest.h>

#include "../app/app_de_teste.h"
#include "telas/janela/arranque_servicos.h"
#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "publicador/ambiente_publicador.h"
#include "sync/publicador.h"
#include "telas/experimentos/publicacao_nucleo.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "telas/janela/veltramond_app.h"

namespace pc = veltramond::telas::experimentos::publicacao;
namespace ger = veltramond::dados::gerenciador;
namespace pub = veltramond::sync::publicador;
using J = nlohmann::ordered_json;

namespace {

// Adds nothing to its base. It gives the walk a suite name of its own, and the `back` used below
// to seed tables is inherited.
class PasseioX : public vt_teste::AmbientePublicador {};

}  // namespace

// A walk by hand, like the other manual captures: disabled in normal runs.
// Run with --gtest_also_run_disabled_tests and VT_PASSEIO_PUB=<file>; the
// screen stays open until that file exists (at most five minutes).
TEST_F(PasseioX, DISABLED_TelaDePublicacaoAberta)
{
    const char* flag = std::getenv("VT_PASSEIO_PUB");
    // Comes before the window opens, so a skipped run leaves nothing to close. The wait at the end
    // also hands `flag` to std::filesystem::exists, which needs a non-null name.
    if (flag == nullptr) GTEST_SKIP() << "VT_PASSEIO_PUB names the file that ends the walk";
    auto* app = vt_app_teste::abrir_app_de_teste();
    ASSERT_TRUE(app);
    back.tabela("maquinas_ativas", {"machine_id"});
    // The ids built here, such as m-LAB-01, are the ones the acknowledgement rows below use. A
    // machine added here counts as not having received a study until it gets a row there too.
    for (const char* h : {"LAB-01", "LAB-02", "LAB-03"})
        back.inserir("maquinas_ativas", {{"machine_id", std::string("m-") + h},
                                         {"hostname", h},
                                         {"fingerprint", "G1"},
                                         {"ultimo_acesso", "2999-01-01"}});
    // The null check matters because building a std::string from a null pointer is undefined.
    const std::string idioma = std::getenv("VT_IDIOMA") ? std::getenv("VT_IDIOMA") : "pt";
    veltramond::base::i18n::carregar(idioma);
    // Four studies in four states: a is published and acknowledged by one machine of three, b is
    // published and acknowledged by all three, c has no index row, and d has none either and is
    // locked.
    J a = ger::criar("aula", "Labirinto em T"), b = ger::criar("aula", "Revers\u00e3o de discrimina\u00e7\u00e3o");
    J c = ger::criar("aula", "Nova tarefa"), d = ger::criar("aula", "Protocolo travado");
    ger::set_travado("aula", d["id"], true);
    // The row is dated 2099, later than the study just created, and the acknowledgements below
    // carry the same date, so they match this published version.
    auto indexar = [&](const J& e, const std::string& st) {
        back.inserir(pub::_IDX_TABLE, {{"uuid", e["id"]},
                                       {"grupo", "G1"},
                                       {"ambiente", "aula"},
                                       {"status", st},
                                       {"modificado_em", "2099-01-01T00:00:00+00:00"},
                                       {"autorizacao", "pendente"}});
    };
    indexar(a, "ativo_visivel");
    indexar(b, "ativo_visivel");
    for (const char* h : {"LAB-01", "LAB-02", "LAB-03"})
        back.inserir(pub::_ACK_TABLE, {{"uuid", b["id"]},
                                       {"grupo", "G1"},
                                       {"machine_id", std::string("m-") + h},
                                       {"modificado_em", "2099-01-01T00:00:00+00:00"}});
    // Only LAB-01 acknowledges a, which leaves it at 1 of 3 machines beside b at 3 of 3.
    back.inserir(pub::_ACK_TABLE, {{"uuid", a["id"]},
                                   {"grupo", "G1"},
                                   {"machine_id", "m-LAB-01"},
                                   {"modificado_em", "2099-01-01T00:00:00+00:00"}});
    auto& s = pc::servicos();
    s.k1_disponivel = [] { return true; };
    // Starts no cycle. The outcome shown comes from obter_resultado, which gives the pair (1, 2)
    // each time it is asked.
    s.sincronizar_em_background = [](const std::string&, const std::string&, const std::string&) {};
    s.obter_resultado = []() -> std::optional<std::pair<int, int>> { return std::make_pair(1, 2); };
    s.publicar = [this](const J& e, const std::string& amb, const std::string& g,
                        const std::optional<std::string>& scope, const std::optional<std::string>&) {
        // Holds the call for 2.5 seconds so that the state between click and answer can be seen
        // and captured.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        // Returns before the insert, so a refused publication leaves the index as it was. The
        // variable is read on each call, after the delay.
        if (std::getenv("VT_PASSEIO_FALHA")) return std::make_pair(false, std::string("servidor recusou o pacote"));
        // The row takes its group and environment from the call. With no scope given it is stored
        // as "all".
        back.inserir(pub::_IDX_TABLE, {{"uuid", e["id"]},
                                       {"grupo", g},
                                       {"ambiente", amb},
                                       {"status", "ativo_visivel"},
                                       {"scope", scope.value_or("all")},
                                       {"modificado_em", "2099-01-01T00:00:00+00:00"}});
        return std::make_pair(true, std::string());
    };
    s.consultar_responsavel = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        // With VT_PASSEIO_SEM_REDE set, whatever its value, the answer is a default-built
        // ConsultaResponsavel, with no name filled in by this code.
        return std::getenv("VT_PASSEIO_SEM_REDE") ? pc::ConsultaResponsavel{}
                                                  : pc::ConsultaResponsavel{pc::Responsavel::existe, "Dra. Ana Lima"};
    };
    s.solicitar_autorizacao = [](const std::string&, const std::string&, const std::string&) { return true; };
    s.notificar = [](const std::string&, const std::string&, const std::string&) {};
    s.listar_pendentes = [](const std::string&) {
        // The second entry has no requester and no request time, so the list is also drawn with
        // those fields absent. The first one's time is in UTC: 01:30 on 1 March is still 28
        // February three hours west.
        return J::array({{{"uuid", "u1"},
                          {"nome", "Esquiva sinalizada"},
                          {"ambiente", "aula"},
                          {"solicitado_por", "Norte"},
                          {"solicitado_em", "2026-03-01T01:30:00Z"}},
                         {{"uuid", "u2"}, {"nome", "Escolha com atraso"}, {"ambiente", "pesquisa"}}});
    };
    s.status_zk_instituicao = [](const std::string&) -> std::optional<J> {
        // The figures agree with each other: 3 machines, 2 with the key, and the one left, LAB-03,
        // named in the missing list. Keep them in step when changing one.
        return J{{"maquinas_total", 3},
                 {"maquinas_com_k1", 2},
                 {"maquinas_faltando", J::array({{{"hostname", "LAB-03"}}})},
                 {"pesquisas_total", 2},
                 {"pesquisas_protegidas", 2}};
    };
    app->sessao()["perfil"] = std::getenv("VT_PERFIL") ? std::getenv("VT_PERFIL") : "professor";
    app->sessao()["ambiente"] = "aula";
    // Presence alone counts, so VT_RESPONSAVEL=0 also makes this true.
    app->sessao()["eh_responsavel"] = std::getenv("VT_RESPONSAVEL") != nullptr;
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", "7"}, {"n_campus", 2}, {"campus_nome", "Norte"}};
    // Comes after the session and the services are filled in, so the screen opens on these values.
    app->navegar("experimentos");
    // The result is not checked: the file appearing and the 300 seconds running out both lead to
    // the same clean-up. The file must not exist beforehand, or the condition holds from the
    // start.
    vt_app_teste::esperar_ate([&] { return std::filesystem::exists(flag); }, std::chrono::seconds(300));
    // servicos() hands out a shared table, and the publicar lambda holds this fixture's `this`, so
    // it must not stay installed after the test.
    pc::restaurar_servicos();
    vt_app_teste::fechar_app_de_teste();
}
