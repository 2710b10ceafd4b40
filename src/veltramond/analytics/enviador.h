#pragma once
// Usage-event sender: posts the whole queue to the backend's table of usage
// events in one request and then removes exactly the events the backend
// confirmed. It keeps no state and reports nothing: a failed send leaves the
// queue as it was for the next one.

#include <chrono>

namespace veltramond::analytics::enviador {

// Starts one daemon thread that runs _enviar; returns at once. Every call
// starts one more send.
void tentar_envio();

// One send on the calling thread (the thread's body; tests call it directly).
void _enviar();

// Tests: false when a send of tentar_envio still runs after `limite`.
bool _aguardar_envios_para_testes(std::chrono::milliseconds limite);

}  // namespace veltramond::analytics::enviador
