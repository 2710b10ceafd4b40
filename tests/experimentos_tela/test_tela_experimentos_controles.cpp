// The Experiments screen's Options menu and its packages banner used as a
// person uses them: the menu opened with a press on Options, each entry
// pressed by its name, and what the entry does then seen on screen or in the
// store; the banner's buttons open the packages and put the banner away.
// The cards' Delete for good and lock, and the password forms, pressed and
// typed into the same way.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <mutex>
#include <optional>
#include <vector>

#include "dados/gerenciador_senhas.h"
#include "dados/pasta_csv.h"
#include "instituicao/responsavel_cache.h"
#include "janela_real.h"
#include "suporte/backend_falso.h"
#include "suporte/maquina_vinculada.h"

using vt_exp_teste::TelaExp;

namespace ut = veltramond::telas::comum::utils;

// Each entry of the Options menu, with the file choosers and the other
// program's openers answered as a person would: the entry's own effect, and
// the menu closed behind it.
TEST_F(TelaExp, CadaEntradaDoMenuDeOpcoesFazOSeu)
{
    app->sessao()["perfil"] = "pesquisador";
    const J um = semear("aula", "Um");
    const fs::path pasta = vt_teste::nova_pasta("exp_menu");
    const fs::path arquivo = pasta / "fora" / "um.vltmd";
    fs::create_directories(arquivo.parent_path());
    ger::exportar(um, arquivo);
    std::vector<QString> mensagens;
    ut::_responder_dialogos([&](const ut::PedidoDialogo& p) {
        mensagens.push_back(p.msg);
        // The name already there: yes, import it beside the one kept.
        return p.valores.empty() ? std::string() : p.valores.back();
    });
    const auto seletor_antes = te::TelaExperimentos::seletor;
    const auto analisador_antes = te::TelaExperimentos::abrir_analisador_fn;
    const auto imagens_antes = te::TelaExperimentos::importar_imagens_fn;
    te::TelaExperimentos::seletor.abrir = [&](const QString&) { return QString::fromStdString(arquivo.string()); };
    te::TelaExperimentos::seletor.pasta = [&](const QString&) { return QString::fromStdString(pasta.string()); };
    int analisador = 0, imagens = 0;
    te::TelaExperimentos::abrir_analisador_fn = [&](veltramond::telas::comum::AppTelas*) { ++analisador; };
    te::TelaExperimentos::importar_imagens_fn = [&](te::TelaExperimentos*) { ++imagens; };

    struct Caso {
        const char* nome;
        std::function<bool()> feito;  // what the entry did, as seen or stored
    };
    const Caso casos[] = {
        {"opcao_importar", [] { return ger::listar("aula").size() == 2; }},
        {"opcao_exportar_todos", [&] { return fs::exists(pasta / "Um.vltmd") && ver(tela_).dlg_aviso_atual(); }},
        {"opcao_importar_imagens", [&] { return imagens == 1; }},
        {"opcao_analisador", [&] { return analisador == 1; }},
        {"opcao_historico", [] { return app->_tela_atual == "historico"; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!tela_) abrir();
        premir("btn_opcoes");
        ASSERT_TRUE(ver(tela_).overlay_opcoes());
        premir(c.nome, ver(tela_).overlay_opcoes());
        EXPECT_FALSE(ver(tela_).overlay_opcoes()) << "the menu stayed open";
        EXPECT_TRUE(vt_teste::esperar_ate(c.nome, c.feito)) << "the entry did nothing";
        if (auto* aviso = ver(tela_).dlg_aviso_atual().data()) {
            premir("ok", aviso);
        }
    }
    EXPECT_TRUE(std::any_of(mensagens.begin(), mensagens.end(), [](const QString& m) {
        return m == QString::fromStdString(t("experimentos.importar_ok"));
    })) << "no word that the import went in";
    te::TelaExperimentos::seletor = seletor_antes;
    te::TelaExperimentos::abrir_analisador_fn = analisador_antes;
    te::TelaExperimentos::importar_imagens_fn = imagens_antes;
    ut::_responder_dialogos(nullptr);
}

// The packages banner: its button opens the list of packages, which its
// Close puts away; its cross puts the banner away.
TEST_F(TelaExp, BotoesDoAvisoDePacotes)
{
    auto* tela = abrir();
    ver(tela).on_resultado_pacotes({{{"id", 1}, {"nome", "Figuras A"}, {"versao", "2"}, {"tipo", "figuras"}}});
    auto* banner = tela->findChild<QFrame*>(QStringLiteral("banner_pacotes"));
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(vt_teste::esperar_ate("the banner up", [&] { return banner->isVisible(); }));
    premir("ver_pacotes", banner);
    ASSERT_TRUE(vt_teste::esperar_ate("the packages' dialog",
                                      [&] { return ver(tela).dlg_pacotes() && ver(tela).dlg_pacotes()->isVisible(); }));
    EXPECT_EQ(ver(tela).dlg_pacotes()->findChildren<QPushButton*>(QStringLiteral("instalar")).size(), 1);
    // The list's own Close puts it away.
    QPointer<QDialog> lista = ver(tela).dlg_pacotes();
    premir("fechar", lista);
    EXPECT_TRUE(
        vt_teste::esperar_ate("the packages' dialog closed", [&] { return lista.isNull() || !lista->isVisible(); }));
    premir("fechar_banner", banner);
    EXPECT_FALSE(banner->isVisible());
}

// Delete for good, pressed on the card in the trash: the experiment leaves
// the store, unless it is locked and the person is not the Responsible
// Professor, who is then told why and finds it still there.
TEST_F(TelaExp, ExcluirDefinitivoNaLixeira)
{
    struct Caso {
        const char* nome;
        bool travado;
        bool responsavel;
        bool some;
    };
    const Caso casos[] = {
        {"free", false, false, true},
        {"locked, anyone", true, false, false},
        {"locked, the Responsible Professor", true, true, true},
    };
    std::vector<QString> avisos;
    ut::_responder_dialogos([&](const ut::PedidoDialogo& p) {
        avisos.push_back(p.msg);
        return std::string();
    });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        delete tela_.data();
        avisos.clear();
        J e = semear("aula", "Um");
        e["travado"] = c.travado;
        ger::salvar("aula", e);
        ger::excluir("aula", e["id"]);
        app->sessao()["eh_responsavel"] = c.responsavel;
        abrir();
        premir("btn_lixeira");
        ASSERT_TRUE(ver(tela_).modo_lixeira());
        clicar(item_texto(t("experimentos.excluir_perm"), 0));
        const auto na_lixeira = [&] { return ger::listar_lixeira("aula").size(); };
        if (c.some) {
            EXPECT_TRUE(vt_teste::esperar_ate("gone from the store", [&] { return na_lixeira() == 0; }));
            EXPECT_TRUE(vt_teste::esperar_ate("the trash says it is empty",
                                              [&] { return item_texto(t("experimentos.lixeira_vazia")) != nullptr; }));
            EXPECT_TRUE(avisos.empty());
        } else {
            EXPECT_TRUE(vt_teste::esperar_ate("the refusal", [&] { return !avisos.empty(); }));
            ASSERT_EQ(na_lixeira(), 1u);
            EXPECT_EQ(avisos.front(), QString::fromStdString(t("experimentos.travado_sem_permissao")));
            EXPECT_NE(item_texto(t("experimentos.excluir_perm"), 0), nullptr) << "the card left the trash";
        }
        for (const auto& x : ger::listar_lixeira("aula")) ger::excluir_permanente("aula", x["id"]);
    }
    ut::_responder_dialogos(nullptr);
}

// The Responsible Professor's lock on a card, pressed twice: the stored
// record follows each press and the button shows the state it is now in.
TEST_F(TelaExp, TravarEDestravarPeloCard)
{
    app->sessao()["eh_responsavel"] = true;
    const J um = semear("aula", "Um");
    abrir();
    const std::string aberto = "\U0001F513 " + t("experimentos.destravado_btn");
    const std::string fechado = "\U0001F512 " + t("experimentos.travado_btn");
    struct Passo {
        const std::string* premido;
        const std::string* mostrado;
        bool travado;
    };
    for (const Passo& p : {Passo{&aberto, &fechado, true}, Passo{&fechado, &aberto, false}}) {
        SCOPED_TRACE(*p.mostrado);
        clicar(item_texto(*p.premido, 0));
        EXPECT_TRUE(vt_teste::esperar_ate("the record", [&] {
            const auto lista = ger::listar("aula");
            return lista.size() == 1 && lista[0].value("travado", !p.travado) == p.travado;
        }));
        EXPECT_TRUE(vt_teste::esperar_ate("the button", [&] { return item_texto(*p.mostrado, 0) != nullptr; }));
        EXPECT_EQ(item_texto(*p.premido, 0), nullptr) << "the button still shows the old state";
    }
    EXPECT_EQ(ger::listar("aula")[0]["id"], um["id"]);
}

// The password forms from the bar's Password button: the profile chosen, the
// passwords typed, Save pressed; the form's message, and the password the
// store then opens the profile with. The Responsible Professor's own password
// is changed by the institution's backend (a stand-in here): taken only on
// its answer "ok" that is JSON true, after which the record kept on this
// machine opens with the new one.
TEST_F(TelaExp, FormulariosDeSenhaGravamOuRecusam)
{
    struct Caso {
        const char* nome;
        bool responsavel;
        const char* perfil;  // the choice's button
        const char* atual;   // null: the form asks for none
        const char* nova;
        const char* confirmar;
        const char* chave;  // the form's message
        bool gravada;
        J resposta = nullptr;  // the backend's answer to the Responsible Professor's change; null: no membership
    };
    const Caso casos[] = {
        {"wrong current password", false, "tecnico", "9999", "abcd", "abcd", "senha.erro_atual", false},
        {"too short", false, "tecnico", "1234", "abc", "abc", "senha.erro_curta", false},
        {"confirmation differs", false, "tecnico", "1234", "abcd", "abce", "senha.erro_confirmar", false},
        {"saved", false, "tecnico", "1234", "abcd", "abcd", "senha.sucesso", true},
        {"the Responsible Professor, without the current one", true, "tecnico", nullptr, "wxyz", "wxyz",
         "senha.sucesso", true},
        {"the Responsible Professor's own, too short", true, "responsavel", "velha", "ab", "ab", "senha.erro_curta",
         false},
        {"the Responsible Professor's own, no membership", true, "responsavel", "velha", "nova!", "nova!",
         "senha.erro_resp_sem_vinculo", false},
        {"the Responsible Professor's own, saved", true, "responsavel", "velha", "nova!", "nova!", "senha.sucesso_inst",
         true, J{{"ok", true}}},
        {"the Responsible Professor's own, an ok in text", true, "responsavel", "velha", "nova!", "nova!",
         "senha.erro_resp_falha", false, J{{"ok", "true"}}},
        {"the Responsible Professor's own, an ok in a number", true, "responsavel", "velha", "nova!", "nova!",
         "senha.erro_resp_falha", false, J{{"ok", 1}}},
        {"the Responsible Professor's own, the current one refused", true, "responsavel", "errada", "nova!", "nova!",
         "senha.erro_atual", false, J{{"ok", false}, {"erro", "senha_atual"}}},
    };
    namespace rc = veltramond::instituicao::responsavel_cache;
    const std::string plano = "plano-1";
    const J vinculo_antes = app->sessao().value("vinculo", J::object());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        delete tela_.data();
        ASSERT_TRUE(ger::salvar_senha("tecnico", "1234") || ger::verificar_senha("tecnico", "1234"));
        app->sessao()["eh_responsavel"] = c.responsavel;
        // The membership and the institution's backend, for the Responsible
        // Professor's own change: the backend keeps the old password until it
        // changes it, and says so with `resposta`.
        std::vector<J> pedidos;
        std::mutex trava;
        std::optional<vt_teste::BackendFalso> backend;
        vt_teste::MaquinaVinculada maquina;
        rc::limpar_cache();
        app->sessao()["vinculo"] = J::object();
        if (!c.resposta.is_null()) {
            backend.emplace();
            auto inst = backend->procedimentos_k1();
            inst->responsaveis[plano] =
                J::array({{{"nome", "Ana"}, {"email", "ana@x.org"}, {"senha_hash", rc::pbkdf2_hash("velha")}}});
            backend->funcao("alterar-senha-responsavel", [&, inst](const vt_teste::PedidoGravado& p) {
                const J corpo = p.json();
                {
                    std::lock_guard t(trava);
                    pedidos.push_back(corpo);
                }
                if (c.resposta == J{{"ok", true}} && corpo.value("senha_atual", "") == "velha") {
                    std::lock_guard t(inst->mutex);
                    inst->responsaveis[plano][0]["senha_hash"] = rc::pbkdf2_hash(corpo.value("senha_nova", ""));
                }
                return vt_teste::RespostaFalsa::json(c.resposta);
            });
            maquina.vinculo(J{{"plano_id", plano}}).backend(backend->url());
            app->sessao()["vinculo"] = J{{"plano_id", plano}};
        }
        abrir();
        premir("btn_senha");
        auto* escolha = vt_teste::janela_exposta<QDialog>("dlg_escolha_senha");
        ASSERT_NE(escolha, nullptr);
        premir(c.perfil, escolha);
        // A form that reports success closes itself a moment later.
        QPointer<QDialog> form = vt_teste::janela_exposta<QDialog>("dlg_senha");
        ASSERT_TRUE(form);
        EXPECT_EQ(vt_teste::achar(form, "entry_atual") != nullptr, c.atual != nullptr);
        if (c.atual) {
            ASSERT_TRUE(vt_teste::digitar_em(vt_teste::achar(form, "entry_atual"), QString::fromUtf8(c.atual)));
        }
        ASSERT_TRUE(vt_teste::digitar_em(vt_teste::achar(form, "entry_nova"), QString::fromUtf8(c.nova)));
        ASSERT_TRUE(vt_teste::digitar_em(vt_teste::achar(form, "entry_confirmar"), QString::fromUtf8(c.confirmar)));
        premir("salvar", form);
        QPointer<QLabel> msg = vt_teste::achar<QLabel>(form, "lbl_msg");
        ASSERT_TRUE(msg);
        const QString aguarde = QString::fromStdString(t("senha.aguarde"));
        ASSERT_TRUE(vt_teste::esperar_ate("the form's answer", [&] {
            return msg && !msg->text().isEmpty() && msg->text() != aguarde;
        })) << "the form went without an answer";
        EXPECT_TRUE(msg->text().startsWith(QString::fromStdString(t(c.chave)))) << msg->text().toStdString();
        if (std::string(c.perfil) == "tecnico") {
            EXPECT_EQ(ger::verificar_senha("tecnico", c.nova), c.gravada);
            EXPECT_EQ(ger::verificar_senha("tecnico", "1234"), !c.gravada);
        }
        if (backend) {
            {
                std::lock_guard t(trava);
                ASSERT_EQ(pedidos.size(), 1u) << "one press, one request";
                EXPECT_EQ(pedidos[0].value("plano_id", ""), plano);
                EXPECT_EQ(pedidos[0].value("senha_atual", ""), c.atual);
                EXPECT_EQ(pedidos[0].value("senha_nova", ""), c.nova);
            }
            // What this machine now keeps of the password (it checks it with
            // that when the backend cannot be reached).
            const auto guardado = rc::ler_cache(J(plano));
            const bool nova_guardada = guardado && guardado->value("senha_hash", J()).is_string() &&
                                       rc::pbkdf2_verify(c.nova, (*guardado)["senha_hash"].get<std::string>());
            EXPECT_EQ(nova_guardada, c.gravada);
        }
        if (form) {
            form->hide();
            form->deleteLater();
        }
        vt_app_teste::esvaziar_fila();
    }
    rc::limpar_cache();
    app->sessao()["vinculo"] = vinculo_antes;
    fs::remove(ger::caminho_senhas());
}

// The Options menu's Manual entry: the manuals' dialog lists each manual and
// the results folder it saves into; the manual pressed comes down from the
// downloads' place (a stand-in) into that folder, the dialog says where, and
// its Back closes it.
TEST_F(TelaExp, EntradaManualDoMenuBaixaOManualNaPastaDeResultados)
{
    namespace pc = veltramond::dados::pasta_csv;
    namespace manuais = veltramond::rede::manuais;
    app->sessao()["perfil"] = "pesquisador";
    const std::string pasta_antes = pc::resolver();
    const fs::path pasta = vt_teste::nova_pasta("exp_manuais") / "Resultados";
    ASSERT_TRUE(pc::definir(pasta.string()));
    const std::string pdf = "%PDF-1.4\n% o manual do professor\n%%EOF\n";
    vt_teste::BackendFalso downloads;
    downloads.rota("GET", "/manuais/Manual_Professor_Veltramond.pdf", [&](const vt_teste::PedidoGravado&) {
        return vt_teste::RespostaFalsa::texto(pdf, 200, "application/pdf");
    });
    manuais::_definir_base_manuais_para_testes(downloads.url() + "/manuais/");
    struct Desfazer {
        std::string pasta;
        ~Desfazer()
        {
            veltramond::rede::manuais::_definir_base_manuais_para_testes("");
            pc::definir(pasta);
        }
    } desfazer{pasta_antes};

    abrir();
    premir("btn_opcoes");
    ASSERT_TRUE(ver(tela_).overlay_opcoes());
    premir("opcao_manual", ver(tela_).overlay_opcoes());
    EXPECT_FALSE(ver(tela_).overlay_opcoes()) << "the menu stayed open";
    QPointer<QDialog> d = vt_teste::janela_exposta<QDialog>("dlg_manual");
    ASSERT_TRUE(d) << "the entry opened no manuals";
    for (const char* arquivo :
         {"Manual_Aluno_Veltramond.pdf", "Manual_Professor_Veltramond.pdf", "Manual_Pesquisador_Veltramond.pdf",
          "Manual_Tecnico_Veltramond.pdf", "Manual_Completo_Veltramond.pdf"})
        EXPECT_TRUE(vt_teste::ao_alcance(vt_teste::achar(d, arquivo), arquivo));
    const std::string pasta_mostrada = pc::resolver();
    EXPECT_EQ(fs::path(pasta_mostrada), pasta.lexically_normal());
    const QString onde = veltramond::base::i18n::tq("experimentos.sera_salvo_em", {{"pasta", pasta_mostrada}});
    const auto rotulos = d->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(rotulos.begin(), rotulos.end(), [&](QLabel* l) {
        return l->isVisible() && l->text() == onde;
    })) << "the dialog does not name the results folder";

    premir("Manual_Professor_Veltramond.pdf", d);
    auto* caminho = vt_teste::achar<QLabel>(d, "caminho");
    ASSERT_NE(caminho, nullptr);
    const fs::path destino = fs::path(pasta_mostrada) / "Manual_Professor_Veltramond.pdf";
    const QString dito = veltramond::base::i18n::tq("experimentos.manual_disponivel_em",
                                                    {{"label", t("perfil.professor")}, {"destino", destino.string()}});
    EXPECT_TRUE(vt_teste::esperar_ate(
        "the download's end", [&] { return caminho->isVisible() && caminho->text() == dito; },
        std::chrono::seconds(10)))
        << caminho->text().toStdString();
    std::ifstream baixado(destino, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(baixado), {}), pdf);
    EXPECT_EQ(downloads.pedidos().size(), 1u);
    premir("voltar", d);
    EXPECT_TRUE(vt_teste::esperar_ate("the dialog closed", [&] { return d.isNull() || !d->isVisible(); }));
    delete d.data();
}
