/*
 * Converts a stored phase into the form's fields and back, and checks what each direction fills
 * in, normalises or drops. campos_do_registro opens a record, montar_registro writes the fifteen
 * form keys, and completar_registro then adds what the form does not hold, using the previous
 * record for anything not supplied. That order matters, since completar_registro works on the
 * record montar_registro produced. The last test sends such records through the store and opens
 * them again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dados/gerenciador.h"
#include "dados/reforco.h"
#include "fases/gravacao.h"
#include "fases/registro.h"

namespace fa = veltramond::fases;
namespace ger = veltramond::dados::gerenciador;
namespace rf = veltramond::dados::reforco;
using json = fa::json;

namespace {

std::vector<std::string> chaves(const json& obj)
{
    std::vector<std::string> r;
    for (auto it = obj.begin(); it != obj.end(); ++it) r.push_back(it.key());
    return r;
}

// The order in which montar_registro writes the keys. reforco_condicionado is absent because
// completar_registro adds it afterwards, as the sixteenth.
const std::vector<std::string> QUINZE{
    "esquema",     "n_segundos",       "x_segundos",       "criterio_reforcos", "criterio_tempo_min", "figura_alvo",
    "figura_fixa", "pasta_figuras",    "estimulos",        "num_figuras",       "posicoes_estimulos", "modo_posicao",
    "params",      "tipo_entre_fases", "texto_entre_fases"};

TEST(RegistroDeFase, FaseNovaSoTemReforcoCondicionado)
{
    const json f = fa::fase_nova();
    EXPECT_EQ(chaves(f), std::vector<std::string>{"reforco_condicionado"});
    EXPECT_EQ(f["reforco_condicionado"], rf::padrao_fase_nova("CRF"));
}

// A record with nothing but its reinforcement opens with the form's defaults
// and is written back with all fifteen keys in their order.
TEST(RegistroDeFase, PadroesDoFormulario)
{
    // Form fields are texts, and each time is split in minutes and seconds, so the default of 10
    // seconds opens as "0" and "10".
    const fa::CamposFase c = fa::campos_do_registro(fa::fase_nova());
    EXPECT_EQ(c.esquema, "CRF");
    EXPECT_EQ(c.n_minutos + ":" + c.n_segundos, "0:10");
    EXPECT_EQ(c.x_minutos + ":" + c.x_segundos, "0:3");
    EXPECT_EQ(c.criterio_reforcos, "25");
    EXPECT_FALSE(c.sem_criterio_reforcos);
    EXPECT_EQ(c.criterio_tempo_min, "5");
    EXPECT_EQ(c.figura_alvo, "Sorteada");
    EXPECT_EQ(c.modo_posicao, "Sorteada");
    EXPECT_EQ(c.tipo_entre_fases, "Sem texto");
    // The scheme name is accepted in mixed case and normalised to capitals.
    EXPECT_EQ(fa::campos_do_registro(json::parse(R"({"esquema": "Ext"})")).esquema, "EXT");

    // Times return to whole seconds as numbers, while the criteria stay texts.
    const json r = fa::montar_registro(c);
    EXPECT_EQ(chaves(r), QUINZE);
    EXPECT_EQ(r["n_segundos"], 10);
    EXPECT_EQ(r["x_segundos"], 3);
    EXPECT_EQ(r["criterio_reforcos"], "25");
    EXPECT_EQ(r["params"], json::object());
    EXPECT_EQ(r["estimulos"], json::array());
    EXPECT_EQ(r["num_figuras"], 0);
    EXPECT_EQ(r["posicoes_estimulos"].size(), 9u);
    for (const auto& p : r["posicoes_estimulos"]) EXPECT_TRUE(p.is_null());
}

// One row: the scheme, the stored parameters and what the form should show. The last two are JSON
// texts; null stands for a record with no parameters object.
struct CasoParams {
    const char* esquema;
    const char* armazenados;
    const char* esperado;
};

TEST(RegistroDeFase, ParametrosMostradosPeloFormulario)
{
    // Keys of other schemes are dropped and absent ones get the proposed value. For FR a stored 0
    // becomes empty, 7 becomes text and " 4 " keeps its blanks. LAG falls back to "1" for a value
    // it cannot show, even " 3" with a leading blank. The inactivity of EXT is trimmed, so " 4 "
    // gives "4", but "15" and "abc" become empty instead of returning to the proposed "2".
    const std::vector<CasoParams> casos{
        {"FR", R"({"fr_valor": ""})", R"({"fr_valor": ""})"},  // stored empty stays empty
        {"FR", R"({})", R"({"fr_valor": "3"})"},               // missing: proposed value
        {"FR", R"({"fr_valor": 0})", R"({"fr_valor": ""})"},
        {"FR", R"({"fr_valor": 7})", R"({"fr_valor": "7"})"},
        {"FR", R"({"fr_valor": " 4 "})", R"({"fr_valor": " 4 "})"},
        {"VR", R"({"fr_valor": "9"})", R"({"vr_media": "3", "vr_lista": "1,2,3,4,5", "vr_amplitude": "2"})"},
        {"LAG", R"({"lag_n": "9"})", R"({"lag_n": "1"})"},
        {"LAG", R"({"lag_n": " 3"})", R"({"lag_n": "1"})"},
        {"LAG", R"({"lag_n": 4})", R"({"lag_n": "4"})"},
        {"EXT", R"({})", R"({"ext_inatividade": "2"})"},
        {"EXT", R"({"ext_inatividade": ""})", R"({"ext_inatividade": ""})"},
        {"EXT", R"({"ext_inatividade": "15"})", R"({"ext_inatividade": ""})"},
        {"EXT", R"({"ext_inatividade": "abc"})", R"({"ext_inatividade": ""})"},
        {"EXT", R"({"ext_inatividade": " 4 "})", R"({"ext_inatividade": "4"})"},
        {"CRF", R"({"fr_valor": "3"})", R"({})"},
        {"FR", R"(null)", R"({"fr_valor": "3"})"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.esquema) + " " + c.armazenados);
        // Comparing the dumps makes key order and value types count: "7" and 7 would differ.
        EXPECT_EQ(fa::params_do_form(c.esquema, json::parse(c.armazenados)).dump(), json::parse(c.esperado).dump());
    }
}

TEST(RegistroDeFase, CriteriosComoTexto)
{
    auto abrir = [](const char* r) { return fa::campos_do_registro(json::parse(r)); };
    // Blank text means the criterion was switched off on purpose, while null is treated like an
    // absent key and brings back the default 25.
    auto c = abrir(R"({"criterio_reforcos": "  "})");
    EXPECT_TRUE(c.sem_criterio_reforcos);
    EXPECT_EQ(c.criterio_reforcos, "");
    c = abrir(R"({"criterio_reforcos": null})");
    EXPECT_FALSE(c.sem_criterio_reforcos);
    EXPECT_EQ(c.criterio_reforcos, "25");
    c = abrir(R"({"criterio_reforcos": 12, "criterio_tempo_min": ""})");
    EXPECT_EQ(c.criterio_reforcos, "12");
    EXPECT_EQ(fa::montar_registro(c)["criterio_tempo_min"], "");

    c = abrir(R"({"criterio_reforcos": " 30 "})");
    EXPECT_EQ(fa::montar_registro(c)["criterio_reforcos"], " 30 ");  // stored as typed
    // The switch wins over the text, so " 30 " is still in the field but is not written.
    c.sem_criterio_reforcos = true;
    EXPECT_EQ(fa::montar_registro(c)["criterio_reforcos"], "");
    c.sem_criterio_reforcos = false;
    // EXT is written with no reinforcement criterion, even with the switch off and a text in the
    // field.
    c.esquema = "EXT";
    EXPECT_EQ(fa::montar_registro(c)["criterio_reforcos"], "");
}

TEST(RegistroDeFase, TemposECelulas)
{
    fa::CamposFase c;
    // 1 minute and 30 seconds become 60 + 30 = 90; two empty boxes become 0.
    c.n_minutos = "1";
    c.n_segundos = "30";
    c.x_minutos = "";
    c.x_segundos = "";
    c.modo_posicao = "Fixa";
    // The picture list and its count are derived from the cells, in cell order and not by name: b
    // sits in cell 2 and a in cell 6, so b comes first.
    c.posicoes[2] = "/f/b.jpg";
    c.posicoes[6] = "/f/a.jpg";
    const json r = fa::montar_registro(c);
    EXPECT_EQ(r["n_segundos"], 90);
    EXPECT_EQ(r["x_segundos"], 0);
    EXPECT_EQ(r["estimulos"], json::array({"/f/b.jpg", "/f/a.jpg"}));
    EXPECT_EQ(r["num_figuras"], 2);
    EXPECT_EQ(r["posicoes_estimulos"],
              json::parse(R"([null, null, "/f/b.jpg", null, null, null, "/f/a.jpg", null, null])"));

    // A grid that is not nine cells falls back to the pictures in cell order.
    const auto d = fa::campos_do_registro(json::parse(R"({"estimulos": ["/f/x.jpg", "/f/y.jpg"],
        "posicoes_estimulos": ["/f/x.jpg"]})"));
    EXPECT_EQ(d.posicoes[0], "/f/x.jpg");
    EXPECT_EQ(d.posicoes[1], "/f/y.jpg");
    EXPECT_FALSE(d.posicoes[2]);
    EXPECT_EQ(fa::campos_do_registro(json::parse(R"({"n_segundos": 90})")).n_minutos, "1");
}

TEST(RegistroDeFase, AlvoGuardadoMesmoSemSecao)
{
    // LAG does not use a target, yet the choice must survive opening and writing so that it is
    // still there if the scheme is changed back.
    auto c =
        fa::campos_do_registro(json::parse(R"({"esquema": "LAG", "figura_alvo": "Fixa", "figura_fixa": "b.jpg"})"));
    json r = fa::montar_registro(c);
    EXPECT_EQ(r["figura_alvo"], "Fixa");
    EXPECT_EQ(r["figura_fixa"], "b.jpg");
    c.figura_alvo = "Sorteada";
    // The name is written only with the fixed choice, although the field still holds "b.jpg".
    EXPECT_EQ(fa::montar_registro(c)["figura_fixa"], "");
}

// The store-back step: end-of-phase texts, reinforcement, the EXT mirror, and
// nothing that an older or newer record carried besides.
TEST(RegistroDeFase, CompletarNoArmazenamento)
{
    // The unknown key chave_nova must disappear. Spiral, sound and glow are off and only mais1 is
    // on, which the mirror is expected to read as no reinforcement.
    const json anterior = json::parse(R"({"esquema": "EXT", "chave_nova": 1, "texto_entre_fases": "antes",
        "reforco_condicionado": {"espiral": false, "som": false, "sons": [2], "brilho": false, "mais1": true}})");
    json r = fa::montar_registro(fa::campos_do_registro(anterior));
    // The absent values mean that the controls had nothing to give, so the text and the
    // reinforcement are taken from the previous record.
    fa::completar_registro(r, anterior, "Só texto", std::nullopt, std::nullopt);
    std::vector<std::string> esperado = QUINZE;
    esperado.push_back("reforco_condicionado");
    EXPECT_EQ(chaves(r), esperado);
    EXPECT_EQ(r["texto_entre_fases"], "antes");  // the gallery was not there: kept
    EXPECT_EQ(r["reforco_condicionado"], anterior["reforco_condicionado"]);
    EXPECT_EQ(r["params"].dump(), R"({"ext_inatividade":"2","ext_reforco_condicionado":false})");
    EXPECT_EQ(r["criterio_reforcos"], "");

    json rc = anterior["reforco_condicionado"];
    rc["espiral"] = true;
    r = fa::montar_registro(fa::campos_do_registro(anterior));
    // "Sem texto" empties the stored text even when one is supplied. Turning the spiral on is
    // enough to make the mirror true.
    fa::completar_registro(r, anterior, "Sem texto", std::string("ignorado"), rc);
    EXPECT_EQ(r["texto_entre_fases"], "");
    EXPECT_EQ(r["params"]["ext_reforco_condicionado"], true);

    const json sem_rc = json::parse(R"({"esquema": "FR"})");
    r = fa::montar_registro(fa::campos_do_registro(sem_rc));
    // Neither the previous record nor the call has a reinforcement, so none is invented and the
    // record stays at fifteen keys.
    fa::completar_registro(r, sem_rc, "Texto + caixa de resposta", std::string("Pausa"), std::nullopt);
    EXPECT_EQ(chaves(r), QUINZE);
    EXPECT_EQ(r["texto_entre_fases"], "Pausa");
    EXPECT_EQ(r["params"].dump(), R"({"fr_valor":"3"})");
}

// A record written by the editor goes through the store and comes back the
// same: paths absolute again, the fixed name untouched, key order kept.
TEST(RegistroDeFase, IdaEVoltaPeloArmazem)
{
    const auto figuras = ger::PASTA_FIGURAS();
    std::filesystem::create_directories(figuras / "sub");
    const std::string a = (figuras / "a.jpg").string();
    const std::string b = (figuras / "sub" / "b.jpg").string();
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";

    fa::CamposFase c;
    c.esquema = "VR";
    c.params = fa::params_do_form("VR", json::object());
    c.figura_alvo = "Fixa";
    c.figura_fixa = "b.jpg";
    c.pasta_figuras = figuras.string();
    c.modo_posicao = "Fixa";
    c.posicoes[1] = b;
    c.posicoes[4] = a;
    json fase = fa::montar_registro(c);
    // The new phase passed as the previous record supplies the reinforcement here; for the EXT
    // phase below the previous record is empty, so it is passed explicitly.
    fa::completar_registro(fase, fa::fase_nova(), "Sem texto", std::nullopt, std::nullopt);
    json ext = fa::montar_registro(fa::campos_do_registro(json::parse(R"({"esquema": "EXT"})")));
    // Set directly on the record, so the nine cells stay null. The store must return the list as
    // it was given, without deriving it from the cells.
    ext["estimulos"] = json::array({a});
    ext["num_figuras"] = 1;
    fa::completar_registro(ext, json::object(), "Sem texto", std::nullopt, rf::padrao_fase_nova("EXT"));

    fa::TextosExperimento t;
    t.nome = "Ida e volta";
    const json fases = json::array({fase, ext});
    const auto res = fa::gravar_no_armazem("pesquisa", std::nullopt, fa::compor_registro(t, fases));
    ASSERT_TRUE(res.ok) << res.erro;

    const auto lista = ger::listar("pesquisa");
    // Points into lista, which must therefore stay alive and unchanged until the end of the test.
    const json* lido = nullptr;
    for (const auto& e : lista)
        if (e["id"] == res.experimento["id"]) lido = &e;
    ASSERT_NE(lido, nullptr);
    // A copy, because figura_fixa is erased from it below while the original is opened once more
    // at the end.
    json lidas = (*lido)["fases"];
    ASSERT_EQ(lidas.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Passing through the form reduces a returned path to the bare name, so the fixed picture
        // can be compared here and left out of the dump comparison.
        EXPECT_EQ(fa::montar_registro(fa::campos_do_registro(lidas[i]))["figura_fixa"], fases[i]["figura_fixa"]);
        lidas[i].erase("figura_fixa");  // the store hands it back as a path (see the validation test)
        json esperado = fases[i];
        esperado.erase("figura_fixa");
        EXPECT_EQ(lidas[i].dump(), esperado.dump());
    }
    EXPECT_EQ((*lido)["fases"][1]["params"]["ext_reforco_condicionado"], false);

    // Open again in the form and store back: the same record.
    json de_novo = fa::montar_registro(fa::campos_do_registro((*lido)["fases"][0]));
    fa::completar_registro(de_novo, (*lido)["fases"][0], "Sem texto", std::nullopt, std::nullopt);
    // Compares the whole record, figura_fixa included, since the form has turned it back into a
    // name.
    EXPECT_EQ(de_novo.dump(), fase.dump());
}

}  // namespace
