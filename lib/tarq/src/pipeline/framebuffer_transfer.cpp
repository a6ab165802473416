/*
 * Moves framebuffer pixels from RAM bytes into a texture, and from a texture back to bytes,
 * through compute programs recorded on the worker's command list. uploadRAM and readback share one
 * list of buffer sets whose last set in use holds the newest bytes, so an upload can be compared
 * with whatever was uploaded or read back before it. Read-backs also fill a queue of slots, which
 * copyReadback empties in the same order once the command list has been executed and waited for.
 * compact then keeps the newest set and restarts the queue.
 */
#include "tarq/framebuffer_transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tarq/render_worker.h"
#include "tarq/shader_library.h"

namespace Tarq {

namespace RenderBarrierStage = strov::RenderBarrierStage;
namespace RenderBufferAccess = strov::RenderBufferAccess;
using strov::RenderBufferBarrier;
using strov::RenderBufferDesc;
namespace RenderBufferFlag = strov::RenderBufferFlag;
using strov::RenderFormat;
using strov::RenderTextureBarrier;
using strov::RenderTextureLayout;

namespace {

// The push constants of the upload and read-back programs.
struct FbCommonCB {
    uint32_t offset[2];
    uint32_t resolution[2];
    uint32_t fmt;
    uint32_t siz;
    uint32_t ditherPattern;
    uint32_t ditherRandomSeed;
    uint32_t usesHDR;
};
// Nine 32-bit words, 2 + 2 + 5, with no padding. setComputePushConstants is given only a pointer,
// so the struct has to keep the layout the programs read.
static_assert(sizeof(FbCommonCB) == 36);

constexpr uint32_t TransferBufferFlags = RenderBufferFlag::STORAGE | RenderBufferFlag::FORMATTED |
                                         RenderBufferFlag::UNORDERED_ACCESS;
// No FORMATTED flag here: the count is bound through a structured view, while the transfer buffers
// get formatted views chosen by siz.
constexpr uint32_t CountBufferFlags = RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS;
constexpr strov::RenderBufferStructuredView CountView = {4, 0};

// The rows of an image a transfer moves, cut to the transfer bounds.
struct RowSpan {
    // rowBegin <= rowEnd holds after construction, and rowEnd * rowBytes never exceeds
    // MaxTransferBytes, so the 32-bit length computed by the callers cannot overflow. Rejected
    // input leaves both rows at 0, which empty() reports.
    uint32_t width = 0, rowBytes = 0, rowBegin = 0, rowEnd = 0;

    RowSpan(uint32_t imageWidth, uint32_t begin, uint32_t end, uint8_t siz) {
        if (siz > 3) {
            return;
        }
        width = std::min(imageWidth, MaxTransferDimension);
        // A pixel takes 4 << siz bits, so siz 0 packs two pixels in a byte. Width 320 at siz 2
        // gives (320 << 2) / 2 = 640 bytes. Width 1 at siz 0 gives 0, and the early return below
        // keeps that from becoming a division by zero.
        rowBytes = uint32_t((uint64_t(width) << siz) / 2);
        if (rowBytes == 0) {
            return;
        }
        rowEnd = std::min({end, MaxTransferDimension, MaxTransferBytes / rowBytes});
        // A begin past the cut end collapses to an empty span instead of making rows() wrap
        // around.
        rowBegin = std::min(begin, rowEnd);
    }
    bool empty() const { return rowBegin >= rowEnd; }
    uint32_t rows() const { return rowEnd - rowBegin; }
};

// Rounds up to a multiple of 4, so 5 becomes 8 and 8 stays 8.
uint32_t wholeWords(uint32_t length) { return (length + 3) & ~3u; }

void skipped(const char *what, const char *missing) {
    fprintf(stderr, "(AESK) Framebuffer %s skipped: no %s\n", what, missing);
}

} // namespace

// siz 0 has no format of its own: its pixel pairs are seen as whole bytes, like siz 1.
RenderFormat framebufferViewFormat(uint32_t siz) {
    switch (siz) {
    case 0:
    case 1:
        return RenderFormat::R8_UINT;
    case 2:
        return RenderFormat::R16_UINT;
    case 3:
        return RenderFormat::R32_UINT;
    default:
        return RenderFormat::UNKNOWN;
    }
}

// Each 32-bit word of rdram is stored with its bytes reversed, so the byte at address a sits at
// index a ^ 3; address 5 is read from index 6. Addresses at or past rdramSize read as 0, and the
// 64-bit sums keep an address near the top of the range from wrapping to the start.
void readConsoleBytes(const uint8_t *rdram, uint32_t rdramSize, uint32_t address, uint8_t *out, uint32_t length) {
    uint32_t i = 0;
    auto byteAt = [&](uint64_t a) -> uint8_t { return a < rdramSize ? rdram[a ^ 3] : 0; };
    // Single bytes up to the first aligned address. For address 6 and length 9 this copies 2
    // bytes, the word loop 4 and the last loop 3.
    for (; i < length && ((uint64_t(address) + i) & 3) != 0; i++) {
        out[i] = byteAt(uint64_t(address) + i);
    }
    // Reversing a whole aligned word gives the same result as four a ^ 3 lookups. The loop also
    // stops at the last word that fits in rdram, leaving anything beyond it to the bounds-checked
    // byte loop.
    for (; i + 4 <= length && uint64_t(address) + i + 4 <= rdramSize; i += 4) {
        uint32_t word;
        memcpy(&word, rdram + address + i, 4);
        word = __builtin_bswap32(word);
        memcpy(out + i, &word, 4);
    }
    for (; i < length; i++) {
        out[i] = byteAt(uint64_t(address) + i);
    }
}

// The mirror of readConsoleBytes, with the same split into leading bytes, aligned words and
// trailing bytes. Bytes that fall outside rdram are dropped.
void writeConsoleBytes(uint8_t *rdram, uint32_t rdramSize, uint32_t address, const uint8_t *bytes, uint32_t length) {
    uint32_t i = 0;
    auto put = [&](uint64_t a, uint8_t value) {
        if (a < rdramSize) {
            rdram[a ^ 3] = value;
        }
    };
    for (; i < length && ((uint64_t(address) + i) & 3) != 0; i++) {
        put(uint64_t(address) + i, bytes[i]);
    }
    for (; i + 4 <= length && uint64_t(address) + i + 4 <= rdramSize; i += 4) {
        uint32_t word;
        memcpy(&word, bytes + i, 4);
        word = __builtin_bswap32(word);
        memcpy(rdram + address + i, &word, 4);
    }
    for (; i < length; i++) {
        put(uint64_t(address) + i, bytes[i]);
    }
}

// Descriptor set and views go before the buffers they refer to. The remembered siz values may
// stay, because every user tests its view for null before trusting them.
void FramebufferTransferSet::release() {
    descriptorSet.reset();
    newInputView.reset();
    currentInputView.reset();
    outputView.reset();
    uploadBuffer.reset();
    buffer.reset();
    size = 0;
}

// Creates only what is still absent, so a failed attempt is retried on the next call. The clear
// set is bound once, which holds because countBuffer is never replaced after it exists.
bool FramebufferTransfer::makeCountBuffers(strov::RenderDevice *device) {
    if (countBuffer == nullptr) {
        countBuffer = device->createBuffer(RenderBufferDesc::DefaultBuffer(4, CountBufferFlags));
    }
    if (countReadback == nullptr) {
        countReadback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(4));
    }
    if (countBuffer == nullptr || countReadback == nullptr) {
        return false;
    }
    if (clearSet == nullptr) {
        clearSet = std::make_unique<FbChangesClearDescriptorSet>(device);
        clearSet->descriptorSet->setBuffer(clearSet->gOutputCount, countBuffer.get(), 4, &CountView);
    }
    return true;
}

// Hands out the next set, reusing the buffers of one left over from before compact when there is
// one.
FramebufferTransferSet &FramebufferTransfer::takeSet() {
    if (sets.size() <= setsUsed) {
        sets.emplace_back();
    }
    return sets[setsUsed++];
}

// Growing discards the set's contents, views and upload buffer, not just the buffer, since all of
// them depend on the old size or the old buffer.
bool FramebufferTransfer::ensureBuffer(strov::RenderDevice *device, FramebufferTransferSet &set, uint32_t length) {
    if (set.buffer != nullptr && set.size >= length) {
        return true;
    }
    set.release();
    const uint32_t allocated = wholeWords(length);
    set.buffer = device->createBuffer(RenderBufferDesc::DefaultBuffer(allocated, TransferBufferFlags));
    if (set.buffer == nullptr) {
        return false;
    }
    set.size = allocated;
    return true;
}

// Returns the number of changed pixels, or width times rows when nothing is compared; 0 covers
// both an unchanged image and a skipped upload. The command list must be open on entry and is open
// again on return. bytes must hold all rows left after the cut, starting at row 0.
uint32_t FramebufferTransfer::uploadRAM(RenderWorker *worker, const FramebufferUploadTarget &target, uint32_t width,
                                        uint32_t rows, uint8_t siz, uint8_t fmt, const uint8_t *bytes,
                                        bool noCompare, const ShaderLibrary *shaders) {
    const RowSpan span(width, 0, rows, siz);
    if (span.empty()) {
        return 0;
    }
    if (worker == nullptr || shaders == nullptr || bytes == nullptr) {
        skipped("upload", "worker, shaders or bytes");
        return 0;
    }
    if (target.texture == nullptr || target.changeMask == nullptr || target.writeSet == nullptr) {
        skipped("upload", "target texture");
        return 0;
    }
    strov::RenderDevice *device = worker->device;
    if (!makeCountBuffers(device)) {
        skipped("upload", "count buffer");
        return 0;
    }
    const uint32_t length = span.rowEnd * span.rowBytes;
    // Without an earlier set there is nothing to compare with. noCompare forces the same path but
    // still takes a fresh set, so earlier recorded uploads keep their bytes.
    const bool first = noCompare || setsUsed == 0;
    const uint32_t index = setsUsed;
    takeSet();
    FramebufferTransferSet &set = sets[index];
    // A set first used by readback has a buffer but no upload buffer, hence the separate test.
    // Both end up with set.size bytes, because ensureBuffer drops the upload buffer whenever it
    // reallocates.
    if (ensureBuffer(device, set, length) && set.uploadBuffer == nullptr) {
        set.uploadBuffer = device->createBuffer(RenderBufferDesc::UploadBuffer(set.size));
    }
    if (set.buffer == nullptr || set.uploadBuffer == nullptr) {
        set.release();
        // Gives the set back, so that the last set in use is still the one holding the newest
        // bytes.
        setsUsed--;
        skipped("upload", "transfer buffer");
        return 0;
    }
    const RenderFormat format = framebufferViewFormat(siz);
    if (set.newInputView == nullptr || set.newInputSiz != siz) {
        set.newInputView = set.buffer->createBufferFormattedView(format);
        set.newInputSiz = siz;
    }
    if (set.descriptorSet == nullptr) {
        set.descriptorSet = std::make_unique<FbChangesCountDescriptorSet>(device);
    }
    strov::RenderDescriptorSet *descriptors = set.descriptorSet->descriptorSet.get();
    descriptors->setBuffer(set.descriptorSet->gNewInput, set.buffer.get(), 0, nullptr, set.newInputView.get());
    descriptors->setBuffer(set.descriptorSet->gOutputCount, countBuffer.get(), 4, &CountView);
    FramebufferTransferSet *previous = (!first && sets[index - 1].buffer != nullptr) ? &sets[index - 1] : nullptr;
    const bool compare = previous != nullptr;
    if (compare) {
        const strov::RenderBufferFormattedView *view = nullptr;
        if (previous->newInputView != nullptr && previous->newInputSiz == siz) {
            view = previous->newInputView.get();
        } else {
            // Reached when the previous bytes were uploaded at another siz or came only from a
            // read-back. A second cached view is used because replacing newInputView would destroy
            // the view that set's own descriptors still refer to.
            if (previous->currentInputView == nullptr || previous->currentInputSiz != siz) {
                previous->currentInputView = previous->buffer->createBufferFormattedView(format);
                previous->currentInputSiz = siz;
            }
            view = previous->currentInputView.get();
        }
        descriptors->setBuffer(set.descriptorSet->gCurInput, previous->buffer.get(), 0, nullptr, view);
    } else {
        // Unread by the program that marks every pixel, but bound to a live
        // view all the same.
        descriptors->setBuffer(set.descriptorSet->gCurInput, set.buffer.get(), 0, nullptr, set.newInputView.get());
    }

    void *mapped = set.uploadBuffer->map();
    if (mapped == nullptr) {
        setsUsed--;
        skipped("upload", "mapped upload buffer");
        return 0;
    }
    memcpy(mapped, bytes, length);
    set.uploadBuffer->unmap();

    strov::RenderCommandList *list = worker->commandList.get();
    if (compare) {
        // All uploads share one count buffer, so the clear program runs before each comparison.
        // The barrier after it orders that write ahead of the comparing program's access.
        RenderBufferBarrier toClear = {countBuffer.get(), RenderBufferAccess::WRITE};
        list->barriers(RenderBarrierStage::COMPUTE, &toClear, 1, nullptr, 0);
        list->setPipeline(shaders->fbChangesClear.pipeline.get());
        list->setComputePipelineLayout(shaders->fbChangesClear.pipelineLayout.get());
        list->setComputeDescriptorSet(clearSet->descriptorSet.get(), 0);
        list->dispatch(1, 1, 1);
        RenderBufferBarrier cleared = {countBuffer.get(), RenderBufferAccess::READ | RenderBufferAccess::WRITE};
        list->barriers(RenderBarrierStage::COMPUTE, &cleared, 1, nullptr, 0);
    }
    RenderBufferBarrier toCopy[] = {{set.buffer.get(), RenderBufferAccess::WRITE},
                                    {set.uploadBuffer.get(), RenderBufferAccess::READ}};
    list->barriers(RenderBarrierStage::COPY, toCopy, 2, nullptr, 0);
    list->copyBufferRegion(set.buffer.get(), set.uploadBuffer.get(), length);
    // The second entry is null when nothing is compared; the barrier call is then told to take
    // only one.
    RenderBufferBarrier toRead[] = {{set.buffer.get(), RenderBufferAccess::READ},
                                    {compare ? previous->buffer.get() : nullptr, RenderBufferAccess::READ}};
    RenderTextureBarrier toWrite[] = {{target.texture, RenderTextureLayout::GENERAL},
                                      {target.changeMask, RenderTextureLayout::GENERAL},
                                      {target.unusedOutput, RenderTextureLayout::GENERAL}};
    list->barriers(RenderBarrierStage::COMPUTE, toRead, compare ? 2 : 1, toWrite, 3);
    const FixedPipeline &program = compare ? shaders->fbReadChanges : shaders->fbReadAll;
    const FbCommonCB constants = {
        {0, 0}, {span.width, span.rowEnd}, fmt, siz, 0, 0, shaders->usesHDR ? 1u : 0u};
    list->setPipeline(program.pipeline.get());
    list->setComputePipelineLayout(program.pipelineLayout.get());
    list->setComputeDescriptorSet(descriptors, 0);
    list->setComputeDescriptorSet(target.writeSet, 1);
    list->setComputePushConstants(0, &constants);
    // One group per 8 by 8 pixels, rounded up so a partial block is still covered: width 320 gives
    // 40 groups, 321 gives 41.
    list->dispatch((span.width + 7) >> 3, (span.rowEnd + 7) >> 3, 1);
    RenderTextureBarrier toSample[] = {{target.texture, RenderTextureLayout::SHADER_READ},
                                       {target.changeMask, RenderTextureLayout::SHADER_READ}};
    list->barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, toSample, 2);
    // This count is known without the GPU, so the work stays recorded and the caller decides when
    // to execute it.
    if (!compare) {
        return span.width * span.rowEnd;
    }

    RenderBufferBarrier toCount[] = {{countBuffer.get(), RenderBufferAccess::READ},
                                     {countReadback.get(), RenderBufferAccess::WRITE}};
    list->barriers(RenderBarrierStage::COPY, toCount, 2, nullptr, 0);
    list->copyBufferRegion(countReadback.get(), countBuffer.get(), 4);
    // The count is needed on the CPU now, so everything recorded on the list so far is submitted
    // and waited for, not only this upload. The list is then reopened for the caller.
    list->end();
    worker->execute();
    worker->wait();
    list->begin();
    const strov::RenderRange range = {0, 4};
    uint32_t count = 0;
    if (const void *counted = countReadback->map(0, &range); counted != nullptr) {
        memcpy(&count, counted, 4);
        countReadback->unmap();
    }
    return count;
}

// Records the conversion of rows rowBegin to rowEnd into the newest set, then a copy into a
// CPU-readable slot. Nothing is executed here; the bytes can be fetched with copyReadback only
// after the list has run.
void FramebufferTransfer::readback(RenderWorker *worker, const FramebufferReadbackSource &source, uint32_t width,
                                   uint32_t rowBegin, uint32_t rowEnd, uint8_t siz, uint8_t fmt,
                                   uint32_t ditherPattern, uint32_t ditherRandomSeed, const ShaderLibrary *shaders) {
    const RowSpan span(width, rowBegin, rowEnd, siz);
    if (span.empty()) {
        return;
    }
    if (readbacks.size() <= readbacksRecorded) {
        readbacks.emplace_back();
    }
    // The slot is taken before the remaining checks, so a skipped read-back still uses up its turn
    // and later copyReadback calls stay matched. An empty span takes no slot in either method.
    FramebufferReadback &slot = readbacks[readbacksRecorded++];
    slot.recorded = false;
    if (worker == nullptr || shaders == nullptr) {
        skipped("read-back", "worker or shaders");
        return;
    }
    if (source.texture == nullptr || source.inputSet == nullptr) {
        skipped("read-back", "source texture");
        return;
    }
    strov::RenderDevice *device = worker->device;
    const uint32_t length = span.rowEnd * span.rowBytes;
    if (sets.empty()) {
        sets.emplace_back();
    }
    setsUsed = std::max(setsUsed, 1u);
    uint32_t index = setsUsed - 1;
    int64_t copyFrom = -1;
    // Growing this set in place would release the newest bytes, so a further set is taken and the
    // old contents are copied over before the program writes its rows.
    if (sets[index].size < length && sets[index].buffer != nullptr) {
        // The newest bytes outside the rows read back stay as they were.
        copyFrom = index;
        index = setsUsed;
        takeSet();
    }
    if (!ensureBuffer(device, sets[index], length)) {
        skipped("read-back", "transfer buffer");
        return;
    }
    FramebufferTransferSet &set = sets[index];
    if (set.outputView == nullptr || set.outputSiz != siz) {
        set.outputView = set.buffer->createBufferFormattedView(framebufferViewFormat(siz));
        set.outputSiz = siz;
    }
    // Sized from row 0 rather than from rowBegin, so that a row has the same offset in both
    // buffers.
    if (slot.readbackBuffer == nullptr || slot.size < length) {
        const uint32_t allocated = wholeWords(length);
        slot.readbackBuffer = device->createBuffer(RenderBufferDesc::ReadbackBuffer(allocated));
        slot.size = slot.readbackBuffer != nullptr ? allocated : 0;
    }
    if (slot.readbackBuffer == nullptr) {
        skipped("read-back", "read-back buffer");
        return;
    }
    if (slot.descriptorSet == nullptr) {
        slot.descriptorSet = std::make_unique<FbWriteDescriptorSet>(device);
    }
    slot.descriptorSet->descriptorSet->setBuffer(slot.descriptorSet->gOutput, set.buffer.get(), 0, nullptr,
                                                 set.outputView.get());

    strov::RenderCommandList *list = worker->commandList.get();
    if (copyFrom >= 0) {
        FramebufferTransferSet &old = sets[size_t(copyFrom)];
        RenderBufferBarrier toCopy[] = {{old.buffer.get(), RenderBufferAccess::READ},
                                        {set.buffer.get(), RenderBufferAccess::WRITE}};
        list->barriers(RenderBarrierStage::COPY, toCopy, 2, nullptr, 0);
        list->copyBufferRegion(set.buffer.get(), old.buffer.get(), std::min(old.size, set.size));
    }
    RenderBufferBarrier toWrite = {set.buffer.get(), RenderBufferAccess::READ | RenderBufferAccess::WRITE};
    RenderTextureBarrier toRead = {source.texture, RenderTextureLayout::SHADER_READ};
    list->barriers(RenderBarrierStage::COMPUTE, &toWrite, 1, &toRead, 1);
    // Only fmt 5 uses the depth programs, and a sample count of 2 or more selects the multisampled
    // one.
    const FixedPipeline &program = fmt != 5               ? shaders->fbWriteColor
                                   : source.sampleCount >= 2 ? shaders->fbWriteDepthMS
                                                             : shaders->fbWriteDepth;
    const FbCommonCB constants = {{0, span.rowBegin}, {span.width, span.rows()}, fmt, siz, ditherPattern,
                                  ditherRandomSeed, shaders->usesHDR ? 1u : 0u};
    list->setPipeline(program.pipeline.get());
    list->setComputePipelineLayout(program.pipelineLayout.get());
    list->setComputePushConstants(0, &constants);
    list->setComputeDescriptorSet(slot.descriptorSet->descriptorSet.get(), 0);
    list->setComputeDescriptorSet(source.inputSet, 1);
    list->dispatch((span.width + 7) >> 3, (span.rows() + 7) >> 3, 1);
    RenderBufferBarrier toCopyOut[] = {{set.buffer.get(), RenderBufferAccess::READ},
                                       {slot.readbackBuffer.get(), RenderBufferAccess::WRITE}};
    list->barriers(RenderBarrierStage::COPY, toCopyOut, 2, nullptr, 0);
    // Rows 10 to 20 at width 320 and siz 2 start at 10 * 640 = 6400 and span 6400 bytes.
    const uint64_t offset = uint64_t(span.rowBegin) * span.rowBytes;
    list->copyBufferRegion({slot.readbackBuffer.get(), offset}, {set.buffer.get(), offset},
                           uint64_t(span.rows()) * span.rowBytes);
    slot.recorded = true;
}

// Call once per readback, in the same order and with the same rows, width and siz. Returns the
// bytes written, or 0 if that read-back was skipped or does not fit its slot.
uint32_t FramebufferTransfer::copyReadback(uint32_t rowBegin, uint32_t rowEnd, uint32_t width, uint8_t siz,
                                           uint8_t *destination) {
    const RowSpan span(width, rowBegin, rowEnd, siz);
    if (span.empty() || readbacksCopied >= readbacksRecorded) {
        return 0;
    }
    FramebufferReadback &slot = readbacks[readbacksCopied++];
    const uint64_t offset = uint64_t(span.rowBegin) * span.rowBytes;
    const uint64_t length = uint64_t(span.rows()) * span.rowBytes;
    if (!slot.recorded || slot.readbackBuffer == nullptr || offset + length > slot.size) {
        return 0;
    }
    const strov::RenderRange range = {offset, offset + length};
    const auto *mapped = static_cast<const uint8_t *>(slot.readbackBuffer->map(0, &range));
    if (mapped == nullptr) {
        return 0;
    }
    // The mapped pointer addresses the start of the buffer, so the offset is added here, while the
    // first requested row lands at destination[0].
    memcpy(destination, mapped + offset, length);
    slot.readbackBuffer->unmap();
    return uint32_t(length);
}

// Moves the newest set to the front so the next upload still compares with it; the others keep
// their buffers for reuse. Call it only after the recorded work has finished, because a reused
// upload buffer is overwritten at once by the CPU. Read-backs not yet copied are forgotten.
void FramebufferTransfer::compact() {
    if (setsUsed > 1) {
        std::swap(sets[0], sets[setsUsed - 1]);
        setsUsed = 1;
    }
    readbacksRecorded = 0;
    readbacksCopied = 0;
}

} // namespace Tarq
