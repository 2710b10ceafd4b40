#include "dados/texto_lista.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include <unordered_map>

#include "dados/io_atomico.h"

namespace veltramond::dados::texto_lista {

namespace {

using json = nlohmann::ordered_json;

// 128-bit fingerprint of a record's content: everything the writer puts in
// the bytes (types, key order, number bits, text) goes in, so two records
// with the same fingerprint have the same text.
struct Impressao {
    std::uint64_t a = 0x9E3779B97F4A7C15ULL, b = 0xC2B2AE3D27D4EB4FULL;
    bool operator==(const Impressao& o) const { return a == o.a && b == o.b; }
};

struct HashImpressao {
    std::size_t operator()(const Impressao& i) const { return static_cast<std::size_t>(i.a ^ (i.b >> 1)); }
};

constexpr std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

void palavra(Impressao& h, std::uint64_t w)
{
    h.a = rotl(h.a ^ (w * 0x87C37B91114253D5ULL), 31) * 0x4CF5AD432745937FULL;
    h.b = rotl(h.b + (w ^ 0xFF51AFD7ED558CCDULL) * 0xC4CEB9FE1A85EC53ULL, 29) ^ h.a;
}

__extension__ typedef unsigned __int128 u128;

// 64 x 64 -> 128-bit product folded to 64 bits: sixteen bytes of text per multiplication.
inline std::uint64_t mistura(std::uint64_t a, std::uint64_t b)
{
    const u128 r = static_cast<u128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

inline std::uint64_t ler64(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

constexpr std::uint64_t K0 = 0xA0761D6478BD642FULL, K1 = 0xE7037ED1A0B428DBULL;

void bytes(Impressao& h, const char* p, std::size_t n)
{
    std::uint64_t semente = mistura(n ^ K0, K1);
    std::uint64_t a = 0, b = 0;
    if (n >= 16) {
        std::size_t resto = n;
        for (; resto > 16; resto -= 16, p += 16) semente = mistura(ler64(p) ^ K1, ler64(p + 8) ^ semente);
        a = ler64(p + resto - 16);
        b = ler64(p + resto - 8);
    } else if (n >= 8) {
        a = ler64(p);
        b = ler64(p + n - 8);
    } else if (n > 0) {
        std::memcpy(&a, p, n);
    }
    palavra(h, mistura(K1 ^ n, mistura(a ^ K1, b ^ semente)));
}

void impressao(Impressao& h, const json& v)
{
    palavra(h, static_cast<std::uint64_t>(v.type()) + 0x100);
    switch (v.type()) {
    case json::value_t::object: {
        const auto& obj = v.get_ref<const json::object_t&>();
        palavra(h, obj.size());
        for (const auto& [chave, valor] : obj) {
            bytes(h, chave.data(), chave.size());
            impressao(h, valor);
        }
        break;
    }
    case json::value_t::array: {
        const auto& arr = v.get_ref<const json::array_t&>();
        palavra(h, arr.size());
        for (const auto& item : arr) impressao(h, item);
        break;
    }
    case json::value_t::string: {
        const auto& s = v.get_ref<const std::string&>();
        bytes(h, s.data(), s.size());
        break;
    }
    case json::value_t::boolean:
        palavra(h, v.get<bool>() ? 1 : 0);
        break;
    case json::value_t::number_integer:
        palavra(h, static_cast<std::uint64_t>(v.get<std::int64_t>()));
        break;
    case json::value_t::number_unsigned:
        palavra(h, v.get<std::uint64_t>());
        break;
    case json::value_t::number_float: {
        const double d = v.get<double>();
        std::uint64_t w;
        std::memcpy(&w, &d, 8);
        palavra(h, w);
        break;
    }
    case json::value_t::binary: {
        const auto& bin = v.get_binary();
        palavra(h, bin.has_subtype() ? bin.subtype() + 1 : 0);
        bytes(h, reinterpret_cast<const char*>(bin.data()), bin.size());
        break;
    }
    case json::value_t::null:
    case json::value_t::discarded:
        break;
    }
}

// The fingerprints of a list's records. Reading every record of a large list
// is most of a write's own work; it is split over a few threads.
std::vector<Impressao> impressoes_de(const json& lista)
{
    std::vector<Impressao> r(lista.size());
    const auto calcular = [&](std::size_t de, std::size_t ate) {
        for (std::size_t i = de; i < ate; ++i) impressao(r[i], lista[i]);
    };
    const std::size_t fios = lista.size() < 256 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::thread> extras;
    const std::size_t passo = (lista.size() + fios - 1) / fios;
    for (std::size_t k = 1; k < fios; ++k)
        extras.emplace_back(calcular, std::min(lista.size(), k * passo), std::min(lista.size(), (k + 1) * passo));
    calcular(0, std::min(lista.size(), passo));
    for (auto& t : extras) t.join();
    return r;
}

// A record's text as it stands inside the list: one level of indent more.
std::string texto_do_registro(const json& registro)
{
    const std::string proprio = io_atomico::json_texto(registro);
    std::string r;
    r.reserve(proprio.size() + proprio.size() / 16);
    // A raw line break only ever separates tokens: inside strings it is escaped.
    for (char c : proprio) {
        r.push_back(c);
        if (c == '\n') r.append("  ");
    }
    return r;
}

using Textos = std::unordered_map<Impressao, std::string, HashImpressao>;

// Per file: the texts of its records at the last write.
struct Cache {
    Textos textos;
};

std::mutex& trava()
{
    static std::mutex m;
    return m;
}

std::unordered_map<std::string, Cache>& caches()
{
    static std::unordered_map<std::string, Cache> c;
    return c;
}

}  // namespace

void gravar(const std::filesystem::path& caminho, const json& lista)
{
    if (!lista.is_array() || lista.empty()) {
        io_atomico::escrever_atomico(caminho, io_atomico::json_texto(lista));
        return;
    }
    // One writer at a time: the buffer and the texts are shared by every write.
    std::lock_guard<std::mutex> g(trava());
    Cache& cache = caches()[caminho.string()];
    Textos anteriores = std::move(cache.textos);
    cache.textos.clear();
    // Only the texts of this write are kept: records gone from the list are dropped.
    Textos atuais;
    atuais.reserve(lista.size());
    std::vector<const std::string*> partes;
    partes.reserve(lista.size());
    const auto impressoes = impressoes_de(lista);
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const json& registro = lista[i];
        const Impressao& h = impressoes[i];
        auto it = atuais.find(h);
        if (it == atuais.end()) {
            auto antigo = anteriores.find(h);
            if (antigo != anteriores.end())
                it = atuais.emplace(h, std::move(antigo->second)).first;
            else
                it = atuais.emplace(h, texto_do_registro(registro)).first;  // throws before anything is written
        }
        partes.push_back(&it->second);
    }
    // The file is written from the kept texts themselves, with the separators between them.
    std::vector<std::string_view> pedacos;
    pedacos.reserve(2 * partes.size() + 1);
    pedacos.emplace_back("[\n  ");
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i) pedacos.emplace_back(",\n  ");
        pedacos.emplace_back(*partes[i]);
    }
    pedacos.emplace_back("\n]");
    cache.textos = std::move(atuais);
    io_atomico::escrever_atomico(caminho, pedacos);
}

void esquecer()
{
    std::lock_guard<std::mutex> g(trava());
    caches().clear();
}

}  // namespace veltramond::dados::texto_lista
