// strov: the render hardware interface. Every type here is free of any
// graphics API; the back ends live under src/. This header gathers the
// parts of the interface, each in its own header beside it.
#pragma once

#include "strov/render_command_list.h"
#include "strov/render_descriptors.h"
#include "strov/render_device.h"
#include "strov/render_formats.h"
#include "strov/render_pipelines.h"
#include "strov/render_raytracing.h"
#include "strov/render_resources.h"
#include "strov/render_swap_chain.h"
