#!/usr/bin/env bash
# Builds the tree with AddressSanitizer + UndefinedBehaviorSanitizer in its
# own folder (build-asan/, beside the normal build/) and runs every test
# there. Any finding stops the process that made it, so its test fails.
# Extra arguments go to ctest (e.g. -R Janela).
#
# Environment: VT_BUILD_ASAN (build folder), VT_JOBS_BUILD (default 4: the
# instrumented compiles take much more memory), VT_JOBS_TESTES (default: the
# number of cores).
set -euo pipefail
RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VT_BUILD_ASAN:-$RAIZ/build-asan}"
JOBS_BUILD="${VT_JOBS_BUILD:-4}"
JOBS_TESTES="${VT_JOBS_TESTES:-$(nproc)}"

bash "$RAIZ/scripts/instalar-dependencias.sh"
bash "$RAIZ/scripts/obter_fontes.sh" || true

# The instrumented objects would only crowd the normal build's entries out of
# the shared compiler cache; ninja already rebuilds only what changed.
export CCACHE_DISABLE=1

# Tools and test discovery run during the build, so the options hold there too.
# Leaks are not reported: both programs end without tearing down what lives
# for the whole run (windows, worker threads), and so do the tests that build them.
# strndup is not intercepted: libxkbcommon-x11 (under Qt's X connection)
# hands it keymap names that are not NUL-terminated within the copy's bound,
# which the interceptor reports in every test that opens a real X display.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:intercept_strndup=0:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

cmake -S "$RAIZ" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_SANITIZAR=ON -DVT_BENCH=OFF \
  ${CI:+-DVT_WERROR=ON} >/dev/null
cmake --build "$BUILD" -- -j"$JOBS_BUILD"
cd "$BUILD"
# Each test's time limit is raised in this build (tests/CMakeLists.txt).
ctest --output-on-failure -j"$JOBS_TESTES" "$@"
