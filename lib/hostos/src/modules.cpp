#include "hostos/modules.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace hostos {

namespace {

constexpr std::size_t max_modules = 256;
constexpr std::size_t max_path = 512;

struct Module {
    char path[max_path];
    const char* file_name;
    std::uintptr_t bias;
    std::uintptr_t low;
    std::uintptr_t high;
    // The symbol table in the mapped file, or null when there is none.
    const Elf64_Sym* symbols;
    std::size_t symbol_count;
    const char* strings;
    std::size_t strings_size;
};

struct ModuleTable {
    std::array<Module, max_modules> modules;
    std::size_t count;
};

// Tables are never freed or unmapped: a fault handler may still read an old
// one while a new one is recorded.
std::atomic<ModuleTable*> current_table{nullptr};
std::mutex record_mutex;

void read_symbols(Module& module) {
    const int fd = open(module.path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    void* mapping = MAP_FAILED;
    if (fstat(fd, &info) == 0 && info.st_size > static_cast<off_t>(sizeof(Elf64_Ehdr))) {
        mapping = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    close(fd);
    if (mapping == MAP_FAILED) {
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(mapping);
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes);
    auto fits = [size](std::uint64_t offset, std::uint64_t length) {
        return offset <= size && length <= size - offset;
    };
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64 ||
        header->e_shentsize != sizeof(Elf64_Shdr) ||
        !fits(header->e_shoff, std::uint64_t{header->e_shnum} * sizeof(Elf64_Shdr))) {
        munmap(mapping, size);
        return;
    }
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes + header->e_shoff);
    const Elf64_Shdr* table = nullptr;
    for (int wanted : {SHT_SYMTAB, SHT_DYNSYM}) {
        for (std::size_t i = 0; i < header->e_shnum && table == nullptr; ++i) {
            if (sections[i].sh_type == static_cast<Elf64_Word>(wanted)) {
                table = &sections[i];
            }
        }
        if (table != nullptr) {
            break;
        }
    }
    if (table == nullptr || table->sh_link >= header->e_shnum || !fits(table->sh_offset, table->sh_size)) {
        munmap(mapping, size);
        return;
    }
    const Elf64_Shdr& strings = sections[table->sh_link];
    if (!fits(strings.sh_offset, strings.sh_size)) {
        munmap(mapping, size);
        return;
    }
    module.symbols = reinterpret_cast<const Elf64_Sym*>(bytes + table->sh_offset);
    module.symbol_count = table->sh_size / sizeof(Elf64_Sym);
    module.strings = reinterpret_cast<const char*>(bytes + strings.sh_offset);
    module.strings_size = strings.sh_size;
}

int add_module(dl_phdr_info* info, std::size_t, void* data) {
    auto* table = static_cast<ModuleTable*>(data);
    if (table->count == max_modules) {
        return 1;
    }
    Module& module = table->modules[table->count];
    module = {};
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD) {
            low = std::min<std::uintptr_t>(low, info->dlpi_addr + segment.p_vaddr);
            high = std::max<std::uintptr_t>(high, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
        }
    }
    if (low >= high) {
        return 0;
    }
    const char* name = info->dlpi_name;
    if (name == nullptr || name[0] == '\0') {
        // The executable itself.
        const ssize_t length = readlink("/proc/self/exe", module.path, max_path - 1);
        module.path[length > 0 ? length : 0] = '\0';
    } else {
        std::strncpy(module.path, name, max_path - 1);
    }
    const char* slash = std::strrchr(module.path, '/');
    module.file_name = slash != nullptr ? slash + 1 : module.path;
    module.bias = info->dlpi_addr;
    module.low = low;
    module.high = high;
    if (module.path[0] == '/') {
        read_symbols(module);
    }
    ++table->count;
    return 0;
}

const Module* module_of(std::uintptr_t address) {
    const ModuleTable* table = current_table.load(std::memory_order_acquire);
    if (table == nullptr) {
        return nullptr;
    }
    for (std::size_t i = 0; i < table->count; ++i) {
        const Module& module = table->modules[i];
        if (address >= module.low && address < module.high) {
            return &module;
        }
    }
    return nullptr;
}

// Appends to a bounded buffer; the reader keeps it terminated.
struct NameBuffer {
    char* out;
    std::size_t capacity;
    std::size_t size = 0;

    void put(const char* text, std::size_t length) {
        for (std::size_t i = 0; i < length && size + 1 < capacity; ++i) {
            out[size++] = text[i];
        }
        out[size] = '\0';
    }
};

bool read_length(const char*& p, std::size_t& length) {
    if (*p < '0' || *p > '9') {
        return false;
    }
    length = 0;
    while (*p >= '0' && *p <= '9') {
        length = length * 10 + static_cast<std::size_t>(*p++ - '0');
    }
    return std::strlen(p) >= length;
}

// The qualified name of an Itanium-mangled function without its parameters;
// false for what this short reader does not know (operators, templates
// outside the last component), so the caller keeps the mangled text.
bool plain_name(const char* mangled, NameBuffer& name) {
    const char* p = mangled + 2;
    const bool nested = *p == 'N';
    if (nested) {
        ++p;
        while (*p == 'K' || *p == 'V' || *p == 'r' || *p == 'R' || *p == 'O') {
            ++p;
        }
    }
    const char* last = nullptr;
    std::size_t last_length = 0;
    bool first = true;
    while (*p != '\0') {
        if (*p == 'E' || *p == 'I') {
            break;
        }
        const char* component = nullptr;
        std::size_t length = 0;
        bool std_prefix = false;
        if (p[0] == 'S' && p[1] == 't') {
            component = "std";
            length = 3;
            p += 2;
            std_prefix = true;
        } else if ((p[0] == 'C' && (p[1] >= '1' && p[1] <= '3')) || (p[0] == 'D' && (p[1] >= '0' && p[1] <= '2'))) {
            if (last == nullptr) {
                return false;
            }
            if (!first) {
                name.put("::", 2);
            }
            if (p[0] == 'D') {
                name.put("~", 1);
            }
            name.put(last, last_length);
            p += 2;
            first = false;
            continue;
        } else if (read_length(p, length)) {
            component = p;
            p += length;
        } else {
            return false;
        }
        if (!first) {
            name.put("::", 2);
        }
        name.put(component, length);
        last = component;
        last_length = length;
        first = false;
        // Outside a nested name only "St" has a name after it.
        if (!nested && !std_prefix) {
            break;
        }
    }
    return !first;
}

}  // namespace

void record_modules() {
    std::lock_guard lock(record_mutex);
    auto* table = static_cast<ModuleTable*>(
        mmap(nullptr, sizeof(ModuleTable), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (table == MAP_FAILED) {
        return;
    }
    table->count = 0;
    dl_iterate_phdr(add_module, table);
    current_table.store(table, std::memory_order_release);
}

bool find_module(std::uintptr_t address, CodeLocation& out) {
    const Module* module = module_of(address);
    if (module == nullptr) {
        return false;
    }
    out.module = module->file_name;
    out.module_offset = address - module->low;
    return true;
}

bool find_function_name(std::uintptr_t address, char* name, std::size_t capacity, std::uintptr_t& offset) {
    const Module* module = module_of(address);
    if (module == nullptr || module->symbols == nullptr || capacity == 0) {
        return false;
    }
    const std::uintptr_t value = address - module->bias;
    const Elf64_Sym* best = nullptr;
    for (std::size_t i = 0; i < module->symbol_count; ++i) {
        const Elf64_Sym& symbol = module->symbols[i];
        const unsigned type = ELF64_ST_TYPE(symbol.st_info);
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
            symbol.st_name >= module->strings_size) {
            continue;
        }
        const std::uint64_t size = symbol.st_size == 0 ? 1 : symbol.st_size;
        if (value >= symbol.st_value && value - symbol.st_value < size &&
            (best == nullptr || symbol.st_value > best->st_value)) {
            best = &symbol;
        }
    }
    if (best == nullptr) {
        return false;
    }
    const char* mangled = module->strings + best->st_name;
    const std::size_t room = module->strings_size - best->st_name;
    if (strnlen(mangled, room) == room) {
        return false;
    }
    NameBuffer buffer{name, capacity};
    name[0] = '\0';
    if (std::strncmp(mangled, "_Z", 2) != 0 || !plain_name(mangled, buffer)) {
        buffer.size = 0;
        buffer.put(mangled, std::strlen(mangled));
    }
    offset = value - best->st_value;
    return true;
}

}  // namespace hostos
