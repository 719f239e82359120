#pragma once
#include <cstdint>

#include "platform/scene/Component.h"

namespace gb {

// A message from one component to others: who sent it, which message (a VShareData id) and an
// optional payload. Immutable once made; it owns neither the sender nor the payload.
class MsgBase {
 public:
  MsgBase(Component* sender, int32_t id, const void* data);
  static MsgBase Create(Component* sender, int32_t id, const void* data);

  Component* sender() const { return sender_.get(); }  // nullptr once the sender is destroyed
  int32_t id() const { return id_; }
  const void* data() const { return data_; }  // may be nullptr

 private:
  const Ref<Component> sender_;
  const int32_t id_;
  const void* const data_;
};

}  // namespace gb
