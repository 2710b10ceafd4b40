#pragma once
// Pictures of the session decoded and scaled on a worker thread before they
// are shown, so that the interface thread only wraps them and never waits on
// the decoding. The decoding itself runs in the picture helper
// (sessao/figuras_ajudante.h): one process for the session, started by the
// first request.

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/threads_contadas.h"
#include "sessao/figura.h"
#include "sessao/figuras_ajudante.h"

namespace veltramond::sessao {

class PreCarga {
public:
    PreCarga() = default;
    PreCarga(const PreCarga&) = delete;
    PreCarga& operator=(const PreCarga&) = delete;
    // Hands what the decoding freed back to the system (see the .cpp).
    // `pronto` of a batch still at work is not called from here on.
    ~PreCarga();

    // Starts decoding, in order on one worker, the pictures not already asked
    // for at this size. `pronto` runs on that worker once every picture of
    // this call is answered or given up (at once, on this thread, when there
    // was nothing left to ask for). The call's pictures share one helper
    // time limit: when they all hold the helper, they are given up together.
    void preparar(const std::vector<std::string>& caminhos, int w, int h, std::function<void()> pronto = {});
    // A copy of the picture at w x h when the worker has it; the picture is
    // kept for the later phases that show it again. Never waits: one still
    // on the worker stays there for a later call, and one never asked for is
    // asked for now; both give none for this call.
    std::optional<ImagemRGB> tomar(const std::string& caminho, int w, int h);
    // The size of a picture file (as tamanho_imagem), read now through the
    // helper: it waits on the helper, so it is not for the interface thread.
    std::optional<std::pair<int, int>> tamanho(const std::string& caminho);
    std::size_t pedidos() const { return _pedidos.size(); }
    // Files the helper gave up on (alive, but still on one at its time
    // limit): none of them is asked for again while this object lives.
    std::size_t abandonadas() const;
    // Batches whose worker is still at work.
    int em_curso() const { return _em_curso->vivas(); }

    // The session's one helper, shared by this object and its workers, one
    // batch (or size request) at a time; it ends with the last of them.
    struct Ajudante {
        std::mutex m;
        std::unique_ptr<AjudanteFiguras> a;
        // Its own lock: asking for them never waits for a request in flight.
        mutable std::mutex m_abandonadas;
        std::set<std::string> abandonadas;
    };

private:
    std::map<std::tuple<std::string, int, int>, std::shared_future<std::optional<ImagemRGB>>> _pedidos;
    std::shared_ptr<Ajudante> _ajudante = std::make_shared<Ajudante>();
    // Shared with the workers, which may outlive this object.
    std::shared_ptr<base::ThreadsContadas> _em_curso = std::make_shared<base::ThreadsContadas>();
    // Guards `Dono::vivo` apart from the helper's lock, so that a `pronto`
    // never waits for a request in flight.
    struct Dono {
        std::mutex m;
        bool vivo = true;
    };
    std::shared_ptr<Dono> _dono = std::make_shared<Dono>();
    bool _decodificou = false;
};

}  // namespace veltramond::sessao
