#pragma once
// Usage-event sender. Sending to the backend arrives with the analytics
// work; until then the queue only grows on disk.

namespace veltramond::analytics::enviador {

// Starts one daemon thread that sends the queued events; returns at once.
void tentar_envio();

}  // namespace veltramond::analytics::enviador
