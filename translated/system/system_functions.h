#pragma once
// The system group: jobs, cartridge DMA slots and the DMA service, the file
// system and its loader, overlay loading,
// saves on the EEPROM.
#include <span>

#include "sections/code_sections.h"
#include "system/system_dma.h"
#include "system/system_files.h"
#include "system/system_jobs.h"
#include "system/system_overlays.h"
#include "system/system_saves.h"

namespace translated {

std::span<const FunctionEntry> system_functions();

}  // namespace translated
