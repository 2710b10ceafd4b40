// One table over the stores: a file holding something the store cannot use
// (damaged bytes, items that are not records, a key of the wrong length) is
// set aside as "<file>.corrompido-..." with its bytes intact before the
// store's next write replaces it, and the store goes on working.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "atualizacao/pacotes.h"
#include "dados/email_csv.h"
#include "dados/fila_historico.h"
#include "dados/fila_upload.h"
#include "dados/gerenciador.h"
#include "base/config_store.h"
#include "base/de_lado.h"
#include "dados/gerenciador_senhas.h"
#include "base/pastas_escritas.h"
#include "cripto/cripto.h"
#include "instituicao/chave_k1.h"
#include "dados/nomes_participante.h"
#include "telas/experimentos/tela_experimentos.h"
#include "experimentos_tela/tela_experimentos_teste.h"

namespace {

namespace fs = std::filesystem;
namespace ger = veltramond::dados::gerenciador;
namespace cr = veltramond::cripto;
namespace nomes = veltramond::dados::nomes_participante;
using json = nlohmann::ordered_json;

std::string ler(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void escrever(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The files set aside beside `arquivo`, as their bytes.
std::vector<std::string> postos_de_lado(const fs::path& arquivo)
{
    std::vector<std::string> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(arquivo.parent_path(), ec))
        if (e.path().filename().string().rfind(arquivo.filename().string() + ".corrompido-", 0) == 0)
            r.push_back(ler(e.path()));
    return r;
}

void apagar_postos_de_lado(const fs::path& arquivo)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(arquivo.parent_path(), ec))
        if (e.path().filename().string().rfind(arquivo.filename().string() + ".corrompido-", 0) == 0)
            fs::remove(e.path());
}

const std::string K1_NOVA(32, 'N');

struct Caso {
    std::string nome;
    std::function<fs::path()> arquivo;
    std::string conteudo;
    // The store's next write, and what its file must show afterwards.
    std::function<void()> gravar;
    std::function<bool(const std::string& depois)> depois_ok;
    // False for a store that keeps what it cannot use in the file itself:
    // nothing is set aside, and `depois_ok` checks that it is still there.
    bool posto_de_lado = true;
    // The same write, answering what the store tells its caller: true when
    // it says the new content was kept (unset: the store tells nothing).
    std::function<bool()> relatado;
};

template <typename F>
std::function<bool()> sem_excecao(F f)
{
    return [f] {
        try {
            return f();
        } catch (...) {
            return false;
        }
    };
}

std::string chave_com_fim_de_linha() { return std::string(32, 'K') + "\n"; }

std::vector<Caso> casos()
{
    auto tem = [](const std::string& trecho) {
        return [trecho](const std::string& d) { return d.find(trecho) != std::string::npos; };
    };
    const json hist = {{"p_machine_id", "m"}, {"p_iniciado_em", "2026-12-18T10:00:00"}};
    return {
        {"ids conhecidos ilegiveis", [] { return veltramond::base::PASTA_LOCAL() / "exp_conhecidos_aula.json"; },
         "[\"a\", \"b\"",
         [] { veltramond::telas::experimentos::TelaExperimentosTeste::salvar_ids_conhecidos("aula", {"x"}); },
         [](const std::string& d) { return d == "[\"x\"]"; }},
        {"ids conhecidos com nao-textos", [] { return veltramond::base::PASTA_LOCAL() / "exp_conhecidos_aula.json"; },
         "[\"a\", {\"id\": \"b\"}]",
         [] { veltramond::telas::experimentos::TelaExperimentosTeste::salvar_ids_conhecidos("aula", {"x"}); },
         [](const std::string& d) { return d == "[\"x\"]"; }},
        {"chave K1 com fim de linha (codigo digitado)", cr::_caminho_k1, chave_com_fim_de_linha(),
         [] { ASSERT_TRUE(cr::salvar_k1_guardando_anterior(K1_NOVA, nullptr)); },
         [](const std::string& d) { return d == K1_NOVA; }, true,
         sem_excecao([] { return cr::salvar_k1_guardando_anterior(K1_NOVA, nullptr); })},
        {"chave K1 curta (matricula)", cr::_caminho_k1, "curta", [] { ASSERT_TRUE(cr::salvar_k1(K1_NOVA)); },
         [](const std::string& d) { return d == K1_NOVA; }, true, sem_excecao([] { return cr::salvar_k1(K1_NOVA); })},
        {"chave de matricula com 33 bytes", veltramond::instituicao::cripto::_caminho_priv_matricula,
         std::string(33, 'M'), [] { ASSERT_TRUE(veltramond::instituicao::cripto::_par_matricula().has_value()); },
         [](const std::string& d) { return d.size() == 32; }, true,
         sem_excecao([] { return veltramond::instituicao::cripto::_par_matricula().has_value(); })},
        {"experimentos ilegiveis", [] { return ger::_caminho("aula"); }, "[{\"id\": \"a\", \"nome\"",
         [] { ger::criar("aula", "B"); },
         [](const std::string& d) { return json::parse(d).size() == 1 && json::parse(d)[0]["nome"] == "B"; }, true,
         sem_excecao([] {
             ger::criar("aula", "B");
             return true;
         })},
        {"experimentos com itens que nao sao registros", [] { return ger::_caminho("aula"); },
         "[{\"id\": \"a\", \"nome\": \"A\"}, 5, \"x\", [1]]", [] { ger::criar("aula", "B"); },
         [](const std::string& d) {
             const json l = json::parse(d);
             return l.size() == 5 && l[1] == 5 && l[2] == "x" && l[3] == json::array({1}) && l[4]["nome"] == "B";
         },
         false},
        {"lixeira com itens que nao sao registros", [] { return ger::_caminho("aula", true); },
         "[{\"id\": \"a\", \"nome\": \"A\"}, null]", [] { ger::excluir_permanente("aula", "a"); },
         [](const std::string& d) { return json::parse(d) == json::array({nullptr}); }, false},
        {"fila de upload com itens que nao sao registros", veltramond::dados::fila_upload::_path,
         "[{\"path_local\": \"/r/1.csv\"}, 7, \"x\"]",
         [] { veltramond::dados::fila_upload::enfileirar("/r/2.csv", "I", "S", "2.csv", "2026-12-18"); },
         [](const std::string& d) {
             return d.find("/r/1.csv") != std::string::npos && d.find("/r/2.csv") != std::string::npos;
         }},
        {"fila de historico com itens que nao sao registros", veltramond::dados::fila_historico::_path,
         "[{\"p_machine_id\": \"m\", \"p_iniciado_em\": \"2026-12-17T10:00:00\"}, [\"x\"]]",
         [hist] { veltramond::dados::fila_historico::enfileirar(hist); }, tem("2026-12-18T10:00:00")},
        {"registro de pacotes com cauda apos NUL", veltramond::atualizacao::pacotes::_INSTALADOS_PATH,
         std::string("{\"instalados\": {}}\0{\"7-v1\": {}}", 31),
         [] { veltramond::atualizacao::pacotes::_gravar_instalado("1-v1", json::object()); }, tem("1-v1"), true,
         sem_excecao([] {
             veltramond::atualizacao::pacotes::_gravar_instalado("1-v1", json::object());
             return true;
         })},
        {"pastas escritas ilegiveis", veltramond::base::pastas_escritas::_arquivo, "[\"/a\", 3]",
         [] { veltramond::base::pastas_escritas::lembrar("/tmp/nova"); }, tem("/tmp/nova")},
        {"nomes locais ilegiveis", nomes::_nomes_locais_path, "{\"aula\": [{\"nome\": \"Ana\"}], \"pesquisa\": [",
         [] { nomes::_registrar_nome_local("Lua", "aula", QDateTime(QDate(2026, 3, 5), QTime(10, 0))); },
         [](const std::string& d) { return json::parse(d).contains("aula") && d.find("Lua") != std::string::npos; }},
        {"nomes locais que nao sao um objeto", nomes::_nomes_locais_path, "[\"Ana\", \"Bia\"]",
         [] { nomes::_registrar_nome_local("Lua", "pesquisa", QDateTime(QDate(2026, 3, 5), QTime(10, 0))); },
         [](const std::string& d) { return json::parse(d).is_object() && d.find("Lua") != std::string::npos; }},
        {"configuracoes ilegiveis", veltramond::base::config_store::caminho_config,
         "{\"idioma\": \"pt\", \"pasta_csv\": ",
         [] {
             veltramond::base::config_store::atualizar({{"teste_danos", 1}});
         },
         [](const std::string& d) {
             return json::parse(d) == json{{"teste_danos", 1}};
         },
         true, sem_excecao([] {
             return veltramond::base::config_store::atualizar_ok({{"teste_danos", 1}});
         })},
        {"fila de upload ilegivel", veltramond::dados::fila_upload::_path, "[{\"path_local\": \"/r/1.csv\"",
         [] { veltramond::dados::fila_upload::enfileirar("/r/2.csv", "I", "S", "2.csv", "2026-12-18"); },
         [](const std::string& d) { return d.find("/r/2.csv") != std::string::npos; }},
        {"fila de historico ilegivel", veltramond::dados::fila_historico::_path, "[{\"p_machine_id\": ",
         [hist] { veltramond::dados::fila_historico::enfileirar(hist); }, tem("2026-12-18T10:00:00")},
        {"lixeira ilegivel", [] { return ger::_caminho("aula", true); }, "[{\"id\": \"t\", \"nome\": ",
         [] { ger::excluir("aula", ger::criar("aula", "Para a lixeira")["id"].get<std::string>()); },
         [](const std::string& d) { return d.find("Para a lixeira") != std::string::npos; }, true, sem_excecao([] {
             ger::excluir("aula", ger::criar("aula", "Para a lixeira")["id"].get<std::string>());
             return true;
         })},
        {"senhas ilegiveis", ger::caminho_senhas, "{\"professor\": \"pbkdf2:sha256:200000:ab",
         [] { ger::salvar_senha("tecnico", "nova-tec"); },
         [](const std::string& d) { return json::parse(d).size() == 1 && json::parse(d).contains("tecnico"); }, true,
         sem_excecao([] {
             ger::salvar_senha("tecnico", "nova-tec");
             return true;
         })},
        {"enderecos de e-mail ilegiveis", veltramond::dados::email_csv::_emails_path,
         "{\"Ana\": \"ana@escola.br\", \"Bia\": ",
         [] { veltramond::dados::email_csv::salvar_email("Lua", "lua@escola.br"); },
         [](const std::string& d) {
             return json::parse(d) == json{{"Lua", "lua@escola.br"}};
         }},
    };
}

// The store's file holding the case's damaged bytes, nothing set aside yet.
fs::path danificar(const Caso& c)
{
    const fs::path arquivo = c.arquivo();
    apagar_postos_de_lado(arquivo);
    escrever(arquivo, c.conteudo);
    return arquivo;
}

// The store's write while its damaged file cannot be set aside: neither
// done nor reported as done.
void gravar_sem_por_de_lado(const Caso& c, const fs::path& arquivo)
{
    ger::_reiniciar_para_testes();
    bool relatou = false;
    if (c.relatado)
        relatou = c.relatado();
    else
        c.gravar();
    EXPECT_FALSE(relatou) << "the caller was told the new content was kept";
    EXPECT_EQ(ler(arquivo), c.conteudo) << "the damaged file was written over";
}

TEST(Danos, ArquivoDanificadoEPostoDeLadoAntesDaProximaGravacao)
{
    for (const auto& c : casos()) {
        SCOPED_TRACE(c.nome);
        const fs::path arquivo = danificar(c);
        ger::_reiniciar_para_testes();
        c.gravar();
        const std::vector<std::string> esperado = c.posto_de_lado ? std::vector<std::string>{c.conteudo}
                                                                  : std::vector<std::string>{};
        EXPECT_EQ(postos_de_lado(arquivo), esperado) << "the damaged bytes were lost";
        EXPECT_TRUE(c.depois_ok(ler(arquivo))) << ler(arquivo);
        // Once sound, the store's own writes set nothing more aside.
        c.gravar();
        EXPECT_EQ(postos_de_lado(arquivo).size(), esperado.size());
    }
}

// A damaged file that cannot be set aside (the rename is refused) is not
// written over: its bytes stay as they were, and a store that answers its
// caller does not say the new content was kept.
TEST(Danos, ArquivoQueNaoPodeSerPostoDeLadoNaoESubstituido)
{
    for (const auto& c : casos()) {
        if (!c.posto_de_lado) continue;
        SCOPED_TRACE(c.nome);
        const fs::path arquivo = danificar(c);
        veltramond::base::de_lado::_simular_falha(true);
        gravar_sem_por_de_lado(c, arquivo);
        veltramond::base::de_lado::_simular_falha(false);
        EXPECT_TRUE(postos_de_lado(arquivo).empty());
        // Once the rename works again, the damaged file goes aside and the write goes through.
        ger::_reiniciar_para_testes();
        c.gravar();
        EXPECT_EQ(postos_de_lado(arquivo), std::vector<std::string>{c.conteudo});
        EXPECT_TRUE(c.depois_ok(ler(arquivo))) << ler(arquivo);
    }
}

// The same, with the set-aside refused by the file system itself (a folder
// already stands at the exact name the copy would get, under a clock the
// test holds): the real rename, or the copy's creation, fails. Once the name
// is free, the copy bears exactly that name: the file's, ".corrompido-", the
// seconds, a point, six digits of microseconds, "-" and the process id.
TEST(Danos, DeLadoRecusadoPeloSistemaDeArquivosNaoESubstituido)
{
    namespace dl = veltramond::base::de_lado;
    using std::chrono::microseconds;
    const std::chrono::system_clock::time_point instante{microseconds(1766000000000042)};
    dl::_definir_relogio_para_testes([instante] { return instante; });
    for (const auto& c : casos()) {
        if (!c.posto_de_lado) continue;
        SCOPED_TRACE(c.nome);
        const fs::path arquivo = danificar(c);
        const fs::path nome = arquivo.string() + ".corrompido-1766000000.000042-" + std::to_string(::getpid());
        ASSERT_EQ(dl::nome_de_lado(arquivo), nome);
        fs::create_directories(nome / "ocupado");
        gravar_sem_por_de_lado(c, arquivo);
        EXPECT_TRUE(fs::exists(nome / "ocupado"));
        fs::remove_all(nome);

        ger::_reiniciar_para_testes();
        c.gravar();
        EXPECT_EQ(ler(nome), c.conteudo) << "no copy under the exact name";
        EXPECT_EQ(postos_de_lado(arquivo), std::vector<std::string>{c.conteudo});
        EXPECT_TRUE(c.depois_ok(ler(arquivo))) << ler(arquivo);
        apagar_postos_de_lado(arquivo);
    }
    dl::_definir_relogio_para_testes(nullptr);
}

// A second set-aside at the same instant never replaces the first copy.
TEST(Danos, DeLadoNaoSubstituiUmaCopiaAnterior)
{
    namespace dl = veltramond::base::de_lado;
    const fs::path arquivo = veltramond::base::PASTA_LOCAL() / "de_lado_teste.json";
    apagar_postos_de_lado(arquivo);
    dl::_definir_relogio_para_testes([] { return std::chrono::system_clock::time_point{std::chrono::seconds(5)}; });
    escrever(arquivo, "primeiro");
    fs::path destino;
    ASSERT_TRUE(dl::por_de_lado(arquivo, &destino));
    EXPECT_EQ(destino.filename().string(), "de_lado_teste.json.corrompido-5.000000-" + std::to_string(::getpid()));
    escrever(arquivo, "segundo");
    EXPECT_FALSE(dl::por_de_lado(arquivo));
    EXPECT_FALSE(dl::copiar_de_lado(arquivo));
    dl::_definir_relogio_para_testes(nullptr);
    EXPECT_EQ(ler(destino), "primeiro");
    EXPECT_EQ(ler(arquivo), "segundo");
    apagar_postos_de_lado(arquivo);
    fs::remove(arquivo);
}

// The two small stores of the session's ending say in the log what they set aside.
TEST(Danos, NomesEEnderecosPostosDeLadoFicamNoLog)
{
    const fs::path log = veltramond::base::PASTA_LOG() / "veltramond.log";
    escrever(nomes::_nomes_locais_path(), "{\"aula\": [");
    nomes::_registrar_nome_local("Lua", "aula", QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    escrever(veltramond::dados::email_csv::_emails_path(), "{\"Ana\": ");
    veltramond::dados::email_csv::salvar_email("Lua", "lua@escola.br");
    veltramond::base::log_esvaziar();
    const std::string texto = ler(log);
    EXPECT_NE(texto.find("[NOMES] nomes_locais.json danificado posto de lado"), std::string::npos) << texto;
    EXPECT_NE(texto.find("[EMAIL] emails_sujeitos.json danificado posto de lado"), std::string::npos) << texto;
    EXPECT_EQ(veltramond::dados::email_csv::ler_email_salvo("Lua"), "lua@escola.br");
    apagar_postos_de_lado(nomes::_nomes_locais_path());
    apagar_postos_de_lado(veltramond::dados::email_csv::_emails_path());
}

// A key file set aside keeps the key's privacy: readable by its owner only.
TEST(Danos, ChavePostaDeLadoContinuaPrivada)
{
    const fs::path arquivo = cr::_caminho_k1();
    apagar_postos_de_lado(arquivo);
    escrever(arquivo, chave_com_fim_de_linha());
    fs::permissions(arquivo, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    ASSERT_TRUE(cr::salvar_k1(K1_NOVA));
    int n = 0;
    for (const auto& e : fs::directory_iterator(arquivo.parent_path()))
        if (e.path().filename().string().rfind("inst_key.bin.corrompido-", 0) == 0) {
            ++n;
            EXPECT_EQ(fs::status(e.path()).permissions() & (fs::perms::group_all | fs::perms::others_all),
                      fs::perms::none);
        }
    EXPECT_EQ(n, 1);
}

}  // namespace
