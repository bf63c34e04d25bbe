// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/live_audio.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/morse/signal_analysis.h"

namespace kl::live {
namespace {

std::int64_t nowUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

// Runs a shell command line; its standard output, trimmed.
std::string capture(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char block[256];
  size_t got = 0;
  while ((got = fread(block, 1, sizeof block, pipe)) > 0) out.append(block, got);
  status = pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The ear is not to be late: parec and the thread that stamps its blocks run
// at a real-time priority where the system allows it (as root it does), so
// that the arrival stamps stay tight on a loaded machine.
void listenPromptly() {
  sched_param param{};
  param.sched_priority = 5;
  sched_setscheduler(0, SCHED_FIFO, &param);
}

// The null sink's latency now and as configured [us] (pactl list sinks:
// "Latency: 32017 usec, configured 50000 usec"); false when not known.
bool sinkLatencyUs(const PrivateServer& server, long& nowUs, long& configuredUs) {
  int status = 0;
  const std::string out = capture("PULSE_SERVER=" + shellQuoted(server.address) + " pactl list sinks", status);
  const size_t at = out.find("Latency: ");
  return status == 0 && at != std::string::npos &&
         std::sscanf(out.c_str() + at, "Latency: %ld usec, configured %ld usec", &nowUs, &configuredUs) == 2;
}

// (See live_audio.h.) A null sink with no stream renders two seconds ahead at a time, and the
// block it rendered when the server started stands when the recording joins
// (its latency then drops to the recording's, but what was rendered stays):
// a stream made in the server's first two seconds would wait for the rest
// of that block before it is taken up, which a desktop's long-running server
// never makes anyone wait. So the recording starts the measurement only
// once the sink renders no further ahead than it is configured to.
}  // namespace

void awaitSinkSettled(const PrivateServer& server) {
  const std::int64_t limitUs = nowUs() + 3000000;
  long latencyUs = 0, configuredUs = 0;
  while (nowUs() < limitUs && sinkLatencyUs(server, latencyUs, configuredUs) && latencyUs > configuredUs)
    usleep(20000);
}


bool pulseaudioInstalled() {
  int status = 0;
  capture("command -v pulseaudio && command -v parec && command -v pactl", status);
  return status == 0;
}

bool startPrivateServer(PrivateServer& server, const std::string& dir, std::string& why) {
  if (dir.empty()) {
    why = "no folder for the private server";
    return false;
  }
  int status = 0;
  if (!pulseaudioInstalled()) {
    why = "pulseaudio and pulseaudio-utils are not installed (scripts/deps.sh installs them)";
    return false;
  }
  const std::string script = std::string(KEYLARK_SOURCE_DIR) + "/scripts/pulse-private.sh";
  const std::string address = capture(shellQuoted(script) + " start " + shellQuoted(dir), status);
  std::ifstream pidFile(dir + "/pid");
  pid_t pid = 0;
  if (status != 0 || !(pidFile >> pid) || address.rfind("unix:", 0) != 0) {
    why = "the private PulseAudio server did not start (see " + dir + "/server.log)";
    return false;
  }
  server = {dir, address, pid};
  setenv("PULSE_SERVER", address.c_str(), 1);
  return true;
}

void stopPrivateServer(PrivateServer& server) {
  if (server.pid == 0) return;
  const std::string script = std::string(KEYLARK_SOURCE_DIR) + "/scripts/pulse-private.sh";
  int status = 0;
  capture(shellQuoted(script) + " stop " + shellQuoted(server.dir), status);
  server.pid = 0;
}

void removePrivateServer(PrivateServer& server) {
  stopPrivateServer(server);
  if (server.dir.empty()) return;
  const std::filesystem::path made = std::filesystem::path(server.dir).parent_path();
  std::error_code error;
  for (int attempt = 0; attempt < 3 && made.string().rfind("/tmp/", 0) == 0; ++attempt) {
    std::filesystem::remove_all(made, error);
    if (!error) break;
    usleep(100000);  // something was still being written there
  }
  server.dir.clear();
}

bool startRecordedServer(PrivateServer& server, Recorder& recorder, std::string& why) {
  if (startPrivateServer(server, freshDir("keylark-bench"), why) && startRecording(recorder, server, why)) return true;
  removePrivateServer(server);
  return false;
}

std::string alsaThroughServerConfig(const PrivateServer& server) {
  const std::string plugin = "/usr/lib/" KEYLARK_MULTIARCH "/alsa-lib/libasound_module_pcm_pulse.so";
  if (access(plugin.c_str(), R_OK) != 0) return {};
  const std::string config = server.dir + "/asound.conf";
  std::ofstream out(config);
  // Only the plugin: the system's own configuration would make its own
  // choice of default whenever a sound server runs.
  out << "pcm_type.pulse { lib \"" << plugin << "\" }\n"
      << "pcm.!default { type pulse }\n";
  return out ? config : std::string();
}

std::string freshDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  const char* made = mkdtemp(pattern.data());
  std::string dir = made ? made : "/tmp";
  dir += "/pulse";
  return dir;
}

double serverCpuSeconds(const PrivateServer& server) {
  std::ifstream stat("/proc/" + std::to_string(server.pid) + "/stat");
  std::string line;
  if (server.pid == 0 || !std::getline(stat, line)) return -1;
  // Fields after the command name (which may hold blanks): utime is the
  // 14th field of the line, stime the 15th.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int serverStreams(const PrivateServer& server) {
  int status = 0;
  const std::string out =
      capture("PULSE_SERVER=" + shellQuoted(server.address) + " pactl list short sink-inputs", status);
  if (status != 0) return -1;
  return out.empty() ? 0 : static_cast<int>(std::count(out.begin(), out.end(), '\n')) + 1;
}

namespace {
bool recorderDelivers(Recorder& recorder) {
  std::lock_guard<std::mutex> hold(recorder.lock);
  return !recorder.samples.empty();
}
}  // namespace

bool startRecording(Recorder& recorder, const PrivateServer& server, std::string& why) {
  int fds[2];
  if (pipe(fds) != 0) {
    why = "no pipe";
    return false;
  }
  const std::string address = server.address;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    listenPromptly();
    execlp("parec", "parec", "--server", address.c_str(), "--device=keylark.monitor", "--format=float32le",
           "--rate=48000", "--channels=1", "--raw", "--latency-msec=50", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    why = "fork failed";
    return false;
  }
  recorder.pid = pid;
  recorder.pipe = fds[0];
  recorder.samples.clear();
  recorder.blocks.clear();
  recorder.sample0Us = INT64_MAX;
  recorder.reader = std::thread([&recorder] {
    listenPromptly();
    std::vector<char> pending;
    char block[4096];
    ssize_t got = 0;
    while ((got = read(recorder.pipe, block, sizeof block)) > 0) {
      const std::int64_t arrived = nowUs();
      pending.insert(pending.end(), block, block + got);
      std::lock_guard<std::mutex> hold(recorder.lock);
      const size_t whole = pending.size() / sizeof(float);
      const size_t before = recorder.samples.size();
      recorder.samples.resize(before + whole);
      std::copy_n(pending.data(), whole * sizeof(float), reinterpret_cast<char*>(recorder.samples.data() + before));
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole * sizeof(float)));
      const std::int64_t bound =
          arrived - static_cast<std::int64_t>(recorder.samples.size()) * 1000000 / kRecordRate;
      if (bound < recorder.sample0Us) recorder.sample0Us = bound;
      recorder.blocks.emplace_back(static_cast<std::int64_t>(recorder.samples.size()), arrived);
    }
  });
  // parec is connected once the monitor delivers: until then a play would
  // go unrecorded (its first mark lost), so wait for its first samples.
  const std::int64_t limitUs = nowUs() + 10000000;
  while (!recorderDelivers(recorder)) {
    if (nowUs() > limitUs) {
      stopRecording(recorder);
      why = "parec recorded nothing for 10 s";
      return false;
    }
    usleep(10000);
  }
  awaitSinkSettled(server);
  return true;
}

void stopRecording(Recorder& recorder) {
  if (recorder.pid <= 0) return;
  kill(recorder.pid, SIGTERM);
  waitpid(recorder.pid, nullptr, 0);
  recorder.pid = 0;
  if (recorder.reader.joinable()) recorder.reader.join();
  close(recorder.pipe);
  recorder.pipe = -1;
}

std::int64_t firstSoundUs(Recorder& recorder, float level) {
  std::lock_guard<std::mutex> hold(recorder.lock);
  const std::vector<float>& samples = recorder.samples;
  for (size_t i = 0; i < samples.size(); ++i)
    if (std::fabs(samples[i]) > level)
      return recorder.sample0Us.load() + static_cast<std::int64_t>(i) * 1000000 / kRecordRate;
  return -1;
}

std::int64_t playedAtUs(const Recorder& recorder, double frame) {
  constexpr std::int64_t kSecondFrames = kRecordRate;
  // The least arrival bound of each second of the recording; their median
  // is when sample 0 was played. A bound is an arrival less the block's
  // length, so a block delivered late (a busy machine) only raises its
  // second's bound, and a block rendered ahead of time (the sink filling a
  // larger latency) only lowers it: the median stands off both.
  std::vector<double> leastOfSecond;
  for (const auto& [endFrame, arrivedUs] : recorder.blocks) {
    const auto second = static_cast<size_t>(endFrame / kSecondFrames);
    if (leastOfSecond.size() <= second) leastOfSecond.resize(second + 1, 1e300);
    leastOfSecond[second] =
        std::min(leastOfSecond[second], static_cast<double>(arrivedUs) - static_cast<double>(endFrame) * 1e6 / kRecordRate);
  }
  std::erase(leastOfSecond, 1e300);
  if (leastOfSecond.empty()) return recorder.sample0Us.load() + static_cast<std::int64_t>(frame * 1e6 / kRecordRate);
  std::nth_element(leastOfSecond.begin(), leastOfSecond.begin() + leastOfSecond.size() / 2, leastOfSecond.end());
  return static_cast<std::int64_t>(leastOfSecond[leastOfSecond.size() / 2] + frame * 1e6 / kRecordRate);
}

double recorderCpuSeconds(Recorder& recorder) {
  clockid_t clock;
  timespec t{};
  if (!recorder.reader.joinable() || pthread_getcpuclockid(recorder.reader.native_handle(), &clock) != 0 ||
      clock_gettime(clock, &t) != 0)
    return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double loadAverage() {
  double one = -1;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &one) != 1) one = -1;
    std::fclose(f);
  }
  return one;
}

Load startLoad(int spareCores) {
  Load load;
  // The cores this process may run on (taskset narrows them), not the machine's.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  const long cores = std::max(sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? static_cast<long>(CPU_COUNT(&allowed)) : online, 2L);
  for (long i = 0; i < std::max(cores - spareCores, 1L); ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      alarm(300);  // a bound, whatever happens to the parent
      for (unsigned long n = 0;; ++n) asm volatile("" : "+r"(n));  // spins, never optimised away
    }
    if (pid > 0) load.pids.push_back(pid);
  }
  return load;
}

void stopLoad(Load& load) {
  for (pid_t pid : load.pids) kill(pid, SIGKILL);
  for (pid_t pid : load.pids) waitpid(pid, nullptr, 0);
  load.pids.clear();
}

Keying measureKeying(const std::vector<float>& samples, double toneHz, int sampleRate) {
  const std::vector<double> envelope = test::envelopeOf(samples, toneHz, sampleRate);
  const double peak = envelope.empty() ? 0 : *std::max_element(envelope.begin(), envelope.end());
  Keying keying;
  if (peak <= 0) return keying;
  const test::Crossings crossings = test::crossingsOf(envelope, peak / 2);
  keying.down = crossings.up;
  keying.up = crossings.down;
  return keying;
}

}  // namespace kl::live
