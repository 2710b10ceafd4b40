// Where a session's file goes when the disks refuse it, over every place the
// save can fail: the results folder and the recovery folder on one disk or
// on two, each disk fine, full, nearly full (a file fails mid-way, a probe
// does not), read-only or gone, at the run's first save (the results folder
// still to be looked for) and at a later one, for each way a session ends.
// Whatever happens, the session's bytes are whole in exactly one place that
// the staff member is told of (or held, with the staff member asked), the
// program does not close over held bytes, and nothing partial is left.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QObject>
#include <gtest/gtest.h>

#include <unistd.h>

#include "base/log_arquivo.h"
#include "base/_base.h"
#include "base/config_store.h"
#include "base/i18n.h"
#include "base/io_atomico.h"
#include "dados/avisos_adiados.h"
#include "dados/csv_recuperacao.h"
#include "dados/pasta_csv.h"
#include "sessao/fim_sessao.h"
#include "suporte/app_telas_falso.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/somente_leitura.h"
#include "suporte/texto_cabe.h"
#include "telas/comum/estilo_cores.h"
#include "telas/comum/utils.h"
#include "telas/encerramento/encerrar.h"
#include "telas/encerramento/sessao_retida.h"
#include "telas/execucao/tela_execucao.h"
#include "sessao/vista_do_motor.h"
#include "telas/janela/sinais_termino.h"

namespace {

namespace fs = std::filesystem;
namespace enc = veltramond::telas::encerramento;
namespace io = veltramond::base::io_atomico;
namespace pc = veltramond::dados::pasta_csv;
namespace rec = veltramond::dados::csv_recuperacao;
namespace av = veltramond::dados::avisos_adiados;
namespace sinais = veltramond::telas::janela::sinais_termino;
using veltramond::telas::execucao::TelaExecucao;
using Json = nlohmann::ordered_json;

enum class Estado { ok, cheio, quase_cheio, somente_leitura, ausente };
enum class Fim { normal, escape, fechar_janela, sigterm };
const char* nome(Estado e)
{
    switch (e) {
    case Estado::ok: return "ok";
    case Estado::cheio: return "full";
    case Estado::quase_cheio: return "nearly full";
    case Estado::somente_leitura: return "read-only";
    case Estado::ausente: return "gone";
    }
    return "?";
}
const char* nome(Fim f)
{
    switch (f) {
    case Fim::normal: return "normal";
    case Fim::escape: return "Escape";
    case Fim::fechar_janela: return "window close";
    case Fim::sigterm: return "SIGTERM";
    }
    return "?";
}

struct AppFalso : vt_teste::AppTelasFalso {
    explicit AppFalso(int largura = 1280, int altura = 800)
    {
        _sessao = Json::object();
        sw_ = largura;
        sh_ = altura;
        modo_ = "maximizado";
    }
    void registrar_evento(const std::string&, const Json&) override {}
};

// Every regular file under `raizes`, with its size.
std::map<fs::path, std::uintmax_t> arquivos(const std::vector<fs::path>& raizes)
{
    std::map<fs::path, std::uintmax_t> r;
    for (const fs::path& raiz : raizes) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(raiz, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code e2;
            if (it->is_regular_file(e2)) r[it->path()] = it->file_size(e2);
        }
    }
    return r;
}

// A box's text as a person reads it: its places to break a line are not seen.
std::string como_lido(QString msg) { return msg.remove(QChar(0x200B)).toStdString(); }

bool dentro(const fs::path& p, const fs::path& pasta)
{
    const auto a = p.lexically_normal(), b = pasta.lexically_normal();
    return std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first == b.end();
}

class GravacaoSemLugar : public ::testing::Test {
protected:
    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        raiz = vt_teste::nova_pasta("discos");
        resultados = raiz / "montado" / "Resultados";
        pen = raiz / "pen";
        recuperacao = rec::pasta();
        documentos = fs::path(pc::documentos()) / pc::_SUBPASTA;
        reserva = veltramond::base::PASTA_DADOS() / pc::_SUB_INST;
        sinais::instalar();
        sinais::ao_receber(&dono, [this](int) {
            if (tela) tela->encerrar_por_sinal();
        });
    }
    void TearDown() override
    {
        sinais::_restaurar_para_testes();
        io::_simular_falha(std::nullopt);
        veltramond::telas::comum::utils::_responder_dialogos(nullptr);
        costuras = {};
        pc::_reiniciar_para_testes();
    }

    // A session that runs until it is ended (its clock is never advanced).
    void abrir(int largura = 1280, int altura = 800)
    {
        app = std::make_shared<AppFalso>(largura, altura);
        app->_sessao = Json{{"perfil", "aluno"},
                            {"ambiente", "aula"},
                            {"nome_ficticio", "Lua Azul"},
                            {"vinculo", Json::object()},
                            {"experimento", {{"nome", "Exp"}, {"nome_exibido", "Disco"}, {"fases", Json::array()}}},
                            {"pre_teste", false}};
        fluxo = std::make_shared<enc::FimDeSessao>(*app, costuras);
        tela = new TelaExecucao(*app, std::make_unique<veltramond::sessao::TempoSimulado>(), nullptr, fluxo);
    }

    // Where the program may write: the test's disks, the home, its own folders.
    std::vector<fs::path> raizes() const
    {
        return {raiz, fs::path(std::getenv("HOME")), veltramond::base::PASTA_LOCAL(), veltramond::base::PASTA_DADOS(),
                veltramond::base::PASTA_LOG()};
    }

    // The folders of each disk, as the layout puts them.
    std::vector<fs::path> disco_resultados(bool um_disco) const
    {
        if (um_disco) return {resultados, recuperacao, documentos, reserva};
        return {resultados};
    }
    std::vector<fs::path> disco_da_casa(bool um_disco) const
    {
        if (um_disco) return {};
        return {recuperacao, documentos, reserva};
    }

    // Puts a disk in its state; what it takes to undo it goes to `desfazer`.
    void aplicar(Estado e, const std::vector<fs::path>& pastas, std::vector<io::Falha>& falhas)
    {
        for (const fs::path& p : pastas) {
            switch (e) {
            case Estado::ok: break;
            case Estado::cheio:
            case Estado::quase_cheio:
                falhas.push_back(io::Falha{io::Etapa::escrita, e == Estado::cheio ? 0u : 200u, ENOSPC,
                                           [p](const fs::path& alvo) { return alvo.parent_path() == p; }});
                break;
            case Estado::somente_leitura:
                fs::create_directories(p);
                guardas.push_back(std::make_unique<vt_teste::SomenteLeitura>(p));
                break;
            case Estado::ausente:
                // Something that is not a folder where the folder should be.
                fs::create_directories(p.parent_path());
                std::ofstream(p) << "";
                postos.push_back(p);
                break;
            }
        }
    }

    void limpar()
    {
        guardas.clear();
        std::error_code ec;
        for (const fs::path& p : postos) fs::remove(p, ec);
        postos.clear();
        for (const fs::path& p : {resultados, recuperacao, documentos, reserva, pen}) fs::remove_all(p, ec);
    }

    QObject dono;
    fs::path raiz, resultados, pen, recuperacao, documentos, reserva;
    std::shared_ptr<AppFalso> app;
    // The seams of the next session's ending, and that ending.
    enc::Costuras costuras;
    std::shared_ptr<enc::FimDeSessao> fluxo;
    TelaExecucao* tela = nullptr;
    std::vector<std::unique_ptr<vt_teste::SomenteLeitura>> guardas;
    std::vector<fs::path> postos;
};

}  // namespace

TEST_F(GravacaoSemLugar, OsBytesDaSessaoFicamEmUmLugarDitoOuRetidos)
{
    const std::vector<Estado> estados{Estado::ok, Estado::cheio, Estado::quase_cheio, Estado::somente_leitura,
                                      Estado::ausente};
    int retidas = 0, recuperadas = 0, desviadas = 0, no_lugar = 0;
    for (const bool um_disco : {true, false})
        for (const Estado er : estados)
            for (const Estado ec : estados) {
                if (um_disco && ec != er) continue;  // one disk: one state
                for (const bool primeira : {true, false})
                    for (const Fim fim : {Fim::normal, Fim::escape, Fim::fechar_janela, Fim::sigterm}) {
                        SCOPED_TRACE(std::string(um_disco ? "one disk " : "two disks ") + nome(er) + "/" + nome(ec) +
                                     (primeira ? ", first save, " : ", later save, ") + nome(fim));
                        limpar();
                        fs::create_directories(resultados);
                        fs::create_directories(pen);
                        veltramond::base::config_store::atualizar({{"pasta_csv", resultados.string()}});
                        pc::_reiniciar_para_testes();
                        if (!primeira) {
                            ASSERT_EQ(fs::path(pc::resolver()), resultados);  // looked for while fine
                        }

                        std::vector<std::string> ditos;  // every text the staff member was shown
                        int fechamentos = 0, fechamentos_ao_perguntar = -1;
                        auto& c = costuras;
                        c = {};
                        c.agora = [] { return QDateTime(QDate(2026, 3, 5), QTime(10, 7, 2)); };
                        c.erro = [&](const std::string& m) { ditos.push_back(m); };
                        c.info = [&](const std::string& m) { ditos.push_back(m); };
                        c.recuperacao = [&](const std::string& m) {
                            ditos.push_back(m);
                            return std::string("ok");
                        };
                        c.confirmar_fechar = [] { return std::optional<bool>(true); };
                        c.fechar_programa = [&](QWidget*) { ++fechamentos; };
                        c.escolher_pasta = [&](const std::string&) { return std::optional<std::string>(pen.string()); };
                        veltramond::telas::comum::utils::_responder_dialogos([&](const auto& p) {
                            ditos.push_back(como_lido(p.msg));
                            if (fechamentos_ao_perguntar < 0)
                                fechamentos_ao_perguntar = fechamentos + static_cast<int>(app->navegacoes.size());
                            return std::string("copia");
                        });

                        abrir();
                        std::vector<io::Falha> falhas;
                        aplicar(er, disco_resultados(um_disco), falhas);
                        aplicar(ec, disco_da_casa(um_disco), falhas);
                        const auto antes = arquivos(raizes());
                        io::_simular_falhas(falhas);

                        switch (fim) {
                        case Fim::normal: por_dentro(tela->motor()).encerrar_experimento(); break;
                        case Fim::escape: fluxo->encerrar_apos_escape(tela->sessao_encerrada()); break;
                        case Fim::fechar_janela: fluxo->pedido_de_fechar(tela->sessao_encerrada(), true); break;
                        case Fim::sigterm: ::kill(::getpid(), SIGTERM); break;
                        }
                        const bool sai = fim == Fim::fechar_janela || fim == Fim::sigterm;
                        ASSERT_TRUE(vt_teste::esperar_ate("the ending", [&] {
                            return sai ? fechamentos > 0 : (fim == Fim::escape || !app->navegacoes.empty());
                        }));
                        io::_simular_falha(std::nullopt);
                        EXPECT_FALSE(enc::sessao_retida());

                        const std::string esperado = veltramond::dados::csv_sessao::compor_csv(
                            veltramond::sessao::fim_sessao::dados_do_motor(tela->motor(),
                                                                           tela->sessao_encerrada().entrada),
                            c.agora());
                        guardas.clear();  // the listing below reads every folder
                        // The log's own writer may be rewriting its file (a
                        // temporary beside it) until what is queued is written.
                        veltramond::base::log_esvaziar();
                        std::vector<fs::path> novos;
                        for (const auto& [p, tam] : arquivos(raizes()))
                            if (!antes.count(p) && p.filename() != "veltramond.log" &&
                                p.filename() != "pastas_escritas.json" && p != av::caminho())
                                novos.push_back(p);
                        // Exactly one new file, the whole session; no temporary, no probe, no part.
                        ASSERT_EQ(novos.size(), 1u) << ::testing::PrintToString(novos) << " csv: " << app->csv_caminho()
                                                    << " told: " << ::testing::PrintToString(ditos);
                        const fs::path lugar = novos[0];
                        EXPECT_EQ(vt_teste::ler_arquivo(lugar), esperado);
                        EXPECT_EQ(fs::path(app->csv_caminho()), lugar);
                        const bool em_recuperacao = dentro(lugar, recuperacao);
                        const bool no_pen = dentro(lugar, pen);
                        if (dentro(lugar, resultados)) {
                            ++no_lugar;
                            EXPECT_TRUE(ditos.empty()) << ditos.front();
                        } else if (em_recuperacao && fim == Fim::sigterm) {
                            // Nobody to tell now: the next start's notice lists it.
                            ++recuperadas;
                            EXPECT_EQ(rec::pendentes(), std::vector<fs::path>{lugar});
                        } else if (fim == Fim::sigterm && !no_pen) {
                            // Away from the folder asked for: nothing shown on the way out,
                            // the next start tells it.
                            ++desviadas;
                            EXPECT_TRUE(ditos.empty()) << ditos.front();
                            const auto adiados = av::tomar();
                            ASSERT_EQ(adiados.size(), 1u);
                            EXPECT_EQ(fs::path(adiados[0].pasta), lugar.parent_path());
                            EXPECT_EQ(fs::path(adiados[0].pasta_resultados), resultados);
                        } else {
                            (no_pen ? retidas : em_recuperacao ? recuperadas : desviadas) += 1;
                            bool dito = false;
                            for (const std::string& m : ditos)
                                dito = dito || (m.find(lugar.parent_path().string()) != std::string::npos &&
                                                m.find(lugar.filename().string()) != std::string::npos);
                            EXPECT_TRUE(dito) << lugar << "\n" << ::testing::PrintToString(ditos);
                        }
                        // A notice seen is not told again at the next start.
                        EXPECT_TRUE(av::tomar().empty());
                        // Held bytes: asked before the program went or moved on.
                        if (no_pen) {
                            EXPECT_EQ(fechamentos_ao_perguntar, 0);
                        }
                        if (sai) {
                            EXPECT_EQ(fechamentos, 1);
                        }

                        delete tela;
                        tela = nullptr;
                        fluxo.reset();
                        app.reset();
                    }
            }
    limpar();
    // Each outcome was reached, so the table does test every path.
    EXPECT_GT(no_lugar, 0);
    EXPECT_GT(recuperadas, 0);
    EXPECT_GT(desviadas, 0);
    EXPECT_GT(retidas, 0);
}

// Every folder that refused the session's file is named to the staff, the
// results folder asked for first: it refused at this run's first look, the
// results went to the next folders of the cascade, and those refused too. The
// held session's question names the recovery folder after them; a session
// the recovery folder took names the others.
TEST_F(GravacaoSemLugar, CadaPastaQueRecusouEDitaAPedidaPrimeiro)
{
    struct Caso {
        const char* nome;
        bool recuperacao_aceita;
        bool pedida_aceita_no_inicio;  // refuses only at the save
    };
    const Caso casos[] = {
        {"held", false, false},
        {"recovered", true, false},
        {"held, asked-for folder fine at the first look", false, true},
    };
    for (const Caso& k : casos)
        for (const Estado e : {Estado::cheio, Estado::somente_leitura, Estado::ausente}) {
            SCOPED_TRACE(std::string(k.nome) + ", " + nome(e));
            limpar();
            fs::create_directories(pen);
            veltramond::base::config_store::atualizar({{"pasta_csv", resultados.string()}});
            pc::_reiniciar_para_testes();
            std::vector<io::Falha> falhas;
            if (k.pedida_aceita_no_inicio) {
                fs::create_directories(resultados);
                ASSERT_EQ(fs::path(pc::resolver()), resultados);
                aplicar(Estado::cheio, {resultados}, falhas);
            } else {
                aplicar(e, {resultados}, falhas);
            }
            aplicar(e, {documentos, reserva}, falhas);
            if (!k.recuperacao_aceita) aplicar(e, {recuperacao}, falhas);
            io::_simular_falhas(falhas);

            std::vector<std::string> ditos;
            auto& c = costuras;
            c = {};
            c.agora = [] { return QDateTime(QDate(2026, 3, 5), QTime(10, 7, 2)); };
            c.info = [&](const std::string&) {};
            c.erro = [&](const std::string& m) { ditos.push_back(m); };
            c.recuperacao = [&](const std::string& m) {
                ditos.push_back(m);
                return std::string("ok");
            };
            c.escolher_pasta = [&](const std::string&) { return std::optional<std::string>(pen.string()); };
            veltramond::telas::comum::utils::_responder_dialogos([&](const auto& p) {
                ditos.push_back(como_lido(p.msg));
                return std::string("copia");
            });
            abrir();
            por_dentro(tela->motor()).encerrar_experimento();
            ASSERT_TRUE(vt_teste::esperar_ate("the ending", [&] { return !app->navegacoes.empty(); }));
            io::_simular_falha(std::nullopt);
            guardas.clear();
            ASSERT_FALSE(ditos.empty());
            const std::string& dito = ditos.front();
            // Where the file should have gone, in the order the staff reads them.
            std::vector<fs::path> nomeadas{resultados};
            const std::string em_uso = pc::resolver();
            if (!k.pedida_aceita_no_inicio) {
                if (fs::path(em_uso) != documentos) nomeadas.push_back(documentos);
                nomeadas.push_back(em_uso);
            }
            if (!k.recuperacao_aceita) nomeadas.push_back(recuperacao);
            std::size_t depois_de = 0;
            for (const fs::path& pasta : nomeadas) {
                const auto onde = dito.find(pasta.string() + "\n");
                const auto no_fim = dito.find(pasta.string(), dito.size() - pasta.string().size());
                const auto achada = onde != std::string::npos ? onde : no_fim;
                ASSERT_NE(achada, std::string::npos) << pasta << " not named in:\n" << dito;
                EXPECT_GE(achada, depois_de) << pasta << " named out of order in:\n" << dito;
                depois_de = achada;
            }
            delete tela;
            tela = nullptr;
            fluxo.reset();
            app.reset();
        }
    limpar();
}

namespace {

// The folders a refusal text names, in order: each paragraph ends with one.
std::vector<std::string> pastas_nomeadas(const std::string& texto)
{
    std::vector<std::string> r;
    for (std::size_t ini = 0; ini <= texto.size();) {
        std::size_t fim = texto.find("\n\n", ini);
        if (fim == std::string::npos) fim = texto.size();
        const std::string paragrafo = texto.substr(ini, fim - ini);
        if (const auto p = paragrafo.find("):\n"); p != std::string::npos) r.push_back(paragrafo.substr(p + 3));
        ini = fim + 2;
    }
    return r;
}

std::string real(const std::string& p)
{
    std::error_code ec;
    const fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p : c.string();
}

}  // namespace

// The refusals' text names each folder once, however the list it is given
// names them: the folder asked for may be the default one, a link to the
// folder used in its place, or that folder with a trailing separator.
TEST(TextoDasRecusas, CadaPastaUmaVez)
{
    veltramond::base::i18n::carregar("pt");
    const fs::path raiz = vt_teste::nova_pasta("textos");
    const std::string d = (raiz / "Documentos" / "Resultados_Veltramond").string();
    const std::string c = (raiz / "montado" / "Resultados").string();
    const std::string f = (raiz / "dados" / "Resultados").string();
    const std::string rec = (raiz / "dados" / "recuperacao").string();
    fs::create_directories(d);
    fs::create_directories(f);
    fs::create_symlink(d, raiz / "atalho_d");
    fs::create_symlink(f, raiz / "atalho_f");
    const std::string atalho_d = (raiz / "atalho_d").string(), atalho_f = (raiz / "atalho_f").string();
    struct Caso {
        const char* nome;
        std::vector<std::string> pedidas;
        std::string em_uso;
        std::vector<std::string> nomeadas;  // by the file system's path, recovery folder last
    };
    const Caso casos[] = {
        {"the choice is the default, both refused", {d, d}, f, {d, f}},
        {"the choice and the default differ", {c, d}, f, {c, d, f}},
        {"nothing chosen", {d}, f, {d, f}},
        {"the choice is a link to the default", {atalho_d, d}, f, {d, f}},
        {"the choice is the default with a trailing separator", {d + "/", d}, f, {d, f}},
        {"the choice is a link to the folder in use", {atalho_f}, f, {f}},
        {"the choice is the folder in use with a trailing separator", {f + "/"}, f, {f}},
        {"none asked for", {}, f, {f}},
    };
    for (const Caso& k : casos)
        for (const bool retido : {true, false}) {
            SCOPED_TRACE(std::string(k.nome) + (retido ? ", held" : ", in the recovery folder"));
            veltramond::dados::csv_sessao::CsvSalvo r;
            r.retido = retido;
            r.em_recuperacao = !retido;
            r.motivo = "execucao.motivo_disco_cheio";
            r.pasta_recusada = k.em_uso;
            r.pasta_recuperacao = rec;
            r.motivo_recuperacao = "execucao.motivo_disco_cheio";
            for (const auto& p : k.pedidas) r.pedidas.push_back({p, "execucao.motivo_disco_cheio"});
            std::vector<std::string> vistas;
            for (const auto& p : pastas_nomeadas(enc::texto_recusas(r))) vistas.push_back(real(p));
            std::vector<std::string> esperadas;
            for (const auto& p : k.nomeadas) esperadas.push_back(real(p));
            if (retido) esperadas.push_back(real(rec));
            EXPECT_EQ(vistas, esperadas) << enc::texto_recusas(r);
        }
}

// The held session's box over the folder layouts a machine has, every
// folder refusing: the first start's Confirm stored the default folder as
// the choice, another folder chosen, nothing chosen, a link to the default,
// the default with a trailing separator. Each folder is named once.
TEST_F(GravacaoSemLugar, CaixaDaSessaoRetidaNomeiaCadaPastaUmaVez)
{
    const fs::path atalho = raiz / "atalho";
    struct Caso {
        const char* nome;
        std::string escolha;
        std::vector<fs::path> nomeadas;
    };
    const std::vector<Caso> casos{
        {"the choice is the default", documentos.string(), {documentos, reserva, recuperacao}},
        {"another folder chosen", resultados.string(), {resultados, documentos, reserva, recuperacao}},
        {"nothing chosen", "", {documentos, reserva, recuperacao}},
        {"the choice is a link to the default", atalho.string(), {documentos, reserva, recuperacao}},
        {"the choice is the default with a trailing separator",
         documentos.string() + "/",
         {documentos, reserva, recuperacao}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        limpar();
        std::error_code ec;
        fs::remove(atalho, ec);
        fs::create_directories(documentos);
        fs::create_directories(resultados);
        fs::create_directories(pen);
        fs::create_symlink(documentos, atalho);
        veltramond::base::config_store::atualizar({{"pasta_csv", k.escolha}});
        pc::_reiniciar_para_testes();
        const std::vector<fs::path> cheias{resultados, documentos, atalho, reserva, recuperacao};
        io::_simular_falhas({io::Falha{io::Etapa::escrita, 0, ENOSPC, [cheias](const fs::path& a) {
                                           return std::find(cheias.begin(), cheias.end(), a.parent_path()) !=
                                                  cheias.end();
                                       }}});
        std::vector<std::string> ditos;
        auto& c = costuras;
        c = {};
        c.agora = [] { return QDateTime(QDate(2026, 3, 5), QTime(10, 7, 2)); };
        c.info = [](const std::string&) {};
        c.escolher_pasta = [&](const std::string&) { return std::optional<std::string>(pen.string()); };
        veltramond::telas::comum::utils::_responder_dialogos([&](const auto& p) {
            ditos.push_back(como_lido(p.msg));
            return std::string("copia");
        });
        abrir();
        por_dentro(tela->motor()).encerrar_experimento();
        ASSERT_TRUE(vt_teste::esperar_ate("the ending", [&] { return !app->navegacoes.empty(); }));
        io::_simular_falha(std::nullopt);
        ASSERT_EQ(ditos.size(), 1u) << ::testing::PrintToString(ditos);
        std::vector<std::string> vistas, esperadas;
        for (const auto& p : pastas_nomeadas(ditos[0])) vistas.push_back(real(p));
        for (const auto& p : k.nomeadas) esperadas.push_back(real(p.string()));
        EXPECT_EQ(vistas, esperadas) << ditos[0];
        delete tela;
        tela = nullptr;
        fluxo.reset();
        app.reset();
        fs::remove(atalho, ec);
    }
    limpar();
}

// The ending's boxes at their narrowest (the wrap width and font of a
// 1366x768 screen), in every language, with results folders whose names run
// long: a name of words joined by '_' (a lab's share), and one of '\\'-joined
// words. The file away from the folder asked for, in the recovery folder, or
// held: every line of the box's text lies within the box, a long name broken
// across lines, never cut at the edge.
TEST_F(GravacaoSemLugar, CaixasDoFimQuebramAsPastasLongas)
{
    const vt_teste::FontesDoPrograma fontes;
    const fs::path longas[] = {
        raiz / "Compartilhado" / "Grupo_de_Analise_Experimental_do_Comportamento_Turma_B" / "Resultados",
        raiz / "rede" / "LAB\\PESQUISA\\Coletas\\Segundo\\Semestre\\Turma\\B" / "Resultados",
    };
    enum class Onde { fora_da_pedida, recuperacao, retida };
    for (const char* idioma : {"pt", "en", "es"})
        for (const fs::path& longa : longas)
            for (const Onde onde : {Onde::fora_da_pedida, Onde::recuperacao, Onde::retida}) {
                SCOPED_TRACE(std::string(idioma) + " " + longa.string() + " " +
                             (onde == Onde::fora_da_pedida ? "away from it"
                              : onde == Onde::recuperacao  ? "recovered"
                                                           : "held"));
                veltramond::base::i18n::carregar(idioma);
                limpar();
                fs::create_directories(pen);
                veltramond::base::config_store::atualizar({{"pasta_csv", longa.string()}});
                pc::_reiniciar_para_testes();
                std::vector<fs::path> cheias{longa};
                if (onde != Onde::fora_da_pedida) cheias.insert(cheias.end(), {documentos, reserva});
                if (onde == Onde::retida) cheias.push_back(recuperacao);
                io::_simular_falhas({io::Falha{io::Etapa::escrita, 0, ENOSPC, [cheias](const fs::path& a) {
                                                   return std::find(cheias.begin(), cheias.end(), a.parent_path()) !=
                                                          cheias.end();
                                               }}});
                std::optional<QString> msg;
                costuras = {};
                costuras.info = [](const std::string&) {};
                costuras.escolher_pasta = [&](const std::string&) { return std::optional<std::string>(pen.string()); };
                veltramond::telas::comum::utils::_responder_dialogos([&](const auto& p) {
                    if (!msg) msg = p.msg;
                    return std::string("copia");
                });
                abrir(1366, 768);
                por_dentro(tela->motor()).encerrar_experimento();
                ASSERT_TRUE(vt_teste::esperar_ate("the ending", [&] { return !app->navegacoes.empty(); }));
                io::_simular_falha(std::nullopt);
                veltramond::telas::comum::utils::_responder_dialogos(nullptr);
                ASSERT_TRUE(msg) << "no box";
                EXPECT_NE(como_lido(*msg).find(longa.string()), std::string::npos) << como_lido(*msg);

                std::unique_ptr<QDialog> caixa(veltramond::telas::comum::utils::_construir_dialogo(
                    app.get(), *msg, QStringLiteral("!"), QLatin1String(veltramond::telas::comum::estilo::cor::erro),
                    {}, nullptr));
                auto* texto = caixa->findChild<QLabel*>(QStringLiteral("mensagem"));
                ASSERT_NE(texto, nullptr);
                for (const QString& linha : vt_teste::linhas_alem_da_borda(texto))
                    ADD_FAILURE() << "cut at the box's edge: " << linha.toStdString();
                caixa.reset();  // a box of the window, before the window goes
                delete tela;
                tela = nullptr;
                fluxo.reset();
                app.reset();
            }
    limpar();
    veltramond::base::i18n::carregar("pt");
}

// The place chosen for a held session's copy refuses it too (a read-only
// stick, a full one, something that is not a folder): the staff is told
// why, nothing is left there, the bytes stay held and the question comes
// again, until a place takes them whole.
TEST_F(GravacaoSemLugar, CopiaRecusadaPeloLugarEscolhidoPerguntaDeNovo)
{
    const fs::path nao_pasta = raiz / "nao_e_pasta";
    const fs::path so_leitura = raiz / "protegido";
    const fs::path cheio = raiz / "lotado";
    limpar();
    fs::create_directories(pen);
    fs::create_directories(so_leitura);
    fs::create_directories(cheio);
    std::ofstream(nao_pasta) << "x";
    veltramond::base::config_store::atualizar({{"pasta_csv", resultados.string()}});
    pc::_reiniciar_para_testes();
    std::vector<io::Falha> falhas;
    aplicar(Estado::cheio, disco_resultados(true), falhas);
    falhas.push_back(
        io::Falha{io::Etapa::escrita, 0, ENOSPC, [cheio](const fs::path& a) { return a.parent_path() == cheio; }});
    io::_simular_falhas(falhas);
    vt_teste::SomenteLeitura trava(so_leitura);

    const std::vector<fs::path> lugares{nao_pasta, so_leitura, cheio, nao_pasta / "dentro", pen};
    std::size_t escolhidos = 0;
    int perguntas = 0;
    std::vector<std::string> erros;
    auto& c = costuras;
    c = {};
    c.agora = [] { return QDateTime(QDate(2026, 3, 5), QTime(10, 7, 2)); };
    c.info = [&](const std::string& m) {
        if (m.find(pen.string()) == std::string::npos) erros.push_back(m);
    };
    c.escolher_pasta = [&](const std::string&) {
        EXPECT_TRUE(enc::sessao_retida()) << "the bytes were let go before a place took them";
        return std::optional<std::string>(lugares.at(std::min(escolhidos++, lugares.size() - 1)).string());
    };
    veltramond::telas::comum::utils::_responder_dialogos([&](const auto&) {
        ++perguntas;
        return perguntas > 10 ? std::string("descartar") : std::string("copia");
    });
    abrir();
    por_dentro(tela->motor()).encerrar_experimento();
    ASSERT_TRUE(vt_teste::esperar_ate("the ending", [&] { return !app->navegacoes.empty(); }));
    io::_simular_falha(std::nullopt);
    EXPECT_EQ(escolhidos, lugares.size());
    EXPECT_EQ(perguntas, static_cast<int>(lugares.size())) << "the question was not asked again after each refusal";
    ASSERT_EQ(erros.size(), lugares.size() - 1) << ::testing::PrintToString(erros) << " read-only: " << trava.ok();
    for (std::size_t i = 0; i + 1 < lugares.size(); ++i)
        EXPECT_NE(erros[i].find(lugares[i].string()), std::string::npos) << erros[i];
    const std::string esperado = veltramond::dados::csv_sessao::compor_csv(
        veltramond::sessao::fim_sessao::dados_do_motor(tela->motor(), tela->sessao_encerrada().entrada), c.agora());
    std::vector<fs::path> no_pen;
    for (const auto& e : fs::directory_iterator(pen)) no_pen.push_back(e.path());
    ASSERT_EQ(no_pen.size(), 1u);
    EXPECT_EQ(vt_teste::ler_arquivo(no_pen[0]), esperado);
    EXPECT_EQ(fs::path(app->csv_caminho()), no_pen[0]);
    EXPECT_TRUE(fs::is_empty(so_leitura));
    EXPECT_TRUE(fs::is_empty(cheio));
    EXPECT_EQ(vt_teste::ler_arquivo(nao_pasta), "x");
    EXPECT_FALSE(enc::sessao_retida());
    delete tela;
    tela = nullptr;
    fluxo.reset();
    app.reset();
    limpar();
}

// What the staff member sees when the one disk holding both folders is full,
// on a real display: run by hand with VT_CAPTURAS (a folder) and VT_IDIOMA
// (pt, en, es) set and QT_QPA_PLATFORM=xcb. The held session's question, the
// discard's confirmation, the saved copy, the saved-data box after Escape,
// and the notice of a results folder asked for that refused at the first save.
TEST_F(GravacaoSemLugar, DISABLED_CapturaDoQueAEquipeVe)
{
    const char* saida = std::getenv("VT_CAPTURAS");
    ASSERT_NE(saida, nullptr);
    const char* idioma = std::getenv("VT_IDIOMA");
    veltramond::base::i18n::carregar(idioma ? idioma : "pt");
    const QRect geo = QGuiApplication::primaryScreen()->geometry();
    const QString prefixo =
        QString::fromUtf8(saida) +
        QStringLiteral("/%1x%2_%3_").arg(geo.width()).arg(geo.height()).arg(QString::fromUtf8(idioma ? idioma : "pt"));
    limpar();
    const fs::path pendrive = raiz / "PENDRIVE";
    fs::create_directories(resultados);
    fs::create_directories(pendrive);
    auto& c = costuras;
    c = {};
    c.pasta_resultados = [this] { return resultados.string(); };
    c.escolher_pasta = [&](const std::string&) { return std::optional<std::string>(pendrive.string()); };
    c.fechar_programa = [](QWidget*) {};

    // The steps: what to capture, then which button to press.
    struct Passo {
        const char* nome;  // nullptr: pressed without a picture
        QString botao;
    };
    std::vector<Passo> passos{{"1_sem_lugar", veltramond::base::i18n::tq("execucao.descartar_sessao")},
                              {"2_descartar_confirmar", veltramond::base::i18n::tq("comum.nao")},
                              {nullptr, veltramond::base::i18n::tq("execucao.recuperacao_copiar")},
                              {"3_copia_salva", QStringLiteral("OK")},
                              {"5_pasta_pedida_recusou", QStringLiteral("OK")}};
    std::size_t passo = 0;
    QPointer<QWidget> visto;
    int voltas = 0;
    auto capturar = [&](const char* nome) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(prefixo + QString::fromUtf8(nome) +
                                                             QStringLiteral(".png"));
    };
    QTimer olhar;
    QObject::connect(&olhar, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || passo >= passos.size()) return;
        if (m != visto) {
            visto = m;
            voltas = 0;
            return;
        }
        if (++voltas < 4) return;  // let the window system map and paint it
        if (passos[passo].nome) capturar(passos[passo].nome);
        for (QPushButton* b : m->findChildren<QPushButton*>())
            if (b->text() == passos[passo].botao) {
                ++passo;
                visto = nullptr;
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << passos[passo].botao.toStdString();
        passo = passos.size();
        m->close();
    });
    olhar.start(100);

    abrir(geo.width(), geo.height());
    app->setGeometry(geo);
    app->show();
    tela->setGeometry(0, 0, geo.width(), geo.height());
    tela->show();
    io::_simular_falhas({io::Falha{io::Etapa::escrita, 0, ENOSPC, [this](const fs::path& a) {
                                       return a.parent_path() == resultados || a.parent_path() == recuperacao;
                                   }}});
    QTimer::singleShot(0, [this] { fluxo->encerrar_apos_escape(tela->sessao_encerrada()); });
    ASSERT_TRUE(vt_teste::esperar_ate(
        "the saved-data box on screen",
        [&] {
            auto* d = app->findChild<QWidget*>(QStringLiteral("dlg_salvo"));
            return d && d->isVisible() && d->windowHandle() && d->windowHandle()->isExposed();
        },
        std::chrono::seconds(60)));
    capturar("4_dados_salvos");
    io::_simular_falha(std::nullopt);
    delete tela;
    tela = nullptr;
    fluxo.reset();
    app.reset();

    // The next session of a run whose results folder asked for refused at the first look.
    c.pasta_resultados = nullptr;
    const fs::path pedida = raiz / "montado" / "Resultados_lab";
    fs::create_directories(pedida);
    vt_teste::SomenteLeitura ro(pedida);
    veltramond::base::config_store::atualizar({{"pasta_csv", pedida.string()}});
    pc::_reiniciar_para_testes();
    abrir(geo.width(), geo.height());
    app->setGeometry(geo);
    app->show();
    tela->setGeometry(0, 0, geo.width(), geo.height());
    tela->show();
    QTimer::singleShot(0, [this] { por_dentro(tela->motor()).encerrar_experimento(); });
    ASSERT_TRUE(vt_teste::esperar_ate(
        "the last step", [&] { return passo == passos.size(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return !app->navegacoes.empty(); }));
    delete tela;
    tela = nullptr;
    fluxo.reset();
    app.reset();
    limpar();
}
