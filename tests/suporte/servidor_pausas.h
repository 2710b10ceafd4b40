#pragma once
// A local server, for tests of time-outs, that answers GET and POST on any
// path with a 200 whose body goes out in pieces: it waits `pausas_ms[0]`
// before the first piece, then `pausas_ms[i]` before piece i. Every wait is
// cut short when the server stops, so no test waits past its own end.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "suporte/servidor_http_falso.h"

namespace vt_teste {

class ServidorPausas {
public:
    ServidorPausas(std::vector<std::string> pedacos, std::vector<int> pausas_ms)
        : pedacos_(std::move(pedacos)), pausas_(std::move(pausas_ms))
    {
        auto atender = [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& s) {
                for (std::size_t i = 0; i < pedacos_.size(); ++i) {
                    const int p = i < pausas_.size() ? pausas_[i] : 0;
                    std::unique_lock t(m_);
                    if (cv_.wait_for(t, std::chrono::milliseconds(p), [this] { return parar_; })) return false;
                    t.unlock();
                    if (!s.write(pedacos_[i].data(), pedacos_[i].size())) return false;
                }
                s.done();
                return true;
            });
        };
        srv_.Get(".*", atender);
        srv_.Post(".*", atender);
        escuta_.emplace(srv_, 0, "servidor de pausas");
    }
    ~ServidorPausas()
    {
        {
            std::lock_guard t(m_);
            parar_ = true;
        }
        cv_.notify_all();
        escuta_->parar();
    }
    ServidorPausas(const ServidorPausas&) = delete;
    ServidorPausas& operator=(const ServidorPausas&) = delete;

    std::string url() const { return escuta_->url(); }

private:
    std::vector<std::string> pedacos_;
    std::vector<int> pausas_;
    httplib::Server srv_;
    std::optional<EscutaLocal> escuta_;
    std::mutex m_;
    std::condition_variable cv_;
    bool parar_ = false;
};

}  // namespace vt_teste
