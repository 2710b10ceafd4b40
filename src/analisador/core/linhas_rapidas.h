#pragma once

// The reader's quick loop over a session's data rows, kept apart from the
// rest of the reader because it is built twice: for the processors the build
// assumes and, chosen when it runs, for those with AVX2.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace analisador::core {

// Where a data row's values are, by cell position; an absent column sits at
// a position no row reaches. The click columns are those between Fase and
// Pontos.
struct ColunasDados {
    static constexpr std::size_t NENHUMA = std::numeric_limits<std::size_t>::max();
    std::size_t tempo = NENHUMA;
    std::size_t fase = NENHUMA;
    std::size_t pontos = NENHUMA;
    std::size_t qtd = NENHUMA;
    std::size_t lag = NENHUMA;
    std::size_t u = NENHUMA;
    std::size_t ref = NENHUMA;
    std::size_t n_cliques = 0;
};

// One data row as read. Plain values and flags rather than std::optional
// until they are stored: copying an optional through memory stalls the loop.
struct LinhaDados {
    std::int64_t tempo = 0;
    std::int64_t fase = 0;
    std::int64_t qtd = 0;
    std::int64_t lag = 0;
    std::int64_t pontos = 0;
    double u = 0.0;
    bool tem_lag = false;
    bool tem_u = false;
    bool tem_pontos = false;
    std::string_view ref;  // empty: none
};

// Which build of the quick loop runs: the one the processor allows
// (automatico), or one named, for the tests that hold both to the same
// results on a machine that has both.
enum class CaminhoVarredura { automatico, basico, avx2 };

// Sets the build the next LinhasRapidas use; AVX2 on a processor without it
// stays basico. Returns the one now set.
CaminhoVarredura _escolher_varredura(CaminhoVarredura c);
// The build a LinhasRapidas made now uses.
CaminhoVarredura _varredura_em_uso();

// Data rows as read, a batch at a time. Time, phase, lag, U and points go
// straight into the record's own lists, through a window of `limite` rows
// the caller opens on them before each reading (a row left to the general
// path is written there again, by that path, and the window's slots past
// the rows held are dropped); the figure count and the click counts stay in
// the batch, one array per value, for the caller to take whole, and the
// quick loop's reinforcement texts as a list of where they change.
struct LoteDados {
    explicit LoteDados(std::size_t n_cliques);

    // The row `r` from one read one cell at a time (its reinforcement text
    // is stored by the caller, not here).
    void guardar(std::size_t r, const LinhaDados& l, const std::int64_t* valores_cliques);

    std::size_t capacidade = 0;  // rows
    std::size_t limite = 0;      // rows the window holds, at most capacidade
    std::size_t n = 0;           // rows held
    std::size_t n_cliques = 0;
    // The window on the record's lists: row r of the batch at [r].
    std::int64_t* tempo = nullptr;
    std::int64_t* fase = nullptr;
    std::optional<std::int64_t>* lag = nullptr;
    std::optional<std::int64_t>* pontos = nullptr;
    std::optional<double>* u = nullptr;
    // Not cleared when made: only the rows held are ever read.
    std::unique_ptr<std::int64_t[]> qtd;
    // The reinforcement texts of the rows the last LinhasRapidas::ler read,
    // in their order, less each row whose phase and text are those of the
    // row before it (or that has none): the record keeps a phase's last
    // text, which these give. `n_refs` of them; the caller empties it.
    struct Ref {
        std::int64_t fase;
        std::string_view texto;
    };
    std::unique_ptr<Ref[]> refs;
    std::size_t n_refs = 0;
    // Click column k of row r at cliques[k * capacidade + r].
    std::unique_ptr<std::int64_t[]> cliques;
};

// How many data rows the quick loop read in this thread's last reading of a
// file: the tests hold it to every row of a file of the usual form, so that
// a loop that leaves rows to the general path (which still gives the same
// record, only slower) shows.
std::size_t _linhas_rapidas_da_ultima_leitura();

// The data rows of the usual form read in one pass over their bytes: the
// separators found 64 bytes at a time, then each column's value taken
// straight from its cell, without building the row's list of cells. It
// answers only for a row that ends in LF or CR LF, holds no quote, reaches
// every column read and has only the quick forms of values (plain digits, a
// short decimal for U, a reinforcement text without blanks around it) and
// whose bytes are UTF-8 text; any other row it leaves to the general split,
// so what it gives is what that gives. The rows it reads need no other
// check of their text: the reader checks the rest of the file apart.
class LinhasRapidas {
public:
    LinhasRapidas(std::string_view texto, const ColunasDados& col, std::size_t n_celulas);

    bool ativo() const { return ativo_; }

    // Rows from `pos` on into `lote` (after the rows it holds) until its
    // window is full or a row is left to the general path; `pos` moves past the rows
    // read. The reinforcement texts point into the text.
    void ler(std::size_t& pos, LoteDados& lote) { ler_(estado_, pos, lote); }

    // What a build of the loop works on.
    struct Estado {
        const char* p;
        std::size_t n;
        ColunasDados col;
        // Cell ends of the row being read, with slack (see the loop).
        std::vector<std::uint32_t> fins;
    };
    using Leitura = void (*)(Estado&, std::size_t&, LoteDados&);

private:
    Estado estado_;
    Leitura ler_;
    bool ativo_ = false;
};

}  // namespace analisador::core
