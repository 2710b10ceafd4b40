// The installer download against a local HTTPS stand-in for the download
// sites: address order, names, progress texts, cancel and the folder.
#include <atomic>
#include <condition_variable>
#include <thread>

#include "base/_base.h"
#include "apoio.h"
#include "atualizacao/assinatura_imagem.h"
#include "suporte/pasta_temporaria.h"

namespace ins = veltramond::atualizacao::instalador;
namespace base = veltramond::base;
using namespace vt_atu;

namespace {

TEST(UrlsENome, Tabela)
{
    ins::_definir_base_downloads_para_testes("https://site/downloads/");
    const std::string f1 = "https://site/downloads/Instalador_Veltramond_v2.2.0.exe";
    const std::string f2 = "https://site/downloads/Veltramond_latest_windows.exe";
    struct Caso {
        std::string url, nome;
    };
    for (const auto& c : std::vector<Caso>{{"", "Veltramond_update.exe"},
                                           {"https://r/v2.2.0/Inst_v2.2.0.exe?t=1", "Inst_v2.2.0.exe"},
                                           {"https://r/Inst.exe?volta=a/b.exe", "b.exe"},
                                           {"https://r/pasta/", "Veltramond_update.exe"},
                                           {"https://r/?x=1", "Veltramond_update.exe"},
                                           {"https://r/a\\b.exe", "Veltramond_update.exe"},
                                           {"https://r/C:b.exe", "Veltramond_update.exe"},
                                           {"http://r/I.exe", "I.exe"}}) {
        const auto [urls, nome] = ins::urls_e_nome("2.2.0", c.url);
        std::vector<std::string> esperado;
        if (!c.url.empty()) esperado.push_back(c.url);
#ifdef _WIN32
        esperado.push_back(f1);
        esperado.push_back(f2);
#else
        // Here the update is the image at the given address: the Windows
        // installers are never asked for.
        (void)f1;
        (void)f2;
#endif
        EXPECT_EQ(urls, esperado) << c.url;
        EXPECT_EQ(nome, c.nome) << c.url;
    }
    ins::_definir_base_downloads_para_testes("");
}

TEST(TextoProgresso, Tabela)
{
    const long long MiB = 1048576;
    struct Caso {
        long long recebidos, anunciado;
        std::string texto;
        std::optional<double> fracao;
    };
    for (const auto& c : std::vector<Caso>{{MiB * 5 / 2, 10 * MiB, "25%  (2.5/10.0 MB)", 0.25},
                                           {3 * MiB, 0, "3.0 MB", std::nullopt},
                                           {11 * MiB, 10 * MiB, "100%  (11.0/10.0 MB)", 1.0},
                                           {0, 10, "0%  (0.0/0.0 MB)", 0.0}}) {
        const auto [texto, fracao] = ins::texto_progresso(c.recebidos, c.anunciado);
        EXPECT_EQ(texto, c.texto);
        EXPECT_EQ(fracao, c.fracao) << c.texto;
    }
}

std::string instalador(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 23);
    return s;
}

#ifndef _WIN32
// Base64 of 32 zero bytes: the shape of a public key.
const std::string CHAVE_QUALQUER = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
#endif

class Baixar : public ::testing::Test {
protected:
    Baixar()
    {
#ifndef _WIN32
        // Any well-formed key: these tests are about the transfer, which a
        // machine without a publisher key never starts.
        ins::_definir_chave_publica_para_testes(CHAVE_QUALQUER);
#endif
        srv.s().Get(R"(/(\w+)/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard t(m);
                pedidos.push_back(req.path);
            }
            ua = req.get_header_value("User-Agent");
            const std::string modo = req.matches[1];
            if (modo == "erro") {
                res.status = 404;
                res.set_content("nao ha", "text/plain");
            } else if (modo == "ok") {
                res.set_content(corpo, "application/octet-stream");
            } else if (modo == "assinado") {
                const std::string caminho = req.matches[2];
                const bool sig = caminho.size() > 4 && caminho.substr(caminho.size() - 4) == ".sig";
                res.set_content(sig ? std::string(64, 'S') : corpo, "application/octet-stream");
            } else if (modo == "redir") {
                res.set_redirect("/ok/destino.exe");
            } else if (modo == "lento") {
                // First block at once, the rest once the test lets it go.
                res.set_chunked_content_provider("application/octet-stream", [this](size_t enviados,
                                                                                    httplib::DataSink& s) {
                    if (enviados == 0) return s.write(corpo.data(), 65536);
                    std::unique_lock t(m_lento);
                    cv_lento.wait_for(t, std::chrono::seconds(20), [this] { return liberar; });
                    s.write(corpo.data() + 65536, corpo.size() - 65536);
                    s.done();
                    return true;
                });
            } else if (modo == "semtamanho") {
                res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& s) {
                    s.write(corpo.data(), corpo.size());
                    s.done();
                    return true;
                });
            }
        });
        ins::_definir_base_downloads_para_testes(srv.url("/erro/"));
        std::error_code ec;
        fs::remove_all(base::PASTA_DADOS() / "updates", ec);
    }
    ~Baixar() override
    {
        soltar();
        ins::_definir_base_downloads_para_testes("");
#ifndef _WIN32
        ins::_definir_chave_publica_para_testes({});
#endif
    }
    void soltar()
    {
        std::lock_guard t(m_lento);
        liberar = true;
        cv_lento.notify_all();
    }

    struct Fim {
        std::string tipo, valor;
    };
    // Runs one download to its end (or to the thread's end when no callback comes).
    Fim rodar(const std::string& url, ins::Cancelado cancelado = {}, bool espera_callback = true)
    {
        Caixa<Fim> fim;
        auto rodando = ins::baixar(
            "2.2.0", url,
            [this](const std::string& texto, std::optional<double> fr) {
                std::lock_guard t(m);
                progresso.push_back({texto, fr});
            },
            [&](const std::string& c) {
                fim.por({"done", c});
            },
            [&](const std::string& e) {
                fim.por({"erro", e});
            },
            std::move(cancelado));
        if (!espera_callback) {
            for (int i = 0; rodando->load() && i < 3'000'000; ++i) std::this_thread::yield();
            EXPECT_FALSE(rodando->load());
            return {"", ""};
        }
        EXPECT_TRUE(fim.esperar(1));
        return fim.itens().at(0);
    }

    Captura cap;
    Servidor srv;
    std::mutex m;
    std::vector<std::string> pedidos;
    std::vector<std::pair<std::string, std::optional<double>>> progresso;
    std::string ua;
    std::string corpo = instalador(300 * 1024);
    fs::path pasta = base::PASTA_DADOS() / "updates";
    std::mutex m_lento;
    std::condition_variable cv_lento;
    bool liberar = false;
};

#ifdef _WIN32
TEST_F(Baixar, PrimeiroEnderecoFalhaOSeguinteEntregaComONomeDoPrimeiro)
{
    ins::_definir_base_downloads_para_testes(srv.url("/ok/"));
    escrever(pasta / "antigo.exe", "velho");
    const auto r = rodar(srv.url("/erro/Inst_v2.2.0.exe?token=1"));
    EXPECT_EQ(r.tipo, "done");
    EXPECT_EQ(r.valor, (pasta / "Inst_v2.2.0.exe").string());
    EXPECT_TRUE(ler(pasta / "Inst_v2.2.0.exe") == corpo);
    EXPECT_FALSE(fs::exists(pasta / "antigo.exe")) << "a new download empties the folder";
    EXPECT_FALSE(fs::exists(pasta / "Inst_v2.2.0.exe.part"));
    EXPECT_EQ(pedidos, (std::vector<std::string>{"/erro/Inst_v2.2.0.exe", "/ok/Instalador_Veltramond_v2.2.0.exe"}));
    EXPECT_EQ(ua, "Veltramond-Updater/1.0");
}
#else
// Only the image and its signature are asked for: a failing image address
// falls back to nothing else.
TEST_F(Baixar, SoAImagemESuaAssinaturaSemOutrosEnderecos)
{
    ins::_definir_base_downloads_para_testes(srv.url("/ok/"));
    escrever(pasta / "antigo.AppImage", "velho");
    auto r = rodar(srv.url("/erro/V.AppImage"));
    EXPECT_EQ(r.tipo, "erro");
    EXPECT_EQ(pedidos, (std::vector<std::string>{"/erro/V.AppImage"}));
    EXPECT_FALSE(fs::exists(pasta / "V.AppImage"));

    pedidos.clear();
    r = rodar(srv.url("/assinado/V.AppImage?token=1"));
    EXPECT_EQ(r.tipo, "done");
    EXPECT_EQ(r.valor, (pasta / "V.AppImage").string());
    EXPECT_TRUE(ler(pasta / "V.AppImage") == corpo);
    EXPECT_FALSE(fs::exists(pasta / "antigo.AppImage")) << "a new download empties the folder";
    EXPECT_FALSE(fs::exists(pasta / "V.AppImage.part"));
    EXPECT_EQ(pedidos, (std::vector<std::string>{"/assinado/V.AppImage", "/assinado/V.AppImage.sig"}));
    EXPECT_EQ(ua, "Veltramond-Updater/1.0");
    ASSERT_FALSE(progresso.empty());
    EXPECT_EQ(progresso.back().first, "100%  (0.3/0.3 MB)");
    EXPECT_EQ(progresso.back().second, 1.0);
    const auto linhas = cap.linhas.itens();
    ASSERT_GE(linhas.size(), 2u);
    EXPECT_EQ(linhas[0], "download iniciado \u2014 versao 2.2.0");
}

// A failed download has let go of its name by the time it says so: a retry
// started from the failure's own report is not refused as a download still
// running. The first download waits in its report until the retry has ended.
TEST_F(Baixar, NovaTentativaPedidaNoAvisoDeFalhaNaoEhRecusada)
{
    ins::_definir_base_downloads_para_testes(srv.url("/ok/"));
    Caixa<Fim> primeira, segunda;
    auto a = ins::baixar(
        "2.2.0", srv.url("/erro/V.AppImage"), [](const std::string&, std::optional<double>) {},
        [&](const std::string& c) {
            primeira.por({"done", c});
        },
        [&](const std::string& e) {
            auto b = ins::baixar(
                "2.2.0", srv.url("/assinado/V.AppImage"), [](const std::string&, std::optional<double>) {},
                [&](const std::string& c) {
                    segunda.por({"done", c});
                },
                [&](const std::string& e2) {
                    segunda.por({"erro", e2});
                });
            segunda.esperar(1);
            primeira.por({"erro", e});
        });
    ASSERT_TRUE(primeira.esperar(1));
    ASSERT_TRUE(segunda.esperar(1));
    EXPECT_EQ(primeira.itens().at(0).tipo, "erro");
    EXPECT_EQ(segunda.itens().at(0).tipo, "done") << segunda.itens().at(0).valor;
    EXPECT_TRUE(ler(pasta / "V.AppImage") == corpo);
    for (int i = 0; a->load() && i < 3'000'000; ++i) std::this_thread::yield();
}

// Without a publisher key no image could ever be accepted: nothing at all
// is downloaded, and the folder is left as it was.
TEST_F(Baixar, SemChavePublicaNadaEBaixado)
{
    for (const std::string chave : {"", "nao-e-base64!", "AAAA"}) {
        ins::_definir_chave_publica_para_testes(chave);
        escrever(pasta / "antigo.AppImage", "velho");
        const auto r = rodar(srv.url("/assinado/V.AppImage"));
        EXPECT_EQ(r.tipo, "erro") << chave;
        EXPECT_TRUE(pedidos.empty()) << chave;
        EXPECT_TRUE(progresso.empty()) << chave;
        EXPECT_FALSE(fs::exists(pasta / "V.AppImage")) << chave;
        EXPECT_TRUE(fs::exists(pasta / "antigo.AppImage")) << chave;
    }
}
#endif

#ifndef _WIN32
// The detached signature lands beside the image; an answer too large to be a
// signature is not kept.
TEST_F(Baixar, AssinaturaSalvaAoLadoDaImagem)
{
    auto r = rodar(srv.url("/assinado/V.AppImage"));
    EXPECT_EQ(r.tipo, "done");
    EXPECT_TRUE(ler(pasta / "V.AppImage") == corpo);
    EXPECT_EQ(ler(pasta / "V.AppImage.sig"), std::string(64, 'S'));

    progresso.clear();
    r = rodar(srv.url("/ok/V.AppImage"));
    EXPECT_EQ(r.tipo, "done");
    EXPECT_TRUE(ler(pasta / "V.AppImage") == corpo);
    EXPECT_FALSE(fs::exists(pasta / "V.AppImage.sig"));
}
#endif

TEST_F(Baixar, RedirecionamentoESemTamanhoAnunciado)
{
    auto r = rodar(srv.url("/redir/I.exe"));
    EXPECT_EQ(r.tipo, "done");
    EXPECT_TRUE(ler(pasta / "I.exe") == corpo);

    progresso.clear();
    r = rodar(srv.url("/semtamanho/I.exe"));
    EXPECT_EQ(r.tipo, "done");
    EXPECT_TRUE(ler(pasta / "I.exe") == corpo);
    ASSERT_FALSE(progresso.empty());
    EXPECT_EQ(progresso.back().first, "0.3 MB");
    EXPECT_FALSE(progresso.back().second);
}

TEST_F(Baixar, EnderecoSemHttpsNaoEPedidoETodosFalham)
{
    const auto r = rodar("http://127.0.0.1:1/ok/I.exe");
    EXPECT_EQ(r.tipo, "erro");
#ifdef _WIN32
    EXPECT_EQ(r.valor, "HTTP Error 404");
    EXPECT_EQ(pedidos, (std::vector<std::string>{"/erro/Instalador_Veltramond_v2.2.0.exe",
                                                 "/erro/Veltramond_latest_windows.exe"}));
#else
    // The refusal is the answer: no other address is tried after it.
    EXPECT_EQ(r.valor, "endereco nao usa https: http://127.0.0.1:1/ok/I.exe");
    EXPECT_TRUE(pedidos.empty());
#endif
    EXPECT_FALSE(fs::exists(pasta / "I.exe"));
}

TEST_F(Baixar, CancelarDuranteATransferencia)
{
    corpo = instalador(4 * 1024 * 1024);
    std::atomic<bool> cancelar{false};
    std::atomic<int> blocos{0};
    Caixa<Fim> fim;
    ins::baixar(
        "2.2.0", srv.url("/ok/I.exe"),
        [&](const std::string&, std::optional<double>) {
            if (++blocos == 2) cancelar = true;
        },
        [&](const std::string& c) {
            fim.por({"done", c});
        },
        [&](const std::string& e) {
            fim.por({"erro", e});
        },
        [&] { return cancelar.load(); });
    ASSERT_TRUE(fim.esperar(1));
    EXPECT_EQ(fim.itens()[0].tipo, "erro");
    EXPECT_EQ(fim.itens()[0].valor, "cancelado");
    EXPECT_EQ(blocos.load(), 2);
    ASSERT_FALSE(cap.linhas.itens().empty());
    EXPECT_EQ(cap.linhas.itens().back(), "download cancelado pelo usuario");
    EXPECT_FALSE(fs::exists(pasta / "I.exe")) << "an unfinished file never gets the installer's name";
    EXPECT_GT(fs::file_size(pasta / "I.exe.part"), 0u);
}

TEST_F(Baixar, CancelarAntesDoPrimeiroEnderecoNaoPedeNada)
{
    rodar(
        srv.url("/ok/I.exe"), [] { return true; }, false);
    EXPECT_TRUE(pedidos.empty());
    EXPECT_TRUE(progresso.empty());

    // A cancel function that throws counts as "go on".
    const auto r = rodar(srv.url("/ok/I.exe"), []() -> bool { throw std::runtime_error("x"); });
    EXPECT_EQ(r.tipo, "done");
}

TEST_F(Baixar, UmDownloadPorDestinoENenhumEsvaziaAPastaDeOutro)
{
    Caixa<Fim> primeiro;
    Caixa<int> bloco;
    ins::baixar(
        "2.2.0", srv.url("/lento/Mesmo.exe"), [&](const std::string&, std::optional<double>) { bloco.por(1); },
        [&](const std::string& c) {
            primeiro.por({"done", c});
        },
        [&](const std::string& e) {
            primeiro.por({"erro", e});
        });
    ASSERT_TRUE(bloco.esperar(1));

    // The same destination while the first one writes it: refused.
    auto r = rodar(srv.url("/ok/Mesmo.exe"));
    EXPECT_EQ(r.tipo, "erro");
    EXPECT_NE(r.valor.find("em andamento"), std::string::npos) << r.valor;
    // Another destination goes ahead without emptying the folder.
    r = rodar(srv.url("/ok/Outro.exe"));
    EXPECT_EQ(r.tipo, "done");
    EXPECT_TRUE(fs::exists(pasta / "Mesmo.exe.part"));

    soltar();
    ASSERT_TRUE(primeiro.esperar(1));
    EXPECT_EQ(primeiro.itens()[0].tipo, "done") << primeiro.itens()[0].valor;
    EXPECT_TRUE(ler(pasta / "Mesmo.exe") == corpo);
    EXPECT_TRUE(ler(pasta / "Outro.exe") == corpo);
    // With no download left, the next one empties the folder again.
    r = rodar(srv.url("/ok/Mesmo.exe"));
    EXPECT_EQ(r.tipo, "done");
    EXPECT_FALSE(fs::exists(pasta / "Outro.exe"));
}

TEST_F(Baixar, PastaIndisponivelUsaATemporaria)
{
    const fs::path tmp = vt_teste::nova_pasta("temp");
    ins::_definir_pasta_temp_para_testes(tmp);
    std::error_code ec;
    fs::remove_all(pasta, ec);
    escrever(pasta, "um arquivo no lugar da pasta");
    EXPECT_EQ(ins::pasta_download(), tmp);
    ASSERT_EQ(cap.linhas.itens().size(), 1u);
    EXPECT_EQ(cap.linhas.itens()[0].rfind(base::PASTA_DADOS().string() + "\\updates indisponivel (", 0), 0u);
    EXPECT_NE(cap.linhas.itens()[0].find(") \u2014 usando %TEMP%"), std::string::npos);
    fs::remove(pasta);
    ins::_definir_pasta_temp_para_testes({});
}

}  // namespace
