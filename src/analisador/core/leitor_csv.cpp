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

    // Data rows up to the first blank row or a row that does not start with a number.
    while (linhas.proxima()) {
        const auto& c = linhas.celulas();
        if (c.empty() || aparar(c[0]).empty())
            break;
        if (!numero_da_celula(c[0]))
            break;

        const auto cel = [&c](std::optional<std::size_t> col) -> const std::string_view* {
            return col && *col < c.size() ? &c[*col] : nullptr;
        };
        const auto* ct = cel(col_tempo);
        const auto* cf = cel(col_fase);
        if (!ct || !cf)
            continue;
        const auto tempo = inteiro_da_celula(*ct);
        const auto fase = inteiro_da_celula(*cf);
        if (!tempo || !fase)
            continue;
        bool descartar = false;
        for (std::size_t k = 0; k < n_cols; ++k) {
            const auto* cc = cel(cols_cliques[k]);
            if (cc && !cc->empty()) {
                const auto v = inteiro_da_celula(*cc);
                if (!v) {
                    descartar = true;
                    break;
                }
                valores[k] = *v;
            } else {
                valores[k] = 0;
            }
        }
        if (descartar)
            continue;
        std::int64_t qtd = static_cast<std::int64_t>(n_cols);
        if (const auto* cq = cel(col_qtd); cq && !cq->empty()) {
            const auto v = inteiro_da_celula(*cq);
            if (!v)
                continue;
            qtd = *v;
        }
        std::optional<std::int64_t> lag;
        if (const auto* cl = cel(col_lag); cl && !aparar(*cl).empty())
            lag = inteiro_da_celula(*cl);
        std::optional<double> u;
        if (const auto* cu = cel(col_u); cu && !aparar(*cu).empty())
            u = numero_da_celula(*cu);
        std::optional<std::int64_t> pontos;
        if (const auto* cp = cel(col_pontos); cp && !aparar(*cp).empty()) {
            // Points only feed the rate chart: a bad cell never costs the file.
            try {
                pontos = inteiro_da_celula(*cp);
            } catch (const ErroCsv&) {
            }
        }
        if (const auto* cr = cel(col_ref); cr && !aparar(*cr).empty()) {
            // Every row of a phase usually repeats the same text: store it only when it changes.
            const auto texto = aparar(*cr);
            auto& atual = d.ref_condicionado[*fase];
            if (atual != texto)
                atual.assign(texto);
        }

        if (n_cols > 0 && d.tempo_s.size() + 1 > orcamento / n_cols)
            throw ErroCsv("mais cliques do que o arquivo contem");
        d.tempo_s.push_back(*tempo);
        d.fases.push_back(*fase);
        d.lag_apresentado.push_back(lag);
        d.u_imprevisibilidade.push_back(u);
        d.pontos.push_back(pontos);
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
