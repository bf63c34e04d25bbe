// SPDX-License-Identifier: GPL-3.0-or-later
// How exact the practice record's reaction times are on the sound side:
// questions sounded as "5:ANSWER by typing" sounds them, through the real
// audio output into a private PulseAudio null sink, recorded with parec.
// For each question it compares the moment the record takes as the end of
// the last mark (the audio clock, markEndAtSpeakerUs) and the moment CWCODE
// returned with the end of that mark found on the recording (half amplitude
// of the falling edge, placed on the monotonic clock by the arrival times of
// the recorded blocks).
//
//   keylark_bench_reaction [questions] [load]   (default 30; "load": every core but one busy)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/live_audio.h"
#include "morse/cwcode.h"
#include "morse/settings.h"
#include "morse/signals.h"
#include "morse/sound_service.h"
#include "morse/synth.h"
#include "seams/app.h"
#include "runtime/basic.h"
#include "seams/clock.h"
#include "runtime/runtime.h"
#include "record/recorder.h"

namespace {

constexpr double kToneHz = 698.4564628660078;  // note 33, the start-up tone

struct Spread {
  double median, min, max;
};
Spread spreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int questions = argc > 1 ? std::atoi(argv[1]) : 30;
  const bool loaded = argc > 2 && std::string(argv[2]) == "load";
  char pattern[] = "/tmp/keylark-reaction-XXXXXX";
  const std::string dir = mkdtemp(pattern) ? pattern : "/tmp";

  kl::live::PrivateServer server;
  std::string why;
  if (!kl::live::startPrivateServer(server, dir + "/pulse", why)) {
    std::fprintf(stderr, "no private sound server: %s\n", why.c_str());
    return 1;
  }
  kl::platform::startPlatform(argc, argv);
  kl::live::Recorder recording;
  if (!kl::live::startRecording(recording, server, why)) {
    std::fprintf(stderr, "no recording: %s\n", why.c_str());
    return 1;
  }
  kl::live::Load load;
  if (loaded) load = kl::live::startLoad();

  // The questions of a pass: random letters, each followed by a pause as a
  // user's answer would be.
  kl::seedRandom(20261220);
  std::string text;
  std::vector<std::int64_t> clockUs, returnUs;
  for (int q = 0; q < questions; ++q) {
    const char c = static_cast<char>('A' + kl::randomChoice(26) - 1);
    text += c;
    kl::OpenSound();
    kl::SetVoiceAccent(1, kl::settings.tempo, 255, 1, 200);
    kl::settings.currentChar = std::string(1, c);
    kl::CWCODE();
    returnUs.push_back(kl::platform::monotonicUs());
    clockUs.push_back(kl::markEndAtSpeakerUs());
    kl::CWEND(5);
    kl::CloseSound();
    kl::waitUntil([] { return false; }, kl::platform::monotonicMs() + 700);
  }
  kl::live::stopLoad(load);
  kl::live::stopRecording(recording);

  const kl::live::Keying keying = kl::live::measureKeying(recording.samples, kToneHz, kl::live::kRecordRate);
  std::size_t mark = 0;
  std::vector<double> clockError, returnError;
  for (int q = 0; q < questions; ++q) {
    int marks = 0;
    for (const kl::VoiceNote& n : kl::notesOf(text.substr(q, 1), 1, kl::settings.toneNote)) marks += n.value != 0;
    mark += marks;
    if (mark > keying.up.size()) break;
    const double endUs = static_cast<double>(recording.sample0Us.load()) + keying.up[mark - 1] * 1e6 / kl::live::kRecordRate;
    clockError.push_back((static_cast<double>(clockUs[q]) - endUs) / 1000);
    returnError.push_back((static_cast<double>(returnUs[q]) - endUs) / 1000);
  }
  std::printf("%d questions at tempo %d%s; %zu marks recorded of %zu\n", questions, kl::settings.tempo,
              loaded ? ", every core but one busy" : "", keying.up.size(), mark);
  if (clockError.size() == static_cast<std::size_t>(questions)) {
    const Spread c = spreadOf(clockError), r = spreadOf(returnError);
    std::printf("audio clock's mark end - recorded mark end: median %+6.2f ms, min %+6.2f, max %+6.2f\n", c.median,
                c.min, c.max);
    std::printf("CWCODE returned        - recorded mark end: median %+6.2f ms, min %+6.2f, max %+6.2f\n", r.median,
                r.min, r.max);
  } else {
    std::printf("the recording lost marks: no comparison\n");
  }
  kl::platform::stopPlatform();
  kl::live::stopPrivateServer(server);
  std::filesystem::remove_all(dir);
  return 0;
}
