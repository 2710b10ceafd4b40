// The installer download dialog against local HTTPS stand-ins for the
// backend's settings row and the download sites.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include "../analisador_janela/servidor_tls.h"
#include "apoio_lancador.h"
#include "rede/supabase_config.h"
#include "suporte/pasta_temporaria.h"
#include "rede/http.h"
#include "base/i18n.h"
#include "base/io_atomico.h"
#include "telas/lancador/tela_analisador.h"
#include "telas/comum/utils.h"

namespace ta = veltramond::telas::lancador::tela_analisador;
namespace fs = std::filesystem;
namespace utils = veltramond::telas::comum::utils;
using veltramond::base::i18n::t;
using vt_app_teste::esperar_ate;
using vt_lancador_teste::janela;
using vt_lancador_teste::Vista;
namespace lt = vt_lancador_teste;

namespace {

constexpr size_t TAMANHO = 100 * 1024;

std::string instalador()
{
    std::string s(TAMANHO, '\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('A' + i % 23);
    s.replace(0, 2, "MZ");
    return s;
}

// Compared as a truth value: a failure should not print 100 KiB.
bool eh_o_instalador(const fs::path& p) { return vt_app_teste::ler_arquivo(p) == instalador(); }

std::vector<fs::path> conteudo(const fs::path& pasta)
{
    std::vector<fs::path> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta, ec)) r.push_back(e.path().filename());
    return r;
}

class Download : public ::testing::Test {
protected:
    struct Linha {
        std::string texto;
        int barra;
    };

    static void SetUpTestSuite()
    {
        veltramond::base::i18n::carregar("pt");
        veltramond::rede::http::_definir_ca_para_testes(va_teste::certificado_teste().cert.string());
    }
    static void TearDownTestSuite() { veltramond::rede::http::_definir_ca_para_testes({}); }

    void SetUp() override
    {
        app = janela();
        auto& s = tls.servidor;
        s.Get("/rest/v1/config_sistema", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> trava(mutex);
            chave_recebida = req.get_header_value("apikey");
            autorizacao = req.get_header_value("Authorization");
            res.status = status_cfg;
            res.set_content(resposta_cfg, "application/json");
        });
        s.Get("/instalador", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(instalador(), "application/octet-stream");
        });
        s.Get("/sem_tamanho", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                const std::string corpo = instalador();
                sink.write(corpo.data(), corpo.size() / 2);
                sink.write(corpo.data() + corpo.size() / 2, corpo.size() - corpo.size() / 2);
                sink.done();
                return true;
            });
        });
        s.Get("/falha", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        s.Get("/html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<!DOCTYPE html><html>" + std::string(TAMANHO, ' ') + "</html>", "text/html");
        });
        s.Get("/html_disfarcado", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("\n  <html>" + std::string(TAMANHO, ' ') + "</html>", "application/octet-stream");
        });
        s.Get("/pequeno", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("MZ pequeno", "application/octet-stream");
        });
        // Sends half, then waits for the test to let the rest go.
        s.Get("/segurar", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(TAMANHO, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         const std::string corpo = instalador();
                                         if (offset == 0) {
                                             sink.write(corpo.data(), TAMANHO / 2);
                                             std::lock_guard<std::mutex> trava(mutex);
                                             segurando = true;
                                             return true;
                                         }
                                         std::unique_lock<std::mutex> trava(mutex);
                                         cv.wait_for(trava, std::chrono::seconds(30), [this] { return liberado; });
                                         sink.write(corpo.data() + offset, TAMANHO - offset);
                                         return true;
                                     });
        });
        veltramond::rede::supabase_config::_definir_para_testes(tls.url(""), "chave-publica");
        utils::_responder_dialogos([this](const utils::PedidoDialogo& p) {
            mensagens.push_back(p.msg.toStdString());
            return std::string("ok");
        });
        Vista::ao_atualizar([this](const QString& linha, int barra) {
            historico.push_back({linha.toStdString(), barra});
        });
    }

    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> trava(mutex);
            liberado = true;
        }
        cv.notify_all();
        esperar_ate([] { return Vista::workers_ativos() == 0; }, std::chrono::seconds(30));
        utils::_responder_dialogos({});
        Vista::ao_atualizar({});
        veltramond::rede::supabase_config::_definir_para_testes({}, {});
    }

    void linha_cfg(const std::string& pri, const std::string& fall)
    {
        nlohmann::json j = nlohmann::json::array({nlohmann::json::object()});
        j[0]["analisador_url_download"] = pri;
        j[0]["analisador_url_fallback"] = fall;
        std::lock_guard<std::mutex> trava(mutex);
        resposta_cfg = j.dump();
    }

    // Presses the download button and waits until the worker has ended and
    // its posted steps have run.
    void baixar(ta::_DialogoDownload* dlg)
    {
        ASSERT_TRUE(vt_teste::premir(lt::botao(dlg)));
        ASSERT_TRUE(esperar_ate([] { return Vista::workers_ativos() == 0; }, std::chrono::seconds(60)));
        vt_app_teste::esvaziar_fila();
    }

    std::string url(const std::string& caminho) const { return caminho.empty() ? "" : tls.url(caminho); }

    va_teste::ServidorTls tls;
    vt_teste::AppTelasFalso* app = nullptr;
    std::mutex mutex;
    std::condition_variable cv;
    bool segurando = false;
    bool liberado = false;
    int status_cfg = 200;
    std::string resposta_cfg = "[]";
    std::string chave_recebida, autorizacao;
    std::vector<std::string> mensagens;
    std::vector<Linha> historico;
};

}  // namespace

TEST(DownloadPercentual, NuncaAcimaDe100ENadaSemTamanho)
{
    EXPECT_EQ(ta::percentual(50, 100), 50);
    EXPECT_EQ(ta::percentual(99999, 100000), 99);
    EXPECT_EQ(ta::percentual(100, 100), 100);
    EXPECT_EQ(ta::percentual(16384, 10000), 100);  // more than announced
    EXPECT_FALSE(ta::percentual(10, 0).has_value());
    EXPECT_FALSE(ta::percentual(10, -1).has_value());
}

TEST_F(Download, EnderecosDaLinhaDeConfiguracao)
{
    enum class Fim { salvo, sem_link, erro };
    struct Caso {
        const char* nome;
        std::string resposta;  // settings reply; empty = a row made of pri/fall
        const char* pri;
        const char* fall;
        Fim fim;
        std::string trecho_erro;
    };
    const std::string fora_https = "http://127.0.0.1:9/instalador";
    const Caso casos[] = {
        {"principal_vazio_usa_alternativo", "", "", "/instalador", Fim::salvo, ""},
        {"principal_falha_usa_alternativo", "", "/falha", "/instalador", Fim::salvo, ""},
        {"principal_falha_sem_alternativo", "", "/falha", "", Fim::erro,
         veltramond::rede::http::mensagem_falha(veltramond::rede::http::Falha::erro_servidor)},
        {"pagina_html_recusada", "", "/html", "", Fim::erro, t("analisador.erro_pagina_html")},
        {"html_sem_tipo_recusado", "", "/html_disfarcado", "", Fim::erro, t("analisador.erro_pagina_html")},
        {"arquivo_pequeno_recusado", "", "/pequeno", "", Fim::erro, "10 bytes"},
        {"http_simples_recusado", "", "", "", Fim::erro, t("analisador.erro_so_https")},
        {"lista_vazia", "[]", "", "", Fim::sem_link, ""},
        {"linha_sem_campos", "[{}]", "", "", Fim::sem_link, ""},
        {"campos_nulos", R"([{"analisador_url_download":null,"analisador_url_fallback":null}])", "", "", Fim::sem_link,
         ""},
        {"objeto_em_vez_de_lista", R"({"analisador_url_download":"x"})", "", "", Fim::sem_link, ""},
        {"nao_json", "isto nao", "", "", Fim::sem_link, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        historico.clear();
        mensagens.clear();
        if (!c.resposta.empty()) {
            std::lock_guard<std::mutex> trava(mutex);
            resposta_cfg = c.resposta;
        } else if (std::string(c.nome) == "http_simples_recusado") {
            linha_cfg(fora_https, "");
        } else {
            linha_cfg(url(c.pri), url(c.fall));
        }
        const fs::path pasta = vt_teste::nova_pasta("dl") / "resultados";
        const fs::path destino = pasta / ta::NOME_INSTALADOR;
        auto* dlg = new ta::_DialogoDownload(app, pasta.string());
        QPointer<ta::_DialogoDownload> ref(dlg);
        baixar(dlg);
        {
            std::lock_guard<std::mutex> trava(mutex);
            EXPECT_EQ(chave_recebida, "chave-publica");
            EXPECT_EQ(autorizacao, "Bearer chave-publica");
        }
        if (c.fim == Fim::salvo) {
            EXPECT_TRUE(eh_o_instalador(destino));
            EXPECT_EQ(conteudo(pasta), std::vector<fs::path>{ta::NOME_INSTALADOR});
            ASSERT_FALSE(historico.empty());
            EXPECT_EQ(historico.back().texto, "✓  Salvo em: " + destino.string());
            EXPECT_EQ(historico.back().barra, 100);
            EXPECT_EQ(mensagens.size(), 1u);
            EXPECT_TRUE(ref.isNull());
            continue;
        }
        ASSERT_FALSE(ref.isNull());
        const std::string linha = lt::linha(ref)->text().toStdString();
        if (c.fim == Fim::sem_link) {
            EXPECT_EQ(linha, t("analisador.erro_link_indisponivel"));
            EXPECT_FALSE(fs::exists(pasta)) << "no folder is created without an address";
        } else {
            EXPECT_EQ(linha.rfind("Erro: ", 0), 0u) << linha;
            EXPECT_NE(linha.find(c.trecho_erro), std::string::npos) << linha;
            EXPECT_TRUE(conteudo(pasta).empty()) << "no half file is left";
        }
        EXPECT_TRUE(lt::botao(ref)->isEnabled());
        EXPECT_EQ(lt::botao(ref)->text(), QString::fromStdString(t("analisador.baixar_btn")));
        EXPECT_TRUE(mensagens.empty());
        ASSERT_TRUE(vt_teste::premir(lt::cancelar(ref)));
        esperar_ate([&] { return ref.isNull(); }, std::chrono::seconds(5));
    }
}

TEST_F(Download, BackendNaoConfiguradoOuForaDeHttps)
{
    for (const std::string& base : {std::string(), "http://127.0.0.1:" + std::to_string(tls.porta)}) {
        veltramond::rede::supabase_config::_definir_para_testes(base, "chave-publica");
        linha_cfg(url("/instalador"), "");
        const fs::path pasta = vt_teste::nova_pasta("cfg") / "r";
        auto* dlg = new ta::_DialogoDownload(app, pasta.string());
        QPointer<ta::_DialogoDownload> ref(dlg);
        baixar(dlg);
        ASSERT_FALSE(ref.isNull());
        EXPECT_EQ(lt::linha(ref)->text().toStdString(), t("analisador.erro_link_indisponivel")) << base;
        EXPECT_TRUE(chave_recebida.empty()) << "the key never goes out over plain HTTP";
        ASSERT_TRUE(vt_teste::premir(lt::cancelar(ref)));
        esperar_ate([&] { return ref.isNull(); }, std::chrono::seconds(5));
    }
}

TEST_F(Download, CopiaAnteriorSoESubstituidaComSucesso)
{
    const fs::path pasta = vt_teste::nova_pasta("antiga");
    const fs::path destino = pasta / ta::NOME_INSTALADOR;
    std::ofstream(destino, std::ios::binary) << "copia anterior";

    for (const char* falha : {"/falha", "/html", "/pequeno"}) {
        linha_cfg(url(falha), "");
        auto* dlg = new ta::_DialogoDownload(app, pasta.string());
        QPointer<ta::_DialogoDownload> ref(dlg);
        baixar(dlg);
        EXPECT_EQ(vt_app_teste::ler_arquivo(destino), "copia anterior") << falha;
        EXPECT_EQ(conteudo(pasta), std::vector<fs::path>{ta::NOME_INSTALADOR}) << falha;
        ASSERT_FALSE(ref.isNull());
        ASSERT_TRUE(vt_teste::premir(lt::cancelar(ref)));
        esperar_ate([&] { return ref.isNull(); }, std::chrono::seconds(5));
    }

    linha_cfg(url("/instalador"), "");
    auto* dlg = new ta::_DialogoDownload(app, pasta.string());
    // A new attempt in the same dialog after a failure works too.
    linha_cfg(url("/falha"), "");
    QPointer<ta::_DialogoDownload> ref(dlg);
    baixar(dlg);
    ASSERT_FALSE(ref.isNull());
    EXPECT_TRUE(lt::botao(ref)->isEnabled());
    linha_cfg(url("/instalador"), "");
    baixar(dlg);
    EXPECT_TRUE(eh_o_instalador(destino));
    EXPECT_EQ(conteudo(pasta), std::vector<fs::path>{ta::NOME_INSTALADOR});
}

// The download is written under the program's own temporary name, which the
// start-up clean-up knows, beside the earlier copy; a full disk is told in
// the program's words and keeps that copy.
TEST_F(Download, TemporarioComONomeDoProgramaEDiscoCheioNaLinguaDoPrograma)
{
    namespace io = veltramond::base::io_atomico;
    const fs::path pasta = vt_teste::nova_pasta("temporario");
    const fs::path destino = pasta / ta::NOME_INSTALADOR;
    std::ofstream(destino, std::ios::binary) << "copia anterior";

    io::_simular_falha(io::Falha{io::Etapa::escrita, 1000, ENOSPC, [&](const fs::path& p) { return p == destino; }});
    const auto erro = ta::baixar_instalador(url("/instalador"), destino, {});
    io::_simular_falha(std::nullopt);
    EXPECT_EQ(erro, t("analisador.erro_gravar_instalador"));
    EXPECT_EQ(vt_app_teste::ler_arquivo(destino), "copia anterior");
    EXPECT_EQ(conteudo(pasta), std::vector<fs::path>{ta::NOME_INSTALADOR});

    std::optional<std::string> resultado = std::string("nao terminou");
    std::thread baixando([&] { resultado = ta::baixar_instalador(url("/segurar"), destino, {}); });
    const bool metade = esperar_ate(
        [&] {
            std::lock_guard<std::mutex> trava(mutex);
            return segurando;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(metade);
    const std::vector<fs::path> durante = conteudo(pasta);
    {
        std::lock_guard<std::mutex> trava(mutex);
        liberado = true;
    }
    cv.notify_all();
    baixando.join();
    EXPECT_EQ(std::set<fs::path>(durante.begin(), durante.end()),
              (std::set<fs::path>{ta::NOME_INSTALADOR, io::nome_temporario(destino).filename()}));
    EXPECT_EQ(resultado, std::nullopt);
    EXPECT_TRUE(eh_o_instalador(destino));
    EXPECT_EQ(conteudo(pasta), std::vector<fs::path>{ta::NOME_INSTALADOR});
}

// A results folder that cannot be made: the line says why in the program's
// language, not in the system's words, and the button is usable again.
TEST_F(Download, PastaQueNaoPodeSerCriadaDizPorQueNaLinguaDoPrograma)
{
    const fs::path base = vt_teste::nova_pasta("pasta_impossivel");
    std::ofstream(base / "arquivo", std::ios::binary) << "x";
    linha_cfg(url("/instalador"), "");
    for (const char* idioma : {"pt", "en", "es"}) {
        SCOPED_TRACE(idioma);
        veltramond::base::i18n::carregar(idioma);
        auto* dlg = new ta::_DialogoDownload(app, (base / "arquivo" / "resultados").string());
        QPointer<ta::_DialogoDownload> ref(dlg);
        baixar(dlg);
        ASSERT_FALSE(ref.isNull());
        const std::string linha = lt::linha(ref)->text().toStdString();
        EXPECT_EQ(linha, t("comum.erro_prefixo", {{"msg", t("comum.erro_nao_e_pasta")}}));
        EXPECT_EQ(linha.find(std::generic_category().message(ENOTDIR)), std::string::npos);
        EXPECT_TRUE(lt::botao(ref)->isEnabled());
        ref->grab().save(qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp")) +
                         QStringLiteral("/lancador_pasta_impossivel_%1.png").arg(QString::fromUtf8(idioma)));
        ASSERT_TRUE(vt_teste::premir(lt::cancelar(ref)));
    }
    veltramond::base::i18n::carregar("pt");
}

TEST_F(Download, SemPastaDeResultadosVaiParaDownloadsDoUsuario)
{
    const fs::path downloads = fs::path(std::getenv("HOME")) / "Downloads";
    fs::remove_all(downloads);
    linha_cfg(url("/instalador"), "");
    auto* dlg = new ta::_DialogoDownload(app, "");
    QPointer<ta::_DialogoDownload> ref(dlg);
    baixar(dlg);
    if (ref) ADD_FAILURE() << lt::linha(ref)->text().toStdString();
    EXPECT_TRUE(eh_o_instalador(downloads / ta::NOME_INSTALADOR));
}

TEST_F(Download, ProgressoComESemTamanho)
{
    // With a size: rising percentages, never above 100, then the saved line.
    linha_cfg(url("/instalador"), "");
    const fs::path pasta = vt_teste::nova_pasta("prog");
    auto* dlg = new ta::_DialogoDownload(app, pasta.string());
    baixar(dlg);
    ASSERT_GE(historico.size(), 2u);
    int anterior = 0;
    for (size_t i = 0; i + 1 < historico.size(); ++i) {
        const Linha& l = historico[i];
        EXPECT_EQ(l.texto, "Baixando… " + std::to_string(l.barra) + "%");
        EXPECT_GE(l.barra, anterior);
        EXPECT_LE(l.barra, 100);
        anterior = l.barra;
    }
    EXPECT_EQ(historico.back().texto, "✓  Salvo em: " + (pasta / ta::NOME_INSTALADOR).string());

    // Without a size: the line and the bar stay as they were until saved.
    historico.clear();
    linha_cfg(url("/sem_tamanho"), "");
    const fs::path pasta2 = vt_teste::nova_pasta("semtam");
    auto* dlg2 = new ta::_DialogoDownload(app, pasta2.string());
    lt::linha(dlg2)->setText(QStringLiteral("texto anterior"));
    baixar(dlg2);
    ASSERT_EQ(historico.size(), 1u);
    EXPECT_EQ(historico[0].texto, "✓  Salvo em: " + (pasta2 / ta::NOME_INSTALADOR).string());
    EXPECT_EQ(historico[0].barra, 100);
    EXPECT_TRUE(eh_o_instalador(pasta2 / ta::NOME_INSTALADOR));
}

TEST_F(Download, MensagemFinalFechaODialogo)
{
    linha_cfg(url("/instalador"), "");
    const fs::path pasta = vt_teste::nova_pasta("fim");
    auto* dlg = new ta::_DialogoDownload(app, pasta.string());
    QPointer<ta::_DialogoDownload> ref(dlg);
    EXPECT_EQ(dlg->parentWidget(), app);
    EXPECT_EQ(dlg->size(), QSize(420, 280));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Analisador Veltramond"));
    baixar(dlg);
    EXPECT_TRUE(esperar_ate([&] { return ref.isNull(); }, std::chrono::seconds(5)));
    const std::string destino = (pasta / ta::NOME_INSTALADOR).string();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0], t("analisador.download_concluido_titulo") + "\n\n" +
                                t("analisador.instalador_salvo_em", {{"destino", destino}}));
    EXPECT_NE(mensagens[0].find(destino), std::string::npos);
}

TEST_F(Download, CancelarDuranteODownloadFechaJaEArquivoChegaDepois)
{
    linha_cfg(url("/segurar"), "");
    const fs::path pasta = vt_teste::nova_pasta("cancel");
    auto* dlg = new ta::_DialogoDownload(app, pasta.string());
    QPointer<ta::_DialogoDownload> ref(dlg);
    // An impatient double press starts one download.
    ASSERT_TRUE(vt_teste::premir_duas_vezes(lt::botao(dlg)));
    EXPECT_EQ(Vista::workers_ativos(), 1);
    EXPECT_FALSE(lt::botao(dlg)->isEnabled());
    EXPECT_EQ(lt::botao(dlg)->text(), QStringLiteral("Baixando…"));
    ASSERT_TRUE(esperar_ate(
        [this] {
            std::lock_guard<std::mutex> trava(mutex);
            return segurando;
        },
        std::chrono::seconds(30)));
    ASSERT_TRUE(vt_teste::premir(dlg, "cancelar"));
    EXPECT_FALSE(dlg->isVisible()) << "closes at once";
    EXPECT_TRUE(esperar_ate([&] { return ref.isNull(); }, std::chrono::seconds(5)));
    const size_t linhas = historico.size();
    {
        std::lock_guard<std::mutex> trava(mutex);
        liberado = true;
    }
    cv.notify_all();
    ASSERT_TRUE(esperar_ate([] { return Vista::workers_ativos() == 0; }, std::chrono::seconds(60)));
    vt_app_teste::esvaziar_fila();
    EXPECT_TRUE(eh_o_instalador(pasta / ta::NOME_INSTALADOR));
    EXPECT_TRUE(mensagens.empty()) << "no message after Cancel";
    EXPECT_EQ(historico.size(), linhas) << "no update after Cancel";
}

// Looks of the three states a user sees: ready, downloading, error. The
// pictures go to VT_CAPTURAS (default /tmp) for a human look.
TEST_F(Download, AparenciaDosEstados)
{
    const QString saida = qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp"));
    const fs::path pasta = vt_teste::nova_pasta("cap");
    auto* dlg = new ta::_DialogoDownload(app, pasta.string());
    QPointer<ta::_DialogoDownload> ref(dlg);
    vt_app_teste::esvaziar_fila();
    QImage pronto = dlg->grab().toImage();
    pronto.save(saida + QStringLiteral("/lancador_pronto.png"));
    EXPECT_EQ(pronto.pixelColor(5, 5).name(), QStringLiteral("#242424"));  // gray14
    const QPoint centro_btn = lt::botao(dlg)->mapTo(dlg, lt::botao(dlg)->rect().center());
    const QColor btn = pronto.pixelColor(centro_btn.x() - 120, centro_btn.y());
    EXPECT_EQ(btn.name(), QStringLiteral("#1b365d"));
    EXPECT_EQ(lt::botao(dlg)->width(), 300);
    EXPECT_EQ(lt::botao(dlg)->height(), 40);
    EXPECT_EQ(lt::barra(dlg)->width(), 300);
    // Everything fits inside the fixed window.
    auto* cancelar = dlg->findChild<QPushButton*>(QStringLiteral("cancelar"));
    EXPECT_LE(cancelar->mapTo(dlg, QPoint(0, cancelar->height())).y(), 280);

    linha_cfg(url("/segurar"), "");
    ASSERT_TRUE(vt_teste::premir(lt::botao(dlg)));
    ASSERT_TRUE(esperar_ate(
        [this] {
            std::lock_guard<std::mutex> trava(mutex);
            return segurando;
        },
        std::chrono::seconds(30)));
    esperar_ate([&] { return lt::barra(ref)->value() > 0; }, std::chrono::seconds(10));
    ref->grab().save(saida + QStringLiteral("/lancador_baixando.png"));
    ASSERT_TRUE(vt_teste::premir(lt::cancelar(ref)));
    {
        std::lock_guard<std::mutex> trava(mutex);
        liberado = true;
    }
    cv.notify_all();
    esperar_ate([] { return Vista::workers_ativos() == 0; }, std::chrono::seconds(60));

    linha_cfg(url("/falha"), "");
    auto* dlg2 = new ta::_DialogoDownload(app, pasta.string());
    QPointer<ta::_DialogoDownload> ref2(dlg2);
    baixar(dlg2);
    ASSERT_FALSE(ref2.isNull());
    ref2->grab().save(saida + QStringLiteral("/lancador_erro.png"));
    // A long folder path on the saved line.
    lt::linha(ref2)->setText(QStringLiteral("✓  Salvo em: /home/laboratorio/Documentos/Resultados_Veltramond/") +
                             QString::fromUtf8(ta::NOME_INSTALADOR));
    vt_app_teste::esvaziar_fila();
    ref2->grab().save(saida + QStringLiteral("/lancador_salvo.png"));

    // A full disk, in each language: the line wraps inside the window.
    namespace io = veltramond::base::io_atomico;
    linha_cfg(url("/instalador"), "");
    for (const char* idioma : {"pt", "en", "es"}) {
        veltramond::base::i18n::carregar(idioma);
        io::_simular_falha(io::Falha{io::Etapa::escrita, 0, ENOSPC, {}});
        baixar(ref2);
        io::_simular_falha(std::nullopt);
        ASSERT_FALSE(ref2.isNull());
        EXPECT_EQ(lt::linha(ref2)->text().toStdString(),
                  t("comum.erro_prefixo", {{"msg", t("analisador.erro_gravar_instalador")}}))
            << idioma;
        const QRect linha(lt::linha(ref2)->mapTo(ref2, QPoint(0, 0)), lt::linha(ref2)->size());
        EXPECT_GE(lt::linha(ref2)->height(), lt::linha(ref2)->heightForWidth(lt::linha(ref2)->width())) << idioma;
        EXPECT_TRUE(ref2->rect().contains(linha)) << idioma;
        ref2->grab().save(saida + QStringLiteral("/lancador_erro_gravar_%1.png").arg(QString::fromUtf8(idioma)));
    }
    veltramond::base::i18n::carregar("pt");
    ASSERT_TRUE(vt_teste::premir(lt::cancelar(ref2)));
}
