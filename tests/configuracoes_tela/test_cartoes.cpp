// The Settings screen's cards against the stand-in backend and download site:
// the update card (found / none / unreachable, download and a refused or
// vanished installer), the institution-wide switches (saved, refused, read
// only), the automatic-update switch and campus table, the password form and
// the one-time cloud-data notice.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "../analisador_janela/servidor_tls.h"
#include "base/_base.h"
#include "atualizacao/instalador.h"
#include "atualizacao/verificar.h"
#include "base/config_store.h"
#include "dados/identidade_maquina.h"
#include "dados/update_auto.h"
#include "rede/supabase_config.h"
#include "suporte/backend_falso.h"
#include "suporte/pasta_temporaria.h"
#include "rede/http.h"
#include "telas/configuracoes/aviso_sync.h"
#include "telas/configuracoes/form_senha.h"
#include "telas/configuracoes/seletor_opcoes.h"
#include "telas/configuracoes/tela_tecnico.h"
#include "configuracoes_tela/tela_tecnico_teste.h"
#include "suporte/como_pessoa.h"
#include "telas/configuracoes/trabalho.h"
#include "telas/seguranca/card_seguranca.h"
#include "telas/comum/estilo.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "suporte/maquina_vinculada.h"
#include "configuracoes_tela/fixture_cartoes.h"
#include "dados/gerenciador_senhas.h"
#include "suporte/texto_cabe.h"
#include "suporte/com_app_falso.h"

namespace fs = std::filesystem;
namespace te = veltramond::base::i18n;
namespace cf = veltramond::telas::configuracoes;
namespace cs = veltramond::base::config_store;
namespace sb = veltramond::rede::supabase_config;
using ojson = nlohmann::ordered_json;
using vt_app_teste::esperar_ate;

namespace {

using V = veltramond::telas::configuracoes::TelaTecnicoTeste;

// Replaces the whole file, creating its folders first because a stream doesn't. The temporary
// stream is closed at the end of the statement, so the text is written out before the caller goes
// on to open a screen that reads it.
void escrever(const fs::path& p, const std::string& texto)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << texto;
}

class Cartoes : public vt_teste::cartoes::FixtureCartoes<vt_teste::ComAppFalso<>> {};

// ---- update card -----------------------------------------------------------------

TEST_F(Cartoes, VerificacaoMostraNovaVersaoFalhaOuAtualizado)
{
    // Loaded before the screen opens: the release notes carry one text per language, and the label
    // is expected to pick the English one.
    veltramond::base::i18n::carregar("en");
    std::string corpo =
        R"([{"versao_atual":"2.2.0","url_download":"https://x/s.exe","notas_versao":"{\"pt\":\"novo\",\"en\":\"new things\"}"}])";
    // `corpo` is captured by reference, so assigning it later changes what the next check
    // receives.
    backend_.rota("GET", "/rest/v1/config_sistema", [&corpo](const vt_teste::PedidoGravado&) {
        return vt_teste::RespostaFalsa::texto(corpo, 200, "application/json");
    });
    auto* t = abrir();
    EXPECT_EQ(V::estado_upd(t), "aguardando");
    // The first check starts by itself.
    ASSERT_TRUE(esperar_ate([&] { return V::estado_upd(t) == "disponivel"; }, std::chrono::seconds(10)));
    EXPECT_FALSE(botao(t, "btn_baixar_upd")->isHidden());
    EXPECT_FALSE(t->lbl_badge_upd->isHidden());
    EXPECT_EQ(V::versao_update(t), "2.2.0");
    // The notes are a JSON text inside a JSON string: they're parsed a second time and the entry
    // for the loaded language is shown.
    EXPECT_EQ(t->lbl_novidades->text(), QStringLiteral("new things"));
    EXPECT_FALSE(t->btn_novidades->isHidden());

    // Unreachable: an error, not "up to date"; the download button goes.
    backend_.falhar("/rest/v1/config_sistema", vt_teste::Falha::erro_http, 503);
    ASSERT_TRUE(vt_teste::premir(t, "btn_verificar_upd"));
    // Locked while the check runs, which keeps a second one from being started by the button; the
    // outcome, even an error, must unlock it.
    EXPECT_FALSE(t->btn_verificar_upd->isEnabled());
    ASSERT_TRUE(esperar_ate([&] { return V::estado_upd(t) == "erro"; }, std::chrono::seconds(10)));
    EXPECT_TRUE(t->btn_verificar_upd->isEnabled());
    EXPECT_TRUE(botao(t, "btn_baixar_upd")->isHidden());
    // What follows the colon depends on the failure, so just the fixed beginning is compared.
    EXPECT_TRUE(t->lbl_status_upd->text().startsWith(veltramond::base::i18n::tq("configuracoes.update_erro_conexao") +
                                                     QStringLiteral(": ")));
    // The badge from the earlier find outlives a failed check, though the download button doesn't.
    EXPECT_FALSE(t->lbl_badge_upd->isHidden());

    // Lifts the forced 503, so the route above answers again, now with 2.1.4, the same version the
    // fixture set as running: nothing newer, hence "atual".
    backend_.restaurar();
    corpo = R"([{"versao_atual":"2.1.4"}])";
    ASSERT_TRUE(vt_teste::premir(t, "btn_verificar_upd"));
    ASSERT_TRUE(esperar_ate([&] { return V::estado_upd(t) == "atual"; }, std::chrono::seconds(10)));
    EXPECT_TRUE(botao(t, "btn_baixar_upd")->isHidden());
    EXPECT_EQ(t->lbl_status_upd->text(),
              veltramond::base::i18n::tq("configuracoes.update_atual", {{"versao", "2.1.4"}}));
}

TEST_F(Cartoes, DownloadEInstalacaoRecusadaOuArquivoSumidoDevolvemOBotao)
{
    // The release's application image on a local HTTPS site.
    va_teste::ServidorTls site;
    // The local site presents a test certificate. Without it as the CA, the TLS handshake would
    // fail and no request would reach the handler. The last line of the test puts the setting
    // back.
    veltramond::rede::http::_definir_ca_para_testes(va_teste::certificado_teste().cert.string());
    const std::string imagem(200000, 'I');
    int pedidos_imagem = 0;
    // The same path that the version check builds for 2.2.0, served here from the local site named
    // in the settings file.
    site.servidor.Get("/releases/download/v2.2.0/Veltramond-v2.2.0-x86_64.AppImage",
                      [&](const httplib::Request&, httplib::Response& res) {
                          ++pedidos_imagem;
                          res.set_content(imagem, "application/octet-stream");
                      });
    // The settings file goes where an application image keeps it, in this
    // process's own home: beside the program every test program would see it.
    struct InstalacaoDeImagem {
        InstalacaoDeImagem()
        {
            ::setenv("APPIMAGE", "/tmp/Veltramond.AppImage", 1);
            // The base folder depends on APPIMAGE, so it has to be worked out again after the
            // variable is set, and once more after it is removed.
            veltramond::base::_reiniciar_para_testes();
        }
        // As a destructor this also runs when an ASSERT leaves the test early. The file goes
        // first, while APPIMAGE still makes `PASTA_BASE()` point at it; with the variable gone the
        // path would be another. The `error_code` form of remove reports a missing file without
        // throwing.
        ~InstalacaoDeImagem()
        {
            std::error_code ec;
            fs::remove(veltramond::base::PASTA_BASE() / "veltramond.ini", ec);
            ::unsetenv("APPIMAGE");
            veltramond::base::_reiniciar_para_testes();
        }
    } instalacao;
    const fs::path ini = veltramond::base::PASTA_BASE() / "veltramond.ini";
    // Stops the test before it writes a settings file outside its own temporary home. The home is
    // made canonical so that a symbolic link in its path doesn't spoil the prefix comparison.
    ASSERT_EQ(ini.string().rfind(fs::canonical(vt_teste::home_temporaria()).string(), 0), 0u) << ini;
    // Without the publisher's key nothing is fetched: the image could never be accepted.
    escrever(ini, "[atualizacao]\nsite_releases = " + site.url("") + "\n");
    {
        auto* t0 = abrir();
        // The fixture's route reports no release, so the test fills in by hand what a successful
        // check would have left, and shows the button itself.
        V::versao_update(t0) = "2.2.0";
        V::url_download(t0) = "https://x/s.exe";
        botao(t0, "btn_baixar_upd")->show();
        // Takes the place of the confirmation dialog; the fixture's TearDown clears it, as it is
        // static and would reach into later tests.
        veltramond::telas::configuracoes::TelaTecnico::confirmar_update_fn = [](const std::string&) { return true; };
        // Emptied so that the wait below can end just on a dialog caused by this press.
        dialogos_.clear();
        ASSERT_TRUE(vt_teste::premir(botao(t0, "btn_baixar_upd")));
        ASSERT_TRUE(esperar_ate([&] { return !dialogos_.empty(); }, std::chrono::seconds(20)));
        EXPECT_EQ(dialogos_.back(), veltramond::base::i18n::t("atualizacao.erro_download"));
        EXPECT_TRUE(botao(t0, "btn_baixar_upd")->isEnabled());
        delete t0;
    }
    // The refusal came before any request, not after a wasted download.
    EXPECT_EQ(pedidos_imagem, 0);
    // `escrever` replaces the file, so the site line has to be repeated next to the new key.
    escrever(ini, "[atualizacao]\nsite_releases = " + site.url("") +
                      "\nchave_publica_atualizacao = AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n");

    auto* t = abrir();
    V::versao_update(t) = "2.2.0";
    V::url_download(t) = "https://x/s.exe";
    botao(t, "btn_baixar_upd")->show();
    std::vector<std::string> instalados;
    veltramond::telas::configuracoes::TelaTecnico::instalar_fn =
        [&](const std::string& caminho) -> std::optional<std::string> {
        instalados.push_back(caminho);
        return std::string("recusado pelo sistema");
    };
    int confirmacoes = 0;
    veltramond::telas::configuracoes::TelaTecnico::confirmar_update_fn = [&](const std::string& v) {
        ++confirmacoes;
        EXPECT_EQ(v, "2.2.0");
        return true;
    };
    ASSERT_TRUE(vt_teste::premir(botao(t, "btn_baixar_upd")));
    EXPECT_EQ(confirmacoes, 1);
    // The state is already set when the press returns, before a byte has arrived; that is what
    // lets the next presses be ignored.
    EXPECT_TRUE(V::download_em_andamento(t));
    EXPECT_FALSE(botao(t, "btn_baixar_upd")->isEnabled());
    // A second start on the same screen is ignored, pressed or asked for.
    ASSERT_TRUE(vt_teste::premir(botao(t, "btn_baixar_upd")));
    // The press above meets a disabled button; this call goes round the button and shows that the
    // start itself also refuses while a download is running.
    V::iniciar_download(t);
    ASSERT_TRUE(esperar_ate([&] { return !instalados.empty(); }, std::chrono::seconds(20)));
    // One installer call for three attempts to start.
    EXPECT_EQ(instalados.size(), 1u);
    // The path comes as UTF-8 text, hence `u8path`. The file is still there after the refusal, and
    // holds exactly what the site sent.
    std::ifstream in(fs::u8path(instalados[0]), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), imagem);
    EXPECT_TRUE(botao(t, "btn_baixar_upd")->isEnabled());
    EXPECT_EQ(botao(t, "btn_baixar_upd")->text(), veltramond::base::i18n::tq("atualizacao.baixar_instalar"));
    ASSERT_FALSE(dialogos_.empty());
    // The dialog has to give the file's path as well as the reason, so the person can still find
    // the downloaded image.
    EXPECT_NE(dialogos_.back().find(instalados[0]), std::string::npos);
    EXPECT_NE(dialogos_.back().find("recusado pelo sistema"), std::string::npos);

    // The file gone before the start: an error, and the button is usable again.
    botao(t, "btn_baixar_upd")->setEnabled(false);
    V::executar_instalador(t, (veltramond::base::PASTA_LOCAL() / "nao-existe.AppImage").string());
    EXPECT_EQ(dialogos_.back(), veltramond::base::i18n::t("atualizacao.erro_download"));
    EXPECT_TRUE(botao(t, "btn_baixar_upd")->isEnabled());
    // Still one: the missing file was noticed before the installer was called.
    EXPECT_EQ(instalados.size(), 1u);
    veltramond::rede::http::_definir_ca_para_testes("");
}

TEST_F(Cartoes, DialogoDeConfirmacaoCentradoECancelarNaoBaixa)
{
    auto* t = abrir();
    // With version and address both empty the step returns without a dialog.
    V::confirmar_update(t);  // nothing known to download yet
    EXPECT_EQ(t->findChild<QDialog*>(QStringLiteral("confirmar_update")), nullptr);
    V::versao_update(t) = "2.2.0";
    V::url_download(t) = "https://x/s.exe";
    botao(t, "btn_baixar_upd")->show();
    ASSERT_TRUE(vt_teste::premir(botao(t, "btn_baixar_upd")));
    auto* d = t->findChild<QDialog*>(QStringLiteral("confirmar_update"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size(), QSize(440, 250));
    // Centred on the 1920x1080 window: (1920 - 440) / 2 = 740 and (1080 - 250) / 2 = 415.
    EXPECT_EQ(d->pos(), QPoint(740, 415));
    // Becomes null when the dialog is destroyed, which may happen some turns of the event loop
    // after the press; the raw pointer couldn't tell.
    QPointer<QDialog> ref(d);
    ASSERT_TRUE(vt_teste::premir(d, "btn_cancelar"));
    EXPECT_TRUE(esperar_ate([&] { return ref.isNull(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(V::download_em_andamento(t));
}

// ---- institution-wide switches -----------------------------------------------------

TEST_F(Cartoes, DadosNaNuvemSoOResponsavelMudaEUmaRecusaNaoGrava)
{
    vinculo({{"plano_id", "p1"}, {"instituicao", "Universidade X"}});
    app->sessao()["eh_responsavel"] = true;
    bool aceitar = false;
    backend_.rpc("definir_sync_sessao", [&](const ojson&) { return ojson(aceitar); });
    ojson log = ojson::array();
    backend_.rpc("obter_sync_sessao_log", [&](const ojson&) { return log; });
    auto* t = abrir();
    auto* nota = t->frame_up->findChild<QLabel*>(QStringLiteral("nota_institucional"));
    auto* auditoria = t->frame_up->findChild<QLabel*>(QStringLiteral("auditoria_institucional"));
    ASSERT_TRUE(nota && auditoria);
    EXPECT_FALSE(interruptor(t, "sw_upload_csv")->isChecked());
    EXPECT_TRUE(interruptor(t, "sw_upload_csv")->isEnabled());

    ASSERT_TRUE(vt_teste::premir(interruptor(t, "sw_upload_csv")));
    // Locked from the press until the answer has been handled, so being enabled again is the sign
    // the test waits for.
    EXPECT_FALSE(interruptor(t, "sw_upload_csv")->isEnabled());
    ASSERT_TRUE(esperar_ate([&] { return interruptor(t, "sw_upload_csv")->isEnabled(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(interruptor(t, "sw_upload_csv")->isChecked());
    EXPECT_EQ(nota->text(), veltramond::base::i18n::tq("sync_sessao.erro_salvar"));
    // Still null, meaning undecided. A stored false would be a decision that the server never
    // accepted.
    EXPECT_TRUE(cs::obter("sync_dados_sessao").is_null());

    aceitar = true;
    log = ojson::array({{{"valor", true}, {"responsavel", "Profa. Ana"}, {"criado_em", "2024-03-05T14:07:00"}}});
    ASSERT_TRUE(vt_teste::premir(interruptor(t, "sw_upload_csv")));
    // Two conditions because the audit line comes from a request of its own and may arrive after
    // the switch is unlocked.
    ASSERT_TRUE(
        esperar_ate([&] { return interruptor(t, "sw_upload_csv")->isEnabled() && !auditoria->text().isEmpty(); },
                    std::chrono::seconds(10)));
    EXPECT_TRUE(interruptor(t, "sw_upload_csv")->isChecked());
    EXPECT_EQ(interruptor(t, "sw_upload_csv")->text(), veltramond::base::i18n::tq("comum.ativado"));
    EXPECT_EQ(nota->text(), veltramond::base::i18n::tq("sync_sessao.salvo_ativo"));
    EXPECT_EQ(cs::obter("sync_dados_sessao"), true);
    // The server's "2024-03-05T14:07:00" is shown day first and without seconds.
    EXPECT_EQ(auditoria->text(), veltramond::base::i18n::tq("sync_sessao.log_linha",
                                                            {{"quem", "Profa. Ana"}, {"quando", "05/03/2024 14:07"}}));
    EXPECT_EQ(t->lbl_inst_nome->text(), QStringLiteral("\u2014"));  // the session holds no record here
}

TEST_F(Cartoes, QuemNaoEResponsavelVeADecisaoDoServidorSemPoderMudar)
{
    vinculo({{"plano_id", "p1"}});
    app->sessao()["vinculo"] = {{"instituicao", "Universidade X"}};
    // These answers differ from the settings the fixture left (session data undecided, e-mail on),
    // so the switches can reach the expected positions just by following the server.
    rpc("obter_sync_sessao", true);
    rpc("obter_analytics_institucional", true);
    rpc("obter_email_institucional", false);
    auto* t = abrir();
    EXPECT_EQ(t->lbl_inst_nome->text(), QStringLiteral("Universidade X"));
    ASSERT_TRUE(esperar_ate(
        [&] { return interruptor(t, "sw_upload_csv")->isChecked() && interruptor(t, "sw_analytics")->isChecked(); },
        std::chrono::seconds(10)));
    for (QCheckBox* sw :
         {interruptor(t, "sw_upload_csv"), interruptor(t, "sw_analytics"), interruptor(t, "sw_email_aluno")})
        EXPECT_FALSE(sw->isEnabled());
    EXPECT_EQ(interruptor(t, "sw_upload_csv")->text(), veltramond::base::i18n::tq("comum.ativado"));
    // Waited for separately: this switch starts on from the local setting and goes off when the
    // server's answer lands.
    ASSERT_TRUE(esperar_ate([&] { return !interruptor(t, "sw_email_aluno")->isChecked(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(backend_.pedidos_em("/rest/v1/rpc/definir_sync_sessao").empty());
}

TEST_F(Cartoes, SemInstituicaoEmailEAtualizacaoSaoDestaMaquina)
{
    auto* t = abrir();
    EXPECT_TRUE(interruptor(t, "sw_email_aluno")->isChecked());
    EXPECT_TRUE(interruptor(t, "sw_email_aluno")->isEnabled());
    ASSERT_TRUE(vt_teste::premir(interruptor(t, "sw_email_aluno")));
    // No wait is needed here: without an institution the press writes the local setting at once,
    // with no worker or server in between.
    EXPECT_EQ(cs::obter("email_aluno_ativo"), false);
    EXPECT_EQ(interruptor(t, "sw_email_aluno")->text(), veltramond::base::i18n::tq("comum.desativado"));
    ASSERT_TRUE(interruptor(t, "sw_update_automatico"));
    EXPECT_TRUE(interruptor(t, "sw_update_automatico")->isEnabled());
    ASSERT_TRUE(vt_teste::premir(interruptor(t, "sw_update_automatico")));
    EXPECT_EQ(cs::obter("update_automatico"), true);
    EXPECT_EQ(interruptor(t, "sw_update_automatico")->text(), veltramond::base::i18n::tq("comum.ativado"));
    // The note about campuses isn't even created on a machine that has no institution.
    EXPECT_EQ(V::lbl_ua_nota(t), nullptr);
    EXPECT_TRUE(backend_.pedidos_em("/rest/v1/rpc/definir_update_automatico").empty());
    // The screen has to be built anew to read the damaged file written next.
    delete t;

    // A damaged settings file does not offer e-mail to students.
    escrever(cs::caminho_config(), "{\"email_aluno_ativo\": tr");
    t = abrir();
    EXPECT_FALSE(interruptor(t, "sw_email_aluno")->isChecked());
    EXPECT_EQ(interruptor(t, "sw_email_aluno")->text(), veltramond::base::i18n::tq("comum.desativado"));
    // The damaged text replaced the whole settings file, and with it the keys stored before; these
    // two flags are set anew for whatever runs next.
    cs::atualizar({{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}});
}

// ---- automatic update by campus -------------------------------------------------------

TEST_F(Cartoes, TecnicoDeUmCampusBarradoPeloPadraoDaInstituicao)
{
    // With a single campus the card shows one switch; the next test has three and gets a table
    // instead.
    vinculo({{"plano_id", "p1"}, {"campus_id", "c1"}, {"n_campus", 1}});
    bool padrao = false;
    backend_.rpc("listar_update_automatico", [&](const ojson&) {
        // The row without a campus is the institution's default, and a null value means the campus
        // has no choice of its own. The default acts as a gate: while it is false, the campus
        // technician can't turn updates on.
        return ojson::array({{{"campus_id", nullptr}, {"valor", padrao}}, {{"campus_id", "c1"}, {"valor", nullptr}}});
    });
    auto* t = abrir();
    ASSERT_TRUE(interruptor(t, "sw_update_automatico") && V::lbl_ua_nota(t) && V::lbl_ua_alvo(t));
    EXPECT_EQ(V::lbl_ua_alvo(t)->text(), veltramond::base::i18n::tq("configuracoes.update_auto_altera_campus"));
    ASSERT_TRUE(esperar_ate(
        [&] {
            return V::lbl_ua_nota(t)->text() == veltramond::base::i18n::tq("configuracoes.update_auto_tec_bloqueado");
        },
        std::chrono::seconds(10)));
    EXPECT_FALSE(interruptor(t, "sw_update_automatico")->isEnabled());
    // The next screen must ask the server again, now with the default open.
    delete t;

    padrao = true;
    rpc("definir_update_automatico", true);
    t = abrir();
    ASSERT_TRUE(
        esperar_ate([&] { return interruptor(t, "sw_update_automatico")->isEnabled(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(vt_teste::premir(interruptor(t, "sw_update_automatico")));
    ASSERT_TRUE(esperar_ate([&] { return !backend_.pedidos_em("/rest/v1/rpc/definir_update_automatico").empty(); },
                            std::chrono::seconds(10)));
    // The last request is read: the change has to name this campus, since one without a campus
    // would speak for the institution.
    const auto corpo = backend_.pedidos_em("/rest/v1/rpc/definir_update_automatico").back().json();
    EXPECT_EQ(corpo["p_campus_id"], "c1");
    EXPECT_EQ(corpo["p_valor"], true);
    EXPECT_EQ(corpo["p_responsavel"], veltramond::dados::update_auto::AUTOR_TECNICO);
    // The change landed on this campus only, and the confirmation says so.
    ASSERT_TRUE(esperar_ate(
        [&] { return V::lbl_ua_nota(t)->text() == veltramond::base::i18n::tq("configuracoes.salvo_ativo_campus"); },
        std::chrono::seconds(10)));
}

TEST_F(Cartoes, TabelaDeCampiSoOProprioCampusEPortaoFechadoMantemOValor)
{
    vinculo({{"plano_id", "p1"}, {"campus_id", "c2"}, {"n_campus", 3}});
    // The institution allows updates, c1 has its own "no", c2 (this machine's campus) has no
    // choice and inherits, and c3 has its own "yes".
    ojson linhas = ojson::array({{{"campus_id", nullptr}, {"valor", true}},
                                 {{"campus_id", "c1"}, {"campus_nome", "Norte"}, {"valor", false}},
                                 {{"campus_id", "c2"}, {"campus_nome", "Sul"}, {"valor", nullptr}},
                                 {{"campus_id", "c3"}, {"campus_nome", "Leste"}, {"valor", true}}});
    backend_.rpc("listar_update_automatico", [&](const ojson&) { return linhas; });
    bool aceitar = false;
    backend_.rpc("definir_update_automatico", [&](const ojson&) { return ojson(aceitar); });
    auto* t = abrir();
    EXPECT_EQ(interruptor(t, "sw_update_automatico"), nullptr);
    cf::_SeletorOpcoes* c2 = nullptr;
    // The lambda both looks up and stores the selector, because the rows exist only after the
    // server's list has arrived. The other two selectors can then be looked up directly.
    ASSERT_TRUE(
        esperar_ate([&] { return (c2 = t->findChild<cf::_SeletorOpcoes*>(QStringLiteral("seletor_campus_c2"))); },
                    std::chrono::seconds(10)));
    auto* inst = t->findChild<cf::_SeletorOpcoes*>(QStringLiteral("seletor_instituicao"));
    auto* c1 = t->findChild<cf::_SeletorOpcoes*>(QStringLiteral("seletor_campus_c1"));
    ASSERT_TRUE(inst && c1);
    // Other rows are shown but locked: a campus technician may change just the campus the machine
    // belongs to.
    EXPECT_FALSE(inst->habilitado());
    EXPECT_FALSE(c1->habilitado());
    EXPECT_TRUE(c2->habilitado());
    EXPECT_EQ(c2->get(), veltramond::base::i18n::tq("configuracoes.update_auto_herda"));
    EXPECT_EQ(c1->get(), veltramond::base::i18n::tq("comum.nao"));

    // Refused: the row shows what is stored again.
    QTest::mouseClick(c2->botao(veltramond::base::i18n::tq("comum.sim")), Qt::LeftButton);
    // The row stays locked until the answer comes, and the refusal then takes it back from "yes"
    // to "inherits".
    EXPECT_FALSE(c2->habilitado());
    ASSERT_TRUE(esperar_ate([&] { return c2->habilitado(); }, std::chrono::seconds(10)));
    EXPECT_EQ(c2->get(), veltramond::base::i18n::tq("configuracoes.update_auto_herda"));
    EXPECT_EQ(V::lbl_estado_campi(t)->text(), veltramond::base::i18n::tq("sync_sessao.erro_salvar"));
    const auto pedidos = backend_.pedidos_em("/rest/v1/rpc/definir_update_automatico");
    ASSERT_FALSE(pedidos.empty());
    const auto corpo = pedidos.back().json();
    EXPECT_EQ(corpo["p_campus_id"], "c2");
    EXPECT_EQ(corpo["p_responsavel"], veltramond::dados::update_auto::AUTOR_TECNICO);
    delete t;

    // A closed gate locks the row but keeps showing the campus's own value.
    linhas[0]["valor"] = false;
    linhas[2]["valor"] = true;
    t = abrir();
    ASSERT_TRUE(
        esperar_ate([&] { return (c2 = t->findChild<cf::_SeletorOpcoes*>(QStringLiteral("seletor_campus_c2"))); },
                    std::chrono::seconds(10)));
    EXPECT_FALSE(c2->habilitado());
    EXPECT_EQ(c2->get(), veltramond::base::i18n::tq("comum.sim"));
}

TEST(Seletor, CliqueChamaUmaVezESetNaoChama)
{
    QWidget pai;
    cf::_SeletorOpcoes s(&pai, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 100, 44, QFont(), 5);
    // Three buttons of 100 and two gaps of 5 between them: 3 * 100 + 2 * 5 = 310.
    EXPECT_EQ(s.width(), 310);
    std::vector<QString> chamadas;
    s.configurar_comando([&](const QString& v) {
        // The new value must already be in place when the callback runs, so a callback may rely on
        // `get()`.
        EXPECT_EQ(s.get(), v);
        chamadas.push_back(v);
    });
    s.set(QStringLiteral("A"));
    EXPECT_TRUE(chamadas.empty());
    // Clicking the option that is already chosen isn't a change and stays silent.
    QTest::mouseClick(s.botao(QStringLiteral("A")), Qt::LeftButton);
    EXPECT_TRUE(chamadas.empty());
    QTest::mouseClick(s.botao(QStringLiteral("B")), Qt::LeftButton);
    EXPECT_EQ(chamadas, std::vector<QString>{QStringLiteral("B")});
    EXPECT_EQ(s.cor_de(QStringLiteral("B")), QString::fromUtf8(cf::_SeletorOpcoes::COR_ON));
    s.configurar_estado(false);
    // While disabled, the chosen option keeps a colour of its own, so it can still be told from
    // the others.
    EXPECT_EQ(s.cor_de(QStringLiteral("B")), QString::fromUtf8(cf::_SeletorOpcoes::COR_ON_HOVER));
    QTest::mouseClick(s.botao(QStringLiteral("C")), Qt::LeftButton);
    EXPECT_EQ(s.get(), QStringLiteral("B"));
    s.set(QStringLiteral("zz"));
    // `set` works on a disabled selector and also takes a value that matches no button: it is kept
    // as it is and no option is highlighted.
    EXPECT_EQ(s.get(), QStringLiteral("zz"));
    EXPECT_EQ(s.cor_de(QStringLiteral("B")), QString::fromUtf8(cf::_SeletorOpcoes::COR_OFF));
    EXPECT_EQ(chamadas.size(), 1u);
}

// ---- passwords and the notice ------------------------------------------------------------

TEST_F(Cartoes, FormDeSenhaRecusaSemGravarEAceitaNoCampus)
{
    std::vector<std::pair<std::string, std::string>> gravadas;
    // The form reaches passwords through these functions alone, so the test decides each verdict
    // and no real password is touched. "tec1" is the current password, and `gravadas` records each
    // save.
    cf::ServicosSenha s;
    s.verificar_senha = [](const std::string&, const std::string& x) { return x == "tec1"; };
    s.colide_com_responsavel = [](const std::string&) { return false; };
    s.salvar_senha = [&](const std::string& p, const std::string& x) {
        gravadas.emplace_back(p, x);
        return true;
    };
    s.escopo_senha = [] { return std::string("campus"); };
    s.vinculada = [] { return true; };
    // The `true` makes the form ask for the current password; without it `entry_atual` is null.
    auto* f = cf::FormSenha::abrir(app, "tecnico", true, s);
    ASSERT_TRUE(f->entry_atual);
    QPointer<QDialog> janela(f->janela);
    f->entry_atual->setText(QStringLiteral("errada"));
    f->entry_nova->setText(QStringLiteral("nova1"));
    QTest::keyClick(f->entry_confirmar, Qt::Key_Return);  // empty confirmation, but the current password comes first
    // The check runs off the window's thread; `salvando` going back to false marks its end, and
    // reading the message earlier would race with it.
    ASSERT_TRUE(esperar_ate([&] { return !f->salvando; }, std::chrono::seconds(10)));
    EXPECT_EQ(f->lbl_msg->text(), veltramond::base::i18n::tq("senha.erro_atual"));
    // Only the wrong field is emptied; the new password typed stays for the next try.
    EXPECT_TRUE(f->entry_atual->text().isEmpty());
    EXPECT_EQ(f->entry_nova->text(), QStringLiteral("nova1"));
    EXPECT_TRUE(gravadas.empty());

    f->entry_atual->setText(QStringLiteral("tec1"));
    f->entry_confirmar->setText(QStringLiteral("nova1"));
    ASSERT_TRUE(vt_teste::premir(f->btn_salvar));
    ASSERT_TRUE(esperar_ate([&] { return !f->salvando; }, std::chrono::seconds(10)));
    // The scope "campus" given above selects this message, which tells that the password holds for
    // the whole campus.
    EXPECT_EQ(f->lbl_msg->text(), veltramond::base::i18n::tq("senha.sucesso_campus"));
    EXPECT_EQ(gravadas, (std::vector<std::pair<std::string, std::string>>{{"tecnico", "nova1"}}));
    // Closes by itself.
    EXPECT_TRUE(esperar_ate([&] { return janela.isNull(); }, std::chrono::seconds(5)));

    // From the card: a professor who came from the Experiments screen must
    // prove the researcher's current password.
    app->sessao()["perfil"] = "professor";
    auto* t = abrir();
    ASSERT_TRUE(vt_teste::premir(V::btns_senha(t)[2]));
    auto* f2 = cf::FormSenha::atual();
    ASSERT_TRUE(f2);
    EXPECT_TRUE(f2->entry_atual);
    // Closed before the other button is pressed, so that `atual()` next returns the new form and
    // not this one.
    ASSERT_TRUE(vt_teste::premir(f2->btn_cancelar));
    app->sessao()["perfil"] = "tecnico";
    ASSERT_TRUE(vt_teste::premir(V::btns_senha(t)[1]));
    f2 = cf::FormSenha::atual();
    ASSERT_TRUE(f2);
    EXPECT_FALSE(f2->entry_atual);
    ASSERT_TRUE(vt_teste::premir(f2->btn_cancelar));
}

// The notice says it comes once: once for the data folder, whichever staff
// profile logs in first, and a folder where an earlier version marked it for
// one profile only does not show it again to the others.
TEST_F(Cartoes, AvisoDaNuvemUmaVezPorPastaDeDados)
{
    const std::vector<std::string> staff{"tecnico", "professor", "pesquisador"};
    // The fixture marks the notice as shown to the technician. Since one mark is enough to silence
    // it for the whole staff, the three keys must be emptied together.
    auto esquecer = [&] {
        for (const auto& p : staff) cs::atualizar({{cf::aviso_sync::_flag(p), nullptr}});
    };
    esquecer();
    for (const char* p : {"aluno", "participante", ""}) {
        // Profiles outside the staff get no window, and leave no mark that would use up the notice
        // before a staff member logs in.
        EXPECT_EQ(cf::aviso_sync::mostrar(app, p), nullptr);
        EXPECT_TRUE(cs::obter(cf::aviso_sync::_flag(p)).is_null());
    }
    for (const auto& primeiro : staff) {
        SCOPED_TRACE("first login: " + primeiro);
        esquecer();
        QPointer<QWidget> w(cf::aviso_sync::mostrar(app, primeiro));
        ASSERT_TRUE(w);
        // The mark is written on showing, not on closing: `w` is still open here.
        EXPECT_EQ(cs::obter(cf::aviso_sync::_flag(primeiro)), true);
        for (const auto& depois : staff) {
            // The loop includes the first profile itself. Should a window appear by mistake, the
            // delete below removes it; deleting a null pointer does nothing.
            QPointer<QWidget> outro(cf::aviso_sync::mostrar(app, depois));
            EXPECT_FALSE(outro) << "shown again to " << depois;
            delete outro.data();
        }
        delete w.data();
        // As an earlier version left the settings: the key of the one
        // profile that saw it, the others missing.
        esquecer();
        cs::atualizar({{cf::aviso_sync::_flag(primeiro), true}});
        for (const auto& depois : staff) EXPECT_TRUE(cf::aviso_sync::ja_mostrado(depois)) << depois;
    }
    esquecer();
    // Back to the mark that the fixture's SetUp leaves.
    cs::atualizar({{"sync_aviso_shown_tecnico", true}});
}

// The notice states the machine's real case: an institution's decision where
// there is one, and no institution on a machine that works alone.
TEST_F(Cartoes, AvisoDaNuvemSemInstituicaoNaoFalaDeInstituicao)
{
    struct Caso {
        ojson vinculo;
        bool sem_instituicao;
    };
    for (const char* lingua : {"pt", "en", "es"})
        for (const auto& [sw, sh] : {std::pair{1366, 768}, std::pair{1920, 1080}})
            for (const auto& c : std::vector<Caso>{{ojson::object(), true}, {ojson{{"instituicao", "UFX"}}, false}}) {
                SCOPED_TRACE(std::string(lingua) + " " + std::to_string(sw) + " " + c.vinculo.dump());
                veltramond::base::i18n::carregar(lingua);
                app->sw_ = sw;
                app->sh_ = sh;
                // Showing the notice marks it as seen, so without this the second round would get
                // null instead of a window.
                cs::atualizar({{"sync_aviso_shown_professor", nullptr},
                               {"sync_aviso_shown_tecnico", nullptr},
                               {"sync_aviso_shown_pesquisador", nullptr}});
                app->sessao()["vinculo"] = c.vinculo;
                QPointer<QWidget> w(cf::aviso_sync::mostrar(app, "professor"));
                ASSERT_TRUE(w);
                // Lets the layout settle; before that the label's width and height aren't the
                // final ones.
                QApplication::processEvents();
                auto* estado = w->findChild<QLabel*>(QStringLiteral("estado_aviso"));
                auto* texto = w->findChild<QPlainTextEdit*>(QStringLiteral("texto_aviso"));
                ASSERT_TRUE(estado && texto);
                // Compares two booleans: the text has to be the one for no institution exactly
                // when the case has none, and something else otherwise.
                EXPECT_EQ(estado->text() == veltramond::base::i18n::tq("sync_sessao.estado_sem_instituicao"),
                          c.sem_instituicao);
                // The body says who decides only where somebody does.
                EXPECT_EQ(texto->toPlainText(),
                          veltramond::base::i18n::tq(c.sem_instituicao ? "sync_sessao.aviso_texto_sem_instituicao"
                                                                       : "sync_sessao.aviso_texto"));
                if (!c.sem_instituicao) {
                    EXPECT_TRUE(estado->text() == veltramond::base::i18n::tq("sync_sessao.estado_ativo") ||
                                estado->text() == veltramond::base::i18n::tq("sync_sessao.estado_inativo"));
                }
                // The whole state line shows, inside the window.
                const QRect preciso = estado->fontMetrics().boundingRect(QRect(0, 0, estado->width(), 100000),
                                                                         Qt::TextWordWrap | Qt::AlignHCenter,
                                                                         estado->text());
                EXPECT_LE(preciso.width(), estado->width());
                EXPECT_GE(estado->height(), preciso.height());
                EXPECT_LE(estado->geometry().right(), w->width());
                delete w.data();
            }
    veltramond::base::i18n::carregar("pt");
    app->sessao().erase("vinculo");
}

// On a machine without an institution the session-data card asks no server
// and names nobody who would decide: it says the data stays on the machine.
TEST_F(Cartoes, DadosNaNuvemSemInstituicaoDizemQueFicamNoComputador)
{
    // The server would answer "on" if it were asked; the machine has no institution, so the card
    // must show its local text and a locked switch regardless.
    rpc("obter_sync_sessao", true);
    auto* t = abrir();
    auto* nota = t->frame_up->findChild<QLabel*>(QStringLiteral("nota_institucional"));
    ASSERT_TRUE(nota);
    EXPECT_EQ(nota->text(), veltramond::base::i18n::tq("configuracoes.upload_csv_sem_instituicao"));
    EXPECT_FALSE(interruptor(t, "sw_upload_csv")->isEnabled());
    // Nor the institution's part: no audit line, so no read of the decision.
    EXPECT_EQ(t->frame_up->findChild<QLabel*>(QStringLiteral("auditoria_institucional")), nullptr);
}

}  // namespace

// A password change that this computer could not write says why and which
// password still opens the profile; the longest of those advices (a damaged
// entry, naming the password file and the settings file) fits the form, at
// both reference screens, in every language, asked with and without the
// current password; a short one leaves the form's size as it was.
TEST_F(Cartoes, ConselhoDaTrocaNaoGravadaCabeNoFormulario)
{
    namespace g = veltramond::dados::gerenciador;
    const vt_teste::FontesDoPrograma fontes;
    const std::pair<int, int> telas[] = {{1920, 1080}, {1366, 768}};
    // With two screen sizes, three languages and the form with or without the current password,
    // the four cases make 2 * 3 * 2 * 4 = 48 forms.
    const g::SenhaVigente vigentes[] = {g::SenhaVigente::guardada, g::SenhaVigente::padrao, g::SenhaVigente::nenhuma,
                                        g::SenhaVigente::entrada_danificada};
    for (const auto& [w, h] : telas)
        for (const char* idioma : {"pt", "en", "es"})
            for (const bool requer : {true, false})
                for (const auto vigente : vigentes) {
                    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + idioma +
                                 (requer ? " with" : " without") + " the current password, advice " +
                                 g::chave_senha_vigente(vigente));
                    veltramond::base::i18n::carregar(idioma);
                    definir_tamanho(app, w, h);
                    cf::ServicosSenha s;
                    s.verificar_senha = [](const std::string&, const std::string& x) { return x == "tec1"; };
                    s.colide_com_responsavel = [](const std::string&) { return false; };
                    // The return type is written out because a body that only throws would be
                    // deduced as void, which doesn't fit a service that returns bool. The
                    // exception carries the reason and which password still works.
                    s.salvar_senha = [vigente](const std::string&, const std::string&) -> bool {
                        throw g::ErroGravacaoSenha("somente_leitura", vigente);
                    };
                    auto* f = cf::FormSenha::abrir(app, "tecnico", requer, s);
                    QPointer<QDialog> janela(f->janela);
                    // Taken before there is a message, as the measure for the short advice below.
                    const int altura = janela->height();
                    // Null in the rounds that don't ask for the current password.
                    if (f->entry_atual) f->entry_atual->setText(QStringLiteral("tec1"));
                    f->entry_nova->setText(QStringLiteral("nova1"));
                    f->entry_confirmar->setText(QStringLiteral("nova1"));
                    ASSERT_TRUE(vt_teste::premir(f->btn_salvar));
                    ASSERT_TRUE(esperar_ate([&] { return !f->salvando; }, std::chrono::seconds(10)));
                    // The label also gives the reason for the failure, so the advice is looked for
                    // inside the text instead of compared with the whole.
                    ASSERT_TRUE(f->lbl_msg->text().contains(
                        veltramond::base::i18n::tq(g::chave_senha_vigente(vigente), g::campos_senhas())));
                    QApplication::processEvents();
                    EXPECT_EQ(vt_teste::texto_cortado(janela.data()), "");
                    // Whole inside the form, above its buttons.
                    const QRect msg_r(f->lbl_msg->mapTo(janela.data(), QPoint(0, 0)), f->lbl_msg->size());
                    EXPECT_TRUE(janela->rect().contains(msg_r)) << "the message goes past the form's edge";
                    // `bottom()` is the last row inside the rectangle, so equality would mean a
                    // single shared row with the button's top.
                    EXPECT_LE(msg_r.bottom(), f->btn_salvar->mapTo(janela.data(), QPoint(0, 0)).y())
                        << "the message runs under the buttons";
                    // A short one leaves the form as it was.
                    if (vigente == g::SenhaVigente::guardada) {
                        EXPECT_EQ(janela->height(), altura);
                    }
                    // Pictures for looking at by eye, saved only when the variable names a folder.
                    // The form in Portuguese at 1920 that asks for the current password becomes
                    // "senha_pt_1920_1.png".
                    if (std::getenv("VT_CAPTURAS") && vigente == g::SenhaVigente::entrada_danificada)
                        janela->grab().save(
                            QString::fromLatin1(std::getenv("VT_CAPTURAS")) +
                            QStringLiteral("/senha_%1_%2_%3.png").arg(QLatin1String(idioma)).arg(w).arg(requer));
                    ASSERT_TRUE(vt_teste::premir(f->btn_cancelar));
                    // The form must be gone before the next round opens its own in another
                    // language or size.
                    EXPECT_TRUE(esperar_ate([&] { return janela.isNull(); }, std::chrono::seconds(5)));
                }
    veltramond::base::i18n::carregar("pt");
}
