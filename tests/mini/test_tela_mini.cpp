// The Mini screen in the real main window against the stand-in Mini and
// backend: overview and quota, creation through the form, the gate and
// deletion, every editor tab, the downloads; screenshots at two sizes.
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "../app/app_de_teste.h"
#include "base/_base.h"
#include "telas/janela/arranque_servicos.h"
#include "base/config_store.h"
#include "dados/identidade_maquina.h"
#include "rede/supabase_config.h"
#include "mini/cliente.h"
#include "suporte/backend_falso.h"
#include "suporte/mini_falso.h"
#include "suporte/pasta_temporaria.h"
#include "cripto/cripto.h"
#include "cripto/cripto_zk.h"
#include "rede/http.h"
#include "base/i18n.h"
#include "telas/mini/tela_mini.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/janela/veltramond_app.h"

namespace {

namespace fs = std::filesystem;
namespace te = veltramond::telas;
namespace cr = veltramond::sync::cripto;
using J = nlohmann::ordered_json;
using vt_app_teste::esperar_ate;
using veltramond::telas::i18n::t;

class TelaMiniTeste : public vt_app_teste::ComJanela<> {
protected:
    void SetUp() override
    {
        te::i18n::carregar("pt");
        veltramond::sync::http::_limitar_timeout_para_testes(3000);
        veltramond::instituicao::supabase_config::_definir_para_testes(backend_.url(), "pk");
        veltramond::mini::_definir_mini_url_para_testes(falso_.url());
        veltramond::dados::identidade_maquina::_definir_fingerprint_para_testes(
            std::optional<std::string>(std::string("fp-teste")));
        fs::remove(cr::_caminho_k1());
        te::utils::_responder_dialogos([this](const te::utils::PedidoDialogo& p) {
            dialogos_.push_back(p.msg.toStdString());
            return std::string(resposta_);
        });
        te::TelaMini::abrir_url_fn = [this](const std::string& u) { urls_.push_back(u); };
        te::TelaMini::escolher_pasta_fn = [this](QWidget*, const std::string&) { return pasta_.string(); };
        tam_antes_ = {app->_sw, app->_sh};
        app->_sw = 1920;
        app->_sh = 1080;
        app->sessao["perfil"] = "pesquisador";
        app->sessao["vinculo"] = J{{"plano_id", 1}, {"campus_id", "7"}};
        falso_.campus("7", "Campus Centro", J{{"mini_pacotes_extra", 0}});
    }
    void TearDown() override
    {
        delete tela_.data();
        te::utils::_responder_dialogos(nullptr);
        app->_sw = tam_antes_.first;
        app->_sh = tam_antes_.second;
        veltramond::mini::_definir_mini_url_para_testes(std::nullopt);
        veltramond::instituicao::supabase_config::_definir_para_testes("", "");
        veltramond::dados::identidade_maquina::_definir_fingerprint_para_testes(std::nullopt);
        fs::remove(cr::_caminho_k1());
    }

    te::TelaMini* abrir()
    {
        tela_ = new te::TelaMini(app);
        tela_->resize(app->_sw, app->_sh);
        tela_->show();
        EXPECT_TRUE(esperar_ate([this] { return !cartoes().empty() || rotulo_com(t("mini.campus_sem_pesquisa")); }, 10));
        vt_app_teste::esvaziar_fila();  // widgets added to a shown layout appear one event later
        return tela_;
    }
    std::vector<QFrame*> cartoes(QWidget* em = nullptr) const
    {
        std::vector<QFrame*> r;
        for (QFrame* f : (em ? em : tela_->_scroll_p_cards)->findChildren<QFrame*>(QStringLiteral("cartao")))
            if (!f->isHidden()) r.push_back(f);
        return r;
    }
    QLabel* rotulo_com(const std::string& texto, QWidget* em = nullptr) const
    {
        for (QLabel* l : (em ? em : tela_.data())->findChildren<QLabel*>())
            if (l->text().toStdString() == texto && !l->isHidden()) return l;
        return nullptr;
    }
    template <class W>
    W* achar(const char* nome, QWidget* em = nullptr) const
    {
        // Visible only: a closed editor keeps its widgets until the next opening.
        for (W* w : (em ? em : tela_.data())->findChildren<W*>(QString::fromLatin1(nome)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    void capturar(const char* nome)
    {
        const fs::path pasta = fs::path(veltramond::base::PASTA_APP()) / ".." / "capturas";
        fs::create_directories(pasta);
        vt_app_teste::esvaziar_fila();
        tela_->grab().save(QString::fromStdString((pasta / nome).string()));
    }

    vt_teste::BackendFalso backend_;
    vt_teste::MiniFalso falso_{backend_};
    QPointer<te::TelaMini> tela_;
    std::vector<std::string> dialogos_, urls_;
    const char* resposta_ = "sim";
    fs::path pasta_ = vt_teste::nova_pasta("destino");
    std::pair<int, int> tam_antes_;
};

TEST_F(TelaMiniTeste, VisaoGeralComCotaEAbaDaInstituicao)
{
    falso_.criar("7", "ativa", "Estudo ativo", "", J{{"ativa", true}, {"sessoes", 940}, {"autores", "Ana"}});
    falso_.criar("7", "protegida", "Estudo protegido", "s3nh4", J{{"sessoes", 20}});
    falso_.campus("8", "Campus Norte");
    falso_.criar("8", "alheia", "De outro campus");
    abrir();
    QLabel* cota = achar<QLabel>("cota");
    ASSERT_NE(cota, nullptr);
    EXPECT_EQ(cota->text(), te::i18n::tq("mini.sessoes_utilizadas",
                                         {{"total_sess", 960}, {"limite_sess", 1000}, {"disponivel", 40}, {"n", 2}}));
    EXPECT_NE(cota->styleSheet().indexOf(QStringLiteral("#f9c74f"), 0, Qt::CaseInsensitive), -1);
    EXPECT_EQ(cartoes().size(), 2u);
    // Only the own campus's panel keys are held; the other campus is a count.
    EXPECT_EQ(tela_->_chaves.size(), 2u);
    ASSERT_TRUE(tela_->_tab_inst_existe);
    ASSERT_NE(tela_->_scroll_inst, nullptr);
    EXPECT_EQ(cartoes(tela_->_scroll_inst).size(), 2u);  // the own row, expanded with its cards
    EXPECT_NE(rotulo_com(t("mini.n_pesquisas", {{"n", 1}}), tela_->_scroll_inst), nullptr);
    EXPECT_EQ(rotulo_com("De outro campus"), nullptr);
    // The protected study shows the lock.
    EXPECT_EQ(tela_->findChildren<QLabel*>(QStringLiteral("cadeado")).size(), 2u);  // own tab + institution row
    capturar("mini_1920.png");
    // Switching to the institution tab hides the new-study button.
    tela_->_inner_tabs->setCurrentIndex(1);
    EXPECT_TRUE(tela_->_btn_nova_pesq->isHidden());
    tela_->_inner_tabs->setCurrentIndex(0);
    EXPECT_FALSE(tela_->_btn_nova_pesq->isHidden());
}

TEST_F(TelaMiniTeste, CriacaoPeloFormularioAteOCartao)
{
    abrir();
    ASSERT_NE(rotulo_com(t("mini.campus_sem_pesquisa")), nullptr);
    EXPECT_FALSE(tela_->_tab_inst_existe);
    tela_->_btn_nova_pesq->click();
    ASSERT_FALSE(tela_->_form_nova->isHidden());
    achar<QLineEdit>("e_nome")->setText(QStringLiteral("Memória de Trabalho"));
    achar<QLineEdit>("e_slug")->setText(QStringLiteral("memoria"));
    achar<QLineEdit>("e_senha_nova")->setText(QStringLiteral("abc"));
    achar<QLineEdit>("e_senha_conf")->setText(QStringLiteral("abc"));
    QPushButton* criar = achar<QPushButton>("criar");
    criar->click();
    EXPECT_EQ(tela_->_lbl_form_err->text(), te::i18n::tq("mini.erro_senha_obrigatoria"));
    achar<QLineEdit>("e_senha_nova")->setText(QStringLiteral("abcd"));
    achar<QLineEdit>("e_senha_conf")->setText(QStringLiteral("abcd"));
    capturar("mini_form_1920.png");
    criar->click();
    // Create waits for the worker: a second press creates nothing.
    EXPECT_FALSE(criar->isEnabled());
    criar->click();
    ASSERT_TRUE(esperar_ate([this] { return cartoes().size() == 1; }, 10));
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/criar_mini_pesquisa"), 1u);
    EXPECT_TRUE(tela_->_form_nova->isHidden());
    // Without K1 the study is created and the dialog says so.
    ASSERT_TRUE(esperar_ate([this] { return !dialogos_.empty(); }, 5));
    EXPECT_EQ(dialogos_.back(), t("mini.pesquisa_criada_sem_k1"));
}

// The Mini out of reach just after the study was made: the dialog names the
// step left undone and offers to finish it; finishing leaves the study ready.
TEST_F(TelaMiniTeste, CriacaoIncompletaOfereceConcluirEConclui)
{
    abrir();
    falso_.falhar("/api/pesquisas/", vt_teste::Falha::erro_http, 503, 1);
    tela_->_btn_nova_pesq->click();
    achar<QLineEdit>("e_nome")->setText(QStringLiteral("Atenção"));
    achar<QLineEdit>("e_slug")->setText(QStringLiteral("atencao"));
    achar<QLineEdit>("e_senha_nova")->setText(QStringLiteral("abcd"));
    achar<QLineEdit>("e_senha_conf")->setText(QStringLiteral("abcd"));
    resposta_ = "concluir";
    achar<QPushButton>("criar")->click();
    ASSERT_TRUE(esperar_ate([this] { return dialogos_.size() >= 2; }, 10));
    EXPECT_NE(dialogos_[0].find(t("mini.etapa_senha")), std::string::npos) << dialogos_[0];
    EXPECT_NE(dialogos_[0].find(t("mini.incompleta_pergunta")), std::string::npos) << dialogos_[0];
    EXPECT_EQ(dialogos_[1], t("mini.pesquisa_criada_sem_k1"));
    const auto linhas = backend_.linhas("mini_pesquisas");
    ASSERT_EQ(linhas.size(), 1u);
    const J idj = linhas[0]["id"];
    const auto p = falso_.pesquisa(idj.is_string() ? idj.get<std::string>() : idj.dump());
    EXPECT_EQ(p.senha, "abcd");
    EXPECT_TRUE(p.inicializada);
}

TEST_F(TelaMiniTeste, PortaoDeSenhaEExclusao)
{
    const std::string id = falso_.criar("7", "protegida", "Protegida", "s3nh4");
    abrir();
    ASSERT_EQ(cartoes().size(), 1u);
    achar<QPushButton>("excluir", cartoes()[0])->click();
    ASSERT_TRUE(esperar_ate([this] { return achar<QLineEdit>("e_senha") != nullptr; }, 5));
    QLineEdit* e = achar<QLineEdit>("e_senha");
    e->setText(QStringLiteral("errada"));
    QPushButton* confirmar = achar<QPushButton>("confirmar");
    confirmar->click();
    EXPECT_FALSE(confirmar->isEnabled());  // one check at a time
    ASSERT_TRUE(esperar_ate([this] { auto* l = achar<QLabel>("lbl_err"); return l && l->text() == te::i18n::tq("login.erro"); }, 5));
    EXPECT_TRUE(e->text().isEmpty());
    // The right password, then a declined confirmation: nothing is deleted.
    resposta_ = "nao";
    e->setText(QStringLiteral("s3nh4"));
    confirmar->click();
    ASSERT_TRUE(esperar_ate([this] { return !dialogos_.empty(); }, 5));
    EXPECT_EQ(dialogos_.back(), t("mini.excluir_pesquisa_confirm", {{"nome", "Protegida"}}));
    EXPECT_TRUE(falso_.existe(id));
    resposta_ = "sim";
    confirmar->click();
    ASSERT_TRUE(esperar_ate([this] { return rotulo_com(t("mini.campus_sem_pesquisa")) != nullptr; }, 10));
    EXPECT_FALSE(falso_.existe(id));
    EXPECT_TRUE(backend_.linhas("mini_pesquisas").empty());
}

TEST_F(TelaMiniTeste, EditorComTodasAsAbas)
{
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    const std::string id = falso_.criar("7", "estudo", "Estudo", "", J{{"descricao", "Texto guardado"}});
    // The study's key pair as creation leaves it, one sealed result and one plain.
    auto [priv, pub] = veltramond::sync::cripto_zk::gerar_par();
    const std::string csv = "sujeito;acertos\nAna;3\n";
    falso_.alterar(id, [&](vt_teste::PesquisaFalsa& s) {
        s.priv_zk_enc = cr::base64(cr::criptografar(priv));
        s.resultados = {{"ana.csv.vtrm", veltramond::sync::cripto_zk::selar(csv, pub)}, {"bia.csv", "b"}};
        s.experimentos = J::array({J{{"id", "e1"}, {"nome_exibido", "Memória"}}, J{{"id", "e2"}, {"nome", "Atenção"}}});
        s.participantes = J::array({J{{"id", "p-0001-aaaa"}, {"fase_atual", 1}, {"pontos_total", 12}}});
        s.senha = "velha";
    });
    abrir();
    // The study has a panel password: the gate comes first.
    ASSERT_EQ(cartoes().size(), 1u);
    achar<QPushButton>("editar", cartoes()[0])->click();
    ASSERT_TRUE(esperar_ate([this] { return achar<QLineEdit>("e_senha") != nullptr; }, 5));
    achar<QLineEdit>("e_senha")->setText(QStringLiteral("velha"));
    achar<QPushButton>("confirmar")->click();
    ASSERT_TRUE(esperar_ate([this] { return !tela_->_frame_edicao->isHidden(); }, 5));
    ASSERT_EQ(tela_->_tabs_edicao->count(), 8);
    // Identification: the stored description arrives, then a save.
    QTextEdit* desc = achar<QTextEdit>("id_desc");
    ASSERT_TRUE(esperar_ate([desc] { return desc->toPlainText() == QStringLiteral("Texto guardado"); }, 5));
    achar<QLineEdit>("id_nome")->setText(QStringLiteral("Estudo novo"));
    achar<QPushButton>("id_salvar")->click();
    ASSERT_TRUE(esperar_ate([this] { auto* l = achar<QLabel>("id_msg"); return l && l->text() == te::i18n::tq("mini.identificacao_salva"); }, 5));
    EXPECT_EQ(backend_.linhas("mini_pesquisas")[0]["nome_pesquisa"], "Estudo novo");
    EXPECT_EQ(backend_.linhas("mini_pesquisas")[0]["descricao"], "Texto guardado");
    capturar("mini_editor_1920.png");

    // Researchers: the advisor's form.
    tela_->_tabs_edicao->setCurrentIndex(1);
    ASSERT_TRUE(esperar_ate([this] { return achar<QPushButton>("add_orientador") != nullptr; }, 5));
    achar<QLineEdit>("add_orientador_nome")->setText(QStringLiteral("  Profa. Ana "));
    achar<QLineEdit>("add_orientador_email")->setText(QStringLiteral("ana@exemplo.org"));
    achar<QPushButton>("add_orientador")->click();
    ASSERT_TRUE(esperar_ate([this, id] { return falso_.pesquisa(id).pesquisadores.size() == 1; }, 5));
    const J r = falso_.pesquisa(id).pesquisadores[0];
    EXPECT_EQ(r["nome"], "Profa. Ana");
    EXPECT_EQ(r["orientador"], true);

    // Instructions: saved alone, trimmed.
    tela_->_tabs_edicao->setCurrentIndex(2);
    QPushButton* salvar_instr = achar<QPushButton>("salvar_instrucoes");
    ASSERT_TRUE(esperar_ate([salvar_instr] { return salvar_instr->isEnabled(); }, 5));
    achar<QTextEdit>("txt_instrucoes")->setPlainText(QStringLiteral("\n  Leia com calma.\nDepois clique.  \n"));
    salvar_instr->click();
    ASSERT_TRUE(esperar_ate([this] { return backend_.linhas("mini_pesquisas")[0]["instrucoes"] == "Leia com calma.\nDepois clique."; }, 5));
    EXPECT_TRUE(backend_.linhas("mini_pesquisas")[0]["tcle"].is_null());
    // Each save says what it saved.
    ASSERT_TRUE(esperar_ate([this] { auto* l = achar<QLabel>("msg_instrucoes"); return l && l->text() == te::i18n::tq("mini.instrucoes_salvas"); }, 5));
    tela_->_tabs_edicao->setCurrentIndex(3);
    QPushButton* salvar_tcle = achar<QPushButton>("salvar_tcle");
    ASSERT_TRUE(esperar_ate([salvar_tcle] { return salvar_tcle->isEnabled(); }, 5));
    achar<QTextEdit>("txt_tcle")->setPlainText(QStringLiteral("Concordo."));
    salvar_tcle->click();
    ASSERT_TRUE(esperar_ate([this] { auto* l = achar<QLabel>("msg_tcle"); return l && l->text() == te::i18n::tq("mini.tcle_salvo"); }, 5));
    EXPECT_EQ(backend_.linhas("mini_pesquisas")[0]["tcle"], "Concordo.");

    // Task sequences: a new one with the second experiment ticked first.
    tela_->_tabs_edicao->setCurrentIndex(4);
    ASSERT_TRUE(esperar_ate([this] { return rotulo_com(t("mini.nenhum_experimento")) != nullptr; }, 5));
    tela_->_btn_nova_seq_ed->click();
    ASSERT_TRUE(esperar_ate([this] { return tela_->findChildren<QCheckBox*>().size() == 2; }, 5));
    achar<QLineEdit>("seq_nome")->setText(QStringLiteral("Bloco A"));
    const auto caixas = tela_->findChildren<QCheckBox*>();
    caixas[1]->setChecked(true);
    caixas[0]->setChecked(true);
    achar<QPushButton>("seq_criar")->click();
    ASSERT_TRUE(esperar_ate([this] { return achar<QPushButton>("seq_ativar") != nullptr; }, 5));
    ASSERT_EQ(falso_.pesquisa(id).sequencias.size(), 1u);
    const J seq = falso_.pesquisa(id).sequencias[0];
    EXPECT_EQ(seq["experimentos"], J::array({"e1", "e2"}));
    EXPECT_NE(rotulo_com("  \u2022 Memória"), nullptr);

    // Participants.
    tela_->_tabs_edicao->setCurrentIndex(5);
    ASSERT_TRUE(esperar_ate([this] { return rotulo_com(t("mini.total_participantes", {{"n", 1}})) != nullptr; }, 5));
    EXPECT_NE(rotulo_com("p-0001-a"), nullptr);

    // Results: the sealed file lands opened, under its CSV name.
    tela_->_tabs_edicao->setCurrentIndex(6);
    ASSERT_TRUE(esperar_ate([this] { return achar<QPushButton>("baixar:ana.csv.vtrm") != nullptr; }, 5));
    capturar("mini_resultados_1920.png");
    achar<QPushButton>("baixar:ana.csv.vtrm")->click();
    ASSERT_TRUE(esperar_ate([this] { return fs::exists(pasta_ / "ana.csv"); }, 5));
    EXPECT_EQ(vt_app_teste::ler_arquivo(pasta_ / "ana.csv"), csv);
    achar<QPushButton>("baixar_tudo")->click();
    ASSERT_TRUE(esperar_ate([this] { return fs::exists(pasta_ / "resultados_estudo.zip"); }, 5));

    // Panel password: changed, then the editor closes by itself.
    tela_->_tabs_edicao->setCurrentIndex(7);
    achar<QLineEdit>("seg_atual")->setText(QStringLiteral("velha"));
    achar<QLineEdit>("seg_nova")->setText(QStringLiteral(" nova1 "));
    achar<QLineEdit>("seg_conf")->setText(QStringLiteral("nova1"));
    const auto cargas = backend_.contar("/rest/v1/rpc/get_mini_campus_overview");
    // The study is renamed on the server meanwhile: only the list drawn from
    // the fresh answer shows the new name (closing the editor first draws the
    // list it had).
    backend_.alterar_linhas("mini_pesquisas", [](J& linhas) {
        for (auto& l : linhas) l["nome_pesquisa"] = "Estudo renomeado";
    });
    achar<QPushButton>("seg_salvar")->click();
    ASSERT_TRUE(esperar_ate([this, id] { return falso_.pesquisa(id).senha == "nova1"; }, 5));
    ASSERT_TRUE(esperar_ate([this] { return tela_->_frame_edicao->isHidden(); }, 5));
    ASSERT_TRUE(esperar_ate([this, cargas] { return backend_.contar("/rest/v1/rpc/get_mini_campus_overview") > cargas; }, 5));

    // A change of slug: the link follows the entry, and a second save in the
    // same editor reaches the study under its new slug.
    ASSERT_TRUE(esperar_ate(
        [this] {
            return cartoes().size() == 1 && rotulo_com("Estudo renomeado", cartoes()[0]) &&
                   achar<QPushButton>("editar", cartoes()[0]);
        },
        5));
    achar<QPushButton>("editar", cartoes()[0])->click();
    ASSERT_TRUE(esperar_ate([this] { return achar<QLineEdit>("e_senha") != nullptr; }, 5));
    achar<QLineEdit>("e_senha")->setText(QStringLiteral("nova1"));
    achar<QPushButton>("confirmar")->click();
    ASSERT_TRUE(esperar_ate([this] { auto* b = achar<QPushButton>("id_salvar"); return b && b->isEnabled(); }, 5));
    achar<QLineEdit>("id_slug")->setText(QStringLiteral("estudo-novo"));
    EXPECT_EQ(achar<QLineEdit>("id_link")->text().toStdString(), falso_.url() + "/p/estudo-novo/");
    achar<QPushButton>("id_salvar")->click();
    ASSERT_TRUE(esperar_ate([this] { auto* l = achar<QLabel>("id_msg"); return l && l->text() == te::i18n::tq("mini.identificacao_salva"); }, 5));
    achar<QPushButton>("id_salvar")->click();
    ASSERT_TRUE(esperar_ate([this] { return falso_.contar("PATCH", "/p/estudo-novo/painel/identificacao") == 1; }, 5));
}

TEST_F(TelaMiniTeste, TextoQueNaoCarregouNaoESalvoPorCima)
{
    const std::string id = falso_.criar("7", "estudo", "Estudo", "", J{{"descricao", "Guardada"}, {"instrucoes", "Guardadas"}});
    abrir();
    backend_.falhar("/rest/v1/mini_pesquisas", vt_teste::Falha::erro_http, 500, 3);
    ASSERT_EQ(cartoes().size(), 1u);
    achar<QPushButton>("editar", cartoes()[0])->click();
    ASSERT_TRUE(esperar_ate([this] { auto* l = achar<QLabel>("id_msg"); return l && !l->text().isEmpty(); }, 5));
    EXPECT_EQ(achar<QLabel>("id_msg")->text(), te::i18n::tq("mini.texto_nao_carregado"));
    EXPECT_FALSE(achar<QPushButton>("id_salvar")->isEnabled());
    tela_->_tabs_edicao->setCurrentIndex(2);
    ASSERT_TRUE(esperar_ate([this] { auto* l = achar<QLabel>("msg_instrucoes"); return l && !l->text().isEmpty(); }, 5));
    EXPECT_FALSE(achar<QPushButton>("salvar_instrucoes")->isEnabled());
    achar<QPushButton>("salvar_instrucoes")->click();  // disabled: no save starts
    vt_app_teste::esvaziar_fila();
    EXPECT_EQ(backend_.linhas("mini_pesquisas")[0]["instrucoes"], "Guardadas");
    EXPECT_EQ(backend_.linhas("mini_pesquisas")[0]["descricao"], "Guardada");
    (void)id;
}

TEST_F(TelaMiniTeste, IndicadorDeSaude)
{
    falso_.falhar("/health", vt_teste::Falha::erro_http, 204);
    abrir();
    ASSERT_TRUE(esperar_ate([this] { return tela_->_lbl_status->text() == te::i18n::tq("mini.status_indisponivel"); }, 5));
    EXPECT_FALSE(tela_->_pulse_ativo);
    EXPECT_NE(tela_->_ping_job, 0u);
    // Up: the pulse runs on one pending timer; leaving cancels both timers.
    tela_->_atualizar_dot(true);
    EXPECT_TRUE(tela_->_pulse_ativo);
    EXPECT_EQ(tela_->_pulse_step, 1);
    tela_->_atualizar_dot(true);
    EXPECT_EQ(tela_->_pulse_step, 1);
    const auto ping = tela_->_ping_job;
    const auto pulso = tela_->_pulse_job;
    tela_->destroy();
    EXPECT_FALSE(te::utils::after_cancel(ping));
    EXPECT_FALSE(te::utils::after_cancel(pulso));
}

TEST_F(TelaMiniTeste, FalhaDaVisaoGeralMostraAMensagemAmigavel)
{
    backend_.falhar("/rest/v1/rpc/get_mini_campus_overview", vt_teste::Falha::erro_http, 503);
    tela_ = new te::TelaMini(app);
    tela_->show();
    ASSERT_TRUE(esperar_ate([this] { return achar<QLabel>("erro_carga") != nullptr; }, 10));
    EXPECT_EQ(achar<QLabel>("erro_carga")->text(), te::i18n::tq("mini.erro_502_503_504"));
}

// Without a Mini address every part of the screen says why it is empty, in
// each language: the own-campus tab, the institution tab (what would fill
// it) and the Status button, which has no page to open.
TEST_F(TelaMiniTeste, SemEnderecoDoMiniATelaDizQueNaoEstaConfigurado)
{
    veltramond::mini::_definir_mini_url_para_testes("http://mini.exemplo.org");  // plain HTTP elsewhere: refused
    for (const char* lingua : {"pt", "en", "es"}) {
        SCOPED_TRACE(lingua);
        te::i18n::carregar(lingua);
        dialogos_.clear();
        delete tela_.data();
        tela_ = new te::TelaMini(app);
        tela_->resize(app->_sw, app->_sh);
        tela_->show();
        EXPECT_NE(rotulo_com(t("mini.tela_nao_configurada")), nullptr);
        EXPECT_FALSE(tela_->_btn_nova_pesq->isEnabled());
        EXPECT_EQ(tela_->_lbl_status->text().toStdString(), t("mini.status_nao_configurado"));

        ASSERT_TRUE(tela_->_tab_inst_existe);
        tela_->_inner_tabs->setCurrentWidget(tela_->_tab_inst);
        QApplication::processEvents();
        const QLabel* inst = rotulo_com(t("mini.aba_instituicao_nao_configurada"), tela_->_tab_inst);
        ASSERT_NE(inst, nullptr) << "the institution tab is blank";
        EXPECT_TRUE(inst->isVisible());
        EXPECT_NE(inst->text().toStdString(), "mini.aba_instituicao_nao_configurada") << "no translation";

        QPushButton* status = nullptr;
        for (QPushButton* b : tela_->findChildren<QPushButton*>())
            if (b->text() == te::i18n::tq("mini.status_link")) status = b;
        ASSERT_NE(status, nullptr);
        status->click();
        EXPECT_EQ(dialogos_, std::vector<std::string>{t("mini.status_sem_endereco")}) << "Status did nothing";
        EXPECT_TRUE(urls_.empty());
    }
    te::i18n::carregar("pt");
    EXPECT_EQ(falso_.pedidos().size(), 0u);
}

TEST_F(TelaMiniTeste, CapturasEmTresLinguasEDoisTamanhos)
{
    falso_.criar("7", "ativa", "Estudo de atenção", "", J{{"ativa", true}, {"sessoes", 120}, {"autores", "Ana, Bia"}});
    falso_.criar("7", "protegida", "Estudo protegido", "s3nh4", J{{"sessoes", 20}});
    for (const char* lingua : {"pt", "en", "es"})
        for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
            te::i18n::carregar(lingua);
            app->_sw = w;
            app->_sh = h;
            delete tela_.data();
            abrir();
            tela_->_toggle_info();
            capturar((std::string("mini_") + lingua + "_" + std::to_string(w) + ".png").c_str());
        }
    te::i18n::carregar("pt");
}

}  // namespace

namespace {

// For looking at the screen on a real display and driving it by hand or with
// xdotool: VT_MINI_DEMO=<seconds> runs the screen against the stand-ins
// until it is left or the time runs out. Skipped otherwise.
TEST_F(TelaMiniTeste, Demonstracao)
{
    const char* segundos = std::getenv("VT_MINI_DEMO");
    if (segundos == nullptr) GTEST_SKIP() << "VT_MINI_DEMO not set";
    te::utils::_responder_dialogos(nullptr);
    if (const char* l = std::getenv("VT_MINI_LINGUA")) te::i18n::carregar(l);
    if (const char* a = std::getenv("VT_MINI_ALTURA")) {
        app->_sh = std::atoi(a);
        app->_sw = app->_sh == 768 ? 1366 : 1920;
    }
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    falso_.campus("8", "Campus Norte");
    falso_.criar("8", "norte", "Estudo do norte");
    const std::string id = falso_.criar("7", "atencao", "Estudo de atenção", "", J{{"ativa", true}, {"sessoes", 930}, {"autores", "Ana"}});
    falso_.criar("7", "protegido", "Estudo protegido", "s3nh4");
    auto [priv, pub] = veltramond::sync::cripto_zk::gerar_par();
    falso_.alterar(id, [&](vt_teste::PesquisaFalsa& s) {
        s.priv_zk_enc = cr::base64(cr::criptografar(priv));
        s.resultados = {{"ana.csv.vtrm", veltramond::sync::cripto_zk::selar("sujeito;acertos\nAna;3\n", pub)},
                        {"bia.csv", "sujeito;acertos\nBia;2\n"}};
        s.experimentos = J::array({J{{"id", "e1"}, {"nome_exibido", "Memória"}}, J{{"id", "e2"}, {"nome", "Atenção"}}});
        s.participantes = J::array({J{{"id", "p-0001-aaaa"}, {"fase_atual", 1}, {"pontos_total", 12}}});
    });
    tela_ = new te::TelaMini(app);
    tela_->setParent(nullptr);
    tela_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    tela_->setGeometry(0, 0, app->_sw, app->_sh);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != tela_) w->hide();
    tela_->show();
    tela_->raise();
    tela_->activateWindow();
    esperar_ate([this] { return tela_.isNull() || !tela_->isVisible(); }, std::atof(segundos));
}

}  // namespace
