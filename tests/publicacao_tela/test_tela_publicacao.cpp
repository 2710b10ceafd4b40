// The publication side through the real Experiments screen, offscreen:
// index statuses sent by the trash actions, badges from the stand-in
// backend, the publish command's refusals and routes, the scope dialog, the
// run's progress card, the pending view, the sync timer chain and the Mini
// button.
#include "tela_pub.h"

// Trash, restore and delete for good reach the institution's index, so the
// other lab machines drop what its author deleted.
TEST_F(TelaPub, AcoesDaLixeiraChegamAoIndice)
{
    const J a = semear("a");
    const std::string id = a["id"];
    indexar(id);
    auto* tela = abrir();
    ASSERT_TRUE(esperar_ate([&] { return ver(tela).status_pub().count(id) > 0; }));
    ver(tela).excluir(id);
    EXPECT_TRUE(esperar_ate([&] { return status_no_index(id) == "lixeira"; })) << status_no_index(id);
    ver(tela).restaurar(id);
    EXPECT_TRUE(esperar_ate([&] { return status_no_index(id) == "ativo_oculto"; })) << status_no_index(id);
    // A locked experiment in the trash stays there when someone other than
    // the Responsible Professor empties it, and the index must not hear
    // that it was deleted.
    const J preso = semear("preso");
    const std::string id_preso = preso["id"];
    indexar(id_preso, "lixeira");
    ger::set_travado("aula", id_preso, true);
    ger::excluir("aula", id_preso);
    ger::excluir("aula", id);
    ver(tela).limpar_lixeira();
    // Every send the emptying started has ended before the index is read.
    ASSERT_TRUE(pc::_aguardar_envios_ao_indice_para_testes(std::chrono::seconds(30)));
    EXPECT_EQ(status_no_index(id), "deletado");
    EXPECT_EQ(status_no_index(id_preso), "lixeira");
    ASSERT_EQ(ger::listar_lixeira("aula").size(), 1u);

    // Without a group nothing leaves the machine.
    back.limpar_pedidos();
    app->sessao()["vinculo"] = J::object();
    const J b = semear("b");
    ver(tela).excluir(b["id"]);
    ASSERT_TRUE(pc::_aguardar_envios_ao_indice_para_testes(std::chrono::seconds(30)));
    EXPECT_EQ(pedidos_backend("/rest/v1/" + std::string(pub::_IDX_TABLE)), 0u);
}

// The badge follows the machines' acknowledgements; the list is redrawn only
// when a publication or a server status changed.
TEST_F(TelaPub, SeloDeEntregaSegueAsConfirmacoes)
{
    const J a = semear("a");
    const std::string id = a["id"];
    indexar(id);
    back.inserir(
        "maquinas_ativas",
        {{"machine_id", "m1"}, {"hostname", "LAB-01"}, {"fingerprint", "G1"}, {"ultimo_acesso", "2999-01-01"}});
    auto* tela = abrir();
    // Checking first, then the yellow badge once the status arrives.
    ASSERT_TRUE(esperar_ate([&] { return ver(tela).status_pub_carregado(); }));
    EXPECT_EQ(texto_botao(id, "pub"), t("experimentos.aguardando_maquina", {{"n", 1}}));

    back.inserir(pub::_ACK_TABLE,
                 {{"uuid", id}, {"grupo", "G1"}, {"machine_id", "m1"}, {"modificado_em", "2020-01-01T00:00:00Z"}});
    ver(tela->publicacao()).atualizar_status_um(id);
    EXPECT_TRUE(esperar_ate([&] { return texto_botao(id, "pub") == t("experimentos.publicado_lab"); }));

    // A status fetch that throws releases the buttons without badges.
    delete tela_.data();
    pc::servicos().status_publicados = [](const std::string&, const std::string&) -> J {
        throw std::runtime_error("x");
    };
    tela = abrir();
    ASSERT_TRUE(esperar_ate([&] { return ver(tela).status_pub_carregado(); }));
    EXPECT_TRUE(esperar_ate([&] { return texto_botao(id, "pub") == t("experimentos.publicar_lab"); }));
}

// The command refuses in its order: lock, key, group; then routes by campus.
TEST_F(TelaPub, PublicarRecusaNaOrdemEEscolheOCaminho)
{
    std::vector<std::string> runs;
    pc::servicos().publicar = [&](const J&, const std::string&, const std::string& g,
                                  const std::optional<std::string>& scope, const std::optional<std::string>& campus) {
        runs.push_back(g + "|" + scope.value_or("-") + "|" + campus.value_or("-"));
        return std::make_pair(true, std::string("ok"));
    };
    J a = semear("a");
    auto* tela = abrir();
    ger::set_travado("aula", a["id"], true);  // locked since the card was drawn
    pc::servicos().k1_disponivel = [] { return false; };
    clicar_botao(a["id"], "pub");
    ASSERT_EQ(dialogos.size(), 1u);
    EXPECT_EQ(dialogos[0], t("experimentos.travado_publicar"));
    ger::set_travado("aula", a["id"], false);
    clicar_botao(a["id"], "pub");
    EXPECT_EQ(dialogos.back(), t("experimentos.publicar_sem_k1_recusado"));
    pc::servicos().k1_disponivel = [] { return true; };
    app->sessao()["vinculo"] = {{"campus_id", "7"}, {"n_campus", 3}};
    clicar_botao(a["id"], "pub");
    EXPECT_EQ(dialogos.back(), t("experimentos.publicar_sem_grupo"));
    EXPECT_EQ(dialogos.size(), 3u);
    EXPECT_TRUE(runs.empty());

    // One campus (or none): straight to the run; several: the scope dialog.
    app->sessao()["vinculo"] = {{"fingerprint", "FP"}, {"campus_id", 7}, {"n_campus", 1}};
    clicar_botao(a["id"], "pub");
    ASSERT_TRUE(esperar_ate([&] { return !runs.empty() && !tela->publicacao()->sobreposicao(); }));
    EXPECT_EQ(runs[0], "FP|-|7");
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", "7"}, {"n_campus", "2"}, {"campus_nome", "Norte"}};
    clicar_botao(a["id"], "pub");
    auto* campus = achar<QPushButton>("escopo_campus");
    ASSERT_NE(campus, nullptr);
    EXPECT_TRUE(campus->text().endsWith(QStringLiteral("  (Norte)")));
    ASSERT_TRUE(vt_teste::premir(campus));
    ASSERT_TRUE(esperar_ate([&] { return runs.size() == 2 && !tela->publicacao()->sobreposicao(); }));
    EXPECT_EQ(runs[1], "G1|campus|7");
}

// Whole institution by someone who is not the Responsible Professor: a
// failed lookup opens nothing; a found Responsible Professor leads to the
// request (publication on the campus, request, notice); a confirmed absence
// to the profile password.
TEST_F(TelaPub, EscopoInstitucionalSoComAusenciaConfirmada)
{
    std::vector<std::string> runs, pedidos_aut;
    std::atomic<int> avisos{0};
    auto& s = pc::servicos();
    s.publicar = [&](const J&, const std::string&, const std::string&, const std::optional<std::string>& scope,
                     const std::optional<std::string>&) {
        runs.push_back(scope.value_or("-"));
        return std::make_pair(true, std::string("ok"));
    };
    s.solicitar_autorizacao = [&](const std::string&, const std::string&, const std::string& por) {
        pedidos_aut.push_back(por);
        return true;
    };
    s.aprovar_escopo_all = [](const std::string&, const std::string&) -> bool {
        ADD_FAILURE() << "no approval here";
        return false;
    };
    s.notificar = [&](const std::string&, const std::string&, const std::string&) { ++avisos; };
    pc::ConsultaResponsavel consulta;
    s.consultar_responsavel = [&] { return consulta; };
    std::vector<std::string> senhas;
    s.verificar_senha = [&](const std::string& perfil, const std::string& senha) {
        senhas.push_back(perfil + ":" + senha);
        return senha == " certa";
    };
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", "7"}, {"n_campus", 2}, {"campus_nome", "Norte"}};
    J a = semear("a");
    auto* tela = abrir();

    clicar_botao(a["id"], "pub");
    premir("escopo_inst");
    ASSERT_TRUE(esperar_ate([&] { return achar<QLabel>("escopo_aviso") != nullptr; }));
    EXPECT_EQ(achar<QLabel>("escopo_aviso")->text(), tq(t("experimentos.escopo_responsavel_indisponivel")));
    EXPECT_EQ(achar<QLineEdit>("e_senha"), nullptr);
    EXPECT_EQ(achar<QPushButton>("escopo_solicitar"), nullptr);

    consulta = {pc::Responsavel::existe, "Dra. Ana"};
    premir("escopo_inst");
    ASSERT_TRUE(esperar_ate([&] { return achar<QPushButton>("escopo_solicitar") != nullptr; }));
    EXPECT_TRUE(achar<QLabel>("escopo_aviso")->text().endsWith(QStringLiteral(": Dra. Ana")));
    premir("escopo_solicitar");
    ASSERT_TRUE(esperar_ate([&] { return dialogos.size() == 1; }));
    EXPECT_EQ(dialogos[0], t("experimentos.escopo_pendente_ok"));
    EXPECT_EQ(runs, std::vector<std::string>{"campus"});
    EXPECT_EQ(pedidos_aut, std::vector<std::string>{"Norte"});
    EXPECT_EQ(avisos.load(), 1);

    // No Responsible Professor (confirmed): the profile password, kept as typed.
    consulta = {pc::Responsavel::ausente, ""};
    clicar_botao(a["id"], "pub");
    premir("escopo_inst");
    ASSERT_TRUE(esperar_ate([&] { return achar<QLineEdit>("e_senha") != nullptr; }));
    ASSERT_TRUE(vt_teste::digitar_sobre(achar<QLineEdit>("e_senha"), QStringLiteral("errada")));
    premir("escopo_confirmar");
    ASSERT_TRUE(
        esperar_ate([&] { return achar<QLabel>("lbl_err")->text() == tq(t("experimentos.escopo_senha_erro")); }));
    EXPECT_TRUE(achar<QLineEdit>("e_senha")->text().isEmpty());
    ASSERT_TRUE(vt_teste::digitar_sobre(achar<QLineEdit>("e_senha"), QStringLiteral(" certa")));
    premir("escopo_confirmar");
    ASSERT_TRUE(esperar_ate([&] { return runs.size() == 2 && !tela->publicacao()->sobreposicao(); }));
    EXPECT_EQ(runs[1], "all");
    EXPECT_EQ(senhas, (std::vector<std::string>{"professor:errada", "professor: certa"}));
}

// A publisher that throws still ends the run: the card shows the error and
// closes; a failed request after a good publication says so.
TEST_F(TelaPub, CartaoDeProgressoSempreFecha)
{
    auto& s = pc::servicos();
    s.publicar = [](const J&, const std::string&, const std::string&, const std::optional<std::string>&,
                    const std::optional<std::string>&) -> std::pair<bool, std::string> {
        throw std::runtime_error("zip");
    };
    J a = semear("a");
    auto* tela = abrir();
    ver(tela->publicacao()).publicar_exec(a, "G1", std::nullopt, "");
    ASSERT_TRUE(esperar_ate([&] { return achar<QPushButton>("btn_fechar_pub") != nullptr; }));
    EXPECT_EQ(achar<QLabel>("lbl_publicando")->text(),
              QStringLiteral("Erro: ") + tq(t("experimentos.pub_erro_inesperado")));
    premir("btn_fechar_pub");
    EXPECT_TRUE(esperar_ate([&] { return tela->publicacao()->sobreposicao() == nullptr; }));

    s.publicar = [](const J&, const std::string&, const std::string&, const std::optional<std::string>&,
                    const std::optional<std::string>&) { return std::make_pair(true, std::string()); };
    s.solicitar_autorizacao = [](const std::string&, const std::string&, const std::string&) -> bool {
        throw std::runtime_error("rede");
    };
    std::atomic<int> avisos{0};
    s.notificar = [&](const std::string&, const std::string&, const std::string&) { ++avisos; };
    ver(tela->publicacao()).publicar_exec(a, "G1", std::string("campus"), "7", true, "Norte");
    ASSERT_TRUE(esperar_ate([&] { return !dialogos.empty(); }));
    EXPECT_EQ(dialogos[0], t("experimentos.escopo_pendente_erro"));
    EXPECT_EQ(avisos.load(), 0);
    EXPECT_EQ(tela->publicacao()->sobreposicao(), nullptr);
}

// Two fetches of the pending view in flight draw the list once; a failed
// Authorize gives its buttons back with the error dialog.
TEST_F(TelaPub, PendenciasDesenhamUmaVez)
{
    app->sessao()["eh_responsavel"] = true;
    auto& s = pc::servicos();
    // Once held, each fetch of the pending view waits at the server until the
    // test lets both go together: the two are surely in flight at once.
    auto segurar = std::make_shared<std::atomic<bool>>(false);
    auto entraram = std::make_shared<std::atomic<int>>(0), sairam = std::make_shared<std::atomic<int>>(0);
    auto soltar = std::make_shared<vt_teste::Sinal>();
    s.listar_pendentes = [segurar, entraram, soltar](const std::string&) {
        if (segurar->load()) {
            ++*entraram;
            soltar->esperar();
        }
        return J::array({{{"uuid", "u1"}, {"nome", "Um"}, {"ambiente", "aula"}, {"solicitado_por", "Norte"}},
                         {{"uuid", "u2"}, {"ambiente", ""}}});
    };
    // Asked right after the list, just before the answer is handed back.
    s.status_zk_instituicao = [segurar, sairam](const std::string&) -> std::optional<J> {
        if (segurar->load()) ++*sairam;
        return J{{"maquinas_total", 2},
                 {"maquinas_com_k1", 1},
                 {"maquinas_faltando", J::array({{{"hostname", "LAB-9"}}})}};
    };
    s.aprovar_escopo_all = [](const std::string&, const std::string&) { return false; };
    auto* tela = abrir();
    ASSERT_NE(tela->findChild<QPushButton*>(QStringLiteral("btn_pendencias")), nullptr);
    EXPECT_TRUE(esperar_ate([&] {
        return tela->findChild<QPushButton*>(QStringLiteral("btn_pendencias"))
            ->text()
            .contains(QStringLiteral("(2) \u26A0"));
    }));
    segurar->store(true);
    premir("btn_pendencias");
    ver(tela).renderizar_lista();  // a second drawing while the first fetch runs
    ASSERT_TRUE(esperar_ate([&] { return entraram->load() >= 2; })) << entraram->load();
    soltar->soltar();
    ASSERT_TRUE(esperar_ate([&] {
        return sairam->load() >= entraram->load() &&
               tela->findChildren<QFrame*>(QStringLiteral("card_pendencia")).size() >= 2;
    }));
    vt_app_teste::esvaziar_fila();  // the other answers, handed back too
    EXPECT_EQ(tela->findChildren<QFrame*>(QStringLiteral("card_pendencia")).size(), 2);
    EXPECT_EQ(tela->findChildren<QFrame*>(QStringLiteral("card_zk")).size(), 1);
    EXPECT_NE(tela->findChild<QLabel*>(QStringLiteral("zk_acao")), nullptr);

    auto* autorizar = tela->findChildren<QPushButton*>(QStringLiteral("btn_autorizar")).at(0);
    ASSERT_TRUE(vt_teste::premir(autorizar));
    ASSERT_TRUE(esperar_ate([&] { return !dialogos.empty(); }));
    EXPECT_EQ(dialogos[0], t("experimentos.acao_erro_rede"));
    EXPECT_TRUE(autorizar->isEnabled());

    // Back leaves the pending view for the normal list.
    ver(tela).voltar();
    EXPECT_FALSE(ver(tela).modo_pendencias());
    EXPECT_TRUE(tela->lista()->isVisible());
}

// The pending view opened from the trash takes the trash's place; pressed
// again, it gives back the experiments' cards, not the trash.
TEST_F(TelaPub, PendenciasTomamOLugarDaLixeira)
{
    app->sessao()["eh_responsavel"] = true;
    auto& s = pc::servicos();
    s.listar_pendentes = [](const std::string&) { return J::array(); };
    s.status_zk_instituicao = [](const std::string&) -> std::optional<J> { return std::nullopt; };
    semear("a");
    auto* tela = abrir();
    premir("btn_lixeira");
    ASSERT_TRUE(ver(tela).modo_lixeira());
    premir("btn_pendencias");
    EXPECT_TRUE(ver(tela).modo_pendencias());
    EXPECT_FALSE(ver(tela).modo_lixeira());
    EXPECT_TRUE(esperar_ate([&] { return achar<QLabel>("pendencias_vazio") != nullptr; }));
    premir("btn_pendencias");
    EXPECT_FALSE(ver(tela).modo_pendencias());
    EXPECT_FALSE(ver(tela).modo_lixeira());
    EXPECT_TRUE(esperar_ate([&] { return tela->lista()->isVisible() && tela->lista()->specs().size() == 1; }));
}

// However often the Sync button is pressed, one chain of polls and periodic
// cycles runs per screen.
TEST_F(TelaPub, UmaSoCadeiaDeSincronizacao)
{
    utils::RelogioManual relogio;
    {
        std::lock_guard trava(m);
        resultado = std::make_pair(0, 0);
    }
    pc::servicos().status_publicados = [](const std::string&, const std::string&) { return J::object(); };
    auto* tela = abrir();
    for (int i = 0; i < 3; ++i) {
        premir("btn_sync");
        EXPECT_FALSE(tela->findChild<QPushButton*>(QStringLiteral("btn_sync"))->isEnabled());
        relogio.avancar(4000);
        EXPECT_TRUE(tela->findChild<QPushButton*>(QStringLiteral("btn_sync"))->isEnabled());
    }
    relogio.avancar(5000);
    const int antes = ciclos.load();
    for (int i = 0; i < 6; ++i) relogio.avancar(150000);  // three periods
    EXPECT_LE(ciclos.load() - antes, 3);
    EXPECT_GE(ciclos.load() - antes, 2);
    EXPECT_LE(utils::afters_pendentes(tela), 2);
}

// An experiment the lab sync brought is on the list when the banner announces it,
// whichever way the result arrives (the poll or the cycle's own callback).
TEST_F(TelaPub, OQueOSyncTrouxeApareceNaLista)
{
    pc::servicos().status_publicados = [](const std::string&, const std::string&) { return J::object(); };
    auto* tela = abrir();
    auto na_lista = [&](const std::string& id) {
        for (const auto& c : tela->lista()->specs())
            if (c.exp_id == id) return true;
        return false;
    };
    // Arrived in the store behind the screen's back, as the cycle stores it.
    const J a = semear("veio do lab");
    ASSERT_FALSE(na_lista(a["id"]));
    {
        std::lock_guard trava(m);
        resultado = std::make_pair(1, 0);
    }
    ver(tela).verificar_resultado_sync();
    EXPECT_TRUE(na_lista(a["id"]));
    EXPECT_FALSE(tela->findChild<QLabel*>(QStringLiteral("lbl_sync"))->text().isEmpty());

    const J b = semear("veio depois");
    ASSERT_FALSE(na_lista(b["id"]));
    ver(tela).on_sync_concluido(1, 0);
    EXPECT_TRUE(na_lista(b["id"]));
}

// A cycle that only locked and hid a local copy (it imported nothing) still
// redraws the card: a plain professor no longer sees Edit nor "visible".
TEST_F(TelaPub, TravaEOcultacaoDoSyncRedesenhamOCartao)
{
    pc::servicos().status_publicados = [](const std::string&, const std::string&) { return J::object(); };
    const J a = semear("travado em A");
    const std::string id = a["id"];
    auto* tela = abrir();
    auto textos = [&] {
        std::vector<std::string> r;
        for (const auto& s : tela->lista()->specs())
            if (s.exp_id == id)
                for (const auto& b : s.botoes) r.push_back(b.texto);
        return r;
    };
    auto tem = [&](const std::string& texto) {
        const auto r = textos();
        return std::find(r.begin(), r.end(), texto) != r.end();
    };
    ASSERT_TRUE(esperar_ate([&] { return texto_botao(id, "disp") == t("experimentos.disponivel_aluno"); }))
        << texto_botao(id, "disp");
    ASSERT_TRUE(tem(t("experimentos.editar")));
    ger::set_travado("aula", id, true);  // as the cycle writes them
    ger::set_disponivel("aula", id, false);
    ver(tela).on_sync_concluido(0, 0);
    EXPECT_FALSE(tem(t("experimentos.editar")));
    EXPECT_TRUE(tem("\U0001F512 " + t("experimentos.travado_btn")));
    EXPECT_EQ(texto_botao(id, "disp"), t("experimentos.oculto_aluno"));
    EXPECT_TRUE(tela->findChild<QFrame*>(QStringLiteral("banner_sync"))->isHidden())
        << "nothing was received: nothing to announce";
}

// A published card's visibility comes from its status: a status fetch in
// which only this campus's hiding changed (no stamp moves) redraws it.
TEST_F(TelaPub, OcultacaoNoCampusSemMudarCarimboRedesenha)
{
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", "7"}};
    const J a = semear("publicado");
    const std::string id = a["id"];
    auto ocultos = std::make_shared<J>(J::array());
    pc::servicos().status_publicados = [id, ocultos](const std::string&, const std::string&) {
        return J{{id,
                  {{"srv_status", "ativo_visivel"},
                   {"publicado_em", "2020-01-01T00:00:00+00:00"},
                   {"status_em", "2020-01-01T00:00:00+00:00"},
                   {"faltando", J::array()},
                   {"oculto_campi", *ocultos}}}};
    };
    auto* tela = abrir();
    ASSERT_TRUE(esperar_ate([&] { return texto_botao(id, "disp") == t("experimentos.disponivel_aluno"); }))
        << texto_botao(id, "disp");
    *ocultos = J::array({7});
    ver(tela->publicacao()).iniciar_sync_e_badges();
    EXPECT_TRUE(esperar_ate([&] { return texto_botao(id, "disp") == t("experimentos.oculto_aluno"); }))
        << texto_botao(id, "disp");
}

// Visibility on a campus changes that campus's entry only; the lock is the
// Responsible Professor's alone, whatever calls the action.
TEST_F(TelaPub, VisibilidadeNoCampusETrava)
{
    std::vector<std::string> chamadas;
    std::mutex mc;
    auto& s = pc::servicos();
    s.definir_visibilidade_campus = [&](const std::string&, const std::string&, const std::string& c, bool v) {
        std::lock_guard trava(mc);
        chamadas.push_back("campus:" + c + (v ? ":1" : ":0"));
        return true;
    };
    s.atualizar_status_index = [&](const std::string&, const std::string&, const std::string& st) {
        std::lock_guard trava(mc);
        chamadas.push_back("status:" + st);
        return true;
    };
    s.atualizar_travado_index = [&](const std::string&, const std::string&, bool v) {
        std::lock_guard trava(mc);
        chamadas.push_back(std::string("trava:") + (v ? "1" : "0"));
        return true;
    };
    J a = semear("a");
    const std::string id = a["id"];
    s.status_publicados = [id](const std::string&, const std::string&) {
        J m = J::object();
        m[id] = {{"status", "verde"},
                 {"srv_status", "ativo_visivel"},
                 {"publicado_em", "2999-01-01T00:00:00Z"},
                 {"oculto_campi", "[\"7\"]"},
                 {"faltando", J::array()}};
        return m;
    };
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", 12}, {"campus_nome", "Sul"}};
    auto* tela = abrir();
    ASSERT_TRUE(esperar_ate([&] { return ver(tela).status_pub().count(id) > 0; }));
    clicar_botao(id, "disp");
    ASSERT_NE(achar<QPushButton>("btn_visibilidade"), nullptr);
    premir("btn_visibilidade");
    EXPECT_EQ(ver(tela).status_pub()[id]["oculto_campi"], J::array({"7", "12"}));
    EXPECT_EQ(texto_botao(id, "disp"), t("experimentos.oculto_aluno"));
    ASSERT_TRUE(esperar_ate([&] {
        std::lock_guard trava(mc);
        return !chamadas.empty();
    }));
    {
        std::lock_guard trava(mc);
        EXPECT_EQ(chamadas, std::vector<std::string>{"campus:12:0"});
        chamadas.clear();
    }

    // A professor who is not the Responsible Professor cannot lock, nor
    // change the visibility of a locked experiment.
    ver(tela->publicacao()).toggle_travado(a);
    ASSERT_FALSE(ger::listar("aula").empty());
    EXPECT_FALSE(ger::listar("aula")[0].value("travado", false));
    ger::set_travado("aula", id, true);
    const std::size_t dialogos_antes = dialogos.size();
    ver(tela->publicacao()).toggle_disponivel(a);
    ASSERT_EQ(dialogos.size(), dialogos_antes + 1);
    EXPECT_EQ(dialogos.back(), t("experimentos.travado_acao"));
    delete tela_.data();
    app->sessao()["eh_responsavel"] = true;
    tela = abrir();
    ASSERT_TRUE(esperar_ate([&] { return ver(tela).status_pub_carregado(); }));
    clicar_botao(id, "travar");
    ASSERT_FALSE(ger::listar("aula").empty());
    EXPECT_FALSE(ger::listar("aula")[0].value("travado", true));
    EXPECT_EQ(texto_botao(id, "travar"), "\U0001F513 " + t("experimentos.destravado_btn"));
    EXPECT_TRUE(esperar_ate([&] {
        std::lock_guard trava(mc);
        return chamadas == std::vector<std::string>{"trava:0"};
    }));
}

// The experiment is locked in the store while its visibility popup is open
// (another screen, the lab sync): the click shows the lock notice, changes
// nothing and sends nothing; once unlocked, the same click goes out.
TEST_F(TelaPub, TravaQueChegaComOPopupAbertoBarraOClique)
{
    std::vector<std::string> chamadas;
    std::mutex mc;
    auto& s = pc::servicos();
    s.definir_visibilidade_campus = [&](const std::string&, const std::string&, const std::string& c, bool v) {
        std::lock_guard trava(mc);
        chamadas.push_back("campus:" + c + (v ? ":1" : ":0"));
        return true;
    };
    s.atualizar_status_index = [&](const std::string&, const std::string&, const std::string& st) {
        std::lock_guard trava(mc);
        chamadas.push_back("status:" + st);
        return true;
    };
    const J a = semear("a");
    const std::string id = a["id"];
    s.status_publicados = [id](const std::string&, const std::string&) {
        J m = J::object();
        m[id] = {{"status", "verde"},
                 {"srv_status", "ativo_visivel"},
                 {"publicado_em", "2999-01-01T00:00:00Z"},
                 {"oculto_campi", "[]"},
                 {"faltando", J::array()}};
        return m;
    };
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", 12}, {"campus_nome", "Sul"}};
    auto* tela = abrir();
    ASSERT_TRUE(esperar_ate([&] { return ver(tela).status_pub().count(id) > 0; }));
    clicar_botao(id, "disp");
    QPushButton* btn = achar<QPushButton>("btn_visibilidade");
    ASSERT_NE(btn, nullptr);

    ger::set_travado("aula", id, true);
    const J status_antes = ver(tela).status_pub()[id];
    const std::string disp_antes = texto_botao(id, "disp");
    dialogos.clear();
    ASSERT_TRUE(vt_teste::premir(btn));
    ASSERT_EQ(dialogos.size(), 1u);
    EXPECT_EQ(dialogos[0], t("experimentos.travado_acao"));
    EXPECT_EQ(ver(tela).status_pub()[id], status_antes);
    EXPECT_EQ(texto_botao(id, "disp"), disp_antes);
    const J guardado = ger::listar("aula")[0];
    EXPECT_FALSE(guardado.contains("disponivel") && guardado["disponivel"] == false) << "the store was changed";
    ASSERT_TRUE(esperar_ate([&] { return achar<QPushButton>("btn_visibilidade") == nullptr; })) << "the popup stayed";

    // Unlocked, the next click is the first thing the services hear.
    ger::set_travado("aula", id, false);
    clicar_botao(id, "disp");
    ASSERT_NE(achar<QPushButton>("btn_visibilidade"), nullptr);
    premir("btn_visibilidade");
    ASSERT_TRUE(esperar_ate([&] {
        std::lock_guard trava(mc);
        return !chamadas.empty();
    }));
    std::lock_guard trava(mc);
    EXPECT_EQ(chamadas, std::vector<std::string>{"campus:12:0"});
}

// The Mini button against the stand-in Mini: the state loaded from every
// study, a removal that one study answers 404, a sending that one study
// refuses, the Mini id encoded as one path segment, and a name that would
// break the multipart header refused before anything is sent.
TEST_F(TelaPub, EnviarERetirarDoMini)
{
    vt_teste::MiniFalso mini(back);
    veltramond::mini::_definir_mini_url_para_testes(mini.url());
    mini.campus("C1", "Norte");
    const std::string s1 = mini.criar("C1", "um", "Estudo Um"), s2 = mini.criar("C1", "dois", "Estudo Dois");
    mini.criar("C1", "", "Sem slug");
    const std::string mid = "Teste_A_\u2014_Vers\u00e3o/2";
    mini.alterar(s1, [&](vt_teste::PesquisaFalsa& p) { p.experimentos = J::array({{{"id", mid}}}); });
    app->sessao()["perfil"] = "pesquisador";
    app->sessao()["ambiente"] = "pesquisa";
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", "C1"}};
    J a = semear("Teste A", "pesquisa");
    a["nome_exibido"] = " Vers\u00e3o/2 ";
    ger::salvar("pesquisa", a);
    const std::string id = a["id"];
    auto* tela = abrir();
    ASSERT_TRUE(esperar_ate([&] { return texto_botao(id, "mini") == t("experimentos.enviado_mini"); }));

    clicar_botao(id, "mini");
    EXPECT_EQ(texto_botao(id, "mini"), t("experimentos.confirmar_remocao_mini"));
    clicar_botao(id, "mini");
    EXPECT_EQ(texto_botao(id, "mini"), t("experimentos.mini_aguarde"));
    ASSERT_TRUE(esperar_ate([&] { return texto_botao(id, "mini") == t("experimentos.enviar_mini"); }));
    EXPECT_TRUE(mini.pesquisa(s1).experimentos.empty());
    EXPECT_TRUE(dialogos.empty());
    EXPECT_EQ(ver(tela->publicacao()).mini_config().size(), 3u);

    mini.falhar("/p/dois/painel/upload", vt_teste::Falha::erro_http, 503);
    clicar_botao(id, "mini");
    EXPECT_EQ(texto_botao(id, "mini"), t("experimentos.confirmar_upload_mini"));
    clicar_botao(id, "mini");
    ASSERT_TRUE(esperar_ate([&] { return texto_botao(id, "mini") == t("experimentos.enviado_mini"); }));
    ASSERT_EQ(mini.pesquisa(s1).experimentos.size(), 1u);
    EXPECT_EQ(mini.pesquisa(s1).experimentos[0]["id"], mid);
    EXPECT_TRUE(mini.pesquisa(s2).experimentos.empty());
    ASSERT_TRUE(esperar_ate([&] { return dialogos.size() == 1; }));
    EXPECT_EQ(dialogos[0].rfind("Estudo Dois: ", 0), 0u) << dialogos[0];

    // A quote in the name never reaches the Mini.
    mini.restaurar();
    mini.limpar_pedidos();
    J b = semear("Diz \"oi\"", "pesquisa");
    ver(tela).renderizar_lista();
    clicar_botao(b["id"], "mini");
    clicar_botao(b["id"], "mini");
    ASSERT_TRUE(esperar_ate([&] { return dialogos.size() == 2; }));
    EXPECT_EQ(dialogos[1], t("experimentos.mini_nome_invalido"));
    EXPECT_EQ(mini.contar("POST", "/p/"), 0u);
    veltramond::mini::_definir_mini_url_para_testes(std::nullopt);
}

// The confirming click ends the 4-second armed state: the disarm that was
// pending must not put "send" back on the button while the request runs,
// which would let a second click start the same send again.
TEST_F(TelaPub, ConfirmarNoMiniDesarmaOTempoDeEspera)
{
    vt_teste::MiniFalso mini(back);
    const std::string s1 = estudo_no_mini(mini);
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", "C1"}};
    const std::string id = semear("Teste A", "pesquisa")["id"];
    auto* tela = abrir();
    ASSERT_TRUE(esperar_ate([&] {
        return ver(tela).status_pub_carregado() && ver(tela->publicacao()).mini_config().size() == 1 &&
               texto_botao(id, "mini") == t("experimentos.enviar_mini");
    }));
    vt_app_teste::esvaziar_fila();
    {
        // Time moves only by hand from here; the worker's answer waits in the
        // event queue, which nothing runs until the check below.
        utils::RelogioManual relogio;
        clicar_botao(id, "mini");
        ASSERT_EQ(texto_botao(id, "mini"), t("experimentos.confirmar_upload_mini"));
        relogio.avancar(3900);
        clicar_botao(id, "mini");
        ASSERT_EQ(texto_botao(id, "mini"), t("experimentos.mini_aguarde"));
        relogio.avancar(4000);
        EXPECT_EQ(texto_botao(id, "mini"), t("experimentos.mini_aguarde")) << "the old disarm ran over the request";
        EXPECT_EQ(relogio.pendentes(), 0) << "a disarm is still armed";
        // A click on the waiting button starts nothing.
        clicar_botao(id, "mini");
        EXPECT_EQ(texto_botao(id, "mini"), t("experimentos.mini_aguarde"));
    }
    ASSERT_TRUE(esperar_ate([&] { return texto_botao(id, "mini") == t("experimentos.enviado_mini"); }));
    EXPECT_EQ(mini.contar("POST", "/p/um/painel/upload"), 1u) << "the experiment was sent more than once";
    EXPECT_EQ(mini.pesquisa(s1).experimentos.size(), 1u);
    veltramond::mini::_definir_mini_url_para_testes(std::nullopt);
}

// A Send to Mini or Remove armed for its second click is the top layer over
// the list: Escape disarms it (the button says what it said before) and
// leaves the screen only at the next press; nothing is sent.
TEST_F(TelaPub, EscapeDesarmaOMiniAntesDeSairDaTela)
{
    vt_teste::MiniFalso mini(back);
    const std::string s1 = estudo_no_mini(mini);
    app->sessao()["vinculo"] = {{"instituicao", "G1"}, {"campus_id", "C1"}};
    const J a = semear("Teste A", "pesquisa");
    const J b = semear("Teste B", "pesquisa");
    mini.alterar(s1, [&](vt_teste::PesquisaFalsa& p) {
        p.experimentos = J::array({{{"id", veltramond::telas::experimentos::_mini_exp_id(b)}}});
    });
    auto* tela = abrir();
    app->frame = tela;  // the screen in view: its Escape acts
    ASSERT_TRUE(esperar_ate([&] {
        return ver(tela->publicacao()).mini_config().size() == 1 &&
               texto_botao(a["id"], "mini") == t("experimentos.enviar_mini") &&
               texto_botao(b["id"], "mini") == t("experimentos.enviado_mini");
    }));
    struct Caso {
        std::string id;
        std::string armado, antes;
    };
    for (const Caso& c : {Caso{a["id"], "experimentos.confirmar_upload_mini", "experimentos.enviar_mini"},
                          Caso{b["id"], "experimentos.confirmar_remocao_mini", "experimentos.enviado_mini"}}) {
        SCOPED_TRACE(c.armado);
        clicar_botao(c.id, "mini");
        ASSERT_EQ(texto_botao(c.id, "mini"), t(c.armado));
        const auto navegacoes = app->navegacoes.size();
        app->pressionar_escape();
        EXPECT_EQ(texto_botao(c.id, "mini"), t(c.antes));
        EXPECT_EQ(app->navegacoes.size(), navegacoes) << "Escape left the screen with the button armed";
        // Disarmed: the next click arms it again, it does not send.
        clicar_botao(c.id, "mini");
        EXPECT_EQ(texto_botao(c.id, "mini"), t(c.armado));
        app->pressionar_escape();
    }
    EXPECT_EQ(mini.contar("POST", "/p/"), 0u);
    const auto navegacoes = app->navegacoes.size();
    app->pressionar_escape();
    EXPECT_EQ(app->navegacoes.size(), navegacoes + 1) << "with nothing armed, Escape leaves the screen";
    veltramond::mini::_definir_mini_url_para_testes(std::nullopt);
}

// Every failed or refused request of the Mini button leaves the button
// usable, and already so when the message comes up: a modal message over a
// button still saying "wait" reads as a request that never ended.
TEST_F(TelaPub, BotaoDoMiniSaiDaEsperaAntesDeCadaMensagem)
{
    vt_teste::MiniFalso mini(back);
    const std::string s1 = estudo_no_mini(mini);
    const std::string id = semear("Teste A", "pesquisa")["id"];
    const std::string mid = "Teste_A";
    std::vector<std::string> texto_na_mensagem;
    utils::_responder_dialogos([&](const utils::PedidoDialogo& p) {
        dialogos.push_back(p.msg.toStdString());
        texto_na_mensagem.push_back(texto_botao(id, "mini"));
        return std::string();
    });
    struct Caso {
        const char* nome;
        const char* campus;            // none: the machine has no campus
        std::function<void()> antes;   // before the screen opens
        std::function<void()> depois;  // once the button shows its state
        const char* usavel;            // what the button says before and after
        std::string mensagem;          // empty: any text
    };
    const Caso casos[] = {
        {"no campus", nullptr, [] {}, [] {}, "experimentos.enviar_mini", t("experimentos.mini_sem_campus")},
        {"studies not readable", "C1", [] {},
         [&] { back.falhar("/rest/v1/rpc/get_mini_campus_overview", vt_teste::Falha::erro_http, 500); },
         "experimentos.enviar_mini", t("experimentos.mini_falha_consulta")},
        {"sending refused", "C1", [] {}, [&] { mini.falhar("/p/um/painel/upload", vt_teste::Falha::erro_http, 503); },
         "experimentos.enviar_mini", ""},
        {"removal refused", "C1",
         [&] { mini.alterar(s1, [&](vt_teste::PesquisaFalsa& p) {
                   p.experimentos = J::array({{{"id", mid}}});
               }); },
         [&] { mini.falhar("/p/um/painel/experimentos", vt_teste::Falha::erro_http, 500); },
         "experimentos.enviado_mini", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        back.restaurar();
        mini.restaurar();
        dialogos.clear();
        texto_na_mensagem.clear();
        app->sessao()["vinculo"] = c.campus ? J{{"instituicao", "G1"}, {"campus_id", c.campus}}
                                            : J{{"instituicao", "G1"}};
        c.antes();
        delete tela_.data();
        abrir();
        // Every redraw the opening brings is over before the clicks.
        ASSERT_TRUE(esperar_ate([&] {
            return ver(tela_).status_pub_carregado() &&
                   (!c.campus || ver(tela_->publicacao()).mini_config().size() == 1) &&
                   texto_botao(id, "mini") == t(c.usavel);
        })) << texto_botao(id, "mini");
        vt_app_teste::esvaziar_fila();
        c.depois();
        clicar_botao(id, "mini");
        clicar_botao(id, "mini");
        ASSERT_TRUE(esperar_ate([&] { return !dialogos.empty(); }));
        if (!c.mensagem.empty()) {
            EXPECT_EQ(dialogos[0], c.mensagem);
        }
        EXPECT_EQ(texto_na_mensagem[0], t(c.usavel)) << "the button still waited behind the message";
        vt_app_teste::esvaziar_fila();
        EXPECT_NE(texto_botao(id, "mini"), t("experimentos.mini_aguarde"));
    }
    veltramond::mini::_definir_mini_url_para_testes(std::nullopt);
}

// Every text the Mini button takes in place (send, the confirming "click
// again", the wait) is drawn inside the button, in each language and at both
// screen sizes: a longer one would run over the next button.
TEST_F(TelaPub, BotaoDoMiniCabeCadaTexto)
{
    app->sessao()["perfil"] = "pesquisador";
    app->sessao()["ambiente"] = "pesquisa";
    app->sessao()["vinculo"] = {{"instituicao", "G1"}};
    const std::string id = semear("Teste A", "pesquisa")["id"];
    for (const auto& [sw, sh] : {std::pair{1920, 1080}, std::pair{1366, 768}})
        for (const char* idioma : {"pt", "en", "es"}) {
            veltramond::base::i18n::carregar(idioma);
            app->sw_ = sw;
            app->sh_ = sh;
            delete tela_.data();
            auto* tela = abrir();
            for (const char* chave :
                 {"experimentos.enviar_mini", "experimentos.enviado_mini", "experimentos.confirmar_upload_mini",
                  "experimentos.confirmar_remocao_mini", "experimentos.mini_aguarde"}) {
                ASSERT_TRUE(tela->lista()->atualizar_botao(id, "mini", t(chave), std::nullopt, std::nullopt, [] {}));
                const auto& reg = tela->lista()->botoes().at({id, "mini"});
                const QRectF botao = reg->rect->sceneBoundingRect(), texto = reg->txt->sceneBoundingRect();
                EXPECT_TRUE(botao.contains(texto)) << idioma << " " << sw << "x" << sh << " " << chave << ": text "
                                                   << texto.width() << " px in a " << botao.width() << " px button";
            }
        }
    veltramond::base::i18n::carregar("pt");
}

// A backend that does not answer: after a few seconds the progress card says
// what it waits for and offers to stop waiting; leaving closes the card, and
// the run's late end still updates the experiment's status.
TEST_F(TelaPub, EsperaLongaDizOQueEsperaEPodeSerDeixada)
{
    auto& s = pc::servicos();
    auto soltar = std::make_shared<vt_teste::Sinal>();
    s.publicar = [soltar](const J&, const std::string&, const std::string&, const std::optional<std::string>&,
                          const std::optional<std::string>&) {
        soltar->esperar(std::chrono::seconds(20));
        return std::make_pair(true, std::string());
    };
    std::atomic<int> consultas{0};
    s.status_de_experimento = [&consultas](const std::string&, const std::string&, const std::string&) {
        ++consultas;
        return J::object();
    };
    J a = semear("a");
    auto* tela = abrir();
    utils::RelogioManual relogio;
    ver(tela->publicacao()).publicar_exec(a, "G1", std::nullopt, "");
    auto* parar = achar<QPushButton>("btn_parar_espera");
    ASSERT_NE(parar, nullptr);
    relogio.avancar(3000);
    EXPECT_FALSE(parar->isVisible()) << "a short wait needs no way out";
    EXPECT_EQ(achar<QLabel>("lbl_publicando")->text(), tq(t("experimentos.publicando")));
    relogio.avancar(3000);
    EXPECT_TRUE(parar->isVisible());
    EXPECT_EQ(achar<QLabel>("lbl_publicando")->text(), tq(t("experimentos.publicando_espera", {{"s", 6}})));
    ASSERT_TRUE(vt_teste::premir(parar));
    EXPECT_TRUE(esperar_ate([&] { return tela->publicacao()->sobreposicao() == nullptr; }));
    const int antes = consultas.load();
    soltar->soltar();
    EXPECT_TRUE(esperar_ate([&] { return consultas.load() > antes; })) << "the run's end did not update the status";
    EXPECT_TRUE(dialogos.empty());
}
