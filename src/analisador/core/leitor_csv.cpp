#include "core/dados.h"

#include "core/texto_csv.h"
#include "cripto_zk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <unordered_map>

namespace analisador::core {

namespace {

constexpr std::string_view TITULO_DADOS = "exibicao das figuras";

std::string ler_bytes(const std::filesystem::path& caminho)
{
    if (std::filesystem::is_directory(caminho))
        throw std::runtime_error("pasta, nao arquivo");
    std::ifstream f(caminho, std::ios::binary);
    if (!f)
        throw std::runtime_error("arquivo ilegivel");
    f.seekg(0, std::ios::end);
    const auto tam = f.tellg();
    f.seekg(0, std::ios::beg);
    std::string bytes;
    if (tam > 0) {
        bytes.resize(static_cast<std::size_t>(tam));
        f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(f.gcount()));
    } else {
        // Not seekable (a pipe, a special file): read to the end.
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    if (f.bad())
        throw std::runtime_error("erro de leitura");
    return bytes;
}

// Sealed bytes are opened with the study key of the file's own folder; the
// result is checked as UTF-8 and loses one leading byte-order mark.
std::string texto_dos_bytes(std::string bytes, const std::filesystem::path& caminho)
{
    if (cripto_zk::eh_selado(bytes)) {
        auto [priv, msg] = cripto_zk::obter_priv_da_pasta(caminho.parent_path());
        if (msg && !msg->empty())
            throw ArquivoCifradoError(*msg);
        auto aberto = cripto_zk::abrir(bytes, priv.value_or(std::string()));
        if (!aberto)
            throw ArquivoCifradoError(cripto_zk::MSG_CHAVE_INVALIDA);
        bytes = std::move(*aberto);
    }
    if (!utf8_valido(bytes))
        throw std::runtime_error("texto nao UTF-8");
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        bytes.erase(0, 3);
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

template <typename T>
inline void guardar(std::vector<std::optional<T>>& v, bool tem, T valor)
{
    if (tem)
        v.emplace_back(std::in_place, valor);
    else
        v.emplace_back();
}

// Empty or only blanks.
inline bool em_branco(std::string_view s)
{
    if (s.empty())
        return true;
    const char c = s.front();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
        return false;
    return aparar(s).empty();
}

DadosParticipante montar(std::string_view texto, const std::filesystem::path& caminho, bool& ok)
{
    ok = false;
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

    // Header right after the data title.
    if (!linhas.proxima())
        return d;
    const std::vector<std::string> cab(linhas.celulas().begin(), linhas.celulas().end());
    if (cab.empty())
        return d;
    const auto col_tempo = posicao(cab, "Tempo_em_segundos");
    const auto col_fase = posicao(cab, "Fase");
    const auto col_pontos = posicao(cab, "Pontos");
    if (!col_tempo || !col_fase || !col_pontos)
        return d;
    std::vector<std::size_t> cols_cliques;
    for (std::size_t i = *col_fase + 1; i < *col_pontos; ++i)
        cols_cliques.push_back(i);
    const auto col_qtd = posicao(cab, "Quantidade_Figuras");
    const auto col_lag = posicao(cab, "LAG_apresentado");
    const auto col_u = posicao(cab, "U_imprevisibilidade");
    const auto col_ref = posicao(cab, "Reforco_condicionado");

    const std::size_t n_cols = cols_cliques.size();
    std::vector<std::vector<std::int64_t>> series(n_cols);
    // What the record and the charts hold grows with the file, never with
    // the values in it: each stored click count, each second of the time
    // line the charts resample on and each cell of a transition matrix must
    // be backed by at least one byte of the text. A session file holds far
    // more (a row of some thirty cells per second), so only a file made to
    // look like one meets these bounds.
    const std::size_t orcamento = texto.size();
    std::int64_t max_qtd = 0;
    bool algum_qtd = false;
    std::vector<std::int64_t> valores(n_cols);
    std::string* ref_atual = nullptr;
    std::int64_t ref_fase = 0;
    // Absent columns as a position no row reaches.
    constexpr std::size_t NENHUMA = std::numeric_limits<std::size_t>::max();
    const std::size_t i_tempo = *col_tempo;
    const std::size_t i_fase = *col_fase;
    const std::size_t i_pontos = *col_pontos;
    const std::size_t i_qtd = col_qtd.value_or(NENHUMA);
    const std::size_t i_lag = col_lag.value_or(NENHUMA);
    const std::size_t i_u = col_u.value_or(NENHUMA);
    const std::size_t i_ref = col_ref.value_or(NENHUMA);

    // Data rows up to the first blank row or a row that does not start with a number.
    while (linhas.proxima()) {
        const auto& c = linhas.celulas();
        if (c.empty() || em_branco(c[0]))
            break;
        if (!eh_numero(c[0]))
            break;

        const auto cel = [&c](std::size_t col) -> const std::string_view* {
            return col < c.size() ? &c[col] : nullptr;
        };
        const auto* ct = cel(i_tempo);
        const auto* cf = cel(i_fase);
        if (!ct || !cf)
            continue;
        std::int64_t tempo = 0;
        std::int64_t fase = 0;
        const bool tem_tempo = inteiro(*ct, tempo);
        const bool tem_fase = inteiro(*cf, fase);
        if (!tem_tempo || !tem_fase)
            continue;
        bool descartar = false;
        for (std::size_t k = 0; k < n_cols; ++k) {
            const auto* cc = cel(cols_cliques[k]);
            if (cc && !cc->empty()) {
                if (!inteiro(*cc, valores[k])) {
                    descartar = true;
                    break;
                }
            } else {
                valores[k] = 0;
            }
        }
        if (descartar)
            continue;
        std::int64_t qtd = static_cast<std::int64_t>(n_cols);
        if (const auto* cq = cel(i_qtd); cq && !cq->empty()) {
            if (!inteiro(*cq, qtd))
                continue;
        }
        // Plain values and flags rather than std::optional until they are
        // stored: copying an optional through memory stalls this loop.
        std::int64_t lag = 0;
        bool tem_lag = false;
        if (const auto* cl = cel(i_lag); cl && !em_branco(*cl))
            tem_lag = inteiro(*cl, lag);
        double u = 0.0;
        bool tem_u = false;
        if (const auto* cu = cel(i_u); cu && !em_branco(*cu)) {
            if (decimal_curto(*cu, u)) {
                tem_u = true;
            } else if (const auto v = numero_da_celula(*cu)) {
                u = *v;
                tem_u = true;
            }
        }
        std::int64_t pontos = 0;
        bool tem_pontos = false;
        if (const auto* cp = cel(i_pontos); cp && !em_branco(*cp)) {
            // Points only feed the rate chart: a bad cell never costs the file.
            try {
                tem_pontos = inteiro(*cp, pontos);
            } catch (const ErroCsv&) {
            }
        }
        if (const auto* cr = cel(i_ref); cr && !em_branco(*cr)) {
            // Every row of a phase usually repeats the same text: store it only when it changes.
            const auto texto = aparar(*cr);
            if (!ref_atual || ref_fase != fase) {
                ref_atual = &d.ref_condicionado[fase];  // map entries stay in place
                ref_fase = fase;
            }
            if (*ref_atual != texto)
                ref_atual->assign(texto);
        }

        if (n_cols > 0 && d.tempo_s.size() + 1 > orcamento / n_cols)
            throw ErroCsv("mais cliques do que o arquivo contem");
        d.tempo_s.push_back(tempo);
        d.fases.push_back(fase);
        guardar(d.lag_apresentado, tem_lag, lag);
        guardar(d.u_imprevisibilidade, tem_u, u);
        guardar(d.pontos, tem_pontos, pontos);
        for (std::size_t k = 0; k < n_cols; ++k)
            series[k].push_back(valores[k]);
        max_qtd = algum_qtd ? std::max(max_qtd, qtd) : qtd;
        algum_qtd = true;
    }
    // The rest of the file must still split cleanly.
    while (linhas.proxima()) {
    }

    if (d.tempo_s.empty())
        return d;
    // The length of the time line from 0 through every tick in order bounds
    // both the common grid (0 to the largest time) and each phase's own.
    std::uint64_t percurso = 0;
    std::int64_t anterior = 0;
    for (const std::int64_t t : d.tempo_s) {
        const std::uint64_t passo = t >= anterior ? static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(anterior)
                                                  : static_cast<std::uint64_t>(anterior) - static_cast<std::uint64_t>(t);
        if (passo > orcamento - percurso)
            throw ErroCsv("tempos alem do que o arquivo contem");
        percurso += passo;
        anterior = t;
    }
    const std::int64_t n_figs = std::min<std::int64_t>(max_qtd, static_cast<std::int64_t>(n_cols));
    if (n_figs <= 0)
        return d;
    if (static_cast<std::uint64_t>(n_figs) > orcamento / static_cast<std::uint64_t>(n_figs))
        throw ErroCsv("figuras demais para o tamanho do arquivo");
    for (std::int64_t k = 0; k < n_figs; ++k) {
        const auto idx = static_cast<std::size_t>(k);
        std::string nome = _limpar_nome_figura(cab[cols_cliques[idx]]);
        auto& serie = series[idx];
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
    ok = true;
    return d;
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
    return texto_dos_bytes(ler_bytes(caminho), caminho);
}

std::optional<DadosParticipante> parse_csv_bytes(std::string bytes, const std::filesystem::path& caminho)
{
    try {
        const std::string texto = texto_dos_bytes(std::move(bytes), caminho);
        bool ok = false;
        DadosParticipante d = montar(texto, caminho, ok);
        if (!ok)
            return std::nullopt;
        return d;
    } catch (const ArquivoCifradoError&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<DadosParticipante> parse_csv(const std::filesystem::path& caminho)
{
    std::string bytes;
    try {
        bytes = ler_bytes(caminho);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return parse_csv_bytes(std::move(bytes), caminho);
}

}  // namespace analisador::core
