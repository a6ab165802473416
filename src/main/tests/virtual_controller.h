#pragma once
// A game controller made by SDL's virtual joystick driver, with every button
// and axis of SDL's game-controller layout so SDL maps it one to one, and
// the rumble requests that reach it.
#include <SDL.h>

#include <vector>

namespace input_testing {

class VirtualController {
public:
    VirtualController() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.name = "Virtual test pad";
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualController*>(self)->rumble.push_back({low, high});
            return 0;
        };
        device_index_ = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = SDL_JoystickOpen(device_index_);
        instance_id_ = SDL_JoystickInstanceID(joystick_);
        // A trigger's travel is the joystick axis's whole range, so a
        // trigger at rest sits at the axis minimum.
        set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
        set_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    }
    ~VirtualController() { detach(); }
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    void set_axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
    void set_button(int button, bool held) { SDL_JoystickSetVirtualButton(joystick_, button, held ? 1 : 0); }
    void detach() {
        if (joystick_ != nullptr) {
            SDL_JoystickClose(joystick_);
            // Device indices shift as other joysticks come and go.
            for (int index = 0; index < SDL_NumJoysticks(); ++index) {
                if (SDL_JoystickGetDeviceInstanceID(index) == instance_id_) {
                    SDL_JoystickDetachVirtual(index);
                    break;
                }
            }
            joystick_ = nullptr;
        }
    }

    bool attached() const { return joystick_ != nullptr && device_index_ >= 0; }
    int device_index() const { return device_index_; }
    SDL_JoystickID instance_id() const { return instance_id_; }

    struct Rumble {
        Uint16 low;
        Uint16 high;
    };
    std::vector<Rumble> rumble;

private:
    int device_index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_id_ = -1;
};

}  // namespace input_testing
