// The store's own read of a list file against the JSON library's plain parse:
// the same values of the same types, the same key order, the same texts refused.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "base/json_entrada.h"
#include "dados/leitura_lista.h"
#include "experimentos/auxiliar.h"

using namespace teste_exp;
namespace ll = veltramond::dados::leitura_lista;

namespace {

double residente_mb()
{
    std::ifstream in("/proc/self/statm");
    double total = 0, residente = 0;
    in >> total >> residente;
    return residente * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The size each of glibc's arenas holds from the system, by arena number
// (the total over all arenas also moves with what the threads of earlier
// tests give back meanwhile). Read into a buffer of its own through a
// stream opened beforehand, so that a look allocates nothing: an allocation
// made inside a heap's room would change what it can give back.
class Arenas {
public:
    static constexpr std::size_t MAX = 256;
    struct Arena {
        std::size_t sistema = 0;  // held from the system
        std::size_t livre = 0;    // free in it, its top included
    };
    using Tamanhos = std::array<Arena, MAX>;
    Arenas() : f_(::fmemopen(buf_, sizeof buf_, "w"))
    {
        if (f_) std::setvbuf(f_, nullptr, _IONBF, 0);
    }
    ~Arenas()
    {
        if (f_) std::fclose(f_);
    }
    Arenas(const Arenas&) = delete;
    Arenas& operator=(const Arenas&) = delete;
    Tamanhos ler()
    {
        Tamanhos r{};
        if (!f_) return r;
        std::rewind(f_);
        ::malloc_info(0, f_);
        const long n = std::ftell(f_);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf_) return r;
        buf_[n] = '\0';
        static const char heap[] = "<heap nr=\"";
        const auto numero_apos = [](const char* de, const char* marca) -> std::size_t {
            const char* q = std::strstr(de, marca);
            if (q == nullptr) return 0;
            q = std::strstr(q, "size=\"");
            return q == nullptr ? 0 : std::strtoull(q + 6, nullptr, 10);
        };
        for (const char* p = std::strstr(buf_, heap); p != nullptr; p = std::strstr(p + 1, heap)) {
            const long nr = std::strtol(p + sizeof heap - 1, nullptr, 10);
            if (nr < 0 || static_cast<std::size_t>(nr) >= MAX) continue;
            auto& a = r[static_cast<std::size_t>(nr)];
            a.livre = numero_apos(p, "<total type=\"fast\"") + numero_apos(p, "<total type=\"rest\"");
            a.sistema = numero_apos(p, "<system type=\"current\"");
        }
        return r;
    }
    // The arena of the calling thread: the one whose use grows with a block
    // it takes, and the only one (another thread may take as much meanwhile:
    // then it is looked for again). Use is counted signed: an arena whose
    // free space, as the library reports it, is a little above what it holds
    // (one that an ended thread left nearly empty) has no use below zero.
    std::size_t desta_thread()
    {
        const auto em_uso = [](const Arena& a) {
            return static_cast<long long>(a.sistema) - static_cast<long long>(a.livre);
        };
        for (int tentativa = 0; tentativa < 20; ++tentativa) {
            const auto antes = ler();
            void* volatile bloco = std::malloc(64 * 1024);
            static_cast<char*>(bloco)[0] = 1;
            const auto com = ler();
            std::free(bloco);
            std::size_t achada = MAX, achadas = 0;
            for (std::size_t i = 0; i < MAX; ++i)
                if (em_uso(com[i]) - em_uso(antes[i]) >= 60 * 1024) {
                    achada = i;
                    ++achadas;
                }
            if (achadas == 1) return achada;
        }
        return MAX;
    }

private:
    static inline char buf_[1 << 20];
    FILE* f_;
};

// Equal as the library compares (in order, for ordered objects) and, below
// that, of the same type at every node: 1 and 1.0, or 5 read signed and
// unsigned, compare equal but are not the same reading.
void mesmo_valor(const json& a, const json& b, const std::string& onde = "$")
{
    ASSERT_EQ(a.type(), b.type()) << onde;
    if (a.is_object()) {
        ASSERT_EQ(a.size(), b.size()) << onde;
        auto ib = b.begin();
        for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
            ASSERT_EQ(ia.key(), ib.key()) << onde;
            mesmo_valor(ia.value(), ib.value(), onde + "." + ia.key());
        }
    } else if (a.is_array()) {
        ASSERT_EQ(a.size(), b.size()) << onde;
        for (std::size_t i = 0; i < a.size(); ++i) mesmo_valor(a[i], b[i], onde + "[" + std::to_string(i) + "]");
    } else if (a.is_number_float()) {
        // -0.0 and 0.0 compare equal; their texts do not.
        ASSERT_EQ(a.dump(), b.dump()) << onde;
    } else {
        ASSERT_EQ(a, b) << onde;
    }
}

// The general reading of outside input: its scan, then the library's plain parse.
json lido_antes(const std::string& texto) { return veltramond::base::json_entrada::ler<json>(texto); }

void compara(const std::string& texto)
{
    const json esperado = lido_antes(texto);
    const json lido = ll::ler(texto);
    ASSERT_EQ(lido.is_discarded(), esperado.is_discarded()) << texto.substr(0, 200);
    if (!esperado.is_discarded()) mesmo_valor(lido, esperado);
}

std::string aninhado(int niveis, const std::string& miolo)
{
    std::string r;
    for (int i = 0; i < niveis; ++i) r += i % 2 ? "{\"k\":" : "[";
    r += miolo;
    for (int i = niveis; i-- > 0;) r += i % 2 ? "}" : "]";
    return r;
}

struct CasoDeTexto {
    const char* nome;
    std::string texto;
    bool aceito;
};

const std::vector<CasoDeTexto>& casos()
{
    static const std::vector<CasoDeTexto> c = {
        {"repetida_fica_no_lugar_com_o_ultimo_valor", R"([{"a": 1, "b": 2, "a": 3}])", true},
        {"repetida_troca_de_tipo", R"({"a": {"x": [1, 2]}, "b": null, "a": [{"y": 1}], "c": 0})", true},
        {"repetida_depois_do_escape", R"({"a": 1, "\u0061": 2, "b": {"z": 1, "z": {}, "z": []}})", true},
        {"repetida_tres_vezes_aninhada", R"([{"f": [{"k": 1, "k": 2, "j": 0, "k": 3}], "f": [{"k": 4}]}])", true},
        {"chave_vazia", R"({"": 1, "a": "", "": 2})", true},
        {"escapes", R"(["\"\\\/\b\f\n\r\t", "\u00e9\u00E7\u0000x", "\ud83d\ude00", "a\u2028b"])", true},
        {"utf8_cru", "[\"ção\", \"日本\", \"😀\", {\"chave ç\": \"é\"}]", true},
        {"inteiros_e_fracoes", "[0, -0, -0.0, 0.0, 1, -1, 1.5, 1e3, 1E-2, 2.5e+2, 123456789]", true},
        {"limites_de_64_bits",
         "[18446744073709551615, 18446744073709551616, 9223372036854775807, -9223372036854775808, "
         "-9223372036854775809]",
         true},
        {"inteiro_enorme", "[123456789012345678901234567890, -123456789012345678901234567890]", true},
        {"fora_do_double", "[1e400]", false},
        {"vazios", R"([{}, [], {"a": {}}, [[]], {"b": []}, ""])", true},
        {"brancos_por_toda_parte", " \t\r\n[ \n{ \"a\" :\t1 ,\r\n\"b\" : [ ] } ] \n", true},
        {"escalares_soltos", "42", true},
        {"texto_solto", "\"x\"", true},
        {"nulo_solto", "null", true},
        {"no_limite_de_profundidade", aninhado(veltramond::base::json_entrada::PROFUNDIDADE_MAXIMA, "1"), true},
        {"um_alem_do_limite", aninhado(veltramond::base::json_entrada::PROFUNDIDADE_MAXIMA + 1, "1"), false},
        {"fundo_sem_fim", std::string(70000, '[') + std::string(70000, ']'), false},
        {"truncado", R"([{"id": "a", "nome": "X"}, {"id": )", false},
        {"resto_depois", R"([1] [2])", false},
        {"virgula_sobrando", "[1, 2,]", false},
        {"numeros_colados_por_branco", "[1 2]", false},
        {"nulo_no_meio", std::string("[{\"id\": \"a\"}]") + '\0' + "{\"id\": \"b\"}]", false},
        {"nulo_num_texto", std::string("[\"a") + '\0' + "b\"]", false},
        {"utf8_invalido", "[\"\xff\xfe\"]", false},
        {"surrogate_solto", R"(["\ud800"])", false},
        {"controle_num_texto", "[\"a\nb\"]", false},
        {"chave_sem_valor", R"({"a"})", false},
        {"vazio", "", false},
        {"so_brancos", "  \n", false},
    };
    return c;
}

TEST(LeituraLista, IgualALeituraSimplesNosCasosDificeis)
{
    for (const CasoDeTexto& c : casos()) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(!ll::ler(c.texto).is_discarded(), c.aceito);
        compara(c.texto);
    }
}

// A caller watching the read sees each element of the outer list once,
// complete, in order, and nothing nested.
TEST(LeituraLista, CadaElementoDaListaDeForaVistoUmaVezCompleto)
{
    const std::vector<std::pair<std::string, std::size_t>> textos = {
        {R"([1, {"a": [2, 3], "b": {"c": [4]}}, [4, [5]], "x", {}, []])", 6},
        {R"({"a": [1, 2], "b": [[3]]})", 0},
        {"[]", 0},
        {"7", 0},
    };
    for (const auto& [texto, quantos] : textos) {
        SCOPED_TRACE(texto);
        std::vector<std::string> vistos;
        const json lido = ll::ler(texto, veltramond::base::json_entrada::PROFUNDIDADE_MAXIMA,
                                  [&](const json& elemento) { vistos.push_back(elemento.dump()); });
        ASSERT_EQ(vistos.size(), quantos);
        for (std::size_t i = 0; i < quantos; ++i) EXPECT_EQ(vistos[i], lido[i].dump());
    }
}

// A list in the store's layout (one element to a line at two spaces), of the
// given element texts.
std::string em_linhas(const std::vector<std::string>& elementos, const std::string& recuo = "  ")
{
    std::string r = "[\n" + recuo;
    for (std::size_t i = 0; i < elementos.size(); ++i) r += (i ? ",\n" + recuo : "") + elementos[i];
    return r + "\n]";
}

struct LidaEmRuns {
    json valor;
    std::vector<std::pair<int, std::string>> vistos;  // (run, element) as seen, after any restart
};

LidaEmRuns ler_em_runs(std::string& texto, int partes)
{
    LidaEmRuns r;
    std::mutex m;
    r.valor = ll::ler_em_partes(
        texto.data(), texto.size(), partes, veltramond::base::json_entrada::PROFUNDIDADE_MAXIMA,
        [&](int run, const json& e) {
            std::lock_guard<std::mutex> g(m);
            r.vistos.emplace_back(run, e.dump());
        },
        [&] { r.vistos.clear(); });
    return r;
}

// Read in runs, the same value as the plain parse, the same texts refused,
// and the text given back unchanged; each element of a list read seen once,
// whole, in the list's order once the runs are put in theirs.
void compara_em_runs(const std::string& original, int partes)
{
    std::string texto = original;
    const LidaEmRuns lida = ler_em_runs(texto, partes);
    ASSERT_EQ(texto, original);
    const json esperado = lido_antes(original);
    ASSERT_EQ(lida.valor.is_discarded(), esperado.is_discarded());
    if (esperado.is_discarded()) return;
    mesmo_valor(lida.valor, esperado);
    if (!esperado.is_array()) return;
    std::vector<std::pair<int, std::string>> vistos = lida.vistos;
    std::stable_sort(vistos.begin(), vistos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(vistos.size(), esperado.size());
    for (std::size_t i = 0; i < vistos.size(); ++i) EXPECT_EQ(vistos[i].second, esperado[i].dump()) << i;
}

// Texts that look like the store's layout where the runs are cut, but hold
// at a cut or in a run what only the whole text shows to be wrong or right.
TEST(LeituraLista, EmRunsIgualALeituraSimples)
{
    const int limite = veltramond::base::json_entrada::PROFUNDIDADE_MAXIMA;
    std::vector<std::string> registros;
    for (int i = 0; i < 12; ++i)
        registros.push_back(R"({"id": ")" + std::to_string(i) + R"(", "nome": "linha,\n  {falsa", "a": 1, "a": [)" +
                            std::to_string(i) + R"(], "x": -0.0, "n": 18446744073709551615})");
    const std::string loja = em_linhas(registros);
    const auto com = [&](std::size_t i, const std::string& outro) {
        auto r = registros;
        r.at(i) = outro;
        return em_linhas(r);
    };
    const std::vector<CasoDeTexto> textos = {
        {"loja", loja, true},
        {"escalares_e_listas",
         em_linhas({"1", "\"dois\"", "[3, [4]]", "null", "{}", "[]", "true", "-5e2", "{\"k\": {}}"}), true},
        {"no_limite_de_profundidade_depois_do_corte", com(9, aninhado(limite - 1, "1")), true},
        {"alem_do_limite_depois_do_corte", com(9, aninhado(limite, "1")), false},
        {"utf8_invalido_no_ultimo", com(11, "\"\xff\""), false},
        {"marca_de_ordem_depois_do_corte", com(6, "\xEF\xBB\xBF{}"), false},
        {"virgula_sobrando_no_fim", loja.substr(0, loja.size() - 2) + ",\n]", false},
        {"elemento_vazio_no_meio", com(6, ""), false},
        {"virgula_sobrando_antes_do_fecho_recuado", "[\n  1,\n  2,\n  3,\n  4,\n  ]", false},
        {"resto_depois_da_lista", loja + " [1]", false},
        {"lista_sem_fechar", loja.substr(0, loja.size() - 1), false},
        // Inner elements laid out at the outer indent: the cuts fall inside a record.
        {"dentro_no_mesmo_recuo", "[\n  {\"l\": [\n  1,\n  2,\n  3,\n  4,\n  5,\n  6,\n  7,\n  8]},\n  {\"b\": 2}\n]",
         true},
        {"dentro_no_mesmo_recuo_invalido", "[\n  {\"l\": [\n  1,\n  2,\n  3,\n  4,\n  5,\n  6,\n  7,\n  8,]},\n  {}\n]",
         false},
        {"fecha_objeto_no_corte", "[\n  {\"a\": 1,\n  \"b\": 2,\n  \"c\": 3,\n  \"d\": 4}\n]", true},
        {"recuo_de_tab", em_linhas({"1", "2", "3", "4", "5", "6"}, "\t"), true},
        {"sem_recuo", em_linhas({"1", "2", "3", "4", "5", "6"}, ""), true},
        {"brancos_antes", " \r\n" + loja + "\n\n", true},
        {"um_so", em_linhas({registros[0]}), true},
        {"nulo_depois_do_corte", com(8, std::string("\"a") + '\0' + "\""), false},
        // The library takes a NUL for the end of the text: the tail after it must not go unseen.
        {"nulo_e_resto_depois_da_lista", loja + std::string(1, '\0') + " [1]", false},
    };
    for (const CasoDeTexto& c : textos) {
        SCOPED_TRACE(c.nome);
        ASSERT_EQ(!lido_antes(c.texto).is_discarded(), c.aceito);
        for (const int partes : {1, 2, 3, 5}) {
            SCOPED_TRACE(partes);
            compara_em_runs(c.texto, partes);
        }
    }
    // The store's layout is read in as many runs as asked, each on its own thread.
    for (const int partes : {2, 3, 5}) {
        std::string texto = loja;
        const LidaEmRuns lida = ler_em_runs(texto, partes);
        std::set<int> runs;
        for (const auto& [run, e] : lida.vistos) runs.insert(run);
        EXPECT_EQ(static_cast<int>(runs.size()), partes);
    }
}

// The file's bytes whole, whatever size it was seen at before: a file may
// grow or shrink between the look at its size and the read.
TEST(LeituraLista, TextoDoArquivoInteiroSejaQualForOTamanhoPrevisto)
{
    const fs::path arq = fs::temp_directory_path() / ("vt_texto_do_arquivo_" + std::to_string(::getpid()));
    std::string grande(300000, '\0');
    for (std::size_t i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>('a' + i % 26);
    std::vector<std::pair<std::string, std::size_t>> casos = {
        {grande, grande.size()},     {grande, 0}, {grande, 4095}, {grande, 4096},
        {grande, grande.size() * 3}, {"[]", 2},   {"", 0},        {"", 10},
    };
    // Around and past the most one call reads: several calls, joined whole.
    const std::size_t m = ll::TextoDoArquivo::LEITURA_MAXIMA;
    for (const std::size_t n : {m - 1, m, m + 1, 3 * m + 12345}) {
        std::string c(n, '\0');
        for (std::size_t i = 0; i < n; ++i) c[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
        casos.emplace_back(c, n);
        casos.emplace_back(c, 100);
    }
    for (const auto& [conteudo, previsto] : casos) {
        SCOPED_TRACE(std::to_string(conteudo.size()) + " bytes, " + std::to_string(previsto) + " previstos");
        escrever(arq, conteudo);
        ll::TextoDoArquivo t;
        ASSERT_TRUE(t.ler(arq, previsto));
        EXPECT_EQ(t.texto(), conteudo);
        EXPECT_LE(t.maior_leitura(), ll::TextoDoArquivo::LEITURA_MAXIMA);
        // Read again into the same memory, after the file changed.
        escrever(arq, conteudo + "x");
        ASSERT_TRUE(t.ler(arq, previsto));
        EXPECT_EQ(t.texto(), conteudo + "x");
    }
    fs::remove(arq);
    ll::TextoDoArquivo ausente;
    EXPECT_FALSE(ausente.ler(arq, 10));
}

// A store as the program writes it: records of ten phases with pictures,
// numbers, flags and non-ASCII text.
json loja_de_teste(int registros)
{
    json lista = json::array();
    for (int n = 0; n < registros; ++n) {
        json fases = json::array();
        for (int i = 0; i < 10; ++i) {
            json estimulos = json::array();
            for (int f = 0; f < 9; ++f) estimulos.push_back("animais/figura_" + std::to_string((n + f) % 9) + ".jpg");
            fases.push_back(
                {{"esquema", i % 3 == 0 ? "FR" : (i % 3 == 1 ? "VI" : "EXT")},
                 {"params", {{"valor", 5 + i}, {"variacao", -i}, {"fator", 0.25 * i}, {"ext", i % 2 == 0}}},
                 {"estimulos", estimulos},
                 {"figura_fixa", estimulos[0]},
                 {"posicoes_estimulos", n % 4 ? estimulos : json::array({nullptr, "", estimulos[1]})},
                 {"reforco_condicionado", {{"sons", {1, 4, 8}}, {"brilho", true}}},
                 {"texto_entre_fases", "Muito bem! Descanse um pouco e clique para continuar com a próxima fase."}});
        }
        lista.push_back({{"id", "00000000-0000-4000-8000-" + std::to_string(100000000000 + n)},
                         {"nome", "Experimento " + std::to_string(n)},
                         {"descricao", "Esquemas de reforço em sequência, com extinção no fim. \"aspas\" \\ /"},
                         {"tempo_total_min", 30 + n},
                         {"tempo_total_indefinido", n % 2 == 0},
                         {"vazio", json::object()},
                         {"fases", fases}});
    }
    return lista;
}

// Some records edited by hand with a key repeated, in the store's file format.
TEST(LeituraLista, IgualALeituraSimplesNumaLojaGrande)
{
    const json lista = loja_de_teste(60);
    // The bytes the store writes (texto_lista's full dump with an indent of 2).
    std::string texto = lista.dump(2, ' ', false);
    compara(texto);
    EXPECT_EQ(ll::ler(texto), lista);
    compara_em_runs(texto, 3);

    // The same list with a key repeated in some records, as a hand edit leaves it.
    for (const auto& [velho, extra] :
         {std::pair<std::string, std::string>{"\"tempo_total_min\": 3", "\"nome\": \"repetido\", "},
          {"\"esquema\": \"VI\"", "\"params\": [], "}}) {
        std::string novo;
        std::size_t de = 0;
        for (std::size_t p; (p = texto.find(velho, de)) != std::string::npos; de = p + velho.size())
            novo.append(texto, de, p - de).append(extra).append(velho);
        texto = novo.append(texto, de);
    }
    ASSERT_NE(texto.find("\"params\": [], \"esquema\": \"VI\""), std::string::npos);
    compara(texto);
    compara_em_runs(texto, 4);
}

// A worker's heap made ready for a read: the room is there while it lives,
// what is allocated meanwhile fits in it without the heap growing, its pages
// are not made resident, and what was left unused goes back when it ends.
TEST(LeituraLista, HeapDoTrabalhadorPreparadoParaALeitura)
{
    constexpr std::size_t bytes = std::size_t{8} << 20;
    const std::size_t alvo = bytes * ll::HeapPreparado::BYTES_POR_BYTE;
    EXPECT_EQ(ll::HeapPreparado(bytes).preparado(), 0u) << "the main thread's heap needs none";
    std::thread([&] {
        EXPECT_EQ(ll::HeapPreparado(ll::HeapPreparado::MINIMO - 1).preparado(), 0u);
        Arenas arenas;
        const std::size_t nr = arenas.desta_thread();
        ASSERT_LT(nr, Arenas::MAX) << "this thread's arena not found";
        const auto antes = arenas.ler()[nr];
        const double residente_antes = residente_mb();
        {
            const ll::HeapPreparado heap(bytes);
            EXPECT_GE(heap.preparado(), alvo);
            EXPECT_LE(heap.blocos(), alvo / (std::size_t{1} << 20)) << "grown in large steps";
            // An earlier test's thread may have left this arena with room of
            // its own: the room is counted as free space, not as growth.
            const auto com_espaco = arenas.ler()[nr];
            EXPECT_GE(com_espaco.livre, alvo - alvo / 8);
            EXPECT_LT(residente_mb() - residente_antes, 8.0);
            // Values of a read's sizes, most of the room's worth.
            std::vector<std::unique_ptr<char[]>> valores;
            valores.reserve(alvo / 2 / 200);
            std::size_t feito = 0;
            for (std::size_t i = 0; feito < alvo / 2; ++i) {
                const std::size_t n = 24 + (i * 37) % 360;
                valores.emplace_back(new char[n]);
                valores.back()[0] = 1;
                feito += n;
            }
            EXPECT_EQ(arenas.ler()[nr].sistema, com_espaco.sistema) << "the heap grew instead of using the room";
        }
        EXPECT_LT(arenas.ler()[nr].sistema, antes.sistema + alvo / 4) << "the unused room was kept";
    }).join();
}

// A store of many megabytes read on a worker, whole and in runs (each run's
// thread making its heap ready too): the same value as the plain parse.
TEST(LeituraLista, LojaGrandeLidaNumTrabalhadorIgualALeituraSimples)
{
    const std::string texto = loja_de_teste(240).dump(2, ' ', false);
    ASSERT_GT(texto.size() / 2, ll::HeapPreparado::MINIMO);
    for (const int partes : {1, 2}) {
        SCOPED_TRACE(partes);
        std::thread([&] { compara_em_runs(texto, partes); }).join();
    }
}

}  // namespace
