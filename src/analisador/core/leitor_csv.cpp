#include "core/dados.h"

#include "core/linhas_rapidas.h"
#include "core/texto_csv.h"
#include "cripto_zk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace analisador::core {

namespace {

constexpr std::string_view TITULO_DADOS = "exibicao das figuras";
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
    if (std::filesystem::is_directory(caminho)) throw std::runtime_error("pasta, nao arquivo");
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw std::runtime_error("arquivo ilegivel");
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
    if (f.bad()) throw std::runtime_error("erro de leitura");
    return b;
}

// The text of a file's bytes: a sealed file is opened with the study key of
// its own folder (into `aberto`, which then holds the text); the text is
// checked as UTF-8 (unless the caller checks it itself) and loses one
// leading byte-order mark.
std::string_view texto_dos_bytes(std::string_view bytes, const std::filesystem::path& caminho, std::string& aberto,
                                 bool ver_utf8 = true)
{
    if (cripto_zk::eh_selado(bytes)) {
        auto [priv, msg] = cripto_zk::obter_priv_da_pasta(caminho.parent_path());
        if (msg && !msg->empty()) throw ArquivoCifradoError(*msg);
        auto conteudo = cripto_zk::abrir(bytes, priv.value_or(std::string()));
        if (!conteudo) throw ArquivoCifradoError(cripto_zk::MSG_CHAVE_INVALIDA);
        aberto = std::move(*conteudo);
        bytes = aberto;
    }
    if (ver_utf8 && !utf8_valido(bytes)) throw Recusa(MotivoRecusa::nao_utf8, "texto nao UTF-8");
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes;
}

std::optional<std::size_t> posicao(const std::vector<std::string>& cab, std::string_view nome)
{
    for (std::size_t i = 0; i < cab.size(); ++i)
        if (cab[i] == nome) return i;
    return std::nullopt;
}

// The cell's whole number into v; false when it has none (throws ErroCsv
// as inteiro_da_celula does). No std::optional on this path: building one
// per cell costs more than reading the digits.
inline bool inteiro(std::string_view s, std::int64_t& v)
{
    if (inteiro_so_digitos(s, v)) return true;
    const auto r = inteiro_da_celula(s);
    if (!r) return false;
    v = *r;
    return true;
}

inline bool eh_numero(std::string_view s)
{
    if (std::int64_t v = 0; inteiro_so_digitos(s, v)) return true;
    return numero_da_celula(s).has_value();
}

// Empty or only blanks.
inline bool em_branco(std::string_view s)
{
    if (s.empty()) return true;
    // The blanks are all below '!'.
    if (static_cast<unsigned char>(s.front()) > ' ') return false;
    return aparar(s).empty();
}

// aparar, without the call for a cell that starts and ends in no blank.
inline std::string_view aparada(std::string_view s)
{
    if (!s.empty() && static_cast<unsigned char>(s.front()) > ' ' && static_cast<unsigned char>(s.back()) > ' ')
        return s;
    return aparar(s);
}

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
    if (col.tempo >= n || col.fase >= n) return false;
    bool tem_tempo = true;
    if (col.tempo == 0 && primeira)
        l.tempo = *primeira;
    else
        tem_tempo = inteiro(c[col.tempo], l.tempo);
    const bool tem_fase = inteiro(c[col.fase], l.fase);
    if (!tem_tempo || !tem_fase) return false;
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
    for (std::size_t k = presentes; k < col.n_cliques; ++k) cliques[k] = 0;
    l.qtd = static_cast<std::int64_t>(col.n_cliques);
    if (col.qtd < n && !c[col.qtd].empty() && !inteiro(c[col.qtd], l.qtd)) return false;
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

// Short texts (a row's reinforcement cell) compared without a library call.
inline bool iguais(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

thread_local std::size_t linhas_rapidas_lidas = 0;

// Whether any of the `n` values is not 0, and the largest of them (n >= 1):
// four running results rather than one, so that the loop is not held to
// one value a step by the result it carries (two values each, where the
// processor has SSE2).
bool algum_nao_zero(const std::int64_t* c, std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128i x0 = _mm_setzero_si128(), x1 = x0, x2 = x0, x3 = x0;
    const auto em = [c](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k)); };
    for (; i + 8 <= n; i += 8) {
        x0 = _mm_or_si128(x0, em(i));
        x1 = _mm_or_si128(x1, em(i + 2));
        x2 = _mm_or_si128(x2, em(i + 4));
        x3 = _mm_or_si128(x3, em(i + 6));
    }
    const __m128i x = _mm_or_si128(_mm_or_si128(x0, x1), _mm_or_si128(x2, x3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) != 0xFFFF) return true;
#endif
    std::int64_t a = 0, b = 0, e = 0, f = 0;
    for (; i + 4 <= n; i += 4) {
        a |= c[i];
        b |= c[i + 1];
        e |= c[i + 2];
        f |= c[i + 3];
    }
    for (; i < n; ++i) a |= c[i];
    return (a | b | e | f) != 0;
}

std::int64_t o_maior(const std::int64_t* c, std::size_t n)
{
    std::int64_t a = c[0], b = c[0], e = c[0], f = c[0];
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        a = std::max(a, c[i]);
        b = std::max(b, c[i + 1]);
        e = std::max(e, c[i + 2]);
        f = std::max(f, c[i + 3]);
    }
    for (; i < n; ++i) a = std::max(a, c[i]);
    return std::max(std::max(a, b), std::max(e, f));
}

// Whether the time line from 0 through every tick in order is at most
// `maximo` seconds long. It is taken a block at a time: a block whose ticks
// never go back (a session's always go on) is as long as from the tick
// before it to its last, and only the others are walked step by step.
bool percurso_cabe(const std::vector<std::int64_t>& tempos, std::uint64_t maximo)
{
    constexpr std::size_t BLOCO = 1024;
    const std::int64_t* const t = tempos.data();
    std::uint64_t percurso = 0;
    std::int64_t anterior = 0;
    for (std::size_t i = 0; i < tempos.size();) {
        const std::size_t fim = std::min(tempos.size(), i + BLOCO);
        bool volta = t[i] < anterior;
        for (std::size_t k = i + 1; k < fim; ++k) volta |= t[k] < t[k - 1];
        std::uint64_t soma = 0;
        if (!volta) {
            soma = static_cast<std::uint64_t>(t[fim - 1]) - static_cast<std::uint64_t>(anterior);
        } else {
            for (std::size_t k = i; k < fim; ++k) {
                const auto a = static_cast<std::uint64_t>(t[k]);
                const auto b = static_cast<std::uint64_t>(k == i ? anterior : t[k - 1]);
                const std::uint64_t passo = t[k] >= static_cast<std::int64_t>(b) ? a - b : b - a;
                if (passo > maximo - soma) return false;
                soma += passo;
            }
        }
        if (soma > maximo - percurso) return false;
        percurso += soma;
        anterior = t[fim - 1];
        i = fim;
    }
    return true;
}

// Spans of the text, [first, second), in order and apart.
using Trechos = std::vector<std::pair<std::size_t, std::size_t>>;

// Whether the text outside `ja_vistos` (whole rows, each starting after a
// line end and ending with one, so that no sequence crosses their edges) is
// UTF-8.
bool resto_em_utf8(std::string_view texto, const Trechos& ja_vistos)
{
    std::size_t de = 0;
    for (const auto& [a, b] : ja_vistos) {
        if (!utf8_valido(texto.substr(de, a - de))) return false;
        de = b;
    }
    return utf8_valido(texto.substr(de));
}

// Whether the row that starts at `inicio` and runs to the text's end has
// more than `n_celulas` cells: a cut there fell past the last cell read.
bool corte_depois_das_colunas_lidas(std::string_view texto, std::size_t inicio, std::size_t n_celulas)
{
    LinhasCsv linha(texto.substr(inicio), LinhasCsv::Fim::pode_estar_cortado);
    return linha.proxima(n_celulas + 1) && linha.celulas().size() > n_celulas;
}

// A text cut inside a character: without the bytes of its last, unfinished
// UTF-8 sequence (they belong to the cell the cut went through).
std::string_view sem_caractere_cortado(std::string_view texto)
{
    const std::size_t n = texto.size();
    for (std::size_t volta = 1; volta <= std::min<std::size_t>(3, n); ++volta) {
        const auto c = static_cast<unsigned char>(texto[n - volta]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
        const std::size_t tamanho = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return tamanho > volta ? texto.substr(0, n - volta) : texto;
    }
    return texto;
}

// The record of the text, or an empty one with `motivo` saying why not.
// `cortado`: the text stops inside a line, where it was cut; the reading
// sets it too when the text stops inside a quoted text (whose line ends, if
// any, are the text's own). `atalho` lets LinhasRapidas read the data rows
// of the usual form; the spans of the rows it read, which it checked as
// UTF-8, go to `vistos_utf8`.
DadosParticipante montar(std::string_view texto, const std::filesystem::path& caminho, MotivoRecusa& motivo,
                         bool& cortado, bool atalho, Trechos& vistos_utf8)
{
    motivo = MotivoRecusa::sem_tabela;
    linhas_rapidas_lidas = 0;
    DadosParticipante d;
    // The session program closes every quote it opens and ends every row:
    // a text that stops inside a quoted cell was cut there, in any section.
    LinhasCsv linhas(texto, LinhasCsv::Fim::pode_estar_cortado);
    struct AoSair {
        bool& cortado;
        const LinhasCsv& linhas;
        ~AoSair() { cortado = cortado || linhas.cortada_em_aspas(); }
    } ao_sair{cortado, linhas};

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
            if (num && !esquema.empty()) d.esquemas[*num] = std::string(esquema);
            continue;
        }
        if (c.size() >= 2 && !c[0].empty())
            meta[std::string(aparar(c[0]))] = std::string(aparar(texto_digitado(aparar(c[1]))));
    }
    if (!achou_titulo) return d;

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

    // Header right after the data title.
    if (!linhas.proxima()) return d;
    const std::vector<std::string> cab(linhas.celulas().begin(), linhas.celulas().end());
    if (cab.empty()) return d;
    const auto col_tempo = posicao(cab, "Tempo_em_segundos");
    const auto col_fase = posicao(cab, "Fase");
    const auto col_pontos = posicao(cab, "Pontos");
    motivo = MotivoRecusa::sem_colunas;
    if (!col_tempo || !col_fase || !col_pontos) return d;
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
        if (i != ColunasDados::NENHUMA) n_celulas = std::max(n_celulas, i + 1);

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

    const auto guardar_ref = [&](std::int64_t fase, std::string_view ref) {
        if (ref.empty()) return;
        // Every row of a phase usually repeats the same text: store it only when it changes.
        if (!ref_atual || ref_fase != fase) {
            ref_atual = &d.ref_condicionado[fase];  // map entries stay in place
            ref_fase = fase;
        }
        if (!iguais(*ref_atual, ref)) ref_atual->assign(ref);
    };

    // The rows kept go to a batch first (see LoteDados): its window on the
    // record's lists is opened before each reading, and the rest of the
    // batch is taken whole when it is full. The reinforcement texts are
    // stored as each reading gives them (those of the general split do not
    // outlive its next row).
    LoteDados lote(n_cols);
    std::size_t guardadas = 0;  // rows in the record's lists; the slots past them are the window's
    bool primeira_vista = false;
    std::size_t inicio_primeira = 0;  // where the first row kept starts and ends
    std::size_t fim_primeira = 0;
    const auto caber = [&](std::size_t mais) {
        if (guardadas + lote.n + mais > max_linhas)
            throw Recusa(MotivoRecusa::grande_demais, "mais cliques do que o arquivo contem");
    };
    // The lists sized to the rows kept and then `linhas` more slots.
    const auto dimensionar = [&](std::size_t linhas) {
        const std::size_t n = guardadas + linhas;
        d.tempo_s.resize(n);
        d.fases.resize(n);
        d.lag_apresentado.resize(n);
        d.u_imprevisibilidade.resize(n);
        d.pontos.resize(n);
    };
    // The window: what the lists hold room for past the rows kept, or a
    // whole batch when they are full (they then grow as a list does).
    const auto abrir_janela = [&] {
        const std::size_t livres = d.tempo_s.capacity() - guardadas;
        lote.limite = livres > 0 ? std::min(livres, lote.capacidade) : lote.capacidade;
        dimensionar(lote.limite);
        lote.tempo = d.tempo_s.data() + guardadas;
        lote.fase = d.fases.data() + guardadas;
        lote.lag = d.lag_apresentado.data() + guardadas;
        lote.u = d.u_imprevisibilidade.data() + guardadas;
        lote.pontos = d.pontos.data() + guardadas;
    };
    const auto esvaziar = [&] {
        const std::size_t r = lote.n;
        if (r == 0) return;
        const std::size_t n0 = guardadas;
        guardadas += r;
        lote.n = 0;
        if (n0 == 0) {
            const std::size_t resto = texto.size() - inicio_primeira;
            const std::size_t tamanho = std::max<std::size_t>(fim_primeira - inicio_primeira, 32);
            linhas_previstas = std::min(max_linhas, resto / tamanho + 1);
            dimensionar(0);
            d.tempo_s.reserve(linhas_previstas);
            d.fases.reserve(linhas_previstas);
            d.lag_apresentado.reserve(linhas_previstas);
            d.u_imprevisibilidade.reserve(linhas_previstas);
            d.pontos.reserve(linhas_previstas);
        }
        const std::int64_t maior = o_maior(lote.qtd.get(), r);
        max_qtd = algum_qtd ? std::max(max_qtd, maior) : maior;
        algum_qtd = true;
        for (std::size_t k = 0; k < n_cols; ++k) {
            const std::int64_t* const c = lote.cliques.get() + k * lote.capacidade;
            auto& serie = series[k];
            if (serie.empty()) {
                if (!algum_nao_zero(c, r)) continue;
                serie.reserve(std::max(linhas_previstas, n0 + r));
                serie.assign(n0, 0);
            }
            serie.insert(serie.end(), c, c + r);
        }
    };
    const auto cheio = [&] { return lote.n == lote.limite; };
    abrir_janela();

    // Data rows up to the first blank row or a row that does not start with a number.
    LinhasRapidas rapidas(texto, col, n_celulas);
    atalho = atalho && rapidas.ativo();
    for (std::size_t pos = linhas.posicao();;) {
        if (atalho) {
            const std::size_t antes = lote.n;
            const std::size_t inicio = pos;
            rapidas.ler(pos, lote);
            if (pos > inicio) {
                if (!vistos_utf8.empty() && vistos_utf8.back().second == inicio)
                    vistos_utf8.back().second = pos;
                else
                    vistos_utf8.emplace_back(inicio, pos);
            }
            if (lote.n > antes) {
                linhas_rapidas_lidas += lote.n - antes;
                for (std::size_t i = 0; i < lote.n_refs; ++i) guardar_ref(lote.refs[i].fase, lote.refs[i].texto);
                lote.n_refs = 0;
                caber(0);
                if (!primeira_vista) {
                    primeira_vista = true;
                    inicio_primeira = inicio;
                    // The quick loop's rows end with a line feed.
                    fim_primeira = texto.find('\n', inicio) + 1;
                }
                if (cheio()) {
                    esvaziar();
                    abrir_janela();
                    continue;
                }
            }
        }
        // The row at `pos` is the general split's.
        const std::size_t inicio_linha = pos;
        if (linhas.posicao() != inicio_linha) linhas.recomecar_em(inicio_linha);
        if (!linhas.proxima(n_celulas)) break;
        pos = linhas.posicao();
        const auto& c = linhas.celulas();
        if (c.empty() || em_branco(c[0])) break;
        std::int64_t primeira = 0;
        const bool primeira_lida = inteiro_so_digitos(c[0], primeira);
        if (!primeira_lida && !eh_numero(c[0])) break;
        // The session program ends every row with a line end: a last row
        // without one was cut where the file was. Cut inside the columns
        // read, its last cell may have lost digits and its missing cells
        // would read as counts of 0: it is left out. Cut past them, what it
        // holds is whole and it stays.
        const bool sem_fim_de_linha = cortado || linhas.cortada_em_aspas();
        if (sem_fim_de_linha && pos == texto.size() && !corte_depois_das_colunas_lidas(texto, inicio_linha, n_celulas))
            break;
        if (!ler_linha(c, col, l, valores.data(), primeira_lida ? &primeira : nullptr)) continue;
        guardar_ref(l.fase, l.ref);
        caber(1);
        if (!primeira_vista) {
            primeira_vista = true;
            inicio_primeira = inicio_linha;
            fim_primeira = pos;
        }
        lote.guardar(lote.n++, l, valores.data());
        if (cheio()) {
            esvaziar();
            abrir_janela();
        }
    }
    esvaziar();
    dimensionar(0);
    // The rest of the file must still split cleanly (the loop above ends
    // with the general split, just past the row that ended the table).
    while (linhas.proxima()) {
    }

    motivo = MotivoRecusa::sem_linhas;
    if (d.tempo_s.empty()) return d;
    // The length of the time line from 0 through every tick in order bounds
    // both the common grid (0 to the largest time) and each phase's own.
    if (!percurso_cabe(d.tempo_s, static_cast<std::uint64_t>(TEMPO_MAXIMO_S)))
        throw Recusa(MotivoRecusa::tempo_longo, "linha do tempo longa demais");
    motivo = MotivoRecusa::sem_figuras;
    const std::int64_t n_figs = std::min<std::int64_t>(max_qtd, static_cast<std::int64_t>(n_cols));
    if (n_figs <= 0) return d;
    if (static_cast<std::uint64_t>(n_figs) > orcamento / static_cast<std::uint64_t>(n_figs))
        throw Recusa(MotivoRecusa::grande_demais, "figuras demais para o tamanho do arquivo");
    // Every grid a chart resamples this record on is no longer than that
    // time line, one point a second: the common grid (0 to the largest
    // time) has one point more, and the per-phase chart's grids (0 to each
    // phase's length, the lengths adding up to at most the time line) one
    // more each, at most one per run of a phase. Its series on them must fit
    // in one chart.
    const auto n_series = static_cast<std::uint64_t>(series_do_registro(n_figs));
    std::uint64_t trechos = 1;
    for (std::size_t i = 1; i < d.fases.size(); ++i) trechos += d.fases[i] != d.fases[i - 1] ? 1 : 0;
    const std::uint64_t por_serie = static_cast<std::uint64_t>(PONTOS_MAXIMOS_GRAFICO) / n_series;
    if (trechos >= por_serie || !percurso_cabe(d.tempo_s, por_serie - trechos))
        throw Recusa(MotivoRecusa::pontos_demais, "pontos demais para um grafico");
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
                // One test a value: the sign only matters once the sum overflows.
                if (__builtin_add_overflow(soma, v, &soma)) [[unlikely]]
                    soma = v > 0 ? maximo : minimo;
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
        // The text is checked as UTF-8 once read: the quick row loop checks
        // the rows it reads as it goes, the rest is checked here after.
        // Whatever else the reading found, a text that is not UTF-8 is refused as such.
        std::string_view texto = texto_dos_bytes(bytes, caminho, aberto, false);
        // The session program writes the whole file at the session's end,
        // every line with its end (CR LF): a text whose last line has no line
        // feed was cut where it stops, whatever section that line is in and
        // whatever columns are read (and so was one that stops inside a
        // quoted text: montar says so).
        bool cortado = !texto.empty() && texto.back() != '\n';
        if (cortado) texto = sem_caractere_cortado(texto);
        Trechos vistos;
        const auto recusar_se_nao_utf8 = [&] {
            if (!resto_em_utf8(texto, vistos)) throw Recusa(MotivoRecusa::nao_utf8, "texto nao UTF-8");
        };
        DadosParticipante d;
        try {
            d = montar(texto, caminho, r.motivo, cortado, atalho, vistos);
        } catch (...) {
            recusar_se_nao_utf8();
            throw;
        }
        recusar_se_nao_utf8();
        if (r.motivo == MotivoRecusa::nenhum) {
            r.dados = std::move(d);
            r.incompleto = cortado;
        }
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

std::size_t _linhas_rapidas_da_ultima_leitura() { return linhas_rapidas_lidas; }

std::string _limpar_nome_figura(std::string_view nome)
{
    std::string s(nome);
    if (const auto p = s.find("Cliques_"); p != std::string::npos) s.erase(p, 8);
    std::string baixo = s;
    for (auto& ch : baixo)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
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

std::optional<DadosParticipante> parse_csv(const std::filesystem::path& caminho) { return ler_csv(caminho).dados; }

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
