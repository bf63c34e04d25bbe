// SPDX-License-Identifier: GPL-3.0-or-later
// The calls of thread_priority.h on this system: RealtimeKit over the system
// D-Bus (libdbus, on the audio thread itself: no main loop, each call waits
// at most kCallLimitMs), the scheduler and the process's resource limits.
#include <dbus/dbus.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/thread_priority.h"

namespace kl::platform::posix {
namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kObject = "/org/freedesktop/RealtimeKit1";
// A service that is slow to answer costs the first sound no more than this [ms].
constexpr int kCallLimitMs = 1000;

pid_t threadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// One private connection to the system bus for one call.
struct Bus {
  DBusConnection* connection = nullptr;
  DBusError error;
  Bus() {
    dbus_error_init(&error);
    connection = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (connection) dbus_connection_set_exit_on_disconnect(connection, FALSE);
  }
  ~Bus() {
    if (connection) {
      dbus_connection_close(connection);
      dbus_connection_unref(connection);
    }
    dbus_error_free(&error);
  }
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
};

// A bus that is not there, or a service that is neither running nor
// startable: RealtimeKit is absent (ENOENT); any other error is a refusal.
int failed(const DBusError& error, std::string& why) {
  why = error.message ? error.message : "no answer";
  if (!error.name) return ENOENT;
  const bool absent = std::strcmp(error.name, DBUS_ERROR_SERVICE_UNKNOWN) == 0 ||
                      std::strcmp(error.name, DBUS_ERROR_NAME_HAS_NO_OWNER) == 0 ||
                      std::strcmp(error.name, DBUS_ERROR_NO_SERVER) == 0 ||
                      std::strcmp(error.name, DBUS_ERROR_FILE_NOT_FOUND) == 0 ||
                      std::strcmp(error.name, "org.freedesktop.systemd1.NoSuchUnit") == 0;
  return absent ? ENOENT : EPERM;
}

// Sends `message` (taken) and waits for its reply; the reply or nullptr.
DBusMessage* call(Bus& bus, DBusMessage* message) {
  if (!message) return nullptr;
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus.connection, message, kCallLimitMs, &bus.error);
  dbus_message_unref(message);
  return reply;
}

// One integer property of RealtimeKit.
int readProperty(Bus& bus, const char* name, std::int64_t& value, std::string& why) {
  DBusMessage* message = dbus_message_new_method_call(kService, kObject, DBUS_INTERFACE_PROPERTIES, "Get");
  const char* interface = kService;
  if (message)
    dbus_message_append_args(message, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusMessage* reply = call(bus, message);
  if (!reply) return failed(bus.error, why);
  DBusMessageIter iter, variant;
  int result = EPERM;
  if (dbus_message_iter_init(reply, &iter) && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
    dbus_message_iter_recurse(&iter, &variant);
    const int type = dbus_message_iter_get_arg_type(&variant);
    if (type == DBUS_TYPE_INT32) {
      dbus_int32_t v = 0;
      dbus_message_iter_get_basic(&variant, &v);
      value = v;
      result = 0;
    } else if (type == DBUS_TYPE_INT64) {
      dbus_int64_t v = 0;
      dbus_message_iter_get_basic(&variant, &v);
      value = v;
      result = 0;
    }
  }
  if (result != 0) why = std::string("unexpected type of ") + name;
  dbus_message_unref(reply);
  return result;
}

int kitLimits(RealtimeKitLimits& limits, std::string& why) {
  Bus bus;
  if (!bus.connection) return failed(bus.error, why);
  std::int64_t priority = 0, nice = 0, cpu = 0;
  int error = readProperty(bus, "MaxRealtimePriority", priority, why);
  if (error == 0) error = readProperty(bus, "MinNiceLevel", nice, why);
  if (error == 0) error = readProperty(bus, "RTTimeUSecMax", cpu, why);
  if (error != 0) return error;
  limits = {static_cast<int>(priority), static_cast<int>(nice), cpu};
  return 0;
}

// MakeThreadRealtime (t thread, u priority) or MakeThreadHighPriority (t thread, i priority).
int kitMake(bool realtime, int level, std::string& why) {
  Bus bus;
  if (!bus.connection) return failed(bus.error, why);
  DBusMessage* message = dbus_message_new_method_call(
      kService, kObject, kService, realtime ? "MakeThreadRealtime" : "MakeThreadHighPriority");
  dbus_uint64_t thread = static_cast<dbus_uint64_t>(threadId());
  dbus_uint32_t priority = static_cast<dbus_uint32_t>(level);
  dbus_int32_t nice = level;
  if (message) {
    if (realtime)
      dbus_message_append_args(message, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &priority, DBUS_TYPE_INVALID);
    else
      dbus_message_append_args(message, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_INT32, &nice, DBUS_TYPE_INVALID);
  }
  DBusMessage* reply = call(bus, message);
  if (!reply) return failed(bus.error, why);
  dbus_message_unref(reply);
  return 0;
}

int kitRealtime(int priority, std::string& why) { return kitMake(true, priority, why); }
int kitHighPriority(int nice, std::string& why) { return kitMake(false, nice, why); }

// Lowers RLIMIT_RTTIME to `us` unless it is already that low.
int limitRealtimeCpu(std::int64_t us) {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return errno;
  const auto wanted = static_cast<rlim_t>(us);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= wanted) {
    if (limit.rlim_cur == limit.rlim_max) return 0;
    limit.rlim_cur = limit.rlim_max;
  } else {
    limit.rlim_cur = limit.rlim_max = wanted;
  }
  return setrlimit(RLIMIT_RTTIME, &limit) == 0 ? 0 : errno;
}

int realtimePriorityLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0) return 0;
  return limit.rlim_cur == RLIM_INFINITY ? 99 : static_cast<int>(limit.rlim_cur);
}

int setRealtime(int priority) {
  sched_param param{};
  param.sched_priority = priority;
  // On Linux the scheduler's policy is a thread's own: this raises only the caller.
  return sched_setscheduler(threadId(), SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0 ? 0 : errno;
}

int niceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NICE, &limit) != 0) return 0;
  // The ceiling is 20 - rlim_cur.
  return limit.rlim_cur == RLIM_INFINITY ? -20 : 20 - static_cast<int>(limit.rlim_cur);
}

int setNice(int nice) {
  // A fork starts again at normal priority (ignored where refused: the nice
  // value below is what matters).
  sched_param param{};
  sched_setscheduler(threadId(), SCHED_OTHER | SCHED_RESET_ON_FORK, &param);
  // The nice value too is a thread's own on Linux.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId()), nice) == 0 ? 0 : errno;
}

}  // namespace

const PriorityCalls& systemPriorityCalls() {
  static const PriorityCalls calls{kitLimits, kitRealtime,           kitHighPriority, limitRealtimeCpu,
                                   realtimePriorityLimit, setRealtime, niceLimit,       setNice};
  return calls;
}

}  // namespace kl::platform::posix
