#include "sessao/pre_carga.h"

#include <thread>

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
// The helper serves the whole session: the picture ratio read when the
// screen opens, every batch and the pictures asked for on the spot, so it
// starts once. A helper that failed is replaced at the next batch, whose
// pictures then get a new chance to be decoded outside the program; one
// that went silent is not (another would most likely hang the same way, and
// each would cost the screen the silence limit again).
PreCarga::~PreCarga() {
    ajudante_.reset();  // the helper ends here, or with the last worker still on a batch
    if (decodificou_) base::devolver_memoria_livre(esvaziar_cache_vips);
}

namespace {
template <typename F>
auto com_ajudante(PreCarga::Ajudante& c, F&& f) {
    std::lock_guard<std::mutex> trava(c.m);
    if (!c.a) c.a = std::make_unique<AjudanteFiguras>();
    return f(*c.a);
}
}  // namespace

void PreCarga::preparar(const std::vector<std::string>& caminhos, int w, int h) {
    using Pedido = std::pair<std::string, std::promise<std::optional<ImagemRGB>>>;
    auto lote = std::make_shared<std::vector<Pedido>>();
    for (const auto& c : caminhos) {
        const auto chave = std::make_tuple(c, w, h);
        if (pedidos_.count(chave)) continue;
        std::promise<std::optional<ImagemRGB>> p;
        pedidos_.emplace(chave, p.get_future().share());
        lote->emplace_back(c, std::move(p));
    }
    if (lote->empty()) return;
    decodificou_ = true;
    {
        std::lock_guard<std::mutex> trava(ajudante_->m);
        if (ajudante_->a && ajudante_->a->falhou() && !ajudante_->a->calou()) ajudante_->a.reset();
    }
    // The worker owns only its batch and a share of the helper: it may
    // outlive this object (a session left mid-phase).
    std::thread([lote, ajudante = ajudante_, w, h]() {
        for (auto& [caminho, promessa] : *lote) {
            std::optional<ImagemRGB> img;
            try {
                img = com_ajudante(*ajudante, [&](AjudanteFiguras& a) { return a.carregar(caminho, w, h); });
            } catch (...) {
            }
            promessa.set_value(std::move(img));
        }
    }).detach();
}

std::optional<ImagemRGB> PreCarga::tomar(const std::string& caminho, int w, int h) {
    decodificou_ = true;
    auto it = pedidos_.find(std::make_tuple(caminho, w, h));
    if (it == pedidos_.end())
        return com_ajudante(*ajudante_, [&](AjudanteFiguras& a) { return a.carregar(caminho, w, h); });
    const auto futuro = std::move(it->second);
    pedidos_.erase(it);
    const auto& pronta = futuro.get();
    if (!pronta) return std::nullopt;
    return ImagemRGB(*pronta);
}

std::optional<std::pair<int, int>> PreCarga::tamanho(const std::string& caminho) {
    return com_ajudante(*ajudante_, [&](AjudanteFiguras& a) { return a.tamanho(caminho); });
}

}  // namespace veltramond::sessao
