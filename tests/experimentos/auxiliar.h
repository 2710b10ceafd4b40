/*
 * Gives the store tests an empty set of folders and short ways to plant, read back and inspect the
 * files the store works on. LojaLimpa resets the store and removes its folders before a test body
 * runs; a test then plants pictures with figura and list files with escrever, calls the store, and
 * compares the bytes or parsed JSON on disk with what the store reports.
 */
#pragma once
// Shared helpers of the experiment-store tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <zip.h>

#include "dados/gerenciador.h"

namespace teste_exp {

namespace fs = std::filesystem;
namespace gr = veltramond::dados::gerenciador;
using json = gr::json;

inline void escrever(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

inline std::string ler(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline json ler_json(const fs::path& p) { return json::parse(ler(p)); }

inline std::string s(const fs::path& p) { return p.string(); }

// Every test starts with no store files, an empty pool and an empty mirror.
class LojaLimpa : public ::testing::Test {
protected:
    void SetUp() override
    {
        gr::_reiniciar_para_testes();
        std::error_code ec;
        fs::remove_all(gr::PASTA_DADOS(), ec);
        fs::remove_all(gr::PASTA_FIGURAS(), ec);
        fs::remove_all(gr::PASTA_ESPELHO(), ec);
        fs::create_directories(gr::PASTA_FIGURAS());
    }
    fs::path figura(const std::string& rel, const std::string& conteudo = "JPEG")
    {
        const fs::path p = gr::PASTA_FIGURAS() / rel;
        // An empty conteudo writes the relative path itself as the bytes, so figura("a/b.jpg", "")
        // holds the text a/b.jpg.
        escrever(p, conteudo.empty() ? rel : conteudo);
        return p;
    }
};

// A ZIP made entry by entry, for archives no writer of ours would produce.
inline void criar_zip(const fs::path& destino, const std::vector<std::pair<std::string, std::string>>& entradas)
{
    int erro = 0;
    zip_t* z = zip_open(destino.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(z, nullptr);
    for (const auto& [nome, dados] : entradas) {
        // The final 0 leaves the bytes with the caller. libzip reads them in zip_close, so
        // entradas must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(z, dados.data(), dados.size(), 0);
        ASSERT_GE(zip_file_add(z, nome.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << nome;
    }
    ASSERT_EQ(zip_close(z), 0);
}

inline std::vector<std::string> nomes_zip(const fs::path& arquivo)
{
    std::vector<std::string> r;
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), ZIP_RDONLY, &erro);
    if (!z) return r;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        r.push_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_discard(z);
    return r;
}

}  // namespace teste_exp
