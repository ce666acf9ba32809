// Acts at the exact moment another process reads a file: a fanotify permission mark on the file
// holds each read of it by another process until a thread of the test lets it go, and before it
// lets read number N go it runs an action of the test. So an action lands between two given reads
// of a run, wherever the scheduler puts the processes. It needs the privilege to use fanotify;
// active() tells whether it works here.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class ReadPause {
 public:
  /// Watches the reads of the file at `path`; before it lets read number `at` (from 1) go, it
  /// runs `act` with the reading process, which must not wait for the reader (it is held until
  /// `act` returns).
  ReadPause(const std::string& path, int at, std::function<void(pid_t reader)> act);
  /// Stops watching: every read goes on.
  ~ReadPause();
  ReadPause(const ReadPause&) = delete;
  ReadPause& operator=(const ReadPause&) = delete;

  bool active() const { return fd_ >= 0; }
  /// Whether the action has run.
  bool acted() const { return acted_.load(); }

 private:
  void Answer();

  int fd_ = -1;
  int at_;
  std::function<void(pid_t)> act_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> acted_{false};
  std::thread answerer_;
};
