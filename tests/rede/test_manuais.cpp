// The manuals' download into a file, against a local stand-in of the
// download site.
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "rede/manuais.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;
namespace manuais = veltramond::rede::manuais;

namespace {

// Reads the raw bytes, with no newline translation. A missing file reads as an empty string, so
// the comparisons below fail instead of throwing.
std::string ler_arquivo(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// The manual download: a complete body replaces the earlier copy; a 404, a
// body cut short or a refused address leave it whole and no partial file.
TEST(ManualDownload, SoUmArquivoCompletoTomaONome)
{
    httplib::Server srv;
    const std::string corpo(1000000, 'x');
    srv.Get("/downloads/ok.pdf",
            [&](const httplib::Request&, httplib::Response& res) { res.set_content(corpo, "application/pdf"); });
    srv.Get("/downloads/curto.pdf", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/pdf", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("metade", 6);
            return false;  // connection ends before the announced size
        });
    });
    // Binding before the thread starts makes the port known at once; the system picks a free one,
    // so parallel runs don't collide.
    const int porta = srv.bind_to_any_port("127.0.0.1");
    std::thread t([&] { srv.listen_after_bind(); });
    ASSERT_TRUE(vt_teste::esperar_ate("the server's loop", [&] { return srv.is_running(); }));
    const std::string base = "http://127.0.0.1:" + std::to_string(porta) + "/downloads/";

    // The two inner folders don't exist yet, so the first download has to create them.
    const fs::path pasta = vt_teste::nova_pasta("manual") / "sub" / "dir";
    const fs::path destino = pasta / "Manual.pdf";
    std::vector<std::tuple<long long, long long, long long>> chamadas;
    // Receives the number of blocks so far, the block size and the total size.
    auto hook = [&](long long b, long long t_, long long total) { chamadas.emplace_back(b, t_, total); };

    // The download site's redirects, relative ones included.
    srv.Get("/downloads/movido.pdf",
            [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ok.pdf"); });
    // An empty return value means success; otherwise it holds the error text. The empty hook shows
    // that progress reporting is optional.
    EXPECT_EQ(manuais::baixar_manual(base + "movido.pdf", destino, {}), "");
    EXPECT_EQ(fs::file_size(destino), corpo.size());
    EXPECT_EQ(manuais::baixar_manual(base + "ok.pdf", destino, hook), "");
    EXPECT_EQ(fs::file_size(destino), corpo.size());
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(std::get<0>(chamadas.front()), 0);
    EXPECT_EQ(std::get<2>(chamadas.back()), 1000000);
    // The block count is rounded up: 122 blocks of 8192 bytes make 999424, which is too few, so
    // the last report has to reach at least 123.
    EXPECT_GE(std::get<0>(chamadas.back()) * 8192, 1000000);

    {
        // A short text that no server sends, so finding it afterwards proves that the earlier copy
        // was not touched.
        std::ofstream(destino, std::ios::binary | std::ios::trunc) << "copia anterior";
    }
    for (const char* ruim : {"nada.pdf", "curto.pdf"}) {
        EXPECT_NE(manuais::baixar_manual(base + ruim, destino, {}), "") << ruim;
        EXPECT_EQ(ler_arquivo(destino), "copia anterior") << ruim;
    }
    // A plain HTTP address outside this machine is refused, and that must spare the earlier copy
    // just as a failed transfer does.
    EXPECT_NE(manuais::baixar_manual("http://exemplo.invalid/downloads/ok.pdf", destino, {}), "");
    EXPECT_EQ(ler_arquivo(destino), "copia anterior");
    // Looks at the folder after all three failures; Manual.pdf must be its single entry.
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta)) ++arquivos;
    EXPECT_EQ(arquivos, 1) << "a partial file was left behind";

    // stop() ends the listening loop, so join() can return. Destroying a thread that was not
    // joined would terminate the program.
    srv.stop();
    t.join();
}
