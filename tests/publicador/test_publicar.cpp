// Building the flat experiment package and publishing it through the sync
// API or straight to the backend.

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <zip.h>

#include "publicador/ambiente_publicador.h"
#include "rede/supabase_config.h"
#include "suporte/pasta_temporaria.h"
#include "instituicao/api.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "instituicao/maquina.h"
#include "sync/publicador.h"
#include "base/i18n.h"
#include "suporte/maquina_vinculada.h"

namespace fs = std::filesystem;
namespace pub = veltramond::sync::publicador;
namespace cripto = veltramond::cripto;
using veltramond::base::i18n::t;
using vt_teste::Falha;
using vt_teste::RespostaApi;
using Json = nlohmann::ordered_json;

namespace {

// A fixed 32-byte key that SetUp installs on the machine. The tests use the same bytes to open
// what publicar() encrypted.
const std::string K1(32, '\x2a');

// What a person reads when the backend refuses a step: the kind's text, never a status line.
std::string texto_recusado() { return veltramond::rede::http::mensagem_falha(veltramond::rede::http::Falha::recusado); }

// Entries of a ZIP held in memory, by name, in order.
std::vector<std::pair<std::string, std::string>> entradas(const std::string& bytes)
{
    std::vector<std::pair<std::string, std::string>> r;
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 leaves ownership of the buffer with the caller. libzip reads from it without copying,
    // so the bytes must outlive the archive handle.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &ze);
    if (!z) {
        // After a failed open the source still belongs to the caller; after a successful one
        // zip_close() releases it. The empty list returned here then fails the caller's checks.
        zip_source_free(src);
        return r;
    }
    // Walking by index keeps the archive order, which lets a test require experimento.json as the
    // first entry.
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
        // st.size is the uncompressed size, so one read can fill the whole string.
        std::string d(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, d.data(), d.size());
        zip_fclose(f);
        r.emplace_back(st.name, d);
    }
    zip_close(z);
    return r;
}

void gravar(const fs::path& p, const std::string& d)
{
    // ofstream does not create folders, and opening a file in a missing one would fail without a
    // message.
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when
    // gravar() returns. Binary mode keeps the bytes as given.
    std::ofstream(p, std::ios::binary) << d;
}

// Adds to the base environment a machine that holds K1 and a folder with two pictures at different
// depths. Tests change the record from experimento() and check the message, the stored object, the
// index row and the requests made.
class Publicar : public vt_teste::AmbientePublicador {
protected:
    vt_teste::MaquinaVinculada maquina_;
    void SetUp() override
    {
        AmbientePublicador::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // key.
        ASSERT_TRUE(maquina_.k1(K1));
        pasta = vt_teste::nova_pasta();
        gravar(pasta / "a.png", "figura-a");
        gravar(pasta / "sub" / "b.png", "figura-b");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while the base environment is still standing.
        maquina_.desfazer();
        AmbientePublicador::TearDown();
    }
    // The three phases cover a picture used twice (a.png), a picture that does not exist
    // (falta.png) and a phase without "estimulos". With disponivel false, a first publication gets
    // the status ativo_oculto.
    Json experimento(bool disponivel = true) const
    {
        const std::string a = (pasta / "a.png").string(), b = (pasta / "sub" / "b.png").string();
        return Json{{"id", "exp-1234-abcd"},
                    {"nome", "Ação"},
                    {"modificado_em", "2026-03-01T12:00:00+00:00"},
                    {"disponivel", disponivel},
                    {"fases",
                     Json::array({Json{{"estimulos", {a, b}}}, Json{{"estimulos", {a, (pasta / "falta.png").string()}}},
                                  Json{{"outra", 1}}})}};
    }
    Json linha() const { return back.linhas(pub::_IDX_TABLE).at(0); }
    // Counts requests to the storage path, so 0 means that nothing was sent to storage.
    std::size_t uploads() const { return pedidos_backend("/storage/v1/object/"); }
    fs::path pasta;
};

TEST_F(Publicar, PacotePlanoComFigurasUmaVezCada)
{
    const Json exp = experimento();
    const auto e = entradas(pub::_gerar_vltmd_bytes(exp));
    // The record plus two pictures: a.png is used by two phases but packed once, and falta.png has
    // no file to pack.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].first, "experimento.json");
    EXPECT_EQ(e[1], (std::pair<std::string, std::string>{"figuras/a.png", "figura-a"}));
    // Folders are dropped: sub/b.png becomes figuras/b.png, and the paths in the record are cut
    // down to bare names to match.
    EXPECT_EQ(e[2], (std::pair<std::string, std::string>{"figuras/b.png", "figura-b"}));
    const Json copia = Json::parse(e[0].second);
    EXPECT_NE(e[0].second.find("Ação"), std::string::npos);        // not escaped
    EXPECT_NE(e[0].second.find("\n  \"id\""), std::string::npos);  // indent 2
    EXPECT_EQ(copia["fases"][0]["estimulos"], Json::array({"a.png", "b.png"}));
    // A missing picture does not stop the packaging; its name stays in the record.
    EXPECT_EQ(copia["fases"][1]["estimulos"], Json::array({"a.png", "falta.png"}));
    // The phase that had no "estimulos" receives an empty list, and pasta_figuras like the others.
    EXPECT_EQ(copia["fases"][2]["estimulos"], Json::array());
    for (const auto& f : copia["fases"]) EXPECT_EQ(f["pasta_figuras"], "figuras");
    EXPECT_EQ(copia["fases"][2]["outra"], 1);
    EXPECT_EQ(exp, experimento());  // the record passed in is untouched
}

TEST_F(Publicar, FigurasHomonimasRecusadasSemPedido)
{
    // In a flat package both files would be figuras/mae.jpg, so two different pictures would claim
    // one name.
    gravar(pasta / "x" / "mae.jpg", "1");
    gravar(pasta / "y" / "mae.jpg", "2");
    Json exp = experimento();
    exp["fases"][0]["estimulos"] = {(pasta / "x" / "mae.jpg").string(), (pasta / "y" / "mae.jpg").string()};
    EXPECT_THROW(pub::_gerar_vltmd_bytes(exp), pub::ErroPacote);
    // What _gerar_vltmd_bytes() throws comes out of publicar() as false and a message.
    const auto [ok, msg] = pub::publicar(exp, "aula", "G1");
    EXPECT_FALSE(ok);
    // The message is nested: this inner text, with the name and both paths in the order the phase
    // lists them, becomes the "erro" of the outer one.
    const std::string homonimas =
        t("experimentos.pub_figuras_homonimas", {{"nome", "mae.jpg"},
                                                 {"caminho1", (pasta / "x" / "mae.jpg").string()},
                                                 {"caminho2", (pasta / "y" / "mae.jpg").string()}});
    EXPECT_EQ(msg, t("experimentos.pub_erro_gerar_arquivo", {{"erro", homonimas}}));
    EXPECT_TRUE(log_contem("publicar ERRO ao gerar .vltmd: ErroPacote: "));
    EXPECT_TRUE(back.pedidos().empty());
}

TEST_F(Publicar, RecusasAntesDeQualquerPedido)
{
    // Scope "campus" without a campus.
    auto [ok, msg] = pub::publicar(experimento(), "aula", "G1", "campus", "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, t("experimentos.pub_scope_sem_campus"));
    // Above 15 MiB (incompressible picture).
    std::string grande = cripto::aleatorio(15 * 1048576 + 4096);
    gravar(pasta / "grande.bin", grande);
    Json exp = experimento();
    exp["fases"][0]["estimulos"] = {(pasta / "grande.bin").string()};
    std::tie(ok, msg) = pub::publicar(exp, "aula", "G1");
    EXPECT_FALSE(ok);
    // Random bytes hardly deflate, so the package stays above the limit: 15 * 1048576 + 4096 =
    // 15732736 bytes, about 15.004 MiB, shown as 15.0.
    EXPECT_EQ(msg, t("experimentos.pub_arquivo_grande", {{"tam", "15.0"}}));
    EXPECT_TRUE(log_contem(" MB acima do limite de 15 MB"));
    // No K1 here: nothing leaves the machine on either road.
    ligar_api();
    // The API is already on at this point, so its count of zero below is due to the missing key
    // and not to the API being off.
    fs::remove(cripto::_caminho_k1());
    std::tie(ok, msg) = pub::publicar(experimento(), "aula", "G1");
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, t("experimentos.pub_sem_chave_instituicao"));
    EXPECT_TRUE(back.pedidos().empty());
    EXPECT_EQ(api.contar("/publicar"), 0u);
    // No backend settings.
    vt_teste::AmbientePublicador::TearDown();
    std::tie(ok, msg) = pub::publicar(experimento(), "aula", "G1");
    EXPECT_EQ(msg, t("experimentos.pub_supabase_nao_configurado"));
    // The environment is set up again because the fixture's own TearDown takes it down once more
    // at the end of the test.
    vt_teste::AmbientePublicador::SetUp();
}

TEST_F(Publicar, PrimeiraPublicacaoDiretaEReplublicacao)
{
    // An acknowledgement by another machine for an older version. Publishing has to remove it, or
    // that machine would still be on record for this experiment.
    back.inserir(pub::_ACK_TABLE,
                 {{"uuid", "exp-1234-abcd"}, {"grupo", "G1"}, {"machine_id", "outra"}, {"modificado_em", "velho"}});
    auto [ok, msg] = pub::publicar(experimento(false), "aula", "G1", "all", "");
    ASSERT_TRUE(ok) << msg;
    EXPECT_EQ(msg, t("experimentos.pub_sucesso"));
    const auto objeto = back.objeto(pub::_BUCKET, "G1/aula/exp-1234-abcd.vltmd");
    ASSERT_TRUE(objeto);
    ASSERT_TRUE(cripto::eh_cifrado(*objeto));
    const auto plano = cripto::descriptografar_com(K1, *objeto);
    ASSERT_TRUE(plano);
    Json l = linha();
    // The hash covers the plain package and not the encrypted object, so a check against it has to
    // come after decryption.
    EXPECT_EQ(l["sha256"], pub::_sha256(*plano));
    EXPECT_EQ(l["status"], "ativo_oculto");
    EXPECT_EQ(l["travado"], false);
    EXPECT_EQ(l["scope"], "all");
    // With scope "all" the campus key is left out of the row altogether, not stored as null or
    // empty.
    EXPECT_FALSE(l.contains("campus_id"));
    EXPECT_EQ(l["storage_path"], "G1/aula/exp-1234-abcd.vltmd");
    EXPECT_EQ(l["modificado_em"], "2026-03-01T12:00:00+00:00");
    // Old acknowledgements gone; this machine's recorded.
    const Json a = back.linhas(pub::_ACK_TABLE);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]["machine_id"], veltramond::instituicao::maquina::obter_machine_id());
    EXPECT_TRUE(log_contem("publicar OK uuid=exp-1234 status=ativo_oculto novo"));

    // Republication: the lock and the hidden status stay; a strange scope is not sent.
    back.limpar_pedidos();
    std::string rota = "/rest/v1/";
    rota.append(pub::_IDX_TABLE);
    std::tie(ok, msg) = pub::publicar(experimento(true), "aula", "G1", "outro", "7");
    ASSERT_TRUE(ok);
    const auto patches = back.pedidos_em(rota);
    ASSERT_FALSE(patches.empty());
    // The index path also receives the read of the current status, so the update is looked for as
    // the last request there, not the first.
    const Json corpo = patches.back().json();
    EXPECT_EQ(patches.back().metodo, "PATCH");
    EXPECT_FALSE(corpo.contains("travado"));
    EXPECT_FALSE(corpo.contains("scope"));
    EXPECT_FALSE(corpo.contains("uuid"));
    // The record now says disponivel true, yet the status already in the row wins.
    EXPECT_EQ(corpo["status"], "ativo_oculto");
    EXPECT_TRUE(log_contem("status=ativo_oculto atualizado"));
}

// Institution, experiment and file names with spaces, accents and URL syntax
// publish straight to the backend and come back from it unchanged.
TEST_F(Publicar, NomesComEspacosAcentosESinaisPublicamEVoltam)
{
    // This name holds characters that a URL would take for a fragment, a query or an escape.
    gravar(pasta / "Estímulo #1 ?%.png", "figura-c");
    // A "/" inside a group adds a level to the object path, and "%2F" must stay these three
    // characters instead of turning into a slash.
    for (const std::string grupo : {"Universidade Exemplo", "Univ. São João/Campus #2", "50% ? & =", "%2F"}) {
        // The fake backend refuses objects of a group other than the machine's own, so each round
        // moves it to the group being published.
        back.confinar_ao_grupo(grupo);
        Json exp = experimento();
        exp["id"] = "exp " + grupo + " ?#";
        exp["fases"][0]["estimulos"] = {(pasta / "Estímulo #1 ?%.png").string()};
        const auto [ok, msg] = pub::publicar(exp, "aula", grupo);
        ASSERT_TRUE(ok) << grupo << ": " << msg;
        // The expected path is the raw text. Encoding it twice on the way would leave sequences
        // such as %20 in the stored name, and the lookup would find nothing.
        const std::string caminho = grupo + "/aula/" + exp["id"].get<std::string>() + ".vltmd";
        const auto objeto = back.objeto(pub::_BUCKET, caminho);
        ASSERT_TRUE(objeto) << caminho;
        bool achou = false;
        // Rows pile up over the rounds, so the row is searched by uuid and group; linha() would
        // return the first one each time.
        for (const auto& l : back.linhas(pub::_IDX_TABLE))
            if (l["uuid"] == exp["id"] && l["grupo"] == grupo) {
                achou = true;
                EXPECT_EQ(l["storage_path"], caminho);
            }
        EXPECT_TRUE(achou) << grupo;
        // Lab sync on another machine reads the same object back.
        const auto plano = cripto::descriptografar_com(K1, *objeto);
        ASSERT_TRUE(plano);
        // baixar_vltmd() takes the raw path as well and returns the decrypted package, hence the
        // comparison with plano and not with the stored object.
        EXPECT_EQ(pub::baixar_vltmd(caminho, exp["id"].get<std::string>(), grupo), plano) << grupo;
        bool tem_figura = false;
        // Name and content must match in the same entry, which shows that the picture's name
        // survived both the ZIP and the record.
        for (const auto& [nome, dados] : entradas(*plano))
            tem_figura = tem_figura || (nome == "figuras/Estímulo #1 ?%.png" && dados == "figura-c");
        EXPECT_TRUE(tem_figura) << grupo;
    }
}

TEST_F(Publicar, StatusDeRepublicacao)
{
    // Status before and after republishing. lixeira and ativo_oculto are kept, while deletado and
    // an unknown value give way to the status of an available experiment, ativo_visivel.
    const std::pair<const char*, const char*> casos[] = {{"lixeira", "lixeira"},
                                                         {"ativo_oculto", "ativo_oculto"},
                                                         {"deletado", "ativo_visivel"},
                                                         {"?", "ativo_visivel"}};
    for (const auto& [antes, depois] : casos) {
        // A uuid for each case, such as r-lixeira, keeps the rows of earlier rounds out of the
        // way.
        back.inserir(pub::_IDX_TABLE,
                     {{"uuid", std::string("r-") + antes}, {"grupo", "G1"}, {"status", antes}, {"travado", true}});
        Json exp = experimento(true);
        exp["id"] = std::string("r-") + antes;
        ASSERT_TRUE(pub::publicar(exp, "aula", "G1").first);
        for (const auto& l : back.linhas(pub::_IDX_TABLE))
            if (l["uuid"] == exp["id"]) {
                EXPECT_EQ(l["status"], depois) << antes;
                EXPECT_EQ(l["travado"], true) << antes;
            }
    }
}

TEST_F(Publicar, ConflitoReleALinhaAntesDeAtualizar)
{
    // A locked row in the trash, whose status read fails once: the insert meets
    // the row (409), which is read again and updated as a republication.
    back.inserir(pub::_IDX_TABLE,
                 {{"uuid", "exp-1234-abcd"}, {"grupo", "G1"}, {"status", "lixeira"}, {"travado", true}});
    std::string rota = "/rest/v1/";
    rota.append(pub::_IDX_TABLE);
    // The final 1 limits the failure to one request, which the first status read uses up. The
    // insert, the second read and the update then reach the backend normally.
    back.falhar(rota, Falha::erro_http, 500, 1);
    auto [ok, msg] = pub::publicar(experimento(true), "aula", "G1");
    ASSERT_TRUE(ok) << msg;
    EXPECT_EQ(linha()["status"], "lixeira");
    EXPECT_EQ(linha()["travado"], true);
    // The seeded row had no storage_path, so its presence proves that the update reached the row.
    EXPECT_EQ(linha()["storage_path"], "G1/aula/exp-1234-abcd.vltmd");
    EXPECT_TRUE(log_contem("status=lixeira atualizado"));

    // The row cannot be read at all: nothing is reset on a guess, and the
    // publication is reported as failed.
    back.rota("GET", rota, [](const vt_teste::PedidoGravado&) { return vt_teste::RespostaFalsa::json({}, 500); });
    back.limpar_pedidos();
    std::tie(ok, msg) = pub::publicar(experimento(true), "aula", "G1");
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, t("experimentos.pub_erro_index", {{"erro", texto_recusado()}}));
    EXPECT_TRUE(log_contem("publicar ERRO no index (409 e status ilegivel)"));
    // Only GET was made to fail, so an update would have been accepted; its absence is the
    // decision of publicar() itself. Writing without the old status could take the experiment out
    // of the trash or unlock it.
    for (const auto& p : back.pedidos_em(rota)) EXPECT_NE(p.metodo, "PATCH");
    EXPECT_EQ(linha()["status"], "lixeira");
    EXPECT_EQ(linha()["travado"], true);
}

TEST_F(Publicar, MaquinaDesconhecidaOuGrupoAlheioRecusados)
{
    // The service does not know this machine: no session, a decision that is
    // never gone around.
    ligar_api();
    api.esquecer_maquinas();
    auto [ok, msg] = pub::publicar(experimento(), "aula", "G1");
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, t("experimentos.pub_recusado_servidor", {{"erro", "maquina nao registrada"}}));
    EXPECT_TRUE(back.pedidos().empty());
    // The refusal comes while the session is being opened, before the package is offered to the
    // service.
    EXPECT_EQ(api.contar("/publicar"), 0u);

    // Straight to the backend for a group that is not this machine's: the
    // object is refused, and no row is written.
    ini["sync_api"] = "0";
    veltramond::instituicao::api::zerar();
    std::tie(ok, msg) = pub::publicar(experimento(), "aula", "G2");
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, t("experimentos.pub_erro_upload", {{"erro", texto_recusado()}}));
    // The object is sent before the row is written, so a refusal by storage leaves the index
    // untouched.
    EXPECT_TRUE(back.linhas(pub::_IDX_TABLE).empty());
    EXPECT_TRUE(back.objetos(pub::_BUCKET).empty());
}

TEST_F(Publicar, FalhasDoCaminhoDireto)
{
    back.falhar("/storage/v1/object/", Falha::erro_http, 403);
    auto [ok, msg] = pub::publicar(experimento(), "aula", "G1");
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, t("experimentos.pub_erro_upload", {{"erro", texto_recusado()}}));
    EXPECT_TRUE(back.linhas(pub::_IDX_TABLE).empty());
    // With the 403 gone the upload succeeds, and the failure moves on to the next step, the index.
    back.restaurar();
    std::string rota = "/rest/v1/";
    rota.append(pub::_IDX_TABLE);
    // Only POST is refused: the status read works, finds no row and leads to the insert that
    // fails.
    back.rota("POST", rota, [](const vt_teste::PedidoGravado&) { return vt_teste::RespostaFalsa::json({}, 400); });
    std::tie(ok, msg) = pub::publicar(experimento(), "aula", "G1");
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, t("experimentos.pub_erro_index", {{"erro", texto_recusado()}}));
    EXPECT_TRUE(log_contem("publicar ERRO no index (HTTP 400): "));
    EXPECT_TRUE(back.objeto(pub::_BUCKET, "G1/aula/exp-1234-abcd.vltmd"));  // the object stays
}

// Each way the backend can fail reaches the person as that kind's text, in
// each language, inside the publication's own message: never the client's
// words, a status line or a bare status number.
TEST_F(Publicar, CadaFalhaChegaAoUsuarioComoOTextoDoSeuTipo)
{
    namespace http = veltramond::rede::http;
    namespace i18n = veltramond::base::i18n;
    std::string fechado;
    {
        // This server is destroyed at the closing brace and only its address is kept, which gives
        // a port where nothing answers.
        vt_teste::BackendFalso sumiu;
        fechado = sumiu.url();
    }
    // Two enumerations named Falha meet here: tipo is the kind the client must report, falha is
    // how the fake backend misbehaves. A status of 0 stands where no HTTP answer is involved.
    const struct {
        http::Falha tipo;
        Falha falha;
        int status;
    } casos[] = {
        {http::Falha::sem_conexao, Falha::nenhuma, 0},  // nothing listens on the backend's port
        {http::Falha::tempo_esgotado, Falha::sem_resposta, 0}, {http::Falha::recusado, Falha::erro_http, 403},
        {http::Falha::nao_encontrado, Falha::erro_http, 404},  {http::Falha::erro_servidor, Falha::erro_http, 503},
    };
    // Shortens the wait for the server that never answers, which is met once per language. The
    // call with 0 near the end removes the limit.
    http::_limitar_timeout_para_testes(300);
    const std::string idioma = i18n::idioma_atual();
    for (const char* lang : {"pt", "en", "es"}) {
        i18n::carregar(lang);
        for (const auto& c : casos) {
            // Failures stay in force until removed, so each round starts from a working backend.
            back.restaurar();
            // A refused connection cannot be produced by a running server, so this case changes
            // the address instead of setting a failure.
            if (c.tipo == http::Falha::sem_conexao)
                veltramond::rede::supabase_config::_definir_para_testes(fechado, "chave-pub");
            else
                back.falhar("/storage/v1/object/", c.falha, c.status);
            const auto [ok, msg] = pub::publicar(experimento(), "aula", "G1");
            // The working address returns at once, before the checks, so the next round does not
            // inherit the closed port.
            veltramond::rede::supabase_config::_definir_para_testes(back.url(), "chave-pub");
            EXPECT_FALSE(ok);
            // Both texts are looked up after carregar(), so the comparison is made in the language
            // of the round.
            EXPECT_EQ(msg, t("experimentos.pub_erro_upload", {{"erro", http::mensagem_falha(c.tipo)}}))
                << lang << " " << http::nome_falha(c.tipo);
            for (const char* bruto : {"Couldn't", "Timeout", "timed out", "HTTP", "curl", "403", "404", "503",
                                      "Failure", "Connection refused"})
                EXPECT_EQ(msg.find(bruto), std::string::npos) << lang << ": " << msg;
        }
    }
    // The loaded language is shared state, so the one found at the start is put back.
    i18n::carregar(idioma);
    http::_limitar_timeout_para_testes(0);
    // Three languages times five kinds make 15 failed publications, and not one of them wrote an
    // index row.
    EXPECT_TRUE(back.linhas(pub::_IDX_TABLE).empty());
}

TEST_F(Publicar, CaminhoDaApi)
{
    ligar_api();
    auto [ok, msg] = pub::publicar(experimento(), "aula", "G1", "campus", "7");
    ASSERT_TRUE(ok) << msg;
    // When the API accepts the package, the backend is not contacted at all, not even to read the
    // status.
    EXPECT_TRUE(back.pedidos().empty());
    const auto enviados = api.pedidos_em("/publicar");
    ASSERT_EQ(enviados.size(), 1u);
    const auto& partes = enviados[0].partes;
    EXPECT_EQ(partes.at("scope").conteudo, "campus");
    EXPECT_EQ(partes.at("campus_id").conteudo, "7");
    EXPECT_EQ(partes.at("arquivo").arquivo, "exp-1234-abcd.vltmd");
    EXPECT_TRUE(cripto::eh_cifrado(partes.at("arquivo").conteudo));
    // As on the direct path, the file travels encrypted and the hash is that of the plain package.
    EXPECT_EQ(partes.at("sha256").conteudo,
              pub::_sha256(*cripto::descriptografar_com(K1, partes.at("arquivo").conteudo)));
    EXPECT_TRUE(log_contem("publicar OK (API) uuid=exp-1234 storage_path=G1/aula/exp-1234-abcd.vltmd"));

    // A refusal is final.
    api.enfileirar("/publicar", RespostaApi::detalhe(403, "grupo errado"));
    std::tie(ok, msg) = pub::publicar(experimento(), "aula", "G1");
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, t("experimentos.pub_recusado_servidor", {{"erro", "grupo errado"}}));
    // A 403 is a decision, so the package must not go to storage by the other road.
    EXPECT_EQ(uploads(), 0u);

    // No decision: the direct road.
    api.enfileirar("/publicar", RespostaApi::detalhe(502, "gateway"));
    std::tie(ok, msg) = pub::publicar(experimento(), "aula", "G1");
    EXPECT_TRUE(ok) << msg;
    // A 502 is no decision. The count was still 0 after the refusal, so this single upload belongs
    // to the last call.
    EXPECT_EQ(uploads(), 1u);
    EXPECT_TRUE(log_contem(": VPS indisponivel ("));
}

TEST_F(Publicar, GrupoDoTokenDiferenteNaoChamaAApi)
{
    ligar_api("OUTRO");
    // Opens the session beforehand, so the token's group OUTRO is known when publicar() compares
    // it with G1.
    veltramond::instituicao::api::maquinas();
    api.limpar();
    const auto [ok, msg] = pub::publicar(experimento(), "aula", "G1");
    EXPECT_TRUE(ok) << msg;
    EXPECT_EQ(api.contar("/publicar"), 0u);
    // The mismatch stops the API road but not the publication, which goes straight to the backend
    // once.
    EXPECT_EQ(uploads(), 1u);
    EXPECT_TRUE(log_contem("grupo do token (OUTRO) != grupo local (G1) — usando o caminho antigo"));
}

}  // namespace
