#pragma once
// Pictures of the next phase decoded and scaled on a worker thread before the
// phase starts, so that the phase start on the interface thread only wraps them.
// The decoding itself runs in the picture helper (sessao/figuras_ajudante.h):
// one process for the session, started by the first request.

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sessao/figura.h"
#include "sessao/figuras_ajudante.h"

namespace veltramond::sessao {

class PreCarga {
public:
    PreCarga() = default;
    PreCarga(const PreCarga&) = delete;
    PreCarga& operator=(const PreCarga&) = delete;
    // Hands what the decoding freed back to the system (see the .cpp).
    ~PreCarga();

    // Starts decoding, in order on one worker, the pictures not already asked for at this size.
    void preparar(const std::vector<std::string>& caminhos, int w, int h);
    // The picture at w x h: the prepared one (waiting for the worker if it is
    // still on it, and handed over once), or one decoded now when it was not asked for.
    std::optional<ImagemRGB> tomar(const std::string& caminho, int w, int h);
    // The size of a picture file (as tamanho_imagem), read now.
    std::optional<std::pair<int, int>> tamanho(const std::string& caminho);
    std::size_t pedidos() const { return pedidos_.size(); }

    // The session's one helper, shared by this object and its workers, one
    // request at a time; it ends with the last of them.
    struct Ajudante {
        std::mutex m;
        std::unique_ptr<AjudanteFiguras> a;
    };

private:
    std::map<std::tuple<std::string, int, int>, std::shared_future<std::optional<ImagemRGB>>> pedidos_;
    std::shared_ptr<Ajudante> ajudante_ = std::make_shared<Ajudante>();
    bool decodificou_ = false;
};

}  // namespace veltramond::sessao
