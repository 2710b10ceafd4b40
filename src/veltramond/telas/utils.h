#pragma once
// Timers, dialogs and sizes that every screen uses.

#include <functional>
#include <optional>

#include <QString>
#include <Qt>

class QObject;
class QWidget;

namespace veltramond::telas::utils {

using IdAfter = unsigned long long;

// One-shot timer owned by `dono`: dies with it and is swept by
// cancelar_afters_pendentes. Qt::PreciseTimer where timing matters.
IdAfter after(QObject* dono, int ms, std::function<void()> funcao, Qt::TimerType tipo = Qt::CoarseTimer);
// Cancels one pending timer; false when it already ran or was cancelled.
bool after_cancel(IdAfter id);

// Repeats `funcao` every `ms` (counted from the end of each call), first after
// `inicio` (or `ms`). Returns the stop function.
std::function<void()> agendar_repetido(QWidget* widget, int ms, std::function<void()> funcao,
                                       std::optional<int> inicio = std::nullopt);

// Cancels every pending timer of `widget` and its descendants; returns how many.
int cancelar_afters_pendentes(QObject* widget);

// Modal dialogs over the top-level window of `app`.
void dialogo_info(QWidget* app, const QString& msg);
void dialogo_ok(QWidget* app, const QString& msg);
void dialogo_erro(QWidget* app, const QString& msg);
bool dialogo_sim_nao(QWidget* app, const QString& msg, const QString& cor_sim = QStringLiteral("#1B365D"));

}  // namespace veltramond::telas::utils
