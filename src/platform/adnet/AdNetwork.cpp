/*
 * Simulates an ad network, of which one can run at a time. A load is recorded at once and settled
 * on the worker after the simulated delay, when the unit's listeners hear the outcome. The core's
 * mutex guards the units' load state, the banners, the counts and the records; the fill setting is
 * read and written without it.
 */
#include "platform/adnet/AdNetwork.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/RecordLimit.h"
#include "platform/adnet/AdNetworkCore.h"

namespace gb {
namespace {
// Claimed in the constructor by compare-and-exchange, so of two networks started at the same
// moment only one succeeds.
std::atomic<AdNetwork*> gRunning{nullptr};
}  // namespace

// The clock is dereferenced here, so it must not be null; AdNetwork's constructor checks that
// before it builds the core.
AdNetworkCore::AdNetworkCore(const AdSimulation& s)
    : simulation(s), fill(s.fill), worker(*s.clock, s.timing), screen(worker) {}

namespace {
// Gives the index of an equal entry, appending the value if there is none: A, B, A yield 0, 1, 0.
// Load records hold these indices, so entries must not be removed or reordered.
template <class T>
size_t placeOf(std::vector<T>& list, const T& value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) return size_t(it - list.begin());
  list.push_back(value);
  return list.size() - 1;
}
}  // namespace

// Takes no lock itself, so the caller must hold the mutex, as startLoad does.
void AdNetworkCore::recordLoad(AdFormat format, const std::string& unitId, const std::vector<std::string>& devices) {
  // Room for the full limit is taken once; keepRecord halves the list when it reaches that limit,
  // so later appends need no reallocation.
  if (loads.capacity() < kMaxRecords) loads.reserve(kMaxRecords);
  keepRecord(loads, LoadEntry{format, placeOf(loadUnits, unitId), placeOf(loadDevices, devices), worker.clock().now()});
}

std::shared_ptr<AdNetworkCore> AdNetworkCore::running() {
  AdNetwork* network = AdNetwork::current();
  if (!network) throw Error("no ad network is running");
  return network->core();
}

// Each load that goes ahead raises the unit's generation, and only the newest one settles: after
// two quick calls numbered 1 and 2, the first callback finds 2 and returns. A call on a loaded
// unit is recorded but starts nothing.
void AdNetworkCore::startLoad(AdFormat format, const std::shared_ptr<AdUnitState>& unit,
                              const AdRequest& request) {
  uint64_t generation;
  {
    std::lock_guard lock(mutex);
    if (unit->destroyed) throw Error("ad unit " + unit->unitId + " was destroyed and cannot load");
    recordLoad(format, unit->unitId, request.testDevices());
    if (unit->loaded) return;
    generation = ++unit->generation;
    unit->loading = true;
  }
  // A weak reference, so a pending load does not keep alive a unit that its owner has dropped.
  std::weak_ptr<AdUnitState> weak = unit;
  worker.postAfter(simulation.loadDelay, [this, weak, generation] {
    auto unit = weak.lock();
    if (!unit) return;
    // Read when the delay ends, so a setFill made while the load is pending still decides its
    // outcome.
    bool filled = fill.load() == AdFill::Always;
    {
      std::lock_guard lock(mutex);
      if (unit->destroyed || unit->loaded || unit->generation != generation) return;
      unit->loading = false;
      unit->loaded = filled;
    }
    // Emitted after the lock is released, so a listener can start another load from its callback.
    if (filled) unit->onLoaded.emit();
    else unit->onFailedToLoad.emit("no fill");
  });
}

AdNetwork::AdNetwork(AdSimulation simulation) {
  if (!simulation.clock) throw Error("an ad network needs a clock");
  if (simulation.loadDelay < 0 || simulation.videoLength <= 0)
    throw Error("an ad network needs a load delay of 0 s or more and a video longer than 0 s");
  AdNetwork* none = nullptr;
  if (!gRunning.compare_exchange_strong(none, this)) throw Error("an ad network is running already");
  // The running slot is already claimed; if the core fails to build, it must be given back or no
  // later network could start.
  try {
    core_ = std::make_shared<AdNetworkCore>(simulation);
  } catch (...) {
    gRunning.store(nullptr);
    throw;
  }
}

AdNetwork::~AdNetwork() {
  // Pending loads hold the core as a plain pointer, so the worker stops while the core still
  // exists and before another network may start.
  core_->worker.stop();
  gRunning.store(nullptr);
}

AdNetwork* AdNetwork::current() { return gRunning.load(); }

void AdNetwork::setFill(AdFill fill) { core_->fill.store(fill); }
void AdNetwork::advanceTo(double t) { core_->worker.advanceTo(t); }

std::vector<AdOverlay> AdNetwork::overlays() const {
  std::vector<AdOverlay> out;
  overlays(out);
  return out;
}

// Overwrites the caller's entries in place and trims the rest, so a list passed again and again
// keeps its storage. Reused entries may hold old values, which is why the banner branch also
// resets the countdown and close fields.
void AdNetwork::overlays(std::vector<AdOverlay>& out) const {
  size_t n = 0;
  auto next = [&]() -> AdOverlay& {
    if (out.size() == n) out.emplace_back();
    return out[n];
  };
  {
    std::lock_guard lock(core_->mutex);
    std::erase_if(core_->banners, [](auto& b) { return b.expired(); });
    for (auto& weak : core_->banners) {
      auto banner = weak.lock();
      if (!banner || !banner->loaded || banner->destroyed) continue;
      AdOverlay& strip = next();
      strip.kind = AdOverlayKind::Banner;
      strip.title.assign("Test ad");
      strip.secondsLeft = 0;
      strip.closeButton = false;
      // y grows upwards: a bottom banner starts at 0, the other at 1 - kBannerHeight so that its
      // upper edge is at 1.
      float y = banner->position == AdPosition::Bottom ? 0.f : 1.f - kBannerHeight;
      strip.area = {0, y, 1, kBannerHeight};
      strip.closeRect = {};
      ++n;
    }
  }
  // The screen's overlay comes after the banners. next() may append an entry for it; with nothing
  // to show, n stays put and the resize removes that entry.
  if (core_->screen.overlay(next())) ++n;
  out.resize(n);
}

bool AdNetwork::takesPointer() const { return core_->screen.showing(); }
bool AdNetwork::pointerDown(float x, float y) { return core_->screen.pointerDown(x, y); }
bool AdNetwork::closeNow() { return core_->screen.closeNow(); }
bool AdNetwork::finishNow() { return core_->screen.finishNow(); }

AdShowCounts AdNetwork::counts() const {
  std::lock_guard lock(core_->mutex);
  return core_->counts;
}

// Turns the stored indices back into unit ids and device lists, copied under the lock so the
// result stays valid afterwards.
std::vector<AdLoadRecord> AdNetwork::loads() const {
  std::lock_guard lock(core_->mutex);
  std::vector<AdLoadRecord> out;
  out.reserve(core_->loads.size());
  for (const auto& l : core_->loads)
    out.push_back({l.format, core_->loadUnits[l.unit], core_->loadDevices[l.devices], l.at});
  return out;
}

}  // namespace gb
