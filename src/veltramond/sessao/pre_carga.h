#pragma once
// Pictures of the next phase decoded and scaled on a worker thread before the
// phase starts, so that the phase start on the interface thread only wraps them.
// The decoding itself runs in the picture helper (sessao/figuras_ajudante.h).

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sessao/figura.h"
#include "sessao/figuras_ajudante.h"

namespace veltramond::telas::execucao {

class PreCarga {
public:
    PreCarga() = default;
    PreCarga(const PreCarga&) = delete;
    PreCarga& operator=(const PreCarga&) = delete;
    // Ends the helper it holds and hands what the decoding freed back to the system (see the .cpp).
    ~PreCarga();

    // Starts decoding, in order on one worker, the pictures not already asked for at this size.
    void preparar(const std::vector<std::string>& caminhos, int w, int h);
    // The picture at w x h: the prepared one (waiting for the worker if it is
    // still on it, and handed over once), or one decoded now when it was not asked for.
    std::optional<ImagemRGB> tomar(const std::string& caminho, int w, int h);
    // The size of a picture file (as tamanho_imagem), read now.
    std::optional<std::pair<int, int>> tamanho(const std::string& caminho);
    std::size_t pedidos() const { return pedidos_.size(); }

private:
    AjudanteFiguras& ajudante();

    std::map<std::tuple<std::string, int, int>, std::shared_future<std::optional<ImagemRGB>>> pedidos_;
    // The helper started on this thread by tamanho() or tomar(); the next batch takes it over.
    std::unique_ptr<AjudanteFiguras> ajudante_;
    bool decodificou_ = false;
};

}  // namespace veltramond::telas::execucao
