#pragma once
// Setup's resources: the dialog templates and the three icons.
#include "core/resource_ids.h"
#include "platform/gui/resources.h"

const win::Resources& SetupResources();
