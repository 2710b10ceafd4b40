#pragma once
// The session's pictures decoded by the helper program veltramond-figuras
// (beside the program's executable), so that libvips never enters the
// program for a session. Whatever the helper cannot answer (it is missing,
// does not start, dies, stays silent past the silence limit, or answers
// something that is not an answer) is decoded here instead, by the same
// functions (sessao/figura.h): a session never loses a picture to it.
// A helper that is alive and still on a picture at the time limit gave up
// on it: the picture is not decoded here either. A picture far too large
// for the pool is refused from its header, here as in the helper.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "sessao/figura.h"

namespace veltramond::sessao {

// One helper process, started on the first request and used for the
// requests that follow, one at a time, from one thread at a time. Once it
// failed, every later request of this object is decoded in-process.
class AjudanteFiguras {
public:
    AjudanteFiguras() = default;
    AjudanteFiguras(const AjudanteFiguras&) = delete;
    AjudanteFiguras& operator=(const AjudanteFiguras&) = delete;
    // Closes the helper's input and waits for it to end (a bounded wait,
    // after which it is killed); no child is left behind.
    ~AjudanteFiguras();

    // As carregar_redimensionada and tamanho_imagem.
    std::optional<ImagemRGB> carregar(const std::string& caminho, int w, int h);
    // The same for one picture of a set asked for together, which shares one
    // time limit (ajudante_figuras::prazo_do_conjunto): a set whose every
    // picture holds the helper costs that limit once, not once a picture.
    // Past it, a picture is given up without being asked.
    std::optional<ImagemRGB> carregar(const std::string& caminho, int w, int h,
                                      std::chrono::steady_clock::time_point prazo);
    std::optional<std::pair<int, int>> tamanho(const std::string& caminho);

    // How many answers were decoded in-process because the helper failed.
    int em_processo() const { return _em_processo; }
    // The helper failed (or could not start): the requests are decoded in-process.
    bool falhou() const { return _falhou; }
    // It failed by going silent (rather than by dying or answering wrongly).
    bool calou() const { return _calou; }
    // The helper's process id while it runs (0 before the first request and once it ended).
    long long processo() const { return _pid; }
    // How many pictures the helper gave up on: alive, but still on one at the time limit.
    int abandonadas() const { return _abandonadas; }

private:
    // How a read from the helper ended: "calado" when it said nothing for
    // the silence limit, "tempo" when the request's time limit came first,
    // "fim" when it ended or answered something that is no answer.
    enum class Recebido { ok, calado, tempo, fim };
    bool _iniciar();
    void _encerrar(bool matar);
    // Sends the request and reads the answer's first byte past the beats.
    Recebido _pedir(const std::string& pedido, char& estado, std::chrono::steady_clock::time_point prazo);
    void _desistir(const std::string& depois, bool calado);
    void _largar_por_tempo(const std::string& caminho);
    Recebido _receber(void* destino, std::size_t n, std::chrono::steady_clock::time_point prazo);

    int _fd = -1;
    long long _pid = 0;
    bool _falhou = false;
    bool _calou = false;
    int _em_processo = 0;
    int _abandonadas = 0;
};

namespace ajudante_figuras {

// The helper's program: by default veltramond-figuras in the folder of the
// running executable. Tests and benchmarks name another one; an empty path
// turns the helper off (everything decoded in-process).
void definir_programa(std::filesystem::path programa);
std::filesystem::path programa();
// How long one answer, or a set of pictures asked for together, may take,
// the helper's start included (default 10 s).
void definir_limite(std::chrono::milliseconds limite);
// The time limit of a set of pictures asked for now.
std::chrono::steady_clock::time_point prazo_do_conjunto();
// How long the helper may say nothing, neither a beat nor its answer, its
// start included (default 1 s): past it, it is taken for hung and the
// picture is decoded here, so a hung helper costs about this much.
void definir_limite_silencio(std::chrono::milliseconds limite);

}  // namespace ajudante_figuras

}  // namespace veltramond::sessao
