#include "sessao/pre_carga.h"

#include <algorithm>
#include <chrono>

#include "base/memoria_livre.h"

namespace veltramond::sessao {

// The pictures are decoded in the helper, so libvips stays out of the
// program. Where the helper failed they were decoded here, and libvips'
// operation cache then keeps every file decoded, with the scaled copies and
// the decoders' state (~0.8 MB for nine small pictures), until a hundred
// later operations push them out: it is emptied once the session's pictures
// are no longer needed (nothing happens when libvips never started). What
// the workers and the session freed (the pixel buffers, each worker's glibc
// arena) then goes back to the system.
//
// The helper serves the whole session, every batch and the pictures asked
// for on the spot, so it starts once. A helper that failed is replaced at the next batch, whose
// pictures then get a new chance to be decoded outside the program; one
// that went silent is not (another would most likely hang the same way, and
// each would cost the screen the silence limit again).
PreCarga::~PreCarga()
{
    {
        std::lock_guard<std::mutex> trava(_dono->m);
        _dono->vivo = false;
    }
    _ajudante.reset();  // the helper ends here, or with the last worker still on a batch
    if (_decodificou) base::devolver_memoria_livre(esvaziar_cache_vips);
}

namespace {
// One request to the session's helper; the caller holds its lock (c.m). A
// file it gave up on once is not asked again: it would hold the helper (and
// whoever waits on it) for the whole limit each time.
template <typename R, typename F>
std::optional<R> com_ajudante(PreCarga::Ajudante& c, const std::string& caminho, F&& f)
{
    const auto largada = [&c, &caminho]() {
        std::lock_guard<std::mutex> trava_a(c.m_abandonadas);
        return c.abandonadas.count(caminho) > 0;
    };
    if (largada()) return std::nullopt;
    if (!c.a) c.a = std::make_unique<AjudanteFiguras>();
    const int antes = c.a->abandonadas();
    auto r = f(*c.a);
    if (c.a->abandonadas() != antes) {
        std::lock_guard<std::mutex> trava_a(c.m_abandonadas);
        c.abandonadas.insert(caminho);
    }
    return r;
}
}  // namespace

void PreCarga::preparar(const std::vector<std::string>& caminhos, int w, int h, std::function<void()> pronto)
{
    using Pedido = std::pair<std::string, std::promise<std::optional<ImagemRGB>>>;
    auto lote = std::make_shared<std::vector<Pedido>>();
    // Those an earlier call asked for: `pronto` waits for them as well.
    std::vector<std::shared_future<std::optional<ImagemRGB>>> de_antes;
    for (const auto& c : caminhos) {
        const auto chave = std::make_tuple(c, w, h);
        if (const auto it = _pedidos.find(chave); it != _pedidos.end()) {
            if (pronto) de_antes.push_back(it->second);
            continue;
        }
        std::promise<std::optional<ImagemRGB>> p;
        _pedidos.emplace(chave, p.get_future().share());
        lote->emplace_back(c, std::move(p));
    }
    const auto respondida = [](const auto& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    if (lote->empty() && std::all_of(de_antes.begin(), de_antes.end(), respondida)) {
        if (pronto) pronto();
        return;
    }
    _decodificou = _decodificou || !lote->empty();
    // The worker owns only its batch and shares of the helper and of the
    // count (kept until its end is counted): it may outlive this object (a
    // session left mid-phase).
    _em_curso->iniciar([lote, de_antes = std::move(de_antes), ajudante = _ajudante, dono = _dono, contagem = _em_curso,
                        pronto = std::move(pronto), w, h]() {
        if (!lote->empty()) {
            // The batch has the helper from its first picture to its last,
            // with no other batch's request in between: what a hang costs it
            // (the pictures after the one that hung, given up with it) is
            // settled before any other batch asks for them, at its own size,
            // so a picture given up is missing at every size, whichever
            // batch came first and however the workers were scheduled.
            std::lock_guard<std::mutex> trava(ajudante->m);
            // A helper that failed is replaced at each batch (one that went silent is not).
            if (ajudante->a && ajudante->a->falhou() && !ajudante->a->calou()) ajudante->a.reset();
            // One limit for the batch, from its first request that reaches the
            // helper (another batch may hold it until then): pictures that all
            // hold the helper are given up together, after that one limit.
            std::optional<std::chrono::steady_clock::time_point> prazo;
            for (auto& [caminho, promessa] : *lote) {
                std::optional<ImagemRGB> img;
                try {
                    img = com_ajudante<ImagemRGB>(*ajudante, caminho, [&](AjudanteFiguras& a) {
                        if (!prazo) prazo = ajudante_figuras::prazo_do_conjunto();
                        return a.carregar(caminho, w, h, *prazo);
                    });
                } catch (...) {
                }
                promessa.set_value(std::move(img));
            }
        }
        if (pronto) {
            for (const auto& f : de_antes) f.wait();
            std::lock_guard<std::mutex> trava(dono->m);
            if (dono->vivo) pronto();
        }
    });
}

std::optional<ImagemRGB> PreCarga::tomar(const std::string& caminho, int w, int h)
{
    auto it = _pedidos.find(std::make_tuple(caminho, w, h));
    if (it == _pedidos.end()) {
        preparar({caminho}, w, h);
        return std::nullopt;
    }
    if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    const auto& pronta = it->second.get();
    if (!pronta) return std::nullopt;
    return ImagemRGB(*pronta);
}

std::optional<std::pair<int, int>> PreCarga::tamanho(const std::string& caminho)
{
    _decodificou = true;
    std::lock_guard<std::mutex> trava(_ajudante->m);
    return com_ajudante<std::pair<int, int>>(*_ajudante, caminho,
                                             [&](AjudanteFiguras& a) { return a.tamanho(caminho); });
}

std::size_t PreCarga::abandonadas() const
{
    std::lock_guard<std::mutex> trava(_ajudante->m_abandonadas);
    return _ajudante->abandonadas.size();
}

}  // namespace veltramond::sessao
