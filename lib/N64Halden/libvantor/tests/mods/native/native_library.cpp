// A native library a mod names in its manifest. API_VERSION unset: the
// library exports no version at all.
#include <cstdint>

#include "halden/context.h"

extern "C" {
#ifdef API_VERSION
__attribute__((visibility("default"))) std::uint32_t vantor_api_version = static_cast<std::uint32_t>(API_VERSION);
#endif

__attribute__((visibility("default"))) void native_double(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[2] = static_cast<std::int32_t>(static_cast<std::uint32_t>(ctx->r[4]) * 2u);
}

__attribute__((visibility("default"))) void native_negate(std::uint8_t*, RegisterContext* ctx) {
    ctx->r[2] = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(ctx->r[4]));
}
}
