// The Mini screen in the real main window, for what the window does around
// it: on a real X server, the results download's folder chooser and the
// dialog after it against the window's always-on-top layer.
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "../app/app_de_teste.h"
#include "mini/fixture_tela_mini.h"
#include "suporte/x_real.h"
#include "telas/janela/veltramond_app.h"

namespace {

namespace fs = std::filesystem;
using vt_app_teste::esperar_ate;
using V = veltramond::telas::mini::TelaMiniTeste;

class TelaMiniJanela : public vt_teste::mini_tela::FixtureTelaMini<vt_app_teste::ComJanela<>> {
protected:
    static void SetUpTestSuite()
    {
        // No start-up question (the results folder among them) comes over the screen.
        app = vt_app_teste::abrir_app_de_teste({{"pasta_csv", vt_teste::nova_pasta("resultados").string()}});
        ASSERT_TRUE(app);
        escolher_padrao = veltramond::telas::mini::TelaMini::escolher_pasta_fn;
    }
};

}  // namespace

namespace {

// The child run of DownloadConcluidoFicaAcimaDaJanelaNoX, on that test's
// Xvfb: the results download through the real folder chooser, then the
// "Download concluído" dialog, looked at from the X server's side.
TEST_F(TelaMiniJanela, DownloadNoXFilho)
{
    if (std::getenv("VT_MINI_X_FILHO") == nullptr)
        GTEST_SKIP() << "run by TelaMiniX.DownloadConcluidoFicaAcimaDaJanela";
    veltramond::telas::comum::utils::_responder_dialogos(nullptr);
    veltramond::telas::mini::TelaMini::escolher_pasta_fn = escolher_padrao;
    const std::string id = falso_.criar("7", "estudo", "Estudo");
    falso_.alterar(id, [&](vt_teste::PesquisaFalsa& s) { s.resultados = {{"bia.csv", "sujeito\nBia\n"}}; });
    abrir();
    tela_->setGeometry(app->rect());
    ASSERT_TRUE(app->windowState().testFlag(Qt::WindowFullScreen)) << "the main window is not in its full-screen mode";
    achar<QPushButton>("editar", cartoes()[0])->click();
    ASSERT_TRUE(esperar_ate([this] { return !V::frame_edicao(tela_)->isHidden(); }, std::chrono::seconds(5)));
    V::tabs_edicao(tela_)->setCurrentIndex(6);
    ASSERT_TRUE(
        esperar_ate([this] { return achar<QPushButton>("baixar:bia.csv") != nullptr; }, std::chrono::seconds(5)));

    // What the X server says of a window: its owner and the windows above it.
    auto rodar = [](const QStringList& args) {
        QProcess p;
        p.start(args[0], args.mid(1));
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    };
    auto hex = [](WId w) { return QStringLiteral("0x%1").arg(w, 0, 16); };
    bool seletor_visto = false, visto = false, janela_no_topo_no_seletor = true;
    QString dono_no_x, pilha;
    QWindow* dono_qt = nullptr;
    WId id_dialogo = 0;
    QTimer vigia;
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (auto* fd = qobject_cast<QFileDialog*>(m)) {
            if (seletor_visto) return;
            seletor_visto = true;
            janela_no_topo_no_seletor = app->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            fd->setDirectory(QString::fromStdString(pasta_.string()));
            QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
        } else if (m != nullptr && m->objectName() == QStringLiteral("dialogo") && !visto) {
            visto = true;
            // Once the dialog has the keyboard, the hand-back of the chooser's
            // closing is over: what covers it now stays so.
            esperar_ate([m] { return QApplication::activeWindow() == m; }, std::chrono::seconds(5));
            vt_app_teste::esvaziar_fila();
            id_dialogo = m->winId();
            dono_qt = m->windowHandle()->transientParent();
            dono_no_x = rodar(
                {QStringLiteral("xprop"), QStringLiteral("-id"), hex(id_dialogo), QStringLiteral("WM_TRANSIENT_FOR")});
            pilha = rodar({QStringLiteral("xwininfo"), QStringLiteral("-root"), QStringLiteral("-children")});
            for (auto* b : m->findChildren<QPushButton*>()) b->click();
        }
    });
    vigia.start();
    achar<QPushButton>("baixar:bia.csv")->click();
    ASSERT_TRUE(
        esperar_ate([&] { return visto && QApplication::activeModalWidget() == nullptr; }, std::chrono::seconds(20)));
    EXPECT_TRUE(seletor_visto) << "no folder chooser";
    EXPECT_FALSE(janela_no_topo_no_seletor) << "the always-on-top window would cover the chooser";
    EXPECT_TRUE(fs::exists(pasta_ / "bia.csv"));
    EXPECT_EQ(dono_qt, app->windowHandle()) << "the dialog is not owned by the main window";
    EXPECT_TRUE(dono_no_x.trimmed().endsWith(QStringLiteral("# ") + hex(app->winId()))) << dono_no_x.toStdString();
    // xwininfo lists the root's children from the top down.
    const auto pos_dialogo = pilha.indexOf(hex(id_dialogo) + QLatin1Char(' '));
    const auto pos_janela = pilha.indexOf(hex(app->winId()) + QLatin1Char(' '));
    ASSERT_GE(pos_dialogo, 0) << pilha.toStdString();
    ASSERT_GE(pos_janela, 0) << pilha.toStdString();
    EXPECT_LT(pos_dialogo, pos_janela) << "the main window covers the dialog:\n" << pilha.toStdString();
    EXPECT_TRUE(app->windowState().testFlag(Qt::WindowFullScreen)) << "the chooser left the window out of its mode";
}

}  // namespace

// On a real X server without a window manager (where nothing but the program
// keeps a dialog up), the results download's "Download concluído" dialog,
// which comes right after the folder chooser, is owned by the main window
// and stands above it. The check runs in a second run of this program on the
// test's own Xvfb. Skipped where Xvfb, xprop or xwininfo is missing.
TEST(TelaMiniX, DownloadConcluidoFicaAcimaDaJanela)
{
    namespace xr = vt_teste::x;
    if (const std::string falta = xr::ausente({"Xvfb", "xprop", "xwininfo"}); !falta.empty())
        GTEST_SKIP() << falta << " is not installed";
    xr::ServidorX x;
    ASSERT_TRUE(x.iniciar(QSize(1366, 768)));
    QProcess filho;
    QProcessEnvironment amb = x.ambiente();
    amb.insert(QStringLiteral("VT_MINI_X_FILHO"), QStringLiteral("1"));
    filho.setProcessEnvironment(amb);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TelaMiniJanela.DownloadNoXFilho")});
    ASSERT_TRUE(filho.waitForStarted(5000));
    const bool terminou = filho.waitForFinished(90000);
    if (!terminou) xr::encerrar(filho);
    const std::string saida = filho.readAll().toStdString();
    ASSERT_TRUE(terminou) << saida;
    EXPECT_EQ(filho.exitCode(), 0) << saida;
    EXPECT_NE(saida.find("[  PASSED  ] 1 test"), std::string::npos) << saida;
}
