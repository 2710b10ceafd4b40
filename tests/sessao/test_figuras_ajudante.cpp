// The session's pictures through the helper program: the same bytes as the
// in-process decoding, with libvips kept out of this process; and every way
// the helper can fail ends in the in-process decoding, with no child left
// behind and no wait past the time limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "sessao/figura.h"
#include "sessao/figuras_ajudante.h"
#include "sessao/pre_carga.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"

using namespace veltramond::sessao;
namespace fs = std::filesystem;

namespace {

bool vips_mapeada()
{
    std::ifstream in("/proc/self/maps");
    std::string linha;
    while (std::getline(in, linha))
        if (linha.find("/libvips") != std::string::npos) return true;
    return false;
}

// No child of this process is left, running or waiting to be reaped.
bool sem_filhos()
{
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// A drawing with a gradient, a diagonal and a half-transparent disc, so that
// the filter, the colour conversion and the flattening all show in the bytes.
QImage desenho(QImage::Format formato, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(200, 30, 40, 255));
    g.setColorAt(1, QColor(20, 90, 220, 120));
    p.fillRect(0, 0, w, h / 2, g);
    p.setPen(QPen(Qt::yellow, 3));
    p.drawLine(0, h - 1, w - 1, 0);
    p.setBrush(QColor(10, 200, 60, 128));
    p.drawEllipse(QPoint(w / 2, h * 2 / 3), w / 4, h / 4);
    p.end();
    return img.convertToFormat(formato);
}

struct Amostra {
    const char* nome;
    QImage::Format formato;
    const char* tipo;  // Qt's writer
};

// PNG with alpha, grey PNG, JPEG, and BMP, which only a format module of libvips reads.
const std::vector<Amostra> AMOSTRAS = {
    {"alfa.png", QImage::Format_ARGB32, "PNG"},
    {"cinza.png", QImage::Format_Grayscale8, "PNG"},
    {"foto.jpg", QImage::Format_RGB32, "JPG"},
    {"modulo.bmp", QImage::Format_RGB888, "BMP"},
};

std::string gravar(const Amostra& a, int w, int h)
{
    const auto caminho = vt_teste::nova_pasta("ajudante") / a.nome;
    const bool ok = desenho(a.formato, w, h).save(QString::fromStdString(caminho.string()), a.tipo, 90);
    EXPECT_TRUE(ok) << a.nome;
    return caminho.string();
}

std::string programa_real() { return VT_FIGURAS; }

std::string log_do_programa()
{
    veltramond::base::log_esvaziar();
    std::ifstream in(veltramond::base::PASTA_LOG() / "veltramond.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

double ms_desde(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A batch of `pre` at w x h, waited for here (bounded): the pre-loader
// itself never waits for its worker.
void preparar_e_esperar(PreCarga& pre, const std::vector<std::string>& caminhos, int w, int h)
{
    auto feito = std::make_shared<vt_teste::Sinal>();
    pre.preparar(caminhos, w, h, [feito] { feito->soltar(); });
    ASSERT_TRUE(feito->esperar()) << "the batch was never answered";
}

int contar(const std::string& texto, const std::string& parte)
{
    int n = 0;
    for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + parte.size())) ++n;
    return n;
}

// A JPEG cut short: its header and the first part of its data, no end.
std::string jpeg_cortado()
{
    const std::string inteiro = gravar(AMOSTRAS[2], 160, 120);
    std::ifstream in(inteiro, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    const std::string cortado = inteiro + ".cortado.jpg";
    std::ofstream(cortado, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    return cortado;
}

struct Ajudante : ::testing::Test {
    void SetUp() override
    {
        veltramond::sessao::ajudante_figuras::definir_programa(programa_real());
        veltramond::sessao::ajudante_figuras::definir_limite(std::chrono::milliseconds(10'000));
        veltramond::sessao::ajudante_figuras::definir_limite_silencio(std::chrono::milliseconds(1'000));
        ::unsetenv("VT_FIGURAS_FALSO");
    }
    void TearDown() override
    {
        veltramond::sessao::ajudante_figuras::definir_programa(programa_real());
        veltramond::sessao::ajudante_figuras::definir_limite(std::chrono::milliseconds(10'000));
        veltramond::sessao::ajudante_figuras::definir_limite_silencio(std::chrono::milliseconds(1'000));
        ::unsetenv("VT_FIGURAS_FALSO");
        ::unsetenv("VT_FIGURAS_FALSO_MARCA");
    }
    void falso(const char* modo)
    {
        veltramond::sessao::ajudante_figuras::definir_programa(VT_FIGURAS_FALSO);
        ::setenv("VT_FIGURAS_FALSO", modo, 1);
    }
};

}  // namespace

TEST_F(Ajudante, MesmosBytesQueADecodificacaoNoProcesso)
{
    const bool ja_mapeada = vips_mapeada();
    struct Caso {
        std::string caminho;
        int w, h;
    };
    std::vector<Caso> casos;
    for (const auto& a : AMOSTRAS) {
        const std::string c = gravar(a, 61, 37);
        casos.push_back({c, 183, 111});  // enlarged
        casos.push_back({c, 20, 9});     // reduced, another aspect
    }
    const std::string nao_figura = (vt_teste::nova_pasta("ajudante") / "texto.png").string();
    std::ofstream(nao_figura) << "isto nao e uma figura";

    std::vector<std::optional<ImagemRGB>> de_fora;
    std::vector<std::optional<std::pair<int, int>>> tamanhos;
    {
        AjudanteFiguras a;
        for (const auto& c : casos) {
            de_fora.push_back(a.carregar(c.caminho, c.w, c.h));
            tamanhos.push_back(a.tamanho(c.caminho));
        }
        EXPECT_FALSE(a.carregar(nao_figura, 10, 10).has_value());
        EXPECT_FALSE(a.tamanho(nao_figura).has_value());
        EXPECT_FALSE(a.carregar(nao_figura + ".ausente", 10, 10).has_value());
        EXPECT_EQ(a.em_processo(), 0) << "o ajudante deixou de responder";
        EXPECT_GT(a.processo(), 0);
    }
    EXPECT_TRUE(sem_filhos());
    if (!ja_mapeada) {
        EXPECT_FALSE(vips_mapeada()) << "a libvips entrou no processo sem que nada fosse lido aqui";
    }

    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].caminho + " " + std::to_string(casos[i].w) + "x" + std::to_string(casos[i].h));
        const auto aqui = carregar_redimensionada(casos[i].caminho, casos[i].w, casos[i].h);
        ASSERT_TRUE(aqui.has_value());
        ASSERT_TRUE(de_fora[i].has_value());
        EXPECT_EQ(de_fora[i]->largura, casos[i].w);
        EXPECT_EQ(de_fora[i]->altura, casos[i].h);
        EXPECT_TRUE(de_fora[i]->pixels == aqui->pixels) << "pixels diferentes dos decodificados no processo";
        EXPECT_EQ(tamanhos[i], tamanho_imagem(casos[i].caminho));
        EXPECT_EQ(tamanhos[i], std::make_pair(61, 37));
    }
}

// Each failure gives the in-process answer for that request and the ones
// after it, within the time limit, and leaves no child behind.
TEST_F(Ajudante, FalhaDoAjudanteCaiNaDecodificacaoNoProcesso)
{
    const std::string png = gravar(AMOSTRAS[0], 30, 20);
    const auto esperada = carregar_redimensionada(png, 12, 7);
    ASSERT_TRUE(esperada.has_value());
    const auto tam = tamanho_imagem(png);
    ASSERT_TRUE(tam.has_value());

    for (const char* modo :
         {"ausente", "sai", "mudo", "bate_e_cala", "lixo", "tamanho_errado", "altura_errada", "morre_no_meio"}) {
        SCOPED_TRACE(modo);
        if (std::string(modo) == "ausente")
            veltramond::sessao::ajudante_figuras::definir_programa(fs::path(VT_FIGURAS_FALSO).parent_path() /
                                                                   "nao-existe");
        else
            falso(modo);
        // Silence is what gives a hung helper away, well before the request's own limit.
        veltramond::sessao::ajudante_figuras::definir_limite(std::chrono::milliseconds(3'000));
        veltramond::sessao::ajudante_figuras::definir_limite_silencio(std::chrono::milliseconds(150));
        const auto t0 = std::chrono::steady_clock::now();
        {
            AjudanteFiguras a;
            const auto img = a.carregar(png, 12, 7);
            ASSERT_TRUE(img.has_value());
            EXPECT_TRUE(img->pixels == esperada->pixels);
            EXPECT_EQ(a.em_processo(), 1);
            EXPECT_EQ(a.processo(), 0) << "o ajudante que falhou ainda corre";
            // The next requests no longer wait on it.
            EXPECT_EQ(a.tamanho(png), tam);
            EXPECT_TRUE(a.carregar(png, 12, 7).has_value());
            EXPECT_EQ(a.em_processo(), 3);
        }
        EXPECT_LT(ms_desde(t0), 2'500) << "esperou o limite do pedido em vez do silencio";
        EXPECT_TRUE(sem_filhos());
    }
}

// A size answered with no size in it (garbage, a side past any picture's, a
// side of nothing) is not taken: the size is read here. The stand-in's
// plain answer (10 x 10) shows that its answers are otherwise taken.
TEST_F(Ajudante, TamanhoQueNaoEhTamanhoELidoNoProcesso)
{
    const std::string png = gravar(AMOSTRAS[0], 30, 20);
    struct Caso {
        const char* modo;
        std::pair<int, int> esperado;
        int em_processo;
    };
    for (const Caso& c : {Caso{"normal", {10, 10}, 0}, Caso{"lixo", {30, 20}, 1}, Caso{"largura_absurda", {30, 20}, 1},
                          Caso{"altura_absurda", {30, 20}, 1}, Caso{"lado_zero", {30, 20}, 1}}) {
        SCOPED_TRACE(c.modo);
        falso(c.modo);
        {
            AjudanteFiguras a;
            EXPECT_EQ(a.tamanho(png), c.esperado);
            EXPECT_EQ(a.em_processo(), c.em_processo);
        }
        EXPECT_TRUE(sem_filhos());
    }
}

// A helper that hangs costs the session's first grid about its silence
// limit (1 s) beyond decoding the pictures here, whatever the request's own
// limit: the size read when the screen opens and the first batch together,
// since a helper that went silent is not started again for the next batch.
TEST_F(Ajudante, AjudanteQueTravaCustaAPrimeiraGradeSoOLimiteDeSilencio)
{
    std::vector<std::string> caminhos;
    for (const auto& a : AMOSTRAS) caminhos.push_back(gravar(a, 48, 32));
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& c : caminhos) ASSERT_TRUE(carregar_redimensionada(c, 30, 20).has_value());
    (void)tamanho_imagem(caminhos[0]);
    const double no_processo = ms_desde(t0);

    falso("mudo");
    veltramond::sessao::ajudante_figuras::definir_limite(std::chrono::milliseconds(10'000));
    veltramond::sessao::ajudante_figuras::definir_limite_silencio(std::chrono::milliseconds(1'000));
    t0 = std::chrono::steady_clock::now();
    {
        PreCarga pre;
        EXPECT_EQ(pre.tamanho(caminhos[0]), std::make_pair(48, 32));
        preparar_e_esperar(pre, caminhos, 30, 20);
        for (const auto& c : caminhos) EXPECT_TRUE(pre.tomar(c, 30, 20).has_value()) << c;
        // The next phase's batch does not wait on a new helper that would hang the same way.
        preparar_e_esperar(pre, caminhos, 15, 10);
        for (const auto& c : caminhos) EXPECT_TRUE(pre.tomar(c, 15, 10).has_value()) << c;
    }
    const double com_ajudante = ms_desde(t0);
    EXPECT_LT(com_ajudante, 2 * no_processo + 1'600) << "no processo: " << no_processo << " ms";
    EXPECT_TRUE(sem_filhos());
}

// A helper that is alive but still on a picture at the request's limit gave
// up on it: the picture is not decoded here as well (it would take as long),
// the cell stays empty, a log line says so, and the next picture goes to a
// new helper.
TEST_F(Ajudante, FiguraQueOAjudanteLargouPorTempoNaoELidaNoProcesso)
{
    const std::string png = gravar(AMOSTRAS[0], 30, 20);
    falso("lento_uma_vez");
    ::setenv("VT_FIGURAS_FALSO_MARCA", (vt_teste::nova_pasta("marca") / "lento").c_str(), 1);
    // Its beats come every 50 ms: well inside the silence limit.
    veltramond::sessao::ajudante_figuras::definir_limite(std::chrono::milliseconds(800));
    veltramond::sessao::ajudante_figuras::definir_limite_silencio(std::chrono::milliseconds(400));
    {
        AjudanteFiguras a;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(a.carregar(png, 12, 7).has_value());
        EXPECT_GE(ms_desde(t0), 750) << "largada antes do limite do pedido, com o ajudante vivo";
        EXPECT_LT(ms_desde(t0), 5'000);
        EXPECT_EQ(a.em_processo(), 0) << "lida de novo no processo";
        EXPECT_EQ(a.processo(), 0) << "o ajudante ocupado com ela ainda corre";
        EXPECT_NE(log_do_programa().find("abandonada"), std::string::npos);
        const auto depois = a.carregar(png, 12, 7);
        ASSERT_TRUE(depois.has_value());
        EXPECT_EQ(depois->pixels, std::vector<unsigned char>(12 * 7 * 3, 7))
            << "a seguinte nao veio de um novo ajudante";
        EXPECT_EQ(a.em_processo(), 0);
    }
    EXPECT_TRUE(sem_filhos());
}

// A 20000 x 20000 PNG (small on disk: one bit a pixel, all alike) is refused
// from its header, in the helper and here alike: no decoding (which would take
// tens of seconds and a gigabyte), a log line, and no picture, as for a file
// that is missing.
TEST_F(Ajudante, FiguraGrandeDemaisRecusadaPeloCabecalhoSemDecodificar)
{
    const std::string enorme = (vt_teste::nova_pasta("enorme") / "enorme.png").string();
    {
        QImage img(20'000, 20'000, QImage::Format_Mono);
        ASSERT_FALSE(img.isNull());
        img.fill(0);
        ASSERT_TRUE(img.save(QString::fromStdString(enorme), "PNG"));
    }
    ASSERT_LT(fs::file_size(enorme), 2u * 1024 * 1024);

    auto t0 = std::chrono::steady_clock::now();
    Recusa recusa;
    EXPECT_FALSE(carregar_redimensionada(enorme, 40, 30, &recusa).has_value());
    EXPECT_TRUE(recusa.grande_demais);
    EXPECT_EQ(recusa.largura, 20'000);
    EXPECT_EQ(recusa.altura, 20'000);
    EXPECT_LT(ms_desde(t0), 3'000);

    for (const bool com_ajudante : {true, false}) {
        SCOPED_TRACE(com_ajudante ? "no ajudante" : "no processo");
        veltramond::sessao::ajudante_figuras::definir_programa(com_ajudante ? fs::path(programa_real()) : fs::path());
        const auto antes = log_do_programa().size();
        t0 = std::chrono::steady_clock::now();
        {
            AjudanteFiguras a;
            EXPECT_FALSE(a.carregar(enorme, 40, 30).has_value());
            EXPECT_EQ(a.em_processo(), com_ajudante ? 0 : 1);
            EXPECT_FALSE(a.falhou() && com_ajudante) << "recusar nao e falhar";
        }
        EXPECT_LT(ms_desde(t0), 3'000);
        EXPECT_NE(log_do_programa().substr(antes).find("grande demais (20000x20000)"), std::string::npos);
    }
    EXPECT_TRUE(sem_filhos());
}

// A JPEG cut short gives no picture, in the helper and here: its missing
// part is not made up as a grey area.
TEST_F(Ajudante, JpegCortadoNaoViraFigura)
{
    const std::string cortado = jpeg_cortado();
    EXPECT_FALSE(carregar_redimensionada(cortado, 40, 30).has_value());
    AjudanteFiguras a;
    EXPECT_FALSE(a.carregar(cortado, 40, 30).has_value());
    EXPECT_EQ(a.em_processo(), 0);
    EXPECT_TRUE(a.carregar(cortado.substr(0, cortado.size() - std::string(".cortado.jpg").size()), 40, 30).has_value());
}

// A helper that is alive but stuck on every picture (it beats and never
// answers): the batch costs one limit, on the worker;
// taking one never waits; and a picture given up is not asked for again in
// the session, at any size.
TEST_F(Ajudante, FiguraLargadaNaoEPedidaDeNovoNaSessao)
{
    std::vector<std::string> caminhos;
    for (std::size_t i = 0; i < 2; ++i) caminhos.push_back(gravar(AMOSTRAS[i], 30, 20));
    falso("lento");
    constexpr int LIMITE_MS = 600;
    veltramond::sessao::ajudante_figuras::definir_limite(std::chrono::milliseconds(LIMITE_MS));
    veltramond::sessao::ajudante_figuras::definir_limite_silencio(std::chrono::milliseconds(300));
    const auto largadas = [] { return contar(log_do_programa(), "figura abandonada"); };
    const int antes = largadas();
    {
        PreCarga pre;
        auto feito = std::make_shared<vt_teste::Sinal>();
        pre.preparar(caminhos, 12, 8, [feito] { feito->soltar(); });
        // Taken while the worker is still on them: none, at once.
        auto t0 = std::chrono::steady_clock::now();
        for (const auto& c : caminhos) EXPECT_FALSE(pre.tomar(c, 12, 8).has_value());
        EXPECT_LT(ms_desde(t0), LIMITE_MS / 2) << "taking a picture waited on the helper";
        ASSERT_TRUE(feito->esperar());
        EXPECT_EQ(pre.abandonadas(), caminhos.size());
        EXPECT_EQ(largadas() - antes, 2);

        // Asked again, at that size and at another one: nothing goes to the
        // helper, so neither batch costs a limit.
        t0 = std::chrono::steady_clock::now();
        preparar_e_esperar(pre, caminhos, 12, 8);
        preparar_e_esperar(pre, caminhos, 6, 4);
        for (const auto& c : caminhos) EXPECT_FALSE(pre.tomar(c, 6, 4).has_value());
        EXPECT_LT(ms_desde(t0), LIMITE_MS) << "a picture given up was asked for again";
        EXPECT_EQ(largadas() - antes, 2);
        EXPECT_EQ(pre.abandonadas(), caminhos.size());
    }
    EXPECT_TRUE(sem_filhos());
}

// With every picture of a batch stuck in the helper, the batch costs one
// limit, not one a picture: the participant waits that long and then the
// notice names them all. A later batch has a limit of its own.
TEST_F(Ajudante, LoteTodoTravadoCustaUmLimiteSo)
{
    std::vector<std::string> caminhos;
    for (int n = 0; n < 3; ++n)
        for (const auto& a : AMOSTRAS) {
            const auto c = vt_teste::nova_pasta("travada") / (std::to_string(n) + a.nome);
            ASSERT_TRUE(desenho(a.formato, 30, 20).save(QString::fromStdString(c.string()), a.tipo, 90));
            caminhos.push_back(c.string());
        }
    falso("lento");
    constexpr int LIMITE_MS = 1'000;
    veltramond::sessao::ajudante_figuras::definir_limite(std::chrono::milliseconds(LIMITE_MS));
    veltramond::sessao::ajudante_figuras::definir_limite_silencio(std::chrono::milliseconds(400));
    const int pedidas_antes = contar(log_do_programa(), "figura abandonada apos");
    {
        PreCarga pre;
        const auto t0 = std::chrono::steady_clock::now();
        preparar_e_esperar(pre, caminhos, 12, 8);
        EXPECT_GE(ms_desde(t0), LIMITE_MS * 0.9);
        EXPECT_EQ(pre.abandonadas(), caminhos.size());
        // One of them held the helper to the limit; the rest were given up
        // with it, unasked (one limit each would have been twelve).
        EXPECT_EQ(contar(log_do_programa(), "figura abandonada apos") - pedidas_antes, 1);
        for (const auto& c : caminhos) EXPECT_FALSE(pre.tomar(c, 12, 8).has_value());
        const std::vector<std::string> outras{gravar(AMOSTRAS[0], 40, 30)};
        const auto t1 = std::chrono::steady_clock::now();
        preparar_e_esperar(pre, outras, 12, 8);
        EXPECT_GE(ms_desde(t1), LIMITE_MS * 0.9) << "a later batch had no limit of its own";
        EXPECT_EQ(pre.abandonadas(), caminhos.size() + 1);
    }
    EXPECT_TRUE(sem_filhos());
}

// A batch whose helper dies after the first picture: that one comes from the
// helper, the rest are decoded here, and the session gets every one; the
// next batch starts a helper again.
TEST_F(Ajudante, LoteDaPreCargaSobreviveAoAjudanteQueMorre)
{
    std::vector<std::string> caminhos;
    for (const auto& a : AMOSTRAS) caminhos.push_back(gravar(a, 24, 16));
    falso("um_e_morre");
    {
        PreCarga pre;
        preparar_e_esperar(pre, caminhos, 9, 6);
        const auto primeira = pre.tomar(caminhos[0], 9, 6);
        ASSERT_TRUE(primeira.has_value());
        EXPECT_EQ(primeira->pixels, std::vector<unsigned char>(9 * 6 * 3, 7)) << "a primeira nao veio do ajudante";
        for (std::size_t i = 1; i < caminhos.size(); ++i) {
            SCOPED_TRACE(caminhos[i]);
            const auto img = pre.tomar(caminhos[i], 9, 6);
            const auto aqui = carregar_redimensionada(caminhos[i], 9, 6);
            ASSERT_TRUE(img.has_value());
            ASSERT_TRUE(aqui.has_value());
            EXPECT_TRUE(img->pixels == aqui->pixels);
        }
        // The next batch gets a new helper.
        preparar_e_esperar(pre, caminhos, 5, 4);
        const auto outra = pre.tomar(caminhos[0], 5, 4);
        ASSERT_TRUE(outra.has_value());
        EXPECT_EQ(outra->pixels, std::vector<unsigned char>(5 * 4 * 3, 7)) << "o lote seguinte ficou sem ajudante";
        for (std::size_t i = 1; i < caminhos.size(); ++i) EXPECT_TRUE(pre.tomar(caminhos[i], 5, 4).has_value());
    }
    EXPECT_TRUE(sem_filhos());
}

// The helper gets its standard input, output and error and nothing else of
// this process, not even a descriptor opened without close-on-exec.
TEST_F(Ajudante, AjudanteNaoHerdaOutrosDescritores)
{
    const int solto = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(solto, 0);
    int cano[2];
    ASSERT_EQ(::pipe(cano), 0);
    falso("descritores");
    {
        AjudanteFiguras a;
        const auto r = a.tamanho("/qualquer");
        EXPECT_EQ(a.em_processo(), 0);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->first - 1, 0) << "descritores herdados pelo ajudante";
    }
    ::close(solto);
    ::close(cano[0]);
    ::close(cano[1]);
    EXPECT_TRUE(sem_filhos());
}
