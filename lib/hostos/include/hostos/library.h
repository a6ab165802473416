#pragma once
// Shared libraries loaded at run time, and the rewriting of native code that
// is already mapped (the entry redirects of replaced game functions).
#include <cstddef>
#include <string>

namespace hostos {

// What a shared library's file name ends with on this host.
inline constexpr const char* library_extension = ".so";

// Loads the library at an absolute path with every symbol bound now and none
// made visible to later libraries; the libraries it needs are found through
// its own search path (RUNPATH $ORIGIN for its folder). Null on failure, with
// the loader's reason in `error`.
void* open_library(const std::string& absolute_path, std::string& error);
// Loads a library of the system by its file name (e.g. "libvulkan.so.1"),
// found where the system's loader looks, bound the same way.
void* open_system_library(const char* file_name, std::string& error);
// Loads a library of the system as open_system_library does and keeps it
// mapped until the process ends, even once every handle to it is closed: for
// a library whose own globals must outlive its last user (a Vulkan driver
// the loader unloads with its instance). False, with the reason, when it
// does not load.
bool keep_system_library_loaded(const char* file_name, std::string& error);
// Keeps the already loaded library that holds `address` (one of its
// functions) mapped until the process ends, as above. False when no library
// loaded by name holds it.
bool keep_library_of_loaded(const void* address);
// The address of an exported symbol; null when the library has none.
void* library_symbol(void* library, const char* name);
void close_library(void* library);

// The host reports no previous protection, so a caller names the one to
// restore: program text and generated code are both read and execute.
enum class CodeAccess { ReadExecute, ReadWriteExecute };

// Changes the access of every page that [address, address + size) touches,
// which may be two. Writable code stays executable: other threads may run
// code on the same page meanwhile.
bool set_code_access(void* address, std::size_t size, CodeAccess access);

// What the symbol table of the loaded file holding `address` says of the
// function that starts there: its size in bytes and how many function
// symbols share the address (more than one when identical code was folded).
// False when the file has no symbol table or no function starts there.
bool function_symbol_extent(const void* address, std::size_t& size, std::size_t& names);

}  // namespace hostos
