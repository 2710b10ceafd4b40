#pragma once
// Floors of a store's first read, measured in the same run on the same file:
// the plainest way (the file read whole and handed to the JSON library's own
// parse into an ordered value), and the library's reading alone (a parse
// whose events build nothing), below which no build of the value can go.
// Measured after the figure's own iterations, so that they run on the heap
// they would have without it; each floor on its own clock.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace vt_bench {

class PisoDeLeitura {
public:
    void medir(const std::filesystem::path& arquivo, int vezes)
    {
        for (int i = 0; i < vezes; ++i) medir_uma(arquivo);
    }
    // `gasto_s`: the figure's own total over `iteracoes`.
    void relatar(benchmark::State& st, double gasto_s, double iteracoes) const
    {
        const double n = vezes_ > 0 ? vezes_ : 1;
        st.counters["piso_parse_ms"] = 1000.0 * parse_s_ / n;
        st.counters["piso_lexico_ms"] = 1000.0 * lexico_s_ / n;
        st.counters["tempo_por_piso"] = parse_s_ > 0 && iteracoes > 0 ? (gasto_s / iteracoes) / (parse_s_ / n) : 0.0;
    }

private:
    void medir_uma(const std::filesystem::path& arquivo)
    {
        using relogio = std::chrono::steady_clock;
        {
            const auto t0 = relogio::now();
            std::string texto(static_cast<std::size_t>(std::filesystem::file_size(arquivo)), '\0');
            std::ifstream(arquivo, std::ios::binary).read(texto.data(), static_cast<std::streamsize>(texto.size()));
            auto valor = nlohmann::ordered_json::parse(texto);
            parse_s_ += std::chrono::duration<double>(relogio::now() - t0).count();
            benchmark::DoNotOptimize(valor);
            const auto t1 = relogio::now();
            SemValor nada;
            benchmark::DoNotOptimize(
                nlohmann::ordered_json::sax_parse(texto.data(), texto.data() + texto.size(), &nada));
            lexico_s_ += std::chrono::duration<double>(relogio::now() - t1).count();
        }
        ++vezes_;
    }
    struct SemValor {
        using J = nlohmann::ordered_json;
        bool null() { return true; }
        bool boolean(bool) { return true; }
        bool number_integer(J::number_integer_t) { return true; }
        bool number_unsigned(J::number_unsigned_t) { return true; }
        bool number_float(J::number_float_t, const J::string_t&) { return true; }
        bool string(J::string_t&) { return true; }
        bool binary(J::binary_t&) { return true; }
        bool start_object(std::size_t) { return true; }
        bool key(J::string_t&) { return true; }
        bool end_object() { return true; }
        bool start_array(std::size_t) { return true; }
        bool end_array() { return true; }
        bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
    };
    double parse_s_ = 0, lexico_s_ = 0;
    int vezes_ = 0;
};

}  // namespace vt_bench
