// SPDX-License-Identifier: GPL-3.0-or-later
// The lock that the audio thread shares with the program thread. The audio
// thread runs at real-time priority and the program thread does not: with an
// ordinary mutex, a program thread preempted on a busy machine while it holds
// the lock (for microseconds) keeps the audio thread waiting for as long as it
// is kept off the core, and the stream runs dry. Priority inheritance lifts
// the holder to the waiter's priority for that moment.
#pragma once

#include <pthread.h>

namespace kl {

class AudioMutex {
 public:
  AudioMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~AudioMutex() { pthread_mutex_destroy(&mutex_); }
  AudioMutex(const AudioMutex&) = delete;
  AudioMutex& operator=(const AudioMutex&) = delete;

  void lock() { pthread_mutex_lock(&mutex_); }
  bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
  void unlock() { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

}  // namespace kl
