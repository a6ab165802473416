// Texture packs in the cache on the real device (lavapipe) with the
// validation layer: packs written as folders and ".tqz" archives holding
// PNGs made by ImageMagick, loaded, and the cached textures' replacements
// looked at in the table and read back from the GPU.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/wait.h"
#include "strov_validation.h"
#include "aesk_testing/tarq/tarq_low_mip_writer.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"
#include "vulkan/vulkan_objects.h"

using namespace strov;
using namespace Tarq;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string run(const std::string &command) { return aesk_testing::checked_shell_output(command); }

// A picture ImageMagick draws and writes as PNG: `colour` fills it with a
// gradient below, so every row differs.
void writePicture(const fs::path &path, uint32_t width, uint32_t height, const std::string &colour) {
    // `path` may name a picture in a subfolder of the pack, so the folders above it are made
    // first; convert does not create them.
    fs::create_directories(path.parent_path());
    run("convert -size " + std::to_string(width) + "x" + std::to_string(height) + " gradient:" + colour +
        "-black -depth 8 '" + path.string() + "'");
}

// ImageMagick decodes the picture to 8-bit RGBA, four bytes a texel in row order without padding.
// readBack returns the same layout, so a test can compare the two vectors directly.
std::vector<uint8_t> magickRGBA(const fs::path &path) {
    const std::string out = run("convert '" + path.string() + "' -depth 8 rgba:-");
    // Copying by iterators keeps zero bytes, which black or transparent texels contain; going
    // through a C string would stop at the first one.
    return std::vector<uint8_t>(out.begin(), out.end());
}

void writeText(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before the caller hands the pack to the cache.
    std::ofstream(path) << text;
}

// A file that cannot be opened gives an empty string, not an error, so a test that needs the file
// to exist has to check that separately.
std::string readText(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds one texture entry of a database. Passing nullptr as `operation` leaves the key out
// altogether, which lets an operation filter or the default operation decide. The path is usually
// given without extension: "h" stands for the picture "h.png".
json entry(uint64_t hash, const std::string &path, const char *operation = "stall") {
    // The doubled braces around "tarq" matter: a list holding one key and value pair becomes a
    // JSON object, while a single pair of braces would make an array of two strings.
    json e = {{"path", path}, {"hashes", {{"tarq", ReplacementDatabase::hashToString(hash)}}}};
    if (operation != nullptr) {
        e["operation"] = operation;
    }
    return e;
}

// The default operation is "stream", so a test that wants another one sets it per entry or changes
// it through the cache. Without filters the key holds an empty array, not null.
json database(uint32_t hashVersion, json textures, json operationFilters = json::array()) {
    return {{"configuration", {{"hashVersion", hashVersion}, {"defaultOperation", "stream"}}},
            {"textures", std::move(textures)},
            {"operationFilters", std::move(operationFilters)}};
}

TileDescriptor tile8x8() {
    TileDescriptor t;
    t.fmt = 4;
    t.siz = 1;
    t.line = 1;
    return t;
}

// Holds the threads that read one path at a cache hook until opened.
class Gate {
public:
    // Must be called before the thread to be held reaches the path. Clearing both flags lets one
    // gate be closed again after it was opened.
    void close(const std::string &heldPath) {
        std::lock_guard lock(mutex);
        path = heldPath;
        reached = opened = false;
    }
    void pass(const std::string &readPath) {
        std::unique_lock lock(mutex);
        // Reads of other paths go straight through, so a held thread is stopped at exactly one
        // known point.
        if (readPath != path) {
            return;
        }
        reached = true;
        // The wait releases the mutex, which lets waitReached and open take it meanwhile. The
        // predicate covers spurious wakeups and an open() that came before the wait began.
        changed.wait(lock, [this] { return opened; });
    }
    // Returns true once a thread stands at the closed gate. It polls the flag under the mutex, and
    // pass sets that flag before it starts waiting.
    bool waitReached() {
        return aesk_testing::wait_until([this] {
            std::lock_guard lock(mutex);
            return reached;
        });
    }
    void open() {
        {
            // The inner block releases the mutex before the notification, so a woken thread does
            // not run straight into a lock that is still held.
            std::lock_guard lock(mutex);
            opened = true;
        }
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::string path;
    // The gate starts open, so nothing is held before the first close() and the open() in TearDown
    // does no harm in tests that never used it.
    bool reached = false, opened = true;
};

// Fixture with a cache on a real device and a folder of its own for packs. Tests write packs below
// `root`, put textures into the cache with queueRaw, load the packs and then look at the texture
// map. The cache works on its own threads, so results are either polled for or read after a call
// that waits for them. Direct looks into the map take textureMapMutex.
class ReplacementPacks : public test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be tested for here before the device is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Each test gets a folder named after itself, and whatever an earlier run left there is
        // removed, so a stale database or ".old" file cannot change a result.
        root = fs::path(::testing::TempDir()) /
               ("tarq_packs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
        library = std::make_unique<ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        direct = std::make_unique<RenderWorker>(device.get(), "Texture Direct", RenderCommandListType::DIRECT);
        copy = std::make_unique<RenderWorker>(device.get(), "Texture Copy", RenderCommandListType::COPY);
        reader = std::make_unique<RenderWorker>(device.get(), "Reader", RenderCommandListType::DIRECT);
        // The third argument is the number of stream workers. One worker makes streamed reads run
        // one after another; some tests build a new cache with none, so that requests stay queued.
        cache = std::make_unique<TextureCache>(direct.get(), copy.get(), 1, library.get());
        // 64 << 20 is 67,108,864 bytes, far above what the pictures here need, so the pool limit
        // does not interfere unless a test lowers it.
        cache->setReplacementPoolMaxSize(64 << 20);
    }

    void TearDown() override {
        // A test that failed while a thread was held lets it go first.
        gate.open();
        // The cache goes first because it was given plain pointers to the workers and the shader
        // library, and the base class comes last. When SetUp returned early these pointers are
        // null and the resets do nothing.
        cache.reset();
        reader.reset();
        copy.reset();
        direct.reset();
        library.reset();
        ValidatedDeviceTest::TearDown();
    }

    // A folder pack with `pictures` (path, side) and its database.
    fs::path makePack(const std::string &name, const json &db,
                      const std::vector<std::pair<std::string, uint32_t>> &pictures, const char *colour = "red") {
        const fs::path pack = root / name;
        for (const auto &[path, side] : pictures) {
            writePicture(pack / path, side, side, colour);
        }
        // Passing nullptr for `db` makes a null JSON value, and the pack then gets no tarq.json at
        // all.
        if (!db.is_null()) {
            writeText(pack / "tarq.json", db.dump());
        }
        // With neither pictures nor a database nothing above has created the folder. On an
        // existing folder the call changes nothing.
        fs::create_directories(pack);
        return pack;
    }

    // Changes into the folder before zipping, so the names in the archive are relative to the
    // pack's root, as they are in the folder pack. The suffix is appended to the folder's path:
    // "a" becomes "a.tqz" next to it.
    fs::path zipPack(const fs::path &folder) {
        const fs::path archive = folder.string() + ".tqz";
        run("cd '" + folder.string() + "' && zip -q -r '" + archive.string() + "' .");
        return archive;
    }

    // A texture the cache holds under `hash` without TMEM bytes.
    void queueRaw(uint64_t hash) {
        cache->queueGPUUploadTMEM(hash, 0, nullptr, 0, 4, 4, 0, tile8x8(), false);
        // Waiting here means that the hash is in the texture map when the helper returns, which
        // versionOf depends on.
        cache->waitForGPUUploads();
    }

    // hashMap gives an index into parallel arrays such as `replacements` and `versions`. Null
    // means either that the hash is unknown or that its texture has no replacement. The lock ends
    // with the call, so the returned pointer is good only as long as the cache keeps that texture.
    Texture *replacementOf(uint64_t hash) {
        std::lock_guard lock(cache->textureMapMutex);
        const auto found = cache->textureMap.hashMap.find(hash);
        return found == cache->textureMap.hashMap.end() ? nullptr : cache->textureMap.replacements[found->second];
    }

    uint32_t versionOf(uint64_t hash) {
        std::lock_guard lock(cache->textureMapMutex);
        // The hash must already be in the cache; at() throws for one that is not.
        return cache->textureMap.versions[cache->textureMap.hashMap.at(hash)];
    }

    // Waits until the texture of `hash` shows a replacement `side` wide.
    bool replacedWith(uint64_t hash, uint32_t side) {
        // Replacements are applied on another thread, so this polls. The pictures of a test have
        // different sides, typically 4 and 8, and the width alone tells which image is shown. An
        // image of the wrong size keeps the wait going.
        return aesk_testing::wait_until([&] {
            Texture *replacement = replacementOf(hash);
            return replacement != nullptr && replacement->width == side;
        });
    }

    // Number of stream reads so far; the time that the cache reports with it is dropped.
    uint64_t reads() {
        uint64_t count = 0, microseconds = 0;
        cache->getStreamStatistics(count, microseconds);
        return count;
    }

    // Copies a cached texture to the CPU as tightly packed RGBA8. The texture is expected to be in
    // a four-byte format and is left in the layout for shader reads.
    std::vector<uint8_t> readBack(Texture *texture) {
        // Rows in the buffer are padded to a multiple of 256 bytes. A width of 70 needs 280 bytes
        // and gets 512; a width of 4 needs 16 and gets 256.
        const uint32_t pitch = (texture->width * 4 + 255) & ~255u;
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(uint64_t(pitch) * texture->height));
        {
            // The execution object lives just for this block. The buffer is mapped after it ends,
            // because the copy has to be done before its bytes are read.
            RenderWorkerExecution execution(reader.get());
            RenderCommandList *list = reader->commandList.get();
            RenderTextureBarrier toCopy = {texture->texture.get(), RenderTextureLayout::COPY_SOURCE};
            list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
            list->copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), RenderFormat::R8G8B8A8_UNORM,
                                                                               texture->width, texture->height, 1,
                                                                               pitch / 4),
                                    RenderTextureCopyLocation::Subresource(texture->texture.get()));
            // The cache still owns this texture and shows it to shaders, so it goes back to the
            // layout it had before the copy.
            RenderTextureBarrier toRead = {texture->texture.get(), RenderTextureLayout::SHADER_READ};
            list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
        }
        std::vector<uint8_t> pixels(size_t(texture->width) * texture->height * 4);
        const auto *mapped = static_cast<const uint8_t *>(readback->map());
        // Copies row by row to leave out the padding at the end of each buffer row.
        for (uint32_t row = 0; row < texture->height; row++) {
            std::memcpy(pixels.data() + size_t(row) * texture->width * 4, mapped + size_t(row) * pitch,
                        size_t(texture->width) * 4);
        }
        readback->unmap();
        return pixels;
    }

    // Holds the cache thread or the stream workers reading `path`.
    void holdCacheThreadAt(const std::string &path) {
        // The gate is closed before the hook is set, so the first read that passes through the
        // hook already finds it closed. The hook belongs to the current cache: a test that builds
        // its own cache has to do so before calling this.
        gate.close(path);
        cache->beforeCacheThreadRead = [this](const std::string &read) { gate.pass(read); };
    }
    void holdStreamWorkersAt(const std::string &path) {
        gate.close(path);
        cache->beforeStreamRead = [this](const std::string &read) { gate.pass(read); };
    }
    // The stream results handed over so far are registered once this returns.
    void settleStreaming() {
        // First the outstanding reads finish, then the upload of an unrelated texture takes the
        // cache through one more round, in which the finished images are registered. Without that
        // second step a late image could still appear after a test's checks.
        cache->waitForStreaming(false);
        queueRaw(0xF1F1);
    }

    Gate gate;
    fs::path root;
    std::unique_ptr<ShaderLibrary> library;
    std::unique_ptr<RenderWorker> direct, copy, reader;
    std::unique_ptr<TextureCache> cache;
};

// The hash for tests that need just one texture. Its value has no meaning beyond being the same in
// the database and in queueRaw.
constexpr uint64_t H = 0x1122334455667788ull;

} // namespace

TEST_F(ReplacementPacks, OpeningDecidesWhatIsActiveAndEditable) {
    const json db = database(5, {entry(H, "h")});
    const fs::path a = makePack("a", db, {{"h.png", 4}});
    const fs::path b = makePack("b", db, {{"h.png", 4}});
    const fs::path archive = zipPack(a);
    // `editable` is compared with the result of saving: a single folder can be saved, while an
    // archive or a list of two packs cannot.
    struct Case {
        const char *label;
        std::vector<ReplacementDirectory> list;
        bool loaded, editable, active;
        const char *message;
    } cases[] = {
        {"nothing", {}, true, false, false, ""},
        {"one folder", {{a, ""}}, true, true, true, ""},
        {"one archive", {{archive, ""}}, true, false, true, ""},
        {"two folders", {{a, ""}, {b, ""}}, true, false, true, ""},
        {"second missing", {{a, ""}, {root / "missing", ""}}, false, false, false,
         "Failed to identify what type of filesystem the path is.\n"},
        {"not a zip", {{a / "tarq.json", ""}}, false, false, false,
         "Failed to load file system as a pack for replacements.\n"},
    };
    // The cases share one cache and their order counts. "second missing" follows a list that had
    // made H active, so finding H inactive shows that a failed load also drops the packs loaded
    // before it, and that its own valid first folder is not kept.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(cache->loadReplacementDirectories(c.list), c.loaded);
        // The whole text is compared, so the successful cases also prove that loading prints
        // nothing.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(cache->hasReplacement(H), c.active);
        // In the case "one folder" this rewrites the tarq.json of pack `a`, and the later cases
        // that name `a` read the rewritten file. The archive was zipped earlier and is not
        // affected.
        EXPECT_EQ(cache->saveReplacementDatabase(), c.editable);
        // Taken after the cache calls above, so that none of them runs while this thread holds the
        // map's mutex.
        std::lock_guard lock(cache->textureMapMutex);
        // The list asked for stays known, also when it did not load.
        EXPECT_EQ(cache->textureMap.replacementMap.directories.size(), c.list.size());
        EXPECT_EQ(cache->textureMap.replacementMap.fileSystems.size(), c.loaded ? c.list.size() : 0u);
    }
}

// Whatever is wrong with the database, the load itself succeeds and the pack merely replaces
// nothing. Bad JSON is reported; hash versions 0 and 6 are passed over silently.
TEST_F(ReplacementPacks, DatabasesThatReplaceNothingStillLoad) {
    struct Case {
        const char *label;
        std::string text;
        const char *messageStart;
    } cases[] = {
        {"no database", "", ""},
        {"syntax error", "{\"configuration\": ", "JSON parsing error: "},
        {"version 6", database(6, {entry(H, "h")}).dump(), ""},
        {"version 0", database(0, {entry(H, "h")}).dump(), ""},
    };
    const fs::path usable = makePack("usable", database(5, {entry(H, "h")}), {{"h.png", 4}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // An earlier folder's database must not be the one edited next.
        ASSERT_TRUE(cache->loadReplacementDirectory({usable, ""}));
        const fs::path pack = makePack(std::string("pack ") + c.label, nullptr, {{"h.png", 4}});
        // An empty text means that no file is written, which is a different case from an empty
        // tarq.json.
        if (!c.text.empty()) {
            writeText(pack / "tarq.json", c.text);
        }
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(cache->loadReplacementDirectory({pack, ""}));
        const std::string message = ::testing::internal::GetCapturedStderr();
        // rfind with position 0 tests for a prefix, since the parser's own wording after it is not
        // fixed here. An empty prefix matches any text, which is why the quiet cases need the
        // second check below.
        EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
        if (*c.messageStart == 0) {
            EXPECT_EQ(message, "");
        }
        EXPECT_FALSE(cache->hasReplacement(H));
        std::lock_guard lock(cache->textureMapMutex);
        EXPECT_TRUE(cache->textureMap.replacementMap.hashVersions.empty());
        // A folder without a usable database edits a new one.
        EXPECT_TRUE(cache->textureMap.replacementMap.editableDatabase.textures.empty());
    }
}

// Later packs in the list take precedence: small then large shows the image 8 wide, large then
// small the one 4 wide. The texture is cached before either load, so loading must also look at
// textures that already exist.
TEST_F(ReplacementPacks, TheHigherPackWinsAndUnloadingBumpsVersions) {
    const json db = database(5, {entry(H, "h")});
    const fs::path small = makePack("small", db, {{"h.png", 4}});
    const fs::path large = makePack("large", db, {{"h.png", 8}});
    queueRaw(H);
    ASSERT_TRUE(cache->loadReplacementDirectories({{small, ""}, {large, ""}}));
    EXPECT_TRUE(replacedWith(H, 8));
    ASSERT_TRUE(cache->loadReplacementDirectories({{large, ""}, {small, ""}}));
    EXPECT_TRUE(replacedWith(H, 4));
    const uint32_t version = versionOf(H);
    // No polling afterwards: the replacement has to be gone when this call returns. The version
    // must have grown, as that is how a change of the shown image can be noticed.
    cache->clearReplacementDirectories();
    EXPECT_EQ(replacementOf(H), nullptr);
    EXPECT_FALSE(cache->hasReplacement(H));
    EXPECT_GT(versionOf(H), version);
}

TEST_F(ReplacementPacks, EachPackIsLookedUpUnderItsOwnHashVersion) {
    std::vector<uint8_t> tmem(4096);
    for (size_t i = 0; i < tmem.size(); i++) {
        // A byte pattern that is not uniform: 3, 10, 17 and so on, wrapping at 256, so that index
        // 37 gives 262 and is stored as 6.
        tmem[i] = uint8_t(i * 7 + 3);
    }
    // A paletted texture: versions 2 and 5 hash its palette differently.
    TileDescriptor tile = tile8x8();
    tile.fmt = 2;
    const uint32_t tlut = 2;
    const uint64_t current = TextureCache::hashTMEM(tmem.data(), tile, 8, 8, tlut, 5);
    const uint64_t older = TextureCache::hashTMEM(tmem.data(), tile, 8, 8, tlut, 2);
    // If both versions gave the same hash, the lookups below would succeed whichever version was
    // used, so the test stops here.
    ASSERT_NE(current, older);
    const uint64_t other = 0xABCDEF0123456789ull;
    // This pack knows the texture only by its version 2 hash, although the cache holds it under
    // the version 5 hash. The replacement can therefore be found only if the older hash is
    // computed as well.
    const fs::path versionTwo = makePack("v2", database(2, {entry(older, "old")}), {{"old.png", 4}});
    const fs::path versionFive = makePack("v5", database(5, {entry(other, "new")}), {{"new.png", 8}});
    // Decoded: its older hashes are computed. Raw with the same TMEM: not.
    cache->queueGPUUploadTMEM(current, 0, tmem.data(), 4096, 8, 8, tlut, tile, true);
    cache->queueGPUUploadTMEM(other, 0, tmem.data(), 4096, 8, 8, tlut, tile, true);
    // The TMEM is the same as that of `current`, so computing older hashes for this texture too
    // would give it the picture "old.png".
    cache->queueGPUUploadTMEM(0x77, 0, tmem.data(), 4096, 8, 8, tlut, tile, false);
    cache->waitForGPUUploads();
    ASSERT_TRUE(cache->loadReplacementDirectories({{versionTwo, ""}, {versionFive, ""}}));
    {
        std::lock_guard lock(cache->textureMapMutex);
        EXPECT_EQ(cache->textureMap.replacementMap.hashVersions, (std::vector<uint32_t>{2, 5}));
    }
    EXPECT_TRUE(replacedWith(current, 4));
    EXPECT_TRUE(replacedWith(other, 8));
    // Both images were applied in one batch with whatever the raw
    // texture's checks found: nothing.
    EXPECT_EQ(replacementOf(0x77), nullptr);
}

TEST_F(ReplacementPacks, TwoChecksOfOneStreamedPathShareOneRead) {
    const uint64_t first = 0x1001, second = 0x2002;
    const fs::path pack = makePack("shared", database(5, {entry(first, "shared", "stream"), entry(second, "shared", "stream")}),
                                   {{"shared.png", 8}});
    queueRaw(first);
    queueRaw(second);
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    EXPECT_TRUE(replacedWith(first, 8));
    EXPECT_TRUE(replacedWith(second, 8));
    // Comparing pointers shows that both hashes share one texture object, not two equal copies.
    EXPECT_EQ(replacementOf(first), replacementOf(second));
    cache->waitForStreaming(false);
    EXPECT_EQ(reads(), 1u);
    std::lock_guard lock(cache->textureMapMutex);
    // Used by two textures: counted once in the pool's used bytes.
    EXPECT_EQ(cache->textureMap.replacementMap.usedBytes, 8u * 256);
}

TEST_F(ReplacementPacks, PreloadsAreReadBeforeTheLoadReturnsAndNeverIdle) {
    const fs::path pack = makePack("preload", database(5, {entry(H, "h", "preload")}), {{"h.png", 8}});
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    // No texture has been queued yet, so this one read can only come from the preload itself.
    EXPECT_EQ(reads(), 1u);
    EXPECT_EQ(cache->pendingStreamRequests(), 0u);
    queueRaw(H);
    // The same pack is loaded again, now with a texture in the cache that can show the preloaded
    // image.
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    EXPECT_TRUE(replacedWith(H, 8));
    // The texture goes: a preloaded image stays registered and charged.
    std::vector<uint64_t> evicted;
    cache->evict(1000, evicted);
    ASSERT_EQ(evicted.size(), 1u);
    // With a limit of zero any image the pool may drop would have to go. The upload that follows
    // takes the cache through another round, so the limit had its chance to act before the map is
    // looked at.
    cache->setReplacementPoolMaxSize(0);
    queueRaw(0x99);
    std::lock_guard lock(cache->textureMapMutex);
    const ReplacementMap &map = cache->textureMap.replacementMap;
    EXPECT_TRUE(map.idleList.empty());
    ASSERT_EQ(map.loaded.size(), 1u);
    EXPECT_EQ(map.usedBytes, 8u * 256);
    EXPECT_EQ(map.cachedBytes, 8u * 256);
}

TEST_F(ReplacementPacks, PublishedReplacementHoldsThePicturesPixels) {
    // A side of 70 makes rows of 280 bytes, which are not a multiple of 256, so a mistake in
    // handling row padding would show in the pixels.
    const fs::path pack = makePack("pixels", database(5, {entry(H, "h")}), {{"h.png", 70}}, "blue");
    queueRaw(H);
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    ASSERT_TRUE(replacedWith(H, 70));
    Texture *replacement = replacementOf(H);
    EXPECT_EQ(replacement->format, RenderFormat::R8G8B8A8_UNORM);
    EXPECT_EQ(replacement->mipmaps, 1u);
    // 70 rows at the padded pitch of 512 bytes, 35,840 bytes in all.
    EXPECT_EQ(replacement->memorySize, 70u * 512);
    // Checked before readBack, which itself leaves the texture in this layout and would hide a
    // wrong one.
    EXPECT_EQ(static_cast<VulkanTexture *>(replacement->texture.get())->textureLayout, RenderTextureLayout::SHADER_READ);
    EXPECT_EQ(readBack(replacement), magickRGBA(pack / "h.png"));
}

TEST_F(ReplacementPacks, EditingASingleFolder) {
    const uint64_t automatic = 0xA1, own = 0xA2, filtered = 0xA3, unresolved = 0xA4, nameless = 0xA5;
    // The entries cover the ways to get an operation: none given, one given, one from a filter.
    // Two more resolve to nothing: "gone" has no picture in the pack, and the last has an empty
    // path.
    json textures = {entry(automatic, "auto", nullptr), entry(own, "own", "stream"), entry(filtered, "keep_me", nullptr),
                     entry(unresolved, "gone", nullptr), entry(nameless, "", nullptr)};
    const fs::path pack = makePack("edit", database(5, textures, json::array({{{"wildcard", "*keep*"}, {"operation", "stream"}}})),
                                   {{"auto.png", 4}, {"own.png", 4}, {"keep_me.png", 4}, {"added.png", 8}});
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    // The file says "stream". After the change only the entry without an operation of its own and
    // without a matching filter turns to stall: the entry's operation comes before the filter, and
    // the filter before the default.
    cache->setReplacementDefaultOperation(ReplacementOperation::Stall);
    {
        std::lock_guard lock(cache->textureMapMutex);
        const ReplacementResolvedMap &resolved = cache->textureMap.replacementMap.resolvedMaps[0];
        EXPECT_EQ(resolved.at(automatic).operation, ReplacementOperation::Stall);
        EXPECT_EQ(resolved.at(own).operation, ReplacementOperation::Stream);
        EXPECT_EQ(resolved.at(filtered).operation, ReplacementOperation::Stream);
        EXPECT_FALSE(resolved.contains(unresolved));
    }
    // The edit is kept in the database even though the entry has no image; it must not make a
    // resolved entry appear.
    cache->setReplacementShift(unresolved, ReplacementShift::None);
    {
        std::lock_guard lock(cache->textureMapMutex);
        EXPECT_FALSE(cache->textureMap.replacementMap.resolvedMaps[0].contains(unresolved));
        EXPECT_EQ(cache->textureMap.replacementMap.editableDatabase.getReplacement(unresolved).shift,
                  ReplacementShift::None);
    }

    // Replacing the image of an entry keeps its place; a second hash with the
    // same image reuses the loaded texture.
    // The entry's first image may still be streaming when it changes.
    queueRaw(own);
    queueRaw(0xB1);
    // The path is passed with its extension. The database stores it as "added", while the resolved
    // map holds the file's name "added.png"; both forms are checked below.
    ASSERT_TRUE(cache->addReplacement(own, "added.png", ReplacementShift::Half));
    ASSERT_TRUE(replacedWith(own, 8));
    ASSERT_TRUE(cache->addReplacement(0xB1, "added.png", ReplacementShift::None));
    ASSERT_TRUE(replacedWith(0xB1, 8));
    EXPECT_EQ(replacementOf(own), replacementOf(0xB1));
    // A file that does not exist is refused, and the hash gets no resolved entry.
    EXPECT_FALSE(cache->addReplacement(0xB2, "missing.png", ReplacementShift::None));
    {
        std::lock_guard lock(cache->textureMapMutex);
        const ReplacementMap &map = cache->textureMap.replacementMap;
        EXPECT_EQ(std::count_if(map.loaded.begin(), map.loaded.end(),
                                [](const auto &loaded) { return loaded.second.relativePath == "added.png"; }),
                  1);
        // Index 1 is where `own` stood in the original list, so the entry was changed in place and
        // not removed and appended.
        EXPECT_EQ(map.editableDatabase.textures[1].path, "added");
        EXPECT_EQ(map.editableDatabase.textures[1].shift, ReplacementShift::Half);
        EXPECT_EQ(map.resolvedMaps[0].at(own).path, "added.png");
        EXPECT_FALSE(map.resolvedMaps[0].contains(0xB2));
    }

    cache->pruneReplacements();
    const fs::path saved = pack / "tarq.json";
    // Read before saving, to compare it with the ".old" file that the save leaves behind.
    const std::string before = readText(saved);
    ASSERT_TRUE(cache->saveReplacementDatabase());
    EXPECT_EQ(readText(pack / "tarq.json.old"), before);
    // No ".new" file may remain beside the database after a successful save.
    EXPECT_FALSE(fs::exists(pack / "tarq.json.new"));
    const ReplacementDatabase written = json::parse(readText(saved)).get<ReplacementDatabase>();
    std::vector<std::string> kept;
    for (const ReplacementTexture &texture : written.textures) {
        kept.push_back(texture.hashes.tarq);
    }
    // The explicit path of a missing file stays; the nameless entry goes.
    EXPECT_EQ(kept, (std::vector<std::string>{ReplacementDatabase::hashToString(automatic),
                                              ReplacementDatabase::hashToString(own),
                                              ReplacementDatabase::hashToString(filtered),
                                              ReplacementDatabase::hashToString(unresolved),
                                              ReplacementDatabase::hashToString(0xB1)}));
    EXPECT_EQ(written.getReplacement(unresolved).shift, ReplacementShift::None);
    EXPECT_EQ(written.configuration.defaultOperation, ReplacementOperation::Stall);

    // Saving again replaces the ".old" file; a folder without a database
    // gets one and no ".old".
    ASSERT_TRUE(cache->saveReplacementDatabase());
    // Nothing was edited between the two saves, so the first save's text, now in ".old", equals
    // the second's.
    EXPECT_EQ(readText(pack / "tarq.json.old"), readText(saved));
    const fs::path bare = makePack("bare", nullptr, {});
    ASSERT_TRUE(cache->loadReplacementDirectory({bare, ""}));
    ASSERT_TRUE(cache->saveReplacementDatabase());
    EXPECT_TRUE(json::parse(readText(bare / "tarq.json"))["textures"].empty());
    EXPECT_FALSE(fs::exists(bare / "tarq.json.old"));
}

TEST_F(ReplacementPacks, ASymbolicLinkLoopEndsTheLoadWithNoPackActive) {
    const fs::path pack = makePack("loop", database(5, {entry(H, "h"), entry(H + 1, "a")}), {{"h.png", 4}});
    // Each link names the other, so following either never ends at a file. The first link can be
    // made before its target exists.
    fs::create_symlink(pack / "a.png", pack / "b.png");
    fs::create_symlink(pack / "b.png", pack / "a.png");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cache->loadReplacementDirectory({pack, ""}));
    const std::string message = ::testing::internal::GetCapturedStderr();
    // The wording of the error is left open; what counts is that exactly one line is printed.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_FALSE(cache->hasReplacement(H));
    // A single folder would normally be editable, but not after its load failed.
    EXPECT_FALSE(cache->saveReplacementDatabase());
}

namespace {

// A low-mip cache of one 4 x 4 RGBA8 level for `path`, and its texels.
std::vector<uint8_t> writeLowMip(const fs::path &pack, const std::string &path, std::vector<uint8_t> &texels) {
    tarq_test::LowMipWriter writer;
    const tarq_test::LowMipLevel level = tarq_test::countingLevel(16, 4, 256, 7);
    writer.record(path, 4, 4, 28, {level});
    std::ofstream(pack / "tarq-low-mip-cache.bin", std::ios::binary)
        .write(reinterpret_cast<const char *>(writer.bytes.data()), std::streamsize(writer.bytes.size()));
    texels.clear();
    // The rows of the level are 256 bytes apart and hold 16 bytes of texels, four texels of four
    // bytes. Copying just those gives 64 packed bytes, the form that readBack returns.
    for (uint32_t row = 0; row < 4; row++) {
        texels.insert(texels.end(), level.data.begin() + row * 256, level.data.begin() + row * 256 + 16);
    }
    return writer.bytes;
}

} // namespace

TEST_F(ReplacementPacks, ALowMipPlaceholderShowsUncountedWhileTheImageStreams) {
    // No stream worker: the request waits, and the placeholder stays.
    cache = std::make_unique<TextureCache>(direct.get(), copy.get(), 0, library.get());
    const fs::path pack = makePack("lowmip", database(5, {entry(H, "h", "stream")}), {{"h.png", 8}});
    std::vector<uint8_t> texels;
    writeLowMip(pack, "h.png", texels);
    queueRaw(H);
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    // A width of 4 is the placeholder; the real picture is 8 wide and cannot arrive without a
    // worker.
    ASSERT_TRUE(replacedWith(H, 4));
    EXPECT_EQ(cache->pendingStreamRequests(), 1u);
    Texture *placeholder = replacementOf(H);
    {
        // The block gives the mutex back before the cache is used again further down.
        std::lock_guard lock(cache->textureMapMutex);
        const TextureMap &map = cache->textureMap;
        const uint32_t index = map.hashMap.at(H);
        EXPECT_FALSE(map.counted[index]);
        EXPECT_EQ(map.replacementMap.lowMipTextures.at("h.png").texture.get(), placeholder);
        EXPECT_TRUE(map.replacementMap.lowMipTextures.at("h.png").transitioned);
        // Charged once, when the pack loaded.
        EXPECT_EQ(map.replacementMap.usedBytes, 4u * 256);
    }
    EXPECT_EQ(readBack(placeholder), texels);

    // A pack without a database still has its low-mip cache read; a damaged
    // one is told and loads nothing.
    const fs::path bare = makePack("lowmip bare", nullptr, {});
    writeLowMip(bare, "x.png", texels);
    const fs::path damaged = makePack("lowmip damaged", nullptr, {});
    writeText(damaged / "tarq-low-mip-cache.bin", "LOMC");
    ::testing::internal::CaptureStderr();
    // The load succeeds although the second pack's low-mip cache is unusable; the only trace of it
    // is the message.
    ASSERT_TRUE(cache->loadReplacementDirectories({{bare, ""}, {damaged, ""}}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to load low mip cache.\n");
    std::lock_guard lock(cache->textureMapMutex);
    // The count also shows that "h.png" of the pack loaded before is gone. "x.png" is listed
    // although the pack has no such picture.
    EXPECT_EQ(cache->textureMap.replacementMap.lowMipTextures.size(), 1u);
    EXPECT_TRUE(cache->textureMap.replacementMap.lowMipTextures.contains("x.png"));
}

TEST_F(ReplacementPacks, TheStreamedImageFollowsItsPlaceholder) {
    const fs::path pack = makePack("lowmip then full", database(5, {entry(H, "h", "stream")}), {{"h.png", 8}});
    std::vector<uint8_t> texels;
    writeLowMip(pack, "h.png", texels);
    queueRaw(H);
    // Taken before the load, so both changes of the shown image fall between the two readings. A
    // difference of one would mean that the placeholder had been skipped.
    const uint32_t before = versionOf(H);
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    ASSERT_TRUE(replacedWith(H, 8));
    // Two changes: the placeholder, then the full image.
    EXPECT_EQ(versionOf(H), before + 2);
    std::lock_guard lock(cache->textureMapMutex);
    const TextureMap &map = cache->textureMap;
    // Unlike the placeholder, the full image counts as a use of a pool texture.
    EXPECT_TRUE(map.counted[map.hashMap.at(H)]);
    EXPECT_TRUE(map.replacementMap.lowMipTextures.at("h.png").transitioned);
}

TEST_F(ReplacementPacks, ACheckBeforeItsPreloadLoadsTheImageItself) {
    // Without a stream worker the preload is still queued when the load
    // returns, so the texture's check comes first.
    cache = std::make_unique<TextureCache>(direct.get(), copy.get(), 0, library.get());
    const fs::path pack = makePack("early check", database(5, {entry(H, "h", "preload")}), {{"h.png", 8}});
    queueRaw(H);
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    EXPECT_EQ(cache->pendingStreamRequests(), 1u);
    // With no stream worker to read the file, the image can only have been loaded by the check
    // itself.
    ASSERT_TRUE(replacedWith(H, 8));
    std::lock_guard lock(cache->textureMapMutex);
    const TextureMap &map = cache->textureMap;
    // Loaded here: managed by the pool and counted per use.
    EXPECT_TRUE(map.counted[map.hashMap.at(H)]);
    EXPECT_TRUE(map.replacementMap.poolIndex.contains(map.replacements[map.hashMap.at(H)]));
}

TEST_F(ReplacementPacks, AnImageLoadedWhileItStreamsAnswersTheChecksWaitingForIt) {
    const uint64_t streamed = 0x3001, stalled = 0x3002;
    const fs::path pack = makePack("loaded while streaming",
                                   database(5, {entry(streamed, "p", "stream"), entry(stalled, "p", "stall")}),
                                   {{"p.png", 8}});
    // Loaded while the cache is still empty, so no read begins before the hook is set.
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    holdStreamWorkersAt("p.png");
    queueRaw(streamed);
    ASSERT_TRUE(gate.waitReached());
    // The worker reads the path while a check loads it on the cache thread:
    // the texture waiting for the stream gets that image at once.
    queueRaw(stalled);
    ASSERT_TRUE(replacedWith(stalled, 8));
    EXPECT_TRUE(replacedWith(streamed, 8));
    // Recorded while the worker is still held. Any change after the gate opens would come from the
    // late copy.
    const uint32_t version = versionOf(streamed);
    // The streamed copy comes late, is dropped and answers nothing again.
    gate.open();
    settleStreaming();
    EXPECT_EQ(versionOf(streamed), version);
    EXPECT_EQ(replacementOf(streamed), replacementOf(stalled));
    std::lock_guard lock(cache->textureMapMutex);
    const ReplacementMap &map = cache->textureMap.replacementMap;
    // One registered image shows that the late copy was not added beside the one already in use.
    EXPECT_EQ(map.loaded.size(), 1u);
    EXPECT_TRUE(map.waitingChecks[0].empty());
    EXPECT_TRUE(map.waitingPaths[0].empty());
}

// Loading the pack queues a check for each cached texture. The cache thread
// is held reading the first one's image while the editor gives the second
// texture a new image: the second texture's check, taken before the edit,
// still names its former image, and must not win over the edit.
TEST_F(ReplacementPacks, AnEditWinsOverACheckTheCacheThreadTookBeforeIt) {
    const uint64_t first = 0x4101, edited = 0x4102;
    const fs::path pack = makePack("edited while held", database(5, {entry(first, "a"), entry(edited, "old")}),
                                   {{"a.png", 4}, {"old.png", 4}, {"new.png", 8}});
    queueRaw(first);
    queueRaw(edited);
    // Set before the load, because the load starts the checks and the first of them has to run
    // into the gate.
    holdCacheThreadAt("a.png");
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    ASSERT_TRUE(gate.waitReached());
    std::atomic<bool> added = false, result = false;
    // The edit runs on its own thread so that, if it did wait for the held cache thread, this
    // thread could still open the gate.
    std::thread editor([&] {
        // `result` is stored before `added`, so once `added` is seen as true the result is final.
        result = cache->addReplacement(edited, "new.png", ReplacementShift::None);
        added = true;
    });
    // EXPECT and not ASSERT: an early return would destroy `editor` while it is still joinable,
    // which ends the whole program. The gate has to be opened and the thread joined first.
    EXPECT_TRUE(aesk_testing::wait_until([&] { return added.load(); })) << "the edit waited for the held thread";
    gate.open();
    editor.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(replacedWith(first, 4));
    EXPECT_TRUE(replacedWith(edited, 8));
}

TEST_F(ReplacementPacks, AnImageAddedWhileTheCacheThreadLoadsItIsLoadedOnce) {
    // No stream worker: the first texture's request stays queued.
    cache = std::make_unique<TextureCache>(direct.get(), copy.get(), 0, library.get());
    const uint64_t first = 0x4001, second = 0x4002;
    const fs::path pack = makePack("added while loading", database(5, {entry(first, "p", "stream")}), {{"p.png", 8}});
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    queueRaw(first);
    queueRaw(second);
    // Both textures are already queued here, so what runs into the gate is the load that the next
    // call sets off.
    holdCacheThreadAt("p.png");
    // The entry's new operation loads the image on the cache thread, which
    // is held there while the editor adds the same image for another hash.
    cache->setReplacementOperation(first, ReplacementOperation::Stall);
    ASSERT_TRUE(gate.waitReached());
    std::atomic<bool> added = false, result = false;
    std::thread editor([&] {
        result = cache->addReplacement(second, "p.png", ReplacementShift::None);
        added = true;
    });
    // Done, or waiting for the image the cache thread is loading.
    EXPECT_TRUE(aesk_testing::wait_until([&] {
        std::lock_guard lock(cache->textureMapMutex);
        return added || cache->textureMap.replacementMap.pendingLoadWaiters != 0;
    }));
    gate.open();
    editor.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(replacedWith(first, 8));
    EXPECT_TRUE(replacedWith(second, 8));
    settleStreaming();
    // One decode for both hashes: the editor used the image from the cache thread and did not make
    // its own.
    EXPECT_EQ(cache->decodedReplacementCount(), 1u);
    EXPECT_EQ(replacementOf(first), replacementOf(second));
    std::lock_guard lock(cache->textureMapMutex);
    const ReplacementMap &map = cache->textureMap.replacementMap;
    EXPECT_EQ(map.loaded.size(), 1u);
    // The check that the first texture left with its queued stream request must have been answered
    // by this load as well.
    EXPECT_TRUE(map.waitingChecks[0].empty());
    EXPECT_TRUE(map.pendingLoads.empty());
}

TEST_F(ReplacementPacks, AnEditedEntryNeverShowsItsFormerImageLater) {
    const uint64_t other = 0x5001, own = 0x5002;
    const fs::path pack = makePack("former image", database(5, {entry(other, "q", "stream"), entry(own, "own", "stream")}),
                                   {{"q.png", 4}, {"own.png", 4}, {"added.png", 8}});
    ASSERT_TRUE(cache->loadReplacementDirectory({pack, ""}));
    // There is a single stream worker, so holding it at "q.png" also keeps "own.png" waiting in
    // the queue.
    holdStreamWorkersAt("q.png");
    queueRaw(other);
    ASSERT_TRUE(gate.waitReached());
    // Queued behind the read in progress, with the check that asked for it.
    queueRaw(own);
    // The read in progress is not counted, so the one request is the one for "own.png".
    EXPECT_EQ(cache->pendingStreamRequests(), 1u);
    std::atomic<bool> added = false, result = false;
    std::thread editor([&] {
        result = cache->addReplacement(own, "added.png", ReplacementShift::None);
        added = true;
    });
    // A read of another path does not hold the edit up.
    EXPECT_TRUE(aesk_testing::wait_until([&] { return added.load(); }));
    gate.open();
    editor.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(replacedWith(own, 8));
    EXPECT_TRUE(replacedWith(other, 4));
    // "own.png" arrives after the edit: the entry's earlier check is gone.
    settleStreaming();
    ASSERT_NE(replacementOf(own), nullptr);
    // Looked at once, after streaming has settled. Polling with replacedWith would not do here, as
    // it would already pass on the moment before a former image came back.
    EXPECT_EQ(replacementOf(own)->width, 8u);
    std::lock_guard lock(cache->textureMapMutex);
    // No check may be left waiting for "own.png", or its arrival would put the former image back
    // over the edit.
    EXPECT_TRUE(cache->textureMap.replacementMap.waitingChecks[0].empty());
}
