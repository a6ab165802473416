/*
 * Runs the game's display lists through a Tarq renderer and keeps that renderer in step with the
 * host's graphics settings. create_tarq_context installs the render hooks and builds the context,
 * whose constructor writes the settings, sets the renderer up and drops it on failure; valid must
 * be true before the drawing and configuration methods are used. For each graphics task send_dl
 * settles letterboxing, the widening ratio and queued texture pack changes, then processes the
 * list. Multisampling support is kept in file-level atomics, so it can be asked for without a
 * context.
 */
#include "port/tarq_context.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "port/port_state.h"
#include "port/task_diagnostics.h"
#include "records/render_state.h"
#include "halden/translated.h"
#include "veskor/vi.h"

namespace tollan64::renderer {

namespace {

using veskor::renderer::GraphicsConfig;
using UserConfiguration = Tarq::UserConfiguration;

// Both stay at 0 and false until a set-up succeeds, and keep the last successful answer after that
// context is gone.
std::atomic<std::uint32_t> msaa_support_level{0};
std::atomic<bool> sample_positions_supported{false};

// The console's own picture is 4:3; single precision, as the hooks compare it.
constexpr float console_aspect = 1.3333334f;

// The rows of the settings mapping that a running context re-applies; the
// graphics API and the developer mode change only with a new context.
void map_graphics_config(const GraphicsConfig& config, UserConfiguration& user) {
    // A setting of 0 or less counts as 1, so no multiplier below can become zero.
    const std::int32_t downsample = std::max(1, config.ds_option);
    switch (config.res_option) {
    case veskor::renderer::Resolution::Original:
        user.resolution = UserConfiguration::Resolution::Manual;
        user.resolutionMultiplier = double(downsample);
        user.downsampleMultiplier = downsample;
        break;
    case veskor::renderer::Resolution::Original2x:
        user.resolution = UserConfiguration::Resolution::Manual;
        // The downsample factor is multiplied in so that it cancels out: with ds_option 2 this is
        // 4.0 against a downsample of 2, which leaves 2. In the Original case the quotient is 1.
        user.resolutionMultiplier = 2.0 * double(downsample);
        user.downsampleMultiplier = downsample;
        break;
    default:
        user.resolution = UserConfiguration::Resolution::WindowIntegerScale;
        // ds_option is not used when the size follows the window.
        user.downsampleMultiplier = 1;
        break;
    }
    switch (config.hr_option) {
    case veskor::renderer::HUDRatioMode::Clamp16x9:
        user.extAspectRatio = UserConfiguration::AspectRatio::Manual;
        user.extAspectTarget = 16.0 / 9.0;
        break;
    case veskor::renderer::HUDRatioMode::Full:
        user.extAspectRatio = UserConfiguration::AspectRatio::Expand;
        break;
    default:
        user.extAspectRatio = UserConfiguration::AspectRatio::Original;
        break;
    }
    // Both sides number these alike.
    user.aspectRatio = static_cast<UserConfiguration::AspectRatio>(config.ar_option);
    user.antialiasing = static_cast<UserConfiguration::Antialiasing>(config.msaa_option);
    user.refreshRate = static_cast<UserConfiguration::RefreshRate>(config.rr_option);
    user.refreshRateTarget = config.rr_manual_value;
    switch (config.hpfb_option) {
    case veskor::renderer::HighPrecisionFramebuffer::On:
        user.internalColorFormat = UserConfiguration::InternalColorFormat::High;
        break;
    case veskor::renderer::HighPrecisionFramebuffer::Off:
        user.internalColorFormat = UserConfiguration::InternalColorFormat::Standard;
        break;
    default:
        user.internalColorFormat = UserConfiguration::InternalColorFormat::Automatic;
        break;
    }
    user.displayBuffering = 1;
}

// This host has no Direct3D, so Auto asks for Vulkan outright.
void map_graphics_api(veskor::renderer::GraphicsApi api, UserConfiguration& user) {
    switch (api) {
    case veskor::renderer::GraphicsApi::Auto:
    case veskor::renderer::GraphicsApi::Vulkan:
        user.graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
        break;
    case veskor::renderer::GraphicsApi::D3D12:
        user.graphicsAPI = UserConfiguration::GraphicsAPI::D3D12;
        break;
    case veskor::renderer::GraphicsApi::Metal:
        user.graphicsAPI = UserConfiguration::GraphicsAPI::Metal;
        break;
    // An unknown value leaves the renderer's own choice of API in place.
    default:
        break;
    }
}

// Gives 0 to 3 for no multisampling, 2x, 4x and 8x. In the count masks a bit's value is the sample
// count, and a count must be there for both colour and depth: 15 and 7 share 7, which is level 2.
// The climb ends at the first gap, so 2x and 8x without 4x give 1.
std::uint32_t msaa_level(const Tarq::Application::MultisamplingSupport& support) {
    if (!support.sampleLocations) {
        return 0;
    }
    const std::uint32_t counts = support.colorSampleCounts & support.depthSampleCounts;
    if ((counts & 2) == 0) {
        return 0;
    }
    if ((counts & 4) == 0) {
        return 1;
    }
    return (counts & 8) == 0 ? 2 : 3;
}

}  // namespace

TarqContext::TarqContext(std::unique_ptr<Tarq::Application> renderer, std::uint8_t* rdram, const GraphicsConfig& live,
                         veskor::HostWindowRef window, std::uint8_t developer_mode, TexturePackMods mods)
    : renderer_(std::move(renderer)), rdram_(rdram), mods_(std::move(mods)) {
    // The settings are written before setup is called, so that it starts with the configured API
    // and developer mode; update_config later re-applies only the map_graphics_config part.
    UserConfiguration& user = renderer_->userConfiguration();
    map_graphics_config(live, user);
    map_graphics_api(live.api_option, user);
    user.developerMode = developer_mode != 0;
    std::printf("[aesk] Tarq developer mode: %s\n", user.developerMode ? "on" : "off");
    // A player's output holds start-up facts and problems, not a line a frame.
    set_routine_diagnostics_lines(user.developerMode);

    Tarq::EnhancementConfiguration& enhancements = renderer_->enhancementConfiguration();
    enhancements.forceBranch = true;
    enhancements.scaleLOD = true;

    const std::uint32_t result = static_cast<std::uint32_t>(renderer_->setup(window.thread_id));
    // The host gets the result as a bare number through setup_result, so the two constants must
    // stay equal.
    static_assert(static_cast<std::int32_t>(Tarq::ApplicationSetupResult::StoppedAtQuit) ==
                  veskor::renderer::setup_stopped_at_quit);
    // As the result was cast to unsigned, a negative value is huge here and is caught by the same
    // test.
    if (result > 5) {
        std::fputs("Unhandled `Tarq::Application::SetupResult` ?\n", stderr);
        std::exit(1);
    }
    setup_result_ = static_cast<std::int32_t>(result);
    // This has to come before the reset below, after which there is no renderer to ask. chosen_api
    // is therefore filled in even when set-up failed.
    switch (renderer_->chosenAPI()) {
    case UserConfiguration::GraphicsAPI::D3D12:
        chosen_api_ = 1;
        break;
    case UserConfiguration::GraphicsAPI::Vulkan:
        chosen_api_ = 2;
        break;
    case UserConfiguration::GraphicsAPI::Metal:
        chosen_api_ = 3;
        break;
    case UserConfiguration::GraphicsAPI::Automatic:
        chosen_api_ = 0;
        break;
    default:
        std::fputs("Unhandled `Tarq::UserConfiguration::GraphicsAPI` ?\n", stderr);
        std::exit(1);
    }
    // Dropping the renderer makes valid return false, while setup_result_ keeps the reason for the
    // caller.
    if (result != 0) {
        renderer_.reset();
        return;
    }

    renderer_->setFullScreen(live.wm_option == veskor::renderer::WindowMode::Fullscreen);
    const Tarq::Application::MultisamplingSupport support = renderer_->multisamplingSupport();
    msaa_support_level.store(msaa_level(support));
    sample_positions_supported.store(support.sampleLocations);
}

TarqContext::~TarqContext() {
    enabled_texture_packs_.clear();
    secondary_disabled_texture_packs_.clear();
    renderer_.reset();
}

bool TarqContext::valid() { return renderer_ != nullptr; }

std::int32_t TarqContext::setup_result() { return setup_result_; }

std::int32_t TarqContext::chosen_api() { return chosen_api_; }

// Returns false only when nothing differs. A change of api_option alone still returns true,
// although the running renderer keeps its API.
bool TarqContext::update_config(const GraphicsConfig& old_config, const GraphicsConfig& next) {
    if (old_config == next) {
        return false;
    }
    if (old_config.wm_option != next.wm_option) {
        renderer_->setFullScreen(next.wm_option == veskor::renderer::WindowMode::Fullscreen);
    }
    map_graphics_config(next, renderer_->userConfiguration());
    renderer_->updateUserConfig(true);
    // Comes after the new antialiasing value has been written and passed on, and is left out when
    // that value is the same.
    if (old_config.msaa_option != next.msaa_option) {
        renderer_->updateMultisampling();
    }
    return true;
}

void TarqContext::on_game_started() {
    renderer_->enhancementConfiguration().presentationMode = Tarq::EnhancementConfiguration::PresentationMode::PresentEarly;
    renderer_->updateEnhancementConfig();
}

// Tells whether the picture leaves part of the frame uncovered; the front end always counts as
// boxed. In a 320x240 frame a rectangle from 0,20 to 320,220 is boxed, while 0,0 to 320,240 is
// not. A view not in use, a size outside 1..1024 or an empty rectangle counts as not boxed.
bool TarqContext::letterboxed() const {
    using translated::records::RenderState;
    const auto field = [](std::uint32_t offset) { return mips::addr(RenderState::at(offset)); };
    const std::uint32_t width = mips::load_u32(rdram_, field(RenderState::width));
    const std::uint32_t height = mips::load_u32(rdram_, field(RenderState::height));
    // A size past 16 bits is no game view; kept past the log's 1..1024 test
    // rather than cut down into it.
    const auto saturated = [](std::uint32_t value) { return std::uint16_t(std::min<std::uint32_t>(value, 0xFFFF)); };
    // A width of 0x10140 is logged as 65535, not as the 320 held in its low 16 bits. The size
    // tests further down use the full 32-bit values.
    const ViewRectangle view{
        .in_use = mips::lbu(rdram_, field(RenderState::border_enable)) != 0,
        .width = saturated(width),
        .height = saturated(height),
        .x0 = mips::load_u16(rdram_, field(RenderState::view_rectangle + 0)),
        .y0 = mips::load_u16(rdram_, field(RenderState::view_rectangle + 2)),
        .x1 = mips::load_u16(rdram_, field(RenderState::view_rectangle + 4)),
        .y1 = mips::load_u16(rdram_, field(RenderState::view_rectangle + 6)),
    };
    // Read once, so that the decision and the log line agree even if the overlay hook changes the
    // flag in between.
    const bool frontend = frontend_overlay_active.load();
    bool boxed = frontend;
    if (!frontend && view.in_use && width >= 1 && width <= 1024 && height >= 1 && height <= 1024 &&
        view.x0 < view.x1 && view.y0 < view.y1) {
        boxed = view.x0 != 0 || view.y0 != 0 || view.x1 < width || view.y1 < height;
    }
    log_view_rectangle(frontend, view, boxed);
    return boxed;
}

void TarqContext::send_dl(const OSTask* task) {
    const bool boxed = letterboxed();
    renderer_->exchangeLetterbox(boxed);

    float ratio = 1.0f;
    const Tarq::Application::SwapChainSize swap_chain = renderer_->swapChainSize();
    if (!boxed && renderer_->userConfiguration().aspectRatio == UserConfiguration::AspectRatio::Expand &&
        swap_chain.height != 0) {
        // A 1920x1080 window gives 1.778 / 1.333, about 1.333. A 1280x1024 window would give 0.94
        // and is raised to 1, so the view is never narrowed.
        ratio = std::max(1.0f, (float(swap_chain.width) / float(swap_chain.height)) / console_aspect);
    }
    // Stored for every task, so a boxed picture sets the ratio back to 1 after a wide one.
    widen_ratio.exchange(ratio);

    begin_gfx_task_diagnostics(rdram_, *task);

    // Pack changes are taken up here, between two lists, so that the set does not change while a
    // list is being processed.
    ProcessTexturePackActions();

    renderer_->resetRSP();
    // The mask keeps the low 26 bits and so turns an N64 kernel address into an offset in memory:
    // 0x80123456 becomes 0x123456.
    renderer_->loadMicrocode(task->ucode & 0x3FFFFFF, task->ucode_data & 0x3FFFFFF);
    renderer_->processDisplayLists(task->data_ptr & 0x3FFFFFF);
    end_gfx_task_diagnostics();
}

void TarqContext::update_screen() {
    // The registers are passed on as a plain array of 32-bit words, so the structure must be
    // exactly 14 words long, without padding.
    static_assert(sizeof(veskor::ViRegisters) == 14 * sizeof(std::uint32_t));
    screen_update_diagnostics(reinterpret_cast<const std::uint32_t*>(veskor::current_vi_registers()));
    renderer_->updateScreen();
}

// A context whose set-up failed has no renderer, hence the test. The renderer object itself lives
// on until the destructor, so valid does not change here.
void TarqContext::shutdown() {
    if (renderer_ != nullptr) {
        renderer_->end();
    }
}

std::int32_t TarqContext::display_refresh_rate() {
    return static_cast<std::int32_t>(renderer_->displayRefreshRate());
}

float TarqContext::resolution_scale() {
    const UserConfiguration& user = renderer_->userConfiguration();
    if (user.resolution == UserConfiguration::Resolution::Manual) {
        return float(user.resolutionMultiplier);
    }
    if (user.resolution == UserConfiguration::Resolution::WindowIntegerScale) {
        const std::uint32_t height = renderer_->swapChainSize().height;
        if (height != 0) {
            // Rounds up to whole multiples of 240 lines: a height of 720 gives 959 / 240 = 3, and
            // 1080 gives 1319 / 240 = 5.
            return std::max(1.0f, float((height + 239) / 240));
        }
    }
    // Reached for the other resolution modes and while the swap chain has no height.
    return 1.0f;
}

// Empties the action queue into two sets, then rebuilds the pack list once, however many actions
// were waiting. A pack is active when its mod is enabled and not in the secondary set. Disabling a
// mod leaves its secondary mark alone, so the mark still counts when the mod is enabled again.
void TarqContext::ProcessTexturePackActions() {
    bool changed = false;
    TexturePackAction action;
    while (take_texture_pack_action(action)) {
        // Set for any action taken, so one that matches no branch below still forces a rebuild.
        changed = true;
        if (const auto* enable = std::get_if<TexturePackEnableAction>(&action)) {
            enabled_texture_packs_.insert(enable->mod_id);
        } else if (const auto* disable = std::get_if<TexturePackDisableAction>(&action)) {
            enabled_texture_packs_.erase(disable->mod_id);
        } else if (const auto* secondary_enable = std::get_if<TexturePackSecondaryEnableAction>(&action)) {
            secondary_disabled_texture_packs_.erase(secondary_enable->mod_id);
        } else if (const auto* secondary_disable = std::get_if<TexturePackSecondaryDisableAction>(&action)) {
            secondary_disabled_texture_packs_.insert(secondary_disable->mod_id);
        }
    }
    // The sets have been updated by now even if there is no renderer to receive the packs.
    if (!changed || renderer_ == nullptr) {
        return;
    }

    // Each position is asked for once: the mod system takes its lock for
    // every question, and the order may change between two of them, which
    // would leave a comparison-based sort with an inconsistent order.
    std::vector<std::pair<std::size_t, std::string>> active;
    for (const std::string& id : enabled_texture_packs_) {
        if (secondary_disabled_texture_packs_.count(id) == 0) {
            active.emplace_back(mods_.load_position(id), id);
        }
    }
    // The texture cache lets the last pack win, so the mod earliest in the
    // load order goes last.
    std::sort(active.begin(), active.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    // Follows the sorted order: mods at load positions 0, 2 and 5 go in as 5, 2, 0, so the one at
    // 0 wins.
    std::vector<Tarq::ReplacementDirectory> packs;
    for (const auto& [position, id] : active) {
        std::filesystem::path path = mods_.file_name(id);
        if (path.empty()) {
            // Gone from the mod system since it was enabled: an empty path
            // would make the cache refuse every pack.
            std::fprintf(stderr, "[aesk] texture pack of mod \"%s\" skipped: the mod is no longer known\n",
                         id.c_str());
            continue;
        }
        packs.push_back({.path = std::move(path), .basePath = {}});
    }
    // Also called with an empty list, which is how the renderer learns that the last pack was
    // disabled.
    renderer_->setTexturePacks(packs);
}

void create_tarq_context(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t* rdram,
                         veskor::HostWindowRef window, std::uint8_t developer_mode, void (*set_render_hooks)(),
                         Tarq::ApplicationWindow::Host* window_host) {
    // Before the renderer's set-up, which creates the UI on its device.
    if (set_render_hooks != nullptr) {
        set_render_hooks();
    }
    // The new context is built in full before the assignment destroys one already held in out. A
    // failed set-up still leaves a non-null context, so callers have to ask valid or setup_result.
    out = std::make_unique<TarqContext>(make_tarq_renderer(rdram, window, window_host), rdram,
                                        veskor::read_graphics_config(), window, developer_mode);
}

std::uint32_t get_msaa_support() { return msaa_support_level.load(); }

bool get_sample_positions_supported() { return sample_positions_supported.load(); }

}  // namespace tollan64::renderer
