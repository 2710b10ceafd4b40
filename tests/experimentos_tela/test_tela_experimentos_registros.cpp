// The cards are drawn from the records as the store holds them, and their
// buttons hand out the record in handed-out form: absolute picture paths,
// grid cells whose picture is missing met by name, schedule aliases
// resolved. The opening converts no record; a button converts its own.
#include "janela_real.h"

using vt_exp_teste::TelaExp;

namespace {

// Two experiments written as the file would hold them after a hand edit or
// an older version: a schedule alias, relative pictures, a missing grid picture.
J semear_arquivo()
{
    const fs::path fig = ger::PASTA_FIGURAS() / "a" / "gato.jpg";
    fs::create_directories(fig.parent_path());
    std::ofstream(fig, std::ios::binary) << "JPEG";
    const J arquivo = J::parse(R"([
        {"id": "r1", "nome": "Alfa", "criado_em": "01/02/2026", "modificado_em": "2026-02-01T10:00:00+00:00",
         "tempo_total_indefinido": false, "tempo_total_min": 12, "reforcos_indefinido": false, "reforcos_total": 3,
         "fases": [{"esquema": "Ext", "params": {"ext_inatividade": ""}, "estimulos": ["a/gato.jpg"],
                    "posicoes_estimulos": ["sumiu/gato.jpg", "", "a/gato.jpg"], "num_figuras": 1,
                    "figura_alvo": "Fixa", "figura_fixa": "a/gato.jpg", "criterio_tempo_min": 2},
                   {"esquema": "FR", "params": {"fr_valor": 5}, "estimulos": ["b/cao.jpg"], "figura_alvo": "Fixa",
                    "figura_fixa": "C:\\lab\\figuras\\b\\cao.jpg"}]},
        {"id": "r2", "nome": "Beta", "nome_exibido": "Beta exibido", "fases": [{"esquema": "Ext", "estimulos": []}]}])");
    std::ofstream(ger::_caminho("aula"), std::ios::binary | std::ios::trunc) << arquivo.dump(2);
    return arquivo;
}

std::vector<std::string> textos_dos_botoes(const ex::SpecCard& c)
{
    std::vector<std::string> r;
    for (const auto& b : c.botoes) r.push_back(b.texto);
    return r;
}

}  // namespace

// A card made over the listing (texts from the stored record) reads the
// same as one made over the handed-out record, folded and expanded.
TEST_F(TelaExp, TextosDoCardIguaisAosDaFormaEntregue)
{
    const J arquivo = semear_arquivo();
    for (const char* idioma : {"pt", "en", "es"}) {
        SCOPED_TRACE(idioma);
        veltramond::base::i18n::carregar(idioma);
        for (const bool expandido : {false, true}) {
            SCOPED_TRACE(expandido ? "expandido" : "fechado");
            const std::map<std::string, bool> expandidos = {{"r1", expandido}, {"r2", expandido}};
            ex::ContextoCard ctx;
            ctx.perfil = "professor";
            ctx.resumo_expandido = &expandidos;
            const auto lista = std::make_shared<const ger::Lista>(ger::listar("aula"));
            ASSERT_EQ(lista->size(), 2u);
            for (std::size_t i = 0; i < lista->size(); ++i) {
                const ex::SpecCard de_lista = ex::_spec_card(lista, i, static_cast<int>(i) + 1, ctx, {});
                const ex::SpecCard de_entregue =
                    ex::_spec_card(J(ger::listar("aula")[i]), static_cast<int>(i) + 1, ctx, {});
                EXPECT_EQ(de_lista.exp_id, de_entregue.exp_id);
                EXPECT_EQ(de_lista.titulo, de_entregue.titulo);
                EXPECT_EQ(de_lista.datas, de_entregue.datas);
                EXPECT_EQ(de_lista.resumo, de_entregue.resumo);
                EXPECT_EQ(de_lista.aviso, de_entregue.aviso);
                EXPECT_EQ(de_lista.badge, de_entregue.badge);
                EXPECT_EQ(de_lista.fases, de_entregue.fases);
                EXPECT_EQ(textos_dos_botoes(de_lista), textos_dos_botoes(de_entregue));
                EXPECT_EQ(de_lista.fases.has_value(), expandido);
            }
            // What the expanded summary shows is the resolved schedule and the picture's name.
            if (expandido) {
                const auto fases = ex::_spec_card(lista, 0, 1, ctx, {}).fases.value();
                ASSERT_EQ(fases.size(), 3u);
                EXPECT_NE(fases[1].find("EXT(\u221E)"), std::string::npos) << fases[1];
                EXPECT_NE(fases[1].find(":gato.jpg"), std::string::npos) << fases[1];
                EXPECT_NE(fases[2].find(":cao.jpg"), std::string::npos) << fases[2];
            }
        }
    }
    veltramond::base::i18n::carregar("pt");
    (void)arquivo;
}

// Opening the screen converts no record; the Test button hands its session
// the record in handed-out form, converting that record alone.
TEST_F(TelaExp, BotaoEntregaORegistroConvertidoSoAoSerClicado)
{
    const J arquivo = semear_arquivo();
    abrir();
    ASSERT_EQ(tela_->lista()->specs().size(), 2u);
    const auto guardada = ger::listagem_guardada("aula");
    ASSERT_TRUE(guardada);
    EXPECT_EQ(guardada->_convertidos(), 0u) << "the opening converts nothing";

    std::vector<std::string> rotas;
    veltramond::telas::janela::VeltramondApp::_antes_de_construir_para_testes = [&rotas](const std::string& n) {
        rotas.push_back(n);
    };
    clicar(item_texto(t("experimentos.testar"), 0));  // Alfa, first in order
    veltramond::telas::janela::VeltramondApp::_antes_de_construir_para_testes = nullptr;
    ASSERT_FALSE(rotas.empty());
    EXPECT_EQ(guardada->_convertidos(), 1u) << "the button converts its own record only";
    const J& dado = app->sessao()["experimento"];
    const J esperado = ger::_exp_para_absoluto(arquivo[0]);
    EXPECT_EQ(dado["fases"].dump(), esperado["fases"].dump());
    EXPECT_EQ(dado["fases"][0]["esquema"], "EXT");
    EXPECT_EQ(dado["fases"][0]["estimulos"][0], ger::_abs("a/gato.jpg"));
    EXPECT_EQ(dado["fases"][0]["posicoes_estimulos"][0], ger::_abs("a/gato.jpg")) << "the missing cell met by name";
    EXPECT_EQ(dado["fases"][1]["figura_fixa"], ger::_abs("b/cao.jpg"));
}
