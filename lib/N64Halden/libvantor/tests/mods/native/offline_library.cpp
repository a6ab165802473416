// What an offline mod library provides for a mod of three unnamed functions.
// DROP_FUNC1 leaves out the second function, DROP_SECTIONS the section table.
#include <cstdint>

#include "halden/context.h"

#define EXPORT __attribute__((visibility("default")))

extern "C" {

EXPORT std::uint32_t vantor_api_version = 1;
EXPORT GeneratedFunction* imported_funcs[2] = {};
EXPORT GeneratedFunction* reference_symbol_funcs[1] = {};
// Sentinels: a construction that gives up must leave them as they are.
EXPORT std::uint32_t base_event_index = 0xDEADBEEFu;
EXPORT void* vantor_trigger_event = reinterpret_cast<void*>(1);
EXPORT void* get_function = reinterpret_cast<void*>(1);
EXPORT void* cop0_status_write = reinterpret_cast<void*>(1);
EXPORT void* cop0_status_read = reinterpret_cast<void*>(1);
EXPORT void* switch_error = reinterpret_cast<void*>(1);
EXPORT void* do_break = reinterpret_cast<void*>(1);
EXPORT const std::uint32_t* reference_section_addresses = reinterpret_cast<const std::uint32_t*>(1);
#ifndef DROP_SECTIONS
EXPORT std::uint32_t section_addresses[1] = {};
#endif

static std::uint32_t section_addresses_or_zero() {
#ifndef DROP_SECTIONS
    return section_addresses[0];
#else
    return 0;
#endif
}

// Each returns its index plus what the first import returns.
EXPORT void mod_func_0(std::uint8_t* rdram, RegisterContext* ctx) {
    imported_funcs[0](rdram, ctx);
    ctx->r[2] += 0;
}
#ifndef DROP_FUNC1
EXPORT void mod_func_1(std::uint8_t* rdram, RegisterContext* ctx) {
    imported_funcs[0](rdram, ctx);
    ctx->r[2] += 1;
}
#endif
EXPORT void mod_func_2(std::uint8_t* rdram, RegisterContext* ctx) {
    reference_symbol_funcs[0](rdram, ctx);
    ctx->r[2] += section_addresses_or_zero();
}
}
