// Encrypted CSV storage: sealed objects under the blind index, listing,
// download with its content gate, and the local file name.
#include "resultados/nuvem.h"

#include "dados/historico.h"

namespace fs = std::filesystem;
namespace hist = veltramond::dados::historico;
namespace cripto = veltramond::cripto;

namespace {

using vt_res::Nuvem;

// The text opens with a UTF-8 byte order mark and ends its lines with CRLF, so the byte
// comparisons below fail if a step on the way treats it as text and converts it. The \xBF escape
// stops where it does because P is not a hexadecimal digit; a first word starting with A to F
// would be read as part of the escape.
const std::string CSV = "\xEF\xBB\xBFParticipante,Ana Maria\r\nTempo_em_segundos,Fase\r\n1,1\r\n";

TEST_F(Nuvem, CsvViraObjetoSeladoQueAbreNosMesmosBytesSemONomeNaRede)
{
    // The key must be in place first: the blind index below is dereferenced without a check, and
    // an upload without the key returns false, as the next test shows.
    com_k1();
    const std::string path = csv("Ana_20260903_141129.csv", CSV);
    ASSERT_TRUE(hist::upload_csv(path, "Campus Norte / Lab 3", "Ana Maria", "Exp A_20260903_141129.csv"));
    // Sending the same remote name twice must succeed both times. Both requests go to one path,
    // and x-upsert asks the storage to replace what is there.
    ASSERT_TRUE(hist::upload_csv(path, "Campus Norte / Lab 3", "Ana Maria", "Exp A_20260903_141129.csv"));

    const std::string idx = *cripto::indice_cego("Ana Maria");
    // The object path is slug, blind index, remote name. In the slug the space, the slash and the
    // space of "Norte / Lab" each become one underscore, hence three in a row; the remote name
    // keeps its own space.
    const std::string caminho = "campus_norte___lab_3/" + idx + "/Exp A_20260903_141129.csv";
    const auto objeto = backend_.objeto("dados-sessao", caminho);
    ASSERT_TRUE(objeto.has_value());
    EXPECT_TRUE(cripto::eh_cifrado(*objeto));
    EXPECT_EQ(cripto::descriptografar(*objeto), CSV);
    const auto up = backend_.pedidos_em("/storage/v1/object/dados-sessao/" + caminho);
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0].cabecalho("x-upsert"), "true");
    EXPECT_EQ(up[0].cabecalho("apikey"), "chave-publica");
    EXPECT_EQ(up[0].cabecalho("Authorization"), "Bearer chave-publica");
    // The name is searched both as typed and with its space percent-encoded, the form it would
    // take in a URL; one search would miss the other form.
    EXPECT_FALSE(backend_.algum_pedido_contem("Ana Maria"));
    EXPECT_FALSE(backend_.algum_pedido_contem("Ana%20Maria"));

    // Listing with the experiment prefix, then the download into a folder.
    backend_.por_objeto("dados-sessao", "campus_norte___lab_3/" + idx + "/Exp2_20260903_141129.csv", "x");
    // Two neighbours test the prefix: Exp2_ shares just three letters with "Exp A_", and this one
    // differs in the case of its E. Neither may match, so the filtered listing has one entry and
    // the unfiltered one three.
    backend_.por_objeto("dados-sessao", "campus_norte___lab_3/" + idx + "/exp A_20260903_141129.csv", "x");
    const auto lista = hist::listar_csvs("Campus Norte / Lab 3", "Ana Maria", "Exp A_");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0]["name"], "Exp A_20260903_141129.csv");
    EXPECT_EQ(hist::listar_csvs("Campus Norte / Lab 3", "Ana Maria").size(), 3u);

    // The local name puts the participant in place of the experiment and keeps the date and time:
    // "Exp A" gives way to "Ana_Maria".
    const std::string nome_local = hist::nome_local_do_csv("Ana Maria", lista[0]["name"]);
    EXPECT_EQ(nome_local, "Ana_Maria_20260903_141129.csv");
    // The test never creates "sub", so the download has to make the missing parent folder itself.
    const fs::path destino = vt_teste::nova_pasta("baixados") / "sub" / nome_local;
    ASSERT_TRUE(hist::download_csv("Campus Norte / Lab 3", "Ana Maria", lista[0]["name"], destino.string()));
    EXPECT_EQ(vt_res::ler(destino), CSV);
}

TEST_F(Nuvem, SemK1NadaSaiNemEntra)
{
    const std::string path = csv("a.csv", CSV);
    EXPECT_FALSE(hist::upload_csv(path, "", "Ana", "Exp_20260903_141129.csv"));
    EXPECT_FALSE(hist::upload_csv("/nao/existe.csv", "", "Ana", "Exp_20260903_141129.csv"));
    EXPECT_TRUE(hist::listar_csvs("", "Ana").empty());
    EXPECT_FALSE(hist::download_csv("", "Ana", "Exp_20260903_141129.csv", (pasta_ / "b.csv").string()));
    // False and empty results could also come from failed requests; the empty record shows that
    // the four calls above stopped before the network.
    EXPECT_TRUE(backend_.pedidos().empty());
    // An empty name has no blind index either, with K1.
    com_k1();
    // The key is set and the local file exists, so this refusal comes from the empty participant
    // name.
    EXPECT_FALSE(hist::upload_csv(path, "", "", "Exp_20260903_141129.csv"));
    EXPECT_TRUE(backend_.pedidos().empty());
}

TEST_F(Nuvem, ListagemPercorreTodasAsPaginas)
{
    com_k1();
    const std::string pasta = "sem_inst/" + *cripto::indice_cego("Bia");
    // Counting from 10000 keeps the numbers five digits long (10000 to 11202), so the names sort
    // as text in the order of the numbers.
    for (int i = 0; i < 1203; ++i)
        backend_.por_objeto("dados-sessao", pasta + "/Exp_" + std::to_string(10000 + i) + ".csv", "x");
    // An object in another folder of the same institution; counting it would give 1204.
    backend_.por_objeto("dados-sessao", "sem_inst/outro/Exp_1.csv", "x");
    EXPECT_EQ(hist::listar_csvs("", "Bia").size(), 1203u);
    EXPECT_EQ(backend_.contar("/storage/v1/object/list/dados-sessao"), 3u);

    backend_.falhar("/storage/v1/object/list/", vt_teste::Falha::lixo);
    // A listing whose answer cannot be used gives an empty list, so an empty list does not prove
    // that the folder is empty.
    EXPECT_TRUE(hist::listar_csvs("", "Bia").empty());
}

TEST_F(Nuvem, DownloadSoGravaOQueAbreEPareceUmCsvDeSessao)
{
    com_k1();
    const std::string pasta = "sem_inst/" + *cripto::indice_cego("Ana");
    // `aceito` is both the expected return value and whether the file may exist afterwards; a null
    // `log` skips the log check. A plain object passes if it looks like a session CSV, and in
    // meio.csv the known heading is on the second line. An object sealed twice opens once and is
    // refused because its content is still sealed. The log tells "recusado", opened but not a
    // session CSV, from "falhou", not opened.
    struct Caso {
        const char* nome;
        std::string objeto;
        bool aceito;
        const char* log;
    } casos[] = {
        {"selado.csv", cripto::criptografar(CSV), true, nullptr},
        {"plano.csv", "Titulo,Exp\n1,2\n", true, nullptr},
        {"meio.csv", cripto::criptografar("x,y\nTempo_em_segundos,Fase\n"), true, nullptr},
        {"erro.csv", cripto::criptografar("{\"error\": \"nope\"}"), false, "inicio=7b226572726f7222)"},
        {"duplo.csv", cripto::criptografar(cripto::criptografar(CSV)), false, "download recusado"},
        {"binario.csv", cripto::criptografar("\xff\xfe\x00\x01"), false, "download recusado"},
        {"outra_chave.csv", cripto::criptografar_com(std::string(32, '\x09'), CSV), false,
         "download falhou: nao decifrou (arq=outra_chave.csv, bytes="},
    };
    for (const auto& c : casos) {
        backend_.por_objeto("dados-sessao", pasta + "/" + c.nome, c.objeto);
        const fs::path destino = pasta_ / "baixa" / c.nome;
        EXPECT_EQ(hist::download_csv("", "Ana", c.nome, destino.string()), c.aceito) << c.nome;
        // A refused download must leave no file at all, not an empty or partial one.
        EXPECT_EQ(fs::exists(destino), c.aceito) << c.nome;
        if (c.log) {
            EXPECT_NE(vt_res::log_atual().find(c.log), std::string::npos) << c.nome;
        }
    }
    EXPECT_FALSE(hist::download_csv("", "Ana", "nao_ha.csv", (pasta_ / "baixa" / "x.csv").string()));
    EXPECT_NE(vt_res::log_atual().find("download falhou (arq=nao_ha.csv): "), std::string::npos);
    // A name from the server that steps out of the participant's folder is not fetched.
    EXPECT_FALSE(hist::download_csv("", "Ana", "../../outro/x.csv", (pasta_ / "baixa" / "y.csv").string()));
    EXPECT_EQ(backend_.contar("/storage/v1/object/dados-sessao/sem_inst/outro/x.csv"), 0u);
}

// A download the storage does not answer with the object itself fails: the
// file already at the destination stays as it was, and the log says why in
// the same words for every kind of answer.
TEST_F(Nuvem, DownloadSemOObjetoDeixaODestinoComoEstava)
{
    com_k1();
    const std::string pasta = "sem_inst/" + *cripto::indice_cego("Ana");
    const std::string objetos = "/storage/v1/object/dados-sessao/" + pasta + "/";
    backend_.por_objeto("dados-sessao", pasta + "/bom.csv", cripto::criptografar(CSV));
    // A redirect, even to an object of the same folder, is not followed.
    backend_.rota("GET", objetos + "desviado.csv", [](const vt_teste::PedidoGravado&) {
        vt_teste::RespostaFalsa r = vt_teste::RespostaFalsa::texto("movido", 302);
        r.cabecalhos["Location"] = "bom.csv";
        return r;
    });
    backend_.falhar(objetos + "quebrado.csv", vt_teste::Falha::erro_http, 500);
    backend_.falhar(objetos + "mudo.csv", vt_teste::Falha::sem_resposta);
    // The three HTTP texts end in a line break, so nothing may follow the status code in the log.
    // The URLError text stops before the reason, which depends on the transport.
    struct Caso {
        const char* nome;
        const char* log;
    } casos[] = {
        {"desviado.csv", "download falhou (arq=desviado.csv): HTTPError: HTTP Error 302\n"},
        {"quebrado.csv", "download falhou (arq=quebrado.csv): HTTPError: HTTP Error 500\n"},
        {"nao_ha.csv", "download falhou (arq=nao_ha.csv): HTTPError: HTTP Error 404\n"},
        {"mudo.csv", "download falhou (arq=mudo.csv): URLError: "},
    };
    for (const auto& c : casos) {
        const fs::path destino = pasta_ / "baixa" / c.nome;
        // The old content shows when the file is written: a download that opened its destination
        // before having the object would leave it empty.
        vt_res::escrever(destino, "antigo");
        EXPECT_FALSE(hist::download_csv("", "Ana", c.nome, destino.string())) << c.nome;
        EXPECT_EQ(vt_res::ler(destino), "antigo") << c.nome;
        EXPECT_NE(vt_res::log_atual().find(c.log), std::string::npos) << c.nome << "\n" << vt_res::log_atual();
    }
    // This count has to come before the direct download below, which does request bom.csv.
    EXPECT_EQ(backend_.contar(objetos + "bom.csv"), 0u);
    // The same object asked for directly comes whole.
    const fs::path bom = pasta_ / "baixa" / "bom.csv";
    ASSERT_TRUE(hist::download_csv("", "Ana", "bom.csv", bom.string()));
    EXPECT_EQ(vt_res::ler(bom), CSV);
}

TEST(ArmazenamentoNomes, SlugENomeLocal)
{
    EXPECT_EQ(hist::_slug(""), "sem_inst");
    EXPECT_EQ(hist::_slug("Campus Norte / Lab 3"), "campus_norte___lab_3");
    EXPECT_EQ(hist::_slug("CAMPUS NORTE / LAB 3"), "campus_norte___lab_3");
    EXPECT_EQ(hist::_slug("  S\u00e3o-Jo\u00e3o_1 "), "s_o-jo_o_1");

    // The participant's name is used only with a real date and time and a lower-case .csv: month
    // 13, day 32, hour 24, second 60 or .CSV keep the remote name, as does a blank participant.
    // Slashes, backslashes and colons become underscores, and ".." and the empty name turn into
    // "_.." and "_", so the result is a plain file name.
    struct Caso {
        const char* sujeito;
        const char* remoto;
        const char* local;
    } casos[] = {
        {"Ana Maria", "Exp_20260903_141129.csv", "Ana_Maria_20260903_141129.csv"},
        {"a/b:c", "Exp_20260903_141129.csv", "a_b_c_20260903_141129.csv"},
        {"Ana", "Exp_20260903.csv", "Exp_20260903.csv"},
        {"Ana", "Exp_20260903_141129.CSV", "Exp_20260903_141129.CSV"},
        {"Ana", "Exp_20261303_141129.csv", "Exp_20261303_141129.csv"},
        {"Ana", "Exp_20260932_141129.csv", "Exp_20260932_141129.csv"},
        {"Ana", "Exp_20260903_241129.csv", "Exp_20260903_241129.csv"},
        {"Ana", "Exp_20260903_141160.csv", "Exp_20260903_141160.csv"},
        {"   ", "Exp_20260903_141129.csv", "Exp_20260903_141129.csv"},
        {"", "a/b\\c.csv", "a_b_c.csv"},
        {"", "..", "_.."},
        {"", "", "_"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(hist::nome_local_do_csv(c.sujeito, c.remoto), c.local) << c.sujeito << " " << c.remoto;
}

}  // namespace
