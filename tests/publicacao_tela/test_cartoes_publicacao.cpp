// The publication side's cards as a person uses them: a published
// experiment's details card (publish again, close), its visibility card
// (cancel), and the scope card of a publication (cancel).
#include "tela_pub.h"

namespace {

// A status of a publication that is on the lab and up to date.
J publicado_agora()
{
    // The year 2999 places the publication after any local change the test can make, and the empty
    // faltando leaves no machine waiting for it. oculto_campi is JSON text here, one of the two
    // shapes ler_oculto_campi accepts; the other is a real array.
    return {{"status", "verde"},
            {"srv_status", "ativo_visivel"},
            {"publicado_em", "2999-01-01T00:00:00Z"},
            {"oculto_campi", "[]"},
            {"faltando", J::array()}};
}

}  // namespace

// The details card: "Fechar" closes it and publishes nothing; "Republicar"
// closes it and runs the publication of that experiment.
TEST_F(TelaPub, CartaoDoPublicadoFechaERepublica)
{
    std::vector<std::string> runs;
    std::mutex mr;
    auto& s = pc::servicos();
    // The stub keeps references to runs and mr, so a publication must have ended before the test
    // body returns. The mutex lets it append from another thread while the test polls.
    s.publicar = [&](const J& exp, const std::string&, const std::string& g, const std::optional<std::string>&,
                     const std::optional<std::string>&) {
        std::lock_guard trava(mr);
        // Experiment and group go into one string, so a run of a under G1 reads "<id>|G1" and a
        // single comparison checks both.
        runs.push_back(exp.value("id", "") + "|" + g);
        return std::make_pair(true, std::string("ok"));
    };
    const J a = semear("a");
    semear("b");  // another card, not published
    const std::string id = a["id"];
    // Only the id of a is in the answer, captured by value; b has no entry and so counts as
    // unpublished.
    s.status_publicados = [id](const std::string&, const std::string&) {
        J m = J::object();
        m[id] = publicado_agora();
        return m;
    };
    // With n_campus at 1 a publication goes straight to the run; 2 or more would put the scope
    // card in between.
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", 7}, {"n_campus", 1}};
    auto* tela = abrir();
    // The same button starts a publication while the experiment has no status, so the badge must
    // have arrived before the click that is meant to open the details card.
    ASSERT_TRUE(esperar_ate([&] { return texto_botao(id, "pub") == t("experimentos.publicado_lab"); }))
        << texto_botao(id, "pub");
    // Returns a copy made under the lock, so the comparisons never read the vector while the stub
    // is appending to it.
    const auto corridas = [&] {
        std::lock_guard trava(mr);
        return runs;
    };

    clicar_botao(id, "pub");
    ASSERT_NE(achar<QPushButton>("btn_fechar_popup"), nullptr);
    EXPECT_NE(achar<QLabel>("pub_detalhes"), nullptr);
    premir("btn_fechar_popup");
    EXPECT_TRUE(esperar_ate([&] { return !tela->publicacao()->sobreposicao(); })) << "the card stayed open";
    // Waited for apart from the overlay pointer: a null sobreposicao() does not prove that the
    // child buttons are gone, and a leftover btn_republicar would satisfy the lookup made after
    // the card is reopened.
    EXPECT_TRUE(esperar_ate([&] { return achar<QPushButton>("btn_republicar") == nullptr; }))
        << "the card's buttons stayed";
    EXPECT_TRUE(corridas().empty());

    clicar_botao(id, "pub");
    ASSERT_NE(achar<QPushButton>("btn_republicar"), nullptr);
    premir("btn_republicar");
    // The stub records the run before it returns, so a filled vector alone can be seen while the
    // progress card is still up. Both conditions together mean the run has ended and its card has
    // closed.
    ASSERT_TRUE(esperar_ate([&] { return !corridas().empty() && !tela->publicacao()->sobreposicao(); }))
        << "no publication ran";
    // Comparing the whole vector also catches a second run, or one made for b.
    EXPECT_EQ(corridas(), std::vector<std::string>{id + "|G1"}) << "that experiment, once";
    EXPECT_TRUE(dialogos.empty());
}

// The visibility card's "Cancelar" closes it and changes nothing: not the
// store, not the card, not the services.
TEST_F(TelaPub, VisibilidadeCanceladaNaoMudaNada)
{
    // Both stubs raise the same counter, so a change sent by either route, per campus or for the
    // index status, breaks the zero expected below.
    std::atomic<int> chamadas{0};
    auto& s = pc::servicos();
    s.definir_visibilidade_campus = [&](const std::string&, const std::string&, const std::string&, bool) {
        ++chamadas;
        return true;
    };
    s.atualizar_status_index = [&](const std::string&, const std::string&, const std::string&) {
        ++chamadas;
        return true;
    };
    const J a = semear("a");
    const std::string id = a["id"];
    s.status_publicados = [id](const std::string&, const std::string&) {
        J m = J::object();
        m[id] = publicado_agora();
        return m;
    };
    // One link has a campus and the other has only the institution, so cancelling is checked for
    // both kinds of machine.
    for (const J& vinculo :
         {J{{"instituicao", "G1"}, {"campus_id", 12}, {"campus_nome", "Sul"}}, J{{"instituicao", "G1"}}}) {
        SCOPED_TRACE(vinculo.dump());
        // The previous round's screen goes first, and the session is changed before abrir(), so
        // the new screen starts with this round's link.
        delete tela_.data();
        app->sessao()["vinculo"] = vinculo;
        auto* tela = abrir();
        // The loaded flag is also set after a fetch that failed, so it does not prove that the
        // entry exists; the count does, and status_pub()[id] below relies on it.
        ASSERT_TRUE(
            esperar_ate([&] { return ver(tela).status_pub_carregado() && ver(tela).status_pub().count(id) > 0; }));
        // A copy, not a reference: a later change to the screen's map would otherwise change the
        // expected value too.
        const J status_antes = ver(tela).status_pub()[id];
        const std::string disp_antes = texto_botao(id, "disp");
        clicar_botao(id, "disp");
        ASSERT_NE(achar<QPushButton>("btn_cancelar_popup"), nullptr);
        premir("btn_cancelar_popup");
        EXPECT_TRUE(esperar_ate([&] { return !tela->publicacao()->sobreposicao(); })) << "the card stayed open";
        EXPECT_TRUE(esperar_ate([&] { return achar<QPushButton>("btn_visibilidade") == nullptr; }))
            << "the card's buttons stayed";
        EXPECT_EQ(ver(tela).status_pub()[id], status_antes);
        EXPECT_EQ(texto_botao(id, "disp"), disp_antes);
        // Only one experiment was stored, so index 0 is a. A missing disponivel counts as true,
        // which accepts a record that never had the key.
        EXPECT_TRUE(ger::listar("aula")[0].value("disponivel", true)) << "the store was changed";
        EXPECT_EQ(chamadas.load(), 0);
        EXPECT_TRUE(dialogos.empty());
    }
}

// The scope card asked on an institution of several campuses: "Cancelar"
// closes it and publishes nothing.
TEST_F(TelaPub, EscopoCanceladoNaoPublica)
{
    std::atomic<int> runs{0};
    pc::servicos().publicar = [&](const J&, const std::string&, const std::string&, const std::optional<std::string>&,
                                  const std::optional<std::string>&) {
        ++runs;
        return std::make_pair(true, std::string("ok"));
    };
    // n_campus at 2 is what brings up the scope card instead of an immediate run.
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", "7"}, {"n_campus", 2}, {"campus_nome", "Norte"}};
    const J a = semear("a");
    auto* tela = abrir();
    clicar_botao(a["id"], "pub");
    ASSERT_NE(achar<QPushButton>("escopo_cancelar"), nullptr);
    premir("escopo_cancelar");
    EXPECT_TRUE(esperar_ate([&] { return !tela->publicacao()->sobreposicao(); })) << "the card stayed open";
    EXPECT_TRUE(esperar_ate([&] { return achar<QPushButton>("escopo_campus") == nullptr; }))
        << "the card's buttons stayed";
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(dialogos.empty());
    // The experiment was never published, so its button must still offer to publish, with no trace
    // of a run begun or waiting.
    EXPECT_EQ(texto_botao(a["id"], "pub"), t("experimentos.publicar_lab"));
}
