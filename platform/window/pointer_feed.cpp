#include "platform/window/pointer_feed.h"

namespace platform {

// The mouse hook takes these once it exists; until then they end here.
void FeedPointerHook(UINT /*message*/, POINT /*screen*/) {}

} // namespace platform
