// The quick row loop's body, included once per processor build by
// linhas_rapidas.cpp inside a namespace of its own, after that build's
// `marcas_aqui` (the marks of 64 bytes, or of the text's last bytes),
// `outras_aqui` (only the line ends and quotes of them), `altos_aqui` (the
// bytes of them that are not ASCII) and `contar_bits`
// (set bits of a word), `digitos_32` (which of 32 bytes are digits, and
// their values) and `numeros_do_bloco` (the numbers of a program-layout
// row's first cells at once, where NUMEROS_DE_UMA_VEZ says the build has
// it), and BLOCOS_A_PARTE (see fins_por_blocos). No include guard: it is
// meant to be included more than once.

// The cell ends of a row (see ler_linhas_com) whose cells read do not all
// end within its first 64 bytes, or that has fewer: block by block, the
// ends of each written four at a time into the list's slack (the top bit
// keeps the count of zeros defined once a block's commas are spent), and
// its bytes checked as UTF-8 as the loop does. The row's end mark, from its
// start, or SEM_FIM when the row is the general path's (no line end, or
// short of the last column read). Within the loop, or a call of its own
// where the build says BLOCOS_A_PARTE (measured: the plain build's usual
// rows then keep their values in registers; the AVX2 build's lose more to
// the call than they gain).
constexpr std::size_t SEM_FIM = ~std::size_t{0};
[[gnu::always_inline]] inline std::size_t fins_por_blocos(const char* q, std::size_t resto, std::size_t total,
                                                          MarcasDaLinha m, std::uint32_t* fins, bool& utf8_bom,
                                                          std::size_t& depois_da_sequencia)
{
    constexpr std::uint64_t ALTO = std::uint64_t{1} << 63;
    constexpr std::size_t LIMITE = LinhasCsv::LIMITE_CELULA;
    const auto ver_utf8 = [&](std::size_t b, std::uint64_t altos) {
        if (altos != 0)
            utf8_bom = utf8_bom && (so_um_de_tres(q, b, altos, depois_da_sequencia) ||
                                    sequencias_da_linha(q, resto, b, altos, depois_da_sequencia));
    };
    std::size_t fim = 0;
    std::size_t i = 0;
    std::size_t b = 0;
    MarcasDaLinha mb = m;
    bool achou = false;
    for (;;) {
        std::uint64_t w = mb.outras != 0 ? mb.virgulas & ((mb.outras & (0 - mb.outras)) - 1) : mb.virgulas;
        if (i < total) {
            const std::size_t quantas = contar_bits(w);
            std::uint32_t* saida = fins + i + 1;
            for (std::size_t j = 0; j < quantas; j += 4, saida += 4) {
                saida[0] = static_cast<std::uint32_t>(b + static_cast<std::size_t>(zeros_a_direita(w | ALTO)));
                w &= w - 1;
                saida[1] = static_cast<std::uint32_t>(b + static_cast<std::size_t>(zeros_a_direita(w | ALTO)));
                w &= w - 1;
                saida[2] = static_cast<std::uint32_t>(b + static_cast<std::size_t>(zeros_a_direita(w | ALTO)));
                w &= w - 1;
                saida[3] = static_cast<std::uint32_t>(b + static_cast<std::size_t>(zeros_a_direita(w | ALTO)));
                w &= w - 1;
            }
            i = std::min(i + quantas, total);
        }
        if (mb.outras != 0) {
            fim = b + static_cast<std::size_t>(zeros_a_direita(mb.outras));
            ver_utf8(b, mb.altos & ((mb.outras & (0 - mb.outras)) - 1));
            achou = true;
            break;
        }
        ver_utf8(b, mb.altos);
        b += 64;
        if (b >= resto || b > LIMITE) break;
        mb = marcas_aqui(q + b, resto - b);
    }
    if (!achou || i + 1 < total) return SEM_FIM;
    if (i < total) fins[total] = static_cast<std::uint32_t>(fim);
    return fim;
}

[[gnu::noinline]] std::size_t fins_por_blocos_a_parte(const char* q, std::size_t resto, std::size_t total,
                                                      MarcasDaLinha m, std::uint32_t* fins, bool& utf8_bom,
                                                      std::size_t& depois_da_sequencia)
{
    return fins_por_blocos(q, resto, total, m, fins, utf8_bom, depois_da_sequencia);
}

// The rows from `pos` on into `lote`, as LinhasRapidas::ler says, with the
// columns where `col` has them (DisposicaoLida or DisposicaoDoPrograma).
template <class Disposicao>
[[gnu::always_inline]] inline void ler_linhas_com(LinhasRapidas::Estado& e, std::size_t& pos_lote, LoteDados& lote,
                                                  const Disposicao col)
{
    // Locals only, and cell ends of a type no value stored aliases: each
    // store into the batch would otherwise make the compiler read them again.
    const char* const p = e.p;
    const std::size_t n = e.n;
    std::uint32_t* const fins = e.fins.data();
    const std::size_t total = col.total;
    // The batch's rows: known when built for the program's layout, so the
    // click columns sit at fixed distances and take no register each.
    const std::size_t capacidade = col.capacidade;
    std::int64_t* const o_tempo = lote.tempo;
    std::int64_t* const o_fase = lote.fase;
    std::int64_t* const o_qtd = lote.qtd.get();
    std::optional<std::int64_t>* const o_lag = lote.lag;
    std::optional<std::int64_t>* const o_pontos = lote.pontos;
    std::optional<double>* const o_u = lote.u;
    LoteDados::Ref* const o_refs = lote.refs.get();
    std::size_t n_refs = lote.n_refs;
    std::int64_t* const o_cliques = lote.cliques.get();
    const std::size_t limite = lote.limite;
    std::size_t r = lote.n;
    std::size_t pos = pos_lote;
    constexpr std::uint64_t ALTO = std::uint64_t{1} << 63;
    constexpr std::size_t LIMITE = LinhasCsv::LIMITE_CELULA;

    // Each row on its own: its marks from its first byte. Where each cell
    // read ends (its comma, or the row's end for the last) goes to fins[1]
    // on, as offsets from the row's start; fins[0] is the place before the
    // row, so that cell k runs from fins[k] + 1 to fins[k + 1].
    fins[0] = ~std::uint32_t{0};
    // The reinforcement text kept last, and its phase: a session repeats it
    // on every row of a phase, and a row that repeats it adds nothing to the
    // list. It is compared as the eight bytes from its start (the text and
    // what follows it), and only when it has no more than those. A text
    // shorter than eight is followed by the comma or line end that ends its
    // cell, which no text read here holds: equal words are equal texts. A
    // text that only differs after its end is kept once more, which changes
    // nothing. No word starts with a 0 byte (the text starts with no blank):
    // 0 is none to compare with.
    std::int64_t fase_ref = 0;
    std::uint64_t palavra_ref = 0;
    for (; r < limite; ++r) {
        if (pos >= n) break;
        const char* const q = p + pos;
        const std::size_t resto = n - pos;
        const MarcasDaLinha m = marcas_aqui(q, resto);
        // The row's bytes before its line end must be UTF-8 text: the reader
        // checks the rest of the file apart, but not the rows read here. A
        // row with a bad sequence is the general path's.
        bool utf8_bom = true;
        std::size_t depois_da_sequencia = 0;
        const auto ver_utf8 = [&](std::size_t b, std::uint64_t altos) {
            if (altos != 0)
                utf8_bom = utf8_bom && (so_um_de_tres(q, b, altos, depois_da_sequencia) ||
                                        sequencias_da_linha(q, resto, b, altos, depois_da_sequencia));
        };
        // The commas before the first line end or quote.
        std::uint64_t v = m.outras != 0 ? m.virgulas & ((m.outras & (0 - m.outras)) - 1) : m.virgulas;
        std::size_t fim = 0;  // the row's end mark, from its start
        const bool no_primeiro_bloco = contar_bits(v) >= total;
        if (no_primeiro_bloco) [[likely]] {
            // Every cell read within the first 64 bytes, as in a session's
            // rows: as many ends taken every row, a loop whose end is never
            // guessed wrong.
            if constexpr (Disposicao::fixa) {
                // As many as the layout has, laid out whole.
                [&]<std::size_t... K>(std::index_sequence<K...>)
                {
                    ((fins[K + 1] = static_cast<std::uint32_t>(zeros_a_direita(v)), v &= v - 1), ...);
                }
                (std::make_index_sequence<Disposicao::total>{});
            } else {
                // Four at a time, those past the last into the list's slack;
                // the top bit keeps the count of zeros defined once v is spent.
                for (std::size_t k = 1; k <= total; k += 4) {
                    fins[k] = static_cast<std::uint32_t>(zeros_a_direita(v | ALTO));
                    v &= v - 1;
                    fins[k + 1] = static_cast<std::uint32_t>(zeros_a_direita(v | ALTO));
                    v &= v - 1;
                    fins[k + 2] = static_cast<std::uint32_t>(zeros_a_direita(v | ALTO));
                    v &= v - 1;
                    fins[k + 3] = static_cast<std::uint32_t>(zeros_a_direita(v | ALTO));
                    v &= v - 1;
                }
            }
            std::uint64_t o = m.outras;
            std::uint64_t altos = m.altos;
            std::size_t b = 0;
            while (o == 0) {
                ver_utf8(b, altos);  // a block wholly within the row
                b += 64;
                if (b >= resto || b > LIMITE) break;
                const FimEAltos f = outras_aqui(q + b, resto - b);
                o = f.outras;
                altos = f.altos;
            }
            if (o == 0) break;  // no line end: a last row, maybe cut short
            fim = b + static_cast<std::size_t>(zeros_a_direita(o));
            ver_utf8(b, altos & ((o & (0 - o)) - 1));  // the bytes before the line end
        } else {
            // Cells further in, or fewer than the columns read (SEM_FIM,
            // past LIMITE, when the row is the general path's).
            if constexpr (BLOCOS_A_PARTE)
                fim = fins_por_blocos_a_parte(q, resto, total, m, fins, utf8_bom, depois_da_sequencia);
            else
                fim = fins_por_blocos(q, resto, total, m, fins, utf8_bom, depois_da_sequencia);
        }
        // A row too long for a cell, or whose first mark is a quote or a lone CR, is the general path's.
        if (fim > LIMITE) break;
        // CR LF, as the session program ends its rows, compared at once.
        std::uint16_t dois = 0;
        std::uint16_t cr_lf;
        std::memcpy(&cr_lf, "\r\n", 2);
        if (fim + 1 < resto) std::memcpy(&dois, q + fim, 2);
        std::size_t proxima = 0;
        if (dois == cr_lf)
            proxima = pos + fim + 2;
        else if (q[fim] == '\n')
            proxima = pos + fim + 1;
        else
            break;

        // Where cell k starts; the first at the row's start, known without
        // reading fins[0] back (a store into the batch may have changed it,
        // as far as the compiler can tell).
        const auto inicio = [fins](std::size_t k) {
            return k == 0 ? std::uint32_t{0} : static_cast<std::uint32_t>(fins[k] + 1);
        };
        const auto de = [q, inicio](std::size_t k) { return q + inicio(k); };
        const auto tam = [fins, inicio](std::size_t k) { return static_cast<std::size_t>(fins[k + 1] - inicio(k)); };
        const auto vazia = [fins, inicio](std::size_t k) { return fins[k + 1] == inicio(k); };
        const auto numero = [&](std::size_t k, std::int64_t& x) { return digitos_em(de(k), tam(k), x); };
        std::int64_t tempo = 0;
        std::int64_t fase = 0;
        std::int64_t qtd = static_cast<std::int64_t>(col.n_cliques);
        std::int64_t lag = 0;
        std::int64_t pontos = 0;
        double u = 0.0;
        std::string_view ref;
        std::uint64_t palavra = 0;  // 0: the text is not compared
        bool tem_pontos = false;
        // The program's layout, in a build that reads several cells at once:
        // the numbers of the first sixteen cells, click counts included, in
        // one go; the rest, or every cell of a row that reading refuses, one
        // cell at a time.
        bool de_uma_vez = false;
        if constexpr (Disposicao::fixa && NUMEROS_DE_UMA_VEZ)
            de_uma_vez = pos >= 4 && numeros_do_bloco(q, fins, o_cliques + r, tempo, fase, qtd, pontos, tem_pontos);
        if (!de_uma_vez) {
            if (vazia(0) || vazia(col.fase) || !numero(0, tempo) || !numero(col.fase, fase)) break;
            if (col.qtd != NENHUMA && !vazia(col.qtd) && !numero(col.qtd, qtd)) break;
            tem_pontos = !vazia(col.pontos);
            if (tem_pontos && !numero(col.pontos, pontos)) break;
        }
        const bool tem_lag = col.lag != NENHUMA && !vazia(col.lag);
        if (tem_lag && !numero(col.lag, lag)) break;
        const bool tem_u = col.u != NENHUMA && !vazia(col.u);
        if (tem_u && !u_curto(de(col.u), tam(col.u), inicio(col.u) + 8 <= resto, u) &&
            !decimal_curto(std::string_view(de(col.u), tam(col.u)), u)) {
            std::int64_t inteiro = 0;
            if (!numero(col.u, inteiro)) break;
            u = static_cast<double>(inteiro);
        }
        if (col.ref != NENHUMA && !vazia(col.ref)) {
            ref = std::string_view(de(col.ref), tam(col.ref));
            if (static_cast<unsigned char>(ref.front()) <= ' ' || static_cast<unsigned char>(ref.back()) <= ' ') break;
            if (ref.size() <= 8 && inicio(col.ref) + 8 <= resto) std::memcpy(&palavra, ref.data(), 8);
        }
        // The click cells last: on a bad one the row is left with only its
        // click slots written, which the general path writes again.
        // Each cell starts one past where the one before ended.
        const std::uint32_t* fim_clique = fins + col.fase + 1;
        std::int64_t* cliques = o_cliques + r;
        const std::size_t n_cliques = col.n_cliques;
        bool cliques_lidos = de_uma_vez;
        if (!cliques_lidos && no_primeiro_bloco && n_cliques >= 1 && n_cliques <= 16 && fim_clique[0] + 33 <= resto) {
            // All of one byte, as in a file of counts per second: the commas
            // every other byte from the one before the first, the bytes
            // between them digits, checked and read 32 at a time.
            const std::size_t a = fim_clique[0];
            const std::uint64_t alternados = ((std::uint64_t{1} << (2 * n_cliques + 2)) - 1) / 3;  // bits 0, 2, .., 2n
            if (((m.virgulas >> a) & ((std::uint64_t{2} << (2 * n_cliques)) - 1)) == alternados) {
                unsigned char valores[32];
                const std::uint64_t nos_digitos = alternados >> 2;  // bits 0, 2, .., 2n - 2
                if ((digitos_32(q + a + 1, valores) & nos_digitos) == nos_digitos) {
                    if constexpr (Disposicao::fixa) {
                        [&]<std::size_t... K>(std::index_sequence<K...>)
                        {
                            ((cliques[K * capacidade] = valores[2 * K]), ...);
                        }
                        (std::make_index_sequence<Disposicao::n_cliques>{});
                    } else {
                        for (std::size_t k = 0; k < n_cliques; ++k) cliques[k * capacidade] = valores[2 * k];
                    }
                    cliques_lidos = true;
                }
            }
        }
        if constexpr (Disposicao::fixa) {
            if (!cliques_lidos) {
                const bool todos = [&]<std::size_t... K>(std::index_sequence<K...>)
                {
                    return (digitos_em(de(col.fase + 1 + K), tam(col.fase + 1 + K), cliques[K * capacidade]) & ...);
                }
                (std::make_index_sequence<Disposicao::n_cliques>{});
                if (!todos) break;
            }
        } else if (!cliques_lidos) {
            const char* celula = q + static_cast<std::uint32_t>(fim_clique[0] + 1);
            std::size_t k = 0;
            for (; k < n_cliques; ++k, cliques += capacidade) {
                const char* const depois = q + fim_clique[k + 1];
                if (!digitos_em(celula, static_cast<std::size_t>(depois - celula), *cliques)) break;
                celula = depois + 1;
            }
            if (k < n_cliques) break;
        }
        if (!utf8_bom) break;
        o_tempo[r] = tempo;
        o_fase[r] = fase;
        o_qtd[r] = qtd;
        o_lag[r] = tem_lag ? std::optional<std::int64_t>(lag) : std::nullopt;
        o_pontos[r] = tem_pontos ? std::optional<std::int64_t>(pontos) : std::nullopt;
        o_u[r] = tem_u ? std::optional<double>(u) : std::nullopt;
        if (!ref.empty()) {
            const bool repetida = palavra != 0 &&
                                  ((palavra ^ palavra_ref) | static_cast<std::uint64_t>(fase ^ fase_ref)) == 0;
            if (!repetida) {
                o_refs[n_refs++] = {fase, ref};
                fase_ref = fase;
                palavra_ref = palavra;
            }
        }
        pos = proxima;
    }
    lote.n = r;
    lote.n_refs = n_refs;
    pos_lote = pos;
}

void ler_linhas_rapidas(LinhasRapidas::Estado& e, std::size_t& pos_lote, LoteDados& lote)
{
    const ColunasDados& c = e.col;
    ler_linhas_com(e, pos_lote, lote,
                   DisposicaoLida{c.fase, c.pontos, c.qtd, c.lag, c.u, c.ref, c.n_cliques, e.fins.size() - 1 - 64,
                                  lote.capacidade});
}

void ler_linhas_do_programa(LinhasRapidas::Estado& e, std::size_t& pos_lote, LoteDados& lote)
{
    if (lote.capacidade == DisposicaoDoPrograma::capacidade) [[likely]]
        ler_linhas_com(e, pos_lote, lote, DisposicaoDoPrograma{});
    else
        ler_linhas_rapidas(e, pos_lote, lote);
}
