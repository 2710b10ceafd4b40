#include "core/dados.h"

#include "core/texto_csv.h"
#include "cripto_zk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <unordered_map>

namespace analisador::core {

namespace {

constexpr std::string_view TITULO_DADOS = "exibicao das figuras";
// The sections that follow the per-second table in every session file, and
// the per-minute one when the file says it recorded by minute.
constexpr std::string_view TITULO_TELA_VAZIA = "Respostas durante tela vazia";
constexpr std::string_view TITULO_TEXTOS = "Textos e respostas ao fim da fase";
constexpr std::string_view INICIO_TITULO_MINUTO = "Respostas por minuto durante exibicao das figuras";

// A file refused for a reason of its own (the others: unreadable, or a text
// the split refuses).
class Recusa : public std::runtime_error {
public:
    Recusa(MotivoRecusa m, const char* texto) : std::runtime_error(texto), motivo(m) {}
    MotivoRecusa motivo;
};

// A file's bytes as read: the memory is not cleared before the read fills it.
struct BytesLidos {
    std::unique_ptr<char[]> dados;
    std::size_t tamanho = 0;
    std::string_view vista() const { return {dados.get(), tamanho}; }
};

BytesLidos ler_bytes(const std::filesystem::path& caminho)
{
    if (std::filesystem::is_directory(caminho))
        throw std::runtime_error("pasta, nao arquivo");
    std::ifstream f(caminho, std::ios::binary);
    if (!f)
        throw std::runtime_error("arquivo ilegivel");
    f.seekg(0, std::ios::end);
    const auto tam = f.tellg();
    f.seekg(0, std::ios::beg);
    BytesLidos b;
    if (tam > 0) {
        b.dados.reset(new char[static_cast<std::size_t>(tam)]);
        f.read(b.dados.get(), static_cast<std::streamsize>(tam));
        b.tamanho = static_cast<std::size_t>(f.gcount());
    } else {
        // Not seekable (a pipe, a special file): read to the end.
        const std::string tudo{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        b.dados.reset(new char[tudo.size()]);
        std::memcpy(b.dados.get(), tudo.data(), tudo.size());
        b.tamanho = tudo.size();
    }
    if (f.bad())
        throw std::runtime_error("erro de leitura");
    return b;
}

// The text of a file's bytes: a sealed file is opened with the study key of
// its own folder (into `aberto`, which then holds the text); the text is
// checked as UTF-8 and loses one leading byte-order mark.
std::string_view texto_dos_bytes(std::string_view bytes, const std::filesystem::path& caminho, std::string& aberto)
{
    if (cripto_zk::eh_selado(bytes)) {
        auto [priv, msg] = cripto_zk::obter_priv_da_pasta(caminho.parent_path());
        if (msg && !msg->empty())
            throw ArquivoCifradoError(*msg);
        auto conteudo = cripto_zk::abrir(bytes, priv.value_or(std::string()));
        if (!conteudo)
            throw ArquivoCifradoError(cripto_zk::MSG_CHAVE_INVALIDA);
        aberto = std::move(*conteudo);
        bytes = aberto;
    }
    if (!utf8_valido(bytes))
        throw Recusa(MotivoRecusa::nao_utf8, "texto nao UTF-8");
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return bytes;
}

std::optional<std::size_t> posicao(const std::vector<std::string>& cab, std::string_view nome)
{
    for (std::size_t i = 0; i < cab.size(); ++i)
        if (cab[i] == nome)
            return i;
    return std::nullopt;
}

// The cell's whole number into v; false when it has none (throws ErroCsv
// as inteiro_da_celula does). No std::optional on this path: building one
// per cell costs more than reading the digits.
inline bool inteiro(std::string_view s, std::int64_t& v)
{
    if (inteiro_so_digitos(s, v))
        return true;
    const auto r = inteiro_da_celula(s);
    if (!r)
        return false;
    v = *r;
    return true;
}

inline bool eh_numero(std::string_view s)
{
    if (std::int64_t v = 0; inteiro_so_digitos(s, v))
        return true;
    return numero_da_celula(s).has_value();
}

// Empty or only blanks.
inline bool em_branco(std::string_view s)
{
    if (s.empty())
        return true;
    // The blanks are all below '!'.
    if (static_cast<unsigned char>(s.front()) > ' ')
        return false;
    return aparar(s).empty();
}

// aparar, without the call for a cell that starts and ends in no blank.
inline std::string_view aparada(std::string_view s)
{
    if (!s.empty() && static_cast<unsigned char>(s.front()) > ' ' && static_cast<unsigned char>(s.back()) > ' ')
        return s;
    return aparar(s);
}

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

// Reads one data row into `l` and its click counts into `cliques` (one per
// click column; an empty or missing cell counts 0). `primeira`, when given,
// is the first cell's value, already read as plain digits. False when the row is
// dropped: no time or phase, or a click count or figure count that is no
// number. A lag, U or points cell that is no number leaves only that value
// out. Throws ErroCsv as inteiro_da_celula does, for the cells it reaches.
bool ler_linha(const std::vector<std::string_view>& c, const ColunasDados& col, LinhaDados& l, std::int64_t* cliques,
               const std::int64_t* primeira)
{
    const std::size_t n = c.size();
    if (col.tempo >= n || col.fase >= n)
        return false;
    bool tem_tempo = true;
    if (col.tempo == 0 && primeira)
        l.tempo = *primeira;
    else
        tem_tempo = inteiro(c[col.tempo], l.tempo);
    const bool tem_fase = inteiro(c[col.fase], l.fase);
    if (!tem_tempo || !tem_fase)
        return false;
    // The click cells the row has; those past its end count 0.
    const std::size_t de = col.fase + 1;
    const std::size_t presentes = n > de ? std::min(col.n_cliques, n - de) : 0;
    for (std::size_t k = 0; k < presentes; ++k) {
        const std::string_view celula = c[de + k];
        if (celula.empty())
            cliques[k] = 0;
        else if (!inteiro(celula, cliques[k]))
            return false;
    }
    for (std::size_t k = presentes; k < col.n_cliques; ++k)
        cliques[k] = 0;
    l.qtd = static_cast<std::int64_t>(col.n_cliques);
    if (col.qtd < n && !c[col.qtd].empty() && !inteiro(c[col.qtd], l.qtd))
        return false;
    l.tem_lag = col.lag < n && !em_branco(c[col.lag]) && inteiro(c[col.lag], l.lag);
    l.tem_u = false;
    if (col.u < n && !em_branco(c[col.u])) {
        if (decimal_curto(c[col.u], l.u)) {
            l.tem_u = true;
        } else if (const auto v = numero_da_celula(c[col.u])) {
            l.u = *v;
            l.tem_u = true;
        }
    }
    l.tem_pontos = false;
    if (col.pontos < n && !em_branco(c[col.pontos])) {
        // Points only feed the rate chart: a bad cell never costs the file.
        try {
            l.tem_pontos = inteiro(c[col.pontos], l.pontos);
        } catch (const ErroCsv&) {
        }
    }
    l.ref = col.ref < n && !em_branco(c[col.ref]) ? aparada(c[col.ref]) : std::string_view();
    return true;
}

// The number of set bits, without the library call that std::popcount
// becomes on processors the build does not assume a count instruction of.
inline std::size_t bits_em(std::uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
}

// The cell from `de` to `ate` as plain digits, 1 to 18 (an empty cell reads
// 0 here: the callers that tell it apart look first).
[[gnu::always_inline]] inline bool digitos_em(const char* p, std::size_t de, std::size_t ate, std::int64_t& v)
{
    const std::size_t len = ate - de;
    if (len == 0) {
        v = 0;
        return true;
    }
    return inteiro_so_digitos(std::string_view(p + de, len), v);
}

// The data rows of the usual form read in one pass over their bytes: the
// separators found 64 bytes at a time, then each column's value taken
// straight from its cell, without building the row's list of cells. It
// answers only for a row that ends in LF or CR LF, holds no quote, reaches
// every column read and has only the quick forms of values (plain digits, a
// short decimal for U, a reinforcement text without blanks around it); any
// other row it leaves to the general split and ler_linha, so what it gives
// is what they give.
class LinhasRapidas {
public:
    LinhasRapidas(std::string_view texto, const ColunasDados& col, std::size_t n_celulas)
        : p_(texto.data()), n_(texto.size()), col_(col), fins_(n_celulas + 1 + 64)
    {
        // Time in the first cell, as the session program writes it; a file
        // laid out otherwise, or whose columns overlap, takes the general path.
        ativo_ = col.tempo == 0;
        std::vector<bool> usada(n_celulas);
        const auto marcar = [&](std::size_t i) {
            if (i == ColunasDados::NENHUMA)
                return;
            if (i >= n_celulas || usada[i])
                ativo_ = false;
            else
                usada[i] = true;
        };
        for (const std::size_t i : {col.tempo, col.fase, col.pontos, col.qtd, col.lag, col.u, col.ref})
            marcar(i);
        for (std::size_t k = 0; k < col.n_cliques; ++k)
            marcar(col.fase + 1 + k);
    }

    bool ativo() const { return ativo_; }

    // The row that starts at `pos` into `l` and `cliques`, and `pos` past
    // it; false, with nothing moved, for a row left to the general path.
    bool ler(std::size_t& pos, LinhaDados& l, std::int64_t* cliques)
    {
        // Locals only: every value stored through `l` or `cliques` could
        // alias a member, which the compiler would then read again.
        const char* const p = p_;
        const std::size_t n = n_;
        const std::size_t inicio = pos;
        if (inicio >= n)
            return false;
        std::size_t base = base_;
        std::uint64_t virgulas = virgulas_;
        std::uint64_t outras = outras_;
        if (inicio >= base && inicio - base < 64) {
            const std::uint64_t daqui = ~std::uint64_t{0} << (inicio - base);
            virgulas &= daqui;
            outras &= daqui;
        } else {
            base = inicio;
            const Marcas m = marcas(p + inicio, n - inicio);
            virgulas = m.virgulas;
            outras = m.outras;
        }

        // Where each cell read ends, its comma or the row's end for the last,
        // from fins[1] on; fins[0] is the place before the row, so that cell
        // k runs from fins[k] + 1 to fins[k + 1].
        std::size_t* const fins = fins_.data();
        const std::size_t total = fins_.size() - 1 - 64;
        constexpr std::uint64_t ALTO = std::uint64_t{1} << 63;
        fins[0] = inicio - 1;
        std::size_t i = 0;
        std::size_t fim_linha = 0;
        std::size_t proxima = 0;
        for (;;) {
            // The commas before the block's first line end or quote; past the
            // last column read, only that end is looked for.
            std::uint64_t v = outras != 0 ? virgulas & ((outras & (0 - outras)) - 1) : virgulas;
            if (i < total) {
                // Four at a time whatever their number, the unused ends
                // written into the list's slack: a loop to each block's
                // count of commas would guess its end wrong at every block.
                // The top bit keeps the count of zeros defined once v is spent.
                const std::size_t quantas = bits_em(v);
                std::size_t* saida = fins + i + 1;
                for (std::size_t j = 0; j < quantas; j += 4, saida += 4) {
                    saida[0] = base + static_cast<std::size_t>(zeros_a_direita(v | ALTO));
                    v &= v - 1;
                    saida[1] = base + static_cast<std::size_t>(zeros_a_direita(v | ALTO));
                    v &= v - 1;
                    saida[2] = base + static_cast<std::size_t>(zeros_a_direita(v | ALTO));
                    v &= v - 1;
                    saida[3] = base + static_cast<std::size_t>(zeros_a_direita(v | ALTO));
                    v &= v - 1;
                }
                i = std::min(i + quantas, total);
            }
            if (outras != 0) {
                const std::size_t q = base + static_cast<std::size_t>(zeros_a_direita(outras));
                if (p[q] == '\n')
                    proxima = q + 1;
                else if (p[q] == '\r' && q + 1 < n && p[q + 1] == '\n')
                    proxima = q + 2;
                else
                    return false;
                fim_linha = q;
                break;
            }
            base += 64;
            if (base >= n)
                return false;  // no line end: a last row, maybe cut short
            const Marcas m = marcas(p + base, n - base);
            virgulas = m.virgulas;
            outras = m.outras;
        }
        if (fim_linha - inicio > LinhasCsv::LIMITE_CELULA)
            return false;
        // A row short of the last column read is the general path's.
        if (i < total) {
            if (i + 1 < total)
                return false;
            fins[total] = fim_linha;
        }

        // The values go to locals first: a store through `l` or `cliques`
        // could alias the cell ends, which would then be read again.
        const ColunasDados& col = col_;
        const auto de = [fins](std::size_t k) { return fins[k] + 1; };
        const auto ate = [fins](std::size_t k) { return fins[k + 1]; };
        const auto vazia = [fins](std::size_t k) { return fins[k + 1] == fins[k] + 1; };
        std::int64_t tempo = 0;
        std::int64_t fase = 0;
        if (vazia(0) || vazia(col.fase) || !digitos_em(p, de(0), ate(0), tempo)
            || !digitos_em(p, de(col.fase), ate(col.fase), fase))
            return false;
        std::int64_t qtd = static_cast<std::int64_t>(col.n_cliques);
        if (col.qtd != ColunasDados::NENHUMA && !vazia(col.qtd) && !digitos_em(p, de(col.qtd), ate(col.qtd), qtd))
            return false;
        std::int64_t lag = 0;
        const bool tem_lag = col.lag != ColunasDados::NENHUMA && !vazia(col.lag);
        if (tem_lag && !digitos_em(p, de(col.lag), ate(col.lag), lag))
            return false;
        std::int64_t pontos = 0;
        const bool tem_pontos = !vazia(col.pontos);
        if (tem_pontos && !digitos_em(p, de(col.pontos), ate(col.pontos), pontos))
            return false;
        double u = 0.0;
        const bool tem_u = col.u != ColunasDados::NENHUMA && !vazia(col.u);
        if (tem_u && !decimal_curto(std::string_view(p + de(col.u), ate(col.u) - de(col.u)), u)) {
            std::int64_t inteiro = 0;
            if (!digitos_em(p, de(col.u), ate(col.u), inteiro))
                return false;
            u = static_cast<double>(inteiro);
        }
        std::string_view ref;
        if (col.ref != ColunasDados::NENHUMA && !vazia(col.ref)) {
            ref = std::string_view(p + de(col.ref), ate(col.ref) - de(col.ref));
            if (static_cast<unsigned char>(ref.front()) <= ' ' || static_cast<unsigned char>(ref.back()) <= ' ')
                return false;
        }
        // The click cells last: on a bad one the row is left with only
        // `cliques` written, which the general path writes again.
        const std::size_t c0 = col.fase + 1;
        for (std::size_t k = 0; k < col.n_cliques; ++k)
            if (!digitos_em(p, fins[c0 + k] + 1, fins[c0 + k + 1], cliques[k]))
                return false;
        l.tempo = tempo;
        l.fase = fase;
        l.qtd = qtd;
        l.lag = lag;
        l.tem_lag = tem_lag;
        l.pontos = pontos;
        l.tem_pontos = tem_pontos;
        l.u = u;
        l.tem_u = tem_u;
        l.ref = ref;

        base_ = base;
        virgulas_ = virgulas;
        outras_ = outras;
        pos = proxima;
        return true;
    }

private:
    const char* p_;
    std::size_t n_;
    ColunasDados col_;
    std::vector<std::size_t> fins_;
    bool ativo_ = false;
    // The marks of 64 bytes from base_ on, kept from one row to the next.
    std::size_t base_ = std::numeric_limits<std::size_t>::max();
    std::uint64_t virgulas_ = 0;
    std::uint64_t outras_ = 0;
};

// One push per value, present or not: a branch per case kept the compiler
// from inlining it.
template <typename T>
inline void guardar(std::vector<std::optional<T>>& v, bool tem, T valor)
{
    v.push_back(tem ? std::optional<T>(valor) : std::optional<T>());
}

// Short texts (a row's reinforcement cell) compared without a library call.
inline bool iguais(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The record of the text, or an empty one with `motivo` saying why not.
// `atalho` lets LinhasRapidas read the data rows of the usual form.
DadosParticipante montar(std::string_view texto, const std::filesystem::path& caminho, MotivoRecusa& motivo,
                         bool& incompleto, bool atalho)
{
    motivo = MotivoRecusa::sem_tabela;
    incompleto = false;
    DadosParticipante d;
    LinhasCsv linhas(texto);

    // First pass: metadata and the phase table, up to the data title.
    std::unordered_map<std::string, std::string> meta;
    bool na_tabela_fases = false;
    bool achou_titulo = false;
    while (linhas.proxima()) {
        const auto& c = linhas.celulas();
        if (!c.empty() && c[0].find(TITULO_DADOS) != std::string_view::npos) {
            achou_titulo = true;
            break;
        }
        if (c.size() >= 3 && aparar(c[1]) == "Fase" && aparar(c[2]) == "Esquema") {
            na_tabela_fases = true;
            continue;
        }
        if (na_tabela_fases && c.size() >= 3) {
            const auto num = inteiro_decimal(aparar(c[1]));
            const auto esquema = aparar(texto_digitado(aparar(c[2])));
            if (num && !esquema.empty())
                d.esquemas[*num] = std::string(esquema);
            continue;
        }
        if (c.size() >= 2 && !c[0].empty())
            meta[std::string(aparar(c[0]))] = std::string(aparar(texto_digitado(aparar(c[1]))));
    }
    if (!achou_titulo)
        return d;

    const auto valor = [&meta](const char* chave) -> const std::string* {
        const auto it = meta.find(chave);
        return it == meta.end() ? nullptr : &it->second;
    };
    if (const auto* v = valor("Titulo"))
        d.titulo = *v;
    else {
        const auto nome = caminho.filename().u8string();
        d.titulo.assign(nome.begin(), nome.end());
    }
    d.participante = valor("Participante") ? *valor("Participante") : "?";
    d.data = valor("Data") ? *valor("Data") : "";
    d.eh_absoluta = valor("Tipo_de_registro") && *valor("Tipo_de_registro") == "absoluta";
    const bool por_minuto = valor("Registro_por_minuto") && *valor("Registro_por_minuto") == "Sim";

    // Header right after the data title.
    if (!linhas.proxima())
        return d;
    const std::vector<std::string> cab(linhas.celulas().begin(), linhas.celulas().end());
    if (cab.empty())
        return d;
    const auto col_tempo = posicao(cab, "Tempo_em_segundos");
    const auto col_fase = posicao(cab, "Fase");
    const auto col_pontos = posicao(cab, "Pontos");
    motivo = MotivoRecusa::sem_colunas;
    if (!col_tempo || !col_fase || !col_pontos)
        return d;
    ColunasDados col;
    col.tempo = *col_tempo;
    col.fase = *col_fase;
    col.pontos = *col_pontos;
    col.n_cliques = col.pontos > col.fase ? col.pontos - col.fase - 1 : 0;
    col.qtd = posicao(cab, "Quantidade_Figuras").value_or(ColunasDados::NENHUMA);
    col.lag = posicao(cab, "LAG_apresentado").value_or(ColunasDados::NENHUMA);
    col.u = posicao(cab, "U_imprevisibilidade").value_or(ColunasDados::NENHUMA);
    col.ref = posicao(cab, "Reforco_condicionado").value_or(ColunasDados::NENHUMA);
    const std::size_t n_cols = col.n_cliques;
    // Cells past the last of these columns are never read: the split checks them but keeps none.
    std::size_t n_celulas = col.fase + 1 + n_cols;
    for (const std::size_t i : {col.tempo, col.pontos, col.qtd, col.lag, col.u, col.ref})
        if (i != ColunasDados::NENHUMA)
            n_celulas = std::max(n_celulas, i + 1);

    // What the record holds grows with the file, never with the values in
    // it: each stored click count and each cell of a transition matrix must
    // be backed by at least one byte of the text. A session file holds far
    // more (a row of some thirty cells per second), so only a file made to
    // look like one meets these bounds. The time line the charts resample on
    // is bounded on its own (TEMPO_MAXIMO_S): a session trimmed by hand keeps
    // late times in few bytes.
    const std::size_t orcamento = texto.size();
    const std::size_t max_linhas = n_cols > 0 ? orcamento / n_cols : std::numeric_limits<std::size_t>::max();
    std::int64_t max_qtd = 0;
    bool algum_qtd = false;
    // One list per click column; a column that has held only zeros so far
    // keeps none (most files carry padding columns that never count
    // anything): its zeros are written out when another value comes.
    std::vector<std::vector<std::int64_t>> series(n_cols);
    std::vector<std::int64_t> valores(n_cols);
    // The lists are sized once from the first row's length: the rows of a
    // session are much alike. The guess never passes the bound above nor
    // one row per 32 bytes of what is left of the text, so a file made to
    // look long sizes nothing by it; a wrong guess only costs regrowth.
    std::size_t linhas_previstas = 0;
    LinhaDados l;
    std::string* ref_atual = nullptr;
    std::int64_t ref_fase = 0;

    // The titles of the later sections, seen in the row that ends the table or after it.
    bool viu_tela_vazia = false;
    bool viu_textos = false;
    bool viu_minuto = false;
    const auto ver_titulo = [&](const std::vector<std::string_view>& c) {
        if (c.empty() || em_branco(c[0]))
            return;
        const std::string_view t = aparada(c[0]);
        viu_tela_vazia = viu_tela_vazia || t == TITULO_TELA_VAZIA;
        viu_textos = viu_textos || t == TITULO_TEXTOS;
        viu_minuto = viu_minuto || t.starts_with(INICIO_TITULO_MINUTO);
    };

    // Data rows up to the first blank row or a row that does not start with a number.
    LinhasRapidas rapidas(texto, col, n_celulas);
    atalho = atalho && rapidas.ativo();
    for (std::size_t pos = linhas.posicao();;) {
        const std::size_t inicio_linha = pos;
        if (!atalho || !rapidas.ler(pos, l, valores.data())) {
            if (linhas.posicao() != inicio_linha)
                linhas.recomecar_em(inicio_linha);
            if (!linhas.proxima(n_celulas))
                break;
            pos = linhas.posicao();
            const auto& c = linhas.celulas();
            if (c.empty() || em_branco(c[0]))
                break;
            std::int64_t primeira = 0;
            const bool primeira_lida = inteiro_so_digitos(c[0], primeira);
            if (!primeira_lida && !eh_numero(c[0])) {
                ver_titulo(c);
                break;
            }
            // The session program ends every row with a line end: a last row
            // without one that stops short of the columns read was cut where the
            // file was, and its missing cells would read as counts of 0. (A whole
            // row that only lost its line end, as a hand-trimmed file may, stays.)
            if (c.size() < n_celulas && pos == texto.size() && !texto.empty() && texto.back() != '\n')
                break;
            if (!ler_linha(c, col, l, valores.data(), primeira_lida ? &primeira : nullptr))
                continue;
        }
        if (!l.ref.empty()) {
            // Every row of a phase usually repeats the same text: store it only when it changes.
            if (!ref_atual || ref_fase != l.fase) {
                ref_atual = &d.ref_condicionado[l.fase];  // map entries stay in place
                ref_fase = l.fase;
            }
            if (!iguais(*ref_atual, l.ref))
                ref_atual->assign(l.ref);
        }

        const std::size_t n_linhas = d.tempo_s.size();
        if (n_linhas + 1 > max_linhas)
            throw Recusa(MotivoRecusa::grande_demais, "mais cliques do que o arquivo contem");
        if (n_linhas == 0) {
            const std::size_t resto = texto.size() - inicio_linha;
            const std::size_t tamanho = std::max<std::size_t>(pos - inicio_linha, 32);
            linhas_previstas = std::min(max_linhas, resto / tamanho + 1);
            d.tempo_s.reserve(linhas_previstas);
            d.fases.reserve(linhas_previstas);
            d.lag_apresentado.reserve(linhas_previstas);
            d.u_imprevisibilidade.reserve(linhas_previstas);
            d.pontos.reserve(linhas_previstas);
        }
        d.tempo_s.push_back(l.tempo);
        d.fases.push_back(l.fase);
        guardar(d.lag_apresentado, l.tem_lag, l.lag);
        guardar(d.u_imprevisibilidade, l.tem_u, l.u);
        guardar(d.pontos, l.tem_pontos, l.pontos);
        for (std::size_t k = 0; k < n_cols; ++k) {
            auto& serie = series[k];
            if (serie.empty()) {
                if (valores[k] == 0)
                    continue;
                serie.reserve(std::max(linhas_previstas, n_linhas + 1));
                serie.assign(n_linhas, 0);
            }
            serie.push_back(valores[k]);
        }
        max_qtd = algum_qtd ? std::max(max_qtd, l.qtd) : l.qtd;
        algum_qtd = true;
    }
    // The rest of the file must still split cleanly (the loop above ends
    // with the general split, just past the row that ended the table).
    while (linhas.proxima())
        ver_titulo(linhas.celulas());
    incompleto = !viu_tela_vazia || !viu_textos || (por_minuto && !viu_minuto);

    motivo = MotivoRecusa::sem_linhas;
    if (d.tempo_s.empty())
        return d;
    // The length of the time line from 0 through every tick in order bounds
    // both the common grid (0 to the largest time) and each phase's own.
    constexpr auto maximo = static_cast<std::uint64_t>(TEMPO_MAXIMO_S);
    std::uint64_t percurso = 0;
    std::int64_t anterior = 0;
    for (const std::int64_t t : d.tempo_s) {
        const std::uint64_t passo = t >= anterior ? static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(anterior)
                                                  : static_cast<std::uint64_t>(anterior) - static_cast<std::uint64_t>(t);
        if (passo > maximo - percurso)
            throw Recusa(MotivoRecusa::tempo_longo, "linha do tempo longa demais");
        percurso += passo;
        anterior = t;
    }
    motivo = MotivoRecusa::sem_figuras;
    const std::int64_t n_figs = std::min<std::int64_t>(max_qtd, static_cast<std::int64_t>(n_cols));
    if (n_figs <= 0)
        return d;
    if (static_cast<std::uint64_t>(n_figs) > orcamento / static_cast<std::uint64_t>(n_figs))
        throw Recusa(MotivoRecusa::grande_demais, "figuras demais para o tamanho do arquivo");
    for (std::int64_t k = 0; k < n_figs; ++k) {
        const auto idx = static_cast<std::size_t>(k);
        std::string nome = _limpar_nome_figura(cab[col.fase + 1 + idx]);
        auto& serie = series[idx];
        serie.resize(d.tempo_s.size());  // a column of zeros only
        if (d.eh_absoluta) {
            // Saturating: cells past 64 bits are read as the ends of the range.
            constexpr auto maximo = std::numeric_limits<std::int64_t>::max();
            constexpr auto minimo = std::numeric_limits<std::int64_t>::min();
            std::int64_t soma = 0;
            for (auto& v : serie) {
                if (v > 0 && soma > maximo - v)
                    soma = maximo;
                else if (v < 0 && soma < minimo - v)
                    soma = minimo;
                else
                    soma += v;
                v = soma;
            }
        }
        d.figuras.push_back(nome);
        d.cliques[nome] = std::move(serie);
    }
    motivo = MotivoRecusa::nenhum;
    return d;
}

// The record of a file's bytes, or why there is none (see ler_csv).
LeituraCsv leitura_dos_bytes(std::string_view bytes, const std::filesystem::path& caminho, bool atalho = true)
{
    LeituraCsv r;
    try {
        std::string aberto;
        const std::string_view texto = texto_dos_bytes(bytes, caminho, aberto);
        DadosParticipante d = montar(texto, caminho, r.motivo, r.incompleto, atalho);
        if (r.motivo == MotivoRecusa::nenhum)
            r.dados = std::move(d);
        else
            r.incompleto = false;
    } catch (const ArquivoCifradoError&) {
        throw;
    } catch (const Recusa& e) {
        r.motivo = e.motivo;
    } catch (const ErroCsv&) {
        r.motivo = MotivoRecusa::texto_invalido;
    } catch (const std::exception&) {
        r.motivo = MotivoRecusa::ilegivel;
    }
    return r;
}

}  // namespace

std::string _limpar_nome_figura(std::string_view nome)
{
    std::string s(nome);
    if (const auto p = s.find("Cliques_"); p != std::string::npos)
        s.erase(p, 8);
    std::string baixo = s;
    for (auto& ch : baixo)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    static constexpr std::array<std::string_view, 7> fins = {".jpg", ".jpeg", ".png", ".bmp", ".gif", ".webp", ".tiff"};
    for (const auto fim : fins)
        if (baixo.size() >= fim.size() && baixo.compare(baixo.size() - fim.size(), fim.size(), fim) == 0)
            return s.substr(0, s.size() - fim.size());
    return s;
}

std::string _ler_texto(const std::filesystem::path& caminho)
{
    const BytesLidos bytes = ler_bytes(caminho);
    std::string aberto;
    return std::string(texto_dos_bytes(bytes.vista(), caminho, aberto));
}

std::optional<DadosParticipante> parse_csv_bytes(std::string bytes, const std::filesystem::path& caminho)
{
    return leitura_dos_bytes(bytes, caminho).dados;
}

std::optional<DadosParticipante> parse_csv(const std::filesystem::path& caminho)
{
    return ler_csv(caminho).dados;
}

LeituraCsv ler_csv_bytes(std::string_view bytes, const std::filesystem::path& caminho)
{
    return leitura_dos_bytes(bytes, caminho);
}

LeituraCsv _ler_csv_bytes_geral(std::string_view bytes, const std::filesystem::path& caminho)
{
    return leitura_dos_bytes(bytes, caminho, false);
}

LeituraCsv ler_csv(const std::filesystem::path& caminho)
{
    BytesLidos bytes;
    try {
        bytes = ler_bytes(caminho);
    } catch (const std::exception&) {
        LeituraCsv r;
        r.motivo = MotivoRecusa::ilegivel;
        return r;
    }
    return leitura_dos_bytes(bytes.vista(), caminho);
}

}  // namespace analisador::core
