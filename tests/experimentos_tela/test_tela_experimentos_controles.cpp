// The Experiments screen's Options menu and its packages banner used as a
// person uses them: the menu opened with a press on Options, each entry
// pressed by its name, and what the entry does then seen on screen or in the
// store; the banner's buttons open the packages and put the banner away.
#include <algorithm>
#include <functional>
#include <string>

#include "janela_real.h"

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

// The packages banner: its button opens the list of packages, its cross puts
// the banner away.
TEST_F(TelaExp, BotoesDoAvisoDePacotes)
{
    auto* tela = abrir();
    ver(tela).on_resultado_pacotes({{{"id", 1}, {"nome", "Figuras A"}, {"versao", "2"}, {"tipo", "figuras"}}});
    auto* banner = tela->findChild<QFrame*>(QStringLiteral("banner_pacotes"));
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(vt_teste::esperar_ate("the banner up", [&] { return banner->isVisible(); }));
    premir("ver_pacotes", banner);
    ASSERT_TRUE(vt_teste::esperar_ate("the packages' dialog", [&] { return ver(tela).dlg_pacotes() && ver(tela).dlg_pacotes()->isVisible(); }));
    EXPECT_EQ(ver(tela).dlg_pacotes()->findChildren<QPushButton*>(QStringLiteral("instalar")).size(), 1);
    ver(tela).dlg_pacotes()->close();
    vt_app_teste::esvaziar_fila();
    premir("fechar_banner", banner);
    EXPECT_FALSE(banner->isVisible());
}
