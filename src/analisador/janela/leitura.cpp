/*
 * Turns session files into outcomes that carry either a record or the reason there is none, and
 * reads many of them ahead of a caller that takes them in list order. Worker threads claim the
 * next index, read without the lock and store the result in a ring of slots; the calling thread
 * empties the slots in order and runs the callback. One mutex guards the slots, both counters and
 * the end flag, and one condition variable signals every change to them.
 */
#include "janela/leitura.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace analisador::janela {

Lido ler_sessao(const std::string& caminho)
{
    Lido r;
    try {
        core::LeituraCsv l = core::ler_csv(std::filesystem::u8path(caminho));
        r.dados = std::move(l.dados);
        r.motivo = l.motivo;
        r.incompleto = l.incompleto;
    } catch (const core::ArquivoCifradoError& e) {
        // ler_csv threw before anything was assigned, so `dados` is empty and `motivo` is still
        // `nenhum`; only this text marks the file as sealed.
        r.cifrado = e.what();
    } catch (...) {
        // Any other failure counts as an unreadable file.
        r.dados.reset();
        r.motivo = core::MotivoRecusa::ilegivel;
        r.incompleto = false;
    }
    return r;
}

RegistroArquivo registro_de(const std::string& caminho, const Lido& lido)
{
    std::string nome = nome_do_caminho(caminho);
    if (lido.dados) return {std::move(nome), caminho, lido.dados->titulo, lido.dados->participante, lido.dados->data};
    // Without a record the file name also serves as the title, and "?" stands for the participant.
    return {nome, caminho, nome, "?", "", Recusa{lido.motivo, lido.cifrado.has_value()}};
}

unsigned threads_de_leitura() { return static_cast<unsigned>(std::clamp(QThread::idealThreadCount(), 1, 8)); }

void ler_em_ordem(const std::vector<std::string>& caminhos, const Leitor& ler,
                  const std::function<void(std::size_t, Lido&&)>& receber, unsigned threads, std::stop_token parar)
{
    const std::size_t n = caminhos.size();
    if (threads <= 1 || n <= 1) {
        for (std::size_t i = 0; i < n && !parar.stop_requested(); ++i) {
            Lido lido = ler(caminhos[i]);
            // A stop asked while the file was read: nothing more is handed over.
            if (parar.stop_requested()) return;
            receber(i, std::move(lido));
        }
        return;
    }
    // Slot i % janela holds file i between its reading and its hand-over.
    const std::size_t janela = 2 * static_cast<std::size_t>(threads);
    struct Vaga {
        Lido lido;
        bool pronto = false;
    };
    std::vector<Vaga> vagas(janela);
    std::mutex m;
    std::condition_variable_any mudou;
    std::size_t proximo = 0;    // next file to start reading
    std::size_t entregues = 0;  // files handed over
    bool fim = false;

    auto trabalhar = [&] {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock l(m);
                // A reader may start a file only while its slot is free. With 4 threads there are
                // 8 slots: after 3 hand-overs files up to 10 may start, while file 11 would share
                // slot 3 with file 3 + 8 and must wait for file 3 to leave.
                mudou.wait(l, [&] { return fim || proximo >= n || proximo < entregues + janela; });
                if (fim || proximo >= n) return;
                i = proximo++;
            }
            Lido lido = ler(caminhos[i]);
            {
                std::lock_guard l(m);
                vagas[i % janela].lido = std::move(lido);
                vagas[i % janela].pronto = true;
            }
            mudou.notify_all();
        }
    };
    std::vector<std::jthread> trabalhadores;
    // However the hand-over ends, the readers are told to stop before they are joined.
    struct Encerrar {
        std::mutex& m;
        std::condition_variable_any& mudou;
        bool& fim;
        std::vector<std::jthread>& ts;
        // The readers watch `fim`, not the jthread's stop token, so it must be set before clear()
        // joins them. A file already being read is finished first.
        ~Encerrar()
        {
            {
                std::lock_guard l(m);
                fim = true;
            }
            mudou.notify_all();
            ts.clear();
        }
    } encerrar{m, mudou, fim, trabalhadores};
    const unsigned usados = static_cast<unsigned>(std::min<std::size_t>(threads, n));
    for (unsigned t = 0; t < usados; ++t) trabalhadores.emplace_back(trabalhar);

    for (std::size_t i = 0; i < n; ++i) {
        Lido lido;
        {
            std::unique_lock l(m);
            // Stopped: also when the file came in just as the stop was asked.
            if (!mudou.wait(l, parar, [&] { return vagas[i % janela].pronto; }) || parar.stop_requested()) return;
            lido = std::move(vagas[i % janela].lido);
            vagas[i % janela].pronto = false;
            ++entregues;
        }
        // Wakes readers waiting for the freed slot. The lock is already released, so a slow
        // `receber` does not hold them up.
        mudou.notify_all();
        receber(i, std::move(lido));
    }
}

}  // namespace analisador::janela
