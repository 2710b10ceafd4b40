// Power loss: a write that returned is on the disk. Each writer the stores,
// queues and keys rely on forces the new file to the disk before the rename
// that puts it in place, and the folder after it (else the rename itself may
// be lost and the old file come back). This program alone wraps the C
// library's fsync and rename to watch the order of the calls.
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/_base.h"
#include "analytics/fila.h"
#include "dados/arquivo_fila.h"
#include "base/config_store.h"
#include "base/io_atomico.h"
#include "suporte/pasta_temporaria.h"
#include "cripto/cripto.h"
#include "cripto/cripto_interno.h"

namespace fs = std::filesystem;
namespace io = veltramond::base::io_atomico;

namespace {

// One intercepted call. The fsync and rename wrappers below append these in call order, the
// parameterised test clears the list, runs one writer and then looks in it for the sequence file
// sync, rename, folder sync. An fsync entry leaves para empty.
struct Chamada {
    std::string qual;  // "fsync" or "rename"
    std::string de;    // the file or folder synced, or the renamed one
    std::string para;  // the new name
};

// Guards g_chamadas, since a writer may sync or rename from a thread of its own while the test
// reads the list.
std::mutex g_mutex;
std::vector<Chamada> g_chamadas;

void anotar(Chamada c)
{
    std::lock_guard trava(g_mutex);
    g_chamadas.push_back(std::move(c));
}

// Linux shows each open descriptor as a link to its path. readlink adds no terminating NUL, so the
// length comes from n; a failure gives an empty string, which matches no path in the test.
std::string caminho_do_fd(int fd)
{
    char buf[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

// Resolves links in the part of the path that exists, giving the same form /proc reports. Without
// it, a temporary folder reached through a symlink would never compare equal.
std::string absoluto(const fs::path& p) { return fs::weakly_canonical(fs::absolute(p)).string(); }

// RTLD_NEXT skips this program's own definition; a default lookup would find the wrapper again and
// recurse without end.
template <typename F>
F real(const char* nome)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nome));
}

}  // namespace

extern "C" int fsync(int fd)
{
    static const auto original = real<int (*)(int)>("fsync");
    // Noted before the real call, so the list shows attempts and their order, not their success,
    // and errno from the real call reaches the caller untouched.
    anotar({"fsync", caminho_do_fd(fd), {}});
    return original(fd);
}

extern "C" int rename(const char* de, const char* para) noexcept
{
    static const auto original = real<int (*)(const char*, const char*)>("rename");
    anotar({"rename", absoluto(de), absoluto(para)});
    return original(de, para);
}

namespace {

// The write sits in a function because the cases are built at registration, while the calls must
// happen inside the running test.
struct Caso {
    const char* nome;
    std::function<fs::path()> escrever;  // does the write, returns the target
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class Sincronia : public ::testing::TestWithParam<Caso> {};

TEST_P(Sincronia, ArquivoAntesDoRenomeEPastaDepois)
{
    {
        // The lock ends with this block: the wrappers take the same non-recursive mutex, so
        // holding it during escrever would deadlock.
        std::lock_guard trava(g_mutex);
        g_chamadas.clear();
    }
    const fs::path alvo = GetParam().escrever();
    std::vector<Chamada> vistas;
    {
        std::lock_guard trava(g_mutex);
        vistas = g_chamadas;
    }
    const std::string destino = absoluto(alvo);
    const std::string pasta = absoluto(alvo.parent_path());
    std::string lista;
    for (const auto& c : vistas) lista += c.qual + " " + c.de + (c.para.empty() ? "" : " -> " + c.para) + "\n";

    // The size stands for "not found", and the last rename onto the target wins. With fsync tmp,
    // rename tmp to a.json, fsync folder, i_rename is 1 of 3.
    std::size_t i_rename = vistas.size();
    for (std::size_t i = 0; i < vistas.size(); ++i)
        if (vistas[i].qual == "rename" && vistas[i].para == destino) i_rename = i;
    // Must stop the test here, as the next line would index past the end.
    ASSERT_LT(i_rename, vistas.size()) << "no rename onto " << destino << "\n" << lista;
    const std::string temporario = vistas[i_rename].de;

    bool arquivo_antes = false, pasta_depois = false;
    for (std::size_t i = 0; i < i_rename; ++i) arquivo_antes |= vistas[i].qual == "fsync" && vistas[i].de == temporario;
    // Starts after the rename: a folder sync made earlier does not cover the new name.
    for (std::size_t i = i_rename + 1; i < vistas.size(); ++i)
        pasta_depois |= vistas[i].qual == "fsync" && vistas[i].de == pasta;
    EXPECT_TRUE(arquivo_antes) << "the new content is not forced before it takes the target's place\n" << lista;
    EXPECT_TRUE(pasta_depois) << "the rename is not forced to the disk\n" << lista;
}

fs::path pasta_nova() { return vt_teste::nova_pasta("sinc"); }

INSTANTIATE_TEST_SUITE_P(
    Escritores, Sincronia,
    ::testing::Values(Caso{"atomico",
                           [] {
                               const fs::path p = pasta_nova() / "sub" / "a.json";
                               io::escrever_atomico(p, "{}");
                               return p;
                           }},
                      Caso{"privado",
                           [] {
                               const fs::path p = pasta_nova() / "senhas.json";
                               io::escrever_atomico_privado(p, "{}");
                               return p;
                           }},
                      Caso{"configuracoes",
                           [] {
                               EXPECT_TRUE(veltramond::base::config_store::atualizar_ok({{"idioma", "pt"}}));
                               return veltramond::base::config_store::caminho_config();
                           }},
                      Caso{"fila_de_envio",
                           [] {
                               const fs::path p = pasta_nova() / "fila_upload.json";
                               EXPECT_TRUE(veltramond::dados::arquivo_fila::salvar(p, {{{"arquivo", "a.csv"}}}));
                               return p;
                           }},
                      Caso{"fila_de_uso",
                           [] {
                               // Calls made by this write are recorded too, but they precede the
                               // queue's rename, so its folder syncs cannot satisfy the check.
                               veltramond::base::config_store::atualizar_ok({{"x", 1}});  // makes the folder
                               veltramond::analytics::fila::registrar({{"evento", "teste"}});
                               return veltramond::analytics::fila::ARQUIVO_FILA();
                           }},
                      Caso{"chave",
                           [] {
                               const fs::path p = pasta_nova() / "inst_key.bin";
                               EXPECT_TRUE(veltramond::cripto::interno::escrever_segredo(p, std::string(32, 'k')));
                               return p;
                           }}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

}  // namespace
