// The Experiments screen offscreen, with the store seeded in the test's home:
// cards in order, the trash round trip, Back, the card list's drawing rules.
#include "janela_real.h"
#include "telas/comum/sobrepostos.h"
#include "telas/experimentos/publicacao_tela.h"

using vt_exp_teste::TelaExp;

// The third argument of semear leads the card's title, and the second follows it after a dash.
// Names alone would sort as gamma, x1, x3. The expected order Alpha, beta, gamma therefore shows
// that cards follow the title the user reads.
TEST_F(TelaExp, CardsOrdenadosENumeradosComBarraDoPerfil)
{
    semear("aula", "x1", "beta");
    semear("aula", "gamma");
    semear("aula", "x3", "Alpha");
    // Seeded in the other environment to prove the filter: four experiments exist in the store,
    // yet three cards are expected below.
    semear("pesquisa", "so_pesquisa");
    auto* tela = abrir();
    EXPECT_EQ(tela->lbl_titulo->text(), QString::fromStdString(t("experimentos.titulo_aula")));
    const auto& specs = tela->lista()->specs();
    // A fatal check, because the lines below index the vector and a short list would read past its
    // end.
    ASSERT_EQ(specs.size(), 3u);
    EXPECT_EQ(specs[0].titulo, "Alpha  \u2014  x3");
    EXPECT_EQ(specs[1].titulo, "beta  \u2014  x1");
    EXPECT_EQ(specs[2].titulo, "gamma");
    // Numbers start at 1 and follow the sorted position, so the third card carries 3.
    EXPECT_EQ(specs[2].numero, 3);
    // The specs are the data for the cards. These two checks cover the drawing pass itself, which
    // has to have run for the same three experiments.
    EXPECT_EQ(ver(tela).ids_render().size(), 3u);
    EXPECT_TRUE(ver(tela).render_feito());
    // The session is the fixture's default here: the settings button exists while the mini and
    // pending ones are not created. The researcher test below expects the reverse, so these checks
    // are about creation and not visibility.
    EXPECT_NE(tela->findChild<QPushButton*>(QStringLiteral("btn_cfg")), nullptr);
    EXPECT_EQ(tela->findChild<QPushButton*>(QStringLiteral("btn_mini")), nullptr);
    EXPECT_EQ(tela->findChild<QPushButton*>(QStringLiteral("btn_pendencias")), nullptr);
    // The empty-trash button is built with the bar and merely hidden outside the trash, which is
    // why it can be looked up and dereferenced here.
    EXPECT_FALSE(tela->findChild<QPushButton*>(QStringLiteral("btn_limpar_lixeira"))->isVisible());
    ASSERT_NE(item_texto("1."), nullptr);
    capturar(tela, "experimentos_1920.png");

    // Summary toggle expands the card and survives a trip through the trash.
    clicar(item_texto("\u25BC " + t("experimentos.resumo"), 0));
    ASSERT_FALSE(tela->lista()->specs().empty());
    // The optional fases doubles as the expanded state of a card: it holds a value once the
    // summary has been opened.
    ASSERT_TRUE(tela->lista()->specs()[0].fases.has_value());
    premir("btn_lixeira");
    EXPECT_TRUE(ver(tela).modo_lixeira());
    // Leaving the trash fills the list again from the store, so the open summary survives only if
    // the screen remembers it apart from the specs.
    premir("btn_voltar");  // Back leaves the trash
    ASSERT_FALSE(ver(tela).modo_lixeira());
    ASSERT_FALSE(tela->lista()->specs().empty());
    EXPECT_TRUE(tela->lista()->specs()[0].fases.has_value());
    capturar(tela, "experimentos_1920_resumo.png");
}

// Profile, environment and the eh_responsavel flag go into the session before abrir(), because the
// bar's buttons are chosen from them when the screen is built. Changing them later calls for a new
// screen, as other tests here do by deleting tela_ first.
TEST_F(TelaExp, PesquisadorTemMiniEPesquisaMudaTitulo)
{
    app->sessao()["perfil"] = "pesquisador";
    app->sessao()["ambiente"] = "pesquisa";
    app->sessao()["eh_responsavel"] = true;
    semear("pesquisa", "p1");
    auto* tela = abrir(1366, 768);
    EXPECT_EQ(tela->findChild<QPushButton*>(QStringLiteral("btn_cfg")), nullptr);
    ASSERT_NE(tela->findChild<QPushButton*>(QStringLiteral("btn_mini")), nullptr);
    ASSERT_NE(tela->findChild<QPushButton*>(QStringLiteral("btn_pendencias")), nullptr);
    EXPECT_EQ(tela->lbl_titulo->text(), QString::fromStdString(t("experimentos.titulo_pesquisa")));
    // The card's button count depends on the session. Adding or removing a card action for this
    // profile means updating the 10.
    EXPECT_EQ(tela->lista()->specs()[0].botoes.size(), 10u);
    // Button height at 1366x768; the widths and heights passed to abrir() drive the screen's
    // scaling, so this value belongs to that size.
    EXPECT_EQ(ver(tela).btn_h(), 36);
    capturar(tela, "experimentos_1366.png");
}

// Follows two experiments through delete, trash, restore and final removal, checking both the
// store and the cards after a step. The two can drift apart if an action changes the store without
// filling the list again.
TEST_F(TelaExp, LixeiraIdaEVoltaRelataCadaPasso)
{
    const J a = semear("aula", "a");
    const J b = semear("aula", "b");
    auto* tela = abrir();
    // Index 0 is the first matching text in the scene, so this presses Delete on the first card,
    // which is "a".
    clicar(item_texto(t("experimentos.excluir"), 0));
    EXPECT_EQ(ger::listar("aula").size(), 1u);
    EXPECT_EQ(tela->lista()->specs().size(), 1u);
    // The second experiment is deleted through the store, behind the screen's back. Two cards in
    // the trash below show that entering it reads the store afresh and does not rely on what the
    // screen itself deleted.
    ger::excluir("aula", b["id"]);

    premir("btn_lixeira");
    EXPECT_EQ(tela->lbl_titulo->text(), QString::fromStdString(t("experimentos.lixeira_aula")));
    EXPECT_FALSE(tela->btn_lixeira->isVisible());
    EXPECT_TRUE(tela->findChild<QPushButton*>(QStringLiteral("btn_limpar_lixeira"))->isVisible());
    ASSERT_EQ(tela->lista()->specs().size(), 2u);
    // Trash cards are not numbered; 0 stands for that, since numbering in the normal list begins
    // at 1.
    EXPECT_EQ(tela->lista()->specs()[0].numero, 0);
    capturar(tela, "experimentos_lixeira.png");

    // Restoring moves one experiment back, so the store lists one again, and the screen stays in
    // the trash so that the user can go on restoring.
    clicar(item_texto(t("experimentos.restaurar"), 0));
    EXPECT_EQ(ger::listar("aula").size(), 1u);
    EXPECT_TRUE(ver(tela).modo_lixeira());

    // Empty trash asks first; Delete all removes what is there now.
    premir("btn_limpar_lixeira");
    ASSERT_TRUE(ver(tela).dlg_limpar());
    ASSERT_TRUE(vt_teste::mostrar(ver(tela).dlg_limpar()));
    premir("excluir_tudo", ver(tela).dlg_limpar());
    // The trash is emptied but the screen does not leave it. It shows the empty text in place of
    // cards and hides the button that has nothing left to do.
    EXPECT_TRUE(ger::listar_lixeira("aula").empty());
    EXPECT_TRUE(ver(tela).modo_lixeira());
    EXPECT_FALSE(tela->findChild<QPushButton*>(QStringLiteral("btn_limpar_lixeira"))->isVisible());
    ASSERT_NE(item_texto(t("experimentos.lixeira_vazia")), nullptr);

    // Nothing to confirm on an empty trash.
    ver(tela).confirmar_limpar_lixeira();
    // Covers two things at once: the earlier question is gone after its button was pressed, and
    // asking again with no items opens no new one.
    EXPECT_FALSE(ver(tela).dlg_limpar());

    // Back leaves the trash first, then the screen.
    premir("btn_voltar");
    EXPECT_FALSE(ver(tela).modo_lixeira());
    EXPECT_TRUE(tela->btn_lixeira->isVisible());
    premir("btn_voltar");
    // The second Back leaves the screen, because the first one was used up by leaving trash mode.
    EXPECT_EQ(app->_tela_atual, "perfil");
}

// Pressing Test must hand the experiment to the next screen through the session, since navigation
// itself passes just a route name. The route is caught by a hook that runs before the target
// screen is built.
TEST_F(TelaExp, TesteGravaSessaoEVaiParaInstrucoes)
{
    J e = semear("aula", "t1");
    // At least one phase is needed here: an experiment without phases is refused with a notice, as
    // a later test checks.
    e["fases"] = J::array({J{{"esquema", "CRF"}}});
    ger::salvar("aula", e);
    auto* tela = abrir();
    std::vector<std::string> rotas;
    // The hook receives the name of the screen about to be built. Recording names keeps the check
    // independent of what that screen then does with the session or of any further navigation.
    veltramond::telas::janela::VeltramondApp::_antes_de_construir_para_testes = [&rotas](const std::string& n) {
        rotas.push_back(n);
    };
    clicar(item_texto(t("experimentos.testar"), 0));
    // Cleared before the first assertion: the hook is static and holds a reference to the local
    // vector, so an ASSERT that returns early would otherwise leave it pointing at a dead object.
    veltramond::telas::janela::VeltramondApp::_antes_de_construir_para_testes = nullptr;
    ASSERT_FALSE(rotas.empty());
    // The first route is compared, not the last, because the target screen may itself navigate on.
    EXPECT_EQ(rotas.front(), "instrucoes");
    EXPECT_EQ(app->sessao()["experimento"]["nome"], "t1");
    EXPECT_EQ(app->sessao()["pre_teste"], true);
    // The origin tells the later screens where a trial run was started from, next to the pre_teste
    // flag that marks it as a trial.
    EXPECT_EQ(app->sessao()["pre_teste_origem"], "experimentos");
    (void)tela;
}

// The bar's buttons that lead elsewhere, each pressed on the shown screen:
// where it goes, or what opens over the screen.
TEST_F(TelaExp, BotoesDaBarraLevamAondeDizem)
{
    // A row has exactly one of rota and dialogo set; the null one selects which branch of the
    // checks below runs. With both null, the dialog lookup would be given a null name.
    struct Caso {
        const char* botao;
        const char* perfil;
        const char* rota;     // the screen it goes to, or
        const char* dialogo;  // the dialog it opens over this one
    };
    for (const Caso& c :
         {Caso{"btn_novo", "professor", "editor", nullptr}, Caso{"btn_mini", "pesquisador", "mini", nullptr},
          Caso{"btn_cfg", "professor", "tecnico", nullptr},
          Caso{"btn_senha", "professor", nullptr, "dlg_escolha_senha"}}) {
        SCOPED_TRACE(c.botao);
        // The bar depends on the profile, so the previous case's screen has to go before the
        // session changes. On the first pass the pointer may be null, and deleting null does
        // nothing.
        delete tela_.data();
        app->sessao()["perfil"] = c.perfil;
        // The profile is a const char*, so it is wrapped in std::string to compare the text; a
        // bare == would compare addresses.
        app->sessao()["ambiente"] = std::string(c.perfil) == "pesquisador" ? "pesquisa" : "aula";
        abrir();
        std::vector<std::string> rotas;
        veltramond::telas::janela::VeltramondApp::_antes_de_construir_para_testes = [&rotas](const std::string& n) {
            rotas.push_back(n);
        };
        premir(c.botao);
        // The vector lives for one pass of the loop, so the hook has to be released before the
        // pass ends or an assertion returns.
        veltramond::telas::janela::VeltramondApp::_antes_de_construir_para_testes = nullptr;
        if (c.rota) {
            ASSERT_FALSE(rotas.empty());
            EXPECT_EQ(rotas.front(), c.rota);
        } else {
            // A button that opens a dialog must not navigate as well, so an empty route list is
            // part of the expectation.
            EXPECT_TRUE(rotas.empty());
            EXPECT_NE(vt_teste::janela_exposta(c.dialogo), nullptr);
        }
        // Puts the window back on the route the fixture started from, so the next case does not
        // begin on the screen this one opened.
        if (app->_tela_atual != rota_antes_) app->navegar(rota_antes_);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != static_cast<QWidget*>(app) && qobject_cast<QDialog*>(w) && w->isVisible()) {
                // Dialogs left open would still be found by the next case. They are hidden at once
                // and freed through deleteLater, because this loop walks a snapshot of widget
                // pointers: an immediate delete could destroy a child dialog that is still to be
                // visited.
                w->hide();
                w->deleteLater();
            }
        vt_app_teste::esvaziar_fila();
    }
}

// An experiment without phases (its first save failed, or it came so from
// elsewhere) is not run: the test button says why and the screen stays.
TEST_F(TelaExp, TesteSemFasesRecusadoComAviso)
{
    // Two shapes of "no phases" must be treated alike: the key missing altogether, which the null
    // value selects, and the key present with an empty array.
    for (const J& fases : {J(), J::array()}) {
        SCOPED_TRACE(fases.dump());
        J e = semear("aula", "vazio");
        if (fases.is_null())
            e.erase("fases");
        else
            e["fases"] = fases;
        ger::salvar("aula", e);
        // The session starts from known values, so the checks after the click can tell "left
        // alone" from "written with the same content".
        app->sessao()["pre_teste"] = false;
        app->sessao().erase("experimento");
        auto* tela = abrir();
        std::vector<std::string> rotas;
        std::vector<QString> avisos;
        veltramond::telas::janela::VeltramondApp::_antes_de_construir_para_testes = [&rotas](const std::string& n) {
            rotas.push_back(n);
        };
        // Notices go through this responder, so none waits for a user. It keeps the message and
        // answers "ok" on the spot.
        veltramond::telas::comum::utils::_responder_dialogos(
            [&avisos](const veltramond::telas::comum::utils::PedidoDialogo& p) {
                avisos.push_back(p.msg);
                return std::string("ok");
            });
        clicar(item_texto(t("experimentos.testar"), 0));
        // Both hooks are released before the checks because they refer to vectors local to this
        // pass.
        veltramond::telas::comum::utils::_responder_dialogos({});
        veltramond::telas::janela::VeltramondApp::_antes_de_construir_para_testes = nullptr;
        EXPECT_TRUE(rotas.empty());
        // Comparing whole vectors demands exactly one notice with this text; a second one, or
        // none, fails as well.
        EXPECT_EQ(avisos, std::vector<QString>{QString::fromStdString(t("experimentos.testar_sem_fases"))});
        EXPECT_EQ(app->sessao()["pre_teste"], false);
        EXPECT_FALSE(app->sessao().contains("experimento"));
        (void)tela;
        delete tela_.data();
        // Removal takes two steps: excluir moves the experiment to the trash and
        // excluir_permanente takes it out of there. Without both, the second pass would start with
        // a leftover of the same name.
        ger::excluir("aula", e["id"]);
        ger::excluir_permanente("aula", e["id"]);
    }
}

// Drives the card list directly with handmade specs, without the store, so that layout, in-place
// updates and hover can be checked on known texts.
TEST_F(TelaExp, ListaColunasAtualizacaoNoLugarEDestaque)
{
    auto* tela = abrir();
    auto* lista = tela->lista();
    std::vector<std::string> cliques;
    // The callback records the button's text, which lets the test tell an old callback from a
    // replaced one. The key is optional; a button without one is stored under the empty key.
    auto botao = [&](const std::string& texto, const std::string& chave = "") {
        return ex::BotaoCard{chave, texto, "gray30", "gray20", "", [&cliques, texto] { cliques.push_back(texto); }};
    };
    ex::SpecCard c1;
    c1.exp_id = "e1";
    c1.titulo = "Um";
    c1.resumo = "r";
    // The second button carries a long text and the key "disp", so its column has to grow beyond
    // the minimum width and can be looked up later by card id and key.
    c1.botoes = {botao("A"), botao("muito mais largo que os outros", "disp")};
    ex::SpecCard c2 = c1;
    c2.exp_id = "e2";
    c2.numero = 2;
    c2.botoes = {botao("linha 1\nlinha 2")};
    lista->repopular({c1, c2});

    // Columns line up across cards when the row fits.
    auto larg = [&](const std::string& id, const std::string& chave) {
        // Drawn buttons are held in a map keyed by card id and button key. at() throws on a
        // missing pair, so a wrong key shows up as a failure and not as a silent width of zero.
        return lista->botoes().at({id, chave})->rect->sceneBoundingRect().width();
    };
    QGraphicsItem* a1 = item_texto("A");
    ASSERT_NE(a1, nullptr);
    // The wide column is set by its longest text, with the minimum width as the floor.
    EXPECT_GT(larg("e1", "disp"), lista->largura_botao_min());
    // Two-line buttons make only that card's row taller.
    ASSERT_EQ(lista->faixas().size(), 2u);
    // A faixa is the vertical band of one card in scene coordinates, so base minus topo is the
    // height of the card.
    const int h1 = lista->faixas()[0].base - lista->faixas()[0].topo;
    const int h2 = lista->faixas()[1].base - lista->faixas()[1].topo;
    EXPECT_GE(h2, h1);

    // In-place update: new callback, new fill, nothing redrawn.
    const auto antes = lista->botoes().at({"e1", "disp"});
    EXPECT_TRUE(lista->atualizar_botao("e1", "disp", std::string("novo"), std::string("#2E7D32"), std::nullopt,
                                       [&cliques] { cliques.push_back("novo cb"); }));
    // The map entry equals the copy taken before, meaning the same scene items are still in use. A
    // redraw would have replaced them and left pointers held elsewhere dangling.
    EXPECT_EQ(lista->botoes().at({"e1", "disp"}), antes);
    EXPECT_EQ(antes->rect->brush().color(), QColor(QStringLiteral("#2E7D32")));
    // The click goes through the text item saved before the update, so the new callback has to be
    // reached from the old item.
    clicar(antes->txt);
    ASSERT_FALSE(cliques.empty());
    EXPECT_EQ(cliques.back(), "novo cb");
    // Card e2 exists but its one button has the empty key, so there is no "disp" to update and the
    // call reports false.
    EXPECT_FALSE(lista->atualizar_botao("e2", "disp"));

    // Hover outlines the card under the pointer; a gap resets it.
    const auto& f0 = lista->faixas()[0];
    // The handler takes view coordinates while the bands are in scene coordinates, hence
    // mapFromScene. The point is the middle of the card's height.
    lista->_ao_mover(lista->_vista()->mapFromScene(QPointF(30, (f0.topo + f0.base) / 2.0)));
    EXPECT_EQ(lista->hover_card(), f0.card);
    EXPECT_EQ(f0.card->pen().color(), QColor(0x66, 0x66, 0x66));
    // Five units below the card's base lies the gap before the next card, so the pointer is on
    // neither of them.
    lista->_ao_mover(lista->_vista()->mapFromScene(QPointF(30, f0.base + 5)));
    EXPECT_EQ(lista->hover_card(), nullptr);
    // The outline returns to its resting grey, 0x38 per channel, from the hover grey 0x66. A list
    // that forgot the old card would leave two cards outlined as the pointer moves on.
    EXPECT_EQ(f0.card->pen().color(), QColor(0x38, 0x38, 0x38));

    // Empty list with and without a text.
    lista->repopular({}, "");
    // With an empty text the scene holds no items at all, not even a blank label.
    EXPECT_TRUE(lista->_cv()->items().isEmpty());
    lista->repopular({}, "nada aqui");
    EXPECT_NE(item_texto("nada aqui"), nullptr);
}

// Locked experiments: the rule holds inside the actions, not only on the
// cards. Emptying the trash keeps them and reports only what was deleted.
TEST_F(TelaExp, TravadoSoSaiPeloResponsavel)
{
    J livre = semear("aula", "livre");
    J preso = semear("aula", "preso");
    // The lock is set in the store, so the local copy in preso still has the value from before.
    // The checks read the state back from the store for that reason.
    ger::set_travado("aula", preso["id"], true);
    std::vector<QString> avisos;
    // An empty answer stands for a dialog closed with no choice; the messages are kept so that
    // refusals can be counted.
    veltramond::telas::comum::utils::_responder_dialogos(
        [&avisos](const veltramond::telas::comum::utils::PedidoDialogo& p) {
            avisos.push_back(p.msg);
            return std::string();
        });
    auto* tela = abrir();
    ver(tela).toggle_travado(preso);  // unlocking is the Responsible Professor's
    // Index 1 is preso, which comes after livre both in seeding order and by title.
    EXPECT_EQ(ger::listar("aula")[1]["travado"], true);
    ver(tela).excluir(preso["id"]);
    EXPECT_EQ(ger::listar("aula").size(), 2u);
    // The two refused actions above raise one notice between them; another message here would mean
    // that something else has asked or complained.
    ASSERT_EQ(avisos.size(), 1u);

    // Locked items that reached the trash (by the Responsible Professor).
    ger::excluir("aula", preso["id"]);
    // The store accepts the locked one too: it does not apply the rule, which is the screen's to
    // enforce. That is how both get into the trash in this setup.
    ger::excluir("aula", livre["id"]);
    premir("btn_lixeira");
    ver(tela).excluir_permanente(preso["id"]);
    EXPECT_EQ(ger::listar_lixeira("aula").size(), 2u);
    // Called directly, without the question that normally comes first. Of the two items, livre
    // goes and preso stays, so the trash shrinks from two to one.
    ver(tela).limpar_lixeira();
    ASSERT_EQ(ger::listar_lixeira("aula").size(), 1u);
    ASSERT_FALSE(ger::listar_lixeira("aula").empty());
    EXPECT_EQ(ger::listar_lixeira("aula")[0]["id"], preso["id"]);

    delete tela_.data();
    // The role is read from the session, so the screen is built again after the change. The same
    // call that was refused above now removes the item.
    app->sessao()["eh_responsavel"] = true;
    tela = abrir();
    premir("btn_lixeira");
    ver(tela).excluir_permanente(preso["id"]);
    EXPECT_TRUE(ger::listar_lixeira("aula").empty());
    // The responder is global and refers to the local list of messages, so it is released before
    // that list goes away.
    veltramond::telas::comum::utils::_responder_dialogos(nullptr);
}

// Copies a locked experiment into both environments. The original is read back after locking so
// that its data really says it is locked; the copy then has to come out unlocked.
TEST_F(TelaExp, DuplicarAquiOuNoOutroAmbiente)
{
    J orig = semear("aula", "orig");
    ger::set_travado("aula", orig["id"], true);
    ASSERT_FALSE(ger::listar("aula").empty());
    orig = ger::listar("aula")[0];
    auto* tela = abrir();
    clicar(item_texto(t("experimentos.duplicar"), 0));
    ASSERT_TRUE(ver(tela).pop_dup());
    // A QPointer turns null when the popover is destroyed, which tells "replaced by a new one"
    // apart from "still there under the new one".
    const QPointer<QFrame> primeiro = ver(tela).pop_dup();
    clicar(item_texto(t("experimentos.duplicar"), 0));  // one popover at a time
    // The old popover may be destroyed later, from the event queue, so its end is waited for and
    // not checked right after the click.
    vt_app_teste::esperar_ate([&] { return primeiro.isNull(); }, std::chrono::seconds(2));
    EXPECT_TRUE(primeiro.isNull());
    premir("dup_outro", ver(tela).pop_dup());
    EXPECT_FALSE(ver(tela).pop_dup());
    ASSERT_EQ(ger::listar("pesquisa").size(), 1u);
    ASSERT_FALSE(ger::listar("pesquisa").empty());
    // The copy takes the name of the original with a suffix, so the two can be told apart even
    // when they are listed together.
    EXPECT_EQ(ger::listar("pesquisa")[0]["nome"], "orig (c\u00f3pia)");
    ASSERT_FALSE(ger::listar("pesquisa").empty());
    EXPECT_EQ(ger::listar("pesquisa")[0]["travado"], false);
    // The copy went to the research environment, so the list on show, for aula, still has one
    // card. The toast is what tells the user where the copy went.
    EXPECT_EQ(tela->lista()->specs().size(), 1u);
    auto* toast = tela->findChild<QFrame*>(QStringLiteral("area_lista"))->findChild<QLabel*>(QStringLiteral("toast"));
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->text().contains(QString::fromStdString(t("experimentos.ambiente_pesquisa"))));
    // The toast floats over the list: the cards do not move while it shows,
    // and a click through it still reaches them.
    EXPECT_LT(tela->findChild<QFrame*>(QStringLiteral("area_lista"))->layout()->indexOf(toast), 0)
        << "the toast takes a place in the column";
    // Without this attribute the label would swallow clicks meant for the cards beneath it for as
    // long as it shows.
    EXPECT_TRUE(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(toast->isVisible());

    clicar(item_texto(t("experimentos.duplicar"), 0));
    ASSERT_TRUE(ver(tela).pop_dup());
    premir("dup_este", ver(tela).pop_dup());
    EXPECT_EQ(ger::listar("aula").size(), 2u);
    // A copy into the environment on show must also appear on screen, so this time store and cards
    // both go from one to two.
    EXPECT_EQ(tela->lista()->specs().size(), 2u);
}

// Archives through the screen: an import whose name exists asks first; the
// export of all never writes over what the folder holds.
TEST_F(TelaExp, ImportarPerguntaEExportarTodosNaoSobrescreve)
{
    // Two experiments share a name on purpose: exporting them derives file names that clash with
    // each other as well as with the file already in the folder.
    const J a = semear("aula", "Mesmo");
    semear("aula", "Mesmo");
    const fs::path pasta = vt_teste::nova_pasta("exp_tela");
    const fs::path arq = pasta / "um.vltmd";
    ger::exportar(a, arq);
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the export runs.
        std::ofstream(pasta / "Mesmo.vltmd") << "antigo";
    }

    // The first import is declined and the second accepted, each taking the next answer from the
    // front of this list.
    std::vector<std::string> respostas{"nao", "sim"};
    std::vector<QString> mensagens;
    veltramond::telas::comum::utils::_responder_dialogos([&](const veltramond::telas::comum::utils::PedidoDialogo& p) {
        mensagens.push_back(p.msg);
        // A dialog with two values is taken as a question, with index 0 for no and index 1 for
        // yes. Any other dialog gets its first value, or an empty string when it offers none, and
        // uses up no answer.
        if (p.valores.size() == 2 && !respostas.empty()) {
            auto r = respostas.front();
            respostas.erase(respostas.begin());
            return p.valores[r == "sim" ? 1 : 0];
        }
        return p.valores.empty() ? std::string() : p.valores.front();
    });
    // The choosers are static and replaced by lambdas that refer to locals here, so the originals
    // are kept and put back at the end. Otherwise a later test would call into variables that no
    // longer exist.
    auto salvo = te::TelaExperimentos::seletor;
    te::TelaExperimentos::seletor.abrir = [&](const QString&) { return QString::fromStdString(arq.string()); };
    te::TelaExperimentos::seletor.pasta = [&](const QString&) { return QString::fromStdString(pasta.string()); };
    auto* tela = abrir();
    ver(tela).importar();
    // Declined, so the store still holds two; the accepted import below brings it to three.
    EXPECT_EQ(ger::listar("aula").size(), 2u);
    ver(tela).importar();
    EXPECT_EQ(ger::listar("aula").size(), 3u);
    EXPECT_EQ(tela->lista()->specs().size(), 3u);

    ver(tela).exportar_todos();
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta)) ++n;
    // The folder held um.vltmd and Mesmo.vltmd, and the three experiments add one file each, which
    // makes five. An overwrite anywhere would give a smaller count.
    EXPECT_EQ(n, 2 + 3);
    std::ifstream f(pasta / "Mesmo.vltmd");
    std::string antigo;
    f >> antigo;
    // The count alone would not reveal a file replaced in place, so the old content is read back
    // too.
    EXPECT_EQ(antigo, "antigo");
    // The notice after the export begins with the number of archives written, here 3.
    ASSERT_TRUE(ver(tela).dlg_aviso_atual());
    EXPECT_TRUE(ver(tela)
                    .dlg_aviso_atual()
                    ->findChild<QLabel*>(QStringLiteral("mensagem"))
                    ->text()
                    .startsWith(QStringLiteral("3")));

    // Not an archive: the error, nothing added.
    {
        std::ofstream(pasta / "lixo.vltmd") << "nada";
    }
    te::TelaExperimentos::seletor.abrir = [&](const QString&) {
        return QString::fromStdString((pasta / "lixo.vltmd").string());
    };
    ver(tela).importar();
    EXPECT_EQ(ger::listar("aula").size(), 3u);
    ASSERT_FALSE(mensagens.empty());
    // The last message is compared, because the responder has gathered those of the earlier
    // imports as well.
    EXPECT_EQ(mensagens.back(), QString::fromStdString(t("experimentos.importar_erro")));
    te::TelaExperimentos::seletor = salvo;
    veltramond::telas::comum::utils::_responder_dialogos(nullptr);
}

// The save and open choosers of one archive take the main window off the top
// while they are open (they must be able to lie above it), then give it back
// the state it had: a maximized window, not on top, is not pinned above the
// user's other programs by an export.
// The window is never on top over the chooser nor after it.
TEST_F(TelaExp, SeletorDeArquivoNuncaFicaSobAJanelaNoTopo)
{
    const J a = semear("aula", "Um");
    const fs::path pasta = vt_teste::nova_pasta("exp_topo");
    ger::exportar(a, pasta / "um.vltmd");
    // Answers any question at once, such as the one about a name that is already taken, so no
    // dialog holds up the loop.
    veltramond::telas::comum::utils::_responder_dialogos([](const veltramond::telas::comum::utils::PedidoDialogo& p) {
        return p.valores.empty() ? std::string() : p.valores.front();
    });
    const auto salvo = te::TelaExperimentos::seletor;
    auto* tela = abrir();
    // Starts as true, the failing value: if an action never opened its chooser, olhar() would not
    // run and the check would fail instead of passing by default.
    bool no_topo_no_seletor = true;
    auto olhar = [&] { no_topo_no_seletor = app->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    // Four runs: export and import, each with a file chosen and with the chooser cancelled.
    // Cancelling leaves the action early, and the window's state has to be put back on that path
    // too.
    for (const bool escolhe : {true, false})
        for (const char* acao : {"exportar", "importar"}) {
            SCOPED_TRACE(std::string(acao) + (escolhe ? ", chosen" : ", cancelled"));
            te::TelaExperimentos::seletor.salvar = [&](const QString&, const QString&) {
                olhar();
                // An empty string is how a chooser reports that the user cancelled.
                return escolhe ? QString::fromStdString((pasta / "saida.vltmd").string()) : QString();
            };
            te::TelaExperimentos::seletor.abrir = [&](const QString&) {
                olhar();
                return escolhe ? QString::fromStdString((pasta / "um.vltmd").string()) : QString();
            };
            // Reset for each run, so a good result from the previous one cannot hide a chooser
            // that was not opened.
            no_topo_no_seletor = true;
            if (std::string(acao) == "exportar")
                ver(tela).exportar(a);
            else
                ver(tela).importar();
            EXPECT_FALSE(no_topo_no_seletor) << "the window stayed on top over the chooser";
            // Checked again after the action: the flag must be restored to what it was, and the
            // window was not on top before.
            EXPECT_FALSE(app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        }
    te::TelaExperimentos::seletor = salvo;
    veltramond::telas::comum::utils::_responder_dialogos(nullptr);
}

// The menu's entries depend on the profile, three for tecnico and six for pesquisador. The
// positions of the entries matter here because the buttons are later picked by index.
TEST_F(TelaExp, MenuDeOpcoesPorPerfilEHistorico)
{
    app->sessao()["perfil"] = "tecnico";
    auto* tela = abrir();
    EXPECT_EQ(ver(tela).itens_opcoes().size(), 3u);
    delete tela_.data();
    app->sessao()["perfil"] = "pesquisador";
    tela = abrir();
    const auto itens = ver(tela).itens_opcoes();
    ASSERT_EQ(itens.size(), 6u);
    EXPECT_EQ(itens[3].rotulo, QString::fromStdString(t("experimentos.historico_menu")));
    EXPECT_EQ(itens[4].rotulo, QStringLiteral("Analisador Veltramond"));

    premir("btn_opcoes");
    ASSERT_TRUE(ver(tela).overlay_opcoes());
    // The overlay's height is worked out from its rows: 12 of margin plus 45 and 6 of spacing for
    // each of the six entries, 318 in total.
    EXPECT_EQ(ver(tela).overlay_opcoes()->height(), 12 + 6 * (45 + 6));
    premir("btn_opcoes");  // the button toggles
    EXPECT_FALSE(ver(tela).overlay_opcoes());
    premir("btn_opcoes");
    ASSERT_TRUE(ver(tela).overlay_opcoes());
    auto botoes = ver(tela).overlay_opcoes()->findChildren<QPushButton*>();
    ASSERT_EQ(botoes.size(), 6);
    // Button 3 matches entry 3, the history one, because the buttons are created in the order of
    // the entries.
    ASSERT_TRUE(vt_teste::premir(botoes[3]));
    EXPECT_FALSE(ver(tela).overlay_opcoes());
    // The menu closes at once while the change of screen may come later, so the route is waited
    // for.
    vt_app_teste::esperar_ate([] { return app->_tela_atual == "historico"; }, std::chrono::seconds(5));
    EXPECT_EQ(app->_tela_atual, "historico");
}

// The packages banner counts in each language's own words, for one package
// and for several.
TEST_F(TelaExp, BannerDePacotesNoSingularENoPlural)
{
    // One screen serves every row: the banner's text is made when it is shown, so loading another
    // language before the call is enough.
    auto* tela = abrir();
    const J pacote{{"id", 1}, {"nome", "Figuras A"}, {"versao", "2"}, {"tipo", "figuras"}};
    struct Caso {
        const char* idioma;
        size_t n;
        const char* texto;
    };
    const Caso casos[] = {
        {"pt", 1, "📦 1 pacote de conteúdo novo"},         {"pt", 3, "📦 3 pacotes de conteúdo novos"},
        {"en", 1, "📦 1 content package available"},       {"en", 3, "📦 3 content packages available"},
        {"es", 1, "📦 1 paquete de contenido disponible"}, {"es", 3, "📦 3 paquetes de contenido disponibles"},
    };
    for (const Caso& c : casos) {
        veltramond::base::i18n::carregar(c.idioma);
        // Parentheses are needed here: they build a vector of n copies, while braces could be read
        // as a list of two elements.
        ver(tela).mostrar_banner_pacotes(std::vector<J>(c.n, pacote));
        EXPECT_EQ(tela->findChild<QLabel*>(QStringLiteral("lbl_pacotes"))->text().toStdString(), c.texto)
            << c.idioma << " " << c.n;
    }
    // The language is global to the program, so Portuguese is put back for the tests that follow.
    veltramond::base::i18n::carregar("pt");
}

TEST_F(TelaExp, AvisoDeAtualizacaoEPacotes)
{
    auto* tela = abrir();
    ver(tela).on_resultado_update(true);
    // The result is handled through the event queue, as it would be when it comes from a
    // background check. A nonzero job means that the blinking has started.
    vt_app_teste::esperar_ate([&] { return ver(tela).piscar_job() != 0; }, std::chrono::seconds(5));
    EXPECT_EQ(tela->findChild<QPushButton*>(QStringLiteral("btn_cfg"))->text(),
              QString::fromStdString(t("experimentos.configuracoes_update")));
    EXPECT_TRUE(ver(tela).piscar_estado());

    // The first package has no description and the second has one, so the dialog has to cope with
    // both.
    std::vector<J> pacotes{{{"id", 1}, {"nome", "Figuras A"}, {"versao", "2"}, {"tipo", "figuras"}},
                           {{"id", 2}, {"nome", "Outro"}, {"versao", "1"}, {"tipo", "sons"}, {"descricao", "d"}}};
    ver(tela).on_resultado_pacotes(pacotes);
    vt_app_teste::esperar_ate([&] { return tela->findChild<QFrame*>(QStringLiteral("banner_pacotes"))->isVisible(); },
                              std::chrono::seconds(5));
    EXPECT_EQ(tela->findChild<QLabel*>(QStringLiteral("lbl_pacotes"))->text(),
              QString::fromStdString(t("pacotes.disponiveis", {{"n", "2"}})));
    ver(tela).abrir_dialog_pacotes();
    ASSERT_TRUE(ver(tela).dlg_pacotes());
    const auto tags = ver(tela).dlg_pacotes()->findChildren<QLabel*>(QStringLiteral("tag"));
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[1]->text(), QStringLiteral(" [sons]"));

    // Installing: one run per package at a time; a success drops the package
    // from the list, and the last one hides the banner and closes the dialog.
    int chamadas = 0;
    // Keeps the completion callback so that the test decides when an installation ends, and with
    // which result.
    std::function<void(bool, const std::string&)> pendente;
    auto salvo = te::TelaExperimentos::instalar_pacote_fn;
    te::TelaExperimentos::instalar_pacote_fn = [&](const J&, const std::string&, auto, auto done) {
        ++chamadas;
        pendente = done;
    };
    // From here on the screen's timers advance by hand. It has to exist before the last
    // installation ends, since that is what starts the closing delay checked below.
    veltramond::telas::comum::utils::RelogioManual relogio;
    auto instalar = ver(tela).dlg_pacotes()->findChildren<QPushButton*>(QStringLiteral("instalar"));
    ASSERT_EQ(instalar.size(), 2);
    instalar[0]->click();
    instalar[0]->click();
    // The second click falls while the first run is pending, so it must not start another.
    EXPECT_EQ(chamadas, 1);
    // The callback runs on another thread, as a real installation's would. The screen has to pass
    // the result on to its own thread, hence the wait after the join.
    std::thread([pendente] { pendente(true, "\"Figuras A\" instalado com sucesso."); }).join();
    vt_app_teste::esperar_ate([&] { return ver(tela).pacotes_disponiveis().size() == 1; }, std::chrono::seconds(5));
    ASSERT_EQ(ver(tela).pacotes_disponiveis().size(), 1u);
    EXPECT_EQ(ver(tela).dlg_pacotes()->findChildren<QLabel*>(QStringLiteral("status"))[0]->text(),
              QStringLiteral("\"Figuras A\" instalado com sucesso."));
    instalar[1]->click();
    std::thread([pendente] { pendente(true, "ok"); }).join();
    vt_app_teste::esperar_ate([&] { return ver(tela).pacotes_disponiveis().empty(); }, std::chrono::seconds(5));
    // With the list already empty, banner and dialog stay for a moment so the user can read the
    // last status. They go when the clock reaches 1500 ms.
    EXPECT_TRUE(tela->findChild<QFrame*>(QStringLiteral("banner_pacotes"))->isVisible());
    relogio.avancar(1500);
    vt_app_teste::esperar_ate([&] { return !ver(tela).dlg_pacotes(); }, std::chrono::seconds(5));
    EXPECT_FALSE(tela->findChild<QFrame*>(QStringLiteral("banner_pacotes"))->isVisible());
    EXPECT_FALSE(ver(tela).dlg_pacotes());
    // The replaced function refers to locals of this test, so the original is put back before they
    // end.
    te::TelaExperimentos::instalar_pacote_fn = salvo;

    premir("btn_cfg");
    EXPECT_EQ(app->_tela_atual, "tecnico");
}

TEST(Dica, RetanguloSemiAbertoEVidaDaJanela)
{
    // With origin (10, 20) and size 100 by 50, the points inside run from x 10 to 109 and y 20 to
    // 69. So (109, 69) is in, while x = 110 and y = 70 are already out.
    const QRect r(10, 20, 100, 50);
    struct Caso {
        QPoint p;
        bool dentro;
    };
    for (const auto& c : std::vector<Caso>{
             {{10, 20}, true}, {{109, 69}, true}, {{110, 40}, false}, {{50, 70}, false}, {{9, 40}, false}}) {
        EXPECT_EQ(te::_dentro_do_retangulo(r, c.p), c.dentro) << c.p.x() << "," << c.p.y();
    }

    veltramond::telas::comum::utils::RelogioManual relogio;
    QWidget w;
    auto* filho = new QPushButton(QStringLiteral("x"), &w);
    // Attached after the child is created: the Enter event below goes to the child, so the tip has
    // to watch the children as well as the widget itself.
    te::_attach_tooltip(&w, QStringLiteral("linha 1\nlinha 2"));
    auto dica = [&w] { return w.findChild<QLabel*>(); };
    QEvent entrar(QEvent::Enter);
    QApplication::sendEvent(filho, &entrar);
    // The delay is 700 ms. At 699 nothing shows, and one more millisecond brings the tip up, which
    // also proves that the Enter on the parent did not restart the count.
    relogio.avancar(699);
    EXPECT_EQ(dica(), nullptr);
    QApplication::sendEvent(&w, &entrar);  // moving onto the parent restarts nothing
    relogio.avancar(1);
    ASSERT_NE(dica(), nullptr);
    EXPECT_EQ(dica()->text(), QStringLiteral("linha 1\nlinha 2"));
    QMouseEvent clique(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(filho, &clique);
    // A press takes the tip away, but the label may be destroyed later from the event queue, so
    // the test waits for it.
    vt_app_teste::esperar_ate([&] { return dica() == nullptr; }, std::chrono::seconds(2));
    EXPECT_EQ(dica(), nullptr);
}

// Escape acts as Back only while this screen is the one in view: once the
// window shows another screen, the binding left behind does nothing.
// Escape with the Options menu open closes the menu and nothing else; the
// next Escape goes back.
TEST_F(TelaExp, EscapeComMenuAbertoFechaSoOMenu)
{
    auto* atalho = app->findChild<QShortcut*>();
    ASSERT_NE(atalho, nullptr);
    // Uses the window's own navigation in place of abrir(), because Escape acts according to the
    // screen that the window has in view.
    app->navegar("experimentos");
    auto* tela = qobject_cast<te::TelaExperimentos*>(app->_frame_atual.data());
    ASSERT_NE(tela, nullptr);
    ASSERT_TRUE(vt_teste::mostrar(app));
    ASSERT_TRUE(vt_teste::premir(tela, "btn_opcoes"));
    ASSERT_TRUE(ver(tela).overlay_opcoes());
    ASSERT_TRUE(vt_teste::teclar(app, Qt::Key_Escape));  // the window's own shortcut takes the key
    EXPECT_FALSE(ver(tela).overlay_opcoes());
    EXPECT_EQ(app->_tela_atual, "experimentos");
    ASSERT_TRUE(vt_teste::teclar(app, Qt::Key_Escape));
    EXPECT_EQ(app->_tela_atual, "perfil");
}

// Each dialog of the screen that stops the rest of the program really does:
// it is the program's modal window and a click on the main window reaches
// nothing while it is open. Qt ignores modality set on a window already
// showing, so a dialog made modal after it appears only says it is modal.
TEST_F(TelaExp, CadaDialogoEhAJanelaModalDoPrograma)
{
    app->sessao()["perfil"] = "professor";
    // The window has to be shown to have a native handle, which the clicks below are sent to.
    app->show();
    auto* tela = abrir();
    // A probe button over the screen counts the clicks that get through. It is raised so that no
    // widget of the screen covers it.
    auto* sonda = new QPushButton(tela);
    sonda->setGeometry(10, 10, 40, 40);
    sonda->show();
    sonda->raise();
    int cliques = 0;
    QObject::connect(sonda, &QPushButton::clicked, [&cliques] { ++cliques; });
    auto clicar_na_janela = [&] {
        // Sent to the window and not to the button: this way the click passes through Qt's modal
        // blocking, which an event delivered straight to a widget would skip. The point (20, 20)
        // is the middle of the 40 by 40 probe.
        QTest::mouseClick(app->windowHandle(), Qt::LeftButton, Qt::NoModifier, sonda->mapTo(app, QPoint(20, 20)));
        vt_app_teste::esvaziar_fila();
    };
    ASSERT_NE(app->windowHandle(), nullptr);
    clicar_na_janela();
    ASSERT_EQ(cliques, 1) << "the probe takes no click even without a dialog";

    // The packages dialog needs something to list, so one package arrives first, and the wait
    // makes sure it has been taken in.
    ver(tela).on_resultado_pacotes({{{"id", 1}, {"nome", "Figuras A"}, {"versao", "2"}, {"tipo", "figuras"}}});
    ASSERT_TRUE(
        vt_app_teste::esperar_ate([&] { return !ver(tela).pacotes_disponiveis().empty(); }, std::chrono::seconds(5)));
    const std::vector<std::pair<const char*, std::function<QDialog*()>>> dialogos{
        {"packages",
         [&] {
             ver(tela).abrir_dialog_pacotes();
             return ver(tela).dlg_pacotes().data();
         }},
        {"notice",
         [&] {
             ver(tela).dlg_aviso(QStringLiteral("x"));
             return ver(tela).dlg_aviso_atual().data();
         }},
        {"profile choice",
         [&] {
             ver(tela).escolher_perfil_senha();
             return ver(tela).dlg_senha().data();
         }},
        {"password form",
         [&] {
             ver(tela).form_senha("pesquisador", true);
             return ver(tela).dlg_senha().data();
         }},
        {"Responsible Professor's form",
         [&] {
             ver(tela).form_senha_responsavel();
             return ver(tela).dlg_senha().data();
         }},
    };
    for (const auto& [nome, abrir_dialogo] : dialogos) {
        SCOPED_TRACE(nome);
        // Held in a QPointer because the dialog could be destroyed while events run in the wait
        // below; a plain pointer would then dangle.
        QPointer<QDialog> d = abrir_dialogo();
        ASSERT_TRUE(d);
        // Raised and given the keyboard a moment after it shows.
        EXPECT_TRUE(vt_app_teste::esperar_ate([&] { return d && QApplication::activeModalWidget() == d; },
                                              std::chrono::seconds(5)))
            << "not the program's modal window";
        clicar_na_janela();
        // The count stays at the single click of the opening check through all the dialogs, so a
        // leak in one of them fails here under its own name.
        EXPECT_EQ(cliques, 1) << "the main window took a click under the dialog";
        // Deleted before the next one opens, since a modal dialog left behind would go on blocking
        // the window and spoil the following case.
        delete d.data();
        vt_app_teste::esvaziar_fila();
    }
}

// The manuals dialog shows each of its buttons whole, in every language and
// at both screen sizes.
TEST_F(TelaExp, DialogoDeManuaisMostraOsBotoesInteiros)
{
    app->sessao()["perfil"] = "pesquisador";
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}})
        for (const char* idioma : {"pt", "en", "es"}) {
            // Language and size are both settled before the screen is built again, so the dialog
            // is measured with the texts and scale of this combination.
            veltramond::base::i18n::carregar(idioma);
            delete tela_.data();
            auto* tela = abrir(w, h);
            ver(tela).abrir_manual();
            auto* d = app->findChild<QDialog*>(QStringLiteral("dlg_manual"));
            ASSERT_NE(d, nullptr);
            vt_app_teste::esvaziar_fila();
            for (auto* b : d->findChildren<QPushButton*>()) {
                // Buttons of a state not on show, such as the one that appears after a failed
                // download, have no place in the layout yet and are skipped.
                if (!b->isVisibleTo(d)) continue;
                const QRect r(b->mapTo(d, QPoint(0, 0)), b->size());
                EXPECT_TRUE(d->rect().contains(r)) << idioma << " " << w << "x" << h << " "
                                                   << b->objectName().toStdString() << " is cut by the dialog";
                // Being inside the dialog is not enough: a button can fit and still cut its own
                // label, so the text's width is measured against the button's.
                EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width())
                    << idioma << " " << w << "x" << h << " " << b->text().toStdString();
            }
            delete d;
        }
    veltramond::base::i18n::carregar("pt");
}

// A failed manual download leaves a whole button that goes back to the list
// of manuals, at both sizes: the dialog never ends on a text and a bar alone.
TEST_F(TelaExp, FalhaDoDownloadDoManualDeixaUmBotaoParaVoltar)
{
    veltramond::rede::manuais::_definir_base_manuais_para_testes("http://127.0.0.1:9/");  // nothing listens there
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
        SCOPED_TRACE(w);
        delete tela_.data();
        auto* tela = abrir(w, h);
        ver(tela).abrir_manual();
        QPointer<QDialog> d = app->findChild<QDialog*>(QStringLiteral("dlg_manual"));
        ASSERT_TRUE(d);
        auto* aluno = d->findChild<QPushButton*>(QStringLiteral("Manual_Aluno_Veltramond.pdf"));
        ASSERT_NE(aluno, nullptr);
        ASSERT_TRUE(vt_teste::premir(aluno));
        auto* voltar = d->findChild<QPushButton*>(QStringLiteral("voltar_erro"));
        ASSERT_NE(voltar, nullptr);
        // The button is in the dialog but hidden until the download fails. The failure arrives
        // asynchronously, so the test waits for visibility and not for existence.
        ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return voltar->isVisibleTo(d); }, std::chrono::seconds(10)))
            << "no button after the failure";
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("status"))->text(),
                  veltramond::base::i18n::tq("experimentos.erro_download"));
        EXPECT_TRUE(d->rect().contains(QRect(voltar->mapTo(d, QPoint(0, 0)), voltar->size()))) << "the button is cut";
        ASSERT_TRUE(vt_teste::premir(voltar));
        EXPECT_TRUE(aluno->isVisibleTo(d)) << "Back did not bring the list back";
        delete d.data();
    }
    veltramond::rede::manuais::_definir_base_manuais_para_testes("");
}

TEST_F(TelaExp, EscapeSoNaTelaEmVista)
{
    auto* atalho = app->findChild<QShortcut*>();
    ASSERT_NE(atalho, nullptr);
    app->navegar("experimentos");
    // Fires the shortcut's signal directly, so the result depends on the binding alone and not on
    // keyboard focus.
    QMetaObject::invokeMethod(atalho, "activated");
    EXPECT_EQ(app->_tela_atual, "perfil");
    app->navegar("mini");
    auto* tela = abrir();  // binds Escape, but "mini" stays in view
    QMetaObject::invokeMethod(atalho, "activated");
    EXPECT_EQ(app->_tela_atual, "mini");
    // The screen left in the background must not react in any way, so its own mode is checked as
    // well as the route.
    EXPECT_FALSE(ver(tela).modo_lixeira());
}

// Menu and popover close on a press outside them (once armed), not on one
// inside; each removes only its own watcher.
TEST_F(TelaExp, CliqueForaFechaMenuEPopover)
{
    const J orig = semear("aula", "x");
    auto* tela = abrir();
    // Delivers the press straight to the given widget, with a matching global position, since
    // deciding whether a press is outside needs coordinates that do not depend on the widget hit.
    auto pressionar = [](QWidget* w, QPoint local) {
        const QPoint global = w->mapToGlobal(local);
        QMouseEvent ev(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
        QApplication::sendEvent(w, &ev);
        vt_app_teste::esvaziar_fila();
    };
    premir("btn_opcoes");
    // The watcher is installed a moment after the menu opens, so that the press that opened it
    // does not close it again. Pressing before it exists would prove nothing.
    ASSERT_TRUE(
        vt_app_teste::esperar_ate([&] { return !ver(tela).bind_fora_opcoes().isNull(); }, std::chrono::seconds(2)));
    pressionar(ver(tela).overlay_opcoes(), QPoint(2, 2));  // on the menu's own frame
    EXPECT_TRUE(ver(tela).overlay_opcoes());
    pressionar(tela->lista()->_vista()->viewport(), QPoint(5, 400));
    EXPECT_FALSE(ver(tela).overlay_opcoes());
    // The watcher has to go with the menu; one left behind would keep reacting to later presses.
    EXPECT_FALSE(ver(tela).bind_fora_opcoes());

    premir("btn_opcoes");
    ASSERT_TRUE(
        vt_app_teste::esperar_ate([&] { return !ver(tela).bind_fora_opcoes().isNull(); }, std::chrono::seconds(2)));
    ver(tela).duplicar(orig);  // as the card button does, with the menu still open
    ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return !ver(tela).pop_dup_bind().isNull(); }, std::chrono::seconds(2)));
    // Menu and popover are open together here, with a watcher each. Closing the menu must release
    // its own and leave the popover able to close on an outside press.
    ver(tela).fechar_opcoes();
    EXPECT_TRUE(ver(tela).pop_dup_bind());          // the popover's watcher stays
    pressionar(ver(tela).pop_dup(), QPoint(1, 1));  // on the popover's border
    EXPECT_TRUE(ver(tela).pop_dup());
    pressionar(tela->lista()->_vista()->viewport(), QPoint(5, 400));
    EXPECT_FALSE(ver(tela).pop_dup());
    EXPECT_FALSE(ver(tela).pop_dup_bind());
}

// The empty-trash question shows its whole text, one experiment or several,
// in each language and at both screen sizes (the window's size is fixed).
TEST_F(TelaExp, PerguntaDeEsvaziarALixeiraMostraOTextoInteiro)
{
    // Text widths depend on the fonts, so the program's own are in force for the whole test.
    vt_teste::FontesDoPrograma fontes;
    for (int n : {1, 2}) {
        // Starts each round from an empty trash, so the question speaks of exactly n experiments
        // and takes the singular or the plural text.
        for (const auto& e : ger::listar_lixeira("aula")) ger::excluir_permanente("aula", e["id"]);
        for (int i = 0; i < n; ++i) ger::excluir("aula", semear("aula", "lixo" + std::to_string(i))["id"]);
        for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}})
            for (const char* idioma : {"pt", "en", "es"}) {
                veltramond::base::i18n::carregar(idioma);
                delete tela_.data();
                auto* tela = abrir(w, h);
                ver(tela).confirmar_limpar_lixeira();
                ASSERT_TRUE(vt_app_teste::esperar_ate(
                    [&] { return ver(tela).dlg_limpar() && ver(tela).dlg_limpar()->isVisible(); },
                    std::chrono::seconds(5)))
                    << idioma;
                QWidget* d = ver(tela).dlg_limpar();
                // The layout is applied at once and pending events are handled, because sizes read
                // before that may not be final.
                if (d->layout()) d->layout()->activate();
                QApplication::processEvents();
                EXPECT_EQ(vt_teste::texto_cortado(d), "") << n << " " << idioma << " " << w << "x" << h;
                delete d;
            }
        for (const auto& e : ger::listar("aula")) ger::excluir("aula", e["id"]);
    }
    veltramond::base::i18n::carregar("pt");
}

// Escape on the window over the Experiments screen closes what is open on
// top, one a press, and only then leaves the screen for the profile screen:
// the Options menu, the Duplicate popover, a published card's visibility
// card and a dialog of the screen, each pressed through the window's key.
TEST_F(TelaExp, EscapeFechaOQueEstaPorCimaAntesDeSair)
{
    J orig = semear("aula", "orig");
    // The empty-trash question does not open on an empty trash, so one experiment is put there for
    // the last case.
    J lixo = semear("aula", "lixo");
    ger::excluir("aula", lixo["id"]);
    orig = ger::listar("aula")[0];
    const std::string id = orig["id"].get<std::string>();
    // The session's link is replaced for this test. A null value here records that there was none,
    // so the end can erase the key and not leave a null in its place.
    const auto vinculo = app->sessao().contains("vinculo") ? app->sessao()["vinculo"] : J();
    app->sessao()["vinculo"] = {{"instituicao", "inst-teste"}, {"campus_id", "7"}, {"campus_nome", "Campus Centro"}};
    struct Caso {
        const char* nome;
        std::function<QWidget*(te::TelaExperimentos*)> abrir;
    };
    const std::vector<Caso> casos{
        {"the Options menu",
         [](te::TelaExperimentos* t) -> QWidget* {
             ver(t).abrir_opcoes();
             return ver(t).overlay_opcoes();
         }},
        {"Duplicate",
         [&](te::TelaExperimentos* t) -> QWidget* {
             ver(t).duplicar(orig);
             return ver(t).pop_dup();
         }},
        {"a published card's visibility",
         [&](te::TelaExperimentos* t) -> QWidget* {
             // Marks the experiment as published in the screen's own table, since the visibility
             // card is about an experiment already on the server.
             ver(t).status_pub()[id] = {{"publicado_em", "2026-09-03T14:11:29+00:00"},
                                        {"srv_status", "ativo_visivel"},
                                        {"disponivel", true},
                                        {"oculto_campi", J::array()}};
             // This card belongs to the publication part of the screen, not to the screen itself,
             // so it is opened and looked up through publicacao().
             ver(t->publicacao()).popup_estado_publicado(orig);
             return t->publicacao()->sobreposicao();
         }},
        {"the empty-trash question",
         [](te::TelaExperimentos* t) -> QWidget* {
             ver(t).confirmar_limpar_lixeira();
             return ver(t).dlg_limpar();
         }},
    };
    // The key where the user's would go: to the window that has the
    // keyboard, the main window itself unless a dialog stands over it.
    auto apertar_escape = [] {
        app->activateWindow();
        QWidget* cima = veltramond::telas::comum::sobrepostos::janela_por_cima(app);
        // A failed ASSERT inside a lambda returns from the lambda alone, which is why the calls
        // below are wrapped in ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_TRUE(vt_app_teste::esperar_ate(
            [cima] { return QApplication::activeWindow() == app || (cima && QApplication::activeWindow() == cima); },
            std::chrono::seconds(5)));
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
    };
    app->show();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        app->navegar("experimentos");
        QPointer<te::TelaExperimentos> tela(qobject_cast<te::TelaExperimentos*>(app->_frame_atual));
        ASSERT_TRUE(tela);
        // Opening something while the screen is still finishing its own start could have it
        // covered or closed, so the end of the opening is waited for.
        ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return tela->abertura_concluida(); }, std::chrono::seconds(5)));
        QPointer<QWidget> caixa(c.abrir(tela));
        ASSERT_TRUE(caixa) << "nothing opened";
        ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return caixa->isVisible(); }, std::chrono::seconds(5)));
        ASSERT_NO_FATAL_FAILURE(apertar_escape());
        // Some of these are destroyed on closing and others may just be hidden; either counts as
        // closed.
        EXPECT_TRUE(vt_app_teste::esperar_ate([&] { return !caixa || !caixa->isVisible(); }, std::chrono::seconds(5)))
            << "the first Escape left it open";
        EXPECT_EQ(app->_tela_atual, "experimentos") << "the first Escape left the screen";
        // The same screen object must still be there: a screen left and built again would show the
        // same route name.
        EXPECT_EQ(app->_frame_atual, tela.data());
        ASSERT_NO_FATAL_FAILURE(apertar_escape());
        EXPECT_TRUE(vt_app_teste::esperar_ate([] { return app->_tela_atual == "perfil"; }, std::chrono::seconds(5)))
            << "the second Escape stayed on " << app->_tela_atual;
    }
    // Puts the link back as it was, so that other tests do not run with this institution in the
    // session.
    if (vinculo.is_null())
        app->sessao().erase("vinculo");
    else
        app->sessao()["vinculo"] = vinculo;
}
