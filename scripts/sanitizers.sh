#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The test suite again under the sanitizers, each build in a folder of its
# own beside build/:
#  - build-asan: AddressSanitizer (with leak detection) and
#    UndefinedBehaviorSanitizer, the whole suite; with GCC, "undefined" leaves
#    out a floating-point value converted to an integer it does not fit
#    (float-cast-overflow), so that check is asked for by name;
#  - build-tsan: ThreadSanitizer, the tests of the threads: the sound service
#    and the synthesizer (morse_tests), the silent output's audio thread
#    (morse_qt_audio_tests), the real output into a private sound server
#    (live_output_tests), the dispatcher (runtime_tests) and the Qt event
#    loop woken from other threads (qt_event_loop_tests).
# Any report fails the run. Run from the repository's top folder, after
# scripts/deps.sh.
set -eu
cd "$(dirname "$0")/.."

# Every finding stops the test that made it, with a stack. The quarantine
# (freed memory held back to catch a use after free) is 4 MiB instead of
# 256: the tests that bound the peak memory of reading files of 128 MiB and
# more, piece by piece, would otherwise measure the freed pieces that ASan
# holds, not the program. Use after return stays off (the default): its
# frames live apart from the stack, and the main loop's test that its stack
# stands where it stood after a thousand lessons would measure those.
ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=4:check_initialization_order=1:strict_init_order=1"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Only libraries' own leaks at exit are suppressed (scripts/lsan.supp).
LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
# Qt and the sound libraries are not built with ThreadSanitizer, so it cannot see their own
# locks (Qt's mutexes are futexes inside libQt6Core): their thread pool (image
# conversion) and their worker threads show as races inside Qt alone. This
# option ignores the memory operations and locks that such libraries make
# themselves; every access our own code makes, on any thread, is still checked.
TSAN_OPTIONS="ignore_noninstrumented_modules=1:halt_on_error=1:second_deadlock_stack=1"
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS

# ThreadSanitizer's memory layout does not fit every kernel's address space
# randomisation ("unexpected memory mapping"); without it, it always does.
# Its builds and tests run without it where setarch can turn it off.
norandom=""
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom="setarch $(uname -m) -R"; fi

sanitized_build() {  # folder, flags, cmake --build arguments...
  dir=$1 flags=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
  # The build runs the test programs too (to list their tests), under the
  # same options.
  $launch cmake --build "$dir" "$@"
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite"
launch=""
sanitized_build build-asan "-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all"
ctest --test-dir build-asan --output-on-failure -E '^wayland[.]'
# On Wayland, Qt's platform plugin leaves libwayland-client's allocations
# (and those of a plugin it has unloaded, which LeakSanitizer cannot even
# name) unfreed at exit: none of it is ours. The Wayland check runs with
# every other check of AddressSanitizer and UndefinedBehaviorSanitizer, but
# without the leak check.
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --test-dir build-asan --output-on-failure -R '^wayland[.]'

echo "== ThreadSanitizer: sound service, synthesizer, audio thread, event loop"
tsan_tests="morse_tests morse_qt_audio_tests live_output_tests runtime_tests qt_event_loop_tests"
launch=$norandom
# shellcheck disable=SC2046 # one --target each
sanitized_build build-tsan "-fsanitize=thread" $(for t in $tsan_tests; do printf -- '--target %s ' "$t"; done)
tsan_labels="^($(echo "$tsan_tests" | tr ' ' '|'))\$"
$launch ctest --test-dir build-tsan --output-on-failure -L "$tsan_labels" -LE realtime
# The tests that play in real time get one second try, as in the plain run
# (a timing check can miss on a loaded machine, and more so at
# ThreadSanitizer's pace); a race it reported in either try still fails.
$launch ctest --test-dir build-tsan --output-on-failure -L "$tsan_labels" -L realtime --repeat until-pass:2
if grep -q "WARNING: ThreadSanitizer" build-tsan/Testing/Temporary/LastTest.log; then
  echo "ThreadSanitizer reported a race in a real-time test (build-tsan/Testing/Temporary/LastTest.log)"
  exit 1
fi
