#pragma once
// The ending's tests share this: the stand-in window that keeps the usage
// events the end of a session sends, and the fixture of a session screen in
// simulated time whose ending writes to a results folder of its own.

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <gtest/gtest.h>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "dados/upload_sessao.h"
#include "suporte/app_telas_falso.h"
#include "suporte/como_pessoa.h"
#include "suporte/pasta_temporaria.h"
#include "dados/csv_recuperacao.h"
#include "telas/encerramento/encerrar.h"
#include "telas/comum/utils.h"
#include "telas/encerramento/tela_encerramento.h"
#include "base/i18n.h"
#include "telas/execucao/tela_execucao.h"
#include "sessao/vista_tela_execucao.h"
#include "telas/encerramento/painel_nuvem.h"

namespace vt_encerramento_teste {

using namespace veltramond::telas::encerramento;
using namespace veltramond::telas::execucao;
using namespace veltramond::sessao;
using Json = nlohmann::ordered_json;

// The stand-in window, maximised, its session empty to start with; keeps
// the usage events the end of a session sends.
struct AppFalso : vt_teste::AppTelasFalso {
    Json& sessao_ = _sessao;
    int& largura = sw_;
    int& altura = sh_;
    std::vector<std::pair<std::string, Json>> eventos;
    AppFalso()
    {
        sessao_ = Json::object();
        largura = 1280;
        altura = 800;
        modo_ = "maximizado";
        resize(640, 480);  // the size of a fresh top-level widget
    }
    void registrar_evento(const std::string& e, const Json& d) override
    {
        if (e != "sessao_iniciada") eventos.emplace_back(e, d);
    }
};

struct Encerrar : ::testing::Test {
    std::shared_ptr<AppFalso> app = std::make_shared<AppFalso>();
    TempoSimulado* tempo = nullptr;
    TelaExecucao* tela = nullptr;
    std::filesystem::path pasta;
    std::vector<std::string> erros;
    int fechamentos = 0;
    // The ending of the open session, and the seams of the next one (they
    // carry over from one session of a test to the next).
    std::shared_ptr<FimDeSessao> fluxo;
    Costuras costuras_;

    Costuras& costuras() { return fluxo ? fluxo->costuras() : costuras_; }

    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        pasta = vt_teste::nova_pasta() / "resultados";
        auto& c = costuras();
        c = {};
        c.pasta_resultados = [this]() { return pasta.string(); };
        c.agora = []() { return QDateTime(QDate(2026, 3, 5), QTime(10, 7, 2)); };
        c.erro = [this](const std::string& m) { erros.push_back(m); };
        c.fechar_programa = [this](QWidget*) { ++fechamentos; };
    }
    void TearDown() override { delete tela; }
    // An experiment without phases ends as soon as it starts.
    void abrir(bool pre_teste, Json fases = Json::array())
    {
        app->sessao_ = Json{{"perfil", "aluno"},
                            {"ambiente", "aula"},
                            {"nome_ficticio", "Lua Azul"},
                            {"vinculo", {{"instituicao", "inst"}, {"numero_maquina", 4}}},
                            {"experimento", {{"nome", "Exp"}, {"nome_exibido", "Teste 1"}, {"fases", fases}}},
                            {"pre_teste", pre_teste},
                            {"pre_teste_origem", "editor"}};
        auto t = std::make_unique<TempoSimulado>();
        tempo = t.get();
        fluxo = std::make_shared<FimDeSessao>(*app, costuras());
        tela = new TelaExecucao(*app, std::move(t), nullptr, fluxo);
    }
    // The stand-in window shown and exposed with `t` in it, as a person sees the screen.
    void mostrar(QWidget& t, int sw = 1280, int sh = 800)
    {
        t.setGeometry(0, 0, sw, sh);
        t.show();
        ASSERT_TRUE(vt_teste::mostrar(app->janela()));
    }
    // The ending's dialog named `nome` once it is on screen (null when none comes).
    static QDialog* dialogo_exposto(const char* nome) { return vt_teste::janela_exposta<QDialog>(nome); }
    static QDialog* dialogo_exposto_agora(const char* nome)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == QLatin1String(nome))
                return d;
        return nullptr;
    }
    // A student's end screen with its session file, shown at sw x sh.
    std::unique_ptr<TelaEncerramento> tela_final(int sw, int sh)
    {
        app->largura = sw;
        app->altura = sh;
        app->sessao_ = Json{{"perfil", "aluno"}, {"nome_ficticio", "Lua"}, {"csv_caminho", (pasta / "x.csv").string()}};
        auto t = std::make_unique<TelaEncerramento>(*app, std::make_unique<TempoSimulado>(), PainelNuvem::Opcoes{},
                                                    costuras());
        t->setGeometry(0, 0, sw, sh);
        t->show();
        return t;
    }
};

}  // namespace vt_encerramento_teste
