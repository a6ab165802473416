// A graphics interface that exists but finds no device, as on a machine
// whose driver is installed without a usable GPU.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "strov/render_interface.h"

namespace tarq_test {

struct DevicelessInterface : strov::RenderInterface {
    std::vector<std::string> names;
    strov::RenderInterfaceCapabilities capabilities;
    std::unique_ptr<strov::RenderDevice> createDevice(const std::string &) override { return nullptr; }
    const std::vector<std::string> &getDeviceNames() const override { return names; }
    const strov::RenderInterfaceCapabilities &getCapabilities() const override { return capabilities; }
};

}  // namespace tarq_test
