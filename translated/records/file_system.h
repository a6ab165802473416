#pragma once
// The file system's records: the table header on the cartridge and its
// entries, archive heads and directories, the archive and handle tables, the
// loader's requests and work slots, and the cache record. The requests and
// transfers of the DMA service are here too, as the loader makes them.
#include <cstdint>

namespace translated::records {

// The table header on the cartridge and its entries.
struct FsTable {
    static constexpr std::uint32_t cartridge = 0xB0131EA0;
    static constexpr std::uint32_t size = 64;
    static constexpr std::uint32_t base = 0xB0131EE0;
    static constexpr std::uint32_t name = 0x00;
    static constexpr std::uint32_t not_mountable = 0x18;
    static constexpr std::uint32_t archive_offset = 0x1C;
    static constexpr std::uint32_t entry_size = 32;
};

// The head of an archive on the cartridge.
struct FsArchiveHead {
    static constexpr std::uint32_t directory_offset = 0x0;
    static constexpr std::uint32_t directory_size = 0x4;  // bit 31 is no part of it
    static constexpr std::uint32_t size = 8;
};

struct FsDirEntry {
    static constexpr std::uint32_t data_offset = 0x00;
    static constexpr std::uint32_t size = 0x04;
    static constexpr std::uint32_t stored_size = 0x08;  // 0xFFFFFFFF: stored raw
    static constexpr std::uint32_t flags = 0x0C;        // byte
    static constexpr std::uint32_t span = 0x0E;         // u16: 32 x entries with the subtree
    static constexpr std::uint32_t name = 0x10;
    static constexpr std::uint32_t name_length = 16;
    static constexpr std::uint32_t record_size = 32;
};

struct FsArchive {
    static constexpr std::uint32_t base = 0x80102670;
    static constexpr std::uint32_t record_size = 80;
    static constexpr std::uint32_t count = 4;
    static constexpr std::uint32_t first = 0x00;
    static constexpr std::uint32_t base_path = 0x20;
    static constexpr std::uint32_t base_path_size = 44;
    static constexpr std::uint32_t directory = 0x40;
    static constexpr std::uint32_t start = 0x44;
    static constexpr std::uint32_t entry_count = 0x48;
    static constexpr std::uint32_t reserved = 0x4C;  // u16
    static constexpr std::uint32_t mounted = 0x4E;   // byte
};

struct FsHandle {
    static constexpr std::uint32_t base = 0x801027B0;
    static constexpr std::uint32_t record_size = 24;
    static constexpr std::uint32_t count = 16;
    static constexpr std::uint32_t in_use = 0x00;  // byte
    static constexpr std::uint32_t entry = 0x04;
    static constexpr std::uint32_t word8 = 0x08;
    static constexpr std::uint32_t kept = 0x0C;  // u16: the open's fifth argument
    static constexpr std::uint32_t archive = 0x10;
    static constexpr std::uint32_t word14 = 0x14;
};

// A request to the loader; a JobMessage header first.
struct FsRequest {
    static constexpr std::uint32_t base = 0x80102CF0;
    static constexpr std::uint32_t record_size = 40;
    static constexpr std::uint32_t count = 8;
    static constexpr std::uint32_t reply = 0x10;
    static constexpr std::uint32_t requester = 0x14;
    static constexpr std::uint32_t target = 0x18;  // open: entry; close, read: handle
    static constexpr std::uint32_t place = 0x1C;   // open: archive; read: offset
    static constexpr std::uint32_t amount = 0x20;  // open: u16 kept word; read: u32 count
    static constexpr std::uint32_t destination = 0x24;
};

// The loader's work record, and the read step's state in it.
struct FsLoaderSlot {
    static constexpr std::uint32_t base = 0x80102950;
    static constexpr std::uint32_t record_size = 116;
    static constexpr std::uint32_t count = 8;
    static constexpr std::uint32_t kind = 0x00;     // byte: 0 open, 1 close, 2 read
    static constexpr std::uint32_t pending = 0x01;  // byte
    static constexpr std::uint32_t request = 0x04;
    static constexpr std::uint32_t flags = 0x08;  // u16
    static constexpr std::uint32_t dma_slot = 0x0C;
    static constexpr std::uint32_t stream = 0x10;  // InflateStream
    static constexpr std::uint32_t block = 0x48;
    static constexpr std::uint32_t cartridge = 0x50;
    static constexpr std::uint32_t fetched = 0x54;
    static constexpr std::uint32_t to_fetch = 0x58;
    static constexpr std::uint32_t chunk = 0x5C;
    static constexpr std::uint32_t decoded = 0x60;
    static constexpr std::uint32_t window = 0x64;
    static constexpr std::uint32_t previous_total = 0x68;
    static constexpr std::uint32_t to_deliver = 0x6C;
    static constexpr std::uint32_t odd = 0x70;  // byte
};

// The cache record (FsGlobals::cache_record) and the two 16-byte headers it
// writes into the cache block, at its start and at its end header.
struct FsCacheRecord {
    static constexpr std::uint32_t block = 0x00;
    static constexpr std::uint32_t end_header = 0x04;
    static constexpr std::uint32_t free_size = 0x08;     // size - 16
    static constexpr std::uint32_t size_less_54 = 0x0C;  // size - 54
};
struct FsCacheHeader {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;
    static constexpr std::uint32_t size = 0x08;
    static constexpr std::uint32_t spare = 0x0C;
    static constexpr std::uint32_t header_size = 16;
};

// One entry of the DMA service's ring.
struct DmaRequest {
    static constexpr std::uint32_t count = 0x00;
    static constexpr std::uint32_t cartridge = 0x04;
    static constexpr std::uint32_t destination = 0x08;
    static constexpr std::uint32_t notify_queue = 0x0C;
    static constexpr std::uint32_t kind = 0x10;  // byte: 0 transfer, 1 notification
    static constexpr std::uint32_t record_size = 20;
    static constexpr std::uint32_t triple_size = 12;  // {count, cartridge, destination} of a batch
};

// The segment list load_overlay builds in its frame for dma_segment_list_guess.
struct SegmentList {
    static constexpr std::uint32_t cartridge = 0x00;    // 8 x u32
    static constexpr std::uint32_t destination = 0x20;  // 8 x u32
    static constexpr std::uint32_t size = 0x40;         // 8 x u32
    static constexpr std::uint32_t count = 0x60;
    static constexpr std::uint32_t zero_start = 0x64;
    static constexpr std::uint32_t zero_size = 0x68;
    static constexpr std::uint32_t record_size = 108;
};

}  // namespace translated::records
