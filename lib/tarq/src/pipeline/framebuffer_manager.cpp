/*
 * Tracks the images a console program keeps in RDRAM, one record per start address, and moves
 * pixels between that memory and GPU textures. hashRAM finds images whose bytes no longer match
 * their stored hash, and uploadRAM turns those into pooled textures and draw operations. In the
 * other direction, a target is read back and writeReadbackToRAM puts its rows into RDRAM. A second
 * set of records notes which texture memory words were loaded from such images, so that
 * findTMEMTileCopy can answer a texture lookup with a GPU copy. The frame marker ties this
 * together: resetOperations advances it and thereby frees the pool entries and tile copies of the
 * finished frame for reuse.
 */
#include "tarq/framebuffer_manager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "hostos/environment.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"

#include <xxhash.h>

namespace Tarq {

uint64_t hashBytes(const void *data, size_t length) { return XXH3_64bits(data, length); }

// Covers the raw bytes of the whole tile, so two tiles over the same rectangle still hash
// differently when, say, their line width or dither pattern differs.
uint64_t FramebufferTile::hash() const { return XXH3_64bits(this, sizeof(*this)); }

namespace {

bool uploadLogEnabled() { return hostos::env_switch("AESK_FB_UPLOAD_LOG"); }

bool noDepthUpload() { return hostos::env_switch("AESK_NO_DEPTH_UPLOAD"); }

// The returned pointers are borrowed from the pool entry, which has to stay acquired while they
// are in use. A null entry or one without a write set gives an empty target, so a failed acquire
// can be passed straight in.
FramebufferUploadTarget uploadTargetOf(RenderTargetPoolEntry *entry) {
    if (entry == nullptr || entry->writeSet == nullptr) {
        return {};
    }
    return {entry->texture.get(), entry->changeMask.get(), entry->writeSet->descriptorSet.get(),
            entry->unusedOutput.get()};
}

// The part of [address, address + length) that lies in RDRAM.
uint32_t clampedLength(uint32_t address, uint32_t length, uint32_t rdramSize) {
    // Tested first because the subtraction below would wrap for an address past the end. With
    // 0x400000 bytes of RDRAM, address 0x3FFF00 and length 0x200 give 0x100.
    if (address >= rdramSize) {
        return 0;
    }
    return std::min(length, rdramSize - address);
}

// Works on the bytes as they lie in host memory, without undoing the word order, since the result
// is only compared with earlier hashes of the same kind. An image with nothing inside RDRAM yields
// the constant hash of zero bytes, and no pointer past the end is formed for it.
uint64_t hashRAMBytes(const uint8_t *rdram, uint32_t rdramSize, const Framebuffer &fb) {
    const uint32_t length = clampedLength(fb.address, fb.trackedBytes, rdramSize);
    return XXH3_64bits(length != 0 ? rdram + fb.address : rdram, length);
}

} // namespace

void Framebuffer::discardDrawnUsage() {
    lastDrawnUsage = 0;
    modifiedRect.reset();
}

// The counts add up across calls until resetTracking zeroes them.
void Framebuffer::addRectCounters(const uint32_t counts[4]) {
    for (int i = 0; i < 4; i++) {
        ditherCounts[i] += counts[i];
    }
}

// Picks the pattern counted most often; a tie goes to the lower index, so counts of 3, 7, 7, 0
// give 1. All zeros must be told apart first, or an image with no counts would pass for one drawn
// with pattern 0.
uint32_t Framebuffer::ditherPattern() const {
    if (std::all_of(std::begin(ditherCounts), std::end(ditherCounts), [](uint32_t n) { return n == 0; })) {
        return NoDither;
    }
    uint32_t best = 0;
    for (uint32_t i = 1; i < 4; i++) {
        if (ditherCounts[i] > ditherCounts[best]) {
            best = i;
        }
    }
    return best;
}

// Copies the image's current RDRAM rows into swapBuffer in console byte order and hands them to
// the transfer, whose result the manager's uploadRAM takes as the number of changed pixels. Zero
// also comes back when there is no whole-byte row or no RDRAM.
uint32_t Framebuffer::uploadChanges(RenderWorker *worker, const FramebufferUploadTarget &target, const uint8_t *rdram,
                                    uint32_t rdramSize, uint32_t rows, uint8_t imageFmt,
                                    const ShaderLibrary *shaders) {
    const uint32_t rowBytes = imageRowBytes(width);
    if (rowBytes == 0 || rdram == nullptr) {
        return 0;
    }
    // Asking for UINT32_MAX bytes yields whatever is left between the image and the end of RDRAM.
    // Dividing by the row size then drops a partial last row: 1500 bytes left with 640-byte rows
    // allow 2 rows. It also keeps rows * rowBytes within 32 bits.
    const uint32_t available = std::min(clampedLength(address, UINT32_MAX, rdramSize), MaxTransferBytes);
    rows = std::min({rows, available / rowBytes, MaxTransferDimension});
    const uint32_t length = rows * rowBytes;
    if (swapBuffer.size() < length) {
        swapBuffer.resize(length);
    }
    readConsoleBytes(rdram, rdramSize, address, swapBuffer.data(), length);
    return transfer.uploadRAM(worker, target, width, rows, siz, imageFmt, swapBuffer.data(), false, shaders);
}

uint32_t Framebuffer::uploadChanges(RenderWorker *worker, RenderTargetPoolEntry *poolEntry, const uint8_t *rdram,
                                    uint32_t rdramSize, uint32_t rows, uint8_t imageFmt,
                                    const ShaderLibrary *shaders) {
    return uploadChanges(worker, uploadTargetOf(poolEntry), rdram, rdramSize, rows, imageFmt, shaders);
}

// Uploads from a caller's buffer rather than live RDRAM, into a freshly acquired pool entry. A
// non-null result is still acquired and remains the pool's property; null means bad input, no
// whole row, or an upload that changed nothing.
RenderTargetPoolEntry *Framebuffer::uploadToPooledTexture(RenderWorker *worker, RenderTargetPool &pool,
                                                          uint32_t usage, uint8_t imageFmt, const uint8_t *bytes,
                                                          uint32_t byteCount, uint32_t bytesAddress, uint32_t rows,
                                                          const ShaderLibrary *shaders) {
    const uint32_t rowBytes = imageRowBytes(width);
    if (rowBytes == 0 || bytes == nullptr || worker == nullptr || shaders == nullptr) {
        return nullptr;
    }
    rows = std::min({rows, std::min(byteCount, MaxTransferBytes) / rowBytes, MaxTransferDimension});
    if (rows == 0) {
        return nullptr;
    }
    const uint32_t length = rows * rowBytes;
    if (swapBuffer.size() < length) {
        swapBuffer.resize(length);
    }
    // Reading from offset 0 of the buffer matches the console's byte order only if the buffer
    // starts on a word boundary, because bytes are swapped within each 4-byte word.
    if ((bytesAddress & 3) == 0) {
        readConsoleBytes(bytes, byteCount, 0, swapBuffer.data(), length);
    } else {
        // The bytes begin inside a word: the console's byte i lies at
        // (bytesAddress + i) ^ 3 of RDRAM.
        for (uint32_t i = 0; i < length; i++) {
            // Signed, because the swapped position can fall before the buffer. With bytesAddress
            // 0x102, byte 0 lies at 0x101, which is offset -1 and reads as 0, while byte 2 lies at
            // 0x107, offset 5.
            const int64_t at = int64_t((uint64_t(bytesAddress) + i) ^ 3) - int64_t(bytesAddress);
            swapBuffer[i] = (at >= 0 && at < int64_t(byteCount)) ? bytes[at] : 0;
        }
    }
    RenderTargetPoolEntry *entry = pool.acquire(worker, usage == RenderTarget::DepthUsage, width, rows, shaders->usesHDR);
    const uint32_t changed = transfer.uploadRAM(worker, uploadTargetOf(entry), width, rows, siz, imageFmt,
                                                swapBuffer.data(), true, shaders);
    // The caller gets null in this case and would have no id to release the entry with, so it goes
    // back to the pool here.
    if (changed == 0 && entry != nullptr) {
        pool.release(entry->id);
    }
    return changed != 0 ? entry : nullptr;
}

// Uploads rows as they were when logged instead of as RDRAM holds them now. The entry is looked up
// by log id and the address of the first wanted row; if there is none, the result is null.
RenderTargetPoolEntry *Framebuffer::uploadSnapshot(RenderWorker *worker, const ByteLog &log, RenderTargetPool &pool,
                                                   uint32_t usage, uint8_t imageFmt, uint32_t logId,
                                                   uint32_t rowOffset, uint32_t rows, const ShaderLibrary *shaders) {
    // Summed in 64 bits so that a row offset past the 32-bit address space is rejected instead of
    // wrapping to a low address.
    const uint64_t first = uint64_t(address) + uint64_t(rowOffset) * imageRowBytes(width);
    if (first > UINT32_MAX) {
        return nullptr;
    }
    const std::optional<ByteLog::Entry> stored = log.find(logId, uint32_t(first));
    if (!stored.has_value()) {
        return nullptr;
    }
    return uploadToPooledTexture(worker, pool, usage, imageFmt, log.data(*stored), stored->length, uint32_t(first),
                                 rows, shaders);
}

void Framebuffer::readbackTarget(RenderWorker *worker, RenderTarget *target, uint32_t rowWidth, uint32_t rowBegin,
                                 uint32_t rowEnd, uint8_t imageFmt, uint32_t ditherRandomSeed,
                                 const ShaderLibrary *shaders) {
    FramebufferReadbackSource source;
    if (target != nullptr && !target->isEmpty() && worker != nullptr && shaders != nullptr) {
        // The resolve comes before the descriptor set is built, as the set points at the resolved
        // texture. The set is made on the first read-back and then kept with the target.
        target->resolve(worker, shaders);
        if (target->readbackSet == nullptr) {
            target->readbackSet = std::make_unique<FbWriteInputDescriptorSet>(worker->device);
            target->readbackSet->descriptorSet->setTexture(target->readbackSet->gInput, target->getResolvedTexture(),
                                                           strov::RenderTextureLayout::SHADER_READ,
                                                           target->getResolvedTextureView());
        }
        source = {target->getResolvedTexture(), target->readbackSet->descriptorSet.get(),
                  target->multisampling.sampleCount};
    }
    // A missing target still takes its read-back slot, so the ones after it
    // keep their places.
    readbackImage(worker, source, rowWidth, rowBegin, rowEnd, imageFmt, ditherRandomSeed, shaders);
}

// The dither pattern is worked out from the counts at the time of this call, so it has to come
// before resetTracking clears them.
void Framebuffer::readbackImage(RenderWorker *worker, const FramebufferReadbackSource &source, uint32_t rowWidth,
                                uint32_t rowBegin, uint32_t rowEnd, uint8_t imageFmt, uint32_t ditherRandomSeed,
                                const ShaderLibrary *shaders) {
    transfer.readback(worker, source, rowWidth, rowBegin, rowEnd, siz, imageFmt, ditherPattern(), ditherRandomSeed,
                      shaders);
}

// Second half of a read-back: fetches rows the transfer has read from the GPU and stores them in
// RDRAM in the console's byte order. Only as many bytes as copyReadback reports are written.
void Framebuffer::writeReadbackToRAM(uint8_t *rdram, uint32_t rdramSize, uint32_t rowWidth, uint32_t rowBegin,
                                     uint32_t rowEnd) {
    const uint64_t rowBytes = imageRowBytes(std::min(rowWidth, MaxTransferDimension));
    if (rowBytes == 0 || rowBegin >= rowEnd || rdram == nullptr) {
        return;
    }
    const uint64_t length = std::min<uint64_t>(uint64_t(rowEnd - rowBegin) * rowBytes, MaxTransferBytes);
    // Scratch space kept per thread and only ever grown. copyReadback is not told its size, so it
    // must hold the full row range before the call.
    thread_local std::vector<uint8_t> rows;
    if (rows.size() < length) {
        rows.resize(length);
    }
    const uint32_t copied = transfer.copyReadback(rowBegin, rowEnd, rowWidth, siz, rows.data());
    // The 64-bit sum is capped at the RDRAM size before it is narrowed; a start row far past the
    // end would otherwise wrap round to a valid low address.
    const uint64_t destination = std::min<uint64_t>(address + uint64_t(rowBegin) * rowBytes, rdramSize);
    writeConsoleBytes(rdram, rdramSize, uint32_t(destination), rows.data(), copied);
}

// Finds or creates the record at this address and gives it the requested shape. A new width or
// pixel size starts the height afresh; with the same shape it can only grow, so heights 100, 240
// and 50 in turn leave 100, 240 and 240. The two changed flags describe the latest call alone.
Framebuffer &FramebufferManager::get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height) {
    Framebuffer &fb = framebuffers[address];
    fb.widthChanged = width != fb.width;
    fb.sizChanged = siz != fb.siz;
    if (fb.widthChanged || fb.sizChanged) {
        fb.maxHeight = height;
        fb.loadedHeight = 0;
    } else {
        height = std::max(height, fb.maxHeight);
        fb.maxHeight = height;
    }
    fb.height = height;
    fb.siz = siz;
    fb.width = width;
    fb.address = address;
    // Exclusive end, computed in 64 bits and capped. With 640-byte rows and a height of 240, an
    // image at 0x100000 ends at 0x125800.
    const uint64_t end = uint64_t(address) + uint64_t(fb.imageRowBytes(width)) * height;
    fb.addressEnd = uint32_t(std::min<uint64_t>(end, UINT32_MAX));
    return fb;
}

Framebuffer *FramebufferManager::find(uint32_t address) {
    auto it = framebuffers.find(address);
    return it != framebuffers.end() ? &it->second : nullptr;
}

// Any overlap with the range is enough; the image need not contain all of it. Among equal
// modification times the one visited last wins, because of the >=.
Framebuffer *FramebufferManager::findMostRecentContaining(uint32_t first, uint32_t end) {
    Framebuffer *best = nullptr;
    for (auto &[address, fb] : framebuffers) {
        if (fb.overlaps(first, end) && (best == nullptr || fb.modificationTime >= best->modificationTime)) {
            best = &fb;
        }
    }
    return best;
}

// Only sets the flag, on images other than the given one, which is told apart by its identity and
// not by its address range.
void FramebufferManager::markOverlapping(const Framebuffer &framebuffer, uint32_t first, uint32_t end) {
    for (auto &[address, fb] : framebuffers) {
        if (&fb != &framebuffer && fb.overlaps(first, end)) {
            fb.overlapped = 1;
        }
    }
}

// Pointers to the erased images, such as those hashRAM listed, are dead after this. Addresses
// without a record are ignored.
void FramebufferManager::destroyFramebuffers(const std::vector<uint32_t> &addresses) {
    for (uint32_t address : addresses) {
        framebuffers.erase(address);
    }
}

// Turns a byte range into a pixel rectangle of the image. For an image at 0x1000 with 640-byte
// rows of 16-bit pixels, the range 0x1500 to 0x2E00 starts 1280 bytes in and is 6400 long, giving
// rows 2 to 12 at full width. A width or height override replaces the extent derived from the
// range. On false the tile is left untouched.
bool FramebufferManager::rectFromAddressRange(const Framebuffer &fb, uint32_t firstAddress, uint32_t end,
                                              uint32_t widthOverride, uint32_t heightOverride,
                                              FramebufferTile &tile) const {
    const uint64_t R = fb.imageRowBytes(fb.width);
    // A one-pixel 4-bit image has rows of no whole byte: no range of it is
    // a whole row, and stepping by rows would never advance.
    if (R == 0) {
        return false;
    }
    // B bytes hold P pixels: one byte holds two 4-bit pixels, and sizes 1, 2 and 3 take 1, 2 and 4
    // bytes for one pixel.
    const uint64_t B = fb.siz == 0 ? 1 : (1u << fb.siz) >> 1;
    const uint64_t P = fb.siz == 0 ? 2 : 1;
    uint64_t first = firstAddress;
    if (first < fb.address) {
        // Moves a start before the image forward by whole rows, which keeps its column. With
        // 640-byte rows and an image at 0x1000, 0x0F00 becomes 0x1180, byte 384 of the first row.
        first += (fb.address - first + R - 1) / R * R;
    }
    if (first >= fb.addressEnd || first >= end) {
        return false;
    }
    const uint64_t offset = first - fb.address;
    // A start in the middle of a pixel has no column to express it.
    if (offset % B != 0) {
        return false;
    }
    const uint64_t limit = std::min<uint64_t>(fb.addressEnd, end) - fb.address;
    const uint64_t rowsToEnd = limit / R + (limit % R != 0 ? 1 : 0);
    const uint64_t firstRow = offset / R;
    const uint64_t inRow = offset % R;
    const uint64_t x = inRow / B * P;
    uint64_t right = widthOverride != 0 ? x + widthOverride : (inRow / B + (R - inRow) / B) * P;
    uint64_t bottom;
    if (heightOverride != 0) {
        bottom = firstRow + heightOverride;
    } else {
        const uint64_t length = end - first;
        // A range shorter than a row counts as one row; otherwise a partial last row is dropped,
        // so 1500 bytes at 640 per row make 2.
        const uint64_t rows = length < R ? 1 : length / R;
        // Starting inside a row and running over several covers a stepped shape, not a rectangle.
        if (inRow != 0 && rows > 1) {
            return false;
        }
        bottom = firstRow + rows;
    }
    right = std::min<uint64_t>(fb.width, right);
    bottom = std::min<uint64_t>({fb.height, bottom, rowsToEnd});
    if (firstRow >= bottom || x >= right) {
        return false;
    }
    tile = {};
    tile.address = fb.address;
    tile.siz = fb.siz;
    tile.fmt = fb.fmt;
    tile.left = uint32_t(x);
    tile.top = uint32_t(firstRow);
    tile.right = uint32_t(right);
    tile.bottom = uint32_t(bottom);
    // The override is kept uncut even where the right edge was clamped: x 300 and width 64 in a
    // 320-pixel image end at 320, yet the line width stays 64. findTMEMTileCopy compares this
    // value with the line width of the lookup.
    tile.lineWidth = widthOverride != 0 ? widthOverride : uint32_t(right - x);
    tile.ditherPattern = fb.ditherPattern();
    return true;
}

// With maxHeight at 0 the next get takes its height as given, and updateRAMHashes passes the image
// over until then.
void FramebufferManager::resetTracking() {
    for (auto &[address, fb] : framebuffers) {
        fb.maxHeight = 0;
        std::fill(std::begin(fb.ditherCounts), std::end(fb.ditherCounts), 0u);
    }
}

// Logs the bytes in host order; uploadToPooledTexture undoes the word order when a snapshot is
// uploaded.
void FramebufferManager::snapshotRAM(ByteLog &log, const uint8_t *rdram, uint32_t rdramSize,
                                     uint32_t operation) const {
    for (const auto &[address, fb] : framebuffers) {
        const uint32_t length = clampedLength(fb.address, fb.trackedBytes, rdramSize);
        if (length != 0) {
            log.append(operation, fb.address, rdram + fb.address, length);
        }
    }
}

// The list points into the manager's own records. Without update the old hash stays, so the same
// change is reported again by the next call.
void FramebufferManager::hashRAM(const uint8_t *rdram, uint32_t rdramSize, std::vector<Framebuffer *> &changed,
                                 bool update) {
    changed.clear();
    for (auto &[address, fb] : framebuffers) {
        const uint64_t hash = hashRAMBytes(rdram, rdramSize, fb);
        if (hash != fb.ramHash) {
            changed.push_back(&fb);
            if (update) {
                fb.ramHash = hash;
            }
        }
    }
}

// Takes the present RDRAM contents as the known state, so hashRAM reports only later changes for
// these images.
void FramebufferManager::updateRAMHashes(const uint8_t *rdram, uint32_t rdramSize) {
    for (auto &[address, fb] : framebuffers) {
        if (fb.maxHeight != 0 && fb.trackedBytes != 0) {
            fb.ramHash = hashRAMBytes(rdram, rdramSize, fb);
        }
    }
}

// Each changed image ends as a recorded operation, a discard, or nothing to draw. An operation
// refers to its pool entry by id, so that entry stays acquired; on the other paths it is released.
// The operations list is emptied first, while discard addresses are appended to what the caller
// already has.
void FramebufferManager::uploadRAM(RenderWorker *worker, const std::vector<Framebuffer *> &changed,
                                   RenderTargetPool &targetPool, const uint8_t *rdram, uint32_t rdramSize,
                                   bool discardAllowed, std::vector<FramebufferOperation> &operations,
                                   std::vector<uint32_t> &discardAddresses, const ShaderLibrary *shaders) {
    operations.clear();
    if (changed.empty()) {
        return;
    }
    if (worker == nullptr || shaders == nullptr) {
        fprintf(stderr, "(AESK) Framebuffer uploads of %zu images skipped: no GPU worker\n", changed.size());
        return;
    }
    for (Framebuffer *fb : changed) {
        const bool depthImage = fb->fmt == 5;
        RenderTargetPoolEntry *entry = targetPool.acquire(worker, depthImage, fb->width, fb->height, shaders->usesHDR);
        const uint32_t pixels = fb->uploadChanges(worker, entry, rdram, rdramSize, fb->height, fb->fmt, shaders);
        // Pixels to bytes through half-byte units: 100 pixels are 50 bytes at size 0, 200 at size
        // 2 and 400 at size 3.
        const int64_t bytes = int64_t((uint64_t(pixels) << fb->siz) / 2);
        fb->changedBytes = int32_t(std::min<int64_t>(int64_t(fb->changedBytes) + bytes, INT32_MAX));
        // changedBytes adds up over calls, so many small changes can reach the limit too. For
        // 153600 tracked bytes it is 38400, or 19200 pixels of 16 bits.
        const bool discard = discardAllowed && uint32_t(std::max(fb->changedBytes, 0)) >= fb->trackedBytes / 4;
        const bool skipped = depthImage && noDepthUpload();
        if (uploadLogEnabled()) {
            fprintf(stderr, "[fbup] fb 0x%08X %ux%u fmt %u changed %u px (total %u bytes)%s%s\n", fb->address,
                    fb->width, fb->height, fb->fmt, pixels, uint32_t(std::max(fb->changedBytes, 0)),
                    discard ? " discard" : "", skipped ? " skipped" : "");
        }
        // Tested before discard, so a skipped depth image is not put on the discard list, though
        // its changed bytes were counted above.
        if (skipped) {
            targetPool.release(entry != nullptr ? entry->id : 0);
        } else if (discard) {
            // Only the address is noted. Erasing the record here would invalidate pointers in the
            // list being walked; destroyFramebuffers takes such addresses afterwards.
            discardAddresses.push_back(fb->address);
            targetPool.release(entry != nullptr ? entry->id : 0);
        } else if (pixels != 0 && entry != nullptr) {
            FramebufferOperation op;
            op.type = FramebufferOperation::WriteChanges;
            op.address = fb->address;
            op.poolEntryId = entry->id;
            operations.push_back(op);
        } else if (entry != nullptr) {
            // Nothing to draw.
            targetPool.release(entry->id);
        }
    }
}


void FramebufferManager::makeTileCopyOperation(FramebufferOperation &out, uint64_t tileCopyId,
                                               const FramebufferTile &tile) {
    // Clears what a reused operation held before, since only the fields of this type are set
    // below.
    out = {};
    out.type = FramebufferOperation::CreateTileCopy;
    out.address = tile.address;
    out.tileCopyId = tileCopyId;
    out.tile = tile;
}

// Both ends are named by id, so address, tile and pool entry keep their defaults.
void FramebufferManager::makeReinterpretOperation(FramebufferOperation &out, uint64_t sourceId, uint8_t srcSiz,
                                                  uint8_t srcFmt, uint64_t destinationId, uint8_t dstSiz,
                                                  uint8_t dstFmt, uint8_t scaleS, uint64_t adjust0,
                                                  uint64_t adjust1, uint64_t tlutHash, int32_t tlutIndex) {
    out = {};
    out.type = FramebufferOperation::ReinterpretTile;
    out.sourceId = sourceId;
    out.srcSiz = srcSiz;
    out.srcFmt = srcFmt;
    out.destinationId = destinationId;
    out.dstSiz = dstSiz;
    out.dstFmt = dstFmt;
    out.scaleS = scaleS;
    out.samplingAdjust[0] = adjust0;
    out.samplingAdjust[1] = adjust1;
    out.tlutHash = tlutHash;
    out.tlutIndex = tlutIndex;
}

void FramebufferManager::evictTileCopies() {
    for (auto it = tileCopies.begin(); it != tileCopies.end();) {
        // A copy exactly TileCopyEvictionFrames old is still kept.
        if (frameMarker - it->second.lastUsedFrame > TileCopyEvictionFrames) {
            it = tileCopies.erase(it);
        } else {
            ++it;
        }
    }
}

// Hands out a tile copy for the current frame, reusing one of the same rounded size if it can.
// Returns 0 when there is no room, which is never a real id because numbering starts at 1.
uint64_t FramebufferManager::findTileCopyId(uint32_t width, uint32_t height) {
    evictTileCopies();
    // Rounds up to multiples of 32, so 33 becomes 64 and 32 stays; nearby sizes can then share an
    // allocation.
    const uint32_t w = (width + 31) & ~31u, h = (height + 31) & ~31u;
    for (auto &[id, copy] : tileCopies) {
        // A copy already handed out this frame is passed over, so two requests in one frame never
        // get the same one.
        if (copy.lastUsedFrame != frameMarker && copy.allocatedWidth == w && copy.allocatedHeight == h) {
            copy.width = width;
            copy.height = height;
            copy.lastUsedFrame = frameMarker;
            return id;
        }
    }
    if (tileCopies.size() >= MaxTileCopies) {
        // Make room by dropping the copy that was handed out longest ago;
        // copies of this frame are still to be drawn and stay.
        auto oldest = tileCopies.end();
        for (auto it = tileCopies.begin(); it != tileCopies.end(); ++it) {
            if (it->second.lastUsedFrame != frameMarker &&
                (oldest == tileCopies.end() || it->second.lastUsedFrame < oldest->second.lastUsedFrame)) {
                oldest = it;
            }
        }
        if (oldest == tileCopies.end()) {
            return 0;
        }
        tileCopies.erase(oldest);
    }
    // One above the highest id in use: 2 and 5 give 6. The number of an erased copy can therefore
    // come back if it was the highest.
    uint64_t id = 0;
    for (const auto &[key, copy] : tileCopies) {
        id = std::max(id, key);
    }
    id++;
    TileCopy &copy = tileCopies[id];
    copy.id = id;
    copy.width = width;
    copy.height = height;
    copy.lastUsedFrame = frameMarker;
    return id;
}

// Call this once the frame's operations are done with: their pool entry ids no longer hold
// anything afterwards, and moving the marker makes tile copies handed out so far reusable.
void FramebufferManager::resetOperations() {
    pool.releaseAll();
    reinterpretCache.clear();
    frameMarker++;
}

// Adds a record of the loaded words and reports its index through out, which lasts only until
// discardTMEMRange next erases or shifts records. Older records over the same words are not
// removed, and findTMEMTileCopy settles on the first that covers a lookup, so the range should be
// discarded beforehand.
void FramebufferManager::recordTMEMLoad(uint32_t address, uint32_t tmemAddress, uint32_t wordCount, uint32_t mask,
                                        bool alsoHighHalf, bool used, std::vector<uint32_t> *out) {
    if (out != nullptr) {
        out->clear();
    }
    if (wordCount == 0) {
        return;
    }
    TMEMLoad load;
    load.begin = tmemAddress & mask;
    load.end = load.begin + wordCount;
    load.tile.address = address;
    load.used = used ? 1 : 0;
    // The high half gets a record of its own, 256 words up: 16 words at 16 give 16 to 32 and 272
    // to 288. The 32-bit case in findTMEMTileCopy looks for exactly this pair.
    for (uint32_t half = 0; half < (alsoHighHalf ? 2u : 1u); half++) {
        if (out != nullptr) {
            out->push_back(uint32_t(tmemLoads.size()));
        }
        tmemLoads.push_back(load);
        load.begin += 256;
        load.end += 256;
    }
}

// Removes a word range from the records, wrapping at the end of texture memory; mask + 1 must be a
// power of two. With mask 511, 20 words from 500 are handled as 500 to 512 and then 0 to 8.
void FramebufferManager::discardTMEMRange(uint32_t tmemAddress, uint32_t wordCount, uint32_t mask) {
    const uint32_t W = mask + 1;
    const uint32_t a = tmemAddress & mask;
    const uint64_t e = uint64_t(a) + wordCount;
    if (e > W) {
        discardTMEMRange(a, W - a, mask);
        // Capped at the start word, so a count larger than the whole memory does not cover the
        // first part twice.
        const uint32_t rest = uint32_t(std::min<uint64_t>(e - W, a));
        if (rest != 0) {
            discardTMEMRange(0, rest, mask);
        }
        return;
    }
    const uint32_t end = uint32_t(e);
    for (size_t i = 0; i < tmemLoads.size();) {
        TMEMLoad &load = tmemLoads[i];
        const uint32_t g = load.begin, f = load.end;
        if (!(g < end && a < f)) {
            i++;
            continue;
        }
        if (g >= a && f <= end) {
            tmemLoads.erase(tmemLoads.begin() + std::ptrdiff_t(i));
            continue;
        }
        // What remains of a cut record no longer matches its tile, so it can't be returned as a
        // copy. Its used flag still marks the words as coming from a framebuffer. Cutting 40 to 60
        // out of 0 to 100 leaves 0 to 40 and 60 to 100.
        load.tile = {};
        if (g < a && f > end) {
            TMEMLoad tail;
            tail.begin = end;
            tail.end = f;
            tail.tileCopyId = load.tileCopyId;
            tail.used = load.used;
            load.end = a;
            // The new record lies past the range and needs no visit; the
            // append may move every record.
            tmemLoads.push_back(tail);
            i++;
            continue;
        }
        if (g < a) {
            load.end = a;
        } else {
            load.begin = end;
        }
        if (load.begin >= load.end) {
            tmemLoads.erase(tmemLoads.begin() + std::ptrdiff_t(i));
            continue;
        }
        i++;
    }
}

// The records and their tiles stay, so lookups can still find a copy; only fromFramebuffer is
// affected.
void FramebufferManager::resetTMEMUsage() {
    for (TMEMLoad &load : tmemLoads) {
        load.used = 0;
    }
}

// Answers two questions about words a to b: whether a used record touches them, and whether one
// record covers them all with a tile the lookup can sample. The first covering record decides; if
// its layout doesn't fit, no later one is tried and the result carries no copy.
FramebufferManager::TileCopyResult FramebufferManager::findTMEMTileCopy(uint32_t a, uint32_t b, uint32_t lineWidth,
                                                                        uint8_t siz, uint8_t fmt, bool checkPalette,
                                                                        uint32_t paletteIndex) const {
    TileCopyResult result;
    auto usedIn = [&](uint32_t first, uint32_t end) {
        for (const TMEMLoad &load : tmemLoads) {
            if (load.used && load.begin < end && first < load.end) {
                return true;
            }
        }
        return false;
    };
    result.fromFramebuffer = usedIn(a, b);
    bool covered = false;
    for (const TMEMLoad &load : tmemLoads) {
        if (!load.tile.isValid() || load.begin > a || load.end < b) {
            continue;
        }
        covered = true;
        const FramebufferTile &t = load.tile;
        bool reinterpret;
        if (siz == 2 && t.siz == 2) {
            // At 16 bits, formats 5 and 0 count as the same, so a lookup between them needs no
            // reinterpretation on that account.
            auto normal = [](uint8_t f) { return f == 5 ? uint8_t(0) : f; };
            reinterpret = normal(fmt) != normal(t.fmt);
        } else {
            reinterpret = t.siz == 1 || fmt != t.fmt;
        }
        uint32_t w = t.right - t.left;
        if (lineWidth != t.lineWidth || siz != t.siz) {
            // The same row bytes read at another pixel size change the pixel count. A 16-bit tile
            // of line width 32 read as 8-bit with line width 64 doubles the width; the branch
            // below halves it in the opposite case. Any other mismatch ends the search.
            if (lineWidth > t.lineWidth && siz < t.siz && lineWidth == t.lineWidth << (t.siz - siz)) {
                w <<= (t.siz - siz);
                reinterpret = true;
            } else if (lineWidth < t.lineWidth && siz > t.siz && t.lineWidth == lineWidth << (siz - t.siz)) {
                w >>= (siz - t.siz);
                reinterpret = true;
            } else {
                break;
            }
        }
        // 32-bit texels occupy both halves of texture memory, so the same copy must also be
        // recorded 256 words higher.
        if (fmt == 0 && siz == 3) {
            bool upper = false;
            for (const TMEMLoad &other : tmemLoads) {
                if (other.tileCopyId == load.tileCopyId && other.begin == load.begin + 256 &&
                    other.end == load.end + 256) {
                    upper = true;
                    break;
                }
            }
            if (!upper) {
                break;
            }
        }
        result.tileCopyId = load.tileCopyId;
        result.width = w;
        result.height = t.bottom - t.top;
        result.lineWidth = lineWidth;
        // Size and format are those of the copy, while the line width is that of the lookup; the
        // caller can compare them with its own to set up a reinterpretation.
        result.siz = t.siz;
        result.fmt = t.fmt;
        result.reinterpret = reinterpret ? 1 : 0;
        break;
    }
    // The texels don't come from a framebuffer, but the upper half they depend on still may: the
    // other half of 32-bit texels, or the palette.
    if (!covered && checkPalette && !result.fromFramebuffer) {
        if (fmt == 0 && siz == 3) {
            result.fromFramebuffer = usedIn(a + 256, b + 256);
        } else if (siz >= 1) {
            result.fromFramebuffer = usedIn(256, 512);
        } else {
            // A 4-bit texture uses one palette of 16 words; index 3 checks words 304 to 320.
            result.fromFramebuffer = usedIn(256 + 16 * paletteIndex, 272 + 16 * paletteIndex);
        }
    }
    return result;
}

} // namespace Tarq
