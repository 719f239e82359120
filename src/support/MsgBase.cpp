/*
 * Keeps data as a bare pointer, so the payload must outlive its readers.
 */
#include "support/MsgBase.h"

namespace gb {

MsgBase::MsgBase(Component* sender, int32_t id, const void* data) : sender_(sender), id_(id), data_(data) {}

MsgBase MsgBase::Create(Component* sender, int32_t id, const void* data) { return MsgBase(sender, id, data); }

}  // namespace gb
