// The automatic-update brake and the installer start's decisions (the
// platform layer replaced by a scripted one).
#include "apoio.h"
#include "atualizacao/verificar.h"
#include "base/config_store.h"
#include "base/i18n.h"

namespace ins = veltramond::atualizacao::instalador;
namespace vf = veltramond::atualizacao::verificar;
namespace cfg = veltramond::base::config_store;
using veltramond::base::i18n::t;
using namespace vt_atu;

namespace {

class Freio : public ::testing::Test {
protected:
    Freio()
    {
        cfg::atualizar({{"update_auto_versao_alvo", nullptr}, {"update_auto_tentativas", nullptr}, {"outra", 1}});
    }
    ~Freio() override { vf::_definir_versao_para_testes(""); }
    void estado(const json& alvo, const json& n)
    {
        cfg::atualizar({{"update_auto_versao_alvo", alvo}, {"update_auto_tentativas", n}});
    }
    Captura cap;
};

TEST_F(Freio, SemAlvoTudoPassaENadaMuda)
{
    EXPECT_TRUE(ins::freio_permite("2.2.0"));
    EXPECT_EQ(ins::cfg_tentativas(), 0);
    ins::freio_reconciliar();
    EXPECT_TRUE(cap.linhas.itens().empty());
    EXPECT_TRUE(cap.eventos.itens().empty());
}

TEST_F(Freio, DesisteDaMesmaVersaoAposDuasTentativas)
{
    estado("2.2.0", 1);
    EXPECT_TRUE(ins::freio_permite("2.2.0"));
    estado(" 2.2.0 ", 2);
    for (int i = 1; i <= 2; ++i) {  // each refusal reports again
        EXPECT_FALSE(ins::freio_permite("2.2.0"));
        ASSERT_EQ(cap.linhas.itens().size(), static_cast<size_t>(i));
        ASSERT_EQ(cap.eventos.itens().size(), static_cast<size_t>(i));
        EXPECT_EQ(cap.linhas.itens().back(), "auto-update desistiu da versao 2.2.0 apos 2 tentativas");
        EXPECT_EQ(cap.eventos.itens().back(), json({{"fase", "desistiu"}, {"alvo", "2.2.0"}, {"tentativas", 2}}));
    }
    // Another version goes through and leaves the count alone.
    EXPECT_TRUE(ins::freio_permite("2.3.0"));
    EXPECT_EQ(ins::cfg_tentativas(), 2);
    ins::freio_registrar_tentativa("2.3.0");
    EXPECT_EQ(cfg::obter("update_auto_versao_alvo"), "2.3.0");
    EXPECT_EQ(cfg::obter("update_auto_tentativas"), 1);
    EXPECT_EQ(cfg::obter("outra"), 1);
    ASSERT_FALSE(cap.linhas.itens().empty());
    ASSERT_FALSE(cap.eventos.itens().empty());
    EXPECT_EQ(cap.linhas.itens().back(), "auto-update: tentativa 1 da versao 2.3.0");
    EXPECT_EQ(cap.eventos.itens().back(), json({{"fase", "iniciado"}, {"alvo", "2.3.0"}, {"tentativas", 1}}));
}

TEST_F(Freio, ContagensGuardadasDeFormasDiversas)
{
    struct Caso {
        json guardado;
        int lido;
    };
    for (const auto& c : std::vector<Caso>{{3, 3}, {"2", 2}, {2.9, 2}, {"abc", 0}, {nullptr, 0}, {"", 0}}) {
        estado(" 2.2.0", c.guardado);
        EXPECT_EQ(ins::cfg_tentativas(), c.lido) << c.guardado.dump();
        ins::freio_registrar_tentativa("2.2.0 ");
        EXPECT_EQ(cfg::obter("update_auto_versao_alvo"), "2.2.0 ") << "the given text is stored as given";
        EXPECT_EQ(cfg::obter("update_auto_tentativas"), c.lido + 1) << c.guardado.dump();
    }
}

TEST_F(Freio, ReconciliarLimpaQuandoOAlvoFoiAlcancado)
{
    estado("2.2.0", 1);
    vf::_definir_versao_para_testes("2.1.4");
    ins::freio_reconciliar();
    EXPECT_EQ(cfg::obter("update_auto_versao_alvo"), "2.2.0");
    EXPECT_TRUE(cap.linhas.itens().empty());

    vf::_definir_versao_para_testes("2.2.1");
    ins::freio_reconciliar();
    EXPECT_EQ(cfg::obter("update_auto_versao_alvo"), "");
    EXPECT_EQ(cfg::obter("update_auto_tentativas"), 0);
    ASSERT_FALSE(cap.linhas.itens().empty());
    ASSERT_FALSE(cap.eventos.itens().empty());
    EXPECT_EQ(cap.linhas.itens().back(), "auto-update concluido: rodando 2.2.1 (alvo era 2.2.0)");
    EXPECT_EQ(cap.eventos.itens().back(), json({{"fase", "concluido"}, {"alvo", "2.2.0"}, {"tentativas", 1}}));

    estado("versao-estranha", 2);  // reads as 0.0.0: reached
    ins::freio_reconciliar();
    EXPECT_EQ(cfg::obter("update_auto_versao_alvo"), "");
}

TEST(Eventos, SemRelatorNadaAconteceENadaLanca)
{
    ins::definir_relator_evento({});
    ins::_evento("iniciado", {{"alvo", "1"}});
    ins::definir_relator_evento([](const std::string&, const json&) { throw std::runtime_error("fila"); });
    ins::_evento("iniciado", {{"alvo", "1"}});
    ins::definir_relator_evento({});
    SUCCEED();
}

// ---- Installer start ----

struct Roteiro {
    std::optional<std::string> assinatura;       // reason of a failed check
    std::optional<ins::ErroInicio> erro_inicio;  // nullopt: the direct start works
    std::optional<long> ret_shell;               // nullopt: the shell cannot be called
};

class Iniciar : public ::testing::Test {
protected:
    ~Iniciar() override { ins::_definir_plataforma_para_testes({}); }
    void usar(const Roteiro& r)
    {
        ins::Plataforma p;
        p.verificar_assinatura = [r](const std::string&) { return r.assinatura; };
        p.criar_processo = [this, r](const std::string& caminho, const std::string& arg) {
            inicios.push_back(caminho + " " + arg);
            return r.erro_inicio;
        };
        p.shell_execute = [this, r](const std::string& verbo, const std::string& arq, const std::string& par) -> long {
            shell.push_back(verbo + " " + arq + " " + par);
            if (!r.ret_shell) throw std::runtime_error("shell32 ausente");
            return *r.ret_shell;
        };
        ins::_definir_plataforma_para_testes(p);
    }
    Captura cap;
    std::vector<std::string> inicios, shell;
};

TEST_F(Iniciar, AssinaturaRecusadaNadaEIniciado)
{
    for (bool elevar : {true, false}) {
        usar({std::string("outro assinante"), ins::ErroInicio{740, "x", "x"}, 33});
        const auto r = ins::iniciar_windows("C:/u/I.exe", elevar);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, t("atualizacao.assinatura_invalida", {{"motivo", "outro assinante"}}));
        EXPECT_NE(r->find("outro assinante"), std::string::npos);
    }
    EXPECT_TRUE(inicios.empty());
    EXPECT_TRUE(shell.empty());
    EXPECT_EQ(cap.linhas.itens().size(), 2u);
    EXPECT_NE(cap.linhas.itens()[0].find("C:/u/I.exe"), std::string::npos);
    EXPECT_TRUE(cap.eventos.itens().empty());
}

TEST_F(Iniciar, InicioDiretoSilencioso)
{
    usar({});
    EXPECT_FALSE(ins::iniciar_windows("C:/u/I.exe"));
    EXPECT_EQ(inicios, std::vector<std::string>{"C:/u/I.exe /SILENT"});
    EXPECT_TRUE(cap.linhas.itens().empty());
}

TEST_F(Iniciar, SemElevacaoUmaLinhaUmEventoEADescricaoInteira)
{
    const std::string longa(300, 'm');
    struct Caso {
        ins::ErroInicio erro;
        std::string descricao;
    };
    const std::vector<Caso> casos = {{{740, longa, "[WinError 740] ..."}, "WinError 740: " + longa},
                                     {{5, "", "acesso negado (texto completo)"},
                                      "WinError 5: acesso negado (texto completo)"},
                                     {{0, "ignorado", "sem codigo"}, "sem codigo"}};
    for (const auto& c : casos) {
        Captura local;
        usar({std::nullopt, c.erro, 33});
        const auto r = ins::iniciar_windows("I.exe", false);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, c.descricao);
        ASSERT_EQ(local.linhas.itens().size(), 1u);
        EXPECT_EQ(local.linhas.itens()[0],
                  "CreateProcess falhou \u2014 " + c.descricao + "; elevacao nao autorizada neste fluxo");
        ASSERT_EQ(local.eventos.itens().size(), 1u);
        const json ev = local.eventos.itens()[0];
        EXPECT_EQ(ev.begin().key(), "fase");
        EXPECT_EQ(ev["fase"], "falhou_ao_iniciar");
        EXPECT_EQ(ev["erro"], c.descricao.substr(0, 200));
    }
    EXPECT_TRUE(shell.empty());
}

TEST_F(Iniciar, ElevacaoPeloShell)
{
    const ins::ErroInicio erro{740, "requer elevacao", "x"};
    const std::string d = "WinError 740: requer elevacao";

    usar({std::nullopt, erro, 33});
    EXPECT_FALSE(ins::iniciar_windows("I.exe"));
    EXPECT_EQ(shell, std::vector<std::string>{"runas I.exe /SILENT"});
    ASSERT_FALSE(cap.linhas.itens().empty());
    EXPECT_EQ(cap.linhas.itens().back(), "instalador iniciado via ShellExecute(runas)");
    EXPECT_EQ(cap.linhas.itens().front(), "CreateProcess falhou \u2014 " + d + "; tentando elevacao (runas)");

    usar({std::nullopt, erro, 32});
    EXPECT_EQ(ins::iniciar_windows("I.exe"), d + t("tecnico.shellexecute_devolveu", {{"ret", "32"}}));

    usar({std::nullopt, erro, std::nullopt});
    EXPECT_EQ(ins::iniciar_windows("I.exe"), d + t("tecnico.shellexecute_falhou", {{"erro", "shell32 ausente"}}));
    EXPECT_TRUE(cap.eventos.itens().empty());
}

TEST_F(Iniciar, NesteSistemaUmInstaladorDoWindowsNuncaEIniciado)
{
    EXPECT_FALSE(ins::pode_instalar_sem_admin());
    const auto r = ins::iniciar_windows("/tmp/I.exe");
    ASSERT_TRUE(r);
    EXPECT_NE(r->find("Authenticode"), std::string::npos);
}

}  // namespace
