#include "sessao/pre_carga.h"

#include <memory>
#include <thread>
#include <utility>

#include "base/memoria_livre.h"

namespace veltramond::telas::execucao {

// libvips' operation cache keeps every file the session decoded, with the
// scaled copies and the decoders' state (~0.8 MB for nine small pictures),
// until a hundred later operations push them out: once the session's pictures
// are no longer needed the cache is emptied. The decoding runs on libvips'
// worker threads, each with a glibc arena of its own, and what they and the
// session freed (~2 MB after a short session) then goes back to the system.
PreCarga::~PreCarga() {
    if (decodificou_) base::devolver_memoria_livre(esvaziar_cache_vips);
}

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
    // The worker owns only its batch: it may outlive this object (a session left mid-phase).
    std::thread([lote, w, h]() {
        for (auto& [caminho, promessa] : *lote) {
            std::optional<ImagemRGB> img;
            try {
                img = carregar_redimensionada(caminho, w, h);
            } catch (...) {
            }
            promessa.set_value(std::move(img));
        }
    }).detach();
}

std::optional<ImagemRGB> PreCarga::tomar(const std::string& caminho, int w, int h) {
    decodificou_ = true;
    auto it = pedidos_.find(std::make_tuple(caminho, w, h));
    if (it == pedidos_.end()) return carregar_redimensionada(caminho, w, h);
    const auto futuro = std::move(it->second);
    pedidos_.erase(it);
    const auto& pronta = futuro.get();
    if (!pronta) return std::nullopt;
    return ImagemRGB(*pronta);
}

}  // namespace veltramond::telas::execucao
