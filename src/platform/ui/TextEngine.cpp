/*
 * Holds one process-wide engine pointer without owning it; a later install replaces it.
 */
#include "platform/ui/TextEngine.h"

namespace gb {
namespace {
TextEngine* gEngine = nullptr;
}

TextEngine* TextEngine::current() { return gEngine; }
void TextEngine::install(TextEngine* engine) { gEngine = engine; }

}  // namespace gb
