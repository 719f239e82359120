/*
 * Keeps three process-wide flags in atomics, so one thread can set what another reads without a
 * lock.
 */
#include "platform/device/Application.h"

#include <atomic>

namespace gb {
namespace {
std::atomic<bool> gQuit{false};
std::atomic<bool> gSleepNever{false};
std::atomic<bool> gShareSheet{true};
}  // namespace

void Application::requestQuit() { gQuit = true; }
bool Application::quitRequested() { return gQuit; }
void Application::setScreenSleepNever(bool never) { gSleepNever = never; }
bool Application::isScreenSleepNever() { return gSleepNever; }
void Application::setShareSheet(bool has) { gShareSheet = has; }
bool Application::hasShareSheet() { return gShareSheet; }

// The share-sheet flag stays: it describes the host, not the run.
void Application::reset() {
  gQuit = false;
  gSleepNever = false;
}

}  // namespace gb
