// Download of a participant's earlier result files from the selection screen:
// the destination dialog, the local save into the results folder, the e-mail
// through the relay, and the download label's states.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "base/_base.h"
#include "base/config_store.h"
#include "dados/email_csv.h"
#include "dados/gerenciador.h"
#include "dados/historico.h"
#include "dados/identidade_maquina.h"
#include "dados/pasta_csv.h"
#include "rede/supabase_config.h"
#include "suporte/backend_falso.h"
#include "suporte/pasta_temporaria.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/selecao/tela_selecao.h"
#include "telas/comum/utils.h"
#include "suporte/como_pessoa.h"
#include "com_janela_falsa.h"
#include "suporte/downloads_de_sujeito.h"

namespace fs = std::filesystem;
namespace te = veltramond::telas::selecao;
namespace sel = veltramond::telas::selecao;
namespace cripto = veltramond::cripto;
using J = nlohmann::ordered_json;

namespace {

// Both texts open with a UTF-8 byte-order mark and end their lines with CRLF, and the tests
// compare saved and mailed content byte for byte, so a download that re-encoded the text or
// changed line ends would fail. Only the last row differs between them (1,1 against 7,2), which
// lets a test tell which stored object ended up in which file.
const std::string CSV1 = "\xEF\xBB\xBFParticipante,Ana Maria\r\nTempo_em_segundos,Fase\r\n1,1\r\n";
const std::string CSV3 = "\xEF\xBB\xBFParticipante,Ana Maria\r\nTempo_em_segundos,Fase\r\n7,2\r\n";

std::string ler(const fs::path& p) { return vt_app_teste::ler_arquivo(p); }

}  // namespace

TEST(SelecaoDownload, MedidasDoDialogo)
{
    struct Caso {
        int sw, sh;
        std::vector<int> esperado;  // font_b, font_s, btn_h, w_dlg, h_dlg, btn_w2
    };
    // In all three rows the button is 40 pixels narrower than the dialog: 384 - 40 = 344, 300 - 40
    // = 260, 512 - 40 = 472. The dialog is a fifth of the screen width at 1920 and 2560. At 1366 a
    // fifth would be 273, and the row expects 300 instead, so the small screen checks the lower
    // bound.
    const std::vector<Caso> casos{{1920, 1080, {16, 13, 45, 384, 160, 344}},
                                  {1366, 768, {13, 11, 36, 300, 160, 260}},
                                  {2560, 1440, {22, 18, 60, 512, 205, 472}}};
    for (const auto& c : casos) {
        const auto m = sel::medidas_download(c.sw, c.sh);
        EXPECT_EQ((std::vector<int>{m.font_b, m.font_s, m.btn_h, m.w_dlg, m.h_dlg, m.btn_w2}), c.esperado) << c.sw;
    }
}

TEST(SelecaoDownload, EmailPermitidoPorPerfilEChave)
{
    const auto pasta = vt_teste::nova_pasta();
    const auto cfg = pasta / "config.json";
    struct Caso {
        const char* perfil;
        std::optional<const char*> conteudo;  // nullopt: no file
        bool permitido;
    };
    // Only "aluno" rows turn on the file. "participante" is refused even with the key true, and
    // "professor" is allowed even with it false. For "aluno" a missing file, a missing key, broken
    // JSON and a root that is not an object all mean allowed, while a present false or 0 means
    // refused.
    const std::vector<Caso> casos{
        {"participante", R"({"email_aluno_ativo": true})", false},
        {"aluno", R"({"email_aluno_ativo": false})", false},
        {"aluno", R"({"email_aluno_ativo": true})", true},
        {"aluno", R"({"outra": 1})", true},
        {"aluno", std::nullopt, true},
        {"aluno", R"({"email_aluno_ativo": fal)", true},
        {"aluno", R"([1, 2])", true},
        {"aluno", R"({"email_aluno_ativo": 0})", false},
        {"professor", R"({"email_aluno_ativo": false})", true},
        {"pesquisador", std::nullopt, true},
    };
    for (const auto& c : casos) {
        std::error_code ec;
        // Each row starts without a file, otherwise a nullopt row would be answered from what the
        // row before it wrote. The ofstream on the next line is a temporary, so it is flushed and
        // closed at the end of that statement, before email_permitido opens the same path.
        fs::remove(cfg, ec);
        if (c.conteudo) std::ofstream(cfg) << *c.conteudo;
        EXPECT_EQ(sel::email_permitido(c.perfil, cfg.string()), c.permitido)
            << c.perfil << " " << (c.conteudo ? *c.conteudo : "(sem arquivo)");
    }
}

TEST(SelecaoDownload, EnderecoAceito)
{
    struct Caso {
        const char* endereco;
        bool aceito;
    };
    // The accepted rows need one "@" with text before it and a "." after it. Line breaks are
    // refused because one inside an address could begin another mail header, and "," or ";"
    // because they would turn one recipient into two.
    const std::vector<Caso> casos{
        {"ana@escola.edu.br", true},
        {"a.b@c.d", true},
        {"", false},
        {"ana", false},
        {"ana@escola", false},
        {"ana.maria@escola", false},         // the only "." before the "@"
        {"ana@x.y@escola", false},           // nothing after the last "@" has a "."
        {"ana@escola.br@outra.com", false},  // two "@": not one plain mailbox
        {"ana@escola.br\r\nBcc: x@y.z", false},
        {"ana@escola.br\nx", false},
        {"ana@escola.br,bia@escola.br", false},
        {"ana@escola.br;bia@escola.br", false},
        {"ana maria@escola.br", false},
        {"@escola.br", false},
        {"<ana@escola.br>", false},
    };
    for (const auto& c : casos) EXPECT_EQ(sel::email_aceito(c.endereco), c.aceito) << c.endereco;
}

// Names from the server never leave the folder and only the experiment's own
// whole names are downloaded.
TEST(SelecaoDownload, ListarEBaixarFiltraNomesEFicaNaPasta)
{
    const auto pasta = vt_teste::nova_pasta("res");
    const sel::ListarCsvs listar = [](const std::string&, const std::string&, const std::string& prefixo) {
        EXPECT_EQ(prefixo, "Alfa_");
        std::vector<nlohmann::json> r;
        for (const char* n :
             {"Alfa_20260903_141129.csv", "Alfa_B_20260903_141129.csv", "../x", "Alfa_/../../x_20240101_101010.csv",
              "a/b_20240101_101010.csv", "Alfa_20260903_1411.csv", "", "Alfa_20260905_090000.csv"})
            r.push_back({{"name", n}});
        // An entry with no "name" at all must be passed over like the malformed names, without
        // ending the whole listing.
        r.push_back({{"id", 3}});
        return r;
    };
    std::vector<std::string> pedidos;
    const sel::BaixarCsv baixar = [&](const std::string& inst, const std::string& suj, const std::string& nome,
                                      const std::string& destino) {
        EXPECT_EQ(inst, "Inst");
        EXPECT_EQ(suj, "../../fora");
        pedidos.push_back(nome);
        std::ofstream(destino) << nome;
        // The failing download has already written its destination file when it reports false. The
        // returned list must follow the reported result and not the presence of a file, which is
        // why two names are requested below but only one path comes back.
        return nome != "Alfa_20260905_090000.csv";  // this one fails
    };
    const auto escritos = sel::listar_e_baixar(listar, baixar, "Inst", "../../fora", "Alfa", pasta.string());
    EXPECT_EQ(pedidos, (std::vector<std::string>{"Alfa_20260903_141129.csv", "Alfa_20260905_090000.csv"}));
    ASSERT_EQ(escritos.size(), 1u);
    EXPECT_EQ(fs::path(escritos[0]).parent_path(), pasta);
    // The subject "../../fora" becomes ".._.._fora": each slash turns into an underscore, so the
    // dots that remain are ordinary characters of one file name. The "Alfa" of the object name is
    // replaced by the subject, and the date and time are kept.
    EXPECT_EQ(fs::path(escritos[0]).filename(), ".._.._fora_20260903_141129.csv");
    // The local name the storage's object names give is always a bare name.
    for (const char* hostil : {"../x", "a/b_20240101_101010.csv", "..", "x\\..\\y_20240101_101010.csv"}) {
        const fs::path local = veltramond::dados::historico::nome_local_do_csv("Ana", hostil);
        EXPECT_FALSE(local.has_parent_path()) << hostil << " -> " << local;
        EXPECT_NE(local, "..") << hostil;
    }
}

namespace {

class TelaDownload : public vt_teste::DownloadsDeSujeito<vt_selecao_teste::ComJanelaFalsa> {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function. The macro passes it
        // on, so that this SetUp stops too and does not go on with a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(DownloadsDeSujeito::SetUp());
        resultados_ = vt_teste::nova_pasta("resultados");
        ASSERT_TRUE(veltramond::dados::pasta_csv::definir(resultados_.string()));
        te::TelaSelecao::listar_csvs_fn = [](const std::string& i, const std::string& s, const std::string& p) {
            return veltramond::dados::historico::listar_csvs(i, s, p);
        };
        // Answers information dialogs at once and keeps their text in infos_. A real modal dialog
        // would hold the test until someone closed it.
        veltramond::telas::comum::utils::_responder_dialogos(
            [this](const veltramond::telas::comum::utils::PedidoDialogo& p) {
                infos_.push_back(p.msg.toStdString());
                return std::string("ok");
            });
        namespace g = veltramond::dados::gerenciador;
        // Saved under both environments because the tests switch between profiles, and the screen
        // must find "Alfa" in whichever environment it lists from.
        for (const char* amb : {"aula", "pesquisa"}) g::salvar(amb, J{{"id", "alfa"}, {"nome", "Alfa"}});
        app->sessao()["nome_ficticio"] = "Ana Maria";
        app->sessao()["vinculo"] = J::object();
        app->sessao()["historico_sujeito"] = J::array(
            {J{{"experimento_nome", "Alfa"}, {"iniciado_em", "2026-09-03T14:11:29+00:00"}, {"concluido", true}}});
        perfil("aluno", true);
    }
    void TearDown() override
    {
        // tela_ is a QPointer, so it is already null when a test deleted the screen itself, and
        // deleting null does nothing. A dialog left open has the shared window as its parent and
        // does not go away with the screen, so it is removed separately. The dialog answerer
        // captures this fixture and has to be cleared before the fixture ends.
        delete tela_.data();
        if (auto* d = QApplication::activeModalWidget()) delete d;
        veltramond::telas::comum::utils::_responder_dialogos(nullptr);
        DownloadsDeSujeito::TearDown();
    }

    // Sets the two inputs that email_permitido decides on. SetUp leaves "aluno" with e-mail
    // allowed, so a test that changes neither gets the destination dialog; "participante", or
    // "aluno" with false, goes straight to the local save.
    void perfil(const char* p, bool email_aluno)
    {
        app->sessao()["perfil"] = p;
        veltramond::base::config_store::atualizar({{"email_aluno_ativo", email_aluno}});
    }

    // Three sealed objects of "Alfa" (the middle one under a foreign key) and
    // two of other experiments, one whose slug merely begins with "Alfa_".
    void semear()
    {
        // Objects lie under the institution and a blind index of the fictitious name, not the name
        // itself. SetUp leaves "vinculo" empty, hence "sem_inst". If either part differed from
        // what the screen works out from the session, the listing would come back empty and the
        // label would end in the error state.
        const std::string pasta = "sem_inst/" + *cripto::indice_cego("Ana Maria") + "/";
        backend_.por_objeto("dados-sessao", pasta + "Alfa_20260903_141129.csv", cripto::criptografar(CSV1));
        backend_.por_objeto("dados-sessao", pasta + "Alfa_20260904_101010.csv",
                            cripto::criptografar_com(std::string(32, '\x09'), CSV1));
        backend_.por_objeto("dados-sessao", pasta + "Alfa_20260905_090000.csv", cripto::criptografar(CSV3));
        backend_.por_objeto("dados-sessao", pasta + "Alfa_B_20260906_090000.csv", cripto::criptografar(CSV1));
        backend_.por_objeto("dados-sessao", pasta + "Beta_20260906_090000.csv", cripto::criptografar(CSV1));
    }

    // Opens a new screen and returns the download label on the card of "Alfa", or null when there
    // is no such card or label. The label belongs to the screen, so a pointer from an earlier call
    // must not be used once that screen is deleted.
    QLabel* abrir_tela()
    {
        tela_ = new te::TelaSelecao(app, J::object());
        tela_->resize(app->size());
        tela_->show();
        // The other items ask the storage whether they have files: let those
        // requests end before a test counts its own.
        const std::size_t checagens = tela_->itens().size() - 1;
        // The backend's count grows across screens, so the wait is relative to the last base. With
        // a base of 0 and three items it waits for two listings and the base becomes 2; a download
        // that lists once then brings the total to 3, and listagens_do_download() gives 1.
        EXPECT_TRUE(vt_app_teste::esperar_ate([&] { return listagens() >= base_listagens_ + checagens; },
                                              std::chrono::seconds(10)));
        base_listagens_ = listagens();
        for (auto& [exp, card] : tela_->itens())
            if (exp["nome"] == "Alfa" && card) return card->findChild<QLabel*>(QStringLiteral("lbl_dl"));
        return nullptr;
    }

    // A person's press and release on `w`, in its shown window.
    static void clicar(QWidget* w) { EXPECT_TRUE(vt_teste::premir(w)); }
    static void tecla(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }
    // Looks up a descendant by exact object name and type. A null parent gives null like a failed
    // search does, so callers need to check only the result.
    template <class T>
    static T* filho(QWidget* pai, const char* nome)
    {
        return pai ? pai->findChild<T*>(QString::fromUtf8(nome)) : nullptr;
    }
    static bool texto_e(QLabel* l, const char* chave) { return l && l->text() == veltramond::base::i18n::tq(chave); }
    // Looks for the exact text "color:#rrggbb;" in the style sheet, with the palette entry put
    // through QColor so that it takes the lower-case form of name(). A space after the colon or a
    // missing semicolon in the label's style would make this false even with the right colour.
    static bool cor_e(QLabel* l, const char* papel)
    {
        return l && l->styleSheet().contains(
                        QStringLiteral("color:%1;")
                            .arg(veltramond::base::cores::qcor(veltramond::base::cores::cor(papel)).name()));
    }
    std::size_t listagens() const { return backend_.contar("/storage/v1/object/list/dados-sessao"); }
    // Listing requests made by the download itself.
    std::size_t listagens_do_download() const { return listagens() - base_listagens_; }
    static std::vector<std::string> arquivos(const fs::path& pasta)
    {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(pasta)) r.push_back(e.path().filename().string());
        // directory_iterator gives entries in no specified order, so they are sorted before tests
        // compare them with a fixed list.
        std::sort(r.begin(), r.end());
        return r;
    }
    // The label no longer answers a click: no dialog, no request.
    void sem_reacao(QLabel* lbl)
    {
        const auto antes = listagens();
        const QString texto = lbl->text();
        clicar(lbl);
        EXPECT_TRUE(tela_->dialogo_download.isNull());
        // A download, local or by mail, marks the label before its thread starts.
        vt_app_teste::esvaziar_fila();
        EXPECT_EQ(listagens(), antes);
        EXPECT_EQ(lbl->text(), texto);
        // Nor does the press reach the card under it.
        EXPECT_FALSE(tela_->escolhido().has_value());
    }

    fs::path resultados_;
    std::vector<std::string> infos_;
    // A QPointer because several tests delete the screen in mid-test; it then becomes null by
    // itself, and TearDown can tell.
    QPointer<te::TelaSelecao> tela_;
    // The listing total at the moment the last opened screen had finished its own checks.
    // Everything above it is counted as the download's.
    std::size_t base_listagens_ = 0;
};

}  // namespace

TEST_F(TelaDownload, ParticipanteSalvaNaPastaDeResultadosSemDialogo)
{
    semear();
    perfil("participante", true);
    // A file of the same name is replaced.
    std::ofstream(resultados_ / "Ana_Maria_20260903_141129.csv") << "antigo";
    QLabel* lbl = abrir_tela();
    ASSERT_NE(lbl, nullptr);
    clicar(lbl);
    EXPECT_TRUE(tela_->dialogo_download.isNull());
    // The label changes during the press itself, before any event is processed, and loses its hand
    // cursor. That is what stops a second press from starting a second download while the first is
    // running.
    EXPECT_TRUE(texto_e(lbl, "selecao.baixando_csv"));
    EXPECT_EQ(lbl->cursor().shape(), Qt::ArrowCursor);
    ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return texto_e(lbl, "selecao.baixar_ok"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(cor_e(lbl, "OK")) << lbl->styleSheet().toStdString();
    vt_app_teste::esvaziar_fila();
    lbl->parentWidget()->grab().save(qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp")) +
                                     QStringLiteral("/selecao_item_baixado.png"));
    // Five objects were seeded and two files are expected. The "Beta" and "Alfa_B" objects belong
    // to other experiments, and the one of 4 September is sealed under another key and cannot be
    // opened. That one is left out without turning the result into an error.
    EXPECT_EQ(arquivos(resultados_),
              (std::vector<std::string>{"Ana_Maria_20260903_141129.csv", "Ana_Maria_20260905_090000.csv"}));
    EXPECT_EQ(ler(resultados_ / "Ana_Maria_20260903_141129.csv"), CSV1);
    EXPECT_EQ(ler(resultados_ / "Ana_Maria_20260905_090000.csv"), CSV3);
    ASSERT_EQ(infos_.size(), 1u);
    EXPECT_EQ(infos_[0],
              veltramond::base::i18n::t("comum.dica_excel", {{"pasta", veltramond::dados::pasta_csv::resolver()}}));
    // The check above compares two outputs of the same translation and would also pass if the text
    // had lost its folder placeholder. This one proves that the folder really appears in the
    // message.
    EXPECT_NE(infos_[0].find(resultados_.filename().string()), std::string::npos);
    sem_reacao(lbl);
}

TEST_F(TelaDownload, AlunoSemEmailLiberadoBaixaDireto_NadaBaixavelDaErro)
{
    // Nothing is seeded, so the listing is empty. Having no file to save counts as an error on the
    // label, and no folder message is shown.
    perfil("aluno", false);
    QLabel* lbl = abrir_tela();
    ASSERT_NE(lbl, nullptr);
    clicar(lbl);
    EXPECT_TRUE(tela_->dialogo_download.isNull());
    ASSERT_TRUE(
        vt_app_teste::esperar_ate([&] { return texto_e(lbl, "selecao.baixar_erro"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(cor_e(lbl, "ERRO"));
    EXPECT_TRUE(infos_.empty());
    EXPECT_TRUE(arquivos(resultados_).empty());
    sem_reacao(lbl);
}

TEST_F(TelaDownload, GeometriaDoDialogoNasDuasTelas)
{
    struct Caso {
        int sw, sh;
        QRect escolha, form;
        QSize botao;
    };
    // The first dialog is centred: (1920 - 384) / 2 = 768 and (1080 - 160) / 2 = 460. The e-mail
    // form grows to a height of 220 but keeps that top-left corner; centring it again would give
    // 430 and make the dialog jump under the pointer.
    const std::vector<Caso> casos{{1920, 1080, {768, 460, 384, 160}, {768, 460, 384, 220}, {344, 45}},
                                  {1366, 768, {533, 304, 300, 160}, {533, 304, 300, 220}, {260, 36}}};
    const QSize antes = app->size();
    for (const auto& c : casos) {
        app->setFixedSize(c.sw, c.sh);
        ASSERT_TRUE(vt_app_teste::esperar_ate(
            [&] { return veltramond::telas::comum::utils::dims_uteis(app) == std::make_pair(c.sw, c.sh); },
            std::chrono::seconds(5)));
        QLabel* lbl = abrir_tela();
        clicar(lbl);
        QDialog* dlg = tela_->dialogo_download;
        ASSERT_NE(dlg, nullptr);
        vt_app_teste::esperar_ate([&] { return dlg->isVisible(); }, std::chrono::seconds(5));
        // The position is the window frame's, as the window manager places it.
        EXPECT_EQ(QRect(dlg->frameGeometry().topLeft(), dlg->size()), c.escolha) << c.sw;
        EXPECT_TRUE(dlg->isModal());
        EXPECT_EQ(dlg->parentWidget(), app);
        EXPECT_TRUE(dlg->windowTitle().isEmpty());
        QPointer<QPushButton> local = filho<QPushButton>(dlg, "btn_destino_local");
        auto* email = filho<QPushButton>(dlg, "btn_destino_email");
        ASSERT_TRUE(local && email);
        EXPECT_EQ(local->size(), c.botao);
        EXPECT_EQ(email->size(), c.botao);
        EXPECT_EQ(local->font().pixelSize(), veltramond::telas::selecao::medidas_download(c.sw, c.sh).font_b);
        // Nothing below the e-mail button is cut off.
        EXPECT_LE(email->mapTo(dlg, QPoint(0, email->height())).y() + 14, dlg->height()) << c.sw;
        dlg->grab().save(qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp")) +
                         QStringLiteral("/selecao_destino_%1.png").arg(c.sw));
        clicar(email);
        EXPECT_EQ(QRect(dlg->frameGeometry().topLeft(), dlg->size()), c.form) << c.sw;
        auto* entry = filho<QLineEdit>(dlg, "entry_email");
        auto* enviar = filho<QPushButton>(dlg, "btn_enviar");
        ASSERT_TRUE(entry && enviar);
        EXPECT_EQ(entry->size(), c.botao);
        EXPECT_EQ(enviar->size(), c.botao);
        // The button of the first step goes away only after events are processed. Measuring the
        // form before that could still include the old button, so the fit is checked once the
        // QPointer is null.
        vt_app_teste::esperar_ate([&] { return local.isNull(); }, std::chrono::seconds(5));
        EXPECT_LE(enviar->mapTo(dlg, QPoint(0, enviar->height())).y() + 14, dlg->height()) << c.sw;
        dlg->grab().save(qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp")) +
                         QStringLiteral("/selecao_form_email_%1.png").arg(c.sw));
        dlg->close();
        delete tela_.data();
    }
    // setFixedSize set both the minimum and the maximum. Both have to be lifted before the resize,
    // or the window, which the suite shares, would stay at the last row's size for the tests that
    // follow.
    app->setMinimumSize(0, 0);
    app->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    app->resize(antes);
}

TEST_F(TelaDownload, FecharEmQualquerPassoRearmaOSemNadaFazer)
{
    semear();
    QLabel* lbl = abrir_tela();
    // Pass 0 closes the dialog at the choice of destination, pass 1 after moving on to the e-mail
    // form. Both must give the label its original text and hand cursor back, and the next press
    // must open a new dialog.
    for (int passo = 0; passo < 2; ++passo) {
        clicar(lbl);
        QPointer<QDialog> dlg = tela_->dialogo_download;
        ASSERT_FALSE(dlg.isNull()) << passo;
        // The press opened the dialog and went no further: the card is not chosen.
        EXPECT_FALSE(tela_->escolhido().has_value()) << passo;
        // While the dialog is open the label does nothing.
        clicar(lbl);
        EXPECT_EQ(tela_->dialogo_download.data(), dlg.data());
        if (passo == 1) clicar(filho<QPushButton>(dlg, "btn_destino_email"));
        dlg->close();  // the window's close button
        ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return dlg.isNull(); }, std::chrono::seconds(5))) << passo;
        EXPECT_TRUE(texto_e(lbl, "selecao.baixar_csv"));
        EXPECT_EQ(lbl->cursor().shape(), Qt::PointingHandCursor);
    }
    // Escape closes it the same way.
    clicar(lbl);
    QPointer<QDialog> dlg = tela_->dialogo_download;
    ASSERT_FALSE(dlg.isNull());
    tecla(dlg, Qt::Key_Escape);
    ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return dlg.isNull(); }, std::chrono::seconds(5)));
    clicar(lbl);
    EXPECT_FALSE(tela_->dialogo_download.isNull());
    tela_->dialogo_download->close();
    EXPECT_EQ(listagens_do_download(), 0u);
    EXPECT_TRUE(relay_.recebidas().empty());
    EXPECT_TRUE(arquivos(resultados_).empty());
}

TEST_F(TelaDownload, EscolhaLocalNoDialogo)
{
    semear();
    QLabel* lbl = abrir_tela();
    clicar(lbl);
    QPointer<QDialog> dlg = tela_->dialogo_download;
    ASSERT_FALSE(dlg.isNull());
    clicar(filho<QPushButton>(dlg, "btn_destino_local"));
    ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return dlg.isNull(); }, std::chrono::seconds(5)));
    ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return texto_e(lbl, "selecao.baixar_ok"); }, std::chrono::seconds(20)));
    EXPECT_EQ(arquivos(resultados_).size(), 2u);
    EXPECT_EQ(infos_.size(), 1u);
}

TEST_F(TelaDownload, EmailLevaDoisAnexosELembraOEndereco)
{
    semear();
    QLabel* lbl = abrir_tela();
    clicar(lbl);
    QPointer<QDialog> dlg = tela_->dialogo_download;
    ASSERT_FALSE(dlg.isNull());
    clicar(filho<QPushButton>(dlg, "btn_destino_email"));
    auto* entry = filho<QLineEdit>(dlg, "entry_email");
    auto* err = filho<QLabel>(dlg, "lbl_err");
    ASSERT_TRUE(entry && err);
    EXPECT_TRUE(entry->text().isEmpty());
    EXPECT_FALSE(entry->placeholderText().isEmpty());
    EXPECT_EQ(filho<QLabel>(dlg, "lbl_email_lembrado"), nullptr);
    EXPECT_TRUE(err->styleSheet().contains(QString::fromStdString(veltramond::base::cores::cor("ERRO"))));
    // Refused addresses keep the form open.
    for (const char* ruim : {"ana.maria@escola", "", "ana@escola.br\nBcc: x@y.z"}) {
        entry->setText(QString::fromUtf8(ruim));
        clicar(filho<QPushButton>(dlg, "btn_enviar"));
        EXPECT_TRUE(texto_e(err, "selecao.email_invalido")) << ruim;
        EXPECT_FALSE(dlg.isNull());
        // Clearing the line makes each refused address produce the message again; otherwise the
        // first refusal would satisfy the check for the other two.
        err->clear();
    }
    EXPECT_EQ(listagens_do_download(), 0u);
    // Return sends; blanks around the address are dropped.
    entry->setText(QStringLiteral("  ana@escola.edu.br "));
    tecla(entry, Qt::Key_Return);
    ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return dlg.isNull(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(texto_e(lbl, "selecao.enviando_email"));
    ASSERT_TRUE(
        vt_app_teste::esperar_ate([&] { return texto_e(lbl, "selecao.email_enviado"); }, std::chrono::seconds(20)))
        << lbl->text().toStdString();
    EXPECT_TRUE(cor_e(lbl, "OK"));
    const auto msgs = relay_.recebidas();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(msgs[0].valida());
    EXPECT_EQ(msgs[0].para, "ana@escola.edu.br");
    EXPECT_NE(msgs[0].assunto.find("Alfa"), std::string::npos);
    ASSERT_EQ(msgs[0].anexos.size(), 2u);
    EXPECT_EQ(msgs[0].anexos[0].nome, "Ana_Maria_20260903_141129.csv");
    EXPECT_EQ(msgs[0].anexos[0].conteudo, CSV1);
    EXPECT_EQ(msgs[0].anexos[1].nome, "Ana_Maria_20260905_090000.csv");
    EXPECT_EQ(msgs[0].anexos[1].conteudo, CSV3);
    EXPECT_EQ(veltramond::dados::email_csv::ler_email_salvo("Ana Maria"), "ana@escola.edu.br");
    EXPECT_TRUE(arquivos(tmp_).empty());         // the temporary folder is gone
    EXPECT_TRUE(arquivos(resultados_).empty());  // nothing kept on this machine
    EXPECT_TRUE(infos_.empty());
    sem_reacao(lbl);

    // On the next visit the form offers the remembered address.
    delete tela_.data();
    lbl = abrir_tela();
    clicar(lbl);
    dlg = tela_->dialogo_download;
    clicar(filho<QPushButton>(dlg, "btn_destino_email"));
    EXPECT_EQ(filho<QLineEdit>(dlg, "entry_email")->text(), QStringLiteral("ana@escola.edu.br"));
    auto* dica = filho<QLabel>(dlg, "lbl_email_lembrado");
    ASSERT_NE(dica, nullptr);
    EXPECT_TRUE(texto_e(dica, "selecao.email_lembrado_maquina"));
    EXPECT_TRUE(dica->isVisible());
    // Keyboard focus can only be held in an active window, and not every window manager activates
    // the dialog, so focus is required only when the dialog is active.
    EXPECT_TRUE(filho<QLineEdit>(dlg, "entry_email")->hasFocus() || !dlg->isActiveWindow());
    filho<QLineEdit>(dlg, "entry_email")->setText(QStringLiteral("ana@escola"));
    clicar(filho<QPushButton>(dlg, "btn_enviar"));
    vt_app_teste::esvaziar_fila();
    // Nothing below the send button is cut off, even with the hint and the error line.
    auto* enviar = filho<QPushButton>(dlg, "btn_enviar");
    EXPECT_LE(enviar->mapTo(dlg, QPoint(0, enviar->height())).y(), dlg->height());
    dlg->grab().save(qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp")) +
                     QStringLiteral("/selecao_form_email_lembrado.png"));
    dlg->close();
}

TEST_F(TelaDownload, EmailSemNadaBaixavelOuComRelayRecusando)
{
    struct Caso {
        bool semear;
        int status_relay;
        const char* chave;
    };
    // The order of the rows matters, because seeded objects stay in the storage for the rest of
    // the test. The row with nothing to download has to run first; after semear() it would find
    // files and reach the relay.
    for (const Caso c : {Caso{false, 200, "selecao.baixar_erro"}, Caso{true, 500, "selecao.email_erro"}}) {
        if (c.semear) semear();
        relay_.responder(c.status_relay, R"({"erro": "falhou"})");
        QLabel* lbl = abrir_tela();
        clicar(lbl);
        QPointer<QDialog> dlg = tela_->dialogo_download;
        ASSERT_FALSE(dlg.isNull());
        clicar(filho<QPushButton>(dlg, "btn_destino_email"));
        filho<QLineEdit>(dlg, "entry_email")->setText(QStringLiteral("ana@escola.edu.br"));
        clicar(filho<QPushButton>(dlg, "btn_enviar"));
        ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return texto_e(lbl, c.chave); }, std::chrono::seconds(20)))
            << lbl->text().toStdString();
        EXPECT_TRUE(cor_e(lbl, "ERRO"));
        // The address is remembered only after a send that worked, so neither failure leaves one
        // behind for the next visit.
        EXPECT_EQ(veltramond::dados::email_csv::ler_email_salvo("Ana Maria"), "");
        EXPECT_TRUE(arquivos(tmp_).empty());
        delete tela_.data();
    }
    // Only the refused send reached the relay; nothing was sent without files.
    EXPECT_EQ(relay_.recebidas().size(), 1u);
}

TEST_F(TelaDownload, SairDaTelaDuranteOSalvamentoAindaMostraAPasta)
{
    semear();
    perfil("participante", true);
    // The real modal dialog this time, closed by a watcher once it is up.
    veltramond::telas::comum::utils::_responder_dialogos(nullptr);
    // The modal dialog blocks in its own event loop, so code after it could not close it. A timer
    // still fires inside that loop, and its handler reads the labels and closes the dialog. The
    // destination dialog is skipped by name, as its text is not what is being collected.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() == QStringLiteral("dlg_destino")) return;
        for (auto* l : modal->findChildren<QLabel*>()) infos_.push_back(l->text().toStdString());
        modal->grab().save(qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp")) +
                           QStringLiteral("/selecao_info_pasta.png"));
        modal->close();
    });
    vigia.start(20);
    QPointer<QLabel> lbl = abrir_tela();
    clicar(lbl);
    // No event is processed between the press and this delete, so the worker finishes after its
    // screen and label are gone. Its hand-back must not touch either of them, and the folder
    // message must still appear.
    delete tela_.data();  // the worker's hand-back has not run yet
    EXPECT_TRUE(lbl.isNull());
    ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return !infos_.empty(); }, std::chrono::seconds(20)));
    vigia.stop();
    const std::string esperado =
        veltramond::base::i18n::t("comum.dica_excel", {{"pasta", veltramond::dados::pasta_csv::resolver()}});
    EXPECT_TRUE(std::find(infos_.begin(), infos_.end(), esperado) != infos_.end()) << ::testing::PrintToString(infos_);
    EXPECT_EQ(arquivos(resultados_).size(), 2u);
}
