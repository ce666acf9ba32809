// This file implements the pause of reads over fanotify(7) with FAN_ACCESS_PERM.
#include "read_pause.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cerrno>

ReadPause::ReadPause(const std::string& path, int at, std::function<void(pid_t)> act)
    : at_(at), act_(std::move(act)) {
  // Permission events such as FAN_ACCESS_PERM need FAN_CLASS_CONTENT; without privilege this fails
  // and fd_ stays -1, so active() is false.
  fd_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  if (::fanotify_mark(fd_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, path.c_str()) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // The thread starts only once the mark is in place.
  answerer_ = std::thread([this] { Answer(); });
}

ReadPause::~ReadPause() {
  stop_.store(true);
  // Answer checks stop_ at least every 20 ms, so the join waits no longer than about one poll
  // round.
  if (answerer_.joinable()) answerer_.join();
  if (fd_ >= 0) ::close(fd_);  // lets every read that still waits go
}

void ReadPause::Answer() {
  int reads = 0;
  alignas(fanotify_event_metadata) char events[4096];
  while (!stop_.load()) {
    pollfd polled = {fd_, POLLIN, 0};
    if (::poll(&polled, 1, 20) <= 0) continue;
    const ssize_t got = ::read(fd_, events, sizeof events);
    if (got <= 0) continue;
    auto* event = reinterpret_cast<fanotify_event_metadata*>(events);
    for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
      // Reads by this process pass uncounted; with at_ 3, the third read by another process runs
      // act_ while that reader is still held.
      if (event->pid != ::getpid() && ++reads == at_) {
        act_(event->pid);
        acted_.store(true);
      }
      const fanotify_response allow = {.fd = event->fd, .response = FAN_ALLOW};
      // Each event needs an answer or its reader stays blocked; the event's own descriptor is then
      // closed.
      static_cast<void>(::write(fd_, &allow, sizeof allow));
      ::close(event->fd);
    }
  }
}
