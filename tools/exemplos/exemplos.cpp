/*
 * Turns a built-in table of example experiments into saved records, and a record into an archive
 * whose entries carry fixed stamps. The name-to-bytes map that ler_figuras reads from a picture
 * ZIP is what gravar_exemplos takes: it fills the picture pool, builds the phases through the
 * phase form's own functions, checks and saves them, then reads each record back from the store. A
 * record in that form goes to escrever_vltmd, which exports it and repacks the export. Failures
 * detected here are thrown as runtime_error, and examples saved before a throw are not rolled
 * back.
 */
#include "exemplos.h"

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include <zip.h>

#include "base/_base.h"
#include "dados/gerenciador.h"
#include "dados/reforco.h"
#include "fases/gravacao.h"
#include "fases/registro.h"

namespace veltramond::exemplos {

namespace fs = std::filesystem;
namespace fa = veltramond::fases;
namespace ger = dados::gerenciador;

namespace {

// Creation and modification stamps of every example, in the store's forms
// (local "%d/%m/%Y %H:%M" and UTC ISO); fixed so the archives are reproducible.
constexpr const char* CRIADO_EM = "15/01/2026 12:00";
// Only the records handed back by gravar_exemplos get this value; the creation stamp goes in
// before the save instead.
constexpr const char* MODIFICADO_EM = "2026-01-15T12:00:00+00:00";
// 2026-01-15 12:00:00 as the ZIP format's DOS time and date.
constexpr zip_uint16_t DOS_HORA = 12 << 11;
// The year since 1980 sits from bit 9, the month from bit 5 and the day in the low five bits: 46
// << 9 is 23552, plus 32 for January, plus 15, gives 23599.
constexpr zip_uint16_t DOS_DATA = ((2026 - 1980) << 9) | (1 << 5) | 15;

// One phase as a person fills the phase form.
struct Fase {
    // The table in definicoes fills these fields by position, so a new field belongs at the end
    // with a default; anywhere else it shifts the values after it.
    std::string esquema;
    std::vector<std::pair<std::string, std::string>> params;  // typed over the schedule's proposed values
    std::vector<std::string> figuras;                         // picture file names
    std::string reforcos;                                     // "" ticks "no reinforcement criterion"
    std::string tempo_min;
    std::string alvo;               // a fixed target picture; "" leaves the target drawn
    std::string texto_entre;        // "" = nothing between this phase and the next
    // When given, the list needs at least one cell per picture, since cell i belongs to picture i.
    std::vector<int> celulas = {};  // grid cells of the pictures; empty: 0, 1, 2, ...
    std::string modo_posicao = "Sorteada";
};

// The environment selects the store file a record is saved to and read back from. The id is fixed
// by hand and must be unique there, because the read-back finds the record by it.
struct Definicao {
    std::string ambiente, id, nome, exibido, descricao, instrucoes;
    std::vector<Fase> fases;
};

// Definitions refer to these by index, both in figuras() ranges and as fixed targets, so
// reordering the list changes the examples.
const std::array<std::string, 9> A{"circulo_azul.png",    "quadrado_vermelho.png", "triangulo_verde.png",
                                   "losango_amarelo.png", "estrela_laranja.png",   "cruz_roxa.png",
                                   "anel_ciano.png",      "hexagono_rosa.png",     "lua_prata.png"};

// Half-open range over A: figuras(2, 6) gives A[2] to A[5], four pictures, and ate may be at most
// 9. A fixed target has to fall inside its phase's range, as A[4] does here.
std::vector<std::string> figuras(std::size_t de, std::size_t ate)
{
    return std::vector<std::string>(A.begin() + static_cast<long>(de), A.begin() + static_cast<long>(ate));
}

std::vector<Definicao> definicoes()
{
    // The typed lists agree with the mean and amplitude beside them. For VR, 3+7+2+8+5 is 25 over
    // 5 values, mean 5, all within 5 ± 3; for VI, 8+14+5+13+10 is 50, mean 10, all within 10 ± 5.
    // Change them together.
    return {
        {"aula",
         "a0000000-0000-4000-8000-000000000001",
         "exemplo_aula_crf_ext",
         "Aula 1 - CRF e extinção",
         "Reforço contínuo seguido de extinção: a curva acumulada achata quando os pontos param.",
         "Clique nas figuras para ganhar pontos. Tente conseguir o máximo de pontos possível.",
         {{"CRF", {}, figuras(0, 3), "30", "5", A[0], "Muito bem! A próxima parte começa agora."},
          {"EXT", {{"ext_inatividade", "1"}}, figuras(0, 3), "", "3", A[0], ""}}},
        {"aula",
         "a0000000-0000-4000-8000-000000000002",
         "exemplo_aula_fr_vr",
         "Aula 2 - Razão fixa e variável",
         "Compara a razão fixa (FR 5) com a razão variável (VR 5) usando a mesma figura alvo.",
         "Clique nas figuras. Algumas vezes um clique vale um ponto.",
         {{"FR", {{"fr_valor", "5"}}, figuras(0, 4), "20", "5", A[1], "Fim da primeira parte."},
          {"VR",
           {{"vr_media", "5"}, {"vr_amplitude", "3"}, {"vr_lista", "3,7,2,8,5"}},
           figuras(0, 4),
           "20",
           "5",
           A[1],
           ""}}},
        {"aula",
         "a0000000-0000-4000-8000-000000000003",
         "demonstracao_intervalo",
         "Demonstração FI e VI",
         "Esquemas de intervalo: FI 10 s, depois VI 10 s, com posições fixas das figuras.",
         "Clique quando quiser. Observe quando os pontos aparecem.",
         {{"FI", {{"fi_segundos", "10"}}, figuras(2, 6), "", "4", A[4], "Agora as regras mudam.", {0, 2, 6, 8}, "Fixa"},
          {"VI",
           {{"vi_media", "10"}, {"vi_amplitude", "5"}, {"vi_lista", "8,14,5,13,10"}},
           figuras(2, 6),
           "",
           "4",
           A[4],
           "",
           {0, 2, 6, 8},
           "Fixa"}}},
        {"pesquisa",
         "b0000000-0000-4000-8000-000000000001",
         "exemplo_pesquisa_lag",
         "Pesquisa - Variabilidade (Lag)",
         "Linha de base em CRF, variabilidade em Lag 2 e volta à linha de base.",
         "Use o mouse para clicar nas figuras da tela. Você pode ganhar pontos.",
         {{"CRF", {}, figuras(0, 9), "20", "3", "", ""},
          {"LAG", {{"lag_n", "2"}}, figuras(0, 9), "40", "6", "", "Continue clicando. As regras podem ter mudado."},
          {"CRF", {}, figuras(0, 9), "20", "3", "", ""}}},
        {"pesquisa",
         "b0000000-0000-4000-8000-000000000002",
         "exemplo_pesquisa_drl_drh",
         "Pesquisa - Taxas (DRL e DRH)",
         "Reforço diferencial de taxas baixas (DRL 4 s) e altas (DRH 3 respostas em 4 s), com tempo fixo ao final.",
         "Clique nas figuras. Descubra o que faz você ganhar pontos.",
         {{"DRL", {{"drl_segundos", "4"}}, figuras(5, 9), "15", "5", A[6], ""},
          {"DRH", {{"drh_respostas", "3"}, {"drh_janela", "4"}}, figuras(5, 9), "15", "5", A[6], "Segunda parte."},
          {"FT", {{"ft_segundos", "15"}}, figuras(5, 9), "", "2", A[6], ""}}},
    };
}

// A new phase, shown in the form, filled in and stored back.
json fase_do_editor(const Fase& f, const fs::path& pool)
{
    // The untouched new phase is used three times: as the source of the form's fields, as the base
    // for completing the record, and for its reinforcement settings.
    const json nova = fa::fase_nova();
    fa::CamposFase c = fa::campos_do_registro(nova);
    c.esquema = f.esquema;
    c.params = fa::params_do_form(f.esquema, json::object());
    // Runs after the proposed values are in place, so a typed value replaces its key and the
    // others keep what the schedule proposed.
    for (const auto& [chave, valor] : f.params) c.params[chave] = valor;
    // The grid's 5 s and the blank's 2 s, as these examples have always run.
    c.n_minutos = "0";
    c.n_segundos = "5";
    c.x_minutos = "0";
    c.x_segundos = "2";
    c.sem_criterio_reforcos = f.reforcos.empty();
    c.criterio_reforcos = f.reforcos;
    c.criterio_tempo_min = f.tempo_min;
    if (!f.alvo.empty()) {
        c.figura_alvo = "Fixa";
        // The target is a bare file name, while the grid positions below hold full pool paths.
        c.figura_fixa = f.alvo;
    }
    c.pasta_figuras = base::texto_caminho(pool);
    c.posicoes = {};
    for (std::size_t i = 0; i < f.figuras.size(); ++i) {
        // With cells {0, 2, 6, 8} and figuras(2, 6), A[2] goes to cell 0, A[3] to 2, A[4] to 6 and
        // A[5] to 8. Both at() calls throw on a short cell list or a cell outside the grid.
        const std::size_t celula = f.celulas.empty() ? i : static_cast<std::size_t>(f.celulas.at(i));
        c.posicoes.at(celula) = base::texto_caminho(pool / f.figuras[i]);
    }
    c.modo_posicao = f.modo_posicao;

    json registro = fa::montar_registro(c);
    const bool com_texto = !f.texto_entre.empty();
    // The reinforcement settings start from the new phase's and are switched from "CRF" to this
    // phase's schedule, separately from the form fields above.
    const json reforco = dados::reforco::trocar_esquema(dados::reforco::config_da_fase(nova), "CRF", f.esquema);
    fa::completar_registro(registro, nova, com_texto ? "Só texto" : "Sem texto",
                           com_texto ? std::optional<std::string>(f.texto_entre) : std::nullopt, reforco);
    return registro;
}

// Discarding closes the archive without writing anything, which suits the handles opened
// read-only. unique_ptr does not call it for a null handle.
struct FecharZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Returns the whole uncompressed entry i, or throws. An empty entry gives an empty string.
std::string ler_entrada(zip_t* z, zip_uint64_t i)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, i, 0, &st) != 0) throw std::runtime_error(zip_strerror(z));
    zip_file_t* f = zip_fopen_index(z, i, 0);
    if (!f) throw std::runtime_error(zip_strerror(z));
    std::string dados(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t n = zip_fread(f, dados.data(), dados.size());
    // Closed before the length check, so the throw below cannot leak the entry handle.
    zip_fclose(f);
    if (n < 0 || static_cast<std::uint64_t>(n) != dados.size()) throw std::runtime_error("entrada truncada");
    return dados;
}

}  // namespace

std::map<std::string, std::string> ler_figuras(const fs::path& figuras_zip)
{
    int erro = 0;
    std::unique_ptr<zip_t, FecharZip> z(zip_open(figuras_zip.c_str(), ZIP_RDONLY, &erro));
    if (!z) throw std::runtime_error("nao foi possivel abrir " + figuras_zip.string());
    std::map<std::string, std::string> r;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const std::string nome = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
        // Names ending in a slash are directory entries and have no picture to read.
        if (nome.empty() || nome.back() == '/') continue;
        // The first start flattens the pictures into the pool the same way.
        r.emplace(nome.substr(nome.find_last_of('/') + 1), ler_entrada(z.get(), static_cast<zip_uint64_t>(i)));
    }
    // Keys are bare names: "a/x.png" becomes "x.png", and a name without a slash stays whole
    // because npos + 1 is 0. If two folders hold the same name, emplace keeps the first.
    return r;
}

std::vector<Exemplo> gravar_exemplos(const std::map<std::string, std::string>& figuras)
{
    const fs::path pool = ger::PASTA_FIGURAS();
    fs::create_directories(pool);
    for (const auto& [nome, dados] : figuras) std::ofstream(pool / nome, std::ios::binary) << dados;

    std::vector<Exemplo> r;
    for (const auto& d : definicoes()) {
        json fases = json::array();
        for (const auto& f : d.fases) fases.push_back(fase_do_editor(f, pool));
        // What gets saved is v.fases, the list the check returns, not the local one.
        const auto v = fa::verificar_antes_de_gravar(d.nome, [&] { return fases; });
        if (!v.ok) throw std::runtime_error(d.nome + ":\n" + v.texto_erro);

        fa::TextosExperimento textos;
        textos.nome = d.nome;
        textos.nome_exibido = d.exibido;
        textos.descricao = d.descricao;
        textos.instrucoes = d.instrucoes;
        textos.registro = json{{"frequencia", "acumulada"}, {"por_minuto", false}};
        // The editor open on the example's record: the save keeps its id and creation time.
        const json aberto{{"id", d.id}, {"criado_em", CRIADO_EM}};
        const auto gravado = fa::gravar_no_armazem(d.ambiente, aberto, fa::compor_registro(textos, v.fases));
        if (!gravado.ok) throw std::runtime_error(d.nome + ": " + gravado.erro);

        // The record is taken from the store rather than from memory, so it has the form the save
        // gave it. Each loop variable is a copy: the new modification stamp reaches the result but
        // not the store.
        for (auto registro : ger::_carregar(ger::_caminho(d.ambiente))) {
            // The object test must come first, as value() throws on any other JSON type.
            if (!registro.is_object() || registro.value("id", "") != d.id) continue;
            registro["modificado_em"] = MODIFICADO_EM;
            r.push_back({d.ambiente, std::move(registro)});
        }
    }
    return r;
}

void escrever_vltmd(const json& registro, const fs::path& destino)
{
    const fs::path temporario = destino.string() + ".exportado";
    ger::exportar(registro, temporario);

    int erro = 0;
    std::unique_ptr<zip_t, FecharZip> origem(zip_open(temporario.c_str(), ZIP_RDONLY, &erro));
    if (!origem) throw std::runtime_error("arquivo exportado ilegivel");
    // Holds every entry's name and bytes until the new archive is closed, in the export's order.
    std::vector<std::pair<std::string, std::string>> entradas;
    const zip_int64_t n = zip_get_num_entries(origem.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i)
        entradas.emplace_back(zip_get_name(origem.get(), static_cast<zip_uint64_t>(i), 0),
                              ler_entrada(origem.get(), static_cast<zip_uint64_t>(i)));
    // Everything is in memory by now; the handle is released first because some platforms refuse
    // to delete an open file.
    origem.reset();
    fs::remove(temporario);

    // The same entries in the same order, each stamped with the fixed time.
    fs::create_directories(destino.parent_path());
    // A raw pointer, because a successful zip_close frees the handle and a deleter would then free
    // it again.
    zip_t* z = zip_open(destino.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) throw std::runtime_error("nao foi possivel criar " + destino.string());
    for (const auto& [nome, dados] : entradas) {
        // The final 0 means libzip neither copies nor frees the bytes. It reads them during
        // zip_close, so entradas must stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(z, dados.data(), dados.size(), 0);
        const zip_int64_t i = s ? zip_file_add(z, nome.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0) {
            // The archive owns the source only once zip_file_add succeeds; after a failure it is
            // still ours to free.
            if (s) zip_source_free(s);
            zip_discard(z);
            throw std::runtime_error(nome + ": nao foi possivel gravar");
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
        zip_file_set_dostime(z, static_cast<zip_uint64_t>(i), DOS_HORA, DOS_DATA, 0);
        // The upper 16 bits carry the Unix mode, here a regular file with rw-r--r--. Setting
        // system and mode explicitly keeps them the same for every entry.
        zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, 0100644u << 16);
    }
    if (zip_close(z) != 0) {
        // The message belongs to the archive, so it is copied before the discard. A failed
        // zip_close leaves the handle open, hence the discard.
        const std::string msg = zip_strerror(z);
        zip_discard(z);
        throw std::runtime_error(destino.string() + ": " + msg);
    }
}

}  // namespace veltramond::exemplos
