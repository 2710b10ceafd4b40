// The manuals' dialog, the screen alone in the stand-in window: a manual
// brought down from the downloads' place (a stand-in), then the dialog's two
// endings, "Voltar ao Veltramond" and "Fechar e abrir o manual", each pressed
// by name, with what each one then does.
#include <fstream>
#include <iterator>
#include <string>

#include <QPointer>

#include "dados/pasta_csv.h"
#include "janela_falsa.h"
#include "suporte/abridor_falso.h"
#include "suporte/backend_falso.h"

using vt_exp_teste::TelaExp;

// Both endings run on the same screen, "voltar" first because the other one ends the program. Each
// pass goes the whole way again, from the options pop-up to a finished download.
TEST_F(TelaExp, ManualBaixadoVoltaOuFechaEAbre)
{
    namespace pc = veltramond::dados::pasta_csv;
    namespace manuais = veltramond::rede::manuais;
    // Read before `definir` replaces it, since this is the folder put back at the end.
    const std::string pasta_antes = pc::resolver();
    const fs::path pasta = vt_teste::nova_pasta("exp_manual_fim") / "Resultados";
    ASSERT_TRUE(pc::definir(pasta.string()));
    const std::string pdf = "%PDF-1.4\n% o manual do aluno\n%%EOF\n";
    vt_teste::BackendFalso downloads;
    downloads.rota("GET", "/manuais/Manual_Aluno_Veltramond.pdf", [&](const vt_teste::PedidoGravado&) {
        return vt_teste::RespostaFalsa::texto(pdf, 200, "application/pdf");
    });
    manuais::_definir_base_manuais_para_testes(downloads.url() + "/manuais/");
    // A failed ASSERT leaves the test by returning, so the restoring is done in a destructor. It
    // is declared after the server and so runs while that still exists.
    struct Desfazer {
        std::string pasta;
        ~Desfazer()
        {
            veltramond::rede::manuais::_definir_base_manuais_para_testes("");
            veltramond::dados::pasta_csv::definir(pasta);
        }
    } desfazer{pasta_antes};
    vt_teste::AbridorFalso abridor;

    abrir();
    for (const char* fim : {"voltar", "fechar_abrir"}) {
        SCOPED_TRACE(fim);
        premir("btn_opcoes");
        ASSERT_TRUE(ver(tela_).overlay_opcoes());
        premir("opcao_manual", ver(tela_).overlay_opcoes());
        // A QPointer turns null by itself when the dialog is deleted, which lets the wait below
        // accept a dialog either hidden or destroyed.
        QPointer<QDialog> d = vt_teste::janela_exposta<QDialog>("dlg_manual");
        ASSERT_TRUE(d) << "the entry opened no manuals";
        premir("Manual_Aluno_Veltramond.pdf", d);
        const fs::path destino = fs::path(pc::resolver()) / "Manual_Aluno_Veltramond.pdf";
        // The button is already there during the download, but hidden; its becoming visible marks
        // the end.
        auto* pronto = vt_teste::achar<QPushButton>(d, fim);
        ASSERT_NE(pronto, nullptr);
        ASSERT_TRUE(vt_teste::esperar_ate(
            "the download's end", [&] { return pronto->isVisible(); }, std::chrono::seconds(10)));
        std::ifstream baixado(destino, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(baixado), {}), pdf);
        // Both records are taken just before the press, so only what this ending causes is
        // counted.
        const int fechamentos = app->fechamentos;
        abridor.abertos.clear();
        premir(fim, d);
        EXPECT_TRUE(vt_teste::esperar_ate("the dialog closed", [&] { return d.isNull() || !d->isVisible(); }));
        if (std::string(fim) == "voltar") {
            EXPECT_TRUE(abridor.abertos.isEmpty()) << "Back opened the manual";
            EXPECT_EQ(app->fechamentos, fechamentos) << "Back ended the program";
        } else {
            ASSERT_EQ(abridor.abertos.size(), 1) << "the manual was not handed to the desktop";
            std::error_code erro;
            // Compares the files themselves, not the spelling of their paths. With the error code,
            // a missing file gives false instead of an exception.
            EXPECT_TRUE(fs::equivalent(abridor.abertos[0].toLocalFile().toStdString(), destino, erro))
                << abridor.abertos[0].toString().toStdString();
            EXPECT_TRUE(vt_teste::esperar_ate(
                "the program ended", [&] { return app->fechamentos == fechamentos + 1; }, std::chrono::seconds(5)));
        }
        // Clears a dialog that was only hidden, so the next pass cannot find it; on a null pointer
        // this does nothing.
        delete d.data();
    }
}
