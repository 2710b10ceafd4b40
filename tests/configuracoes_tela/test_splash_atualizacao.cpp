// The automatic update on the splash, on Linux: a newer version with the
// machine's decision on downloads the release's application image and hands
// it to the image swap, which the program then leaves to; a file that is not
// an application image is never put in place, and start-up goes on.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "../analisador_janela/servidor_tls.h"
#include "../app/apoio_app.h"
#include "base/_base.h"
#include "atualizacao/instalador.h"
#include "base/config_store.h"
#include "suporte/chave_ed25519.h"
#include "suporte/pasta_temporaria.h"
#include "rede/http.h"
#include "base/i18n.h"
#include "telas/splash/tela_splash.h"
#include "app/vista_splash.h"
#include "suporte/app_telas_falso.h"
#include "suporte/como_pessoa.h"

namespace fs = std::filesystem;
namespace te = veltramond::base::i18n;
namespace ins = veltramond::atualizacao::instalador;
namespace cs = veltramond::base::config_store;
using ojson = nlohmann::ordered_json;
using vt_app_teste::esperar_ate;

using VS = veltramond::telas::splash::TelaSplashTeste;

namespace {

std::string imagem_valida(std::size_t tamanho)
{
    std::string s = std::string(
                        "\x7f"
                        "ELF") +
                    std::string(4, '\1') + "AI" + std::string(1, '\2');
    s.resize(tamanho, 'x');
    return s;
}

class SplashAuto : public ::testing::Test {
protected:
    // One stand-in main window for the suite: the splash asks it only for
    // its sizes, and the program's end goes to encerrar_fn.
    static void SetUpTestSuite() { app = new vt_teste::AppTelasFalso(); }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
    static inline vt_teste::AppTelasFalso* app = nullptr;

    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        pasta_ = vt_teste::nova_pasta("splash_auto");
        atual_ = pasta_ / "Veltramond.AppImage";
        std::ofstream(atual_, std::ios::binary) << imagem_valida(1000);
        setenv("APPIMAGE", atual_.c_str(), 1);
        // Under an application image the installation folder (where the
        // settings file below goes) is in this process's own home; the
        // program's folder is shared by every test program running at once.
        veltramond::base::_reiniciar_para_testes();
        setenv("VELTRAMOND_UPDATE_AUTO_DEV", "1", 1);
        ins::_definir_pasta_temp_para_testes(pasta_ / "tmp");
        fs::create_directories(pasta_ / "tmp");
        ins::Plataforma p;
        p.iniciar_bash = [this](const std::string& script, const std::vector<std::string>& args) -> long long {
            scripts_.push_back(script);
            args_ = args;
            return 4242;
        };
        ins::_definir_plataforma_para_testes(p);
        ins::_definir_escritor_log_para_testes([this](const std::string& m) { log_.push_back(m); });
        veltramond::rede::http::_definir_ca_para_testes(va_teste::certificado_teste().cert.string());
        site_.servidor.Get("/releases/download/v2.2.0/Veltramond-v2.2.0-x86_64.AppImage",
                           [this](const httplib::Request&, httplib::Response& res) {
                               ++baixados_;
                               if (resposta_imagem_) return resposta_imagem_(res);
                               res.set_content(servido_, "application/octet-stream");
                           });
        // The publisher's signature beside the image; an unsigned release answers 404.
        site_.servidor.Get("/releases/download/v2.2.0/Veltramond-v2.2.0-x86_64.AppImage.sig",
                           [this](const httplib::Request&, httplib::Response& res) {
                               if (!assinar_) {
                                   res.status = 404;
                                   return;
                               }
                               res.set_content(chave_.assinar(servido_), "application/octet-stream");
                           });
        ini_ = veltramond::base::PASTA_BASE() / "veltramond.ini";
        ASSERT_EQ(ini_.string().rfind(fs::canonical(vt_teste::home_temporaria()).string(), 0), 0u) << ini_;
        fs::create_directories(ini_.parent_path());
        std::ofstream(ini_, std::ios::binary | std::ios::trunc)
            << "[atualizacao]\nsite_releases = " << site_.url("") << "\n"
            << "chave_publica_atualizacao = " << chave_.publica_base64() << "\n";
        cs::atualizar(
            {{"update_automatico", true}, {"update_auto_versao_alvo", nullptr}, {"update_auto_tentativas", nullptr}});
        veltramond::telas::splash::TelaSplash::encerrar_fn = [this] { ++encerrado_; };
        splash_ = new veltramond::telas::splash::TelaSplash(nullptr, app);
    }
    void TearDown() override
    {
        delete splash_.data();
        veltramond::telas::splash::TelaSplash::encerrar_fn = nullptr;
        ins::_definir_plataforma_para_testes({});
        ins::_definir_escritor_log_para_testes({});
        ins::_definir_pasta_temp_para_testes({});
        veltramond::rede::http::_definir_ca_para_testes("");
        std::error_code ec;
        fs::remove(ini_, ec);
        unsetenv("APPIMAGE");
        unsetenv("VELTRAMOND_UPDATE_AUTO_DEV");
        veltramond::base::_reiniciar_para_testes();
    }
    std::string todo_o_log() const
    {
        std::string t;
        for (const auto& l : log_) t += l + "\n";
        return t;
    }
    bool no_log(const std::string& trecho) const
    {
        for (const auto& l : log_)
            if (l.find(trecho) != std::string::npos) return true;
        return false;
    }

    // When set, answers the image's request instead (set before the download
    // starts; outlives the site, whose handlers call it).
    std::function<void(httplib::Response&)> resposta_imagem_;
    va_teste::ServidorTls site_;
    fs::path pasta_, atual_, ini_;
    vt_teste::ChaveEd25519 chave_;
    bool assinar_ = true;
    std::string servido_ = imagem_valida(300000);
    int baixados_ = 0;
    int encerrado_ = 0;
    std::vector<std::string> scripts_;
    std::vector<std::string> args_;
    std::vector<std::string> log_;
    QPointer<veltramond::telas::splash::TelaSplash> splash_;
    const ojson info_ = {{"versao_atual", "2.2.0"}, {"url_download", "https://x/Setup.exe"}};
};

TEST_F(SplashAuto, BaixaAImagemETrocaPelaAtual)
{
    VS::resultado_update(splash_, info_);
    EXPECT_TRUE(splash_->atualizando());
    EXPECT_TRUE(VS::frame_acao(splash_)->isHidden());
    ASSERT_TRUE(esperar_ate([&] { return encerrado_ == 1; }, std::chrono::seconds(30))) << todo_o_log();
    ASSERT_EQ(args_.size(), 4u);
    EXPECT_EQ(vt_teste::ler_arquivo(fs::u8path(args_[1])), servido_);
    EXPECT_EQ(args_[2], atual_.string());
    EXPECT_EQ(args_[3], std::to_string(::getpid()));
    // The attempt counts before the swap: a version that never comes back is not retried forever.
    EXPECT_EQ(cs::obter("update_auto_tentativas"), 1);
    EXPECT_TRUE(no_log("auto-update: instalador iniciado"));
    EXPECT_EQ(VS::lbl_update(splash_)->text(),
              veltramond::base::i18n::tq("splash.update_instalando", {{"versao", "2.2.0"}}));
}

TEST_F(SplashAuto, ArquivoQueNaoEImagemNuncaEPostoNoLugar)
{
    servido_ = std::string(300000, 'M');  // an installer for another system, say
    VS::resultado_update(splash_, info_);
    ASSERT_TRUE(esperar_ate([&] { return !splash_->atualizando(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(scripts_.empty());
    EXPECT_EQ(encerrado_, 0);
    EXPECT_EQ(vt_teste::ler_arquivo(atual_), imagem_valida(1000));
    EXPECT_EQ(VS::lbl_update(splash_)->text(), veltramond::base::i18n::tq("splash.update_falhou"));
    // Start-up goes on: the progress block and the enter button are back.
    EXPECT_FALSE(VS::frame_acao(splash_)->isHidden());
    EXPECT_TRUE(no_log("auto-update: FALHA ao iniciar o instalador")) << todo_o_log();
}

TEST_F(SplashAuto, ImagemSemAssinaturaEDescartadaEOArranqueSegue)
{
    assinar_ = false;
    VS::resultado_update(splash_, info_);
    ASSERT_TRUE(esperar_ate([&] { return !splash_->atualizando(); }, std::chrono::seconds(30)));
    EXPECT_EQ(baixados_, 1);
    EXPECT_TRUE(scripts_.empty());
    EXPECT_EQ(encerrado_, 0);
    EXPECT_EQ(vt_teste::ler_arquivo(atual_), imagem_valida(1000));
    EXPECT_FALSE(fs::exists(veltramond::base::PASTA_DADOS() / "updates" / "Veltramond-v2.2.0-x86_64.AppImage"));
    EXPECT_EQ(VS::lbl_update(splash_)->text(), veltramond::base::i18n::tq("splash.update_falhou"));
    EXPECT_FALSE(VS::frame_acao(splash_)->isHidden());
}

TEST_F(SplashAuto, DecisaoDesligadaOuSemImagemDaoSoOAviso)
{
    cs::atualizar({{"update_automatico", false}});
    VS::resultado_update(splash_, info_);
    EXPECT_FALSE(splash_->atualizando());
    EXPECT_EQ(VS::lbl_update(splash_)->text(),
              veltramond::base::i18n::tq("splash.update_disponivel", {{"versao", "2.2.0"}}));
    EXPECT_TRUE(no_log("desligado nesta maquina"));

    cs::atualizar({{"update_automatico", true}});
    unsetenv("APPIMAGE");
    VS::resultado_update(splash_, info_);
    EXPECT_FALSE(splash_->atualizando());
    EXPECT_TRUE(no_log("troca da imagem indisponivel"));
    // The choice is made in the call: a download starts there or not at all.
    vt_app_teste::esvaziar_fila();
    EXPECT_EQ(baixados_, 0);
}

// With no usable publisher key no image could be accepted: the splash gives
// the notice and downloads nothing, every time the version is offered.
TEST_F(SplashAuto, SemChaveDoPublicadorNadaEBaixado)
{
    for (const std::string& chave : {std::string(), std::string("curta")}) {
        std::ofstream(ini_, std::ios::binary | std::ios::trunc)
            << "[atualizacao]\nsite_releases = " << site_.url("") << "\n"
            << (chave.empty() ? std::string() : "chave_publica_atualizacao = " + chave + "\n");
        log_.clear();
        VS::resultado_update(splash_, info_);
        EXPECT_FALSE(splash_->atualizando()) << chave;
        EXPECT_EQ(VS::lbl_update(splash_)->text(),
                  veltramond::base::i18n::tq("splash.update_disponivel", {{"versao", "2.2.0"}}));
        EXPECT_TRUE(no_log("chave publica")) << todo_o_log();
        EXPECT_FALSE(no_log("liberado, baixando")) << todo_o_log();
    }
    EXPECT_EQ(baixados_, 0);
    EXPECT_EQ(cs::obter("update_auto_tentativas"), nullptr);
}

// A site that takes the image's request and sends nothing back until the
// test lets it go (or its own limit passes).
struct SitePendurado {
    std::mutex m;
    std::condition_variable cv;
    bool pendurado = false;
    bool solto = false;

    void responder(httplib::Response& res)
    {
        std::unique_lock trava(m);
        pendurado = true;
        cv.notify_all();
        cv.wait_for(trava, std::chrono::seconds(20), [this] { return solto; });
        pendurado = false;
        res.status = 503;
    }
    void soltar()
    {
        {
            std::lock_guard trava(m);
            solto = true;
        }
        cv.notify_all();
    }
    bool esta_pendurado()
    {
        std::lock_guard trava(m);
        return pendurado;
    }
};

TEST_F(SplashAuto, PararDevolveOArranque)
{
    auto site = std::make_shared<SitePendurado>();
    resposta_imagem_ = [site](httplib::Response& res) { site->responder(res); };
    // Let go before the site is taken down, whatever check fails below.
    struct Soltar {
        std::shared_ptr<SitePendurado> site;
        ~Soltar() { site->soltar(); }
    } ao_sair{site};

    VS::resultado_update(splash_, info_);
    ASSERT_TRUE(VS::btn_auto_cancelar(splash_));
    ASSERT_TRUE(esperar_ate([&] { return site->esta_pendurado(); }, std::chrono::seconds(30)))
        << "the download never reached the site";

    ASSERT_TRUE(vt_teste::mostrar(splash_));
    ASSERT_TRUE(vt_teste::premir(splash_, "btn_auto_cancelar"));
    // The stop came back while the request still hangs.
    EXPECT_TRUE(site->esta_pendurado()) << "the stop waited for the hanging request";
    EXPECT_FALSE(splash_->atualizando());
    EXPECT_TRUE(no_log("auto-update interrompido (pedido do usuario)"));
    EXPECT_EQ(VS::lbl_update(splash_)->text(),
              veltramond::base::i18n::tq("splash.update_disponivel", {{"versao", "2.2.0"}}));
    EXPECT_FALSE(VS::frame_acao(splash_)->isHidden());

    // Once the site answers, the stopped download ends and hands nothing back.
    site->soltar();
    ASSERT_TRUE(ins::_aguardar_downloads_para_testes(std::chrono::seconds(30)));
    ASSERT_TRUE(vt_app_teste::esvaziar_fila());
    EXPECT_EQ(baixados_, 1);
    EXPECT_EQ(encerrado_, 0);
    EXPECT_TRUE(scripts_.empty());
    EXPECT_FALSE(splash_->atualizando());
    EXPECT_EQ(VS::lbl_update(splash_)->text(),
              veltramond::base::i18n::tq("splash.update_disponivel", {{"versao", "2.2.0"}}));
    EXPECT_FALSE(no_log("auto-update: download falhou")) << todo_o_log();
}

}  // namespace
