// The institution features on one machine, as the README walks a person
// through them, with real X input: the substitutos program is started as a
// person starts it, the files it prints point a fresh data folder at it for
// "Universidade Exemplo", a professor logs in and publishes an experiment
// with a click on its card, and then a second data folder, in a second copy
// of the program on the same machine, receives it by lab sync. The test
// starts its own Xvfb and finds the controls by their colours; every wait
// has a bound. Skipped only where Xvfb or xdotool are not installed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <gtest/gtest.h>
#include <httplib.h>

#include "base/_base.h"
#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"
#include "cripto/cripto.h"
#include "instituicao/maquina.h"

namespace {

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
namespace gr = veltramond::dados::gerenciador;
namespace cfg = veltramond::base::config_store;
using xr::caixa;
using xr::esperar;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

constexpr QRgb PROFESSOR = 0x142748;         // the professor's button on the profile screen
constexpr QRgb AZUL = 0x2B5EA7;              // the notices' button, and New on the Experiments screen
constexpr QRgb PUBLICAR = 0x37474F;          // "Publish to the lab" on an experiment's card
constexpr QRgb CINZA = 0x4D4D4D;             // the bar's grey buttons, and a locked card's button for others
constexpr QRgb DESTRAVADO = 0xB5894A;        // the Responsible Professor's lock button on an unlocked card and
                                             // banner; the editor's Pre-test
constexpr QRgb VISIVEL = 0x2E7D32;           // the visibility button of a visible card
constexpr QRgb OCULTAR = 0x4A148C;           // "Hide" in the visibility popup
constexpr QRgb FAIXA_LEITURA = 0x2A2A2A;     // the editor's read-only banner
constexpr QRgb SALVAR = 0x1B365D;            // the editor's Save
constexpr QRgb OK_ERRO = 0x7C2D2F;           // an error dialog's OK, and Confirm on leaving the editor
constexpr QRgb TRAVADO_A = 0x595959;         // the Responsible Professor's lock button on a locked card (gray35)
const QRectF CARTOES(0.0, 0.13, 1.0, 0.77);  // the card list, clear of the bars and the Responsible banner

const QRectF MEIO(0.15, 0.12, 0.7, 0.8);  // where a notice shows, clear of the screens' bars
const QRectF BARRA(0.0, 0.9, 1.0, 0.1);   // the Experiments screen's bottom bar

const std::string INST = "Universidade Exemplo";
const std::string K1(32, '\x3a');
const char* const SENHA_STAFF = "segredo";
const char* const SENHA_RESPONSAVEL = "responsavel123";  // the tool's default

// The language of the data folders: VT_SUBSTITUTOS_LINGUA walks the others by hand.
std::string lingua()
{
    const char* l = std::getenv("VT_SUBSTITUTOS_LINGUA");
    return l && (std::string(l) == "en" || std::string(l) == "es") ? l : "pt";
}

// The block of `saida` that follows the line beginning with `titulo`, up to
// the first empty line.
std::string bloco(const std::string& saida, const std::string& titulo)
{
    std::istringstream in(saida);
    std::string l, r;
    bool dentro = false;
    while (std::getline(in, l)) {
        if (!dentro) {
            dentro = l.rfind(titulo, 0) == 0;
            continue;
        }
        if (l.empty()) break;
        r += l + "\n";
    }
    return r;
}

std::string valor_ini(const std::string& linhas, const std::string& chave)
{
    std::istringstream in(linhas);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(chave + " = ", 0) == 0) return l.substr(chave.size() + 3);
    return {};
}

std::string ler(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture named by the record (an absolute path into this machine's
// figure pool) as its file name and the hash of its bytes here.
void figuras_por_conteudo(Json& v)
{
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        const fs::path f = fs::u8path(s);
        if (f.is_absolute() && fs::is_regular_file(f))
            v = f.filename().string() + ":" + std::to_string(std::hash<std::string>{}(ler(f)));
    } else if (v.is_structured()) {
        for (auto& x : v) figuras_por_conteudo(x);
    }
}

// What an experiment is, whichever machine holds it: its record with the
// folder of its pictures left out, the pictures by content, and the flags a
// record may leave at their defaults written out; keys in any order.
nlohmann::json conteudo(Json e)
{
    if (e.contains("fases") && e["fases"].is_array())
        for (auto& fase : e["fases"])
            if (fase.is_object()) fase.erase("pasta_figuras");
    figuras_por_conteudo(e);
    e["disponivel"] = e.value("disponivel", true);
    e["travado"] = e.value("travado", false);
    return nlohmann::json::parse(e.dump());
}

class SubstitutosX : public xr::Passeio {
protected:
    void TearDown() override
    {
        xr::Passeio::TearDown();
        encerrar_substitutos();
    }

    // ---- the stand-ins, as their own program ----
    bool iniciar_substitutos()
    {
        pasta_subst_ = vt_teste::nova_pasta("substitutos");
        subst_.setProcessChannelMode(QProcess::SeparateChannels);
        subst_.start(QStringLiteral(VT_SUBSTITUTOS),
                     {QStringLiteral("--pasta"), QString::fromStdString(pasta_subst_.string()),
                      QStringLiteral("--senha-staff"), QString::fromLatin1(SENHA_STAFF)});
        if (!subst_.waitForStarted(5000)) return false;
        // The summary ends with the environment block and its empty line.
        return esperar(
            [&] {
                subst_.waitForReadyRead(100);
                saida_subst_ += subst_.readAllStandardOutput().toStdString();
                return saida_subst_.find("--- ambiente") != std::string::npos &&
                       saida_subst_.find("\n\n", saida_subst_.find("--- ambiente")) != std::string::npos;
            },
            20s, 50ms);
    }
    // A command to the running tool, once it has answered it.
    bool comando(const std::string& linha)
    {
        const std::size_t antes = saida_subst_.size();
        subst_.write((linha + "\n").c_str());
        if (!subst_.waitForBytesWritten(5000)) return false;
        return esperar(
            [&] {
                subst_.waitForReadyRead(100);
                saida_subst_ += subst_.readAllStandardOutput().toStdString();
                return saida_subst_.find("ok", antes) != std::string::npos;
            },
            10s, 50ms);
    }
    void encerrar_substitutos()
    {
        if (subst_.state() == QProcess::NotRunning) return;
        subst_.write("sair\n");
        if (!subst_.waitForFinished(10000)) xr::encerrar(subst_);
    }

    // ---- data folders ----
    // A lab machine's data folder: the printed membership file in place, the
    // institution's key already on the machine, the first-start questions
    // already answered (the example experiments declined, so the experiment
    // under test is the one card). Leaves this process's folders pointing at it.
    fs::path preparar_pasta(const std::string& nome, const std::string& vinculo)
    {
        const fs::path raiz = vt_teste::nova_pasta(nome);
        usar_pasta(raiz);
        fs::create_directories(veltramond::base::PASTA_LOCAL());
        std::ofstream(veltramond::base::PASTA_LOCAL() / "vinculo.json") << vinculo;
        EXPECT_TRUE(veltramond::cripto::salvar_k1(K1));
        cfg::atualizar({{"idioma", lingua()},
                        {"pasta_csv", vt_teste::nova_pasta(nome + "-resultados").string()},
                        {"modo_janela", "tela_cheia"},
                        {"analytics_consent_shown", true},
                        {"exemplos_importados", true},
                        {"aviso_resolucao_visto", true}});
        return raiz;
    }
    static void usar_pasta(const fs::path& localappdata)
    {
        ::setenv("LOCALAPPDATA", localappdata.c_str(), 1);
        veltramond::base::_reiniciar_para_testes();
        gr::_reiniciar_para_testes();
        veltramond::instituicao::maquina::_reiniciar_para_testes();
    }
    std::optional<Json> registro(const fs::path& localappdata, const std::string& id)
    {
        usar_pasta(localappdata);
        for (const auto& r : gr::listar("aula"))
            if (r.value("id", "") == id) return Json::parse(r.dump());
        return std::nullopt;
    }

    // ---- the program ----
    bool iniciar_programa(const fs::path& localappdata)
    {
        QProcessEnvironment amb = x_.ambiente();
        amb.insert(QStringLiteral("LOCALAPPDATA"), QString::fromStdString(localappdata.string()));
        return abrir_veltramond(amb);
    }
    bool na_tela_experimentos() { return caixa(tela(), AZUL, BARRA, 1500).has_value(); }

    // Profile screen, Professor, the staff password; then the two notices
    // that follow this login (the factory password, the cloud session data),
    // each answered with its one blue button.
    void entrar_como_professor(const char* prefixo, const fs::path& localappdata,
                               const char* senha_digitada = SENHA_STAFF, QProcess* programa = nullptr, int avisos = 2)
    {
        QProcess& app = programa ? *programa : app_;
        // The start itself gets a wide bound: under the sanitizers with the
        // machine at load 40 it took 15 to 23 s from the process's first line
        // to the closed splash, and more on a busier machine. What the program
        // says in its log marks the end of its start; from there the profile
        // screen has its own bound.
        const fs::path log = localappdata / "Veltramond" / "veltramond.log";
        esperar(
            [&] {
                return ler(log).find("[ARRANQUE] splash fechada") != std::string::npos ||
                       app.state() == QProcess::NotRunning;
            },
            180s, 250ms);
        const auto professor = esperar_cor(PROFESSOR, QRectF(0, 0, 1, 1), 30s);
        ASSERT_TRUE(professor) << "no profile screen (" << prefixo << "); the program "
                               << (app.state() == QProcess::NotRunning ? "ended with " + std::to_string(app.exitCode())
                                                                       : std::string("is running"))
                               << "; the end of its log:\n"
                               << fim_do_log(localappdata);
        tela((std::string(prefixo) + "_00_perfil.png").c_str());
        ASSERT_NO_FATAL_FAILURE(entrar_com_senha(professor->center(), QString::fromLatin1(senha_digitada)));
        ASSERT_TRUE(esperar([&] { return na_tela_experimentos(); }, 30s)) << "no Experiments screen";
        for (int i = 0; i < avisos; ++i) {
            std::optional<QRect> ok;
            ASSERT_TRUE(esperar([&] { return (ok = caixa(tela(), AZUL, MEIO, 1500)).has_value(); }, 20s))
                << "notice " << i + 1 << " after the login never came";
            tela((std::string(prefixo) + "_aviso_" + std::to_string(i + 1) + ".png").c_str());
            ASSERT_TRUE(x_.clicar(ok->center()));
            ASSERT_TRUE(afastar_ponteiro());
            // The next notice may take the same place, but not with the same button.
            ASSERT_TRUE(esperar(
                [&] {
                    const auto agora = caixa(tela(), AZUL, MEIO, 1500);
                    return !agora || *agora != *ok;
                },
                10s))
                << "notice " << i + 1 << " did not take its click";
        }
    }

    // The last lines of the program's own log in that data folder.
    static std::string fim_do_log(const fs::path& localappdata)
    {
        const std::string log = ler(localappdata / "Veltramond" / "veltramond.log");
        std::size_t ini = log.size();
        for (int n = 0; n < 40 && ini > 0; ++n) {
            const std::size_t quebra = log.rfind('\n', ini - 1);
            ini = quebra == std::string::npos ? 0 : quebra;
        }
        return log.substr(ini);
    }

    // The stand-ins started as a person starts them, one installation whose
    // settings hold the printed lines, and two lab data folders: the first
    // holds an experiment with phases and pictures under a name of its own.
    void montar()
    {
        ASSERT_TRUE(x_.iniciar(xr::tamanho_pedido("VT_SUBSTITUTOS_TELA", QSize(1600, 900))));
        ASSERT_TRUE(iniciar_substitutos()) << "the stand-ins did not start:\n" << saida_subst_;
        const std::string resumo = saida_subst_;
        const std::string ini = bloco(resumo, "--- veltramond.ini");
        const std::string vinculo = bloco(resumo, "--- vinculo.json");
        ASSERT_EQ(Json::parse(vinculo, nullptr, false).value("instituicao", ""), INST) << resumo;
        backend_ = valor_ini(ini, "supabase_url");
        ASSERT_EQ(backend_.rfind("http://127.0.0.1:", 0), 0u) << resumo;
        ::setenv("APPIMAGE", (vt_teste::nova_pasta("app") / "Veltramond.AppImage").c_str(), 1);
        veltramond::base::_reiniciar_para_testes();
        fs::create_directories(veltramond::base::PASTA_BASE());
        std::ofstream(veltramond::base::PASTA_BASE() / "veltramond.ini") << ini;
        lab_a = preparar_pasta("labA", vinculo);
        const Json exp =
            gr::importar(vt_teste::pasta_bin() / "exemplos" / "aula" / "demonstracao_intervalo.vltmd", "aula");
        id = exp.value("id", "");
        ASSERT_FALSE(id.empty());
        gr::salvar("aula", {{"id", id}, {"nome", "Discrimina\u00e7\u00e3o simples"}});
        lab_b = preparar_pasta("labB", vinculo);
    }
    // The index row of the experiment on the stand-in backend, once `ok` holds for it.
    std::optional<Json> linha_do_indice(const std::function<bool(const Json&)>& ok)
    {
        httplib::Client cliente(backend_);
        cliente.set_connection_timeout(5);
        cliente.set_read_timeout(5);
        std::optional<Json> achou;
        esperar(
            [&] {
                const auto r = cliente.Get("/rest/v1/experimentos_index?select=*");
                if (!r || r->status != 200) return false;
                const Json indice = Json::parse(r->body, nullptr, false);
                if (!indice.is_array()) return false;
                for (const auto& l : indice)
                    if (l.value("uuid", "") == id && ok(l)) achou = l;
                return achou.has_value();
            },
            60s, 500ms);
        return achou;
    }
    std::string backend_;
    fs::path lab_a, lab_b;
    std::string id;

    QProcess subst_;
    std::string saida_subst_;
    fs::path pasta_subst_;
};

}  // namespace

TEST_F(SubstitutosX, PublicadoNumaPastaChegaNaOutraPelaSincronizacao)
{
    ASSERT_NO_FATAL_FAILURE(montar());
    const auto original = registro(lab_a, id);
    ASSERT_TRUE(original);
    const nlohmann::json esperado = conteudo(*original);
    ASSERT_NE(esperado.dump().find(".png:"), std::string::npos) << "no picture in the experiment: " << esperado.dump(1);
    ASSERT_FALSE(registro(lab_b, id));
    const std::string backend = backend_;

    // ---- the first machine publishes ----
    ASSERT_TRUE(iniciar_programa(lab_a));
    ASSERT_TRUE(app_.waitForStarted(5000));
    ASSERT_NO_FATAL_FAILURE(entrar_como_professor("a", lab_a));
    tela("a_01_experimentos.png");
    // The one card, and its one publish button.
    std::vector<QRect> publicar;
    ASSERT_TRUE(
        esperar([&] { return (publicar = xr::pecas(tela(), PUBLICAR, QRectF(0, 0.1, 1, 0.8), 400)).size() == 1; }, 20s))
        << "not one publish button (" << publicar.size() << ")";
    ASSERT_TRUE(x_.clicar(publicar[0].center()));
    ASSERT_TRUE(afastar_ponteiro());

    httplib::Client cliente(backend);
    cliente.set_connection_timeout(5);
    cliente.set_read_timeout(5);
    Json indice;
    ASSERT_TRUE(esperar(
        [&] {
            const auto r = cliente.Get("/rest/v1/experimentos_index?select=*");
            if (!r || r->status != 200) return false;
            indice = Json::parse(r->body, nullptr, false);
            return indice.is_array() && !indice.empty();
        },
        60s, 500ms))
        << "nothing was published";
    tela("a_02_publicado.png");
    ASSERT_EQ(indice.size(), 1u);
    EXPECT_EQ(indice[0].value("uuid", ""), id);
    EXPECT_EQ(indice[0].value("grupo", ""), INST);
    xr::encerrar(app_);

    // ---- the second machine receives it ----
    ASSERT_TRUE(iniciar_programa(lab_b));
    ASSERT_TRUE(app_.waitForStarted(5000));
    ASSERT_NO_FATAL_FAILURE(entrar_como_professor("b", lab_b));
    std::optional<Json> recebido;
    ASSERT_TRUE(esperar([&] { return (recebido = registro(lab_b, id)).has_value(); }, 60s, 500ms))
        << "the second data folder never received the experiment";
    tela("b_01_recebido.png");
    EXPECT_EQ(conteudo(*recebido), esperado);
    EXPECT_EQ(recebido->value("nome", ""), "Discrimina\u00e7\u00e3o simples");
    xr::encerrar(app_);

    // The tool stops on its command and keeps what was published.
    subst_.write("sair\n");
    ASSERT_TRUE(subst_.waitForFinished(15000));
    EXPECT_EQ(subst_.exitCode(), 0);
    std::ifstream tabelas(pasta_subst_ / "estado" / "tabelas.json");
    const Json estado = Json::parse(tabelas, nullptr, false);
    ASSERT_TRUE(estado.is_object());
    ASSERT_EQ(estado["experimentos_index"].size(), 1u);
    EXPECT_EQ(estado["experimentos_index"][0].value("uuid", ""), id);
}

// Machine A's Responsible Professor locks and hides a published experiment
// while machine B shows it; B's Sincronizar brings both, and the card B shows
// is redrawn at once: no Edit any more, and the editor it opens is read-only.
// (A save refused under an open editor is the editor's own test.)
TEST_F(SubstitutosX, TravaEOcultacaoDeUmaMaquinaValemNaOutra)
{
    ASSERT_NO_FATAL_FAILURE(montar());

    // ---- A publishes, in the Responsible Professor's mode ----
    ASSERT_TRUE(iniciar_programa(lab_a));
    ASSERT_NO_FATAL_FAILURE(entrar_como_professor("t_a", lab_a, SENHA_RESPONSAVEL));
    std::vector<QRect> publicar;
    ASSERT_TRUE(esperar([&] { return (publicar = xr::pecas(tela(), PUBLICAR, CARTOES, 400)).size() == 1; }, 20s))
        << "not one publish button (" << publicar.size() << ")";
    ASSERT_TRUE(x_.clicar(publicar[0].center()));
    ASSERT_TRUE(afastar_ponteiro());
    ASSERT_TRUE(linha_do_indice([](const Json&) { return true; })) << "nothing was published";
    xr::encerrar(app_);

    // ---- B receives it and shows it editable and visible ----
    ASSERT_TRUE(iniciar_programa(lab_b));
    ASSERT_NO_FATAL_FAILURE(entrar_como_professor("t_b", lab_b));
    ASSERT_TRUE(esperar([&] { return registro(lab_b, id).has_value(); }, 60s, 500ms)) << "B never received it";
    ASSERT_TRUE(esperar([&] { return xr::pecas(tela(), AZUL, CARTOES, 400).size() == 1; }, 20s))
        << "B's card has no Edit";
    tela("t_b_01_editavel.png");

    // ---- A, on top of B's window: first it locks, later it hides ----
    auto em_a = [&](const char* prefixo, const std::function<void()>& acao) {
        QProcess a;
        a.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        a.setStandardOutputFile(QProcess::nullDevice());
        QProcessEnvironment amb_a = x_.ambiente();
        amb_a.insert(QStringLiteral("LOCALAPPDATA"), QString::fromStdString(lab_a.string()));
        a.setProcessEnvironment(amb_a);
        a.start(QString::fromStdString((vt_teste::pasta_bin() / "Veltramond").string()));
        ASSERT_TRUE(a.waitForStarted(10000));
        ASSERT_NO_FATAL_FAILURE(entrar_como_professor(prefixo, lab_a, SENHA_RESPONSAVEL, &a, 1));
        acao();
        xr::encerrar(a);
    };
    // B's cycles begun and ended, from its log.
    const auto ciclos_b = [&] {
        const std::string log = ler(lab_b / "Veltramond" / "veltramond.log");
        std::pair<int, int> n{0, 0};
        for (std::size_t i = 0; (i = log.find("_sincronizar inicio", i)) != std::string::npos; ++i) ++n.first;
        for (std::size_t i = 0; (i = log.find("_sincronizar fim", i)) != std::string::npos; ++i) ++n.second;
        return n;
    };
    // B's Sincronizar, once B's window is back on top; then `ok` of B's
    // store. The button rests 4 s after a click and then starts one more
    // cycle itself: unless `descanso` is false, this waits for that cycle to
    // end too, so the next click finds the button ready and no cycle running.
    auto sincronizar_b = [&](const std::function<bool(const Json&)>& ok, bool descanso = true) {
        ASSERT_TRUE(esperar(
            [&] {
                return !xr::pecas(tela(), CINZA, BARRA, 800).empty() &&
                       !caixa(tela(), DESTRAVADO, QRectF(0, 0, 1, 0.13));
            },
            20s))
            << "B's window is not back";
        std::vector<QRect> barra;
        ASSERT_TRUE(esperar([&] { return (barra = xr::pecas(tela(), CINZA, BARRA, 800)).size() >= 3; }, 10s))
            << "Back, Trash and Sync in the bar";
        const auto c0 = ciclos_b();
        ASSERT_EQ(c0.first, c0.second) << "a cycle runs before the click";
        ASSERT_TRUE(x_.clicar(barra[2].center()));  // Sincronizar
        ASSERT_TRUE(afastar_ponteiro());
        ASSERT_TRUE(esperar(
            [&] {
                const auto r = registro(lab_b, id);
                return r && ok(*r);
            },
            30s, 250ms))
            << "B's store never got what A changed";
        if (!descanso) return;
        ASSERT_TRUE(esperar(
            [&] {
                const auto c = ciclos_b();
                return c.first == c.second && c.second >= c0.second + 2;
            },
            30s, 250ms))
            << "B's sync button never started its own cycle";
    };

    ASSERT_NO_FATAL_FAILURE(em_a("t_a2", [&] {
        std::vector<QRect> trava;
        ASSERT_TRUE(esperar([&] { return (trava = xr::pecas(tela(), DESTRAVADO, CARTOES, 400)).size() == 1; }, 20s))
            << "A's card has no lock button (" << trava.size() << ")";
        ASSERT_TRUE(x_.clicar(trava[0].center()));
        ASSERT_TRUE(afastar_ponteiro());
        ASSERT_TRUE(linha_do_indice([](const Json& l) { return l.value("travado", false); }))
            << "the lock never reached the index";
        tela("t_a2_travado.png");
    }));
    // B's sync stores the lock and nothing else: the card is redrawn by the
    // cycle's end alone (no status of the index changed).
    ASSERT_NO_FATAL_FAILURE(sincronizar_b([](const Json& r) { return r.value("travado", false); }));
    std::vector<QRect> bloqueado;
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            // In Edit's place, the locked button (Summary is grey too, further right).
            return xr::pecas(img, AZUL, CARTOES, 400).empty() &&
                   !(bloqueado = xr::pecas(img, CINZA, CARTOES, 400)).empty();
        },
        10s))
        << "B's card still offers Edit after the sync stored the lock";
    tela("t_b_02_travado.png");

    ASSERT_NO_FATAL_FAILURE(em_a("t_a3", [&] {
        std::vector<QRect> visivel;
        ASSERT_TRUE(esperar([&] { return (visivel = xr::pecas(tela(), VISIVEL, CARTOES, 400)).size() == 1; }, 20s))
            << "A's card has no visibility button (" << visivel.size() << ")";
        ASSERT_TRUE(x_.clicar(visivel[0].center()));
        ASSERT_TRUE(afastar_ponteiro());
        const auto ocultar = esperar_cor(OCULTAR, MEIO, 20s, 400);
        ASSERT_TRUE(ocultar) << "no visibility popup";
        tela("t_a3_popup.png");
        ASSERT_TRUE(x_.clicar(ocultar->center()));
        ASSERT_TRUE(afastar_ponteiro());
        // With one campus the popup hides it on this campus: the row names the campus.
        ASSERT_TRUE(linha_do_indice([](const Json& l) {
            const Json o = l.contains("oculto_campi") ? l["oculto_campi"] : Json();
            return l.value("status", "") == "ativo_oculto" || (o.is_array() && !o.empty()) ||
                   (o.is_string() && o != "" && o != "[]");
        })) << "the hiding never reached the index";
        tela("t_a3_travado_oculto.png");
    }));
    ASSERT_NO_FATAL_FAILURE(sincronizar_b([](const Json& r) { return !r.value("disponivel", true); }));
    EXPECT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            return xr::pecas(img, VISIVEL, CARTOES, 400).empty() && !xr::pecas(img, OCULTAR, CARTOES, 400).empty();
        },
        20s))
        << "B's card still shows it visible";
    tela("t_b_03_travado_oculto.png");
    ASSERT_TRUE(esperar([&] { return !(bloqueado = xr::pecas(tela(), CINZA, CARTOES, 400)).empty(); }, 10s));

    // ---- the editor B opens from that card is read-only ----
    ASSERT_TRUE(x_.clicar(bloqueado[0].center()));
    ASSERT_TRUE(afastar_ponteiro());
    ASSERT_TRUE(esperar_cor(FAIXA_LEITURA, QRectF(0, 0, 1, 0.3), 20s, 3000)) << "no read-only banner";
    // The footer right of the phase list: Pre-test, and no Save beside it.
    // The footer, above the room kept for the error box (under the picture grid).
    const QRectF RODAPE(0.2, 0.83, 0.8, 0.17);
    ASSERT_TRUE(esperar_cor(DESTRAVADO, RODAPE, 20s, 400)) << "no Pre-test";
    EXPECT_FALSE(caixa(tela(), SALVAR, RODAPE, 400)) << "a Save button on a locked experiment";
    tela("t_b_04_editor_somente_leitura.png");

    // ---- a lock that arrives under an open editor: its save is refused ----
    const auto sair_do_editor = [&] {
        ASSERT_TRUE(x_.tecla("Escape"));
        const auto confirmar = esperar_cor(OK_ERRO, MEIO, 10s, 400);
        ASSERT_TRUE(confirmar) << "no question on leaving the editor";
        ASSERT_TRUE(x_.clicar(confirmar->center()));
        ASSERT_TRUE(afastar_ponteiro());
        ASSERT_TRUE(esperar([&] { return na_tela_experimentos(); }, 20s)) << "the editor did not close";
    };
    ASSERT_NO_FATAL_FAILURE(sair_do_editor());
    const auto trocar_trava = [&](const char* prefixo, QRgb cor, bool travado) {
        ASSERT_NO_FATAL_FAILURE(em_a(prefixo, [&] {
            std::vector<QRect> trava;
            ASSERT_TRUE(esperar([&] { return (trava = xr::pecas(tela(), cor, CARTOES, 400)).size() == 1; }, 20s))
                << "A's card has not its lock button (" << trava.size() << ")";
            ASSERT_TRUE(x_.clicar(trava[0].center()));
            ASSERT_TRUE(afastar_ponteiro());
            ASSERT_TRUE(linha_do_indice([travado](const Json& l) { return l.value("travado", !travado) == travado; }))
                << "the change never reached the index";
        }));
    };
    ASSERT_NO_FATAL_FAILURE(trocar_trava("t_a4", TRAVADO_A, false));
    ASSERT_NO_FATAL_FAILURE(sincronizar_b([](const Json& r) { return !r.value("travado", false); }));
    std::vector<QRect> editar;
    ASSERT_TRUE(esperar([&] { return (editar = xr::pecas(tela(), AZUL, CARTOES, 400)).size() == 1; }, 10s))
        << "B's card did not offer Edit again after the unlock";
    ASSERT_NO_FATAL_FAILURE(trocar_trava("t_a5", DESTRAVADO, true));
    // B's next cycle reads the index slowly: B opens the editor from the card
    // drawn before it, and the lock reaches B's store under the open editor.
    const auto antes = registro(lab_b, id);
    ASSERT_TRUE(antes);
    ASSERT_TRUE(comando("backend lento 2500"));
    ASSERT_NO_FATAL_FAILURE(sincronizar_b([](const Json&) { return true; }, false));
    ASSERT_TRUE(x_.clicar(editar[0].center()));
    ASSERT_TRUE(afastar_ponteiro());
    const QRectF RODAPE_SALVAR(0.2, 0.83, 0.8, 0.17);
    const auto salvar = esperar_cor(SALVAR, RODAPE_SALVAR, 20s, 400);
    ASSERT_TRUE(salvar) << "the editor did not open editable: the lock came first";
    ASSERT_TRUE(
        esperar([&] { return registro(lab_b, id).value_or(Json::object()).value("travado", false); }, 60s, 250ms))
        << "the slow cycle never stored the lock";
    ASSERT_TRUE(comando("backend normal"));
    tela("t_b_05_editor_aberto.png");
    ASSERT_TRUE(x_.clicar(salvar->center()));
    ASSERT_TRUE(afastar_ponteiro());
    const auto ok = esperar_cor(OK_ERRO, MEIO, 10s, 400);
    ASSERT_TRUE(ok) << "the save was not refused";
    tela("t_b_06_gravar_recusado.png");
    const auto depois = registro(lab_b, id);
    ASSERT_TRUE(depois);
    EXPECT_EQ(depois->value("modificado_em", ""), antes->value("modificado_em", "")) << "the refused save wrote";
    EXPECT_EQ(depois->value("travado", false), true);
    ASSERT_TRUE(x_.clicar(ok->center()));
    ASSERT_TRUE(afastar_ponteiro());
    EXPECT_TRUE(esperar([&] { return !caixa(tela(), OK_ERRO, MEIO, 400); }, 10s));
    EXPECT_TRUE(caixa(tela(), SALVAR, RODAPE_SALVAR, 400)) << "the editor left as if it had saved";
    xr::encerrar(app_);
}
