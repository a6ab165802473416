#pragma once
// The system group: jobs, cartridge DMA slots and the DMA service, the file
// system and its loader, overlay loading,
// saves on the EEPROM.
#include <span>

#include "translated/code_sections.h"
#include "translated/system_dma.h"
#include "translated/system_files.h"
#include "translated/system_jobs.h"
#include "translated/system_overlays.h"
#include "translated/system_saves.h"

namespace translated {

std::span<const FunctionEntry> system_functions();

}  // namespace translated
