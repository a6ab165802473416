#include "hostos/library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <cstring>

namespace hostos {

namespace {

void* open_bound_now(const char* name, std::string& error, int more_flags = 0) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL | more_flags);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown loader failure";
    }
    return library;
}

}  // namespace

void* open_library(const std::string& absolute_path, std::string& error) {
    return open_bound_now(absolute_path.c_str(), error);
}

void* open_system_library(const char* file_name, std::string& error) { return open_bound_now(file_name, error); }

bool keep_system_library_loaded(const char* file_name, std::string& error) {
    // The handle is dropped on purpose: with RTLD_NODELETE no dlclose would
    // unload the library anyway.
    return open_bound_now(file_name, error, RTLD_NODELETE) != nullptr;
}

bool keep_library_of_loaded(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0')
        return false;
    // RTLD_NOLOAD: only a library that is mapped already is pinned, never a
    // second copy loaded from wherever the name leads.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

void* library_symbol(void* library, const char* name) {
    return library != nullptr ? dlsym(library, name) : nullptr;
}

void close_library(void* library) {
    if (library != nullptr) {
        dlclose(library);
    }
}

bool set_code_access(void* address, std::size_t size, CodeAccess access) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(address) + size + page - 1) & ~(page - 1);
    const int prot = access == CodeAccess::ReadWriteExecute ? PROT_READ | PROT_WRITE | PROT_EXEC : PROT_READ | PROT_EXEC;
    return mprotect(reinterpret_cast<void*>(first), end - first, prot) == 0;
}

namespace {

struct Owner {
    std::uintptr_t address = 0;
    std::uintptr_t base = 0;
    std::string path;
    bool found = false;
};

int find_owner(dl_phdr_info* info, std::size_t, void* data) {
    auto* owner = static_cast<Owner*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (owner->address >= start && owner->address < start + ph.p_memsz) {
            owner->base = info->dlpi_addr;
            owner->path = info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' ? info->dlpi_name : "/proc/self/exe";
            owner->found = true;
            return 1;
        }
    }
    return 0;
}

}  // namespace

bool function_symbol_extent(const void* address, std::size_t& size, std::size_t& names) {
    Owner owner;
    owner.address = reinterpret_cast<std::uintptr_t>(address);
    dl_iterate_phdr(find_owner, &owner);
    if (!owner.found) return false;
    const int fd = open(owner.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(ElfW(Ehdr)))) {
        close(fd);
        return false;
    }
    const auto file_size = static_cast<std::size_t>(st.st_size);
    void* map = mmap(nullptr, file_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(map);
    auto inside = [&](std::uint64_t offset, std::uint64_t length) {
        return offset <= file_size && length <= file_size - offset;
    };
    const auto* eh = reinterpret_cast<const ElfW(Ehdr)*>(bytes);
    const std::uintptr_t wanted = owner.address - owner.base;
    bool found = false;
    size = 0;
    names = 0;
    if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) == 0 && eh->e_shentsize == sizeof(ElfW(Shdr)) &&
        inside(eh->e_shoff, std::uint64_t{eh->e_shnum} * sizeof(ElfW(Shdr)))) {
        const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(bytes + eh->e_shoff);
        // The full table when the file keeps it, else the exported one.
        for (std::uint32_t wanted_type : {std::uint32_t{SHT_SYMTAB}, std::uint32_t{SHT_DYNSYM}}) {
            for (std::size_t s = 0; s < eh->e_shnum && !found; ++s) {
                const ElfW(Shdr)& sh = sections[s];
                if (sh.sh_type != wanted_type || sh.sh_entsize != sizeof(ElfW(Sym)) || !inside(sh.sh_offset, sh.sh_size))
                    continue;
                const auto* symbols = reinterpret_cast<const ElfW(Sym)*>(bytes + sh.sh_offset);
                for (std::size_t k = 0; k < sh.sh_size / sizeof(ElfW(Sym)); ++k) {
                    const ElfW(Sym)& sym = symbols[k];
                    if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF || sym.st_value != wanted)
                        continue;
                    size = names == 0 ? sym.st_size : std::min<std::size_t>(size, sym.st_size);
                    ++names;
                }
                found = names != 0;
            }
            if (found) break;
        }
    }
    munmap(map, file_size);
    return found;
}

}  // namespace hostos
